// textstore/LoadHooks.h - what a load hands back while the engine walks: the hooks, the load
// counters and summary, the safe load limit, the load-show excerpt, the tab-width guesser and
// the walk's progress figures the view lays out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "base/Progress.h"
#include "fileset/WalkSink.h"
#include "textstore/LoadThreads.h"

class Coi;
class TextBlock;
class TextStore;

// Result of a hook or load step that a stop request ended.
constexpr int kLoadStopped = 19;

// The progress rows a view shows of a load: as many rows of as many characters as a view's
// screen buffer has.
constexpr int kProgressRows = 600;
constexpr int kProgressRowChars = 800;

struct LoadFigures;

// What the view must see of a load, given by the view that starts it. Every function runs on the
// user-interface thread only (the hooks call them only while no worker runs); an empty one is
// not called, so a load without a view (the probe, the tests) needs none.
struct LoadViewSink {
  void* context = nullptr;  // handed to every function, not owned
  // Takes the view's sizes for the walk's progress rows and says whether a view takes the walk's
  // figures (setWalkFiguresWanted).
  void (*layoutProgress)(void* context) = nullptr;
  // Lays the walk's figures kept since the last call out as the view's progress rows
  // (takeWalkFigures) and, with a trace number above 0, repaints it.
  void (*showProgress)(void* context, int traceNumber) = nullptr;
  // Dispatches the window messages that wait.
  void (*dispatchMessages)(void* context) = nullptr;
  // Shows the figures of a loader that reads without the walk (the start-up text, a raw
  // snapfile) in the view's progress rows and repaints it.
  void (*showFigures)(void* context, const LoadFigures& figures) = nullptr;
  // The file loader's worker has ended; the view waits while the key that stopped it is held.
  void (*workerEnded)(void* context) = nullptr;
};

// The values of one load. Written by the walking thread, read by the user-interface thread
// after the walk has ended.
struct LoadCounters {
  static constexpr int kMessageSize = 4106;
  static constexpr int kPathSize = 1010;

  uint32_t files = 0;             // files reported by the last progress step (32 bits wide)
  uint32_t lines = 0;             // lines reported by the last progress step
  bool limitConfirmed = false;    // YES to the load-limit question in this load
  bool loadStopped = false;       // the load ended by a stop (set with engine.stopRequest)
  uint64_t startTick = 0;         // tick of the load start
  uint64_t stopTick = 0;          // tick of the stop; 0 not stopped
  int32_t secondsShown = -1;      // elapsed second of the walk's last speed figures
  char messageText[kMessageSize] = {}; // work text of the snap lines
  int32_t textsBefore = 0;        // texts the load's store held when its hooks were installed
};

// The figures of a load for the view to lay out as its progress rows: those the start-up text
// and raw snapfile loaders hand the view's sink as they read, and those of the folder walk's
// progress steps since the view last took them (takeWalkFigures): the counts of the last step,
// the speed figures of the step that began the last new second, the roots and filters, and the
// file of every step.
namespace loadfigures {
constexpr int32_t kText = 1;      // the text read line by line at start-up
constexpr int32_t kSnapfile = 2;  // a raw snapfile read text by text
constexpr int32_t kWalk = 3;      // the folder walk
}  // namespace loadfigures
struct LoadFigures {
  static constexpr int kFilterSize = 201;  // a root or filter row shows 200 characters of it
  static constexpr int kSteps = 64;        // files kept between two takes, the oldest go first
  // The file being snapped at one step of the walk.
  struct Step {
    char name[LoadCounters::kPathSize] = {};
    bool justOpened = false;  // opened less than a second before
  };

