// textstore/LoadHooks.cpp - the hooks of a load, its counters and summary, the load limit, the
// load-show excerpt, the tab-width guesser and the walk's progress figures kept for the view.
#include "textstore/LoadHooks.h"

#include <windows.h>

#include <atomic>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ByteScan.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/Progress.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/TransferStats.h"
#include "config/Config.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "fileset/FileSet.h"
#include "fileset/SnapProducer.h"
#include "textstore/FillWorkers.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "textstore/LoadThreads.h"
#include "textstore/StatusFigures.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

LoadCounters loadCounters;
LoadTimers loadTimers;
LoadShow loadShow;
TabGuess tabGuess;
std::mutex progressLock;
uint32_t loadedFileCount = 0;

namespace {

constexpr int kCutLine = 4096;    // a snap line is cut here

// The walk's progress figures, waiting for the view; guarded by progressLock.
struct WalkProgress {
  bool wanted = false;  // a view takes them (set on the user-interface thread)
  bool fresh = false;   // new since the view last took them
  LoadFigures figures;
};
WalkProgress walkProgress;

// "loadshow", read on the user-interface thread when the counters are reset.
bool loadShowOn = false;

// The load-limit question a worker posted.
std::mutex questionLock;
std::condition_variable questionAnswered;
bool questionPending = false;
int questionAnswer = 0;
char questionText[600] = {};
std::atomic<DWORD> userInterfaceThread{0};

bool onUserInterfaceThread() {
  DWORD ui = userInterfaceThread.load();
  return ui == 0 || ui == GetCurrentThreadId();
}

// The speed figures of the lines loaded in the elapsed time, as the log gives them.
void speedLogText(char* out, int size, uint32_t lines, int64_t elapsed) {
  double km = 0, kmh = 0, miles = 0, mph = 0, mach = 0;
  loadSpeedStats(lines, elapsed, &km, &kmh, &miles, &mph, &mach);
  if (KNConfig::getBool(ConfId::kShowMiles)) {
    std::snprintf(out, static_cast<size_t>(size), "%.1f miles, %.0f mph, mach %.1f", miles, mph, mach);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%.1f km, %.0f kmh, mach %.1f", km, kmh, mach);
  }
}

// Keeps the figures of one progress step for the view (progressLock held): the counts, the
// speed figures when a new second of the load began, the roots and filters of a walk over two
// roots or more, and the file being snapped.
void keepWalkFigures(Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes, uint32_t skipped,
                     const char* skippedKinds) {
  LoadFigures& f = walkProgress.figures;
  f.kind = loadfigures::kWalk;
  f.files = static_cast<int32_t>(files);
  f.lines = lines;
  f.megabytes = megabytes;
  f.skipped = skipped;
  copyString(f.skippedKinds, skippedKinds ? skippedKinds : "", sizeof f.skippedKinds);

  int64_t elapsed = getTickMs() - static_cast<int64_t>(loadCounters.startTick);
  int32_t second = static_cast<int32_t>(elapsed / 1000);
  if (second != loadCounters.secondsShown) {
    loadCounters.secondsShown = second;
    f.newSecond = true;
    f.speedLines = loadCounters.lines;
    f.elapsedMs = elapsed;
  }

  f.rootCount = fileSet.rootCount();
  if (f.rootCount >= 2) {
    copyString(f.root, fileSet.currentRoot(false), sizeof f.root);
    copyString(f.fileMasks, fileSet.layerText(3), sizeof f.fileMasks);
    copyString(f.dirMasks, fileSet.layerText(2), sizeof f.dirMasks);
  }

  if (file) {
    if (f.stepCount == LoadFigures::kSteps) {
      // The oldest file goes: its row would long have been passed by the newer ones.
      std::memmove(f.steps, f.steps + 1, sizeof f.steps - sizeof f.steps[0]);
      --f.stepCount;
    }
    LoadFigures::Step& step = f.steps[f.stepCount++];
    copyString(step.name, file->name(), sizeof step.name);
    step.justOpened = file->openElapsedMs() < 1000;
  }
  walkProgress.fresh = true;
}

// Dispatches window messages from a hook when no worker runs and the hook timer is due.
void pumpFromHook(const StoreLoad* load) {
  if (load->view.dispatchMessages && !loaderThreadActive() && loadTimers.hookPump.isDue()) {
    load->view.dispatchMessages(load->view.context);
  }
}

bool hasPrintable(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > ' ') return true;
  }
  return false;
}

// The store intake: while it runs, onSnapLine writes the stored form of its lines into blocks
// of length-prefixed lines (a 32-bit length, the walk's file and line counts when the line was
// given, the text, a NUL) and hands full blocks to a thread
// of its own that feeds them to the store, so that the walk reads on while the store takes in.
// A few blocks in all keep the memory bounded: the walk waits when every block is queued.
constexpr int kIntakeBlockBytes = 2 * 1024 * 1024;
constexpr int kIntakeBlocks = 4;
constexpr int kIntakeHead = 12;                                 // length, files, lines
constexpr int kIntakeHint = 8;                                  // the file size of a new file
constexpr int kIntakeRecordMax = kIntakeHead + kIntakeHint + kCutLine + 3 + 1;  // text, blank, LFs, NUL
constexpr uint32_t kHintFollows = 0x80000000u;                  // length bit: a file size follows

struct IntakeBlock {
  char* bytes = nullptr;
  int used = 0;
  uint32_t megabytes = 0;  // the walk's megabytes when the block was handed over
};

