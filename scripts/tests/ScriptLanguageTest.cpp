// scripts/tests/ScriptLanguageTest.cpp - "$" variables, hotkey texts, button titles, timed
// statements, hotkeys and network-log following over window-less views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editor/FindReplaceState.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/MessageBox.h"
#include "controls/Clipboard.h"
#include "editor/FindDialog.h"
#include "resources/ResourceIds.h"
#include "scripts/BusyGuard.h"
#include "scripts/ExternalCommands.h"
#include "scripts/NetlogFollow.h"
#include "scripts/ScriptRunner.h"
#include "scripts/OnTime.h"
#include "TestFiles.h"
#include "scripts/UserCommand.h"
#include "scripts/UserControls.h"
#include "textstore/HelpText.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/InputState.h"
#include "view/ViewGeometry.h"
#include "view/View.h"
#include "view/StartupSteps.h"
#include "view/ViewList.h"

namespace {

// Log lines written since the fixture began, oldest first.
std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  for (int slot = 99; slot >= 0; --slot)
    if (messageLogLine(slot)[0]) lines.push_back(messageLogLine(slot));
  return lines;
}

bool logHas(const std::string& line) {
  for (const std::string& l : logLines())
    if (l == line) return true;
  return false;
}

// A configuration with defaults and one window-less view in the view list.
// Creating a window tells whether windows can be shown here (the dialog tests need a display).
bool canShowWindows() {
  HWND probe = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

// A configuration file of its version line and the given lines in the temporary folder,
// loaded as the configuration by the reader; its path goes to *path.
void useFreshConfig(const char* name, std::string* path, const char* lines = "") {
  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
  *path = std::string(folder) + name;
  FILE* f = std::fopen(path->c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("config-version 170\r\n", f);
  std::fputs(lines, f);
  std::fclose(f);
  config.setConfigPath(path->c_str());
  ASSERT_EQ(config.load(false), 0);
}

class ScriptFixture : public ::testing::Test {
protected:
  void SetUp() override {
    resetPlatformSeams();
    config.~Config();
    new (&config) Config();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(config.replaceLists(), 0);
    clearMessageLog();
    view = std::make_unique<View>();
    viewList[0] = view.get();
    viewCount = 1;
    inputState.shiftHeld = inputState.ctrlHeld = inputState.altHeld = false;
    for (RecentControl& record : controlRuns.recent) record = RecentControl{};
  }
  void TearDown() override {
    viewList[0] = nullptr;
    viewCount = 0;
    inputState.shiftHeld = inputState.ctrlHeld = inputState.altHeld = false;
    clip.endSnapshot();
    resetPlatformSeams();
  }
  std::string expand(const char* text, int* status = nullptr, int kind = 5, int flags = 0) {
    int delayed = 0;
    int result = expandUserCommand(view.get(), text, kind, flags, view->commandOutput, &delayed);
    if (status) *status = result;
    return result == 0 ? view->commandOutput : "<" + std::to_string(result) + ">";
  }
  static void control(int slot, const char* type, const char* script, const char* title) {
    ASSERT_EQ(KNConfig::setvar(UserControl::varId(slot, UserControl::kType), type), 0);
    ASSERT_EQ(KNConfig::setvar(UserControl::varId(slot, UserControl::kScript), script), 0);
    ASSERT_EQ(KNConfig::setvar(UserControl::varId(slot, UserControl::kTitle), title), 0);
  }
  static void script(int slot, const char* id, const char* code) {
    ASSERT_EQ(KNConfig::setvar(ScriptSlot::varId(slot, ScriptSlot::kId), id), 0);
    ASSERT_EQ(KNConfig::setvar(ScriptSlot::varId(slot, ScriptSlot::kCode), code), 0);
  }
  std::unique_ptr<View> view;
};

TEST_F(ScriptFixture, FileNameVariables) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\d\\report.final.txt", "$fnbase", "report.final"},
      {"C:\\d\\report.final.txt", "$fnext", "txt"},
      {"C:\\d\\report.final.txt", "$relfile", "report.final.txt"},
      {"README", "$fnbase|$fnext|", "README||"},
      {".profile", "$fnbase", ".profile"},
      {"C:\\d\\x.txt", "$curpath", "C:\\d"},
      {"C:x.txt", "$curpath", "C:"},
      {"x.txt", "$curpath", "."},
      {"C:\\a\\pack.zip\\\\inner\\b.txt", "$curextfile", "C:\\a\\pack.zip"},
      {"C:\\d\\x.txt ", "[$curfile]", "[C:\\d\\x.txt]"},  // one trailing blank dropped
      {"http://host.example/dir/page.html", "$webroot", "http://host.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.text);
    view->setCurrentFileName(c.file);
    copyString(view->currentFileName, c.file, sizeof view->currentFileName);
    EXPECT_EQ(expand(c.text), c.expected);
  }
}

TEST_F(ScriptFixture, MasksParametersAndKeys) {
  copyString(view->state.findQuery.maskText, "$pathmask", sizeof view->state.findQuery.maskText);
  copyString(view->state.pathMask, "src", sizeof view->state.pathMask);
  ASSERT_EQ(view->scriptSession.setParameters("one two"), 0);
  inputState.ctrlHeld = true;
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"$$findmask", "$findmask"},
      {"$findmask", "$pathmask"},  // a value is never expanded again
      {"$pathmaskX", "srcX"},
      {"$1-$2-$5-$0", "one-two--"},
      {"[$all]", "[one two]"},
      {"$shift$ctrl$alt", "010"},
      {"cost $ 5", "cost $ 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expand(c.text), c.expected);
  }
  inputState.altHeld = true;  // ALT held clears CTRL
  EXPECT_EQ(expand("$ctrl$alt"), "01");
  int status = 0;
  EXPECT_EQ(expand("$11", &status), "<9>");
  EXPECT_TRUE(logHas("[error] invalid script parameter $11"));
  findReplace.reset();
  EXPECT_EQ(expand("a $repsrc", &status), "<5>");
  EXPECT_EQ(expand("a $repdst", &status), "<5>");
  ASSERT_EQ(findReplace.setSearch("old", -1), 0);
  ASSERT_EQ(findReplace.setReplace("", -1), 0);
  EXPECT_EQ(expand("[$repsrc] [$repdst]", &status), "[old] []") << "an empty replacement is set";
  findReplace.reset();
  EXPECT_EQ(expand("\"say \\\"hi\\\"\" rest", &status, 5, 4), "say \"hi\"");
}

