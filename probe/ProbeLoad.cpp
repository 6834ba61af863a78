// probe/ProbeLoad.cpp - reading a file into the text store for the probe subcommands, and the
// folder loads and appends they run.
#include "ProbeLoad.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "fileset/FileSet.h"
#include "textstore/BusyState.h"
#include "textstore/CodePage.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"
#include "vfs/Coi.h"

namespace {

// Lines of a file through the virtual file layer, as single-text mode reads them: at most 4,096
// bytes a piece, so longer lines come in pieces.
class LineReader {
public:
  explicit LineReader(Coi* coi) : coi_(coi) {}
  bool next(std::string* line) {
    line->clear();
    if (done_) return false;
    int n = coi_->readLine(buffer_, sizeof buffer_);
    if (n <= 0) {
      done_ = true;  // reading on after the end is an error of the line window
      return false;
    }
    line->assign(buffer_, static_cast<size_t>(n));
    return true;
  }

private:
  Coi* coi_;
  bool done_ = false;
  char buffer_[TextStore::kSnapLineChars + 10];
};

// A plain text becomes one record behind the default header; its lines that would read as a
// record or stream header get a "'" in front, as the snapshot producer writes them.
int feedPlainText(LineReader& reader, std::string first, const char* name) {
  int rc = textStore.addSnapLine(kDefaultSnapHeader, true);
  if (rc == 0) rc = textStore.addSnapLine(":file:", true);
  if (rc == 0) rc = textStore.addSnapLine(name, true);
  std::string line = std::move(first);
  do {
    if (rc != 0) break;
    if (textStore.hasPrefix(line.c_str()) || isSnapfileHeader(line.c_str())) line = "'" + line;
    rc = textStore.addSnapLine(line.c_str(), true);
  } while (reader.next(&line));
  if (rc == 0) rc = textStore.addSnapLine("", true);
  return rc;
}

void layoutProgress(void*) { setWalkFiguresWanted(true); }

// The busy mark of a load, as the viewer sets it around one.
class LoadBusy {
public:
  LoadBusy() : previous_(busyKind) { busyKind = 1; }
  ~LoadBusy() { busyKind = previous_; }
  LoadBusy(const LoadBusy&) = delete;
  LoadBusy& operator=(const LoadBusy&) = delete;

private:
  int previous_;
};

// A stop after so many appended records.
struct RecordStop {
  long before = 0;  // records the appends see before the stop
  long seen = 0;
} recordStop;

void countRecords(const char* text) {
  if (std::strncmp(text, ":file:", 6) != 0) return;
  if (++recordStop.seen > recordStop.before) engine.stopRequest.store(1);
}

}  // namespace

int setUpProbeStore() {
  int page = static_cast<int>(GetACP());
  codePage.select(page);
  utfdec.init(page, page);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) {
    std::fprintf(stderr, "KNConfig init failed\n");
    return 9;
  }
  clearMessageLog();
  return 0;
}

int loadProbeFile(const char* name, int* loadResult) {
  if (setUpProbeStore() != 0) return 9;

  Coi coi(name);
  if (coi.open("rb") != 0) {
    std::fprintf(stderr, "cannot read: %s\n", name);
    return 9;
  }
  LineReader reader(&coi);
  std::string line;
  textStore.loadBegin();
  if (reader.next(&line)) {
    if (isSnapfileHeader(line.c_str())) {
      // Single-text mode: every line to the store until the end or a non-zero result.
      do {
        if (textStore.addSnapLine(line.c_str(), true, static_cast<int64_t>(line.size())) != 0) break;
      } while (reader.next(&line));
    } else {
      feedPlainText(reader, line, name);
    }
  }
  coi.close();
  *loadResult = textStore.finishLoad();
  return 0;
}

void printProbeLog(FILE* out) {
  for (int slot = 99; slot >= 0; --slot) {
    const char* logged = messageLogLine(slot);
    if (logged[0]) std::fprintf(out, "log: %s\n", logged);
  }
}

void printProbeStore(bool attributes) {
  std::printf("blocks=%d lines=%ld\n", textStore.blockCount(), static_cast<long>(textStore.lineCount()));
  // One line past the end shows the fixed text of a line no block holds.
  for (int32_t i = 0; i <= textStore.lineCount(); ++i) {
    const char* text = textStore.lineText(i);
    uint32_t attr = textStore.lineAttr(i);
    if (attributes) {
      std::printf("%ld\t%s\t%08x\n", static_cast<long>(i), text, static_cast<unsigned>(attr));
    } else {
      std::printf("%ld\t%s\n", static_cast<long>(i), text);
    }
  }
}

LoadViewSink probeLoadSink() {
  LoadViewSink sink;
  sink.layoutProgress = layoutProgress;
  return sink;
}

int runProbeFolderLoad(const LoadViewSink& sink, const char* folderText, bool argumentIsFolder) {
  LoadBusy busy;
  char root[FileSet::kNameMax + 1];
  int rc = loadStartupFolderText(sink, folderText, argumentIsFolder, root, sizeof root);
  if (startupLoadEnds(rc)) return rc;
  applyStartupFolderRoot(root);
  return 0;
}

int runProbeAppend(const LoadViewSink& sink, const char* path, void (*observer)(const char*), int64_t* topLine) {
  TextStore* store = &textStore;
  int rc = 0;
  int blocksBefore = 0;
  StoreLoad load;
  {
    LoadBusy busy;
    beginStoreLoad(&load, store, false, true);
    blocksBefore = store->blockCount();
    load.view = sink;
    installLoadHooks(&load, store, true);
    load.observer = observer;
    rc = runFileLoaderThreaded(load, path, nullptr, true);
    rc = endStoreLoad(&load, store, rc, true);
  }
  if (loadBroughtNoText(*store, blocksBefore, false)) {
    logMessage("%s", kNoTextLoaded);
    logNoTextLoaded(path);
  } else {
    // Clamped as a view without a filter clamps it: to the store's lines.
    int64_t top = appendTopLine(store, blocksBefore);
    int64_t count = store->lineCount();
    if (top >= count) top = count - 1;
    *topLine = top < 0 ? 0 : top;
  }
  if (rc == 0 || rc == status::kNothing) return rc;
  return 9;
}

RecordObserver stopAfterRecords(long records) {
  recordStop.before = records;
  recordStop.seen = 0;
  return records > 0 ? countRecords : nullptr;
}
