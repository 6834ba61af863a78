// search/src/SearchPass.cpp - the search pass over a store's selected texts.
//
// The lines to examine are cut into chunks of a fixed number of lines, counted over all ranges.
// The workers and the calling thread take chunks in order and keep each chunk's hits in a slot
// of a small ring; the calling thread hands the slots to the sink in chunk order as they become
// ready, asking giveWay at the same line counts as a scan line by line. A worker may run at
// most one ring ahead of the merge, so the slots are reused without allocation.
#include "search/SearchPass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "PassWorkers.h"
#include "base/CpuInfo.h"
#include "base/PlatformSeams.h"
#include "search/SearchQuery.h"
#include "search/ViewState.h"
#include "textstore/FoldTable.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

constexpr uint32_t kChunkLines = 16 * kSearchPassPollLines;
constexpr int kSlotsPerThread = 4;
constexpr int kMaxThreads = 64;

std::atomic<int> threadSetting{0};

// The hits of one chunk: the examined-line ordinal inside the chunk and the global line of each.
struct Slot {
  std::atomic<uint32_t> ready{0};  // chunk number + 1 of the hits held, 0 none
  uint32_t hitCount = 0;
  int32_t badKindTerm = -1;
  uint32_t badKind = 0;
  std::vector<uint32_t> ordinals;
  std::vector<int32_t> lines;
};

}  // namespace

struct PassScan {
  const ScanRange* ranges = nullptr;
  const uint64_t* starts = nullptr;  // examined lines in front of each range; one more at the end
  int rangeCount = 0;
  uint64_t total = 0;
  uint32_t chunks = 0;
  const SearchQuery* query = nullptr;
  const FoldTable* fold = nullptr;
  bool sequenceMode = false;
  // A term every hit contains: when there is one, the lines are scanned for it in runs.
  bool anchored = false;
  QueryAnchor anchor;
  bool anchorIsQuery = false;  // the query is that one term without marks
  Slot* slots = nullptr;
  uint32_t slotCount = 0;

  std::atomic<uint32_t> next{0};    // the next chunk to take
  std::atomic<uint32_t> merged{0};  // chunks the sink has seen
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable progress;  // a chunk became ready, or merged moved on

  // Takes the next chunk when the ring has room for it: its number, or -1 when none can be
  // taken now (allDone tells whether none ever will).
  int64_t take(bool* allDone) {
    uint32_t k = next.load(std::memory_order_relaxed);
    for (;;) {
      if (stop.load(std::memory_order_relaxed) || k >= chunks) {
        *allDone = true;
        return -1;
      }
      *allDone = false;
      if (k >= merged.load(std::memory_order_acquire) + slotCount) return -1;
      if (next.compare_exchange_weak(k, k + 1, std::memory_order_relaxed)) return k;
    }
  }

