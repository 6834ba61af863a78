// textstore/FillWorkers.cpp - the pool of fill workers of a load.
#include "textstore/FillWorkers.h"

#include <emmintrin.h>
#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/ByteScan.h"
#include "base/CpuInfo.h"
#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "textstore/FillBuffer.h"
#include "textstore/LoadHooks.h"
#include "textstore/PlainFill.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

namespace {
// Workers at most: one for each thread of a pass (passThreads, which leaves a core free) but
// the walk thread's. (On a machine of 8 cores of its own, 7 workers had been a little faster
// than 6, 176-191 against 194-204 ms; on 8 cores shared with others, 6 beside the walk thread
// took 674-746 ms and 7 took 1,047-1,136.)
constexpr int kMaxWorkers = 7;
constexpr int64_t kChunkBytes = FillBuffer::kChunkBytes;
// A fill leaves less than a read-ahead window of the bytes given unconsumed; they move to the
// buffer's front, and the next read of a chunk goes behind them.
static_assert(FillBuffer::kBytes - kChunkBytes >= Coi::kWindowSize, "a read behind the kept bytes fits");
constexpr size_t kMaxWaiting = 24;           // fills handed over and not taken over, at most

// The pool's lock and its conditions, which stay in the process: a std::mutex and a
// std::condition_variable of mingw's posix threads wait on a semaphore or an event, so that
// every wait and every wake of the walk's hand-over is a round trip through wine's server.
class SrwLock {
 public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* native() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class SrwCondition {
 public:
  void wait(std::unique_lock<SrwLock>& hold) {
    SleepConditionVariableSRW(&condition_, hold.mutex()->native(), INFINITE, 0);
  }
  template <typename Ready>
  void wait(std::unique_lock<SrwLock>& hold, Ready ready) {
    while (!ready()) wait(hold);
  }
  // Waits until ready() or the time: ready() at the end.
  template <typename Ready>
  bool waitUntil(std::unique_lock<SrwLock>& hold, std::chrono::steady_clock::time_point until, Ready ready) {
    while (!ready()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ready();
      SleepConditionVariableSRW(&condition_, hold.mutex()->native(), static_cast<DWORD>(left.count()), 0);
    }
    return true;
  }
  void notifyOne() { WakeConditionVariable(&condition_); }
  void notifyAll() { WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

struct FillJob {
  TextBlock* block = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string name;
  int64_t sizeHint = 0;       // the file's size when the walk saw it
  int64_t tabPlace = 0;       // its place among the tab guess's lines
  int64_t indentsWanted = 0;  // lines the tab guess may still count
  // Written by the worker; read after done (or, the live counts, at any time).
  int64_t lines = 0, bytes = 0;
  std::vector<uint8_t> indents;
  std::atomic<int64_t> liveLines{0}, liveBytes{0};
  bool done = false;          // guarded by the pool's lock
};

struct SegmentRun;

struct Pool {
  SrwLock lock;
  // One waiting worker is woken for each fill handed over (all of them when the pool closes);
  // the walk thread waits for fills to end.
  SrwCondition jobAdded, jobEnded;
  std::deque<FillJob*> jobs;  // in walk order: running, waiting and ended ones
  size_t nextToRun = 0;       // index into jobs of the next fill no worker has taken
  bool closing = false;
  int configured = 0;         // setFillWorkerCount
  std::vector<HANDLE> threads;
  std::unique_ptr<FillBuffer> walkBuffer;  // the walk thread's, for the fills it runs itself
  // Workers running a fill, and the segments of a large file the others may help to cut
  // instead: a thread made for that alone costs far more (wine clears about a megabyte of
  // each new thread's stack, which then stays in the load's memory).
  int busy = 0;               // workers running a fill
  SegmentRun* helping = nullptr;
  int helpWanted = 0;         // workers the run still takes
};
Pool pool;
std::atomic<bool> fillsGoOn{false};  // the stop request ends the walk only

// While the load-limit question is open the fills wait at their next read, as the walk does.
std::atomic<bool> fillsHeld{false};
SrwLock holdLock;
SrwCondition holdEnded;

void waitWhileHeld() {
  std::unique_lock<SrwLock> hold(holdLock);
  holdEnded.wait(hold, [] { return !fillsHeld.load(); });
}

// Asked before every read of a fill: waits while the fills are held, then whether to stop.
bool fillStopped() {
  if (fillsHeld.load(std::memory_order_relaxed)) waitWhileHeld();
  return engine.stopRequest.load() && !fillsGoOn.load();
}

int workerCount() {
  if (pool.configured > 0) return pool.configured;
  int n = passThreads() - 1;
  if (n > kMaxWorkers) n = kMaxWorkers;
  return n < 1 ? 1 : n;
}

}  // namespace

namespace {
// The load's display shows a piece of what was read.
void showRead(const char* bytes, int64_t got) {
  if (got <= 0 || !loadShowActive() || !loadDisplay.show.hasRoom()) return;
  std::lock_guard<std::mutex> hold(loadDisplay.lock);
  loadDisplay.show.add(bytes, got < 4000 ? static_cast<int>(got) : 4000);
}

// Closes the file and the text; the fill's counts go to its job.
void endFill(FillJob* job, PlainTextFill& fill, bool stopped) {
  CloseHandle(job->file);
  job->file = INVALID_HANDLE_VALUE;
  (void)fill.finish(stopped);
  job->lines = fill.lines;
  job->bytes = fill.bytes;
  job->indents = std::move(fill.indents);
  job->block->fillPending.store(false, std::memory_order_release);
}

// A large file is filled in segments side by side: cut at line starts, each segment is first
// measured (its lines and the bytes they take), then written to its place in the text, which
// is sized once from the sum. A line is cut in a segment as the whole fill cuts it as long as
// no line is as long as the line reader's refill distance; a file with such a line is filled
// whole.
constexpr int64_t kSegmentedFrom = 32 << 20;   // files from this size are filled in segments
constexpr int64_t kLeastSegment = 4 << 20;     // bytes of a segment at least
constexpr int64_t kBoundarySearch = 64 << 10;  // bytes searched for a line start at a cut
constexpr int kMaxSegmentThreads = 16;
// Segments a thread takes on average: with few, the threads that drew the dearer segments
// keep the others waiting at the end of each pass (the 400 MB file loaded in about 305 ms with
// two, 255-265 ms with four to twelve, on 8 cores; once the passes got faster, its 100
// segments of the least size, with sixteen, took about a twentieth less than 64 with eight).
constexpr int kSegmentsPerThread = 16;
int64_t segmentedFrom = kSegmentedFrom;
int64_t leastSegment = kLeastSegment;
std::atomic<int64_t> segmentedFills{0};

// ntdll's read of a file at an offset. ReadFile at an offset needs an OVERLAPPED, which it
// passes on as the read's completion context; wine then posts the completion to its server
// after every read, in case the file belongs to a completion port (it does not know): a round
// trip through the one server process for each chunk, which all threads of a load wait on in
// turn (about 1,900 of them for a 400 MB file, with two context switches each). Read through
// ntdll with no context, the read stays in the process; the handle is a synchronous one, so the
// read is done when the call returns, as ReadFile's is.
using NtReadFileCall = LONG(NTAPI*)(HANDLE file, HANDLE event, void* apc, void* apcContext,
                                     IO_STATUS_BLOCK* status, void* buffer, ULONG length,
                                     LARGE_INTEGER* offset, ULONG* key);
NtReadFileCall ntReadFile() {
  static const NtReadFileCall call = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<NtReadFileCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtReadFile")))
                 : nullptr;
  }();
  return call;
}

// Reads at a file offset (the file pointer does not matter): the bytes got, 0 at the end, -1
// when the read failed.
int64_t readAt(HANDLE file, char* to, int64_t offset, int64_t n) {
  if (NtReadFileCall read = ntReadFile()) {
    IO_STATUS_BLOCK status{};
    LARGE_INTEGER at;
    at.QuadPart = offset;
    const LONG rc = read(file, nullptr, nullptr, nullptr, &status, to, static_cast<ULONG>(n), &at, nullptr);
    constexpr LONG kEndOfFile = static_cast<LONG>(0xC0000011);  // STATUS_END_OF_FILE
    if (rc == kEndOfFile) return 0;
    return rc >= 0 ? static_cast<int64_t>(status.Information) : -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (ReadFile(file, to, static_cast<DWORD>(n), &got, &at)) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

struct FillSegment {
  int64_t from = 0, to = 0;        // file bytes: a line start up to the next segment's
  int64_t lines = 0, textBytes = 0; // measured
  bool plain = true;
  bool quick = false;              // the quick measure took it
  int64_t textAt = 0, lineAt = 0;  // its place in the text and in the line index
  int64_t linesBefore = 0;         // lines of the segments before it
  bool complete = false;           // cut to its end
  std::unique_ptr<PlainTextFill> written;
};

struct SegmentRun {
  FillJob* job = nullptr;
  std::vector<FillSegment> segments;
  std::atomic<size_t> next{0};
  bool writing = false;
  // The threads of both passes: those still measuring, what the last of them sets, and what
  // lets them write (or end, when writing stays false); both guarded by turnLock.
  std::atomic<int> measuring{0};
  SrwLock turnLock;
  SrwCondition turnChanged;
  bool allMeasured = false, writeTurn = false;
  int poolHelpers = 0;  // workers of the pool cutting its segments (guarded by turnLock)
};

// The quick measure of a segment: most text is lines of ordinary bytes, each shorter than the
// line room, none beginning with a byte the store treats apart. The fill cuts such lines at
// their LFs and stores each as its bytes and " \n", so counting the LFs measures them. Answers
// 1 when it measured the segment, 0 when a line needs the fill's own measure (a CR, NUL or 0x1A
// byte, a long line, a line beginning with ':', '<' or the record prefix), -1 when the read
// failed or the load was stopped.
// The quick measure reads a quarter of a chunk at a time: each thread of the measure then
// touches only that much of its buffer (with whole chunks the 400 MB file took about 2,500
// more page faults and 4 MB more at the load's peak, on sixteen threads). A multiple of 64, so
// that the steps lie as they would with whole chunks.
constexpr int64_t kMeasureChunkBytes = kChunkBytes / 4;
constexpr int64_t kMeasureStep = 64;
static_assert(kMeasureChunkBytes % kMeasureStep == 0, "the measure's steps do not depend on its reads");
static_assert(FillBuffer::kBytes >= kMeasureChunkBytes + kMeasureStep, "a read and its blanks fit");

// What one step of the measure found in its 64 bytes: a bit a byte, the first byte lowest.
struct MeasureStep {
  uint64_t feeds = 0;    // LFs
  uint64_t treated = 0;  // bytes a line may not begin with (':', '<', the prefix's first)
};

int quickMeasure(const FillJob* job, FillSegment& s, char* buffer) {
  const char* prefix = job->block->store ? job->block->store->prefixText() : "";
  const unsigned char prefixFirst = static_cast<unsigned char>(prefix[0]);
  // Bytes of a line at most, its LF included: one less than the line room, so that no line
  // ever reaches the room the fill cuts at.
  constexpr int64_t kLongest = PlainTextFill::kLineRoom - 1;
  // 64 bytes a step, without a branch on what they hold: the LFs are summed in byte counters,
  // the bytes that need the fill's own measure anywhere (a CR, NUL or 0x1A) are gathered in one
  // vector, the LFs and the bytes a line may not begin with in a bit mask each, which give the
  // line starts to look at. A line is taken as too long when steps without an LF cover the
  // longest line less two steps: a line a little shorter than the longest goes to the fill's
  // own measure too, which measures it exactly.
  constexpr int64_t kLongestRun = kLongest - 2 * kMeasureStep;
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eof = _mm_set1_epi8(0x1A),
                zero = _mm_setzero_si128(), colon = _mm_set1_epi8(':'), lt = _mm_set1_epi8('<'),
                prefixByte = _mm_set1_epi8(static_cast<char>(prefixFirst ? prefixFirst : ':'));
  int64_t lineFeeds = 0;
  // Steps in a row without an LF (the segment begins a line), and the most of them.
  int64_t feedlessSteps = 0, mostFeedless = 0;
  uint64_t startCarry = 1;  // an LF in front of the first byte
  int64_t at = s.from;
  char lastByte = '\n';
  while (at < s.to) {
    if (fillStopped()) return -1;
    int64_t want = s.to - at < kMeasureChunkBytes ? s.to - at : kMeasureChunkBytes;
    int64_t got = readAt(job->file, buffer, at, want);
    if (got <= 0) return -1;
    if (got < want) return 0;  // shorter than seen: the fill's own measure finds what there is
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
    lastByte = buffer[got - 1];
    // The bytes behind the read up to the next step are blanks: they are no LF and need nothing.
    const int64_t steps = (got + kMeasureStep - 1) / kMeasureStep;
    std::memset(buffer + got, ' ', static_cast<size_t>(steps * kMeasureStep - got));
    __m128i special = zero, counts = zero;
    uint64_t apart = 0;
    int64_t counted = 0;
    for (int64_t k = 0; k < steps; ++k) {
      MeasureStep m;
#pragma GCC unroll 4
      for (int j = 0; j < 4; ++j) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kMeasureStep * k + 16 * j));
        const __m128i feeds = _mm_cmpeq_epi8(v, lf);
        counts = _mm_sub_epi8(counts, feeds);
        special = _mm_or_si128(special, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, eof)),
                                                     _mm_cmpeq_epi8(v, zero)));
        const __m128i treated = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, lt)),
                                             _mm_cmpeq_epi8(v, prefixByte));
        m.feeds |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(feeds))) << (16 * j);
        m.treated |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(treated))) << (16 * j);
      }
      apart |= (m.feeds << 1 | startCarry) & m.treated;
      startCarry = m.feeds >> 63;
      // Counted without a branch: where a step holds an LF is what no one can foresee.
      const int64_t feedless = m.feeds == 0;
      feedlessSteps = (feedlessSteps + 1) * feedless;
      mostFeedless = feedlessSteps > mostFeedless ? feedlessSteps : mostFeedless;
      // Each step adds up to 4 to a byte counter: they are summed before they pass 255.
      if (++counted == 63) {
        __m128i sums = _mm_sad_epu8(counts, zero);
        lineFeeds += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        counts = zero;
        counted = 0;
      }
    }
    __m128i sums = _mm_sad_epu8(counts, zero);
    lineFeeds += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    if (apart || _mm_movemask_epi8(special) || kMeasureStep * mostFeedless > kLongestRun) return 0;
    at += got;
  }
  // The file's last line without its LF: stored whole, as it is shorter than the room.
  int64_t lines = lineFeeds + (lastByte != '\n' ? 1 : 0);
  s.lines = lines;
  s.textBytes = (s.to - s.from - lineFeeds) + 2 * lines;
  s.plain = true;
  s.quick = true;
  return 1;
}

