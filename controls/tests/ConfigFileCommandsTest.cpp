// controls/tests/ConfigFileCommandsTest.cpp - creating, reloading and showing the
// configuration file, and the setup dialog's actions on their items.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/FileQueries.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/ConfItem.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "controls/MessageBox.h"
#include "controls/SetupDialog.h"
#include "controls/ShellIntegration.h"
#include "resources/CommandIds.h"
#include "SavedSettings.h"
#include "TestFiles.h"
#include "textstore/BusyState.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Exercises creating, reloading, editing and displaying the configuration file through the view,
// the settings and the setup dialog object. Process starts go to a recorder and message boxes get
// a preset answer; results are read back from that recorder, the last box, the message log, the
// settings and the file on disk. The settings, recorder, log and box state are global, so the
// fixture builds them anew before a test and puts the old settings back afterwards. Tests that
// loop over cases also reset what an earlier case may have left.
struct StartRecord {
  int calls = 0;
  std::string commandLine;
};
StartRecord starts;

// Takes the place of the process start and returns true, so the caller goes on as after a
// successful start. The two output pointers stay unwritten. A null command line is kept as an
// empty string.
bool recordStart(const char*, const char* commandLine, bool, void**, void**) {
  ++starts.calls;
  starts.commandLine = commandLine ? commandLine : "";
  return true;
}

std::string tempPath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

// Binary mode writes the bytes as given; text mode would turn the CR LF of the test texts into CR
// CR LF. A failing ASSERT leaves just this helper, and the calling test goes on.
void writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Sets the file's modification time some seconds away from now, so that a rewrite within the
// same second still counts as a change.
void shiftFileTime(const std::string& path, int seconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  // A FILETIME counts steps of 100 ns in two 32-bit halves, so 5 seconds add 50000000. Adding to
  // the 64-bit view carries from the low half into the high one. The cast before the
  // multiplication keeps large shifts from overflowing an int, and a negative shift wraps round to
  // an earlier time.
  t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
  now.dwLowDateTime = t.LowPart;
  now.dwHighDateTime = t.HighPart;
  SetFileTime(file, nullptr, nullptr, &now);
  CloseHandle(file);
}

// Compares whole lines, tags such as "[blue]" included, at the indexes 0 to 39. Older messages
// match too, so clear the log before a step whose message matters.
bool logHas(const char* text) {
  for (int i = 0; i < 40; ++i)
    if (std::strcmp(messageLogLine(i), text) == 0) return true;
  return false;
}

class ConfigFileCommands : public ::testing::Test {
protected:
  // The seams are reset before the recorder is installed, because a later reset would remove it.
  // If an ASSERT fails here, the test body is skipped but TearDown still runs.
  void SetUp() override {
    resetPlatformSeams();
    platformSeams.startProcess = recordStart;
    starts = StartRecord{};
    // the other tests of this program run with the item values they found
    before.take();
    // Rebuilding config at its old address gives it its constructor state while pointers to the
    // global stay usable. The old values have to be taken before this line, or they would be lost.
    // The three calls after it prepare the new object and report success as 0.
    config.~Config();
    new (&config) Config();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(config.replaceLists(), 0);
    clearMessageLog();
    messageBoxSettings = MessageBoxSettings{};
    inputState.configCheckPending = false;
    view = new View;
    viewList[0] = view;
    viewCount = 1;
    path = tempPath("kv-config-commands.txt");
    DeleteFileA(path.c_str());
  }
  // The view leaves the list before it is deleted, so the list never points at freed memory. The
  // fixture is the owner; the list holds a plain pointer.
  void TearDown() override {
    viewList[0] = nullptr;
    viewCount = 0;
    delete view;
    DeleteFileA(path.c_str());
    config.setConfigPath("");
    messageBoxSettings = MessageBoxSettings{};
    inputState.configCheckPending = false;
    before.restore();
    resetPlatformSeams();
  }
  SavedSettings before;
  // Null until SetUp gets that far, so that the delete in TearDown also works when an ASSERT ended
  // SetUp early.
  View* view = nullptr;
  std::string path;
};