struct StoreIntake {
  bool running = false;          // written by the loader worker only
  int blockBytes = kIntakeBlockBytes;  // bytes a block is handed over at
  TextStore* store = nullptr;
  StoreLoad* load = nullptr;     // the load the intake serves, its fills taken over at the end
  HANDLE thread = nullptr;
  IntakeBlock blocks[kIntakeBlocks];
  IntakeBlock* filling = nullptr;  // the block the walk writes into
  // Guarded by lock: the queue in hand-over order, the free blocks, the end of the intake.
  std::mutex lock;
  std::condition_variable changed;
  IntakeBlock* queue[kIntakeBlocks] = {};
  int queueHead = 0, queueCount = 0;
  IntakeBlock* freeBlocks[kIntakeBlocks] = {};
  int freeCount = 0;
  bool closing = false;
  // The store's answer: 0 go on, 9 a line could not be stored, 19 the store is full (what
  // follows is no longer stored). Written by the intake thread, checked at each hand-over.
  std::atomic<int> status{0};
  std::atomic<uint64_t> fullTick{0};
  bool fullReported = false;     // the walk has been told of the full store
  // The file whose size went with a line last, and the size the line being written carries.
  const Coi* hintFile = nullptr;
  int64_t hintBytes = 0;
  // What the store has taken: the walk's counts at its last stored line (at the line that
  // found it full, as the walk would have stopped there), and the store's block count.
  std::atomic<uint32_t> takenFiles{0}, takenLines{0}, takenMegabytes{0};
  std::atomic<int> storeBlocks{0};
};
StoreIntake intake;
// The record's prefix and name lines of a file filled on a fill worker go to the store from the
// walk thread itself (the intake has nothing waiting then).
bool intakeBypassed = false;

// Feeds one block to the store (intake thread). After a full store nothing more is stored, as
// the walk would have been stopped at that line.
void storeIntakeBlock(IntakeBlock* block) {
  const char* p = block->bytes;
  const char* end = p + block->used;
  uint32_t head[3] = {};
  bool full = false;
  while (p < end && !full) {
    std::memcpy(head, p, sizeof head);
    const char* text = p + sizeof head;
    if (head[0] & kHintFollows) {
      int64_t bytes;
      std::memcpy(&bytes, text, sizeof bytes);
      intake.store->expectTextBytes(bytes);
      text += kIntakeHint;
    }
    int32_t n = static_cast<int32_t>(head[0] & ~kHintFollows);
    p = text + n + 1;
    int rc = intake.store->addSnapLine(text, true, n);
    if (rc == kLoadStopped) {
      full = true;
      intake.fullTick.store(static_cast<uint64_t>(getTickMs()));
    } else if (rc != 0) {
      int expected = 0;
      intake.status.compare_exchange_strong(expected, rc);
    }
  }
  intake.takenFiles.store(head[1], std::memory_order_relaxed);
  intake.takenLines.store(head[2], std::memory_order_relaxed);
  if (!full) intake.takenMegabytes.store(block->megabytes, std::memory_order_relaxed);
  // Published last: the walk reads the counts of the full store after it has seen this.
  if (full) intake.status.store(kLoadStopped);
  intake.storeBlocks.store(intake.store->blockCount(), std::memory_order_relaxed);
}

DWORD WINAPI storeIntakeThreadProc(LPVOID) {
  for (;;) {
    IntakeBlock* block;
    {
      std::unique_lock<std::mutex> hold(intake.lock);
      intake.changed.wait(hold, [] { return intake.queueCount > 0 || intake.closing; });
      if (intake.queueCount == 0) break;
      block = intake.queue[intake.queueHead];
    }
    // After a full store nothing more is stored: the walk would have stopped at that line.
    if (intake.status.load() != kLoadStopped) storeIntakeBlock(block);
    {
      std::lock_guard<std::mutex> hold(intake.lock);
      intake.queueHead = (intake.queueHead + 1) % kIntakeBlocks;
      --intake.queueCount;
      block->used = 0;
      intake.freeBlocks[intake.freeCount++] = block;
    }
    intake.changed.notify_all();
  }
  return 0;
}

// The store's answer as the walk sees it: a full store stops the load (what was stored stays),
// a failure is answered once.
int intakeAnswer() {
  int status = intake.status.load();
  if (status == kLoadStopped) {
    if (!intake.fullReported) {
      // Once, like the store's own answer: later paths of the worker are not stopped again.
      intake.fullReported = true;
      if (!loadCounters.loadStopped) {
        loadCounters.loadStopped = true;
        loadCounters.stopTick = intake.fullTick.load();
      }
      loadCounters.files = intake.takenFiles.load();
      loadCounters.lines = intake.takenLines.load();
      stopWalkKeepFills();
      stopRequest.store(1);
    }
    return kLoadStopped;
  }
  if (status != 0) {
    int expected = status;
    intake.status.compare_exchange_strong(expected, 0);
  }
  return status;
}

// Hands the filling block to the intake thread and takes a free one; with wholeQueue, waits
// until the store has taken every queued line. The store's answer.
int handOverIntakeBlock(bool wholeQueue) {
  IntakeBlock* block = intake.filling;
  block->megabytes = static_cast<uint32_t>(currentToolOptions.bytesDone / 1000000);
  {
    std::unique_lock<std::mutex> hold(intake.lock);
    if (block->used > 0) {
      intake.queue[(intake.queueHead + intake.queueCount) % kIntakeBlocks] = block;
      ++intake.queueCount;
      intake.filling = nullptr;
      intake.changed.notify_all();
    }
    if (wholeQueue) intake.changed.wait(hold, [] { return intake.queueCount == 0; });
    if (!intake.filling) {
      intake.changed.wait(hold, [] { return intake.freeCount > 0; });
      intake.filling = intake.freeBlocks[--intake.freeCount];
    }
  }
  return intakeAnswer();
}

