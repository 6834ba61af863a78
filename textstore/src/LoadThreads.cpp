// textstore/LoadThreads.cpp - the loader workers and the wait loop of the user-interface thread.
#include "textstore/LoadThreads.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <new>

#include "base/EngineGlobals.h"
#include "vfs/FileCache.h"
#include "base/MessageLog.h"
#include "base/StringMap.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/SnapProducer.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkState.h"
#include "textstore/LoadHooks.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/FileCache.h"

LoaderWorker loaderWorker;

namespace {

constexpr int kFolderTextChars = 1990;   // longest folder text a load hands the engine

// A Coi for the path with one reference held by the caller: from the memory file cache, else
// new. None after the out-of-memory report.
Coi* takeCoi(const char* path) {
  if (Coi* cached = fileCache.get(path)) return cached;
  Coi* coi = new (std::nothrow) Coi(path);
  if (!coi) {
    reportOutOfMemory(2105001, static_cast<int32_t>(sizeof(Coi)), 0);
    return nullptr;
  }
  coi->incRef();
  return coi;
}

void releaseCoi(Coi* coi) {
  if (coi->decRef() <= 0 && !coi->isCached()) delete coi;
}

// An http or ftp name without data is read into memory and cached; its headers are logged.
void preloadNetCoi(Coi* coi, const char* path) {
  if (!coi->isNet() || coi->hasData()) return;
  bool binaryAllowed = KNConfig::getBool(ConfId::kLoadBinary);
  if (coi->preload("lf", false, binaryAllowed ? 0 : 1, false) != 0) return;
  if (fileCache.put(path, coi, "lf", 0) != 0) return;
  const char* length = "";
  const char* type = "";
  if (coi->hasData() && coi->data()->headers) {
    length = coi->data()->headers->getOr("content-length", "");
    type = coi->data()->headers->getOr("content-type", "");
  }
  logMessage("[blue] ===== %s : =====", coi->name());
  logMessage("[blue] length=%s type=%s", length, type);
}

// A folder path of the file loader: the file set from the configured masks or the path alone,
// then the snapshot walk.
int loadFolder(StoreLoad& load, const char* path, bool fresh) {
  resetWalkInput();
  int rc;
  if (KNConfig::fileMaskActive() || KNConfig::dirMaskActive()) {
    bool files = KNConfig::fileMaskActive();
    bool dirs = KNConfig::dirMaskActive();
    // A blank in front, so that a mask's own "!" is no log marker.
    logMessage("[blue] using filename filter:");
    logMessage(" %s", files ? KNConfig::fileMask() : "");
    logMessage("[blue] using sub dir filter:");
    logMessage(" %s", dirs ? KNConfig::dirMask() : "");
    char engineMask[1000] = {};
    if (dirs && toEngineDirMask(KNConfig::dirMask(), engineMask, 990) != 0) return 9;
    char text[kFolderTextChars + 1];
    rc = buildFolderText(path, engineMask, files ? KNConfig::fileMask() : "", text, sizeof text);
    if (rc == 0) rc = processFlatDirParms(nullptr, text, 1);
  } else {
    rc = setSingleRootDir(path[0] ? path : ".");
  }
  if (rc != 0) return rc;
  if (!fileSet.hasRoot(0)) return logError(0, "missing directory") + 9;
  if (fresh) copyString(load.job.workspaceRoot, fileSet.selectRoot(0), sizeof load.job.workspaceRoot);
  WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
  rc = walkFileSet(run, walkcmd::kSnapshot);
  int stored = drainStoreIntake(&load);
  if (rc == 0) rc = stored;
  if (rc != 0) {
    if (load.counters.loadStopped) {
      rc = 1;  // the load limit or a full store ended it; the texts are simply shown
    } else {
      logMessage("[note] file collection aborted");
      rc = 1;
    }
  }
  engine.stopRequest.store(0);
  walkState.walkRefused = 0;
  load.counters.loadStopped = false;
  return rc;
}

// A file path of the file loader: one snap record.
int loadFile(StoreLoad& load, const char* path, bool fresh, bool first, bool single) {
  if (fresh && first) copyString(load.job.workspaceRoot, path, sizeof load.job.workspaceRoot);
  if (single) {
    setIncludeBinary(true);
    load.sink.copySnapfiles = true;
  }
  Coi* coi = takeCoi(path);
  int rc = 9;
  if (coi) {
    WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
    rc = execSnapTo(run, coi);
    releaseCoi(coi);
  }
  int stored = drainStoreIntake(&load);
  if (rc == 0) rc = stored;
  setIncludeBinary(false);
  load.sink.copySnapfiles = false;
  return rc;
}

// The worker's parameter is the load it runs.
DWORD WINAPI fileLoaderThreadProc(LPVOID parameter) {
  StoreLoad& load = *static_cast<StoreLoad*>(parameter);
  startStoreIntake(&load);
  int rc = fileLoaderWork(load);
  (void)stopStoreIntake(&load);
  load.job.fileLoaderResult = rc;
  loaderWorker.fileLoaderRunning.store(false, std::memory_order_release);
  return 0;
}

// The walk of the start-up load: the result and what it counted.
int runDirWalk(StoreLoad& load, int32_t type) {
  WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
  int rc = walkFileSet(run, type);
  load.job.dirWalkCounters = run.counters;
  return rc;
}

DWORD WINAPI dirWalkThreadProc(LPVOID parameter) {
  StoreLoad& load = *static_cast<StoreLoad*>(parameter);
  startStoreIntake(&load);
  int rc = runDirWalk(load, load.job.dirWalkType);
  int stored = stopStoreIntake(&load);
  load.job.dirWalkResult = rc != 0 ? rc : stored;
  loaderWorker.dirWalkRunning.store(false, std::memory_order_release);
  return 0;
}

// The user-interface thread while a worker runs: messages every 500 ms, a repaint every 250 ms,
// the load-limit question when the worker of a load asks it, and 100 ms of sleep a turn.
void waitForWorker(const LoadViewSink& view, LoadTimers& timers, LoadQuestion* question, HANDLE thread,
                   const std::atomic<bool>& running) {
  while (running.load(std::memory_order_acquire)) {
    if (question) answerPendingLoadQuestion(*question);
    if (timers.waitPump.isDue() && view.dispatchMessages) view.dispatchMessages(view.context);
    if (timers.repaint.isDue()) {
      ++loaderWorker.spinnerTick;
      if (view.layoutProgress) view.layoutProgress(view.context);
      if (view.showProgress) view.showProgress(view.context, 2105);
    }
    WaitForSingleObject(thread, 100);
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (view.showProgress) view.showProgress(view.context, 0);
}

// Starts the procedure on a new thread with the flag set and the parameter; none when no thread
// can be made (the flag is cleared again).
HANDLE startWorker(LPTHREAD_START_ROUTINE proc, void* parameter, std::atomic<bool>& running,
                   const LoadViewSink& view) {
  noteUserInterfaceThread();
  if (view.layoutProgress) {
    view.layoutProgress(view.context);
  } else {
    setWalkFiguresWanted(false);
  }
  running.store(true, std::memory_order_release);
  HANDLE thread = CreateThread(nullptr, 0, proc, parameter, 0, nullptr);
  if (!thread) {
    running.store(false);
    logMessage("[note] failed to create loader thread.");
  }
  return thread;
}

// Runs the procedure on a new thread and waits for it like startWorker and waitForWorker, with
// the load's timers and question; when no thread can be made, the work given runs here instead.
template <class Here>
void runWorker(LPTHREAD_START_ROUTINE proc, void* parameter, std::atomic<bool>& running,
               const LoadViewSink& view, LoadTimers& timers, LoadQuestion* question, Here here) {
  HANDLE thread = startWorker(proc, parameter, running, view);
  if (thread)
    waitForWorker(view, timers, question, thread, running);
  else
    here();
}

}  // namespace

bool loaderThreadActive() {
  return loaderWorker.fileLoaderRunning.load(std::memory_order_acquire) ||
         loaderWorker.dirWalkRunning.load(std::memory_order_acquire);
}

int fileLoaderWork(StoreLoad& load) {
  LoaderJob& w = load.job;
  int n = w.fileLoaderList ? w.fileLoaderList->numberOfEntries() : 1;
  bool single = n == 1;
  bool fresh = !w.fileLoaderAppend;
  int rc = 0;
  for (int i = 0; i < n; ++i) {
    const char* path = w.fileLoaderList ? w.fileLoaderList->getEntry(i, 62294) : w.fileLoaderPath;
    if (!path) continue;
    Coi* coi = takeCoi(path);
    if (!coi) {
      rc = 9;
      break;
    }
    preloadNetCoi(coi, path);
    bool folder = coi->isDirectory(true);
    releaseCoi(coi);
    rc = folder ? loadFolder(load, path, fresh) : loadFile(load, path, fresh, i == 0, single);
    if (engine.stopRequest.load()) {
      // The load limit and a full store end the load quietly; other stops are said.
      if (!load.counters.loadStopped) logMessage("[note] file collection aborted");
      engine.stopRequest.store(0);
      load.counters.loadStopped = false;
      rc = 1;
    }
    if (rc != 0) break;
  }
  // The final counts only: no progress rows and no second load-limit question.
  bool quiet = load.quietProgress;
  load.quietProgress = true;
  WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
  reportWalkProgress(run);
  load.quietProgress = quiet;
  return rc;
}

namespace {

// The check of the sources of a fresh load: the paths, and what the check found.
struct SourceCheck {
  const char* path = "";             // the single path (without a list)
  StringTable* list = nullptr;       // the paths of a multi-selection, or none
  int32_t result = 0;                // 9 when a source could not be looked at
  char missing[LoaderJob::kPathSize] = {};  // the first path that is not there; empty when none
};

// The sources of the load, one call each: the single path, or the entries of the list.
template <class Visit>
void forEachSource(const SourceCheck& check, Visit visit) {
  int n = check.list ? check.list->numberOfEntries() : 1;
  for (int i = 0; i < n; ++i) {
    const char* path = check.list ? check.list->getEntry(i, 62295) : check.path;
    if (path && path[0] && !visit(path)) return;
  }
}

// The source check of a fresh load: the first path that is not there, in missing; empty when
// the path is there, or for a list when any of its paths is (the load then skips the missing
// ones, as it always did).
void checkSources(SourceCheck& check) {
  std::string missing;
  bool anyThere = false;
  forEachSource(check, [&](const char* path) {
    Coi* coi = takeCoi(path);
    if (!coi) {
      check.result = 9;
      return false;
    }
    preloadNetCoi(coi, path);
    // A web page or file is read by now; an ftp folder is listed instead.
    bool there = coi->isNet() ? coi->hasContent() || coi->isDirectory(true) : coi->exists(true);
    releaseCoi(coi);
    if (there)
      anyThere = true;
    else if (missing.empty())
      missing = path;
    return !anyThere;
  });
  if (anyThere) missing.clear();
  copyString(check.missing, missing.c_str(), sizeof check.missing);
}

// The thread's parameter is the check it runs.
DWORD WINAPI sourceCheckThreadProc(LPVOID parameter) {
  checkSources(*static_cast<SourceCheck*>(parameter));
  loaderWorker.fileLoaderRunning.store(false, std::memory_order_release);
  return 0;
}

// The start-up probe's work and its context, handed to its thread.
struct StartupProbe {
  void (*work)(void* context);
  void* context;
};

DWORD WINAPI startupProbeThreadProc(LPVOID parameter) {
  const StartupProbe& probe = *static_cast<const StartupProbe*>(parameter);
  probe.work(probe.context);
  loaderWorker.dirWalkRunning.store(false, std::memory_order_release);
  return 0;
}

}  // namespace

void runStartupProbeThreaded(const LoadViewSink& view, void (*work)(void* context), void* context) {
  StartupProbe probe{work, context};
  LoadTimers timers;
  runWorker(startupProbeThreadProc, &probe, loaderWorker.dirWalkRunning, view, timers, nullptr,
            [&] { work(context); });
}

int checkLoadSources(const LoadViewSink& view, const char* path, StringTable* list, char* missing,
                     int missingSize) {
  missing[0] = 0;
  SourceCheck check;
  check.path = path ? path : "";
  check.list = list;
  // Local paths are only looked up; a network source is read, and that takes a worker thread
  // while the windows stay alive.
  bool net = false;
  forEachSource(check, [&](const char* source) { return !(net = isNetName(source)); });
  LoadTimers timers;
  if (net)
    runWorker(sourceCheckThreadProc, &check, loaderWorker.fileLoaderRunning, view, timers, nullptr,
              [&] { checkSources(check); });
  else
    checkSources(check);
  if (check.result != 0) return check.result;
  if (!check.missing[0]) return 0;
  copyString(missing, check.missing, missingSize);
  logError(0, "cannot load: %s", missing);
  return 9;
}

int runFileLoaderThreaded(StoreLoad& load, const char* path, StringTable* list, bool append) {
  LoaderJob& w = load.job;
  const LoadViewSink& view = load.view;
  if (engine.traceMode) logMessage("[blue] threaded file core begin");
  copyString(w.fileLoaderPath, path ? path : "", sizeof w.fileLoaderPath);
  w.fileLoaderList = list;
  w.fileLoaderAppend = append;
  w.fileLoaderResult = 0;
  w.workspaceRoot[0] = 0;
  runWorker(fileLoaderThreadProc, &load, loaderWorker.fileLoaderRunning, view, load.timers, &load.question,
            [&] { w.fileLoaderResult = fileLoaderWork(load); });
  if (view.workerEnded) view.workerEnded(view.context);
  if (engine.traceMode) logMessage("[blue] threaded file core done, rc=%ld", static_cast<long>(w.fileLoaderResult));
  w.fileLoaderList = nullptr;
  return w.fileLoaderResult;
}

int runDirWalkThreaded(StoreLoad& load, int32_t type, WalkCounters* counters) {
  LoaderJob& w = load.job;
  if (engine.traceMode) logMessage("threaded dir load begin");
  w.dirWalkType = type;
  w.dirWalkResult = 0;
  w.dirWalkCounters = WalkCounters{};
  runWorker(dirWalkThreadProc, &load, loaderWorker.dirWalkRunning, load.view, load.timers, &load.question,
            [&] { w.dirWalkResult = runDirWalk(load, type); });
  if (engine.traceMode) logMessage("threaded dir load done, rc=%ld", static_cast<long>(w.dirWalkResult));
  if (counters) *counters = w.dirWalkCounters;
  return w.dirWalkResult;
}

void beginStoreLoad(StoreLoad* load, TextStore* store, bool fresh, bool append) {
  store->loadBegin();
  if (fresh) {
    load->snapHeaderState = 1;
    return;
  }
  if (append) logMessage("load: append text");
  store->freeSortedIndex();
  load->snapHeaderState = 2;
}

int endStoreLoad(StoreLoad* load, TextStore* store, int result, bool summary) {
  removeLoadHooks(load);
  int finished = store->finishLoad();
  if (result == 0 && finished != 0) result = 9;
  if (summary) {
    countStoredTexts(load->counters, *store);
    logLoadSummary(load->counters);
  }
  clearCache(0, "lr");
  // The worker writes no configuration; the workspace follows the load here.
  applyWorkspaceRoot(load->job);
  return result;
}

int64_t appendTopLine(TextStore* store, int blocksBefore) {
  return static_cast<int64_t>(store->blockAt(blocksBefore)->firstLine) - 3;
}

const char* const kNoTextLoaded = "[blue] no text files found to load.";

bool loadBroughtNoText(TextStore& store, int blocksBefore, bool fresh) {
  int count = store.blockCount();
  if (count == blocksBefore) return true;
  // A fresh load of nothing ends with the preamble and the intro text: no text came either.
  if (!fresh || blocksBefore != 0 || count != 2) return false;
  const char* name = store.blockAt(1)->name;
  return name && std::strcmp(name, "// intro") == 0;
}

void logNoTextLoaded(const char* path) {
  logMessage("[note] directory empty, or contains binary files:");
  logMessage("[blue] %s", path ? path : "");
}

void applyWorkspaceRoot(LoaderJob& job) {
  const char* root = job.workspaceRoot;
  if (!root[0]) return;
  KNConfig::setWorkspacePath(root, false);
  if (!KNConfig::hasBookmarkDir()) KNConfig::setBookmarkDir("zz-bookmarks");
  setBookmarkBaseFor(root);
  job.workspaceRoot[0] = 0;
}

int toEngineDirMask(const char* mask, char* out, int outSize) {
  int used = 0;
  out[0] = 0;
  const char* p = mask;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t') ++end;
    int length = static_cast<int>(end - p);
    int needed = length + (p[0] == '!' ? 0 : 1) + (used > 0 ? 1 : 0);
    if (used + needed + 10 > outSize) return logError(0, "sub dir mask is too long") + 9;
    if (used > 0) out[used++] = ' ';
    if (p[0] != '!') out[used++] = '*';
    std::memcpy(out + used, p, static_cast<size_t>(length));
    used += length;
    out[used] = 0;
    p = end;
  }
  if (engine.traceMode) {
    logMessage("dirmask-raw: \"%.80s\"", mask);
    logMessage("dirmask-zmt: \"%.80s\"", out);
  }
  return 0;
}

int buildFolderText(const char* path, const char* dirMask, const char* fileMask, char* out,
                    int outSize) {
  out[0] = 0;
  if (std::strchr(path, '"')) return logError(0, "path contains a double quote: %.200s", path) + 9;
  bool files = fileMask && fileMask[0];
  int limit = outSize - 1 < kFolderTextChars ? outSize - 1 : kFolderTextChars;
  int n = std::snprintf(out, static_cast<size_t>(limit) + 1, "-dir \"%s\" %s %s %s", path[0] ? path : ".",
                        dirMask ? dirMask : "", files ? "-file" : "", files ? fileMask : "");
  if (n < 0 || n > limit) {
    out[0] = 0;
    return logError(0, "folder text too long: %.200s", path) + 9;
  }
  return 0;
}

bool isPlainFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