  // Lines first .. last - 1 of a block whose lines stand in order in its data: only the lines
  // where the anchor term stands are matched. Their hits go to the slot behind hits (the first
  // line's ordinal is given); the new hit count is returned.
  uint32_t scanAnchored(TextBlock* block, uint32_t first, uint32_t last, uint32_t ordinal,
                        MatchContext& match, Slot& slot, uint32_t hits) {
    const char* data = block->data;
    // Outside a ring a line's slot is its number.
    auto offset = [&](uint32_t n) { return static_cast<int64_t>(block->lineStart(static_cast<int32_t>(n)) - data); };
    const int64_t end = last < block->lineCount ? offset(last) : block->used;
    int64_t from = offset(first);
    uint32_t n = first;
    while (from < end) {
      int64_t at = nextAnchorHit(anchor, data, from, end);
      if (at < 0) break;
      // The line that holds it: the last one from n on that starts at or before it.
      uint32_t lo = n, hi = n + 1, step = 1;
      while (hi < last && offset(hi) <= at) {
        lo = hi;
        step *= 2;
        hi = lo + step;
      }
      if (hi > last) hi = last;
      while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (offset(mid) <= at) lo = mid; else hi = mid;
      }
      n = lo;
      uint32_t attr = 0;
      const char* line = block->lineWithAttr(static_cast<int32_t>(n), &attr);
      // A query of the anchor alone holds where it stands inside the matched part of a line.
      bool matched = false;
      if (!prefilterRejects(*query, attr)) {
        matched = anchorIsQuery && at - (line - data) + anchor.length <= kMatchBufferChars - 1;
        if (!matched) matched = matchQuery(match, line, attr, *query, *fold, nullptr, nullptr, 0);
      }
      if (matched) {
        slot.ordinals[hits] = ordinal + (n - first);
        slot.lines[hits] = block->firstLine + static_cast<int32_t>(n);
        ++hits;
      }
      if (++n >= last) break;
      from = offset(n);
    }
    return hits;
  }

  void scanChunk(uint32_t k) {
    Slot& slot = slots[k % slotCount];
    uint64_t begin = static_cast<uint64_t>(k) * kChunkLines;
    uint64_t end = std::min(total, begin + kChunkLines);
    int r = static_cast<int>(std::upper_bound(starts, starts + rangeCount + 1, begin) - starts) - 1;
    MatchContext match;
    match.sequenceMode = sequenceMode;
    uint32_t hits = 0;
    uint64_t at = begin;
    for (; at < end && r < rangeCount; ++r) {
      const ScanRange& range = ranges[r];
      TextBlock* block = range.block;
      uint32_t j = range.firstLine + static_cast<uint32_t>(at - starts[r]);
      uint32_t last = range.firstLine + static_cast<uint32_t>(std::min(end, starts[r + 1]) - starts[r]);
      uint32_t ordinal = static_cast<uint32_t>(at - begin);
      if (anchored && !block->isRing && block->data) {
        hits = scanAnchored(block, j, last, ordinal, match, slot, hits);
        at = begin + ordinal + (last - j);
        continue;
      }
      // The network text's slots are rewritten by the receiver: its lines are matched under
      // the receiver's lock.
      RingReadScope ringRead(block);
      for (; j < last; ++j, ++ordinal) {
        uint32_t attr = 0;
        const char* line = block->lineWithAttr(static_cast<int32_t>(j), &attr);
        // The matcher's own prefilter, asked here first: most lines end at it.
        if (prefilterRejects(*query, attr)) continue;
        if (matchQuery(match, line, attr, *query, *fold, nullptr, nullptr, 0)) {
          slot.ordinals[hits] = ordinal;
          slot.lines[hits] = block->firstLine + static_cast<int32_t>(j);
          ++hits;
        }
      }
      at = begin + ordinal;
    }
    slot.hitCount = hits;
    slot.badKindTerm = match.badKindTerm;
    slot.badKind = match.badKind;
    {
      std::lock_guard<std::mutex> hold(lock);
      slot.ready.store(k + 1, std::memory_order_release);
    }
    progress.notify_all();
  }

  // A worker's share: chunks as long as there are any, waiting while the ring is full.
  void work() {
    for (;;) {
      bool allDone = false;
      int64_t k = take(&allDone);
      if (allDone) return;
      if (k >= 0) {
        scanChunk(static_cast<uint32_t>(k));
        continue;
      }
      std::unique_lock<std::mutex> hold(lock);
      progress.wait(hold, [&] {
        return stop.load() || next.load() >= chunks || next.load() < merged.load() + slotCount;
      });
    }
  }
};

void workPassScan(PassScan& scan) { scan.work(); }

namespace {

// The slots of the largest scan so far, kept for the next.
std::vector<Slot>& slotStore() {
  static std::vector<Slot> slots(0);
  return slots;
}

int threadsToUse(uint64_t lines) {
  int n = searchThreads();
  uint64_t chunks = (lines + kChunkLines - 1) / kChunkLines;
  if (chunks < 2) return 1;
  if (static_cast<uint64_t>(n) > chunks) n = static_cast<int>(chunks);
  return n;
}

}  // namespace

void setSearchThreads(int threads) { threadSetting.store(threads < 0 ? 0 : threads); }

int searchThreads() {
  int n = threadSetting.load();
  if (n <= 0) n = passThreads();
  return n > kMaxThreads ? kMaxThreads : n;
}