// Writes one byte into every page of an area that is about to be written: the first write to
// a page of fresh memory costs far more while the same loop also writes the text and both line
// arrays in turn (a load took about two fifths longer) than in a run of its own, page after page.
void touchPages(char* from, int64_t bytes) {
  constexpr int64_t kPage = 4096;
  volatile char* p = from;
  for (int64_t i = 0; i < bytes; i += kPage) p[i] = 0;
  if (bytes > 0) p[bytes - 1] = 0;
}

// Writes a segment the quick measure took: its raw bytes are read into the text, behind the
// place of their stored form, a chunk at a time, and each chunk's lines move down to their
// places while the chunk is still in the cache (the text's pages are touched first: see
// cutSegment). True when it got to its end.
bool writeQuickSegment(FillJob* job, FillSegment& s, PlainTextFill& fill) {
  TextBlock& b = *job->block;
  const int64_t rawBytes = s.to - s.from;
  const int64_t lead = s.textBytes - rawBytes;  // the segment's text is longer by its lines
  if (lead < 0) return false;
  char* raw = b.data + s.textAt + lead;
  int64_t readTo = 0, consumed = 0, shownLines = 0, shownBytes = 0;
  while (consumed < rawBytes) {
    if (fillStopped()) return false;
    int64_t want = rawBytes - readTo < kChunkBytes ? rawBytes - readTo : kChunkBytes;
    if (want > 0) {
      int64_t got = readAt(job->file, raw + readTo, s.from + readTo, want);
      if (got <= 0) return false;  // unreadable, or shorter than seen
      showRead(raw + readTo, got);
      readTo += got;
    }
    int64_t took = fill.takeInPlace(raw + consumed, readTo - consumed, readTo == rawBytes);
    if (took < 0 || (took == 0 && want == 0)) return false;
    consumed += took;
    job->liveLines.fetch_add(fill.lines - shownLines, std::memory_order_relaxed);
    job->liveBytes.fetch_add(fill.bytes - shownBytes, std::memory_order_relaxed);
    shownLines = fill.lines;
    shownBytes = fill.bytes;
  }
  return fill.segmentLines() == s.lines && fill.textBytes == s.textBytes;
}