TEST_F(ConfigFileCommands, DefaultConfigIsWrittenOnlyWhenTheUserAgrees) {
  struct Case {
    const char* name;
    bool existsBefore;
    int answer;
    // 1 means the user declined. 0 means the user agreed, not that a file was written: a failed
    // write gives 0 as well, as the next test shows.
    int result;
    const char* caption;
    bool written;
  } cases[] = {
      {"new file, No", false, IDNO, 1, "Create a config file?", false},
      {"new file, Yes", false, IDYES, 0, "Create a config file?", true},
      {"existing file, No", true, IDNO, 1, "Overwrite this config file?", false},
      {"existing file, Yes", true, IDYES, 0, "Overwrite this config file?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(path.c_str());
    if (c.existsBefore) writeFile(path, "// mine\r\n");
    config.setConfigPath("");
    starts = StartRecord{};
    inputState.configCheckPending = false;
    messageBoxSettings.answer = c.answer;
    EXPECT_EQ(view->writeDefaultConfig(path.c_str()), c.result);
    EXPECT_STREQ(messageBoxSettings.lastCaption, c.caption);
    EXPECT_NE(std::strstr(messageBoxSettings.lastText, path.c_str()), nullptr);
    std::string text = readFile(path);
    // A refusal leaves an existing file byte for byte as it was, starts no editor and stores no
    // path. For the new file, the empty text expected here is what readFile() gives for a missing
    // file.
    if (!c.written) {
      EXPECT_EQ(text, c.existsBefore ? "// mine\r\n" : "");
      EXPECT_EQ(starts.calls, 0);
      EXPECT_STREQ(config.configPath, "");
      continue;
    }
    EXPECT_NE(text.find("config-version"), std::string::npos);
    // every line ends in CR LF, never in a doubled CR
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    // Walks from line feed to line feed. The check for at > 0 comes first because a line feed at
    // position 0 has no character before it.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at " << at;
    EXPECT_STREQ(config.configPath, path.c_str());
    EXPECT_EQ(starts.calls, 1);
    EXPECT_NE(starts.commandLine.find("\"" + path + "\""), std::string::npos);
    EXPECT_TRUE(inputState.configCheckPending);
  }
}

TEST_F(ConfigFileCommands, WriteFailureIsShownAndKeepsThePath) {
  messageBoxSettings.answer = IDYES;
  // The subfolder does not exist, so the file can't be opened for writing. The error box follows
  // the question, and the record keeps the later of the two.
  std::string bad = tempPath("no such folder\\kavrin-config.txt");
  EXPECT_EQ(view->writeDefaultConfig(bad.c_str()), 0);
  EXPECT_STREQ(messageBoxSettings.lastText, "Cannot write file");
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Error");
  EXPECT_STREQ(config.configPath, "");
  EXPECT_EQ(starts.calls, 0);
}

TEST_F(ConfigFileCommands, ReloadHappensOnlyWhenTheFileChanged) {
  bool exists = true;
  config.setConfigPath(path.c_str());
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 0);
  EXPECT_FALSE(exists);

  writeFile(path, "config-version 170\r\ndragspeed 100\r\n");
  ASSERT_EQ(config.load(false), 0);
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 0) << "unchanged file";
  EXPECT_TRUE(exists);
  EXPECT_FALSE(logHas("config file reloaded."));

  // 100 and 150 give texts of equal length, so the shifted time is what marks the file as changed.
  writeFile(path, "config-version 170\r\ndragspeed 150\r\n");
  shiftFileTime(path, 5);
  // While busyKind is not 0, the reload is refused with 0 and the setting stays at 100. The change
  // is not lost: the same call returns 1 once busyKind is 0 again.
  busyKind = 1;  // a folder load runs
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 0);
  busyKind = 0;
  EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 100);
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 1);
  EXPECT_TRUE(logHas("config file reloaded."));
  EXPECT_FALSE(logHas("[blue] font settings were changed in config file."));
  EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 150);
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 0) << "read already";

  clearMessageLog();
  writeFile(path, "config-version 170\r\ndragspeed 150\r\nmainfont Arial,7,10,400,0\r\n");
  // 10 seconds, because the last read saw a time 5 seconds ahead and the new one has to differ
  // from it.
  shiftFileTime(path, 10);
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, false), 1);
  EXPECT_TRUE(logHas("[blue] font settings were changed in config file."));
  EXPECT_STREQ(KNConfig::fontName(0), "Arial");

  clearMessageLog();
  EXPECT_EQ(view->reloadConfigIfChanged(&exists, true), 1) << "forced";
  EXPECT_TRUE(logHas("config file reloaded."));
}