TEST_F(ScriptFixture, ExpansionRefusesInsteadOfCutting) {
  std::string fits(4087, 'a');
  EXPECT_EQ(expand(fits.c_str()), fits);
  std::string over(4088, 'a');
  int status = 0;
  EXPECT_EQ(expand(over.c_str(), &status), "<9>");
  EXPECT_TRUE(logHas("[error] buffer overflow in user command:"));
  // A value that does not fit is refused whole.
  copyString(view->state.pathMask, std::string(200, 'p').c_str(), sizeof view->state.pathMask);
  std::string text = std::string(3950, 'a') + "$pathmask";
  EXPECT_EQ(expand(text.c_str(), &status), "<9>");
}

TEST_F(ScriptFixture, ClipboardLineAndMouseWord) {
  clip.snapshotMode = true;
  clip.rememberedText = static_cast<char*>(std::malloc(32));
  std::strcpy(clip.rememberedText, "first line\r\nsecond\r\n");
  EXPECT_EQ(expand("[$clipline]"), "[first line]");
  int status = 0;
  EXPECT_EQ(expand("$mouseword", &status), "<5>");
  EXPECT_TRUE(logHas("[error] cursor outside text"));
}

TEST(HotkeySpec, ValidAndRefusedTexts) {
  struct Case {
    const char* text;
    int result;
    const char* message;
  } cases[] = {
      {"alt+ctrl+f7", 0, ""},
      {"f9", 0, ""},
      {"ctrl+shift+1", 0, ""},
      {"num1down", 0, ""},
      {"ctrl+", 0, ""},
      {"ctrl+alt+f7", 9, "alt+ must be first modifier"},
      {"shift+ctrl+1", 9, "ctrl+ must be typed before shift"},
      {"a", 9, "unsupported hotkey: "},
      {"ctrl+f1", 9, "unsupported hotkey: f1"},
      {"control+a", 9, "wrong syntax, please use: ctrl+a"},
      {"Ctrl+a", 9, "unsupported hotkey: Ctrl+a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char message[200];
    EXPECT_EQ(parseHotkeySpec(c.text, message, sizeof message), c.result);
    EXPECT_STREQ(message, c.message);
  }
}

TEST(TitleFromSearchMask, ShortTitles) {
  struct Case {
    const char* mask;
    const char* title;
  } cases[] = {
      {"C:\\work\\projects\\alpha", "alpha"},
      {"foo AND bar", "foo"},
      {"NOT x", "x"},
      {"src/lib/module", "module"},
      {"a AND b", "a AND b"},  // an operator before position 3 stays
      {"x\\ab", "x\\ab"},      // a short last part is no title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    char title[300];
    titleFromSearchMask(c.mask, title, sizeof title);
    EXPECT_STREQ(title, c.title);
  }
}

TEST_F(ScriptFixture, OnTimePicksTheValueClosestBefore) {
  struct Case {
    const char* name;
    int hour, minute;
    std::vector<const char*> statements;
    const char* value;
    const char* logged;
  } cases[] = {
      {"closest before", 10, 5, {"time 09:00 background a", "time 10:01 background b"}, "b", nullptr},
      {"minute behind in an earlier hour", 10, 5, {"time 09:30 background a"}, "", nullptr},
      {"in the future", 10, 5, {"time 11:00 background c"}, "", nullptr},
      {"order does not matter", 10, 5, {"time 10:01 background b", "time 09:00 background a"}, "b", nullptr},
      {"short time", 10, 5, {"time 9:00 background a"}, "", "config: wrong syntax: on time 9:00"},
      {"not time", 10, 5, {"key f7 x"}, "", "config: wrong syntax: on key f7 x"},
      {"not background", 10, 5, {"time 10:00 colour red"}, "", "config: wrong on syntax: colour"},
      {"too few words", 10, 5, {"time 10:00"}, "", nullptr},
      {"exact time", 10, 5, {"time 10:05 background now"}, "now", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    StringTable list;
    for (const char* s : c.statements) ASSERT_GE(list.addEntry(s), 0);
    char value[191];
    pickOnTimeValue(&list, c.hour, c.minute, value, sizeof value);
    EXPECT_STREQ(value, c.value);
    if (c.logged) { EXPECT_TRUE(logHas(c.logged)); }
  }
}

TEST_F(ScriptFixture, HotkeyRunsItsControlScript) {
  script(0, "1", "set findmask = \"hot\"");
  control(0, "3", "1", "ctrl+shift+1");
  control(1, "1", "1", "ctrl+shift+1");  // an action button with that title is no hotkey
  EXPECT_FALSE(view->runHotkey("1", nullptr));
  inputState.ctrlHeld = inputState.shiftHeld = true;
  EXPECT_TRUE(view->runHotkey("1", nullptr));
  EXPECT_STREQ(view->state.findQuery.maskText, "hot");
  config.userKeys = 0;
  EXPECT_FALSE(view->runHotkey("1", nullptr));
  config.userKeys = 1;
  // A title the hotkey syntax refuses never takes a key from typing.
  script(1, "2", "set findmask = \"typed\"");
  control(2, "3", "2", "a");
  inputState.ctrlHeld = inputState.shiftHeld = false;
  EXPECT_EQ(findHotkeyControl(hotkeyEvent("a").c_str()), -1);
  EXPECT_FALSE(offerHotkey(view.get(), "a"));
  inputState.shiftHeld = true;
  control(2, "3", "2", "shift+a");
  EXPECT_EQ(hotkeyEvent("a"), "shift+a");
  EXPECT_TRUE(offerHotkey(view.get(), "a"));
  EXPECT_STREQ(view->state.findQuery.maskText, "typed");
}

// A store of one text and the network text ring behind it.
class NetlogFixture : public ScriptFixture {
protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    store = std::make_unique<TextStore>();
    std::string text = ":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\n";
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(store->addSnapText(text.c_str()), 0);
    ring = new TextBlock(store.get());
    ASSERT_EQ(ring->makeRing(30, 40), 0);
    ASSERT_EQ(store->addBlock(ring), ring);
    ASSERT_EQ(store->finishLoad(), 0);
    view->attachStore(store.get());
    view->rows = 40;
    netlogFollow = NetlogFollow{};
    // Network text switched on in the configuration, as a user has it to receive lines.
    ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-netlog-poll.txt", &configPath,
                                           "netTextReceive yes\r\n"));
  }
  void TearDown() override {
    DeleteFileA(configPath.c_str());
    netlogFollow = NetlogFollow{};
    store->clear();
    std::free(ring->data);
    delete ring;
    ScriptFixture::TearDown();
  }
  // One received batch: the line goes into the ring and the receiver counts the batch.
  void append(const char* line) {
    ASSERT_EQ(ring->ringAppend(line, nullptr, nullptr), 0);
    netTextReceiver.lastBatch = netTextReceiver.lastBatch + 1;
  }
  std::unique_ptr<TextStore> store;
  TextBlock* ring = nullptr;
  std::string configPath;
};