// Cuts one segment, measuring it or writing it: true when it got to its end.
bool cutSegment(SegmentRun& run, FillSegment& s, char* buffer) {
  FillJob* job = run.job;
  if (!run.writing) {
    int quick = quickMeasure(job, s, buffer);
    if (quick != 0) return quick > 0;
  }
  PlainTextFill measured(job->block, job->name.c_str(), 0);
  PlainTextFill* fill = &measured;
  if (run.writing) {
    int64_t wanted = job->indentsWanted - s.linesBefore;
    s.written = std::make_unique<PlainTextFill>(job->block, job->name.c_str(), wanted);
    fill = s.written.get();
    fill->writeSegment(s.textAt, s.textAt + s.textBytes, s.lineAt, s.linesBefore);
    // Only the segment's own bytes and slots: the pages behind the text stay untouched, so
    // that giving them back when the text closes is cheap.
    TextBlock& b = *job->block;
    touchPages(b.data + s.textAt, s.textBytes);
    touchPages(reinterpret_cast<char*>(b.lineOffsets + s.lineAt), s.lines * 4);
    touchPages(reinterpret_cast<char*>(b.lineAttrs + s.lineAt), s.lines * 4);
    if (s.quick) return writeQuickSegment(job, s, *fill);
  } else {
    measured.measureSegment();
  }
  int64_t at = s.from, base = s.from, kept = 0, shownLines = 0, shownBytes = 0;
  int rc = 0;
  while (!fill->ended()) {
    if (fillStopped()) return false;
    int64_t want = s.to - at < kChunkBytes ? s.to - at : kChunkBytes;
    int64_t got = want > 0 ? readAt(job->file, buffer + kept, at, want) : 0;
    if (got < 0 || (want > 0 && got == 0)) return false;  // unreadable, or shorter than seen
    if (run.writing) showRead(buffer + kept, got);
    at += got;
    int64_t n = kept + got;
    int64_t consumed = fill->take(buffer, n, base, at >= s.to, &rc);
    if (rc != 0) return false;
    if (got == 0 && consumed == 0 && !fill->ended()) return false;
    kept = n - consumed;
    if (kept > 0 && consumed > 0) bytescan::moveBytesDown(buffer, buffer + consumed, kept);
    base += consumed;
    if (run.writing) {
      job->liveLines.fetch_add(fill->lines - shownLines, std::memory_order_relaxed);
      job->liveBytes.fetch_add(fill->bytes - shownBytes, std::memory_order_relaxed);
      shownLines = fill->lines;
      shownBytes = fill->bytes;
    }
  }
  if (!run.writing) {
    s.lines = measured.lines;
    s.textBytes = measured.textBytes;
    s.plain = measured.plain;
    return true;
  }
  // The file changed since it was measured: the segment ends where it differs.
  return fill->segmentLines() == s.lines && fill->textBytes == s.textBytes;
}

