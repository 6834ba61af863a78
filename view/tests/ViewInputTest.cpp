// view/tests/ViewInputTest.cpp - the message handler, the keys and the timers of a view, driven
// with synthetic window messages on a window-less view (and a hidden window where painting
// decides).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "editor/TextEditor.h"
#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "config/StartMode.h"
#include "controls/Clipboard.h"
#include "view/ViewGeometry.h"
#include "view/ClipWatcher.h"
#include "view/InputState.h"

namespace {

const std::vector<TestText> kTexts = {
    {"one.txt", {"alpha hello", "beta", "gamma", "hello end"}},
    {"two.log", {"nothing", "here", "at", "all"}},
    {"three.txt", {"hello", "delta", "epsilon", "zeta"}},
};

// Keys held as the key state reports them.
struct HeldKeys {
  static inline std::set<int> keys;
  static bool down(int vk) { return keys.count(vk) != 0; }
};

bool quitPosted(int* code) {
  MSG m;
  if (!PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  *code = static_cast<int>(m.wParam);
  return true;
}

class ViewInput : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    resetInputState();
    platformSeams.keyDown = HeldKeys::down;
    HeldKeys::keys.clear();
    engine.stopRequest = 0;
    engine.startupComplete = false;
    KNConfig::setInt(ConfId::kSaveConfigOnExit, 0);
    KNConfig::setInt(ConfId::kAppExitAsk, 0);
    KNConfig::setInt(ConfId::kEscCloseApp, 1);
    KNConfig::setInt(ConfId::kSoftScroll, 0);
    config.clip.readDelay = 0;
    load(kTexts);
    freshView();
  }
  void TearDown() override {
    int code;
    while (quitPosted(&code)) {
    }
    resetInputState();
    clip.endSnapshot();
    clip.busyCount = 0;
    clip.ownWriteUntil = 0;
    engine.stopRequest = 0;
    engine.startupComplete = false;
    nextClipViewer = nullptr;
    SearchViewFixture::TearDown();
  }
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    return view(0).onMessage(nullptr, message, wParam, lParam);
  }
  void type(const char* text) {
    for (const char* p = text; *p; ++p) send(WM_CHAR, static_cast<unsigned char>(*p));
  }
  void press(int vk) {
    send(WM_KEYDOWN, vk);
    send(WM_KEYUP, vk);
  }
  // A view of `rows` text rows of 16 pixels.
  void sizeRows(View& v, int textRows) {
    v.lineHeight = 16;
    v.textTop = 8;
    v.clientHeight = 8 + 16 * textRows;
    v.rows = textRows;
  }
};

TEST_F(ViewInput, TypingIntoTheFindMaskStartsTheDelayedSearch) {
  type("hello");
  View& v = view(0);
  EXPECT_STREQ(v.state.findQuery.maskText, "hello");
  EXPECT_EQ(v.searchTimerArmed, 1);
  EXPECT_GT(v.armedTimers[kSearchTimer], 0);
  // Timer 1 fires: automatic filtering opens the filtered result view.
  v.autoFilter = 1;
  send(WM_TIMER, kSearchTimer);
  EXPECT_EQ(v.filterMode(false), 1);
  EXPECT_STREQ(v.lineText(0, 0), "Filtered Result View. Click Any Line To Enter Text.");
  EXPECT_EQ(v.state.hitCount, 3u);
}