TEST_F(NetlogFixture, FollowingKeepsTheNewestLineInSight) {
  // Without following, new lines move nothing.
  for (int i = 0; i < 5; ++i) append("net\n");
  EXPECT_TRUE(view->pollNetlogFollow());
  EXPECT_EQ(view->state.topline, 0);
  EXPECT_FALSE(view->pollNetlogFollow());  // nothing new since
  netlogFollow.following = 1;
  append("net\n");
  EXPECT_TRUE(view->pollNetlogFollow());
  // Six lines in a view of 40 rows: shown from 2 lines above the text's first line.
  EXPECT_EQ(view->state.topline, ring->firstLine - 2);
  EXPECT_TRUE(view->isNetlogVisible(nullptr));
  view->rows = 20;
  for (int i = 0; i < 12; ++i) {
    append("more\n");
    ASSERT_TRUE(view->pollNetlogFollow());
    int64_t newest = ring->firstLine + 2 + ring->ringFill - 1;
    SCOPED_TRACE(i);
    EXPECT_LE(view->state.topline, newest);
    EXPECT_GT(view->state.topline + view->rows, newest);
  }
  // Paging up in the first view ends the following; new lines then move nothing.
  int32_t top = view->state.topline;
  EXPECT_EQ(view->stopNetTextFollow("page up"), 0);
  EXPECT_EQ(netlogFollow.following, 0);
  append("after\n");
  (void)view->pollNetlogFollow();
  EXPECT_EQ(view->state.topline, top);
}

TEST_F(NetlogFixture, NothingIsPolledWithNetworkTextSwitchedOff) {
  netlogFollow.following = 1;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-netlog-poll.txt", &configPath,
                                         "netTextReceive no\r\n"));
  append("late\n");
  EXPECT_FALSE(view->pollNetlogFollow());
  EXPECT_EQ(view->state.topline, 0);
  // Switched on again, the lines that came meanwhile are shown.
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-netlog-poll.txt", &configPath,
                                         "netTextReceive yes\r\n"));
  EXPECT_TRUE(view->pollNetlogFollow());
  EXPECT_EQ(view->state.topline, ring->firstLine - 2);
}

TEST_F(NetlogFixture, JumpResults) {
  EXPECT_EQ(view->jumpToNetlog(nullptr, true), 0);
  EXPECT_EQ(view->state.topline, ring->firstLine - 2);
  view->state.topline = 0;
  EXPECT_FALSE(view->isNetlogVisible(nullptr));
  view->attachStore(nullptr);
  EXPECT_EQ(view->jumpToNetlog(nullptr, false), 5);
}

}  // namespace

// What the process start was asked for.
struct StartRecord {
  int calls = 0;
  std::string application;
  std::string commandLine;
  bool minimized = false;
};
StartRecord startRecord;

bool recordStart(const char* application, const char* commandLine, bool minimized, void**,
                 void**) {
  ++startRecord.calls;
  startRecord.application = application ? application : "<none>";
  startRecord.commandLine = commandLine;
  startRecord.minimized = minimized;
  return true;
}