// While the store has nothing to do, the lines the walk has written are handed over and waited
// for, so that the progress rows of a slow load count what it has stored so far (*caughtUp);
// while it is busy its counts are those of the block it is taking. The store's answer.
int catchUpIntake(bool* caughtUp) {
  *caughtUp = false;
  {
    std::lock_guard<std::mutex> hold(intake.lock);
    if (intake.queueCount > 0) return 0;
  }
  int rc = 0;
  if (intake.filling && intake.filling->used > 0) rc = handOverIntakeBlock(true);
  *caughtUp = rc == 0;
  return rc;
}

// Room for one more stored line in the filling block (handing it over when full): the place to
// write it, or none with *rc set when the store has stopped the load.
char* intakeSlot(int* rc) {
  *rc = 0;
  if (intake.filling->used + kIntakeRecordMax > intake.blockBytes) {
    *rc = handOverIntakeBlock(false);
    if (*rc == kLoadStopped) return nullptr;
  } else if (intake.status.load(std::memory_order_relaxed) == kLoadStopped) {
    // A full store stops the walk at its next line, not only at the next hand-over.
    *rc = intakeAnswer();
    return nullptr;
  }
  // The first line of a new file carries its size, so that its text is made big enough at once.
  intake.hintBytes = 0;
  if (walkState.currentFile != intake.hintFile) {
    intake.hintFile = walkState.currentFile;
    if (walkState.currentFile && walkState.currentFile->statStatus() != 0 && walkState.currentFile->hasSize()) {
      intake.hintBytes = walkState.currentFile->getSize();
    }
  }
  return intake.filling->bytes + intake.filling->used + kIntakeHead + (intake.hintBytes > 0 ? kIntakeHint : 0);
}

void commitIntakeSlot(int length) {
  IntakeBlock* block = intake.filling;
  char* at = block->bytes + block->used;
  uint32_t head[3] = {static_cast<uint32_t>(length), static_cast<uint32_t>(scanStat.numberOfFiles()),
                      static_cast<uint32_t>(currentToolOptions.snapLines)};
  int used = kIntakeHead;
  if (intake.hintBytes > 0) {
    head[0] |= kHintFollows;
    std::memcpy(at + kIntakeHead, &intake.hintBytes, kIntakeHint);
    used += kIntakeHint;
  }
  std::memcpy(at, head, kIntakeHead);
  block->used += used + length + 1;
}

// The stored form of a snap line into m: cut, a final CR made a blank, else a blank at the
// end, then the line end. Its length.
int storedForm(char* m, const char* text, int length, bool addLineEnd) {
  int n = length < kCutLine ? length : kCutLine;
  bytescan::copyBytes(m, text, n);
  if (n > 0 && m[n - 1] == '\r') {
    m[n - 1] = ' ';
  } else if (n > 0 && m[n - 1] == '\n') {
    m[n - 1] = ' ';
    m[n++] = '\n';
  } else {
    m[n++] = ' ';
  }
  if (addLineEnd) m[n++] = '\n';
  m[n] = 0;
  return n;
}

}  // namespace

bool fastLoadOn() { return config.fastLoad != 0; }
int32_t fixedTabSize() { return startSwitches.fixedTabSize; }

int32_t initialTabSize() { return fixedTabSize() > 0 ? fixedTabSize() : 3; }

int32_t tabSizeAfterLoad(int32_t current) { return fixedTabSize() > 0 ? current : tabGuess.result(); }

// Load show.

LoadShow::LoadShow() {
  std::memset(text, ' ', kSize);
  text[kSize] = 0;
}

void LoadShow::restart() {
  fillPos = 0;
  skipLines = 2;
  room.store(true, std::memory_order_relaxed);
}

void LoadShow::add(const char* piece, int length) {
  if (fillPos >= kSize - 1) {
    room.store(false, std::memory_order_relaxed);
    return;
  }
  if (skipLines > 0) {
    --skipLines;
    return;
  }
  if (length < 0) length = static_cast<int>(std::strlen(piece));
  int pos = fillPos;
  bool inSpace = pos > 0 && text[pos - 1] == ' ';
  for (int i = 0; i < length && pos < kSize - 1; ++i) {
    unsigned char c = static_cast<unsigned char>(piece[i]);
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
      if (!inSpace) text[pos++] = ' ';
      inSpace = true;
    } else if (c >= 32 && c != 127) {
      text[pos++] = static_cast<char>(c);
      inSpace = false;
    }
  }
  fillPos = pos;
  if (fillPos >= kSize - 1) room.store(false, std::memory_order_relaxed);
}

const char* LoadShow::rowText(int width, int* row) const {
  if (width <= 0 || static_cast<int64_t>(*row) * (width + 1) > kSize) {
    *row = 0;
    return text;
  }
  return text + static_cast<int64_t>(*row) * width;
}

int64_t LoadShow::elapsedMs() const { return getTickMs() - static_cast<int64_t>(startTick); }

// Tab guess.

TabGuess::TabGuess() = default;