void cutSegments(SegmentRun& run, char* buffer) {
  for (;;) {
    size_t k = run.next.fetch_add(1);
    if (k >= run.segments.size()) break;
    run.segments[k].complete = cutSegment(run, run.segments[k], buffer);
  }
}

// A thread is done measuring: the last one tells the caller.
void endMeasuring(SegmentRun& run) {
  if (run.measuring.fetch_sub(1) != 1) return;
  {
    std::lock_guard<SrwLock> hold(run.turnLock);
    run.allMeasured = true;
  }
  run.turnChanged.notifyAll();
}

// A helper's share of both passes, through its buffer.
void helpCutting(SegmentRun& run, char* buffer) {
  if (buffer) cutSegments(run, buffer);
  endMeasuring(run);
  {
    std::unique_lock<SrwLock> hold(run.turnLock);
    run.turnChanged.wait(hold, [&run] { return run.writeTurn; });
  }
  // Writing a segment the quick measure took reads into the text itself; the others need a buffer.
  if (run.writing && buffer) cutSegments(run, buffer);
}

DWORD WINAPI segmentProc(LPVOID parameter) {
  SegmentRun& run = *static_cast<SegmentRun*>(parameter);
  FillBuffer buffer;
  helpCutting(run, buffer.bytes());
  return 0;
}