SearchPassResult scanLineRanges(const ScanRange* ranges, int rangeCount, const SearchQuery& query,
                                const FoldTable& fold, MatchContext& match,
                                const SearchPassSink& sink) {
  SearchPassResult result;
  std::vector<uint64_t> starts(static_cast<size_t>(rangeCount) + 1, 0);
  for (int r = 0; r < rangeCount; ++r) {
    uint32_t n = ranges[r].endLine > ranges[r].firstLine ? ranges[r].endLine - ranges[r].firstLine : 0;
    starts[r + 1] = starts[r] + n;
  }
  PassScan scan;
  scan.ranges = ranges;
  scan.starts = starts.data();
  scan.rangeCount = rangeCount;
  scan.total = starts[rangeCount];
  scan.chunks = static_cast<uint32_t>((scan.total + kChunkLines - 1) / kChunkLines);
  scan.query = &query;
  scan.fold = &fold;
  scan.sequenceMode = match.sequenceMode;
  scan.anchored = findQueryAnchor(query, fold, &scan.anchor);
  scan.anchorIsQuery = scan.anchored && query.termCount == 1 && query.kinds[0] == SearchQuery::kMust;
  if (scan.chunks == 0) return result;

  int threads = threadsToUse(scan.total);
  std::vector<Slot>& slots = slotStore();
  size_t slotCount = std::min<size_t>(static_cast<size_t>(threads) * kSlotsPerThread, scan.chunks);
  if (slots.size() < slotCount) {
    std::vector<Slot> more(slotCount);
    slots.swap(more);
  }
  for (size_t s = 0; s < slotCount; ++s) {
    slots[s].ready.store(0);
    if (slots[s].ordinals.size() < kChunkLines) {
      slots[s].ordinals.resize(kChunkLines);
      slots[s].lines.resize(kChunkLines);
    }
  }
  scan.slots = slots.data();
  scan.slotCount = static_cast<uint32_t>(slotCount);
  if (threads > 1) startPassJob(scan, threads - 1);

  // The merge, with the calling thread scanning whenever the next chunk is not ready yet.
  uint32_t hits = 0;
  uint64_t nextQuestion = kSearchPassPollLines;  // examined lines at the next giveWay question
  bool stopped = false;
  uint64_t searched = 0;
  auto ask = [&](uint64_t upTo) {  // the questions due once upTo lines have been examined
    while (nextQuestion <= upTo) {
      if (sink.giveWay && sink.giveWay(sink.context)) {
        searched = nextQuestion;
        return true;
      }
      nextQuestion += kSearchPassPollLines;
    }
    return false;
  };
  for (uint32_t k = 0; k < scan.chunks && !stopped; ++k) {
    Slot& slot = slots[k % slotCount];
    while (slot.ready.load(std::memory_order_acquire) != k + 1) {
      bool allDone = false;
      int64_t mine = scan.take(&allDone);
      if (mine >= 0) {
        scan.scanChunk(static_cast<uint32_t>(mine));
        continue;
      }
      std::unique_lock<std::mutex> hold(scan.lock);
      scan.progress.wait(hold, [&] { return slot.ready.load() == k + 1; });
    }
    uint64_t begin = static_cast<uint64_t>(k) * kChunkLines;
    for (uint32_t h = 0; h < slot.hitCount; ++h) {
      uint64_t ordinal = begin + slot.ordinals[h];
      if (ask(ordinal)) {
        stopped = true;
        break;
      }
      ++hits;
      if (sink.hit) sink.hit(sink.context, slot.lines[h], hits);
    }
    if (slot.badKindTerm >= 0) {
      match.badKindTerm = slot.badKindTerm;
      match.badKind = slot.badKind;
    }
    if (!stopped) stopped = ask(std::min(scan.total, begin + kChunkLines));
    {
      std::lock_guard<std::mutex> hold(scan.lock);
      scan.merged.store(k + 1, std::memory_order_release);
      if (stopped) scan.stop.store(true);
    }
    scan.progress.notify_all();
  }
  if (threads > 1) finishPassJob();
  result.hits = hits;
  result.linesSearched = static_cast<uint32_t>(stopped ? searched : scan.total);
  result.stopped = stopped;
  return result;
}

SearchPassResult runSearchPass(TextStore& store, const SearchQuery& query, const FoldTable& fold,
                               MatchContext& match, const SearchPassSink& sink) {
  std::vector<ScanRange> ranges;
  for (int text = 1; text <= store.lastBlockIndex(); ++text) {
    if (sink.selects && !sink.selects(sink.context, text)) continue;
    TextBlock* block = store.blockAt(text);
    if (block->lineCount == 0) continue;
    ranges.push_back(ScanRange{block, 0, block->lineCount});
  }
  return scanLineRanges(ranges.data(), static_cast<int>(ranges.size()), query, fold, match, sink);
}

bool giveWayToInput(int64_t* deadline) {
  if (platformSeams.now() < *deadline) return false;
  *deadline += kGiveWayPollMs;
  return platformSeams.inputPending();
}

void markHitBarCell(ViewState& state, int64_t line, int64_t lines) {
  int64_t cells = state.hitBarSize < ViewState::kHitBarReserved ? state.hitBarSize
                                                                 : ViewState::kHitBarReserved;
  if (cells <= 0 || lines <= 0) return;
  int64_t cell = line * cells / lines;
  if (cell >= 0 && cell < cells) state.hitBarCells[cell] |= 1;
}