  int32_t kind = 0;          // loadfigures value: which loader reports
  int32_t files = 0;         // texts in the store (kText), texts read (kSnapfile), files (kWalk)
  uint32_t lines = 0;        // lines read (kText, kWalk)
  uint32_t megabytes = 0;    // megabytes read
  int64_t elapsedMs = 0;     // since the load started (kText), when the new second began (kWalk)
  bool newSecond = false;    // a new second of the load has begun since the last figures
  // The walk's only.
  uint32_t speedLines = 0;   // lines loaded when the new second began
  bool loadStart = false;    // the first figures of a load
  uint32_t skipped = 0;      // binary files skipped
  char skippedKinds[kProgressRowChars + 1] = {};  // their extensions
  int32_t rootCount = 0;     // roots of the walk; the texts below only with two or more
  char root[kFilterSize] = {};       // the root being walked
  char fileMasks[kFilterSize] = {};  // the file filter
  char dirMasks[kFilterSize] = {};   // the subfolder filter
  int32_t stepCount = 0;     // steps with a file since the last take
  Step steps[kSteps];
};

// Fast load ("-fastload", "fastload") and the fixed tab size ("-tab ", "tabsize") are read from
// config.fastLoad and startSwitches.fixedTabSize.
bool fastLoadOn();
int32_t fixedTabSize();

// Interval timers, re-armed by resetLoadTimers.
struct LoadTimers {
  IntervalTimer progress{100};    // progress display
  IntervalTimer repaint{250};     // wait-loop repaint
  IntervalTimer waitPump{500};    // wait-loop message pumping
  IntervalTimer hookPump{500};    // message pumping from the hooks
};

// The excerpt of the loaded text drawn behind the progress rows.
class LoadShow {
public:
  static constexpr int kSize = 100000;

  LoadShow();  // blank-filled
  // Appends the printable characters of the text (length below 0: up to the NUL); a run of
  // LF, CR, blank and TAB becomes one blank, other unprintable characters are dropped; nothing
  // once full, and nothing for the skipLines pieces still to be skipped.
  void add(const char* text, int length);
  // The start of row r of the excerpt cut into rows of w characters; a row beyond the excerpt
  // sets *row to 0 and gives the excerpt's start.
  const char* rowText(int width, int* row) const;
  int64_t elapsedMs() const;
  // The painter after each drawing (the display's lock held): fillPos 0 and skipLines 2, so that the
  // next excerpt starts afresh two pieces later.
  void restart();
  // Room is left; read without the lock, so that a full excerpt costs the hooks nothing.
  bool hasRoom() const { return room.load(std::memory_order_relaxed); }

  char text[kSize + 1];
  int32_t fillPos = 0;      // characters filled
  int32_t skipLines = 0;    // pieces still to be skipped before adding again
  int32_t mode = 0;         // the load mode of the load start
  uint64_t startTick = 0;   // tick of the load start
  std::atomic<bool> room{true}; // fillPos is below kSize
};

// Guesses the tab width from the indentation of loaded lines; counts over the whole run.
class TabGuess {
public:
  static constexpr uint64_t kLineLimit = 1000001;

  TabGuess();
  // Counts the line's leading blanks (up to 60) and the divisors 3..8 of that number.
  void addLine(const char* line);
  // best when it is 2, 3, 4, 5, 6 or 8; otherwise 3.
  int32_t result() const;
  uint64_t lineCount() const { return lineTotal; }
  // The lines of a text filled on a fill worker belong here in the load but arrive later: a
  // place is held for them, and the lines fed meanwhile wait behind it, so that every line is
  // counted in load order. holdPlace gives the place's number; fillPlace brings its lines
  // (their leading blanks), and every place that is complete at the front is counted.
  int64_t holdPlace();
  void fillPlace(int64_t place, std::vector<uint8_t>&& indents);
  // Lines the guess may still count (what a held place needs to bring at most).
  int64_t linesWanted() const;

  int32_t indentCount[61] = {};  // lines per number of leading blanks, 60 for 60 or more
  int32_t divisorCount[6] = {};  // indented lines divisible by 3, 4, 5, 6, 7, 8
  int32_t best = 0;              // the divisor with the highest count (0 none)
  int32_t bestCount = 0;
  uint64_t lineTotal = 0;        // lines fed

private:
  void addIndent(int n);
  void countReadyPlaces();
  // Held places and the lines waiting behind them, in load order.
  struct Place {
    bool ready = false;
    bool held = false;  // a place held for a fill; else lines fed while places were held
    std::vector<uint8_t> indents;
  };
  std::deque<Place> places;
  int64_t firstPlace = 0;   // number of places[0]
  int64_t waitingLines = 0; // lines of the places not counted yet
};

