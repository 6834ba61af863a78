// controls/ViewConfigFile.cpp - the configuration file commands of a view: open it in
// Notepad, create or reset it from the built-in text, and read it again when it changed.
#include "controls/ViewConfigFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/FileQueries.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "config/Config.h"
#include "config/ConfigFile.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/ServiceSettings.h"
#include "controls/MessageBox.h"
#include "resources/CommandIds.h"
#include "scripts/ExternalCommands.h"
#include "scripts/OnTime.h"
#include "search/ContextMatchers.h"
#include "view/BusyScope.h"
#include "view/ClipWatcher.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/Pictures.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Failures of writeTextFile.
constexpr int kFileNotCreated = 1;  // the file can't be created
constexpr int kNotAllWritten = 2;   // not all of the text was written

// Writes the text with every LF as CR LF: 0, kFileNotCreated or kNotAllWritten.
int writeTextFile(const char* path, const char* text) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return kFileNotCreated;
  std::string out;
  out.reserve(std::strlen(text) + 4096);
  for (const char* c = text; *c; ++c) {
    if (*c == '\n' && (c == text || c[-1] != '\r')) out.push_back('\r');
    out.push_back(*c);
  }
  size_t written = std::fwrite(out.data(), 1, out.size(), file);
  bool closed = std::fclose(file) == 0;
  return written == out.size() && closed ? 0 : kNotAllWritten;
}

// The active automatic reload flag takes the configured one ("autoloadconfig"): activating a
// view then checks the file (timer 5).
void armConfigCheck() {
  config.autoReloadConfig = config.autoReloadConfigured;
  inputState.configCheckPending = config.autoReloadConfig != 0;
}

}  // namespace

int View::editConfigFile() {
  int exists = 0;
  const char* path = config.locateFile(false, &exists);
  if (!path || !path[0]) {
    logError(0, "unable to find location for config file");
    return 1;
  }
  (void)exists;
  if (getFileTime(path) <= 0) {
    logMessage("[note] no config file exists for editing");
    return 1;
  }
  if (!openInNotepad(this, path)) return 1;
  // The edited file is read again when the user comes back to the view.
  armConfigCheck();
  return 0;
}

int View::writeDefaultConfig(const char* path) {
  if (!path || !path[0]) return 1;
  bool exists = getFileTime(path) > 0;
  const char* caption = exists ? "Overwrite this config file?" : "Create a config file?";
  const char* question = exists
                             ? "Do you want to overwrite this config file,\nresetting it to default values?\n"
                             : "Do you want to create the following config file?\n";
  std::string text = std::string(question) + "\n" + path;
  if (messageBox(hwnd, text.c_str(), caption, MB_YESNO) != IDYES) return 1;

  const char* builtIn = defaultConfigText();
  size_t length = std::strlen(builtIn);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) {
    reportOutOfMemory(2107, static_cast<int32_t>(length + 1), 0);
    return 9;
  }
  std::memcpy(copy, builtIn, length + 1);
  (void)config.applyLinuxDefault(copy);
  std::string target = path;  // the path may live in the configuration that changes below
  int written = writeTextFile(target.c_str(), copy);
  std::free(copy);
  if (written == kFileNotCreated) {
    (void)messageBox(hwnd, "Cannot write file", "Error", MB_OK);
  } else if (written == kNotAllWritten) {
    (void)messageBox(hwnd, "Failed to fully write file, possibly disk full", "Error", MB_OK);
  } else {
    config.setConfigPath(target.c_str());
    (void)openInNotepad(this, target.c_str());
    armConfigCheck();
  }
  recompose(0);
  repaint(0);
  return 0;
}

void showConfigSaveResult(View* view, int result) {
  if (!view || result <= 1) return;
  std::string shown = std::string("#") + config.statusText;
  view->setMessageText(shown.c_str(), 5000);
  view->refresh(0);
}

void applyReadConfig(View* view) {
  (void)compileContextPatterns();
  (void)startOnTimeStatements(view);
}

int View::reloadConfigIfChanged(bool* fileExists, bool force) {
  if (fileExists) *fileExists = false;
  int found = 0;
  const char* located = config.locateFile(false, &found);
  if (!located || !located[0]) return 0;
  std::string path = located;
  int64_t stamp = getFileTime(path.c_str());
  if (fileExists) *fileExists = stamp > 0;
  if (stamp <= 0) return 0;
  if (!force && static_cast<uint64_t>(stamp) == config.fileStamp) return 0;

  // Another operation (a load, a reload of texts) holds the busy mark: "busy, nothing done" at
  // once. That operation runs on this thread and pumps the message that brought us here, so
  // waiting for its end (waitNotBusy) could only give up after its whole wait, with the window
  // frozen meanwhile; the pending check stays and comes again with the next activation.
  if (busyKind != 0) return 0;
  BusyScope busy(2, this, 0);
  if (waitNotBusy("reload config") != 0) return 0;

  uint64_t fontDigest = KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kLastFontRow);
  uint32_t scriptDigest = config.bookScriptDigest();
  (void)previousConfig.copyFrom(config);
  if (config.languages) config.languages->freeAll();
  config.setConfigPath(path.c_str());
  if (config.load(false) != 0) return 9;
  applyReadConfig(this);

  logMessage(" ");
  logMessage("config file reloaded.");
  // The load forgets the start argument's background picture: one given before is gone now.
  if (compareOptionalText(previousConfig.backgroundPicture, config.backgroundPicture) ==
          optionaltext::kDiffers &&
      !config.backgroundPicture) {
    logMessage("[blue] background image disabled.");
    backgroundImage.enabled = 0;
  }
  if (KNConfig::digestRange(ConfId::kMainFont1Chosen, ConfId::kLastFontRow) != fontDigest) {
    logMessage("[blue] font settings were changed in config file.");
    createFonts();
    sendCommandToAllViews(CMD_MEASURE_FONT, 0, 0);
    sendCommandToAllViews(CMD_CLEAR_DRAW_CACHE, 0, 0);
    sendCommandToAllViews(CMD_REFRESH, 0, 0);
  }
  if (config.bookScriptDigest() != scriptDigest) {
    logMessage("[blue] bookmark scripts changed,");
    logMessage("[blue] reloading current bookmarks.");
    int32_t set = serviceSettings.openBookmarkSet;
    (void)saveBookmarksNow();
    serviceSettings.openBookmarkSet = -1;
    if (set > 0) (void)openBookmarkSet(set);
  }
  if (config.clip.anyActive()) (void)installClipWatcher();
  busyKind = 0;
  repaint(0);
  return kConfigReloaded;
}