void TabGuess::addLine(const char* line) {
  if (lineTotal >= kLineLimit) return;
  int n = 0;
  while (n < 60 && line[n] == ' ') ++n;
  if (places.empty()) {
    addIndent(n);
    return;
  }
  // Behind a held place: the line waits (beyond the limit it would not be counted anyway).
  if (static_cast<int64_t>(lineTotal) + waitingLines >= static_cast<int64_t>(kLineLimit)) return;
  if (places.back().held) places.emplace_back();
  places.back().ready = true;
  places.back().indents.push_back(static_cast<uint8_t>(n));
  ++waitingLines;
}

int64_t TabGuess::holdPlace() {
  Place place;
  place.held = true;
  places.push_back(std::move(place));
  return firstPlace + static_cast<int64_t>(places.size()) - 1;
}

void TabGuess::fillPlace(int64_t place, std::vector<uint8_t>&& indents) {
  int64_t k = place - firstPlace;
  if (k < 0 || k >= static_cast<int64_t>(places.size())) return;
  Place& p = places[static_cast<size_t>(k)];
  p.indents = std::move(indents);
  p.ready = true;
  waitingLines += static_cast<int64_t>(p.indents.size());
  countReadyPlaces();
}

void TabGuess::countReadyPlaces() {
  while (!places.empty() && places.front().ready) {
    Place& p = places.front();
    for (uint8_t n : p.indents) addIndent(n);
    waitingLines -= static_cast<int64_t>(p.indents.size());
    places.pop_front();
    ++firstPlace;
  }
}

int64_t TabGuess::linesWanted() const {
  return lineTotal >= kLineLimit ? 0 : static_cast<int64_t>(kLineLimit - lineTotal);
}

void TabGuess::addIndent(int n) {
  if (lineTotal >= kLineLimit) return;
  ++lineTotal;
  ++indentCount[n];
  if (n == 0) return;
  for (int d = 3; d <= 8; ++d) {
    if (n % d != 0) continue;
    int32_t& count = divisorCount[d - 3];
    ++count;
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
}

int32_t TabGuess::result() const {
  switch (best) {
    case 2: case 3: case 4: case 5: case 6: case 8: return best;
    default: return 3;
  }
}

void loadSpeedRow(char* out, int size, int indent, uint32_t lines, int64_t elapsedMs) {
  double km = 0, kmh = 0, miles = 0, mph = 0, mach = 0;
  loadSpeedStats(lines, elapsedMs, &km, &kmh, &miles, &mph, &mach);
  bool inMiles = KNConfig::getBool(ConfId::kShowMiles);
  int seconds = static_cast<int>(elapsedMs / 1000);
  double distance = inMiles ? miles : km;
  const char* unit = inMiles ? "miles" : "km";
  if (mach >= 1.0) {
    std::snprintf(out, static_cast<size_t>(size), "%*s%.1f %s, %d seconds, mach %.1f", indent, "", distance,
                  unit, seconds, mach);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%*s%.1f %s, %d seconds, %.0f %s", indent, "", distance, unit,
                  seconds, inMiles ? mph : kmh, inMiles ? "mph" : "kmh");
  }
}

// Hooks.

int onSnapLine(void* context, const char* text, int length, bool addLineEnd) {
  StoreLoad* load = static_cast<StoreLoad*>(context);
  if (load->observer) load->observer(text);
  if (stopRequest.load()) return kLoadStopped;
  if (length <= 0) length = static_cast<int>(std::strlen(text));
  if (fixedTabSize() == 0) tabGuess.addLine(text);

  switch (load->snapHeaderState) {
    case 1:
      load->snapHeaderState = 0;
      if (!isSnapfileHeader(text)) {
        int rc = onSnapLine(context, kDefaultSnapHeader, 0, true);
        if (rc != 0) return rc;
      }
      break;
    case 2:
      if (isSnapfileHeader(text)) {
        load->snapHeaderState = 3;
        return 0;
      }
      load->snapHeaderState = 0;
      break;
    case 3:
      if (!hasPrintable(text, length)) return 0;
      load->snapHeaderState = 0;
      break;
    default:
      break;
  }

  int rc;
  if (intake.running && !intakeBypassed) {
    char* m = intakeSlot(&rc);
    if (!m) return rc;
    commitIntakeSlot(storedForm(m, text, length, addLineEnd));
  } else if (load->loadTarget) {
    char* m = loadCounters.messageText;
    int n = storedForm(m, text, length, addLineEnd);
    rc = load->loadTarget->addSnapLine(m, true, n);
    if (rc == kLoadStopped) {
      if (intakeBypassed) stopWalkKeepFills();
      // A full store ends the load like a stop: what was stored stays.
      loadCounters.loadStopped = true;
      loadCounters.stopTick = static_cast<uint64_t>(getTickMs());
      stopRequest.store(1);
    }
  } else if (load->reloadTarget) {
    char* m = loadCounters.messageText;
    rc = load->reloadTarget->addText(m, true, storedForm(m, text, length, addLineEnd));
  } else {
    logError(0, "missing load target");
    return kLoadStopped;
  }
  if (loadShowOn && loadShow.hasRoom()) {
    std::lock_guard<std::mutex> hold(progressLock);
    loadShow.add(text, length);
  }
  pumpFromHook(load);
  return rc;
}