TEST_F(ScriptFixture, ExternalProgramsNeverGoThroughAShell) {
  startRecord = StartRecord{};
  platformSeams.startProcess = recordStart;
  char system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  std::string notepad = std::string(system) + "\\notepad.exe";

  EXPECT_TRUE(openInNotepad(view.get(), "C:\\my docs\\kavrin-config.txt"));
  // The full path of the program leads the command line: no search through the PATH.
  EXPECT_EQ(startRecord.application, "<none>");
  EXPECT_EQ(startRecord.commandLine, "\"" + notepad + "\" \"C:\\my docs\\kavrin-config.txt\"");
  EXPECT_FALSE(startRecord.minimized);

  EXPECT_FALSE(openInNotepad(view.get(), "C:\\x\" & del y"));
  EXPECT_EQ(startRecord.calls, 1);
  EXPECT_TRUE(logHas("[error] cannot open a file name holding a double quote: C:\\x\" & del y"));

  int code = 0;
  EXPECT_TRUE(view->runCommandLine("-min notepad x.txt", &code, false, true));
  EXPECT_EQ(startRecord.application, "<none>");
  EXPECT_EQ(startRecord.commandLine, "notepad x.txt");
  EXPECT_TRUE(startRecord.minimized);
  EXPECT_EQ(code, -1);
}

std::string dialogText(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Runs where windows can be shown: scripts_dialog runs it on a display of its own.
TEST_F(ScriptFixture, ScriptDialogStoresAndSavesOnlyOnClose) {
  if (!canShowWindows()) GTEST_SKIP() << "no display for dialogs";
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-dialog-test.txt", &path));
  const std::string before = readFile(path);

  // A new action button gets a new script before anything is typed.
  ASSERT_EQ(view->openScriptDialog(0, false, false, false), 0);
  HWND dialog = programStart.scriptDialogWindow;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialogText(dialog, 933), "1");
  char caption[100] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Edit Script Call");
  // A second open request only focuses the dialog.
  EXPECT_EQ(view->openScriptDialog(3, false, false, false), 0);
  EXPECT_EQ(programStart.scriptDialogWindow, dialog);
  SetDlgItemTextA(dialog, 931, "Say hi");
  SetDlgItemTextA(dialog, 934, "echo hi");
  EXPECT_EQ(readFile(path), before);  // nothing written while the dialog is open
  SendMessageA(dialog, WM_COMMAND, 1, 0);
  EXPECT_EQ(programStart.scriptDialogWindow, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(0, UserControl::kType)), "1");
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(0, UserControl::kScript)), "1");
  const std::string after = readFile(path);
  EXPECT_NE(after.find("Say hi"), std::string::npos) << after;
  EXPECT_NE(after.find("echo hi"), std::string::npos) << after;

  // A hotkey closed by Escape with an empty title: the control is deleted and its still empty
  // script freed.
  ASSERT_EQ(view->openScriptDialog(1, false, false, true), 0);
  dialog = programStart.scriptDialogWindow;
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Edit Hotkey");
  EXPECT_EQ(dialogText(dialog, 933), "2");
  EXPECT_EQ(dialogText(dialog, 938), "Hotkey");
  SetDlgItemTextA(dialog, 931, "control+a");
  EXPECT_EQ(dialogText(dialog, 936).rfind("wrong syntax, please use: ctrl+a", 0), 0u);
  SetDlgItemTextA(dialog, 931, "");
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(programStart.scriptDialogWindow, nullptr);
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(1, UserControl::kType)), "");
  EXPECT_EQ(findScriptById("2", -1), -1);
  EXPECT_GE(findScriptById("1", -1), 0);

  // Stepping away from a script whose code was cleared and that nothing else calls frees it;
  // a script too large to edit is shown with a note and never written by the dialog.
  script(5, "7", "echo seven");
  script(6, "8", std::string(30001, 'x').c_str());
  control(2, "1", "7", "Seven");
  ASSERT_EQ(view->openScriptDialog(2, false, false, false), 0);
  dialog = programStart.scriptDialogWindow;
  EXPECT_EQ(dialogText(dialog, 933), "7");
  SetDlgItemTextA(dialog, 934, "");
  control(2, "1", "", "Seven");  // nobody calls script 7 any more
  SendMessageA(dialog, WM_COMMAND, 943, 0);
  EXPECT_EQ(findScriptById("7", -1), -1);
  EXPECT_EQ(dialogText(dialog, 933), "8");
  EXPECT_EQ(dialogText(dialog, 934).rfind("// script is too large to edit here.", 0), 0u);
  SendMessageA(dialog, WM_COMMAND, 1, 0);
  EXPECT_EQ(std::strlen(KNConfig::getvar(ScriptSlot::varId(6, ScriptSlot::kCode))), 30001u);
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(2, UserControl::kScript)), "8");

  // "find by ID:" switches to the script typed there and is emptied for the next one.
  ASSERT_EQ(view->openScriptDialog(2, false, false, false), 0);
  dialog = programStart.scriptDialogWindow;
  SetDlgItemTextA(dialog, 949, "1");
  EXPECT_EQ(dialogText(dialog, 933), "1");
  EXPECT_EQ(dialogText(dialog, 949), "");
  SendMessageA(dialog, WM_COMMAND, 1, 0);
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(2, UserControl::kScript)), "1");
  std::remove(path.c_str());
}

