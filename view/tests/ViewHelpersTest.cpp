// view/tests/ViewHelpersTest.cpp - rectangles, syntax classes, platform lines, hotkey names,
// status figures, handler nesting and the message pump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <windows.h>

#include "base/MessageLog.h"
#include "config/Config.h"
#include "textstore/StatusFigures.h"
#include "view/ButtonRect.h"
#include "view/HandlerNesting.h"
#include "view/StartupSteps.h"
#include "config/HotkeyNames.h"
#include "view/PaintHelpers.h"
#include "textstore/SyntaxType.h"
#include "view/View.h"

namespace {

// Checks the small helpers around the view one by one, mostly with tables of cases run in a loop.
// Rectangles, syntax classes, platform lines, hotkey names and speed figures are plain calls whose
// results are compared. The other tests touch state that outlives them: the handler nesting table,
// the message log, the thread's message queue, the loaded configuration and the program's cursors.
// They clear such state first or put it back at the end, so that one test does not disturb the
// next.
TEST(ButtonRect, SetResetAndExtents) {
  ButtonRect r;
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.bottom, -1);
  // set takes left, top, width and height but stores edges: 10 + 30 gives right 40, and 20 + 40
  // gives bottom 60.
  r.set(10, 20, 30, 40);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(rectWidth(r), 30);
  EXPECT_EQ(rectHeight(r), 40);
  r.shown = 1;
  r.hoverStamp = 99;
  r.reset();
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.right, -1);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.bottom, -1);
  EXPECT_EQ(r.shown, 0);
  EXPECT_EQ(r.hoverStamp, 0);
  RECT source = {1, 2, 3, 4};
  r.fromRect(source);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
}

// The width is right minus left only while left is smaller than right; otherwise the right edge
// itself is returned. {60, 80, 50, 70} gives 50 and not -10, and the empty rectangle at 5 gives 5
// and not 0. Heights work the same way.
TEST(ButtonRect, ExtentOfAnUnorderedRectangleIsItsFarEdge) {
  struct Case {
    const char* name;
    RECT rect;
    int width;
    int height;
  } cases[] = {
      {"ordered", {10, 20, 50, 70}, 40, 50},
      {"left beyond right", {60, 80, 50, 70}, 50, 70},
      {"empty", {5, 5, 5, 5}, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rectWidth(c.rect), c.width);
    EXPECT_EQ(rectHeight(c.rect), c.height);
  }
  EXPECT_EQ(boxRight(10, 5), 15);
  EXPECT_EQ(boxBottom(7, 3), 10);
}

