// textstore/StartupLoad.cpp - the initial load: single-text mode on the user-interface thread,
// and folder mode through the file set and the loader worker.
#include "textstore/StartupLoad.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/EnginePrint.h"
#include "vfs/FileCache.h"
#include "base/EnvPaths.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/WalkState.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

namespace {

// Excludes the terminator: the name buffer adds one char, and the not-found message adds 300 for
// its fixed wording.
constexpr int kLoadNameChars = 1013;
constexpr int kReadChars = 4096;

// Takes a leading double quote off the text and a closing one with it.
void unquote(char* text) {
  if (text[0] != '"') return;
  size_t length = std::strlen(text);
  // The length is taken before the shift, so moving that many bytes carries the terminator along.
  // For "a b" in quotes the length is 5; after the move the closing quote sits at index 3, which
  // is length - 2, and is cut. A lone quote has length 1 and becomes empty; the length test below
  // then keeps the index from wrapping below zero.
  std::memmove(text, text + 1, length);
  if (length > 1 && text[length - 2] == '"') text[length - 2] = 0;
}

// The figures of the single-text reader for the view's progress rows.
void reportTextProgress(const LoadViewSink& view, const LoadCounters& counters, int64_t bytes,
                        int32_t* secondShown) {
  LoadFigures figures;
  figures.kind = loadfigures::kText;
  figures.files = textStore.blockCount();
  figures.lines = counters.lines;
  figures.megabytes = static_cast<uint32_t>(bytes / 1000000);
  figures.elapsedMs = getTickMs() - static_cast<int64_t>(counters.startTick);
  int32_t second = static_cast<int32_t>(figures.elapsedMs / 1000);
  // True once per elapsed second: reports at 1200 and 1700 ms both give second 1, so only the
  // first sets it. The caller starts the remembered value at -1, which makes its first report
  // count as new.
  figures.newSecond = second != *secondShown;
  *secondShown = second;
  view.showFigures(view.context, figures);
}

// Parses the folder text with the configured masks; false when the filters do not apply or
// the filtered text is refused.
bool parseFiltered(const char* folderText) {
  bool files = KNConfig::fileMaskActive();
  bool dirs = KNConfig::dirMaskActive();
  logMessage("load: %s", folderText);
  if (files) {
    logMessage("[blue] using filename filter:");
    logMessage(" %s", KNConfig::fileMask());
  }
  if (dirs) {
    logMessage("[blue] using sub dir filter:");
    logMessage(" %s", KNConfig::dirMask());
  }
  // The folder is one quoted token; its own quotes are taken off first.
  char folder[kFolderTextMax + 1];
  copyString(folder, folderText, sizeof folder);
  unquote(folder);
  // Stays empty when no directory mask is active, since the call below is then short-circuited and
  // buildFolderText still receives a valid string.
  char engineMask[1000] = {};
  if (dirs && toEngineDirMask(KNConfig::dirMask(), engineMask, 990) != 0) return false;
  char text[2000];
  if (buildFolderText(folder, engineMask, files ? KNConfig::fileMask() : "", text, sizeof text) != 0) return false;
  // A refusal here is not final: loadStartupFolderText resets the walk input and parses the same
  // text again without the masks.
  return processFlatDirParms(nullptr, text, 1) == 0;
}

}  // namespace