// What the loads of one run add up over the run; lives as long as the process. The loads write
// it on the thread that walks, the view reads the guess after a load.
struct LoadRunState {
  TabGuess tabGuess;              // the tab width guess over every loaded line of the run
  bool indentReportDue = true;    // the indentation summary is still to be logged (once a run)
  int32_t utf16Summarised = 0;    // UTF-16 files the probe had met at the last summary
  uint32_t loadedFileCount = 0;   // files counted by countLoadedFile
};
extern LoadRunState loadRunState;

// The walk's progress figures, waiting for the view; guarded by LoadDisplay::lock.
struct WalkProgress {
  bool wanted = false;  // a view takes them (set on the user-interface thread)
  bool fresh = false;   // new since the view last took them
  LoadFigures figures;  // what the hooks kept since the view last took them
};

// What the view shows of the load under way and of the last one, behind its progress rows; lives
// as long as the process, as the view paints it from its own messages (and the probe takes the
// last load's figures after the load). The hooks and the fill workers write it under lock, the
// user-interface thread reads it under lock.
struct LoadDisplay {
  std::mutex lock;               // guards walk and show
  WalkProgress walk;             // the walk's figures for the progress rows
  LoadShow show;                 // the excerpt drawn behind the rows
  bool showOn = false;           // "loadshow" at the start of the load (user-interface thread)
  std::atomic<uint64_t> startTick{0}; // tick of the last load start (the busy clock)
};
extern LoadDisplay loadDisplay;
// "loadshow" was on at the start of the load.
bool loadShowActive();
// The tick the last load (or reload) started at; the view's busy clock counts from it.
uint64_t loadStartTick();

// The tab size a view starts with: the fixed one, else 3.
int32_t initialTabSize();
// The tab size a view takes after a load: the guess unless a tab size is fixed (then current).
int32_t tabSizeAfterLoad(int32_t current);

// The load-limit question a worker posts and the user-interface thread answers in its wait loop.
struct LoadQuestion {
  static constexpr int kTextSize = 600;

  std::mutex lock;                   // guards the fields below
  std::condition_variable answered;  // the answer came
  bool pending = false;              // a worker waits for the answer
  int answer = 0;                    // the box's answer (IDYES, IDNO)
  char text[kTextSize] = {};         // the question
};

// The store intake of a loader worker (startStoreIntake): the blocks of stored lines the walk
// writes and a thread of its own feeds to the store. Owned by its load.
struct IntakeBlock {
  char* bytes = nullptr;   // blockBytes of room while the intake runs
  int used = 0;            // bytes written
  uint32_t megabytes = 0;  // the walk's megabytes when the block was handed over
};
struct StoreIntake {
  static constexpr int kBlocks = 4;
  static constexpr int kBlockBytes = 2 * 1024 * 1024;

