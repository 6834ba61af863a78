// textstore/NetTextReceiver.h - the receiver of network text: the UDP socket on a thread of its
// own, the ring block "// netlog.nlog" it writes, its settings and the views' batch counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "vfs/UdpCore.h"

class TextBlock;

// Network colour letters become ring colour codes in place: r g b y c m -> 0..5, R G B Y -> 6..9,
// C -> a, M -> A, W and w -> '_', any other letter -> blank.
void mapColorLetters(char* letters);

// The follow and pause switches of the network text, process-wide: the network text commands
// and the "netlog" statement set them on the user-interface thread, the receiver thread reads
// the pause. Copying copies the values.
struct NetlogFollow {
  std::atomic<uint8_t> following{0};  // the first view keeps the newest network text in sight
  std::atomic<uint8_t> paused{0};     // received text is read and dropped

  NetlogFollow() = default;
  NetlogFollow(const NetlogFollow& other) { *this = other; }
  NetlogFollow& operator=(const NetlogFollow& other) {
    following = other.following.load();
    paused = other.paused.load();
    return *this;
  }
};

// The view a (re)start shows its messages in, filled by that view for the call's length.
struct NetTextViewSink {
  void* context = nullptr;  // handed to every function, not owned
  // Shows the text in the view's message line as a blue message, without logging it again;
  // with expiryMs above 0 the message stays that long.
  void (*showMessage)(void* context, const char* text, int expiryMs) = nullptr;
  // Repaints the view.
  void (*repaint)(void* context) = nullptr;
};

// The one process-wide receiver. The user-interface thread starts, stops and reads it; the
// receiver thread owns the UDPCore while it runs and writes the ring under ringLock.
class NetTextReceiver {
public:
  static constexpr int kDefaultPort = 21323;
  static constexpr int32_t kDefaultLines = 3000;
  static constexpr int32_t kDefaultChars = 1000;
  static constexpr int64_t kMaxRingChars = 10485760;  // lines x characters
  // The thread looks at the stop flag this often. It waits in slices instead of blocking until
  // the user-interface thread closes its socket: closing a socket that another thread waits
  // and receives on races with that thread's use of the UDPCore (its handle, its buffers), and
  // a handle the system hands out again could be read by the old wait. Ten wake-ups a second
  // cost nothing measurable.
  static constexpr int kWaitSliceMs = 100;
  static constexpr int kStopWaitMs = 3000;             // the longest wait for the thread's end

  NetTextReceiver();
  ~NetTextReceiver();

  // (Re)starts: reads and corrects the settings, builds the ring, binds the port (127.0.0.1
  // unless "netTextOpen" is on; up to five ports in steps of 10) and starts the thread. With a
  // view (none at program start) a corrected setting is shown there for 5 s and the view is
  // repainted, and the set-up errors and notes are shown there too.
  // 0 (also when network text is off: then not ready); 9 ring or thread failure, or the old
  // thread did not end; the UDPCore's code when the port could not be bound.
  [[nodiscard]] int start(const NetTextViewSink* view = nullptr);
  // Stops the thread, deletes the ring and clears the receiver: 0.
  int shutdown();
  // Asks the thread to stop and waits at most kStopWaitMs for its end; the thread closes its own
  // socket. False when the thread did not end in time (it keeps running, detached).
  bool stopThread();

  bool enabled() const;                    // "netTextReceive"
  bool isReady() const { return ready; }
  int port() const { return boundPort; }   // the port actually bound
  int portConflictShift() const { return movedFrom; }  // the port first asked for, or -1
  const char* getErrorText() const { return errorText; }
  const char* getInfoText() const { return infoText; }
  // The texts set by the receiver (formatted, at most 189 characters), shown in the view when
  // there is one, and logged (the error as an error, the note as "[blue] "): 0.
  int setError(const NetTextViewSink* view, const char* format, ...);
  int setInfo(const NetTextViewSink* view, const char* format, ...);