TEST(SyntaxType, FromNameAndFirstBytes) {
  // The type joins a language number with markup bits: page.jsp is 2 for Java plus 0x40, which
  // makes 0x42. The name decides first and the first bytes count when it gives no class, so a.sql
  // stays 3 in front of html text. An xml entry of a container is the exception: its text, when
  // known, must begin as XML, while a null text leaves the name's class.
  struct Case {
    const char* name;
    const char* file;
    const char* first;
    int type;
  } cases[] = {
      {"c++ source", "src\\main.cpp", nullptr, 1},
      {"upper-case extension", "MAIN.HPP", nullptr, 1},
      {"c++ sign stops the extension", "x.c++", nullptr, 1},
      {"objective c", "a.mm", nullptr, 1},
      {"java", "A.java", nullptr, 2},
      {"jsp is java and markup", "page.jsp", nullptr, 0x42},
      {"sql", "q.sql", nullptr, 3},
      {"css", "s.css", nullptr, 4},
      {"javascript", "a.js", nullptr, 5},
      {"html is script and markup", "index.html", nullptr, 0x45},
      {"xml", "pom.xml", nullptr, 0x60},
      {"dtd is markup", "x.dtd", nullptr, 0x40},
      {"php is markup", "x.php", nullptr, 0x40},
      {"xml entry of a container with xml text", "a.zip\\\\d.xml", "<?xml version", 0x60},
      {"xml entry of a container with other text", "a.zip\\\\d.xml", "PK plain", 0},
      {"xml entry of a container, text unknown", "a.zip\\\\d.xml", nullptr, 0x60},
      {"no extension match", "notes.txt", nullptr, 0},
      {"prefix of an extension is no match", "x.cp", nullptr, 0},
      {"a sign ends the extension", "x.cpp~1", nullptr, 1},
      {"a letter of the page goes on with it", "x.cpp\xE9", nullptr, 0},
      {"upper-case letters of the page too", "INDEX.HTML\xC9", nullptr, 0},
      {"a loaded text named like the help gets no help class", "// help", nullptr, 0},
      {"a loaded text named like the help keeps its extension's class", "// help.cpp", nullptr, 1},
      {"xml declaration", "data", "<?xml version=\"1.0\"?>", 0x60},
      {"xml declaration needs the blank", "data", "<?xml-stylesheet", 0},
      {"doctype without case", "page", "<!DOCTYPE HTML>", 0x40},
      {"html tag without case", "page", "<HTML><body>", 0x40},
      {"name class wins over the first bytes", "a.sql", "<html>", 3},
      {"plain text", "readme", "hello", 0},
      {"no name", nullptr, "<html>", 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(syntaxTypeOfFile(c.file, c.first), c.type);
  }
}

// Lines for the other platform and x: lines are skipped from the front until one applies. Its
// two-character prefix is dropped and the text after it is returned unchanged. A line without a
// prefix ends the skipping at once, so a u: line behind it stays.
TEST(PaintHelpers, SkipPlatformLines) {
  struct Case {
    const char* name;
    const char* text;
    bool linuxMode;
    const char* rest;
  } cases[] = {
      {"windows skips unix and never lines", "u:unix\nx:never\nw:windows\nnext", false,
       "windows\nnext"},
      {"linux skips windows lines", "w:windows\r\nx:never\nu:unix\n", true, "unix\n"},
      {"both platforms", "b:both\n", false, "both\n"},
      {"both platforms in linux mode", "x:no\nb:both", true, "both"},
      {"a plain line stays", "plain\nu:unix", false, "plain\nu:unix"},
      {"a windows line outside linux mode is not skipped", "w:win", false, "win"},
      {"every line skipped", "u:a\nx:b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(skipPlatformLines(c.text, c.linuxMode), c.rest);
  }
}

TEST(PaintHelpers, NormalizeHotkeyName) {
  // size is what the function is told, not the size of the real buffer. It holds back 20 bytes: 25
  // leaves room for 5 characters of abcdefghij, and 20 leaves room for none.
  struct Case {
    const char* name;
    const char* hotkey;
    int size;
    const char* result;
  } cases[] = {
      {"modifiers", "ctrl+shift+1", 100, "cs1"},
      {"alt", "alt+f7", 100, "af7"},
      {"keypad", "num5down", 100, "n5d"},
      {"up is dropped", "num0up", 100, "n0"},
      {"mouse buttons", "mbuttondown", 100, "mbd"},
      {"extra buttons", "ctrl+xbutton2up", 100, "cxb2"},
      {"other keys stay", "f12", 100, "f12"},
      {"reserve of 20", "abcdefghij", 25, "abcde"},
      {"buffer within the reserve", "abc", 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[100];
    // Filled with z so that a short or empty result proves the function wrote the terminator
    // itself.
    std::memset(buffer, 'z', sizeof buffer);
    normalizeHotkeyName(c.hotkey, buffer, c.size);
    EXPECT_STREQ(buffer, c.result);
  }
}

TEST(StatusFigures, DistanceAndSpeed) {
  double km, kmh, miles, mph, mach;
  loadSpeedStats(700000, 1000, &km, &kmh, &miles, &mph, &mach);
  EXPECT_NEAR(km, 2.54, 1e-9);
  EXPECT_NEAR(miles, 2.54 / 1.609344, 1e-9);
  // 2.54 km in 1000 ms is 2.54 * 3600 = 9144 km/h. Miles divide by 1.609344, and mach divides the
  // km/h by 1234.8.
  EXPECT_NEAR(kmh, 9144, 1e-6);
  EXPECT_NEAR(mph, 9144 / 1.609344, 1e-6);
  EXPECT_NEAR(mach, 9144 / 1234.8, 1e-3);

  // With no elapsed time the speeds are 0 instead of a division by zero, and the distance is still
  // computed.
  loadSpeedStats(700000, 0, &km, &kmh, &miles, &mph, &mach);
  EXPECT_NEAR(km, 2.54, 1e-9);
  EXPECT_EQ(kmh, 0);
  EXPECT_EQ(mph, 0);
  EXPECT_EQ(mach, 0);
}

TEST(HandlerNesting, CountsPerView) {
  clearMessageLog();
  // Only the addresses count; views are too large for the stack.
  auto views = std::make_unique<View[]>(2);
  View& a = views[0];
  View& b = views[1];
  EXPECT_EQ(handlerNestingEntries(), 0);
  enterHandler(&a);
  {
    HandlerScope nested(&a);
    HandlerScope other(&b);
    // View a was entered by hand and again by the scope, so its depth is 2. The entries count
    // views, not calls: a and b make 2 although three enters are open.
    EXPECT_EQ(handlerNestingDepth(&a), 2);
    EXPECT_EQ(handlerNestingEntries(), 2);
  }
  EXPECT_EQ(handlerNestingDepth(&a), 1);
  EXPECT_EQ(handlerNestingDepth(&b), 0);
  EXPECT_EQ(handlerNestingEntries(), 1);
  leaveHandler(&a);
  EXPECT_EQ(handlerNestingEntries(), 0);
  EXPECT_STREQ(messageLogLine(0), "");
}

TEST(HandlerNesting, LeavingWithoutEnteringIsLogged) {
  clearMessageLog();
  auto a = std::make_unique<View>();
  // An unmatched leave is logged and adds no entry for the view.
  leaveHandler(a.get());
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #2156606");
  EXPECT_EQ(handlerNestingEntries(), 0);
}

TEST(MessagePump, AQuitMessageReachesTheMainLoop) {
  PostQuitMessage(3);
  pumpMessages();
  MSG message;
  // The pump must leave a quit message with code 3 in the queue, or the main loop would go on
  // running. Removing it here keeps it from later tests on this thread.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

// Key messages go to the platform's translation, except the keypad digits while a configuration
// line keeps the keypad for user functions (they stay keys for the view). A translated key leaves
// its character message behind.
TEST(MessagePump, KeyMessagesReachTheTranslationUnlessKeypadDigitsAreInUse) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string path = std::string(folder) + "kavrin-keypad-" +
                     std::to_string(GetCurrentProcessId()) + ".txt";
  // Writes the text to the file and loads it as the configuration. An ASSERT that fails in here
  // ends the lambda, not the test.
  auto useConfig = [&](const char* text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
    config.setConfigPath(path.c_str());
    ASSERT_EQ(config.load(false), 0);
  };
  auto drainCharacters = [] {
    int left = 0;
    MSG pending;
    while (PeekMessageA(&pending, nullptr, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE)) ++left;
    return left;
  };
  // Codes 96 to 105 are the keypad digits 0 to 9. 106 lies just outside and is translated even
  // while the keypad is in use, and so is a system key with a digit's code.
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    bool keypadInUse;
    BOOL result;
  } cases[] = {
      {"keypad 5 pressed, keypad in use", WM_KEYDOWN, 101, true, FALSE},
      {"keypad 0 released, keypad in use", WM_KEYUP, 96, true, FALSE},
      {"keypad 9 pressed, keypad in use", WM_KEYDOWN, 105, true, FALSE},
      {"keypad 5 pressed, keypad not in use", WM_KEYDOWN, 101, false, TRUE},
      {"multiply key, keypad in use", WM_KEYDOWN, 106, true, TRUE},
      {"letter A, keypad in use", WM_KEYDOWN, 'A', true, TRUE},
      {"system key with a keypad code", WM_SYSKEYDOWN, 101, true, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useConfig(c.keypadInUse ? "config-version 170\r\non key num5down z\r\n"
                            : "config-version 170\r\n");
    ASSERT_EQ(config.keypadInUse, c.keypadInUse ? 1 : 0);
    // Throws away characters left by the case before, so that the count below belongs to this
    // message.
    drainCharacters();
    MSG message = {};
    message.message = c.message;
    message.wParam = c.key;
    EXPECT_EQ(translateKeyMessage(&message) != FALSE, c.result != FALSE);
    if (!c.result) {
      EXPECT_EQ(drainCharacters(), 0);
    }
  }
  EXPECT_EQ(translateKeyMessage(nullptr), FALSE);
  // Loads a configuration without the key line, so that keypadInUse does not stay set for later
  // tests.
  useConfig("config-version 170\r\n");
  config.setConfigPath("");
  DeleteFileA(path.c_str());
}

TEST(View, SetBarCursorShowsTheRestingPointer) {
  const ProgramCursors saved = programCursors;
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR lock = LoadCursorA(nullptr, IDC_HAND);  // stands in for the program's own cursor
  ASSERT_NE(arrow, lock);
  struct Case {
    const char* name;
    uint8_t barCursor;
    HCURSOR lock;
    HCURSOR shown;
  } cases[] = {
      {"resting: the arrow", 0, lock, arrow},
      {"stepping with the wheel: the lock cursor", 1, lock, lock},
      {"stepping without a lock cursor: the arrow", 1, nullptr, arrow},
  };
  auto view = std::make_unique<View>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    programCursors.arrow = arrow;
    programCursors.lock = c.lock;
    ::SetCursor(c.shown == arrow ? lock : arrow);
    view->barCursor = c.barCursor;
    view->setBarCursor(0);
    // The pointer was set to the other cursor before the call, so a match shows that setBarCursor
    // changed it.
    EXPECT_EQ(::GetCursor(), c.shown);
  }
  programCursors = saved;
}
}  // namespace