  bool running = false;                // written by the loader worker only
  bool bypassed = false;               // the walk thread writes to the store itself meanwhile
  bool inFillWait = false;             // the walk thread waits for its fill workers
  int blockBytes = kBlockBytes;        // bytes a block is handed over at
  TextStore* store = nullptr;          // the store fed, the intake thread's while it runs
  void* thread = nullptr;              // the intake thread's handle
  IntakeBlock blocks[kBlocks];
  IntakeBlock* filling = nullptr;      // the block the walk writes into
  // Guarded by lock: the queue in hand-over order, the free blocks, the end of the intake.
  std::mutex lock;
  std::condition_variable changed;
  IntakeBlock* queue[kBlocks] = {};
  int queueHead = 0, queueCount = 0;
  IntakeBlock* freeBlocks[kBlocks] = {};
  int freeCount = 0;
  bool closing = false;
  // The store's answer: 0 go on, 9 a line could not be stored, 19 the store is full (what
  // follows is no longer stored). Written by the intake thread, checked at each hand-over.
  std::atomic<int> status{0};
  std::atomic<uint64_t> fullTick{0};
  bool fullReported = false;           // the walk has been told of the full store
  // The file whose size went with a line last, and the size the line being written carries.
  const Coi* hintFile = nullptr;
  int64_t hintBytes = 0;
  // What the store has taken: the walk's counts at its last stored line (at the line that
  // found it full, as the walk would have stopped there), and the store's block count.
  std::atomic<uint32_t> takenFiles{0}, takenLines{0}, takenMegabytes{0};
  std::atomic<int> storeBlocks{0};
};

// One load into a store or a single text: the targets and switches the hooks work with, what the
// load counts, times, asks and hands to its intake, the worker's parameters, and the walk sink
// that calls the hooks with the load as context. It lives with the loader that runs the load (on
// its stack) and is handed to the workers that walk for it; a walk reaches it only as the
// context of the sink in its WalkRun. What outlives one load (the run's tab guess, the view's
// progress figures and excerpt) it is given.
struct StoreLoad {
  StoreLoad() = default;
  StoreLoad(const StoreLoad&) = delete;
  StoreLoad& operator=(const StoreLoad&) = delete;

  TextStore* loadTarget = nullptr;   // the store that receives the stream, or none
  TextBlock* reloadTarget = nullptr; // the block a single-text reload fills, or none
  // 0 pass through, 1 a new load (default header still to come), 2 an append (a stream header
  // is still to be dropped), 3 an append after a dropped header (empty lines still to be
  // dropped).
  int snapHeaderState = 0;
  bool quietProgress = false;        // the progress hook answers 0 at once
  // Sees every piece onSnapLine is given, before it is stored; none by default (the probe stops
  // a load at a chosen record with it).
  void (*observer)(const char* text) = nullptr;
  LoadViewSink view;                 // what the view must see; empty without a view
  WalkSink sink;                     // the hooks below with this load as context
  LoadCounters counters;             // what the load counted
  LoadTimers timers;                 // its interval timers
  LoadQuestion question;             // the load-limit question of its worker
  StoreIntake intake;                // its store intake, while its worker runs one
  LoaderJob job;                     // the worker's parameters and results
  LoadDisplay* display = &loadDisplay;          // what the view shows of it, not owned
  TabGuess* tabGuess = &loadRunState.tabGuess;  // the run's tab guess it adds to, not owned
};


// The hooks the loader gives the walk through the load's sink; context is the StoreLoad. Each
// answers 0 to go on, 19 on a stop request or after NO to the load-limit question.
int onSnapLine(void* context, const char* text, int length, bool addLineEnd);
int onLoadProgress(void* context, Coi* file, uint32_t files, uint32_t lines, uint32_t megabytes,
                   uint32_t skipped, const char* skippedKinds);
int onLoadLine(void* context, const char* text, int length);
// The fast load of a whole file (the walk's content hook): always taken.
int onLoadFile(void* context, Coi* file, const char* header, const char* path, int32_t* lines,
               int64_t* bytes, bool* taken);
int onLoadAccept(void* context, const char* path);
// The direct fill of a plain local text file (the walk's content hook) while a loader worker
// loads into a store: the file's text is created in store order with its record's prefix and
// name lines, and a fill worker reads the file in large chunks and writes its lines straight
// into the text, with exactly the text, lines and counts of the snap stream. Other files (and
// loads with an observer, with a wrap width, into one reloaded text or without the store
// intake) are left to the stream; the fills add their counts when they end.
int onPlainText(void* context, Coi* file, const char* header, const char* name, int32_t* lines,
                int64_t* bytes, bool* taken);

