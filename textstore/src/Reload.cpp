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
  bool rewrap = false;
  int width = getWrapSettings(&rewrap);
  bool binary = currentToolOptions.includeBinary;
  setWrapSettings(0, false);
  setIncludeBinary(true);
  WalkRun run(load.sink, fileSet, walkState, currentToolOptions, commandChain);
  int rc = execSnapTo(run, coi);
  setWrapSettings(width, rewrap);
  setIncludeBinary(binary);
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
    if (traceMode) logMessage("rewrap after reload: %d", static_cast<int>(block->wrapColumn));
    (void)block->wrap(tabSize);
  }
  if (block->store) {
    block->store->freeSortedIndex();
    block->store->rebuildIndex();
  }
  return 0;
}

int reloadScan(TextStore* store, const ReloadRequest& request, ReloadSink* sink,
               ReloadOutcome* outcome) {
  ReloadOutcome local;
  ReloadOutcome& out = outcome ? *outcome : local;
  out = ReloadOutcome{};
  if (!store) return 0;
  int flags = request.flags;
  int32_t wrapColumn = request.wrapColumn;
  const char* name = request.name;
  bool allTexts = !request.block && !name;
  bool automatic = (flags & reloadflag::kAutomatic) != 0;
  bool useMask = automatic && KNConfig::reloadLimitActive();
  const char* mask = useMask ? KNConfig::reloadLimitMask() : "";
  out.maskUsed = useMask;
  int64_t sizeLimitMb = automatic && !(flags & reloadflag::kLargeToo) ? KNConfig::reloadDelaySizeMb() : 0;
  int32_t tabSize = sink ? sink->tabSize : 4;
  int64_t start = getTickMs();
  int64_t reloadMs = 0;
  bool reloadingNoted = false;
  bool changesBegun = false;
  bool nameMatched = false;

  for (int i = 1; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (request.block) {
      if (b != request.block) continue;
    } else if (name) {
      if (!b->name || equalsTrimmed(b->name, name, true) != 0) continue;
      nameMatched = true;
      if (traceMode) logMessage("check %s", b->name);
    } else {
      if (!b->name || (b->isClip && wrapColumn <= 0) || isWebName(b->name)) continue;
      // The network-text ring and the help texts have no file behind them: a reload would read
      // their names as paths and leave them empty.
      if (b->isRing || b->isHelp) continue;
      if (useMask) {
        if (!nameMatchesWordList(b->name, mask)) {
          ++out.maskSkipped;
          continue;
        }
        ++out.maskMatched;
      }
    }
    b->lastCheckTick = static_cast<uint64_t>(getTickMs());
    ++out.candidates;

    if (wrapColumn > 0 && !(b->data && !b->isOpen() && !b->interleavedColour && !b->isHelp)) {
      showMessage(sink, "cannot wrap this text");
      wrapColumn = 0;
    }
    int edit = b->editState();
    if (edit == 1 && sink && sink->dropEditors) sink->dropEditors(sink->context, b);
    if (b->editState() == 2) {
      if (!allTexts) showMessage(sink, "file in edit, no reload.");
      else logMessage("[note] in edit, no reload: %s", b->name);
    } else {
      int reason = 0;
      bool due = wrapColumn > 0 || (flags & reloadflag::kUnchangedToo) || b->fileChanged(&reason) != 0;
      if (due) {
        if (!changesBegun) {
          changesBegun = true;
          if (sink && sink->beforeFirstChange) sink->beforeFirstChange(sink->context);
        }
        char text[1200];
        if (wrapColumn > 0) {
          if (const char* why = b->whyNotWrappable()) {
            std::snprintf(text, sizeof text, "%s cannot be wrapped.", why);
            showMessage(sink, text, kWrapMessageMs);
          } else {
            if (b->wrapColumn == wrapColumn && b->streamWrap == request.stream) {
              b->wrapColumn = 0;
              b->streamWrap = false;
              showMessage(sink, "no wrap", kWrapMessageMs);
            } else {
              b->wrapColumn = wrapColumn;
              b->streamWrap = request.stream;
              std::snprintf(text, sizeof text, "%swrap at %ld", request.stream ? "stream " : "",
                            static_cast<long>(wrapColumn));
              showMessage(sink, text, kWrapMessageMs);
            }
            (void)b->wrap(tabSize);
            ++out.done;
          }
        } else {
          int64_t mb = (b->checkedSize ? b->checkedSize : b->used) / 1000000;
          if (sizeLimitMb > 0 && mb > sizeLimitMb) {
            logMessage("[blue] skip by reloaddelayonsize: %s", b->name);
            ++out.sizeSkipped;
            out.sizeSkippedMb += mb;
          } else {
            if (!reloadingNoted) {
              reloadingNoted = true;
              logMessage("[info] :reloading:");
            }
            std::snprintf(text, sizeof text, "[blue] %.1000s", b->name);
            showMessage(sink, text);
            int64_t before = getTickMs();
            if (reloadTextBlock(b, tabSize) == 0) ++out.reloaded;
            else ++out.failed;
            reloadMs += getTickMs() - before;
            ++out.done;
          }
        }
      } else if (traceMode) {
        logMessage("no change: %s (%d)", b->name, reason);
      }
    }
    if (request.block) break;
    if (!(flags & reloadflag::kNoTimeLimit) &&
        getTickMs() - start - reloadMs > config.reloadScanLimitMs) {
      logMessage("[blue] reload scan maxtime reached (%ld)",
                 static_cast<long>(config.reloadScanLimitMs / 1000));
      logMessage("scan stopped, system possibly overloaded.");
      out.stopped = true;
      break;
    }
    if (!name) {
      if (sink && sink->between) sink->between(sink->context, out.candidates - 1);
      if (stopRequest.load()) {
        stopRequest.store(0);
        logMessage("reload scan stopped.");
        out.stopped = true;
        break;
      }
    }
  }

  // Wrapping changes the line counts: the numbering follows.
  if (out.done > 0) {
    store->freeSortedIndex();
    store->rebuildIndex();
  }
  char text[200];
  bool scanOfAll = allTexts && wrapColumn <= 0;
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
  } else if (name && !nameMatched) {
    logError(0, "unknown filename, cannot reload:");
    logMessage("[error] %s", name);
  } else if (scanOfAll && !out.stopped) {
    std::snprintf(text, sizeof text, "none of %ld files changed.", static_cast<long>(out.candidates));
    showMessage(sink, text);
  }
  if (useMask) {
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
  return out.done;
}