// Settings / Edit Config File: a file changed on disk is read before Notepad opens it, and the
// edited file is checked again when the user comes back; without a file the log says so and
// nothing starts.
TEST_F(ConfigFileCommands, EditFromTheMenuReadsAChangedFileFirst) {
  struct Case {
    const char* name;
    const char* text;  // written after the last read; none: no file
    bool reloaded;
    bool started;
    int32_t dragSpeed;  // the setting afterwards
  } cases[] = {
      {"no file", nullptr, false, false, 100},
      {"unchanged file", "config-version 170\r\ndragspeed 100\r\n", false, true, 100},
      {"changed file", "config-version 170\r\ndragspeed 130\r\n", true, true, 130},
  };
  int shift = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(path.c_str());
    ASSERT_EQ(KNConfig::setInt(ConfId::kDragSpeed, 100), 0);
    config.setConfigPath(path.c_str());
    if (c.text) {
      writeFile(path, "config-version 170\r\ndragspeed 100\r\n");
      ASSERT_EQ(config.load(false), 0);
      // Only the changed case writes its text and shifts the time. In the unchanged case the text
      // equals the one just loaded and merely says that a file exists.
      if (c.reloaded) {
        writeFile(path, c.text);
        shiftFileTime(path, shift += 5);
      }
    }
    clearMessageLog();
    starts = StartRecord{};
    inputState.configCheckPending = false;
    view->onCommand(CMD_EDIT_CONFIG, 0, 0);
    EXPECT_EQ(logHas("config file reloaded."), c.reloaded);
    EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), c.dragSpeed);
    EXPECT_EQ(logHas("[error] no config file exists for editing."), !c.text);
    EXPECT_EQ(starts.calls, c.started ? 1 : 0);
    if (c.started) {
      // The closing quote and the blank after notepad.exe show that the program's path is quoted
      // as a unit and an argument follows.
      EXPECT_NE(starts.commandLine.find("notepad.exe\" "), std::string::npos)
          << starts.commandLine;
      EXPECT_NE(starts.commandLine.find(path), std::string::npos) << starts.commandLine;
    }
    EXPECT_EQ(inputState.configCheckPending, c.started);
  }
}

// Settings / Reload Config File after a start with or without a background picture: the
// reload forgets the picture the start argument gave and says so.
TEST_F(ConfigFileCommands, ReloadFromTheMenuReportsTheDroppedBackgroundPicture) {
  struct Case {
    const char* arguments;
    bool reported;
  } cases[] = {{"", false}, {"-back beach.jpg", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    writeFile(path, "config-version 170\r\ndragspeed 100\r\n");
    config.setConfigPath(path.c_str());
    const char* cursor = c.arguments;
    ASSERT_EQ(config.parseCommandLine(&cursor), 0);
    EXPECT_EQ(config.backgroundPicture != nullptr, c.reported);
    // The time is not shifted here, unlike in the tests above: the menu command has to read the
    // file even when its time looks unchanged.
    writeFile(path, "config-version 170\r\ndragspeed 140\r\n");
    clearMessageLog();
    view->onCommand(CMD_RELOAD_CONFIG, 0, 0);
    EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 140);
    EXPECT_TRUE(logHas("config file reloaded."));
    EXPECT_EQ(logHas("[blue] background image disabled."), c.reported);
    EXPECT_EQ(config.backgroundPicture, nullptr);
    clearMessageLog();
    view->onCommand(CMD_RELOAD_CONFIG, 0, 0);
    EXPECT_FALSE(logHas("[blue] background image disabled.")) << "reported once";
  }
}

TEST_F(ConfigFileCommands, DialogShowsWhetherTheFileExists) {
  char shown[600] = {};
  config.setConfigPath(path.c_str());
  EXPECT_EQ(KNConfig::prepareDialogItem(ConfId::kConfigFileButton, shown, sizeof shown), 1);
  EXPECT_EQ(KNConfig::prepareDialogItem(99, shown, sizeof shown), 9);
  struct Case {
    bool exists;
    const char* button;
    const char* label;
  } cases[] = {{false, "create", "suggested path:"}, {true, "edit", "current path:"}};
  // The case without a file has to come first, because the file written for the second one is not
  // removed inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (c.exists) writeFile(path, "// x\r\n");
    // One call for the path item fills the buffer and also updates the path item, the button's
    // text and the label, which are checked below.
    ASSERT_EQ(KNConfig::prepareDialogItem(ConfId::kConfigPath, shown, sizeof shown), 0);
    EXPECT_STREQ(shown, path.c_str());
    EXPECT_STREQ(KNConfig::getString(ConfId::kConfigPath), path.c_str());
    EXPECT_STREQ(KNConfig::item(ConfId::kConfigFileButton)->text, c.button);
    EXPECT_STREQ(KNConfig::getString(ConfId::kConfigPathLabel), c.label);
    // showing the path is no change of the settings
    EXPECT_EQ(config.isTouched(ConfId::kConfigPath), 0);
    EXPECT_EQ(config.isTouched(ConfId::kConfigPathLabel), 0);
  }
}