// A worker of the pool that took a place in the run (run.measuring counts it already).
void helpFromPool(SegmentRun& run, char* buffer) {
  helpCutting(run, buffer);
  // Woken under the lock: the run (on its caller's stack) may end as soon as it is let go.
  std::lock_guard<SrwLock> hold(run.turnLock);
  --run.poolHelpers;
  run.turnChanged.notifyAll();
}

// Offers places in the run to the workers of the pool that run no fill, those still starting
// included (none are taken from fills that wait for one): the places offered.
int offerToPool(SegmentRun& run, int wanted) {
  int offered = 0;
  {
    std::lock_guard<SrwLock> hold(pool.lock);
    if (pool.helping) return 0;
    const int waitingFills = static_cast<int>(pool.jobs.size() - pool.nextToRun);
    offered = workerCount() - pool.busy - waitingFills;
    if (offered > wanted) offered = wanted;
    if (offered <= 0) return 0;
    pool.helping = &run;
    pool.helpWanted = offered;
  }
  pool.jobAdded.notifyAll();
  return offered;
}

// Takes back the places no worker took, before the run's measure may end.
void withdrawFromPool(SegmentRun& run) {
  std::lock_guard<SrwLock> hold(pool.lock);
  if (pool.helping != &run) return;
  pool.helping = nullptr;
  pool.helpWanted = 0;
}