  TextBlock* block() const { return rings[0]; }
  // Empties the ring under ringLock.
  void clearText();
  // Appends text with its colour codes (may be none) and prefix (may be none) under ringLock:
  // 0; 9 without a ring (logged "int. #2129205").
  int addLines(const char* text, const char* colours, const char* prefix);
  // Take and release ringLock for a reader. A thread that holds it already only counts the
  // nesting (a marker line written while the screen is composed does not wait on itself).
  void lockRing();
  void unlockRing();
  // The write slot and fill count of the ring, read under ringLock; zeros without a ring.
  struct RingState {
    int32_t writeSlot = 0;  // slot of the next line
    int32_t fill = 0;       // slots filled
  };
  RingState ringState();
  // Copies line n of the ring block (its own numbering: 0 and 1 the header lines) into out
  // under ringLock, cut to size - 1 characters, with its attribute word: the length copied.
  // A bad line, or no ring, copies "" and yields 0.
  int32_t copyRingLine(int32_t n, char* out, int32_t size, uint32_t* attr = nullptr);
  // True once for each newer batch; the ring goes to *ring when given.
  bool hasNewData(TextBlock** ring);
  // ms since lastInputTick, 2001 when it was never set.
  int64_t msSinceInput() const;
  bool hadRecentInput() const;
  void snapshotConfig();
  bool configChanged() const;
  // Ring megabytes when enabled and ready, else 0.
  int64_t sizeMb() const;

  // The thread's loop and one batch (receiver thread).
  void receiveLoop();
  void readBatch();

  // Fields.
  bool ready = false;                      // set up with a running thread
  std::atomic<int32_t> prefixMode{0};               // 0 none, 1 address and port, 2 last address part;
                                           // the "-nonet" and "-net" switches are the
                                           // configuration's (netTextSettings)
  int32_t socketCount = 1;
  int32_t maxLines = kDefaultLines;        // ring slots
  int32_t maxChars = kDefaultChars;        // characters per slot
  int32_t askedPort = kDefaultPort;        // UDP port asked for
  int32_t savedEnabled = 0, savedLines = 0, savedChars = 0, savedPort = 0;
  TextBlock* rings[1] = {};                // owned
  std::thread thread;                      // the receiver thread, or none
  std::atomic<bool> threadRunning{false};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> threadStopped{false};
  // The socket object ("netio"). With its one socket the thread waits on it directly
  // (UDPCore::waitReadable), so no separate set of sockets to wait on is kept.
  UDPCore udp;
  std::atomic<int32_t> batchCounter{0};
  std::atomic<int32_t> lastBatch{0};
  int32_t lastSeenBatch = 0;               // user-interface thread
  NetlogFollow followState;                // follow and pause
  std::atomic<int64_t> lastInputTick{0};   // pointer over a network-text button; 0 never
  // The ring's slots, codes, write slot and fill. Recursive: readers may nest, and a writer on
  // a thread that reads already must not wait on itself.
  std::recursive_mutex ringLock;
  char errorText[190] = {};
  char infoText[190] = {};
  int32_t boundPort = 0;                   // set by start (user-interface thread)
  int32_t movedFrom = -1;                  // set by start

private:
  int configure(const NetTextViewSink* view);
};

extern NetTextReceiver netTextReceiver;

// Holds the receiver's ringLock for the scope when the block is the network-text ring (nothing
// for any other block, or none). Readers of the ring's lines, write slot or fill count take one
// once around their reads: a search or filter pass, a view composing its screen.
class RingReadScope {
public:
  explicit RingReadScope(const TextBlock* block);
  ~RingReadScope();
  RingReadScope(const RingReadScope&) = delete;
  RingReadScope& operator=(const RingReadScope&) = delete;

private:
  bool held_ = false;
};

// The receiver thread's body.
int netTextThreadProc(NetTextReceiver* receiver);