TEST_F(ConfigFileCommands, NetworkTextChecksNameTheirRanges) {
  struct Case {
    const char* port;
    const char* lines;
    const char* chars;
    int id;
    const char* problem;  // beginning of the complaint; "" none
  } cases[] = {
      {"0", "3000", "1000", 302, "Invalid net text port, must be 1 to 65535."},
      {"65536", "3000", "1000", 302, "Invalid net text port, must be 1 to 65535."},
      {"21323", "3000", "1000", 302, ""},
      {"21323", "9", "1000", 304, "Invalid net text lines, must be >= 10."},
      {"21323", "3000", "20", 306, "Invalid net text characters per line, must be 30 to 5000."},
      {"21323", "3000", "30", 306, ""},
      {"21323", "3000", "5000", 306, "Net text too large, keep below 10 MB."},
  };
  // Most values sit at an edge: ports 0 and 65536 are the first outside 1 to 65535, 9 lines is one
  // below the minimum, 30 characters is the minimum itself. In the last case 5000 characters pass
  // on their own, but 3000 lines of 5000 make 15000000 characters, more than 10 MB.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " " + c.lines + " " + c.chars);
    ASSERT_EQ(KNConfig::setString(ConfId::kNetTextReceivePort, c.port), 0);
    ASSERT_EQ(KNConfig::setString(ConfId::kNetTextLines, c.lines), 0);
    ASSERT_EQ(KNConfig::setString(ConfId::kNetTextCharsPerLine, c.chars), 0);
    std::string problem = netTextSettingProblem(c.id);
    if (!c.problem[0]) {
      EXPECT_EQ(problem, "");
      continue;
    }
    // With position 0, rfind() can match at the very start only, so this tests how the complaint
    // begins and lets it go on.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    EXPECT_NE(problem.find("If you close Setup now, default values will be set."),
              std::string::npos);
  }
}

}  // namespace

