// controls/tests/ControlsTest.cpp - message box control, clipboard object, clipboard URL menu,
// hover bar and the Explorer registration queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <windows.h>
#include <shlobj.h>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/Config.h"
#include "controls/ClipUrlMenu.h"
#include "controls/Clipboard.h"
#include "controls/HoverBar.h"
#include "controls/MessageBox.h"
#include "controls/SetupDialog.h"
#include "controls/ShellIntegration.h"
#include "resources/CommandIds.h"
#include "view/View.h"
#include "SavedSettings.h"

namespace {

// Checks the message box, clipboard, URL menu, hover bar and Explorer registration objects
// directly, without opening a window, and two groups of view commands through onCommand(). Most
// clipboard tests use a board of their own with an internal text, so the system clipboard's
// content does not matter. Box settings, trace mode, the start function and the settings are
// global; a test that changes them sets them back at its end. The registry and Notepad tests also
// remove the keys and files they create.
TEST(MessageBox, AnAnswerSetReplacesTheBoxAndTheBoxIsRecorded) {
  messageBoxSettings = MessageBoxSettings{};
  messageBoxSettings.answer = IDYES;
  EXPECT_EQ(messageBox(nullptr, "Remove all bookmarks\nfrom bookmark set no. 2?", "Please confirm:",
                       MB_YESNO),
            IDYES);
  EXPECT_EQ(messageBoxSettings.boxesAsked, 1);
  EXPECT_STREQ(messageBoxSettings.lastText, "Remove all bookmarks\nfrom bookmark set no. 2?");
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Please confirm:");
  EXPECT_EQ(messageBoxSettings.lastType, static_cast<unsigned>(MB_YESNO));
  std::string longText(3000, 't');
  messageBox(nullptr, longText.c_str(), nullptr, MB_OK);
  EXPECT_EQ(std::strlen(messageBoxSettings.lastText), sizeof messageBoxSettings.lastText - 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "");
  messageBoxSettings = MessageBoxSettings{};
}

// The count is the number of line feeds, plus one if text follows the last of them: "a\n\nb" has
// two line feeds and a rest, so 3, while "a\r\nb\r\n" ends in a line feed and stays at 2. An empty
// text has 0 lines.
TEST(Clipboard, LineCountOfTheInternalText) {
  struct Case {
    const char* name;
    const char* text;
    int64_t lines;
  } cases[] = {
      {"empty", "", 0},
      {"one line without line feed", "abc", 1},
      {"one line with line feed", "a\n", 1},
      {"two lines without final line feed", "a\nb", 2},
      {"character, two line feeds, character", "a\n\nb", 3},
      {"CR LF lines", "a\r\nb\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clipboard board;
    ASSERT_EQ(board.setInternalText(c.text), 0);
    int64_t count = -1;
    EXPECT_EQ(board.lineCount(2, &count), 0);
    EXPECT_EQ(count, c.lines);
  }
}

TEST(Clipboard, WithoutTextTheCountStays) {
  Clipboard board;
  int64_t count = 42;
  EXPECT_EQ(board.lineCount(2, &count), 1);
  EXPECT_EQ(count, 42);
  // In snapshot mode the missing text is reported as 10 instead of 1. Both failures leave count
  // untouched, so a caller has to look at the result before using it.
  board.snapshotFormats();
  EXPECT_EQ(board.lineCount(0, &count), 10);  // snapshot without a remembered text
  EXPECT_EQ(count, 42);
  board.endSnapshot();
  EXPECT_FALSE(board.snapshotMode);
}

TEST(Clipboard, TakeTextGivesACopy) {
  Clipboard board;
  board.setInternalText("kept");
  int status = -1;
  // The caller owns the returned buffer and releases it with std::free(). The board keeps its own
  // text, as the length of 4, counted without the final zero, shows after the free.
  char* text = board.takeText(2, &status);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(text, "kept");
  EXPECT_NE(text, board.internalText);
  std::free(text);
  EXPECT_EQ(board.internalLength, 4);
  board.reset();
  EXPECT_EQ(board.internalText, nullptr);
  EXPECT_EQ(board.internalLength, 0);
}

TEST(Clipboard, SnapshotAnswersFromTheCapture) {
  Clipboard board;
  board.snapshotFormats();
  // The flags are overwritten by hand after the capture, so the answer can't depend on what the
  // real clipboard holds. It is false only after both the text and the drop flag are off.
  board.textAvailable = true;
  EXPECT_TRUE(board.hasContent());
  board.textAvailable = false;
  board.dropAvailable = false;
  EXPECT_FALSE(board.hasContent());
  board.endSnapshot();
}

TEST(Clipboard, BusyCountNeverGoesBelowZero) {
  clearMessageLog();
  clip.busyCount = 0;
  clipBusyEnter();
  clipBusyEnter();
  clipBusyLeave();
  EXPECT_EQ(clip.busyCount, 1);
  clipBusyLeave();
  EXPECT_EQ(clip.busyCount, 0);
  EXPECT_STREQ(messageLogLine(0), "");
  // One leave more than there were enters: the count stays at 0 instead of becoming -1, and the
  // mismatch is logged.
  clipBusyLeave();
  EXPECT_EQ(clip.busyCount, 0);
  EXPECT_STREQ(messageLogLine(0), "[error] error: int. #81292");
  EXPECT_EQ(serviceSettings.clipWriteDelay, 750);
}

// Each umlaut is one byte in the Windows Western code page and becomes two letters, so the result
// can be longer than the input and comes in a new buffer that the caller frees. The literal with
// \xDC is split because "be" would otherwise be read as further hex digits.
TEST(Clipboard, ExpandUmlautsWritesThemOut) {
  struct Case {
    const char* name;
    const char* text;
    const char* expanded;
  } cases[] = {
      {"no umlaut", "plain text", "plain text"},
      {"an empty text", "", ""},
      {"upper case", "\xC4pfel \xD6l \xDC" "bel", "Aepfel Oel Uebel"},
      {"lower case and sharp s", "M\xE4rz sch\xF6n gr\xFC\xDF", "Maerz schoen gruess"},
      {"other upper bytes stay", "\xC9t\xE9 \xE5", "\xC9t\xE9 \xE5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clipboard board;
    char* expanded = board.expandUmlauts(c.text);
    ASSERT_NE(expanded, nullptr);
    EXPECT_STREQ(expanded, c.expanded);
    std::free(expanded);
  }
  Clipboard board;
  EXPECT_EQ(board.expandUmlauts(nullptr), nullptr);
  clearMessageLog();
  engine.traceMode = true;
  // The trace line gives the lengths before and after: "gr" and two special bytes are 4, "gruess"
  // is 6.
  std::free(board.expandUmlauts("gr\xFC\xDF"));
  engine.traceMode = false;
  EXPECT_STREQ(messageLogLine(0), "clip expand 4 / 6");
}

// Texts of up to 10 characters stay whole. Longer ones keep their first three and last three
// characters around three dots, so the 11 characters of "0123456789a" become the 9 of "012...89a".
// A null text gives an empty string.
TEST(Clipboard, ShortenMiddleKeepsBothEnds) {
  struct Case {
    const char* text;
    const char* shortened;
  } cases[] = {
      {"", ""},
      {"0123456789", "0123456789"},
      {"0123456789a", "012...89a"},
      {"C:\\some\\long\\folder\\name.txt", "C:\\...txt"},
  };
  Clipboard board;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(board.shortenMiddle(c.text), c.shortened);
  }
  EXPECT_STREQ(board.shortenMiddle(nullptr), "");
}

TEST(ClipUrlMenu, EntriesPointAtTheirTexts) {
  ClipUrlMenu menu;
  const char* expected[] = {"open from clip URLs", "append from clip URLs", "close menu",
                            "stop asking"};
  for (int i = 0; i < ClipUrlMenu::kEntries; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(menu.entries[i].text, expected[i]);
    // The entry points into the menu's own text buffer, so rewriting texts[0], as done below,
    // changes the entry without touching it.
    EXPECT_EQ(menu.entries[i].text, menu.texts[i]);
    EXPECT_EQ(menu.entries[i].rect.left, -1);
  }
  EXPECT_FALSE(menu.visible);
  std::snprintf(menu.texts[0], ClipUrlMenu::kTextChars + 1, "open %ld clip URLs", 12L);
  EXPECT_STREQ(menu.entries[0].text, "open 12 clip URLs");
}

TEST(HoverBar, ModeFromWhatWasClicked) {
  auto view = std::make_unique<View>();
  HoverBar bar;
  bar.setOwner(view.get());
  // The flags 4 | 3 are 7: the 4 selects mode 1 and is left out of subFlags, which keeps 3. code()
  // joins them as mode * 100 + subFlags, so 103. Flags of 0 with a selection in the owner view
  // give 200 below.
  bar.open(100, 50, 70, true, 4 | 3);
  EXPECT_EQ(bar.mode, 1);
  EXPECT_EQ(bar.subFlags, 3);
  EXPECT_EQ(bar.code(), 103);
  EXPECT_EQ(bar.anchorX, 100);
  EXPECT_EQ(bar.referenceX, 100);
  EXPECT_EQ(bar.anchorY, 50);
  EXPECT_EQ(bar.secondY, 70);
  EXPECT_EQ(bar.keepOpen, 1);
  EXPECT_EQ(bar.notDrawn, 1);
  EXPECT_GT(bar.openTime, 0);

  view->selection.startLine = 12;
  bar.open(10, 10, 10, false, 0);
  EXPECT_EQ(bar.code(), 200);
  bar.close();
  EXPECT_EQ(bar.code(), 0);
}

TEST(ShellIntegration, SpecialFolders) {
  ShellIntegration shell;
  // Filled beforehand so that the check can tell a cleared buffer from an untouched one. 100 bytes
  // are refused with 10, MAX_PATH is accepted.
  char small[100] = "old";
  EXPECT_EQ(shell.specialFolder(CSIDL_PERSONAL, small, sizeof small), 10);
  EXPECT_STREQ(small, "");
  char path[MAX_PATH];
  EXPECT_EQ(shell.specialFolder(CSIDL_PERSONAL, path, sizeof path), 0);
  EXPECT_NE(path[0], 0);
  char* own = shell.programFilesDir(nullptr, 0);
  EXPECT_EQ(own, shell.programFiles);
  EXPECT_NE(own[0], 0);
  char tooSmall[50];
  EXPECT_STREQ(shell.programFilesDir(tooSmall, sizeof tooSmall), "");
}

TEST(ShellIntegration, ExtensionBinding) {
  const char* extension = ".kvtestext";
  struct Case {
    const char* name;
    const char* defaultValue;  // none: not written
    const char* backupValue;
    bool bound;
  } cases[] = {
      {"bound by default value", "KavrinArchive", nullptr, true},
      {"bound by backup value", "WinZip", "KavrinArchive", true},
      {"other type", "WinZip", nullptr, false},
      {"comparison is exact", "kavrinarchive", nullptr, false},
  };
  ShellIntegration shell;
  EXPECT_FALSE(shell.isExtensionAssociated(extension));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key;
    // Needs the right to create keys under HKEY_CLASSES_ROOT; without it the test ends here.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, extension, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.defaultValue),
                   static_cast<DWORD>(std::strlen(c.defaultValue) + 1));
    if (c.backupValue)
      RegSetValueExA(key, "KavrinBackupEntry", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(c.backupValue),
                     static_cast<DWORD>(std::strlen(c.backupValue) + 1));
    RegCloseKey(key);
    EXPECT_EQ(shell.isExtensionAssociated(extension), c.bound);
    // Without this the backup value of the second case would remain and make the third one count
    // as bound.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, extension);
  }
  EXPECT_FALSE(shell.isArchiveTypeRegistered());
}

