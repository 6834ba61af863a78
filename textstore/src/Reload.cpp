// textstore/Reload.cpp - the reload scan, the reload of one text into a fresh block, and the
// file size query of the file monitor.
#include "textstore/Reload.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/FileQueries.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/SnapProducer.h"
#include "fileset/WalkRun.h"
#include "textstore/LoadHooks.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

namespace {

constexpr int kWrapMessageMs = 1500;   // a wrap message expires after this

void showMessage(ReloadSink* sink, const char* text, int expireMs = 0) {
  if (sink && sink->message) sink->message(sink->context, text, expireMs);
  else logMessage("%s", text);
}

bool isWebName(const char* name) {
  return strBegins(name, "http://") || strBegins(name, "https://");
}

// Snaps the source of the block into fresh through the load hooks: 0 when fresh holds a whole
// record; else 9 (reported).
int readInto(TextBlock* fresh, Coi* coi, const char* name) {
  bool fast = fastLoadOn();
  if (!fast && fresh->open() != 0) return 9;
  StoreLoad load;
  load.reloadTarget = fresh;
  load.snapHeaderState = 0;
  load.quietProgress = true;
  load.sink.context = &load;
  load.sink.snapOutput = onSnapLine;
  load.sink.rawLine = onLoadLine;
  load.sink.progress = onLoadProgress;
  load.sink.content = fast ? onLoadFile : nullptr;
  load.sink.copySnapfiles = false;
  // The text is read unwrapped (a wrapped text is wrapped again afterwards), and a binary file
  // as its extracted text, whatever the walk's options say.
  SnapSettings settings;
  settings.includeBinary = true;
  WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
  run.snapSettings = &settings;
  int rc = execSnapTo(run, coi);
  // A read that brought no record (the file vanished or could not be read) is no reload.
  bool whole = fresh->lineCount >= 2;
  if (!fast) {
    if (rc == 0 && fresh->addHeaderIfEmpty() != 0) rc = 9;
    if (fresh->isOpen() && fresh->close() != 0) rc = 9;
  }
  if (rc != 0 || !whole) {
    logErrorLine("failed to reload: %s", name);
    return 9;
  }
  return 0;
}

}  // namespace