// Both passes over every segment, on threads up to their number (the calling one among them),
// the same threads for both: each measures segments while any is left; when all are measured,
// layout (called on this thread) places them and answers whether they are to be written.
template <typename Layout>
void cutSegmentsSideBySide(SegmentRun& run, char* buffer, int threads, Layout layout) {
  run.next.store(0);
  run.writing = false;
  run.allMeasured = false;
  run.writeTurn = false;
  std::vector<HANDLE> others;
  run.measuring.store(1);
  int helpers = threads - 1;
  if (static_cast<size_t>(helpers) >= run.segments.size()) helpers = static_cast<int>(run.segments.size()) - 1;
  const int offered = helpers > 0 ? offerToPool(run, helpers) : 0;
  for (int i = offered; i < helpers; ++i) {
    run.measuring.fetch_add(1);
    HANDLE thread = CreateThread(nullptr, 0, segmentProc, &run, 0, nullptr);
    if (thread) {
      others.push_back(thread);
    } else {
      run.measuring.fetch_sub(1);
    }
  }
  cutSegments(run, buffer);
  if (offered > 0) withdrawFromPool(run);
  {
    endMeasuring(run);
    std::unique_lock<SrwLock> hold(run.turnLock);
    run.turnChanged.wait(hold, [&run] { return run.allMeasured; });
  }
  run.next.store(0);
  run.writing = layout();
  {
    std::lock_guard<SrwLock> hold(run.turnLock);
    run.writeTurn = true;
  }
  run.turnChanged.notifyAll();
  if (run.writing) cutSegments(run, buffer);
  for (HANDLE thread : others) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  std::unique_lock<SrwLock> hold(run.turnLock);
  run.turnChanged.wait(hold, [&run] { return run.poolHelpers == 0; });
}

// Fills the file in segments: false when it is to be filled whole instead (nothing of it is
// stored then). *stopped: the stop request ended the fill.
bool fillInSegments(FillJob* job, PlainTextFill& fill, char* buffer, bool* stopped) {
  *stopped = false;
  LARGE_INTEGER fileSize{};
  if (!fill.maySegment() || !GetFileSizeEx(job->file, &fileSize)) return false;
  const int64_t size = fileSize.QuadPart;
  int threads = passThreads();
  if (threads > kMaxSegmentThreads) threads = kMaxSegmentThreads;
  int64_t count = size / leastSegment;
  if (count > kSegmentsPerThread * threads) count = kSegmentsPerThread * threads;
  if (count < 2) return false;
  // The cuts: behind the first LF at or after each share's start.
  SegmentRun run;
  run.job = job;
  std::vector<int64_t> starts{0};
  for (int64_t k = 1; k < count; ++k) {
    int64_t from = size * k / count - 1;
    int64_t got = readAt(job->file, buffer, from, kBoundarySearch);
    if (got < 0) return false;
    const char* lf = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(got)));
    if (!lf) continue;
    int64_t start = from + (lf - buffer) + 1;
    if (start > starts.back() && start < size) starts.push_back(start);
  }
  if (starts.size() < 2) return false;
  run.segments.resize(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) {
    run.segments[k].from = starts[k];
    run.segments[k].to = k + 1 < starts.size() ? starts[k + 1] : size;
  }
  // Once measured, the segments are placed one behind the other in a text sized for them all.
  enum { kWritten, kWhole, kStopped } outcome = kWhole;
  int64_t lineAt = 0;
  cutSegmentsSideBySide(run, buffer, threads, [&] {
    if (fillStopped()) {
      outcome = kStopped;
      return false;
    }
    int64_t lines = 0, textBytes = 0;
    for (FillSegment& s : run.segments) {
      if (!s.complete || !s.plain) return false;
      s.linesBefore = lines;
      s.textAt = textBytes;
      lines += s.lines;
      textBytes += s.textBytes;
    }
    TextBlock& b = *job->block;
    if (b.used + textBytes + (int64_t{1} << 20) > TextBlock::kMaxTextBytes) return false;
    if (fill.prepare(textBytes, lines + 2) != 0) return false;
    const int64_t textAt = b.used;
    lineAt = fill.indexedLineCount();
    for (FillSegment& s : run.segments) {
      s.textAt += textAt;
      s.lineAt = lineAt + s.linesBefore;
    }
    outcome = kWritten;
    return true;
  });
  if (outcome == kStopped) {
    *stopped = true;
    return true;
  }
  if (outcome == kWhole) return false;
  // The segments in file order become the text's, up to the first one not written whole.
  for (FillSegment& s : run.segments) {
    if (!s.written) break;
    fill.takeSegment(*s.written);
    if (!s.complete) break;
  }
  fill.endSegments(lineAt);
  segmentedFills.fetch_add(1);
  *stopped = fillStopped();
  return true;
}