// The help buttons of the dialog show the help at their chapters in the dialog's view.
TEST_F(ScriptFixture, ScriptDialogHelpButtonsShowTheirChapters) {
  if (!canShowWindows()) GTEST_SKIP() << "no display for dialogs";
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-help-test.txt", &path));
  TextStore store;
  ASSERT_EQ(store.addSnapText((std::string(kDefaultSnapHeader) + "\n:file:\na.txt\nalpha\n\n").c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  view->store = &store;
  clearHelpAnchors();
  struct Case {
    int button;
    bool hotkeyMode;
    const char* chapter;
  } cases[] = {{948, false, "fed"}, {939, false, "script"}, {941, false, "sdia"}, {941, true, "hotkey"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    ASSERT_EQ(view->openScriptDialog(0, false, false, c.hotkeyMode), 0);
    HWND dialog = programStart.scriptDialogWindow;
    ASSERT_NE(dialog, nullptr);
    view->state.topline = 0;
    SendMessageA(dialog, WM_COMMAND, c.button, 0);
    int32_t target = findHelpAnchor(c.chapter);
    ASSERT_GE(target, 0);
    TextBlock* help = findHelpBlock(&store);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(view->state.topline, help->firstLine + target - 4);
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(programStart.scriptDialogWindow, nullptr);
  }
  view->store = nullptr;
  clearHelpAnchors();
  std::remove(path.c_str());
}

// The text the rename dialog gets typed into it when it shows up; the dialog is then confirmed.
std::string renameAnswer;

void CALLBACK answerRenameDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowA(nullptr, "Rename Script");
  if (!box) return;
  KillTimer(nullptr, timer);
  SetDlgItemTextA(box, 926, renameAnswer.c_str());
  SendMessageA(box, WM_COMMAND, IDOK, 0);
}

void renameThroughDialog(HWND scriptDialog, const char* newId) {
  renameAnswer = newId;
  SetTimer(nullptr, 0, 30, answerRenameDialog);
  SendMessageA(scriptDialog, WM_COMMAND, 929, 0);
}

TEST_F(ScriptFixture, ScriptDialogRenamesForEveryCallerAndKeepsBookmarkEntries) {
  if (!canShowWindows()) GTEST_SKIP() << "no display for dialogs";
  std::string path;
  // New bookmarks go to the bottom of the list, yet a control entry joins the others.
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-rename-test.txt", &path, "addbmbottom yes\r\n"));
  messageBoxSettings.answer = IDOK;
  int boxes = messageBoxSettings.boxesAsked;

  // Three controls call script "old"; a fourth calls another one.
  script(0, "old", "echo old");
  script(1, "taken", "echo taken");
  control(0, "1", "old", "One");
  control(1, "1", "old", "Two");
  control(2, "3", "old", "f9");
  control(3, "1", "taken", "Other");
  ASSERT_EQ(view->openScriptDialog(0, false, false, false), 0);
  HWND dialog = programStart.scriptDialogWindow;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialogText(dialog, 933), "old");
  renameThroughDialog(dialog, "taken");
  EXPECT_EQ(messageBoxSettings.boxesAsked, boxes + 1);
  EXPECT_STREQ(messageBoxSettings.lastText, "this ID is already used.");
  EXPECT_STREQ(messageBoxSettings.lastCaption, "error");
  EXPECT_EQ(dialogText(dialog, 933), "old");
  renameThroughDialog(dialog, "fresh");
  EXPECT_EQ(dialogText(dialog, 933), "fresh");
  EXPECT_STREQ(KNConfig::getvar(ScriptSlot::varId(0, ScriptSlot::kId)), "fresh");
  for (int slot : {0, 1, 2})
    EXPECT_STREQ(KNConfig::getvar(UserControl::varId(slot, UserControl::kScript)), "fresh") << slot;
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(3, UserControl::kScript)), "taken");
  SendMessageA(dialog, WM_COMMAND, 1, 0);
  EXPECT_EQ(programStart.scriptDialogWindow, nullptr);

  // A bookmark script gets a control entry showing its title, behind the last control entry
  // when there is one; Delete removes the entry with the control.
  clearBookmarkEntries();
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = 1;
  bookmarkListVisibility.hidden = 0;
  for (const char* remark : {"", "a remark"}) {
    copyString(view->state.findQuery.maskText, remark, 40);
    ASSERT_EQ(view->addBookmark(0, 1), 0);
  }
  auto addBookmarkScript = [&](const char* title) {
    int before = listedBookmarkCount();
    EXPECT_EQ(view->addControl(true, false), 0);
    HWND added = programStart.scriptDialogWindow;
    EXPECT_NE(added, nullptr);
    SetDlgItemTextA(added, 931, title);
    SendMessageA(added, WM_COMMAND, 1, 0);
    EXPECT_EQ(listedBookmarkCount(), before + 1);
    return bookmarkTable.selected;
  };
  int first = addBookmarkScript("Run me");
  EXPECT_EQ(first, 2);  // no control entry yet: at the bottom
  copyString(view->state.findQuery.maskText, "later remark", 40);
  ASSERT_EQ(view->addBookmark(0, 1), 0);
  EXPECT_EQ(bookmarkTable.selected, 3);
  bookmarkTable.selected = 0;
  int second = addBookmarkScript("Run me too");
  EXPECT_EQ(second, 3);  // behind the control entry, not behind the selection nor at the bottom
  EXPECT_STREQ(bookmarkTable.entries[4].clipText, "later remark");
  int slot = -1;
  ASSERT_TRUE(isControlEntry(bookmarkTable.entries[second], &slot));
  EXPECT_STREQ(bookmarkTable.entries[second].clipText, "Run me too");
  EXPECT_STREQ(bookmarkTable.entries[first].clipText, "Run me");
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(slot, UserControl::kType)), "4");
  EXPECT_EQ(bookmarkTable.changed, 1);

  // A CTRL double click on the control entry in the bookmark list opens the dialog on its
  // control, which keeps to the control's own entry. The list as a paint placed it: text from
  // x 500 to 700, rows of 10 pixels from y 100.
  view->width = 900;
  BookmarkSession::BarGeometry bar = view->bookmarkSession.bar();
  bar.left = 500;
  bar.right = 700;
  bar.top = 100;
  bar.rowHeight = 10;
  bar.firstShown = 0;
  bar.lowerLimit = 0;
  view->bookmarkSession.placeBar(bar);
  bookmarkTable.selected = second;
  const LPARAM onEntry = MAKELPARAM(510, 100 + 10 * second + 5);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    EXPECT_EQ(view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, onEntry), 1);
    EXPECT_EQ(programStart.scriptDialogWindow != nullptr, click == 2);  // a single click only selects
    view->onMessage(nullptr, WM_LBUTTONUP, MK_CONTROL, onEntry);
  }
  inputState.ctrlHeld = false;
  ASSERT_NE(programStart.scriptDialogWindow, nullptr);
  EXPECT_EQ(dialogText(programStart.scriptDialogWindow, 931), "Run me too");
  SetDlgItemTextA(programStart.scriptDialogWindow, 931, "Renamed entry");
  SendMessageA(programStart.scriptDialogWindow, WM_COMMAND, 1, 0);
  EXPECT_EQ(listedBookmarkCount(), 5);
  EXPECT_STREQ(bookmarkTable.entries[second].clipText, "Renamed entry");

  // Opened from the entry (its mark zone, as the click notes it), Delete removes that entry.
  bookmarkTable.lastClicked = second;
  ASSERT_EQ(view->openScriptDialog(slot, true, false, false), 0);
  SendMessageA(programStart.scriptDialogWindow, WM_COMMAND, 935, 0);
  EXPECT_EQ(listedBookmarkCount(), 4);
  EXPECT_STREQ(bookmarkTable.entries[first].clipText, "Run me");
  EXPECT_STREQ(KNConfig::getvar(UserControl::varId(slot, UserControl::kType)), "");
  clearBookmarkEntries();
  bookmarkTable.selected = -1;
  bookmarkTable.openSet = -1;
  messageBoxSettings.answer = 0;
  std::remove(path.c_str());
}