namespace {
bool inFillWait = false;  // the walk thread waits for its fill workers

// While the walk thread waits for its fills: the progress of what they have filled so far.
void fillWaitTick(void* context) {
  int64_t lines = 0, bytes = 0;
  pendingFillCounts(&lines, &bytes);
  const ToolOptions& o = currentToolOptions;
  (void)onLoadProgress(context, nullptr, static_cast<uint32_t>(scanStat.numberOfFiles()),
                       static_cast<uint32_t>(o.snapLines + lines),
                       static_cast<uint32_t>((o.bytesDone + bytes) / 1000000),
                       static_cast<uint32_t>(scanStat.numberOfSkipped()), scanStat.skippedExtensions());
}

// Takes over the fills that have ended (with wait, every fill). True when one was taken over.
bool takeOverFills(void* context, bool wait) {
  if (inFillWait || !plainFillsPending()) return false;
  inFillWait = true;
  bool any = collectPlainFills();
  // Waiting for every fill: the progress of what they have filled about every 100 ms.
  while (wait && plainFillsPending()) {
    any = collectPlainFills(100) || any;
    if (context && plainFillsPending()) fillWaitTick(context);
  }
  inFillWait = false;
  if (any && intake.status.load() != kLoadStopped) {
    // The rows count what the store has taken: the fills are in it.
    const ToolOptions& o = currentToolOptions;
    intake.takenFiles.store(static_cast<uint32_t>(scanStat.numberOfFiles()), std::memory_order_relaxed);
    intake.takenLines.store(static_cast<uint32_t>(o.snapLines), std::memory_order_relaxed);
    intake.takenMegabytes.store(static_cast<uint32_t>(o.bytesDone / 1000000), std::memory_order_relaxed);
  }
  return any;
}
}  // namespace

int onLoadProgress(void* context, Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes,
                   uint32_t skipped, const char* skippedKinds) {
  StoreLoad* load = static_cast<StoreLoad*>(context);
  TextStore* loadTarget = load->loadTarget;
  // The final report of a walk counts every fill; the others what has ended so far.
  if (takeOverFills(context, file == nullptr)) {
    const ToolOptions& o = currentToolOptions;
    files = static_cast<uint32_t>(scanStat.numberOfFiles());
    lines = static_cast<uint32_t>(o.snapLines);
    megabytes = static_cast<uint32_t>(o.bytesDone / 1000000);
  }
  if (!inFillWait && plainFillsPending()) {
    // A file handed to a fill worker counts for the load limit at once, as the stream's would.
    int64_t pendingLines = 0, pendingBytes = 0;
    pendingFillCounts(&pendingLines, &pendingBytes);
    megabytes = static_cast<uint32_t>((currentToolOptions.bytesDone + pendingBytes) / 1000000);
  }
  loadCounters.files = files;
  loadCounters.lines = lines;
  if (load->quietProgress) return 0;
  if (stopRequest.load()) return kLoadStopped;
  uint32_t shownFiles = files;
  uint32_t shownLines = lines;
  uint32_t shownMegabytes = megabytes;
  int storeBlocks = 0;
  if (intake.running) {
    if (intake.fullReported) {
      // The load ended at the line the store found full: the counts stay those of that line.
      loadCounters.files = intake.takenFiles.load();
      loadCounters.lines = intake.takenLines.load();
    }
    // The rows count what the store has taken; the store itself belongs to the intake thread.
    shownFiles = intake.takenFiles.load(std::memory_order_relaxed);
    shownLines = intake.takenLines.load(std::memory_order_relaxed);
    shownMegabytes = intake.takenMegabytes.load(std::memory_order_relaxed);
    storeBlocks = intake.storeBlocks.load(std::memory_order_relaxed);
  } else if (loadTarget) {
    storeBlocks = loadTarget->blockCount();
  }
  if (files == 0 && lines > 10000 && loadTarget) shownFiles = static_cast<uint32_t>(storeBlocks);

  bool worker = loaderThreadActive();
  // The walk's last report (no file) is shown whenever it comes: the rows end with the counts
  // of the whole load.
  bool due = loadTimers.progress.isDue();
  if (!file) due = true;
  if (due) {
    if (intake.running && !intake.fullReported) {
      bool caughtUp = false;
      if (catchUpIntake(&caughtUp) == kLoadStopped) return kLoadStopped;
      if (caughtUp) {
        // The store has taken every line the walk wrote, and the files handed to the fills are
        // kept whole: the walk's counts with what the fills have filled so far.
        int64_t pendingLines = 0, pendingBytes = 0;
        if (!inFillWait && plainFillsPending()) pendingFillCounts(&pendingLines, &pendingBytes);
        shownFiles = files;
        shownLines = static_cast<uint32_t>(lines + pendingLines);
        shownMegabytes = megabytes;
      } else {
        shownFiles = intake.takenFiles.load(std::memory_order_relaxed);
        shownLines = intake.takenLines.load(std::memory_order_relaxed);
        shownMegabytes = intake.takenMegabytes.load(std::memory_order_relaxed);
      }
      if (files == 0 && lines > 10000 && loadTarget)
        shownFiles = static_cast<uint32_t>(intake.storeBlocks.load(std::memory_order_relaxed));
    }
    bool shown = false;
    {
      std::lock_guard<std::mutex> hold(progressLock);
      if (walkProgress.wanted) {
        keepWalkFigures(file, shownFiles, shownLines, shownMegabytes, skipped, skippedKinds);
        shown = true;
      }
    }
    if (shown && !worker && load->view.showProgress) load->view.showProgress(load->view.context, 2104);
  }
  if (!worker && load->view.dispatchMessages) load->view.dispatchMessages(load->view.context);
  return checkLoadLimit(megabytes);
}