// The file is large enough to be filled in segments (fillInSegments may still fill it whole).
bool largeFill(const FillJob* job) { return job->sizeHint >= segmentedFrom; }

void runFill(FillJob* job, char* buffer) {
  PlainTextFill fill(job->block, job->name.c_str(), job->indentsWanted);
  bool stopped = false;
  int rc = 0;
  if (largeFill(job) && fillInSegments(job, fill, buffer, &stopped)) {
    endFill(job, fill, stopped);
    return;
  }
  // The whole fill, from the start of the file again.
  LARGE_INTEGER start{};
  SetFilePointerEx(job->file, start, nullptr, FILE_BEGIN);
  if (largeFill(job)) (void)fill.prepare(job->sizeHint + job->sizeHint / 32, job->sizeHint / 24 + 1024);
  int64_t base = 0, kept = 0;
  bool atEnd = false;
  while (!fill.ended()) {
    if (fillStopped()) {
      stopped = true;
      break;
    }
    DWORD got = 0;
    if (!atEnd) {
      if (!ReadFile(job->file, buffer + kept, static_cast<DWORD>(kChunkBytes), &got, nullptr)) got = 0;
      if (got == 0) atEnd = true;
    }
    int64_t n = kept + got;
    showRead(buffer + kept, got);
    int64_t consumed = fill.take(buffer, n, base, atEnd, &rc);
    if (rc != 0) break;
    kept = n - consumed;
    if (kept > 0 && consumed > 0) bytescan::moveBytesDown(buffer, buffer + consumed, kept);
    base += consumed;
    job->liveLines.store(fill.lines, std::memory_order_relaxed);
    job->liveBytes.store(fill.bytes, std::memory_order_relaxed);
  }
  endFill(job, fill, stopped || rc != 0);
}

// Fills the job's text through the buffer; without a buffer the text keeps its frame and is
// closed as it is.
void fillOrClose(FillJob* job, char* buffer) {
  if (buffer) {
    runFill(job, buffer);
    return;
  }
  CloseHandle(job->file);
  job->file = INVALID_HANDLE_VALUE;
  (void)job->block->close();
  job->block->fillPending.store(false, std::memory_order_release);
}

// A fill the walk thread runs itself, through its own buffer (made at its first fill, given
// back as the pool ends).
void fillOnWalkThread(FillJob* job) {
  if (!pool.walkBuffer) pool.walkBuffer = std::make_unique<FillBuffer>();
  fillOrClose(job, pool.walkBuffer->bytes());
}

// A waiting worker takes a place in a run of segments: the run, or nullptr (pool lock held).
SegmentRun* takeHelpPlace() {
  if (pool.helpWanted <= 0) return nullptr;
  SegmentRun* run = pool.helping;
  if (--pool.helpWanted == 0) pool.helping = nullptr;
  run->measuring.fetch_add(1);
  {
    std::lock_guard<SrwLock> hold(run->turnLock);
    ++run->poolHelpers;
  }
  // A fill handed over meanwhile may have woken this worker: another one takes it.
  if (pool.nextToRun < pool.jobs.size()) pool.jobAdded.notifyOne();
  return run;
}

DWORD WINAPI fillWorkerProc(LPVOID) {
  FillBuffer buffer;
  for (;;) {
    FillJob* job;
    SegmentRun* help = nullptr;
    {
      std::unique_lock<SrwLock> hold(pool.lock);
      pool.jobAdded.wait(hold, [] { return pool.nextToRun < pool.jobs.size() || pool.closing || pool.helpWanted > 0; });
      help = takeHelpPlace();
      if (!help && pool.nextToRun >= pool.jobs.size()) break;
      if (!help) {
        job = pool.jobs[pool.nextToRun++];
        ++pool.busy;
      }
    }
    if (help) {
      helpFromPool(*help, buffer.bytes());
      continue;
    }
    fillOrClose(job, buffer.bytes());
    {
      std::lock_guard<SrwLock> hold(pool.lock);
      job->done = true;
      --pool.busy;
    }
    pool.jobEnded.notifyAll();
  }
  return 0;
}

// Takes over the ended fills at the front (pool lock held by the caller through hold).
bool takeOverEnded(std::unique_lock<SrwLock>& hold) {
  bool any = false;
  while (!pool.jobs.empty() && pool.jobs.front()->done) {
    FillJob* job = pool.jobs.front();
    pool.jobs.pop_front();
    --pool.nextToRun;
    hold.unlock();
    ToolOptions& o = currentToolOptions;
    o.snapLines += job->lines;
    o.bytesDone += job->bytes;
    loadRunState.tabGuess.fillPlace(job->tabPlace, std::move(job->indents));
    delete job;
    any = true;
    hold.lock();
  }
  return any;
}
}  // namespace