// The store intake of a loader worker: while it runs, onSnapLine hands the stored form of its
// lines over in blocks to a thread of its own that feeds the load's store, so that the walk
// reads on while the store takes in; the progress rows count what the store has taken. The
// worker owns the store meanwhile and touches it only through the intake. Starts for a load
// into a store outside fast-load mode (whose content hook fills the store itself): false when
// it does not run (no load, or none into a store), and the lines go to the store directly.
bool startStoreIntake(StoreLoad* load);
// Hands over the waiting lines and waits until the store has taken them and the load's fills
// have ended: 0; 19 when the store became full (the load is stopped as by a full store:
// engine.stopRequest and loadStopped set); 9 when a line could not be stored. 0 when the intake does
// not run.
int drainStoreIntake(StoreLoad* load);
// Drains and ends the intake; its result is drainStoreIntake's.
int stopStoreIntake(StoreLoad* load);
// The bytes at which a block of the load's intake is handed over (0: the usual 2 MB; at least
// room for two cut lines); tests make it small so that small loads hand over often. Not while
// the intake runs.
void setStoreIntakeBlockBytes(StoreLoad* load, int bytes);

// Zeroes the counters of a load, starts its clock (startLoadClock) and notes the load start with
// the mode.
void resetLoadCounters(LoadCounters& counters, int mode);
// Starts the clock the view's busy figures count from and clears the walk's byte, scan and
// transfer figures for a load (or reload) that begins: the load-show switch is read and the load
// start noted with the mode.
void startLoadClock(int mode);
void noteLoadStart(int mode);
void resetLoadTimers(LoadTimers& timers);
// Logs "loaded %lu files, %lu lines, %s msec.", the speed line, the store totals and, once a
// run, the indentation summary.
void logLoadSummary(const LoadCounters& counters);
// The files of the summary are at least the texts the load added to the store: after a stop the
// texts of the files handed to the fills are kept whole, and a snapfile holds many texts.
void countStoredTexts(LoadCounters& counters, const TextStore& store);
// The safe load limit: 0 to go on; 19 after NO (engine.stopRequest set). Asks at most once a load, on
// the user-interface thread (a worker posts the question and waits for the answer).
int checkLoadLimit(StoreLoad* load, uint32_t megabytes);
// Counts one loaded file in a counter of its own (loadRunState.loadedFileCount).
void countLoadedFile();

// The speed row of the progress display behind indent blanks: "%.1f km, %d seconds, %.0f kmh"
// ("miles" and "mph" with "showmiles"), or "..., mach %.1f" from Mach 1 on.
void loadSpeedRow(char* out, int size, int indent, uint32_t lines, int64_t elapsedMs);

// Makes the load one into the store (no reload target; snapHeaderState stays) and fills its
// sink: snap output, raw lines, progress, the content hook in fast-load mode, the accept hook
// for appends; clears the stop request and the walk's refusal, re-arms the timers and resets
// the counters with mode 0.
void installLoadHooks(StoreLoad* load, TextStore* store, bool append);
// Clears the load's targets: its sink stores nothing more.
void removeLoadHooks(StoreLoad* load);

// Whether a view takes the walk's progress figures (without one the hooks keep none); the
// user-interface thread sets it before a load and while it waits (a worker never reads a view).
void setWalkFiguresWanted(bool wanted);
// Hands the walk's figures to put, under the display's lock, when the hooks kept new ones since the
// last call, and marks them taken (the steps' files and the new second are handed once).
void takeWalkFigures(void (*put)(void* context, const LoadFigures& figures), void* context);
// The walk's counts as its progress row says them: "loading %lu files, %lu lines, %lu mb." (no
// lines yet: files and megabytes only) with the skipped binary files behind it, indented by 10.
void walkCountsText(const LoadFigures& figures, char* out, int size);

// The load-limit question posted by a worker: answered by the user-interface thread, which
// calls this in its wait loop. True when a question was answered.
bool answerPendingLoadQuestion(LoadQuestion& question);
// The thread that may show user interface; set by the loader before it starts a worker.
void noteUserInterfaceThread();