// The dispatcher's TAB size commands: 2167 cycles 3, 4, 8, 2; 2168 steps 20 to 60 by ten.
TEST(ViewCommands, TabSizeCommandsStepThroughTheirSizes) {
  // A size outside the command's own list goes to a fixed start: 17 becomes 3 with 2167, and 25 or
  // 4 become 20 with 2168. The last size wraps round, 8 to 2 and 60 to 20.
  struct Case {
    int command;
    int32_t before;
    int32_t after;
  } cases[] = {
      {2167, 3, 4},  {2167, 4, 8},  {2167, 8, 2},  {2167, 2, 3},  {2167, 17, 3},
      {2168, 20, 30}, {2168, 50, 60}, {2168, 60, 20}, {2168, 25, 20}, {2168, 4, 20},
  };
  static View view;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " from " + std::to_string(c.before));
    view.state.tabSize = c.before;
    view.onCommand(c.command, 0, 0);
    EXPECT_EQ(view.state.tabSize, c.after);
    EXPECT_EQ(std::string(view.messageLine), "TAB size " + std::to_string(c.after));
  }
}

// 2201 opens the configuration file in the system's Notepad, its path as one quoted argument;
// a missing file is only reported. (The command reads the file first, new to the program: the
// settings it had are given back afterwards for the other tests.)
struct NotepadStart {
  int calls = 0;
  std::string application;
  std::string commandLine;
};
NotepadStart notepadStart;