int onLoadLine(void* context, const char* text, int length) {
  const StoreLoad* load = static_cast<const StoreLoad*>(context);
  if (stopRequest.load()) return kLoadStopped;
  if (loadShowOn && loadShow.hasRoom()) {
    std::lock_guard<std::mutex> hold(progressLock);
    loadShow.add(text, length > 0 ? length : -1);
  }
  pumpFromHook(load);
  return 0;
}

int onLoadFile(void* context, Coi* file, const char* header, const char* path, int32_t* lines,
               int64_t* bytes, bool* taken) {
  (void)file;
  (void)header;  // the fast load writes its own record start
  *taken = true;
  StoreLoad* load = static_cast<StoreLoad*>(context);
  TextStore* loadTarget = load->loadTarget;
  TextBlock* reloadTarget = load->reloadTarget;
  if (stopRequest.load()) return kLoadStopped;
  if (load->snapHeaderState != 0) {
    // Through the header rules: a new load gets the default header, an append drops it.
    int rc = onSnapLine(context, kDefaultSnapHeader, 0, true);
    load->snapHeaderState = 0;
    if (rc != 0) return rc;
  }
  int64_t lineCount = 0, size = 0;
  int rc;
  if (loadTarget) {
    rc = loadTarget->addFile(path, &lineCount, &size);
  } else if (reloadTarget) {
    rc = reloadTarget->loadFile(path, 0);
    lineCount = reloadTarget->lineCount;
    size = reloadTarget->used;
  } else {
    logError(0, "missing load target");
    return kLoadStopped;
  }
  pumpFromHook(load);
  if (lines) *lines = static_cast<int32_t>(lineCount);
  if (bytes) *bytes = size;
  return rc;
}


int onPlainText(void* context, Coi* file, const char* header, const char* name, int32_t* lines,
                int64_t* bytes, bool* taken) {
  StoreLoad* load = static_cast<StoreLoad*>(context);
  *taken = false;
  *lines = 0;  // the fill adds its counts when it ends
  *bytes = 0;
  TextStore* store = load->loadTarget;
  if (!intake.running || load->observer || !store || load->reloadTarget) return 0;
  if (currentToolOptions.wrapWidth > 0) return 0;  // wrapped lines are the stream's
  if (file->isNet() || file->isOfficeEntry() || file->isZipEntry() || file->utf16Kind() != 0 ||
      file->hasContent())
    return 0;
  // The store is the walk thread's once the intake has taken what waits.
  int rc = handOverIntakeBlock(true);
  if (rc != 0) {
    *taken = true;
    return rc;
  }
  // The record must open a text of its own, as it does under the record prefix of a snapshot.
  bool ownText = store->blockCount() == 0
                     ? load->snapHeaderState == 1
                     : std::strcmp(store->prefixText(), kRecordPrefix) == 0 && !store->nameOnPrefixLine;
  if (!ownText) return 0;
  // The handle the binary probe read the file's first bytes through, else a new one.
  HANDLE handle = static_cast<HANDLE>(file->takeProbeHandle());
  if (!handle) handle = openForSharedReading(file->name());
  if (handle == INVALID_HANDLE_VALUE) return 0;
  *taken = true;
  int64_t size = file->getSize();
  if (size > 0) store->expectTextBytes(size);
  intakeBypassed = true;
  rc = onSnapLine(load, header, 0, true);
  if (rc == 0) rc = onSnapLine(load, name, 0, true);
  intakeBypassed = false;
  TextBlock* block = store->blockAt(store->lastBlockIndex());
  if (rc != 0 || !block->isOpen() || block->lineCount < 2) {
    CloseHandle(handle);
    return rc;
  }
  if (intake.status.load() != kLoadStopped) {
    intake.storeBlocks.store(store->blockCount(), std::memory_order_relaxed);
  }
  rc = startPlainFill(block, handle, name, size);
  if (rc != 0) return rc;
  // The walk hands files over faster than progress reports come: the load limit is asked
  // with each file, which counts by its size at once.
  int64_t pendingLines = 0, pendingBytes = 0;
  pendingFillCounts(&pendingLines, &pendingBytes);
  return checkLoadLimit(static_cast<uint32_t>((currentToolOptions.bytesDone + pendingBytes) / 1000000));
}

int onLoadAccept(void* context, const char* path) {
  (void)context;
  (void)path;
  return 0;
}

// Counters and summary.

void noteLoadStart(int mode) {
  std::lock_guard<std::mutex> hold(progressLock);
  loadShow.mode = mode;
  loadShow.startTick = static_cast<uint64_t>(getTickMs());
}

void resetLoadCounters(int mode) {
  LoadCounters& c = loadCounters;
  c.files = 0;
  c.lines = 0;
  // The question is asked once per load, so a YES of an earlier load does not carry over.
  c.limitConfirmed = false;
  c.loadStopped = false;
  c.stopTick = 0;
  c.secondsShown = 0;
  resetBytesDone();
  c.messageText[0] = 0;
  {
    // The view's path rows start afresh with the load's first figures.
    std::lock_guard<std::mutex> hold(progressLock);
    walkProgress.figures.loadStart = true;
  }
  c.startTick = static_cast<uint64_t>(getTickMs());
  loadShowOn = KNConfig::getBool(ConfId::kLoadShow);
  resetScanStat();
  resetTransferStats();
  noteLoadStart(mode);
}