// Returns 0 once a text was read, even partly, and kStartupExit plus a code when reading could not
// begin. A Coi passed in stays the caller's and is only opened and closed here; with null, one is
// made from the unquoted name.
int readStartupText(const LoadViewSink& view, Coi* coi, const char* name, bool* autoReload) {
  if (autoReload) *autoReload = false;
  LoadCounters counters;
  resetLoadCounters(counters, 1);
  char loadName[kLoadNameChars + 1];
  copyString(loadName, name ? name : "", sizeof loadName);
  unquote(loadName);
  KNConfig::setWorkspacePath(loadName, true);

  Coi* own = nullptr;
  if (!coi) {
    own = new (std::nothrow) Coi(loadName);
    if (!own) {
      reportOutOfMemory(7101001, static_cast<int32_t>(sizeof(Coi)), 0);
      return kStartupExit + 9;
    }
    own->incRef();
    coi = own;
  }
  // Does nothing for a caller's Coi, because own is then null. The object is deleted only when the
  // last reference is gone and it is not cached; clearing the pointer makes a second call
  // harmless.
  auto releaseOwn = [&own] {
    if (own && own->decRef() <= 0 && !own->isCached()) delete own;
    own = nullptr;
  };
  if (coi->open("rb") != 0) {
    char text[kLoadNameChars + 300];
    std::snprintf(text, sizeof text,
                  "cannot load file \"%s\".\nplease check if the file exists.\n\nto read a directory, try one of these:\n"
                  "kavrin dirname\nkavrin dirname .hpp .cpp\nkavrin -dir mydir1 mydir2 -file .txt .html\n",
                  loadName);
    engineNotifications.messageBox(text, "file not found", MB_OK);
    releaseOwn();
    return kStartupExit + 0;
  }

  // Begun only after the open succeeded, so the return for a missing file leaves no load waiting
  // for its finishLoad.
  textStore.loadBegin();
  bool loadShowOn = KNConfig::getBool(ConfId::kLoadShow);
  bool guessTabs = fixedTabSize() == 0;
  int64_t bytes = 0;
  int64_t lastUpdate = static_cast<int64_t>(counters.startTick);
  LoadDisplay& display = loadDisplay;
  TabGuess& tabGuess = loadRunState.tabGuess;
  int32_t secondShown = -1;
  char line[kReadChars + 10];
  int n;
  while ((n = coi->readLine(line, sizeof line)) > 0) {
    // A line the store refuses ends the reading but not the load: what was stored so far is still
    // finished and counted below.
    if (textStore.addSnapLine(line, true, n) != 0) break;
    if (loadShowOn) {
      // The display is shared state guarded by its own lock, held for just this one add.
      std::lock_guard<std::mutex> hold(display.lock);
      display.show.add(line, n);
    }
    ++counters.lines;
    // Two more per line for the line end, so the megabytes shown are an estimate and not the
    // file's size.
    bytes += n + 2;
    if (guessTabs) tabGuess.addLine(line);
    // The clock is read only at every 16384th line, and the view is served only if more than 500
    // ms have passed since the last time. A shorter text therefore loads without any progress
    // report.
    if (counters.lines % 16384 == 0) {
      int64_t now = getTickMs();
      if (now - lastUpdate > 500) {
        lastUpdate = now;
        if (view.dispatchMessages) view.dispatchMessages(view.context);
        if (view.showFigures) reportTextProgress(view, counters, bytes, &secondShown);
      }
    }
    if (engine.stopRequest.load()) break;
  }
  coi->close();
  bool snapfile = textStore.isSnapfile;
  // This may delete the object coi points to, so the close has to come before it and coi must not
  // be used after it.
  releaseOwn();
  noteLoadStart(0);
  int finished = textStore.finishLoad();
  // The texts read: a snapfile holds many.
  counters.textsBefore = 0;
  countStoredTexts(counters, textStore);
  logLoadSummary(counters);
  if (snapfile && KNConfig::getBool(ConfId::kSnapAutoReload)) {
    if (autoReload) *autoReload = true;
    logMessage("[blue] snapfile auto reload.");
  }
  (void)finished;
  return 0;
}

int startupLoadStopped() {
  engineNotifications.messageBox("loading stopped,\nnothing to view.", "info", MB_OK);
  return kStartupExit + 0;
}