TEST_F(ViewInput, BackspaceEscapeEnterAndTab) {
  struct Case {
    const char* name;
    const char* typed;
    std::vector<int> shift;  // held while the last character is typed
    const char* mask;
  } cases[] = {
      {"backspace deletes left of the cursor", "hellox\b", {}, "hello"},
      {"escape changes nothing", "hello\x1b", {}, "hello"},
      {"enter changes nothing", "hello\r", {}, "hello"},
      {"tab is not typed", "hel\tlo", {}, "hello"},
      {"shift+backspace empties the mask", "hello\b", {VK_SHIFT}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshView();
    std::string text = c.typed;
    type(text.substr(0, text.size() - 1).c_str());
    for (int vk : c.shift) HeldKeys::keys.insert(vk);
    type(text.substr(text.size() - 1).c_str());
    HeldKeys::keys.clear();
    EXPECT_STREQ(view(0).state.findQuery.maskText, c.mask);
  }
}

TEST_F(ViewInput, CtrlLettersDoNotType) {
  HeldKeys::keys = {VK_CONTROL};
  type("\x01");  // Ctrl+A: the filtered view
  EXPECT_STREQ(view(0).state.findQuery.maskText, "");
  // AltGr arrives as Ctrl+Alt and types.
  HeldKeys::keys = {VK_CONTROL, VK_MENU};
  type("@");
  EXPECT_STREQ(view(0).state.findQuery.maskText, "@");
}

TEST_F(ViewInput, F4LeavesTheFilteredView) {
  View& v = view(0);
  v.autoFilter = 1;
  type("hello");
  send(WM_TIMER, kSearchTimer);
  ASSERT_EQ(v.filterMode(false), 1);
  press(VK_F4);
  EXPECT_EQ(v.filterMode(false), 0);
  EXPECT_STREQ(v.state.findQuery.maskText, "hello");  // the mask stays
  press(VK_F4);  // and F4 filters again
  EXPECT_EQ(v.filterMode(false), 1);
}

TEST_F(ViewInput, PageKeysStepAtLeastOneRow) {
  struct Case {
    const char* name;
    int textRows;    // rows of the window
    int32_t top;     // top line before
    int key;
    int32_t after;   // top line after
  } cases[] = {
      // 19 lines plus 3 bottom rows: 22 is the end.
      {"page down moves one page", 6, 0, VK_NEXT, 5},
      {"page down near the end shows the last page", 6, 12, VK_NEXT, 17},
      {"page up moves one page", 6, 12, VK_PRIOR, 7},
      {"page up stops at the top", 6, 3, VK_PRIOR, 0},
      {"a tiny window still steps one row down", 0, 0, VK_NEXT, 1},
      {"a tiny window still steps one row up", 0, 4, VK_PRIOR, 3},
      {"down scrolls one line", 6, 4, VK_DOWN, 5},
      {"up scrolls one line", 6, 4, VK_UP, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    sizeRows(v, c.textRows);
    v.state.topline = c.top;
    int before = v.recomposeCount;
    press(c.key);
    EXPECT_EQ(v.state.topline, c.after);
    EXPECT_EQ(v.recomposeCount, before + 1);
  }
}

TEST_F(ViewInput, PageRowsOfAWindow) {
  View& v = view(0);
  EXPECT_EQ(v.pageRows(), 600);  // no line height yet
  sizeRows(v, 11);
  EXPECT_EQ(v.pageRows(), 10);
  v.clientHeight = 12;  // less than one row below the text top
  EXPECT_EQ(v.pageRows(), 1);
}

TEST_F(ViewInput, F7TogglesTheCaseSwitchAndShowsIt) {
  View& v = view(0);
  int composed = v.statusComposeCount;
  press(VK_F7);
  EXPECT_EQ(v.state.findQuery.caseSensitive, 1);
  EXPECT_EQ(v.searchTimerArmed, 1);          // the search starts again
  EXPECT_GT(v.statusComposeCount, composed);  // and the status line shows the switch
  press(VK_F7);
  EXPECT_EQ(v.state.findQuery.caseSensitive, 0);
  // Ctrl+F7 is the syntax colouring instead.
  HeldKeys::keys = {VK_CONTROL};
  uint8_t syntax = startSwitches.syntaxHighlighting;
  press(VK_F7);
  EXPECT_EQ(v.state.findQuery.caseSensitive, 0);
  EXPECT_NE(startSwitches.syntaxHighlighting, syntax);
  EXPECT_STREQ(v.messageLine, syntax ? "syntax highlighting off" : "syntax highlighting on");
  startSwitches.syntaxHighlighting = syntax;
}

TEST_F(ViewInput, EscapeDuringALoadStopsItOnly) {
  View& v = view(0);
  busyKind = 1;
  viewBusy.busyView = &v;
  type("x");  // ignored while busy
  EXPECT_STREQ(v.state.findQuery.maskText, "");
  send(WM_KEYUP, VK_ESCAPE);
  EXPECT_EQ(engine.stopRequest.load(), 1);
  int code;
  EXPECT_FALSE(quitPosted(&code));
  busyKind = 0;
  viewBusy.busyView = nullptr;
}

TEST_F(ViewInput, EscapeAndShiftEscape) {
  struct Case {
    const char* name;
    bool shift;
    bool escCloseApp;
    bool downInThisView;  // the key went down here first
    bool quits;
    const char* message;
  } cases[] = {
      {"shift+escape exits", true, false, true, true, ""},
      {"escape exits a single view", false, true, true, true, ""},
      {"escape with esccloseapp off asks for shift", false, false, true, false,
       "Press SHIFT+ESCAPE to close Kavrin."},
      {"a key-up without its key-down does nothing", true, true, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshView();
    KNConfig::setInt(ConfId::kEscCloseApp, c.escCloseApp);
    if (c.shift) HeldKeys::keys = {VK_SHIFT};
    if (c.downInThisView) send(WM_KEYDOWN, VK_ESCAPE);
    send(WM_KEYUP, VK_ESCAPE);
    HeldKeys::keys.clear();
    int code = -1;
    EXPECT_EQ(quitPosted(&code), c.quits);
    if (c.quits) {
      EXPECT_EQ(code, 0);
    }
    EXPECT_STREQ(view(0).messageLine, c.message);
  }
}

TEST_F(ViewInput, BusyStateRefusesOtherViews) {
  makeViews(2);
  view(0).store = view(1).store = &store;
  busyKind = 1;
  viewBusy.busyView = &view(0);
  // The other view ignores keys and painting alike.
  view(1).onMessage(nullptr, WM_CHAR, 'x', 0);
  view(1).onMessage(nullptr, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_STREQ(view(1).state.findQuery.maskText, "");
  EXPECT_EQ(view(1).state.topline, 0);
  // The busy view takes only Escape, painting, the stop button and activation.
  view(0).onMessage(nullptr, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(view(0).state.topline, 0);
  view(0).chrome.stopButton.set(10, 10, 20, 20);
  view(0).onMessage(nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 15));
  EXPECT_EQ(engine.stopRequest.load(), 1);
  view(0).onMessage(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(view(0).active, 1);
  busyKind = 0;
  viewBusy.busyView = nullptr;
}

TEST_F(ViewInput, BusyFileMonitorPollKeepsRunningFromTwoHundredMs) {
  View& v = view(0);
  busyKind = 2;
  viewBusy.busyView = &v;
  copyString(v.fileMonitor.name, "c:\\a.txt", sizeof v.fileMonitor.name);
  v.fileMonitor.interval = 300;
  send(WM_TIMER, 16);
  EXPECT_EQ(v.armedTimers[16], 300);
  v.fileMonitor.interval = 150;
  send(WM_TIMER, 16);
  EXPECT_EQ(logLine(0), "[note] monitor stopped during reload.");
  busyKind = 0;
  viewBusy.busyView = nullptr;
}

TEST_F(ViewInput, PrivateMessages) {
  View& v = view(0);
  struct Delay {
    LPARAM sent;
    int32_t kept;
  } delays[] = {{2000, 2000}, {50000, 10000}, {-5, 0}, {0, 0}, {10000, 10000}};
  for (const Delay& d : delays) {
    SCOPED_TRACE(d.sent);
    send(1280, 0, d.sent);
    EXPECT_EQ(searchTiming.searchDelayOverride, d.kept);
  }
  // With the override the next typed search waits for it.
  send(1280, 0, 2000);
  type("h");
  EXPECT_EQ(v.armedTimers[kSearchTimer], 2000);
  send(1281, 0, 0x101);
  EXPECT_EQ(v.searchSeq, 1);
  send(1281, 0, 0x100);
  EXPECT_EQ(v.searchSeq, 0);
  int recomposed = v.recomposeCount, repainted = v.repaintCount;
  send(1282, 0, 0);
  EXPECT_EQ(v.recomposeCount, recomposed + 1);
  EXPECT_EQ(v.repaintCount, repainted + 1);
  EXPECT_EQ(send(1283, 1, 1), 0);
  // In the master frame an outside activation makes this the only active view.
  masterFrame.masterMode = 1;
  send(1284, 3, 0);
  masterFrame.masterMode = 0;
  EXPECT_EQ(logLine(0), "ext. activate 3");
  EXPECT_EQ(v.active, 1);
}

// The guards of a clipboard change, seen through the delayed read they arm (timer 12).
TEST_F(ViewInput, ClipboardChangePassesTheGuards) {
  struct Case {
    const char* name;
    bool startup;
    int viewIndex;
    bool hasContent;
    int32_t busyCount;
    int64_t ownWriteIn;  // ms from now
    bool handled;
  } cases[] = {
      {"all guards pass", true, 0, true, 0, -1000, true},
      {"before start-up is done", false, 0, true, 0, -1000, false},
      {"not the first view", true, 1, true, 0, -1000, false},
      {"empty clipboard", true, 0, false, 0, -1000, false},
      {"own clipboard operation running", true, 0, true, 1, -1000, false},
      {"right after an own write", true, 0, true, 0, 5000, false},
  };
  config.clip.readDelay = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.startupComplete = c.startup;
    view(0).index = c.viewIndex;
    clip.snapshotFormats();  // the clipboard offers what the case says
    clip.textAvailable = c.hasContent;
    clip.dropAvailable = false;
    clip.busyCount = c.busyCount;
    clip.ownWriteUntil = getTickMs() + c.ownWriteIn;
    view(0).armedTimers[12] = 0;
    send(WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_EQ(view(0).armedTimers[12], c.handled ? 200 : 0);
    // The immediate notice passes the same guards and leaves no guard behind.
    send(1294, 0, 0);
    EXPECT_FALSE(inputState.clipChangeGuard);
  }
}

TEST_F(ViewInput, DrawClipboardDelaysTheReadAndRefusesReentry) {
  engine.startupComplete = true;
  clip.snapshotFormats();
  clip.textAvailable = true;
  config.clip.readDelay = 200;
  send(WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(view(0).armedTimers[12], 200);
  send(WM_TIMER, 12);  // the delayed read
  EXPECT_EQ(view(0).armedTimers[12], 0);
  config.clip.readDelay = 0;
  send(WM_DRAWCLIPBOARD, 0, 0);  // read at once
  EXPECT_EQ(view(0).armedTimers[12], 0);
  EXPECT_FALSE(inputState.clipChangeGuard);
  inputState.clipChangeGuard = true;  // a notice nested in the handling of one
  send(WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(logLine(0), "[error] error: too many clip messages, skipping");
  inputState.clipChangeGuard = false;
  // A next viewer that is gone is forgotten instead of sent to.
  nextClipViewer = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ff0));
  send(WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(nextClipViewer, nullptr);
}

TEST_F(ViewInput, TimersKillThemselvesAndRearm) {
  struct Case {
    const char* name;
    UINT_PTR id;
    int32_t armedAfter;  // the delay the timer holds after it fired
  } cases[] = {
      {"on-time statements every 10 s", 7, 10000},
      {"the network-log follow is polled again after 500 ms", 20, 500},
      {"a never armed id is only killed", 11, 0},
      {"the copied-line flash ends", 19, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view(0).flashLine = 5;
    view(0).armedTimers[c.id] = 1234;
    send(WM_TIMER, c.id);
    EXPECT_EQ(view(0).armedTimers[c.id], c.armedAfter);
  }
  EXPECT_EQ(view(0).flashLine, -1);
}

TEST_F(ViewInput, FindMaskAutoReset) {
  View& v = view(0);
  // Pause steps the interval 1, 2, 3, 5, 8 s and then switches the reset off.
  const char* shown[] = {"1 seconds auto reset of findmask", "2 seconds auto reset of findmask",
                         "3 seconds auto reset of findmask", "5 seconds auto reset of findmask",
                         "8 seconds auto reset of findmask", "auto reset of findmask is off."};
  for (const char* text : shown) {
    SCOPED_TRACE(text);
    press(VK_PAUSE);
    EXPECT_STREQ(v.messageLine, text);
  }
  EXPECT_FALSE(findMaskReset.findMaskAutoReset);
  press(VK_PAUSE);
  type("hello");
  EXPECT_EQ(v.armedTimers[kFindMaskResetTimer], 1000);
  send(WM_TIMER, kFindMaskResetTimer);  // the mask expires
  EXPECT_EQ(v.findMaskExpired, 1);
  type("w");  // and the next character starts a new one
  EXPECT_STREQ(v.state.findQuery.maskText, "w");
  send(WM_TIMER, kFindMaskResetTimer);
  send(WM_KEYDOWN, VK_HOME);  // moving in the mask ends the typing
  EXPECT_EQ(v.findMaskExpired, 0);
  EXPECT_EQ(v.armedTimers[kFindMaskResetTimer], 0);
}

TEST_F(ViewInput, CtrlPCyclesTheSearchDelay) {
  HeldKeys::keys = {VK_CONTROL};
  const char* shown[] = {" 400 msec max delay after typing", " 200 msec max delay after typing",
                         " 1200 msec max delay after typing", " 800 msec max delay after typing"};
  for (const char* text : shown) {
    SCOPED_TRACE(text);
    type("\x10");
    EXPECT_STREQ(view(0).messageLine, text);
  }
  EXPECT_EQ(serviceSettings.searchDelayBase, 800);
}

TEST_F(ViewInput, MouseWheelScrollsByNotches) {
  struct Case {
    const char* name;
    std::vector<int> deltas;
    int32_t top;
    int32_t after;
    int32_t remainder;
  } cases[] = {
      {"a notch away scrolls 5 lines up", {120}, 10, 5, 0},
      {"a notch towards the user scrolls 5 down", {-120}, 0, 5, 0},
      {"three small steps scroll once on the third", {-40, -40, -40}, 0, 5, 0},
      {"two small steps stay in the accumulator", {-40, -40}, 0, 0, -80},
      {"130 scrolls twice and leaves -110", {130}, 12, 2, -110},
      {"up stops at the top", {120}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = freshView();
    v.state.topline = c.top;
    v.rows = 6;
    for (int d : c.deltas) send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(d))));
    EXPECT_EQ(v.state.topline, c.after);
    EXPECT_EQ(v.wheelUnits, c.remainder);
  }
}

TEST_F(ViewInput, ShiftWheelStepsThroughHitsWhenAsked) {
  config.jumpByShiftWheel = 1;
  View& v = view(0);
  setFindMask(v, "hello");
  v.searchPass(true);
  ASSERT_EQ(v.state.hitCount, 3u);
  uint32_t firstHit = v.state.resultLine;
  HeldKeys::keys = {VK_SHIFT};
  send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
  EXPECT_EQ(v.wheelUnits, 0);
  EXPECT_EQ(v.handCursor, 1);
  EXPECT_GT(v.state.resultLine, firstHit);  // the next hit, not five lines further
  EXPECT_STREQ(v.lineText(v.state.resultLine, 0), "hello end ");
  config.jumpByShiftWheel = 0;
}

TEST_F(ViewInput, SystemCharactersAreSwallowed) {
  EXPECT_EQ(send(WM_SYSCHAR, 'f', 0), 0);
  EXPECT_EQ(send(WM_XBUTTONDOWN, MAKEWPARAM(0, 1), 0), 1);
}

// The fade timer needs a window: a window-less view has nothing on screen.
TEST_F(ViewInput, FadeTimerArmsWhileLogLinesFade) {
  View& v = view(0);
  // A message-only window needs no display.
  HWND window = CreateWindowA("STATIC", "fade", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  v.hwnd = window;
  clearMessageLog();
  v.armFadeTimer();
  EXPECT_EQ(v.armedTimers[2], 0);  // nothing fades
  logMessage("a fresh line");
  v.armFadeTimer();
  EXPECT_EQ(v.armedTimers[2], 500);
  v.armedTimers[2] = 1;
  v.armFadeTimer();  // within 200 ms: still running, not armed again
  EXPECT_EQ(v.armedTimers[2], 1);
  v.fadeStamp = 0;
  TextEditor standIn;  // an editor without a text
  TextEditor* fakeEditor = &standIn;
  v.editSession.setActive(fakeEditor);  // the editor's cursor blinks
  v.armFadeTimer();
  EXPECT_EQ(v.armedTimers[2], 100);
  v.stopTimer(2);
  v.editSession.setActive(nullptr);
  v.hwnd = nullptr;
  DestroyWindow(window);
}

}  // namespace

namespace {

// No user hotkey exists yet, so a Ctrl digit goes on to its bookmark set.
TEST_F(ViewInput, CtrlDigitsOpenBookmarkSets) {
  struct Case {
    const char* name;
    std::set<int> held;
    int key;
    int32_t display;  // the side bookmark list after the key
  } cases[] = {
      {"ctrl+5 opens set 5", {VK_CONTROL}, '5', 2},
      {"ctrl+0 opens no set", {VK_CONTROL}, '0', 0},
      {"ctrl+shift+2", {VK_CONTROL, VK_SHIFT}, '2', 2},
      {"a digit without ctrl", {}, '3', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view(0).bookmarkSession.setTextMode(0);
    bookmarkListVisibility.hidden = 2;  // hidden while the view moved
    HeldKeys::keys = c.held;
    EXPECT_EQ(send(WM_KEYDOWN, c.key), 0);
    EXPECT_EQ(view(0).bookmarkSession.textMode(), c.display);
    EXPECT_EQ(bookmarkListVisibility.hidden, c.display == 2 ? 0 : 2) << "a set opened shows the list";
  }
  bookmarkListVisibility.hidden = 0;
  // Alt+1..3 without a hotkey reach the default window procedure.
  HeldKeys::keys = {VK_MENU};
  send(WM_SYSKEYDOWN, '2');
  EXPECT_EQ(view(0).bookmarkSession.textMode(), 0);
}

TEST_F(ViewInput, EditorGetsTheKeysExceptThoseOfTheView) {
  View& v = view(0);
  TextEditor standIn;  // any editor, here one without a text
  v.editSession.setActive(&standIn);
  send(WM_KEYDOWN, VK_LEFT);  // the editor's
  send(WM_KEYDOWN, VK_F7);    // the view's
  send(WM_CHAR, 'x');         // typed into the editor
  send(WM_CHAR, 3);           // Ctrl+C: the editor's copy
  HeldKeys::keys = {VK_CONTROL};
  send(WM_CHAR, 6);           // Ctrl+F: the view's
  EXPECT_EQ(v.state.findQuery.caseSensitive, 1);
  EXPECT_STREQ(v.state.findQuery.maskText, "");
  EXPECT_EQ(inputState.lastKeyDown, VK_F7);
  v.editSession.setActive(nullptr);
}

TEST_F(ViewInput, DestroyingAViewWindowEndsTheLoop) {
  send(WM_DESTROY, 0, 0);
  int code = -1;
  EXPECT_TRUE(quitPosted(&code));
  EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

// Nothing reloads yet; F5 in each form leaves the view as it was.
TEST_F(ViewInput, F5LeavesTheViewAsItWas) {
  struct Case {
    const char* name;
    bool reloadsCurrent;  // "f5reloadscurrent"
    std::set<int> held;
  } cases[] = {
      {"f5reloadscurrent: F5 the current text", true, {}},
      {"f5reloadscurrent: Shift+F5 all texts", true, {VK_SHIFT}},
      {"otherwise F5 all texts", false, {}},
      {"otherwise Ctrl+F5 the current text", false, {VK_CONTROL}},
  };
  int32_t configured = KNConfig::getInt(ConfId::kF5ReloadsCurrent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kF5ReloadsCurrent, c.reloadsCurrent);
    view(0).setCurrentFileName("two.log");
    HeldKeys::keys = c.held;
    send(WM_KEYDOWN, VK_F5);
    EXPECT_STREQ(view(0).currentFileName, "two.log");
    EXPECT_EQ(view(0).store->blockCount(), 4);
  }
  KNConfig::setInt(ConfId::kF5ReloadsCurrent, configured);
}

// The editor looks at plain mouse moves first; with or without a modifier the view follows.
TEST_F(ViewInput, MouseMovesWhileEditingReachTheView) {
  View& v = view(0);
  TextEditor standIn;  // an editor without a text
  v.editSession.setActive(&standIn);
  send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
  EXPECT_EQ(v.mouseX, 20);
  HeldKeys::keys = {VK_CONTROL};
  send(WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM(21, 30));
  EXPECT_EQ(v.mouseX, 21);
  v.editSession.setActive(nullptr);
}

}  // namespace

namespace {

TEST_F(ViewInput, SoftScrollWheelSetsTheFlySpeed) {
  KNConfig::setInt(ConfId::kSoftScroll, 1);
  View& v = view(0);
  double base = KNConfig::softScrollBase();
  struct Step {
    int delta;
    double speed;  // after the notch
  } steps[] = {
      {120, -base},        // away from the user: towards the start
      {120, -2 * base},    // faster
      {-120, 0},           // against the fly: it stops
      {-120, base},        // then towards the end
      {-120, 2 * base},
      {120, 0},            // and stops again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.delta);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(s.delta))));
    EXPECT_NEAR(v.flyOver.speed, s.speed, 1e-9);
    EXPECT_EQ(v.wheelUnits, 0);
  }
  EXPECT_EQ(v.state.topline, 0);  // the fly scrolls, not the wheel
  KNConfig::setInt(ConfId::kSoftScroll, 0);
}

}  // namespace