void resetLoadTimers() {
  loadTimers.progress.setInterval(100);
  loadTimers.repaint.setInterval(250);
  loadTimers.waitPump.setInterval(500);
  loadTimers.hookPump.setInterval(500);
}

void countStoredTexts(const TextStore& store) {
  // A snapfile copied into one text counts a file for each of its records, as the walk did.
  int32_t added = store.lastBlockIndex() - loadCounters.textsBefore;
  if (added > 0 && static_cast<uint32_t>(added) > loadCounters.files)
    loadCounters.files = static_cast<uint32_t>(added);
}

void logLoadSummary() {
  const LoadCounters& c = loadCounters;
  uint64_t end = c.stopTick ? c.stopTick : static_cast<uint64_t>(getTickMs());
  uint64_t elapsed = end > c.startTick ? end - c.startTick : 0;
  char ms[32];
  std::snprintf(ms, sizeof ms, "%" PRIu64, elapsed);
  logMessage("loaded %lu files, %lu lines, %s msec.", static_cast<unsigned long>(c.files),
             static_cast<unsigned long>(c.lines), ms);
  if (KNConfig::getBool(ConfId::kShowSpeed)) {
    char speed[200];
    speedLogText(speed, sizeof speed, c.lines, static_cast<int64_t>(elapsed));
    logMessage("%s", speed);
  }
  logMessage("total %lu files, %lu lines, %lu mb.",
             static_cast<unsigned long>(textStore.lastBlockIndex()),
             static_cast<unsigned long>(textStore.textLineCount()),
             static_cast<unsigned long>(textStore.allocatedMb()));
  // Binary files are left out without a word each; the summary says how many and why.
  if (int skipped = scanStat.numberOfSkipped(); skipped > 0) {
    char kinds[32];
    copyString(kinds, scanStat.skippedExtensions(), sizeof kinds);
    for (size_t n = std::strlen(kinds); n > 0 && kinds[n - 1] == ' '; --n) kinds[n - 1] = 0;
    logMessage("[note] %ld binary files skipped (%s).", static_cast<long>(skipped), kinds);
  }
  // Counted since the last summary, so that the probe of a start-up argument, made before the
  // load's counters are reset, belongs to its load.
  int32_t utf16 = globalToolOptions.utf16FilesSeen - c.utf16Summarised;
  loadCounters.utf16Summarised = globalToolOptions.utf16FilesSeen;
  if (utf16 > 0 && !currentToolOptions.utf16Detect)
    logMessage("[note] %ld utf-16 files read as binary: set \"loadwchar yes\" to load them as text.",
               static_cast<long>(utf16));
  if (loadCounters.indentReportDue && !fastLoadOn() && tabGuess.lineCount() > 0) {
    loadCounters.indentReportDue = false;
    char count[32];
    std::snprintf(count, sizeof count, "%" PRIu64, tabGuess.lineCount() + 1);
    logMessage("[silent] indent scan over %s lines:", count);
    logMessage("[silent] 3=%ld 4=%ld 5=%ld 8=%ld", static_cast<long>(tabGuess.divisorCount[0]),
               static_cast<long>(tabGuess.divisorCount[1]), static_cast<long>(tabGuess.divisorCount[2]),
               static_cast<long>(tabGuess.divisorCount[5]));
  }
}

int checkLoadLimit(uint32_t megabytes) {
  LoadCounters& c = loadCounters;
  int32_t limit = config.safeLoadLimitMb;
  if (c.limitConfirmed || static_cast<int64_t>(megabytes) < limit) return 0;
  char text[sizeof questionText];
  std::snprintf(text, sizeof text,
                "safe load limit of %ld mbytes reached,\nfurther loading may cause memory swapping.\n\n"
                "click YES to continue, or NO to stop loading.\n\nto change the load limit permanently,\n"
                "set configuration file entry \"maxload\".\n\ndo you want to continue loading?",
                static_cast<long>(limit));
  // The walk waits for the answer, and so do the fills handed over: a No keeps what was loaded
  // when the question came, a Yes goes on from there.
  holdFills(true);
  int answer;
  if (onUserInterfaceThread() || !loaderThreadActive()) {
    answer = engineNotifications.messageBox(text, "LOAD LIMIT REACHED", MB_YESNO);
  } else {
    // No user interface on the worker: the user-interface thread asks in its wait loop.
    std::unique_lock<std::mutex> hold(questionLock);
    copyString(questionText, text, sizeof questionText);
    questionPending = true;
    questionAnswered.wait(hold, [] { return !questionPending; });
    answer = questionAnswer;
  }
  if (answer == IDYES) {
    holdFills(false);
    c.limitConfirmed = true;
    return 0;
  }
  c.stopTick = static_cast<uint64_t>(getTickMs());
  c.loadStopped = true;
  // The stop ends every fill where it was held, the files counted in full by the question too.
  stopRequest.store(1);
  holdFills(false);
  return kLoadStopped;
}

bool answerPendingLoadQuestion() {
  char text[sizeof questionText];
  {
    std::lock_guard<std::mutex> hold(questionLock);
    if (!questionPending) return false;
    copyString(text, questionText, sizeof text);
  }
  int answer = engineNotifications.messageBox(text, "LOAD LIMIT REACHED", MB_YESNO);
  {
    std::lock_guard<std::mutex> hold(questionLock);
    questionAnswer = answer;
    questionPending = false;
  }
  questionAnswered.notify_all();
  return true;
}