// The Find dialog serves the view activated last; while it is open the script dialog waits.
TEST_F(ScriptFixture, FindDialogFollowsTheActivatedViewAndHoldsBackTheScriptDialog) {
  if (!canShowWindows()) GTEST_SKIP() << "no display for dialogs";
  auto second = std::make_unique<View>();
  view->index = 0;
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  std::strcpy(view->state.findQuery.maskText, "alpha");
  std::strcpy(second->state.findQuery.maskText, "beta");
  view->openFindDialog(0);
  HWND dialog = findDialogHandle();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialogText(dialog, FIND_TEXT), "alpha");
  FindDialogCopies copies;
  EXPECT_TRUE(findDialogCopies(view.get(), &copies));

  EXPECT_EQ(second->openScriptDialog(0, false, false, false), 9);
  EXPECT_STREQ(second->messageLine, "close Find dialogue first.");
  EXPECT_EQ(programStart.scriptDialogWindow, nullptr);

  second->onActivate(true, false);
  EXPECT_EQ(findDialogHandle(), dialog);
  EXPECT_TRUE(findDialogCopies(second.get(), &copies));
  EXPECT_FALSE(findDialogCopies(view.get(), &copies));
  EXPECT_EQ(dialogText(dialog, FIND_TEXT), "beta");

  // Activating the view it already serves changes nothing.
  second->onActivate(true, false);
  EXPECT_TRUE(findDialogCopies(second.get(), &copies));
  EXPECT_TRUE(second->closeFindDialog());
  view->onActivate(true, false);  // no dialog: nothing to follow
  EXPECT_EQ(findDialogHandle(), nullptr);
  viewList[1] = nullptr;
  viewCount = 1;
}

// Escape reaches a sleeping script through the queue of its thread, where the key messages
// of the program's windows wait while the script sleeps.
TEST_F(ScriptFixture, EscapeEndsASleepingScript) {
  HWND window = CreateWindowA("STATIC", "keys", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'A', 1));
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1));
  int64_t start = GetTickCount64();
  EXPECT_EQ(view->runScript("sleep -quiet 4000\nset findmask = \"after\"\n", true), 9);
  EXPECT_LT(GetTickCount64() - start, 2000u);
  EXPECT_STREQ(view->state.findQuery.maskText, "");
  EXPECT_TRUE(logHas("[error] ... sleep stopped by Escape"));
  // The key typed before Escape waits for the view again; the Escape press is gone, so it
  // does not also close the view.
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(message.wParam, static_cast<WPARAM>('A'));
  EXPECT_FALSE(PeekMessageA(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  // Without a key the sleep runs its time.
  EXPECT_EQ(view->runScript("sleep -quiet 100\nset findmask = \"after\"\n", true), 0);
  EXPECT_STREQ(view->state.findQuery.maskText, "after");
  DestroyWindow(window);
}

TEST_F(ScriptFixture, RunRecentRunsTheLastHotkeyAgain) {
  script(0, "1", "mark add any 'w'");
  script(1, "2", "run-recent-key");
  control(0, "3", "1", "f9");
  EXPECT_EQ(view->runScript("run-recent-key", true), 9);
  EXPECT_TRUE(logHas("[error] no recent command to run"));
  ASSERT_TRUE(view->runHotkey("f9", nullptr));
  StringTable* list = view->highlightList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->numberOfEntries(), 1);
  list->resetEntries();
  // A click on a bookmark script's entry in the list (text from x 500, rows of 10 pixels from
  // y 100): its press notes the control click and runs the script, its release is the view's
  // last left release.
  script(2, "3", "echo entry ran");
  control(1, "4", "3", "entry");
  clearBookmarkEntries();
  const int32_t openSet = bookmarkTable.openSet;
  bookmarkTable.openSet = 1;
  bookmarkListVisibility.hidden = 0;
  ViewState& entry = bookmarkTable.entries[0];
  entry.valid = 1;
  entry.rem = 1;
  copyString(entry.clipText, "entry", sizeof entry.clipText);
  copyString(entry.pathMask, "// control 1", sizeof entry.pathMask);
  view->width = 900;
  BookmarkSession::BarGeometry placed = view->bookmarkSession.bar();
  placed.left = 500;
  placed.right = 700;
  placed.top = 100;
  placed.rowHeight = 10;
  view->bookmarkSession.placeBar(placed);
  EXPECT_EQ(view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(510, 105)), 1);
  view->onMessage(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(510, 105));
  EXPECT_STREQ(view->messageLine, "entry ran");
  ASSERT_GT(view->press.leftUpTime, 0);
  ASSERT_GT(bookmarkTable.lastClickTick, 0);
  clearMessageLog();
  EXPECT_EQ(view->runScript("run-recent-key\nrun-recent-nothing", true), 9);
  // The next click is no double click, neither in the text nor in the bookmark list.
  EXPECT_EQ(view->press.leftUpTime, -1);
  EXPECT_EQ(bookmarkTable.lastClickTick, 0);
  EXPECT_EQ(list->numberOfEntries(), 1);  // the hotkey's script ran again
  EXPECT_TRUE(logHas("run recent control 0"));
  EXPECT_TRUE(logHas("[error] invalid run-recent command"));
  clearBookmarkEntries();
  bookmarkTable.openSet = openSet;
  // A second script while one runs is refused.
  {
    BusyGuard running;
    clearMessageLog();
    EXPECT_EQ(view->runScript("echo x", true), 9);
    EXPECT_TRUE(logHas("[error] stop the other command first."));
  }
}