bool recordNotepadStart(const char* application, const char* commandLine, bool, void**, void**) {
  ++notepadStart.calls;
  notepadStart.application = application ? application : "<none>";
  notepadStart.commandLine = commandLine ? commandLine : "";
  return true;
}

TEST(ViewCommands, EditConfigFileStartsNotepadWithTheQuotedPath) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  // The blanks in the folder name matter: an unquoted path would fall apart into several
  // arguments.
  std::string folder = std::string(temp) + "kv edit config";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\kavrin-config.txt";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("// test\r\n", f);
    std::fclose(f);
  }
  char system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  std::string notepad = std::string(system) + "\\notepad.exe";

  // The ASSERTs stand before this line, so leaving the test early can't leave the recorder
  // installed for later tests.
  auto savedStart = platformSeams.startProcess;
  platformSeams.startProcess = recordNotepadStart;
  notepadStart = NotepadStart{};
  static View view;
  SavedSettings settings;
  settings.take();
  config.setConfigPath(path.c_str());
  view.onCommand(CMD_EDIT_CONFIG, 0, 0);
  EXPECT_EQ(notepadStart.calls, 1);
  // The command line names the program by its full path, quoted: nothing is looked up.
  EXPECT_EQ(notepadStart.application, "<none>");
  EXPECT_EQ(notepadStart.commandLine, "\"" + notepad + "\" \"" + path + "\"");

  DeleteFileA(path.c_str());
  view.onCommand(CMD_EDIT_CONFIG, 0, 0);
  EXPECT_EQ(notepadStart.calls, 1);
  EXPECT_STREQ(messageLogLine(0), "[error] no config file exists for editing.");

  // RemoveDirectoryA removes empty folders only, so the file has to be deleted before.
  RemoveDirectoryA(folder.c_str());
  config.setConfigPath("");
  settings.restore();
  platformSeams.startProcess = savedStart;
}

}  // namespace