namespace {

// The setup dialog's actions work on the items without a dialog window: the info texts then
// go nowhere.
TEST_F(ConfigFileCommands, SetupActionsKeepTheirItemsConsistent) {
  // The handler runs after an item has its new value, so steps that change a value store it first
  // and then report it. It returns true when the dialog has to be shown again.
  SetupDialog setup;
  setup.view = view;
  // more history steps than supported are cut to 15
  ASSERT_EQ(KNConfig::setString(ConfId::kHistoryMaxSteps, "20"), 0);
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kHistoryMaxSteps, false));
  EXPECT_STREQ(KNConfig::getString(ConfId::kHistoryMaxSteps), "15");
  EXPECT_FALSE(setup.onItemChanged(view, nullptr, ConfId::kHistoryMaxSteps, false)) << "15 stays";

  // text files can't be switched off while office files are off
  ASSERT_EQ(KNConfig::setInt(ConfId::kLoadOffice, 0), 0);
  // This is the user's attempt to switch off the second kind too; the handler finds office files
  // off and turns plain text on again.
  ASSERT_EQ(KNConfig::setInt(ConfId::kLoadPlainText, 0), 0);
  (void)setup.onItemChanged(view, nullptr, ConfId::kLoadPlainText, false);
  EXPECT_TRUE(KNConfig::getBool(ConfId::kLoadPlainText));

  // one click search and one click edit exclude each other
  ASSERT_EQ(KNConfig::setInt(ConfId::kOneClickEdit, 1), 0);
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kOneClickEdit, true));
  EXPECT_FALSE(KNConfig::getBool(ConfId::kOneClickSearch));

  // "-" beside main font 2 selects main font 2 and lowers its fourth value
  ASSERT_EQ(KNConfig::setInt(ConfId::kMainFont1Chosen, 1), 0);
  ASSERT_EQ(KNConfig::setInt(ConfId::kUseMainFont2, 0), 0);
  int32_t spacing = KNConfig::getArrayItem(ConfId::kMainFont2Params, 3);
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kMainFont2SpacingMinus, false));
  EXPECT_EQ(KNConfig::getInt(ConfId::kUseMainFont2), 1);
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont1Chosen), 0);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMainFont2Params, 3), spacing - 1);
  // The spacing is held twice, in the font's parameter array and in an item of its own, and both
  // have to agree.
  EXPECT_EQ(KNConfig::getInt(ConfId::kMainFont2Spacing), spacing - 1);
  EXPECT_NE(config.isTouched(ConfId::kMainFont2), 0) << "the font's name item carries the change";
  // the value stops at -30 and at 100
  ASSERT_EQ(KNConfig::setArrayItem(ConfId::kMainFont2Params, 3, -30), 0);
  (void)setup.onItemChanged(view, nullptr, ConfId::kMainFont2SpacingMinus, false);
  // At the lower bound a further minus keeps -30 instead of giving -31; at the upper one plus
  // keeps 100.
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMainFont2Params, 3), -30);
  ASSERT_EQ(KNConfig::setArrayItem(ConfId::kMainFont2Params, 3, 100), 0);
  (void)setup.onItemChanged(view, nullptr, ConfId::kMainFont2SpacingPlus, false);
  EXPECT_EQ(KNConfig::getArrayItem(ConfId::kMainFont2Params, 3), 100);

  // "clear" and "import bookmarks from clipboard" show the dialog again only when they did
  // something: the user said Yes, the clipboard held bookmarks
  messageBoxSettings.answer = IDNO;
  EXPECT_FALSE(setup.onItemChanged(view, nullptr, ConfId::kClearBookmarksButton, false));
  messageBoxSettings.answer = IDYES;
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kClearBookmarksButton, false));
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Please confirm:");
  (void)clip.setText("no bookmarks here", 0);
  EXPECT_FALSE(setup.onItemChanged(view, nullptr, ConfId::kImportBookmarksButton, false));
  messageBoxSettings.answer = 0;

  // the file button chooses its result action by whether the file exists
  config.setConfigPath(path.c_str());
  // No file exists yet, so the button chooses action 2, creating it; with a file it is action 1
  // further down. The handler only records the action and path, and runSetupResult() carries it
  // out.
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kConfigFileButton, false));
  EXPECT_EQ(setup.resultAction, 2);
  EXPECT_STREQ(setup.path, path.c_str());
  // declining to create the file forgets the path, so that the next look-up searches again
  messageBoxSettings.answer = IDNO;
  view->runSetupResult(2);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Create a config file?");
  EXPECT_STREQ(config.configPath, "");
  EXPECT_EQ(getFileTime(path.c_str()), 0);
  config.setConfigPath(path.c_str());
  writeFile(path, "// x\r\n");
  setup.resultAction = 0;
  EXPECT_TRUE(setup.onItemChanged(view, nullptr, ConfId::kConfigFileButton, false));
  EXPECT_EQ(setup.resultAction, 1);
}

TEST_F(ConfigFileCommands, DesktopShortcutIsMadeOnceAndNotOverwritten) {
  char desktop[MAX_PATH] = {};
  // This is the real desktop of the user running the test, so the link is deleted before and after
  // use.
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
  std::string link = std::string(desktop) + "\\KavrinTestShortcut.lnk";
  DeleteFileA(link.c_str());
  // Shell links are COM objects, so COM has to be initialized on this thread. The only ASSERT
  // stands before this line, so CoUninitialize() is reached even when a check fails.
  CoInitialize(nullptr);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  EXPECT_EQ(createDesktopShortcut(nullptr, exe, "KavrinTestShortcut", "C:\\", ""), 0);
  EXPECT_GT(getFileTime(link.c_str()), 0) << link;
  EXPECT_EQ(createDesktopShortcut(nullptr, exe, "KavrinTestShortcut", "C:\\", ""), 4);
  DeleteFileA(link.c_str());
  // A link that can't be written as a file (no file name holds '?') is no success.
  EXPECT_EQ(createDesktopShortcut(nullptr, exe, "Kavrin?Test", "C:\\", ""), desktopshortcut::kNotSaved);
  CoUninitialize();
}

}  // namespace