int64_t fileSizeOf(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  if (_fseeki64(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return -2;
  }
  int64_t position = _ftelli64(f);
  std::fclose(f);
  return position < 0 ? -3 : position;
}

int reloadTextBlock(TextBlock* block, int32_t tabSize) {
  if (!block || !block->name || !block->name[0]) return 9;
  const char* name = block->name;
  // A name inside a stream read from the web names no local file.
  if (block->nameFromNetwork) {
    logErrorLine("failed to reload: %s", name);
    logMessage("[note] the name came with a network stream, it is not read locally.");
    return 9;
  }
  Coi* coi = new (std::nothrow) Coi(name);
  if (!coi) {
    reportOutOfMemory(2106001, static_cast<int32_t>(sizeof(Coi)), 0);
    return 9;
  }
  coi->incRef();
  int rc = 0;
  if (coi->isNet()) {
    if (coi->preload("lf", false, 0, true) != 0) rc = 9;
  } else if (!isArchiveMemberName(name) && !fileExists(name, false)) {
    rc = 9;
  }
  if (rc != 0) {
    logErrorLine("failed to reload: %s", name);
  } else {
    TextBlock fresh(block->store);
    if (fresh.setName(name) != 0) {
      rc = 9;
    } else {
      rc = readInto(&fresh, coi, name);
      if (rc == 0) block->swapContent(fresh);
    }
  }
  if (coi->decRef() <= 0 && !coi->isCached()) delete coi;
  if (rc != 0) return rc;
  if (block->data && block->wrapColumn > 0) {
    if (engine.traceMode) logMessage("rewrap after reload: %d", static_cast<int>(block->wrapColumn));
    (void)block->wrap(tabSize);
  }
  if (block->store) {
    block->store->freeSortedIndex();
    block->store->rebuildIndex();
  }
  return 0;
}

namespace {

// One reload scan from its start to its end: what it was asked, what it has found so far.
struct ReloadScan {
  const ReloadRequest& request;
  ReloadSink* sink;
  ReloadOutcome& out;
  int32_t wrapColumn = 0;        // the wrap column; 0 once a text cannot be wrapped
  bool allTexts = false;         // neither a block nor a name was given
  bool useMask = false;          // the automatic reload's limit mask applies
  const char* mask = "";         // its words
  int64_t sizeLimitMb = 0;       // changed texts above this are skipped (0 none)
  int32_t tabSize = 4;           // the view's tab size, for wrapping
  int64_t start = 0;             // tick of the scan's start
  int64_t reloadMs = 0;          // time spent in the reloads themselves
  bool reloadingNoted = false;   // ":reloading:" was logged
  bool changesBegun = false;     // the sink was told before the first change
  bool nameMatched = false;      // a text has the name asked for

  ReloadScan(const ReloadRequest& r, ReloadSink* s, ReloadOutcome& o) : request(r), sink(s), out(o) {}
};

// The scan's settings from its request, the configuration and the view.
void beginScan(ReloadScan& scan) {
  const ReloadRequest& request = scan.request;
  bool automatic = (request.flags & reloadflag::kAutomatic) != 0;
  scan.wrapColumn = request.wrapColumn;
  scan.allTexts = !request.block && !request.name;
  scan.useMask = automatic && KNConfig::reloadLimitActive();
  scan.mask = scan.useMask ? KNConfig::reloadLimitMask() : "";
  scan.out.maskUsed = scan.useMask;
  scan.sizeLimitMb =
      automatic && !(request.flags & reloadflag::kLargeToo) ? KNConfig::reloadDelaySizeMb() : 0;
  scan.tabSize = scan.sink ? scan.sink->tabSize : 4;
  scan.start = getTickMs();
}

// The block is one the scan looks at: the block given, a text of the name given, or any text
// with a file behind it (the limit mask counting what it lets through).
bool isCandidate(ReloadScan& scan, TextBlock* b) {
  const ReloadRequest& request = scan.request;
  if (request.block) return b == request.block;
  if (request.name) {
    if (!b->name || equalsTrimmed(b->name, request.name, true) != 0) return false;
    scan.nameMatched = true;
    if (engine.traceMode) logMessage("check %s", b->name);
    return true;
  }
  if (!b->name || (b->isClip && scan.wrapColumn <= 0) || isWebName(b->name)) return false;
  // The network-text ring and the help texts have no file behind them: a reload would read
  // their names as paths and leave them empty.
  if (b->isRing || b->isHelp) return false;
  if (scan.useMask) {
    if (!nameMatchesWordList(b->name, scan.mask)) {
      ++scan.out.maskSkipped;
      return false;
    }
    ++scan.out.maskMatched;
  }
  return true;
}

// Wraps the text at the scan's column, or unwraps it when it is wrapped there already.
void rewrapText(ReloadScan& scan, TextBlock* b) {
  char text[1200];
  if (const char* why = b->whyNotWrappable()) {
    std::snprintf(text, sizeof text, "%s cannot be wrapped.", why);
    showMessage(scan.sink, text, kWrapMessageMs);
    return;
  }
  bool stream = scan.request.stream;
  if (b->wrapColumn == scan.wrapColumn && b->streamWrap == stream) {
    b->wrapColumn = 0;
    b->streamWrap = false;
    showMessage(scan.sink, "no wrap", kWrapMessageMs);
  } else {
    b->wrapColumn = scan.wrapColumn;
    b->streamWrap = stream;
    std::snprintf(text, sizeof text, "%swrap at %ld", stream ? "stream " : "",
                  static_cast<long>(scan.wrapColumn));
    showMessage(scan.sink, text, kWrapMessageMs);
  }
  (void)b->wrap(scan.tabSize);
  ++scan.out.done;
}

// Reads a changed text again, unless the size limit skips it; the reload's time is kept apart.
void reloadChangedText(ReloadScan& scan, TextBlock* b) {
  ReloadOutcome& out = scan.out;
  int64_t mb = (b->checkedSize ? b->checkedSize : b->used) / 1000000;
  if (scan.sizeLimitMb > 0 && mb > scan.sizeLimitMb) {
    logMessage("[blue] skip by reloaddelayonsize: %s", b->name);
    ++out.sizeSkipped;
    out.sizeSkippedMb += mb;
    return;
  }
  if (!scan.reloadingNoted) {
    scan.reloadingNoted = true;
    logMessage("[info] :reloading:");
  }
  char text[1200];
  std::snprintf(text, sizeof text, "[blue] %.1000s", b->name);
  showMessage(scan.sink, text);
  int64_t before = getTickMs();
  if (reloadTextBlock(b, scan.tabSize) == 0) ++out.reloaded;
  else ++out.failed;
  scan.reloadMs += getTickMs() - before;
  ++out.done;
}

// One candidate: a text in edit is left alone, a due one re-wrapped or reloaded.
void scanCandidate(ReloadScan& scan, TextBlock* b) {
  ReloadSink* sink = scan.sink;
  b->lastCheckTick = static_cast<uint64_t>(getTickMs());
  ++scan.out.candidates;
  if (scan.wrapColumn > 0 && !(b->data && !b->isOpen() && !b->interleavedColour && !b->isHelp)) {
    showMessage(sink, "cannot wrap this text");
    scan.wrapColumn = 0;
  }
  if (b->editState() == 1 && sink && sink->dropEditors) sink->dropEditors(sink->context, b);
  if (b->editState() == 2) {
    if (!scan.allTexts) showMessage(sink, "file in edit, no reload.");
    else logMessage("[note] in edit, no reload: %s", b->name);
    return;
  }
  int reason = 0;
  bool due = scan.wrapColumn > 0 || (scan.request.flags & reloadflag::kUnchangedToo) ||
             b->fileChanged(&reason) != 0;
  if (!due) {
    if (engine.traceMode) logMessage("no change: %s (%d)", b->name, reason);
    return;
  }
  if (!scan.changesBegun) {
    scan.changesBegun = true;
    if (sink && sink->beforeFirstChange) sink->beforeFirstChange(sink->context);
  }
  if (scan.wrapColumn > 0)
    rewrapText(scan, b);
  else
    reloadChangedText(scan, b);
}

// After a candidate: the scan ends at the time limit (the reloads not counted) or, for a scan
// without a name, at a stop request; between candidates the view is given its turn.
bool scanEnds(ReloadScan& scan) {
  ReloadOutcome& out = scan.out;
  if (!(scan.request.flags & reloadflag::kNoTimeLimit) &&
      getTickMs() - scan.start - scan.reloadMs > config.reloadScanLimitMs) {
    logMessage("[blue] reload scan maxtime reached (%ld)", static_cast<long>(config.reloadScanLimitMs / 1000));
    logMessage("scan stopped, system possibly overloaded.");
    out.stopped = true;
    return true;
  }
  if (scan.request.name) return false;
  if (scan.sink && scan.sink->between) scan.sink->between(scan.sink->context, out.candidates - 1);
  if (engine.stopRequest.load()) {
    engine.stopRequest.store(0);
    logMessage("reload scan stopped.");
    out.stopped = true;
    return true;
  }
  return false;
}

// What the scan did, on the view and in the log.
void reportScan(const ReloadScan& scan) {
  const ReloadOutcome& out = scan.out;
  ReloadSink* sink = scan.sink;
  char text[200];
  bool scanOfAll = scan.allTexts && scan.wrapColumn <= 0;
  if (out.done > 0) {
    if (scanOfAll) {
      if (out.failed == 0) {
        std::snprintf(text, sizeof text, "[info] %ld files %s.", static_cast<long>(out.reloaded), "reloaded");
      } else if (out.reloaded > 0) {
        std::snprintf(text, sizeof text, "[info] %ld files %s, %ld failed.", static_cast<long>(out.reloaded),
                      "reloaded", static_cast<long>(out.failed));
      } else if (out.failed == 1) {
        std::snprintf(text, sizeof text, "[info] 1 file failed to reload.");
      } else {
        std::snprintf(text, sizeof text, "[info] %ld files failed to reload.", static_cast<long>(out.failed));
      }
      showMessage(sink, text);
    }
  } else if (scan.request.name && !scan.nameMatched) {
    logError(0, "unknown filename, cannot reload:");
    logMessage("[error] %s", scan.request.name);
  } else if (scanOfAll && !out.stopped) {
    std::snprintf(text, sizeof text, "none of %ld files changed.", static_cast<long>(out.candidates));
    showMessage(sink, text);
  }
  if (scan.useMask) {
    if (out.maskMatched > 0)
      logMessage("mask match=%ld skip=%ld", static_cast<long>(out.maskMatched), static_cast<long>(out.maskSkipped));
    else
      logMessage("![error] no filenames match the auto reload limit mask.");
  }
  if (out.sizeSkipped > 0) {
    std::snprintf(text, sizeof text, "%ld file reloads skipped by size (%ld mb)",
                  static_cast<long>(out.sizeSkipped), static_cast<long>(out.sizeSkippedMb));
    showMessage(sink, text);
    logMessage("[note] %ld files (%ld mb) skipped by reloaddelayonsize.", static_cast<long>(out.sizeSkipped),
               static_cast<long>(out.sizeSkippedMb));
    logMessage("[blue] click on rlarge to load them as well.");
  }
}

}  // namespace

int reloadScan(TextStore* store, const ReloadRequest& request, ReloadSink* sink,
               ReloadOutcome* outcome) {
  ReloadOutcome local;
  ReloadOutcome& out = outcome ? *outcome : local;
  out = ReloadOutcome{};
  if (!store) return 0;
  ReloadScan scan(request, sink, out);
  beginScan(scan);
  for (int i = 1; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (!isCandidate(scan, b)) continue;
    scanCandidate(scan, b);
    if (request.block || scanEnds(scan)) break;
  }
  // Wrapping changes the line counts: the numbering follows.
  if (out.done > 0) {
    store->freeSortedIndex();
    store->rebuildIndex();
  }
  reportScan(scan);
  return out.done;
}