int startPlainFill(TextBlock* block, void* fileHandle, const char* name, int64_t sizeHint) {
  FillJob* job = new FillJob;
  job->sizeHint = sizeHint > 0 ? sizeHint : 0;
  job->block = block;
  job->file = static_cast<HANDLE>(fileHandle);
  job->name = name;
  job->indentsWanted = loadRunState.tabGuess.linesWanted();
  job->tabPlace = loadRunState.tabGuess.holdPlace();
  block->fillPending.store(true, std::memory_order_release);
  std::unique_lock<SrwLock> hold(pool.lock);
  pool.jobs.push_back(job);
  if (pool.threads.empty()) {
    // The workers are made with the first fill waiting: the first one made takes it while the
    // others are made.
    pool.closing = false;
    hold.unlock();
    std::vector<HANDLE> made;
    for (int i = 0, n = workerCount(); i < n; ++i) {
      HANDLE thread = CreateThread(nullptr, 0, fillWorkerProc, nullptr, 0, nullptr);
      if (thread) made.push_back(thread);
    }
    hold.lock();
    pool.threads = std::move(made);
  }
  pool.jobAdded.notifyOne();
  // Enough waits: the walk reads on when a fill has ended (with no worker, when its own has).
  // Until then it fills the next waiting text itself rather than sleep, as a worker beside the
  // others that is busy only while theirs are (a 200-file folder on 8 cores loaded in 479-514 ms
  // instead of 609-619). A file filled in segments is left to a worker if there is one: the
  // walk's reports of the load would wait for its end.
  const bool workers = !pool.threads.empty();
  const size_t mayWait = workers ? kMaxWaiting : 1;
  while (pool.jobs.size() >= mayWait) {
    if (takeOverEnded(hold)) continue;
    if (pool.nextToRun < pool.jobs.size() && !(workers && largeFill(pool.jobs[pool.nextToRun]))) {
      FillJob* next = pool.jobs[pool.nextToRun++];
      hold.unlock();
      fillOnWalkThread(next);
      hold.lock();
      next->done = true;
      continue;
    }
    pool.jobEnded.wait(hold);
  }
  takeOverEnded(hold);
  return 0;
}

bool plainFillsPending() {
  std::lock_guard<SrwLock> hold(pool.lock);
  return !pool.jobs.empty();
}

bool collectPlainFills(int waitMs) {
  std::unique_lock<SrwLock> hold(pool.lock);
  bool any = takeOverEnded(hold);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (waitMs > 0 && !pool.jobs.empty()) {
    if (!pool.jobEnded.waitUntil(hold, until, [] { return pool.jobs.front()->done; })) break;
    any = takeOverEnded(hold) || any;
  }
  return any;
}

void pendingFillCounts(int64_t* lines, int64_t* bytes) {
  std::lock_guard<SrwLock> hold(pool.lock);
  int64_t l = 0, b = 0;
  for (FillJob* job : pool.jobs) {
    l += job->liveLines.load(std::memory_order_relaxed);
    int64_t live = job->liveBytes.load(std::memory_order_relaxed);
    b += live > job->sizeHint ? live : job->sizeHint;
  }
  *lines = l;
  *bytes = b;
}

void endFillWorkers() {
  while (plainFillsPending()) collectPlainFills(100);
  std::vector<HANDLE> threads;
  {
    std::lock_guard<SrwLock> hold(pool.lock);
    pool.closing = true;
    threads.swap(pool.threads);
  }
  pool.jobAdded.notifyAll();
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  std::lock_guard<SrwLock> hold(pool.lock);
  pool.walkBuffer.reset();
  pool.closing = false;
  pool.nextToRun = 0;
  fillsGoOn.store(false);
}

void stopWalkKeepFills() { fillsGoOn.store(true); }

void holdFills(bool held) {
  {
    std::lock_guard<SrwLock> hold(holdLock);
    fillsHeld.store(held);
  }
  if (!held) holdEnded.notifyAll();
}

void setFillWorkerCount(int count) { pool.configured = count < 0 ? 0 : count; }

int64_t segmentedFillCount() { return segmentedFills.load(); }

void setFillSegments(int64_t from, int64_t least) {
  segmentedFrom = from > 0 ? from : kSegmentedFrom;
  leastSegment = least > 0 ? least : kLeastSegment;
}