TEST_F(ScriptFixture, EventFormRunsTheOnStatement) {
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-event-test.txt", &path,
                                         "on key ctrl+q set findmask = \"begun\"\r\n"));
  EXPECT_EQ(view->runScript("key ctrl+q", false), 0);
  EXPECT_STREQ(view->state.findQuery.maskText, "begun");
  EXPECT_EQ(view->runScript("nothere", false), 0);
  EXPECT_TRUE(logHas("[blue] on nothere ..."));
  DeleteFileA(path.c_str());
}

// Steps a test takes inside the modal clipboard dialog, from a timer of the dialog's thread.
struct ClipDialogSteps {
  bool appendUnchecksReload = false;
  int step = 0;
  View* second = nullptr;  // a view that asks for the dialog while it is open
  int secondResult = -1;
  std::string info;          // the "Additional Infos" text as the dialog opened
  bool namesReadOnly = false;  // the file name monitoring field cannot be typed into
};
ClipDialogSteps clipSteps;

void CALLBACK driveClipDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, "Clipboard Control");
  if (!dialog) return;
  if (clipSteps.step++ == 0) {
    char info[1024] = {};
    GetDlgItemTextA(dialog, 977, info, sizeof info);
    clipSteps.info = info;
    CheckDlgButton(dialog, 963, BST_CHECKED);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(963, BN_CLICKED), 0);
    SendDlgItemMessageA(dialog, 964, BM_CLICK, 0, 0);
    clipSteps.appendUnchecksReload = IsDlgButtonChecked(dialog, 963) == BST_UNCHECKED &&
                                     IsDlgButtonChecked(dialog, 964) == BST_CHECKED;
    // The automation is switched off again before Apply, so that no viewer chain is joined.
    SendDlgItemMessageA(dialog, 964, BM_CLICK, 0, 0);
    SetDlgItemTextA(dialog, 966, "new $clipline");
    SetDlgItemTextA(dialog, 984, "3");
    // The file name monitoring field only shows the setting; Apply leaves it.
    clipSteps.namesReadOnly = (GetWindowLongA(GetDlgItem(dialog, 997), GWL_STYLE) & ES_READONLY) != 0;
    SetDlgItemTextA(dialog, 997, "2");
    if (clipSteps.second) clipSteps.secondResult = clipSteps.second->openClipDialog();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(978, BN_CLICKED), 0);
    KillTimer(nullptr, timer);
  }
}

TEST_F(ScriptFixture, ClipDialogEditsTheClipboardAutomation) {
  if (!canShowWindows()) GTEST_SKIP() << "no display for dialogs";
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-clip-dialog-test.txt", &path, "clipautodelay 100,200,244\r\n"));
  ClipControl read = config.clip;
  config.clip = ClipControl{};
  config.clip.readDelay = read.readDelay;  // the delay the reader set: the first of the three
  config.clip.jumpToEnd = 1;
  config.clip.viewOnTop = 1;
  clipSteps = ClipDialogSteps{};
  auto second = std::make_unique<View>();
  clipSteps.second = second.get();
  UINT_PTR timer = SetTimer(nullptr, 0, 100, driveClipDialog);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(view->openClipDialog(), 1);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(clipSteps.appendUnchecksReload);
  EXPECT_NE(clipSteps.info.find("currently read with 100 msec delay."), std::string::npos) << clipSteps.info;
  EXPECT_TRUE(clipSteps.namesReadOnly);
  EXPECT_EQ(config.clip.fileNameMonitoring, 0);
  EXPECT_EQ(clipSteps.secondResult, 9);
  EXPECT_STREQ(second->messageLine, "close clip dialog in other view first");
  EXPECT_STREQ(config.clip.findMasks[0], "new $clipline");
  EXPECT_STREQ(config.clip.configuredFindMasks[0], "$clipline");
  EXPECT_EQ(config.clip.minLines, 3u);
  EXPECT_FALSE(config.clip.anyActive());
  EXPECT_EQ(config.clip.jumpToEnd, 1);  // settings without a field keep their values
  EXPECT_EQ(config.clip.viewOnTop, 1);
  EXPECT_FALSE(logHas("[error] cannot listen to clipboard changes"));
  // The masks Apply stored are written by the next save, and the next start reads them.
  ASSERT_EQ(config.save(), 0);
  EXPECT_NE(readFile(path).find("\r\nview1clipfind new $clipline\r\n"), std::string::npos)
      << readFile(path);
  ASSERT_EQ(config.load(false), 0);
  EXPECT_STREQ(config.clip.findMasks[0], "new $clipline");
  DeleteFileA(path.c_str());
}