int loadStartupFolderText(const LoadViewSink& view, const char* folderText, bool argumentIsFolder,
                          char* root, int rootSize) {
  // Set before anything can fail, so a parse error hands back an empty root; the buffer must hold
  // at least one char.
  root[0] = 0;
  const char* text = folderText ? folderText : "";
  resetWalkInput();
  bool parsed = false;
  if (argumentIsFolder && KNConfig::getBool(ConfId::kStartupLoadFilter) &&
      (KNConfig::fileMaskActive() || KNConfig::dirMaskActive())) {
    parsed = parseFiltered(text);
    // The refused attempt may have left part of its input behind, which would mix with the
    // unfiltered parse that follows.
    if (!parsed) resetWalkInput();
  }
  if (!parsed) {
    int rc = std::strcmp(text, ".") == 0 ? processFlatDirParms(nullptr, "-dir .", 3)
                                          : processFlatDirParms(nullptr, text, 1);
    if (rc != 0) {
      char box[1400];
      std::snprintf(box, sizeof box,
                    "%s\nPlease check the syntax and possible missing quotes.\nThe parameter sequence is also important,\n"
                    "e.g. -area must be specified before -wrapbin.\n",
                    lastErrorText());
      engineNotifications.messageBox(box, "Kavrin: wrong parameters", MB_OK | MB_TOPMOST);
      return kStartupExit + 0;
    }
  }
  if (engine.traceMode || startSwitches.verbose) {
    logMessage(" ");
    logMessage("![blue] ===== using file set: =====");
    fileSet.info(fileSetTraceCallback);
    logMessage("![blue] ===== end of file set. =====");
  }
  if (fileSet.hasRoot(0)) {
    copyString(root, fileSet.selectRoot(0), static_cast<size_t>(rootSize));
    setOpenDialogFolder(root, false);
  }

  // Single files can be named without any root folder; root is then empty and the file list alone
  // justifies the walk. With neither, only the intro text is stored.
  if (root[0] || walkState.fileList.numberOfEntries() > 0) {
    textStore.loadBegin();
    StoreLoad load;
    load.snapHeaderState = 1;
    load.view = view;
    // The hooks are given the address of a local object, so they must be removed before this block
    // is left by any path.
    installLoadHooks(&load, &textStore, false);
    logMessage(" ");
    // A file named on the command line that does not exist yet is loaded as a new file, to be
    // edited and written.
    walkState.allowNewFiles = true;
    int rc = runDirWalkThreaded(load, 2, nullptr);
    // The walk state outlives this load, so the permission is withdrawn before the result is
    // looked at, and the error returns cannot leave it on.
    walkState.allowNewFiles = false;
    removeLoadHooks(&load);
    // With a stop pending, a failing walk is not reported as an error; whether anything was read
    // decides what happens next.
    if (rc != 0 && !engine.stopRequest.load()) {
      engineNotifications.messageBox(lastErrorText(), "error while loading", MB_OK);
      return kStartupExit + 0;
    }
    // A stop can end the walk without a failure of its own: a folder whose listing the stop
    // cut is one more folder that could not be read.
    if (engine.stopRequest.load() && load.counters.files == 0 && load.counters.lines == 0) return startupLoadStopped();
    // Texts read before a stop are kept and finished like a full load. A request left standing
    // would also end a later reload scan without a name after its first candidate.
    engine.stopRequest.store(0);
    walkState.walkRefused = 0;
    load.counters.loadStopped = false;
    countStoredTexts(load.counters, textStore);
    // A walk can succeed and still store nothing; the intro text then takes the place of an empty
    // store.
    if (textStore.blockCount() == 0) (void)textStore.addSnapText(kIntroSnapText);
    (void)textStore.finishLoad();
    logLoadSummary(load.counters);
    clearCache(0, "xl2");
    afterLoadHook();
  } else {
    (void)textStore.addSnapText(kIntroSnapText);
    (void)textStore.finishLoad();
  }

  return 0;
}

// An empty root leaves the workspace path as it is. A bookmark directory already configured wins
// over both the root and the fixed fallback name.
void applyStartupFolderRoot(const char* root) {
  if (root[0]) KNConfig::setWorkspacePath(root, false);
  if (!KNConfig::hasBookmarkDir()) {
    if (root[0]) {
      setBookmarkBaseFor(root);
    } else {
      KNConfig::setBookmarkDir("zz-bookmarks");
    }
  }
}

void fileSetTraceCallback(int kind, const char* text) {
  // Passing null to a %s format is undefined, so it becomes an empty text first.
  if (!text) text = "";
  switch (kind) {
    case 0: logMessage("%s", text); break;
    case 1: case 3: case 5: logMessage("![blue] %s", text); break;
    case 2: case 4: case 6: logMessage("![note] %s", text); break;
    default: break;
  }
}
