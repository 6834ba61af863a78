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

LoadRunState loadRunState;
LoadDisplay loadDisplay;

namespace {

constexpr int kCutLine = 4096;    // a snap line is cut here

bool onUserInterfaceThread() {
  DWORD ui = loaderWorker.userInterfaceThread.load();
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

// Keeps the figures of one progress step for the view (the display's lock held): the counts, the
// speed figures when a new second of the load began, the roots and filters of a walk over two
// roots or more, and the file being snapped.
void keepWalkFigures(StoreLoad* load, Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes,
                     uint32_t skipped, const char* skippedKinds) {
  LoadCounters& counters = load->counters;
  WalkProgress& walkProgress = load->display->walk;
  LoadFigures& f = walkProgress.figures;
  f.kind = loadfigures::kWalk;
  f.files = static_cast<int32_t>(files);
  f.lines = lines;
  f.megabytes = megabytes;
  f.skipped = skipped;
  copyString(f.skippedKinds, skippedKinds ? skippedKinds : "", sizeof f.skippedKinds);

  int64_t elapsed = getTickMs() - static_cast<int64_t>(counters.startTick);
  int32_t second = static_cast<int32_t>(elapsed / 1000);
  if (second != counters.secondsShown) {
    counters.secondsShown = second;
    f.newSecond = true;
    f.speedLines = counters.lines;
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
void pumpFromHook(StoreLoad* load) {
  if (load->view.dispatchMessages && !loaderThreadActive() && load->timers.hookPump.isDue()) {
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
constexpr int kIntakeBlocks = StoreIntake::kBlocks;
constexpr int kIntakeBlockBytes = StoreIntake::kBlockBytes;
constexpr int kIntakeHead = 12;                                 // length, files, lines
constexpr int kIntakeHint = 8;                                  // the file size of a new file
constexpr int kIntakeRecordMax = kIntakeHead + kIntakeHint + kCutLine + 3 + 1;  // text, blank, LFs, NUL
constexpr uint32_t kHintFollows = 0x80000000u;                  // length bit: a file size follows

// Feeds one block to the store (intake thread). After a full store nothing more is stored, as
// the walk would have been stopped at that line.
void storeIntakeBlock(StoreIntake& intake, IntakeBlock* block) {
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

// The thread's parameter is the intake it serves.
DWORD WINAPI storeIntakeThreadProc(LPVOID parameter) {
  StoreIntake& intake = *static_cast<StoreIntake*>(parameter);
  for (;;) {
    IntakeBlock* block;
    {
      std::unique_lock<std::mutex> hold(intake.lock);
      intake.changed.wait(hold, [&intake] { return intake.queueCount > 0 || intake.closing; });
      if (intake.queueCount == 0) break;
      block = intake.queue[intake.queueHead];
    }
    // After a full store nothing more is stored: the walk would have stopped at that line.
    if (intake.status.load() != kLoadStopped) storeIntakeBlock(intake, block);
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
int intakeAnswer(StoreLoad& load) {
  StoreIntake& intake = load.intake;
  LoadCounters& counters = load.counters;
  int status = intake.status.load();
  if (status == kLoadStopped) {
    if (!intake.fullReported) {
      // Once, like the store's own answer: later paths of the worker are not stopped again.
      intake.fullReported = true;
      if (!counters.loadStopped) {
        counters.loadStopped = true;
        counters.stopTick = intake.fullTick.load();
      }
      counters.files = intake.takenFiles.load();
      counters.lines = intake.takenLines.load();
      stopWalkKeepFills();
      engine.stopRequest.store(1);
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
int handOverIntakeBlock(StoreLoad& load, bool wholeQueue) {
  StoreIntake& intake = load.intake;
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
    if (wholeQueue) intake.changed.wait(hold, [&intake] { return intake.queueCount == 0; });
    if (!intake.filling) {
      intake.changed.wait(hold, [&intake] { return intake.freeCount > 0; });
      intake.filling = intake.freeBlocks[--intake.freeCount];
    }
  }
  return intakeAnswer(load);
}

// While the store has nothing to do, the lines the walk has written are handed over and waited
// for, so that the progress rows of a slow load count what it has stored so far (*caughtUp);
// while it is busy its counts are those of the block it is taking. The store's answer.
int catchUpIntake(StoreLoad& load, bool* caughtUp) {
  StoreIntake& intake = load.intake;
  *caughtUp = false;
  {
    std::lock_guard<std::mutex> hold(intake.lock);
    if (intake.queueCount > 0) return 0;
  }
  int rc = 0;
  if (intake.filling && intake.filling->used > 0) rc = handOverIntakeBlock(load, true);
  *caughtUp = rc == 0;
  return rc;
}

// Room for one more stored line in the filling block (handing it over when full): the place to
// write it, or none with *rc set when the store has stopped the load.
char* intakeSlot(StoreLoad& load, int* rc) {
  StoreIntake& intake = load.intake;
  *rc = 0;
  if (intake.filling->used + kIntakeRecordMax > intake.blockBytes) {
    *rc = handOverIntakeBlock(load, false);
    if (*rc == kLoadStopped) return nullptr;
  } else if (intake.status.load(std::memory_order_relaxed) == kLoadStopped) {
    // A full store stops the walk at its next line, not only at the next hand-over.
    *rc = intakeAnswer(load);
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

void commitIntakeSlot(StoreIntake& intake, int length) {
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

int32_t tabSizeAfterLoad(int32_t current) {
  return fixedTabSize() > 0 ? current : loadRunState.tabGuess.result();
}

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
  if (engine.stopRequest.load()) return kLoadStopped;
  if (length <= 0) length = static_cast<int>(std::strlen(text));
  if (fixedTabSize() == 0) load->tabGuess->addLine(text);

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
  StoreIntake& intake = load->intake;
  if (intake.running && !intake.bypassed) {
    char* m = intakeSlot(*load, &rc);
    if (!m) return rc;
    commitIntakeSlot(intake, storedForm(m, text, length, addLineEnd));
  } else if (load->loadTarget) {
    char* m = load->counters.messageText;
    int n = storedForm(m, text, length, addLineEnd);
    rc = load->loadTarget->addSnapLine(m, true, n);
    if (rc == kLoadStopped) {
      if (intake.bypassed) stopWalkKeepFills();
      // A full store ends the load like a stop: what was stored stays.
      load->counters.loadStopped = true;
      load->counters.stopTick = static_cast<uint64_t>(getTickMs());
      engine.stopRequest.store(1);
    }
  } else if (load->reloadTarget) {
    char* m = load->counters.messageText;
    rc = load->reloadTarget->addText(m, true, storedForm(m, text, length, addLineEnd));
  } else {
    logError(0, "missing load target");
    return kLoadStopped;
  }
  LoadDisplay& display = *load->display;
  if (display.showOn && display.show.hasRoom()) {
    std::lock_guard<std::mutex> hold(display.lock);
    display.show.add(text, length);
  }
  pumpFromHook(load);
  return rc;
}

namespace {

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
bool takeOverFills(StoreLoad* load, bool wait) {
  StoreIntake& intake = load->intake;
  if (intake.inFillWait || !plainFillsPending()) return false;
  intake.inFillWait = true;
  bool any = collectPlainFills();
  // Waiting for every fill: the progress of what they have filled about every 100 ms.
  while (wait && plainFillsPending()) {
    any = collectPlainFills(100) || any;
    if (plainFillsPending()) fillWaitTick(load);
  }
  intake.inFillWait = false;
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
  StoreIntake& intake = load->intake;
  LoadCounters& counters = load->counters;
  // The final report of a walk counts every fill; the others what has ended so far.
  if (takeOverFills(load, file == nullptr)) {
    const ToolOptions& o = currentToolOptions;
    files = static_cast<uint32_t>(scanStat.numberOfFiles());
    lines = static_cast<uint32_t>(o.snapLines);
    megabytes = static_cast<uint32_t>(o.bytesDone / 1000000);
  }
  if (!intake.inFillWait && plainFillsPending()) {
    // A file handed to a fill worker counts for the load limit at once, as the stream's would.
    int64_t pendingLines = 0, pendingBytes = 0;
    pendingFillCounts(&pendingLines, &pendingBytes);
    megabytes = static_cast<uint32_t>((currentToolOptions.bytesDone + pendingBytes) / 1000000);
  }
  counters.files = files;
  counters.lines = lines;
  if (load->quietProgress) return 0;
  if (engine.stopRequest.load()) return kLoadStopped;
  uint32_t shownFiles = files;
  uint32_t shownLines = lines;
  uint32_t shownMegabytes = megabytes;
  int storeBlocks = 0;
  if (intake.running) {
    if (intake.fullReported) {
      // The load ended at the line the store found full: the counts stay those of that line.
      counters.files = intake.takenFiles.load();
      counters.lines = intake.takenLines.load();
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
  bool due = load->timers.progress.isDue();
  if (!file) due = true;
  if (due) {
    if (intake.running && !intake.fullReported) {
      bool caughtUp = false;
      if (catchUpIntake(*load, &caughtUp) == kLoadStopped) return kLoadStopped;
      if (caughtUp) {
        // The store has taken every line the walk wrote, and the files handed to the fills are
        // kept whole: the walk's counts with what the fills have filled so far.
        int64_t pendingLines = 0, pendingBytes = 0;
        if (!intake.inFillWait && plainFillsPending()) pendingFillCounts(&pendingLines, &pendingBytes);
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
      std::lock_guard<std::mutex> hold(load->display->lock);
      if (load->display->walk.wanted) {
        keepWalkFigures(load, file, shownFiles, shownLines, shownMegabytes, skipped, skippedKinds);
        shown = true;
      }
    }
    if (shown && !worker && load->view.showProgress) load->view.showProgress(load->view.context, 2104);
  }
  if (!worker && load->view.dispatchMessages) load->view.dispatchMessages(load->view.context);
  return checkLoadLimit(load, megabytes);
}

int onLoadLine(void* context, const char* text, int length) {
  StoreLoad* load = static_cast<StoreLoad*>(context);
  if (engine.stopRequest.load()) return kLoadStopped;
  LoadDisplay& display = *load->display;
  if (display.showOn && display.show.hasRoom()) {
    std::lock_guard<std::mutex> hold(display.lock);
    display.show.add(text, length > 0 ? length : -1);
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
  if (engine.stopRequest.load()) return kLoadStopped;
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
  StoreIntake& intake = load->intake;
  if (!intake.running || load->observer || !store || load->reloadTarget) return 0;
  if (currentToolOptions.wrapWidth > 0) return 0;  // wrapped lines are the stream's
  if (file->isNet() || file->isOfficeEntry() || file->isZipEntry() || file->utf16Kind() != 0 ||
      file->hasContent())
    return 0;
  // The store is the walk thread's once the intake has taken what waits.
  int rc = handOverIntakeBlock(*load, true);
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
  intake.bypassed = true;
  rc = onSnapLine(load, header, 0, true);
  if (rc == 0) rc = onSnapLine(load, name, 0, true);
  intake.bypassed = false;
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
  return checkLoadLimit(load, static_cast<uint32_t>((currentToolOptions.bytesDone + pendingBytes) / 1000000));
}

int onLoadAccept(void* context, const char* path) {
  (void)context;
  (void)path;
  return 0;
}

// Counters and summary.

void noteLoadStart(int mode) {
  std::lock_guard<std::mutex> hold(loadDisplay.lock);
  loadDisplay.show.mode = mode;
  loadDisplay.show.startTick = static_cast<uint64_t>(getTickMs());
}

void startLoadClock(int mode) {
  resetBytesDone();
  {
    // The view's path rows start afresh with the load's first figures.
    std::lock_guard<std::mutex> hold(loadDisplay.lock);
    loadDisplay.walk.figures.loadStart = true;
  }
  loadDisplay.startTick.store(static_cast<uint64_t>(getTickMs()));
  loadDisplay.showOn = KNConfig::getBool(ConfId::kLoadShow);
  resetScanStat();
  resetTransferStats();
  noteLoadStart(mode);
}

void resetLoadCounters(LoadCounters& c, int mode) {
  c.files = 0;
  c.lines = 0;
  // The question is asked once per load, so a YES of an earlier load does not carry over.
  c.limitConfirmed = false;
  c.loadStopped = false;
  c.stopTick = 0;
  c.secondsShown = 0;
  c.messageText[0] = 0;
  startLoadClock(mode);
  c.startTick = loadDisplay.startTick.load();
}

void resetLoadTimers(LoadTimers& timers) {
  timers.progress.setInterval(100);
  timers.repaint.setInterval(250);
  timers.waitPump.setInterval(500);
  timers.hookPump.setInterval(500);
}

void countStoredTexts(LoadCounters& counters, const TextStore& store) {
  // A snapfile copied into one text counts a file for each of its records, as the walk did.
  int32_t added = store.lastBlockIndex() - counters.textsBefore;
  if (added > 0 && static_cast<uint32_t>(added) > counters.files)
    counters.files = static_cast<uint32_t>(added);
}

void logLoadSummary(const LoadCounters& c) {
  LoadRunState& run = loadRunState;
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
  int32_t utf16 = globalToolOptions.utf16FilesSeen - run.utf16Summarised;
  run.utf16Summarised = globalToolOptions.utf16FilesSeen;
  if (utf16 > 0 && !currentToolOptions.utf16Detect)
    logMessage("[note] %ld utf-16 files read as binary: set \"loadwchar yes\" to load them as text.",
               static_cast<long>(utf16));
  const TabGuess& tabGuess = run.tabGuess;
  if (run.indentReportDue && !fastLoadOn() && tabGuess.lineCount() > 0) {
    run.indentReportDue = false;
    char count[32];
    std::snprintf(count, sizeof count, "%" PRIu64, tabGuess.lineCount() + 1);
    logMessage("[silent] indent scan over %s lines:", count);
    logMessage("[silent] 3=%ld 4=%ld 5=%ld 8=%ld", static_cast<long>(tabGuess.divisorCount[0]),
               static_cast<long>(tabGuess.divisorCount[1]), static_cast<long>(tabGuess.divisorCount[2]),
               static_cast<long>(tabGuess.divisorCount[5]));
  }
}

int checkLoadLimit(StoreLoad* load, uint32_t megabytes) {
  LoadCounters& c = load->counters;
  int32_t limit = config.safeLoadLimitMb;
  if (c.limitConfirmed || static_cast<int64_t>(megabytes) < limit) return 0;
  LoadQuestion& question = load->question;
  char text[LoadQuestion::kTextSize];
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
    std::unique_lock<std::mutex> hold(question.lock);
    copyString(question.text, text, sizeof question.text);
    question.pending = true;
    question.answered.wait(hold, [&question] { return !question.pending; });
    answer = question.answer;
  }
  if (answer == IDYES) {
    holdFills(false);
    c.limitConfirmed = true;
    return 0;
  }
  c.stopTick = static_cast<uint64_t>(getTickMs());
  c.loadStopped = true;
  // The stop ends every fill where it was held, the files counted in full by the question too.
  engine.stopRequest.store(1);
  holdFills(false);
  return kLoadStopped;
}

bool answerPendingLoadQuestion(LoadQuestion& question) {
  char text[LoadQuestion::kTextSize];
  {
    std::lock_guard<std::mutex> hold(question.lock);
    if (!question.pending) return false;
    copyString(text, question.text, sizeof text);
  }
  int answer = engineNotifications.messageBox(text, "LOAD LIMIT REACHED", MB_YESNO);
  {
    std::lock_guard<std::mutex> hold(question.lock);
    question.answer = answer;
    question.pending = false;
  }
  question.answered.notify_all();
  return true;
}

void noteUserInterfaceThread() { loaderWorker.userInterfaceThread.store(GetCurrentThreadId()); }

void countLoadedFile() { ++loadRunState.loadedFileCount; }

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
  engine.stopRequest.store(0);
  walkState.walkRefused = 0;
  resetLoadTimers(load->timers);
  resetLoadCounters(load->counters, 0);
  load->counters.textsBefore = store ? store->lastBlockIndex() : 0;
}

void removeLoadHooks(StoreLoad* load) {
  load->loadTarget = nullptr;
  load->reloadTarget = nullptr;
}

// The walk's progress figures.

void setWalkFiguresWanted(bool wanted) {
  std::lock_guard<std::mutex> hold(loadDisplay.lock);
  loadDisplay.walk.wanted = wanted;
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
  std::lock_guard<std::mutex> hold(loadDisplay.lock);
  WalkProgress& walkProgress = loadDisplay.walk;
  if (!walkProgress.fresh) return;
  LoadFigures& f = walkProgress.figures;
  put(context, f);
  f.loadStart = false;
  f.newSecond = false;
  f.stepCount = 0;
  walkProgress.fresh = false;
}

bool loadShowActive() { return loadDisplay.showOn; }

uint64_t loadStartTick() { return loadDisplay.startTick.load(); }

// Store intake.

bool startStoreIntake(StoreLoad* load) {
  TextStore* loadTarget = load ? load->loadTarget : nullptr;
  if (!loadTarget || load->intake.running || fastLoadOn()) return false;
  StoreIntake& intake = load->intake;
  for (IntakeBlock& block : intake.blocks) {
    if (!block.bytes) block.bytes = static_cast<char*>(std::malloc(static_cast<size_t>(intake.blockBytes)));
    if (!block.bytes) return false;
    block.used = 0;
  }
  intake.store = loadTarget;
  intake.bypassed = false;
  intake.inFillWait = false;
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
  intake.thread = CreateThread(nullptr, 0, storeIntakeThreadProc, &intake, 0, nullptr);
  if (!intake.thread) return false;
  intake.running = true;
  return true;
}

int drainStoreIntake(StoreLoad* load) {
  if (!load || !load->intake.running) return 0;
  StoreIntake& intake = load->intake;
  int rc = handOverIntakeBlock(*load, true);
  // The load ends only when every fill has ended; the counts are then those of the stream.
  if (takeOverFills(load, true) && !intake.fullReported) {
    load->counters.files = static_cast<uint32_t>(scanStat.numberOfFiles());
    load->counters.lines = static_cast<uint32_t>(currentToolOptions.snapLines);
  }
  return rc;
}

int stopStoreIntake(StoreLoad* load) {
  if (!load || !load->intake.running) return 0;
  StoreIntake& intake = load->intake;
  int rc = drainStoreIntake(load);
  endFillWorkers();
  {
    std::lock_guard<std::mutex> hold(intake.lock);
    intake.closing = true;
  }
  intake.changed.notify_all();
  WaitForSingleObject(static_cast<HANDLE>(intake.thread), INFINITE);
  CloseHandle(static_cast<HANDLE>(intake.thread));
  intake.thread = nullptr;
  intake.running = false;
  intake.store = nullptr;
  for (IntakeBlock& block : intake.blocks) {
    std::free(block.bytes);
    block.bytes = nullptr;
  }
  intake.filling = nullptr;
  return rc;
}

void setStoreIntakeBlockBytes(StoreLoad* load, int bytes) {
  if (load->intake.running) return;
  int least = 2 * kIntakeRecordMax;
  load->intake.blockBytes = bytes <= 0 ? kIntakeBlockBytes : (bytes < least ? least : bytes);
}