TEST_F(ScriptFixture, CommandParametersAndOptionalTexts) {
  struct Case {
    const char* text;
    int result;
    const char* parameter;
    const char* rest;
    const char* logged;
  } cases[] = {
      {"one two", 0, "one", "two", nullptr},
      {"\"a b\"   c", 0, "a b", "c", nullptr},
      {"\"open", 9, "", "", "[error] missing closing quote on run command."},
      {"", 9, "", "", "[error] missing parameter after run command."},
      {"\"\" x", 9, "", "", "[error] missing parameter after run command."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clearMessageLog();
    char parameter[40] = {};
    const char* rest = "";
    EXPECT_EQ(parseCommandParameter(c.text, "run", parameter, sizeof parameter, &rest), c.result);
    EXPECT_STREQ(parameter, c.parameter);
    EXPECT_STREQ(rest, c.rest);
    if (c.logged) { EXPECT_TRUE(logHas(c.logged)); }
  }
  EXPECT_EQ(compareOptionalText(nullptr, nullptr), 0);
  EXPECT_EQ(compareOptionalText("x", "x"), 0);
  EXPECT_EQ(compareOptionalText("x", "y"), 1);
  EXPECT_EQ(compareOptionalText("x", nullptr), 1);
  EXPECT_EQ(compareOptionalText(nullptr, "y"), 2);
}

TEST_F(ScriptFixture, OldOnKeyStatementsBecomeHotkeys) {
  ASSERT_GE(config.onStatements->addEntry("key ctrl+f8 set findmask = \"old\""), 0);
  messageBoxSettings = MessageBoxSettings{};
  messageBoxSettings.answer = IDNO;
  view->importOnKeyStatements();
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Import old 'on key' as hotkeys?");
  EXPECT_EQ(findUserControl("3", "ctrl+f8"), -1);
  messageBoxSettings.answer = IDYES;
  view->importOnKeyStatements();
  messageBoxSettings = MessageBoxSettings{};
  ASSERT_GE(findUserControl("3", "ctrl+f8"), 0);
  EXPECT_TRUE(view->runHotkey("f8", "key ctrl+f8"));
  EXPECT_STREQ(view->state.findQuery.maskText, "old");
}

TEST_F(NetlogFixture, FilteredViewOfOtherTextsIsLeftAlone) {
  copyString(view->state.pathMask, "a.txt", sizeof view->state.pathMask);
  ASSERT_EQ(view->openFilter(1, true), 0);
  append("net\n");
  EXPECT_EQ(view->jumpToNetlog(nullptr, false), 6);
  // Forced, the filtered view is closed first and the network text shown.
  EXPECT_EQ(view->jumpToNetlog(nullptr, true), 0);
  EXPECT_EQ(view->filterMode(false), 0);
  EXPECT_EQ(view->state.topline, ring->firstLine - 2);
}

TEST_F(ScriptFixture, OnTimeStatementsStartOnlyWhenConfigured) {
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-ontime-test.txt", &path,
                                         "on key f9 echo x\r\n"));
  EXPECT_FALSE(startOnTimeStatements(view.get()));
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-ontime-test.txt", &path,
                                         "on time 00:00 background first\r\n"));
  EXPECT_FALSE(logHas("[error] error: invalid command: \"on time\""));
  EXPECT_TRUE(startOnTimeStatements(view.get()));
  EXPECT_STREQ(view->onTimeValue, "first");  // 00:00 lies before any time of day
  DeleteFileA(path.c_str());
}

TEST_F(ScriptFixture, NetlogGoesToTheFirstViewUnlessASelectorNamesAnother) {
  std::string path;
  ASSERT_NO_FATAL_FAILURE(useFreshConfig("kavrin-script-netlog-test.txt", &path, "netTextReceive yes\r\n"));
  auto second = std::make_unique<View>();
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  userCommandRuns.trace = UserCommandTrace{};
  userCommandRuns.trace.recording = true;
  EXPECT_EQ(second->runScript("netlog show\nown.netlog pause\n", true), 0);
  userCommandRuns.trace.recording = false;
  ASSERT_EQ(userCommandRuns.trace.count, 2);
  EXPECT_EQ(userCommandRuns.trace.view[0], 1);
  EXPECT_EQ(userCommandRuns.trace.id[0], 2018);
  EXPECT_EQ(userCommandRuns.trace.view[1], 2);
  EXPECT_EQ(userCommandRuns.trace.id[1], 2026);
  viewList[1] = nullptr;
  viewCount = 1;
  DeleteFileA(path.c_str());
}

TEST_F(ScriptFixture, KindsWithoutAnOperationDoNothing) {
  for (int kind : {2, 3, 6, 13, 50, 1999}) {
    SCOPED_TRACE(kind);
    int delayed = 0;
    EXPECT_EQ(view->execUserCommand("x", kind, 0, &delayed, 0, ""), 0);
  }
  for (const std::string& line : logLines()) EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
}