void noteUserInterfaceThread() { userInterfaceThread.store(GetCurrentThreadId()); }

void countLoadedFile() { ++loadedFileCount; }

void installLoadHooks(StoreLoad* load, TextStore* store, bool append) {
  load->loadTarget = store;
  load->reloadTarget = nullptr;
  load->quietProgress = false;
  load->observer = nullptr;
  WalkSink& sink = load->sink;
  sink = WalkSink{};
  sink.context = load;
  sink.accept = append ? onLoadAccept : nullptr;
  sink.snapOutput = onSnapLine;
  sink.rawLine = onLoadLine;
  sink.progress = onLoadProgress;
  sink.content = fastLoadOn() ? onLoadFile : onPlainText;
  sink.copySnapfiles = false;
  stopRequest.store(0);
  walkState.walkRefused = 0;
  resetLoadTimers();
  resetLoadCounters(0);
  loadCounters.textsBefore = store ? store->lastBlockIndex() : 0;
}

void removeLoadHooks(StoreLoad* load) {
  load->loadTarget = nullptr;
  load->reloadTarget = nullptr;
}

// The walk's progress figures.

void setWalkFiguresWanted(bool wanted) {
  std::lock_guard<std::mutex> hold(progressLock);
  walkProgress.wanted = wanted;
}

void walkCountsText(const LoadFigures& figures, char* out, int size) {
  if (size <= 0) return;
  if (figures.lines > 0) {
    int n = std::snprintf(out, static_cast<size_t>(size), "          loading %lu files, %lu lines, %lu mb.",
                          static_cast<unsigned long>(figures.files),
                          static_cast<unsigned long>(figures.lines),
                          static_cast<unsigned long>(figures.megabytes));
    if (figures.skipped > 0 && n > 0 && n < size) {
      std::snprintf(out + n, static_cast<size_t>(size - n), "     %ld binary files skipped (%s).",
                    static_cast<long>(figures.skipped), figures.skippedKinds);
    }
  } else {
    std::snprintf(out, static_cast<size_t>(size), "          loading %lu files, %lu mb.",
                  static_cast<unsigned long>(figures.files),
                  static_cast<unsigned long>(figures.megabytes));
  }
}

void takeWalkFigures(void (*put)(void* context, const LoadFigures& figures), void* context) {
  std::lock_guard<std::mutex> hold(progressLock);
  if (!walkProgress.fresh) return;
  LoadFigures& f = walkProgress.figures;
  put(context, f);
  f.loadStart = false;
  f.newSecond = false;
  f.stepCount = 0;
  walkProgress.fresh = false;
}

bool loadShowActive() { return loadShowOn; }

// Store intake.

bool startStoreIntake(StoreLoad* load) {
  TextStore* loadTarget = load ? load->loadTarget : nullptr;
  if (intake.running || !loadTarget || fastLoadOn()) return false;
  for (IntakeBlock& block : intake.blocks) {
    if (!block.bytes) block.bytes = static_cast<char*>(std::malloc(static_cast<size_t>(intake.blockBytes)));
    if (!block.bytes) return false;
    block.used = 0;
  }
  intake.store = loadTarget;
  intake.load = load;
  intake.filling = &intake.blocks[0];
  intake.freeCount = 0;
  for (int i = 1; i < kIntakeBlocks; ++i) intake.freeBlocks[intake.freeCount++] = &intake.blocks[i];
  intake.queueHead = intake.queueCount = 0;
  intake.closing = false;
  intake.status.store(0);
  intake.fullTick.store(0);
  intake.fullReported = false;
  intake.hintFile = nullptr;
  intake.hintBytes = 0;
  intake.takenFiles.store(0);
  intake.takenLines.store(0);
  intake.takenMegabytes.store(0);
  intake.storeBlocks.store(loadTarget->blockCount());
  intake.thread = CreateThread(nullptr, 0, storeIntakeThreadProc, nullptr, 0, nullptr);
  if (!intake.thread) return false;
  intake.running = true;
  return true;
}

int drainStoreIntake() {
  if (!intake.running) return 0;
  int rc = handOverIntakeBlock(true);
  // The load ends only when every fill has ended; the counts are then those of the stream.
  if (takeOverFills(intake.load, true) && !intake.fullReported) {
    loadCounters.files = static_cast<uint32_t>(scanStat.numberOfFiles());
    loadCounters.lines = static_cast<uint32_t>(currentToolOptions.snapLines);
  }
  return rc;
}

int stopStoreIntake() {
  if (!intake.running) return 0;
  int rc = drainStoreIntake();
  endFillWorkers();
  {
    std::lock_guard<std::mutex> hold(intake.lock);
    intake.closing = true;
  }
  intake.changed.notify_all();
  WaitForSingleObject(intake.thread, INFINITE);
  CloseHandle(intake.thread);
  intake.thread = nullptr;
  intake.running = false;
  intake.store = nullptr;
  intake.load = nullptr;
  for (IntakeBlock& block : intake.blocks) {
    std::free(block.bytes);
    block.bytes = nullptr;
  }
  intake.filling = nullptr;
  return rc;
}

void setStoreIntakeBlockBytes(int bytes) {
  if (intake.running) return;
  int least = 2 * kIntakeRecordMax;
  intake.blockBytes = bytes <= 0 ? kIntakeBlockBytes : (bytes < least ? least : bytes);
}
