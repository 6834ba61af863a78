// textstore/NetTextReceiver.cpp - the receiver of network text.
#include "textstore/NetTextReceiver.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnvPaths.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {
// Receives text over UDP on a thread of its own and appends it to a ring of lines that views read.
// start takes the settings, makes the rings, opens the socket and launches the thread; receiveLoop
// then waits in short slices, and readBatch moves what arrived into the ring. Writes to the ring
// and reads of its lines take one lock, held here for a scope. Readers poll a batch number to
// learn of new text. The thread has to end before rings or socket are remade or freed, so start
// and shutdown go through stopThread first.
struct RingHold {
  explicit RingHold(NetTextReceiver& receiver) : receiver_(receiver) { receiver_.lockRing(); }
  ~RingHold() { receiver_.unlockRing(); }
  NetTextReceiver& receiver_;
};
}  // namespace

// RingReadScope locks this very instance, so its ring lock is the one that guards ring blocks read
// elsewhere.
NetTextReceiver netTextReceiver;

namespace {


// A message of the receiver in the view that started it, when there is one.
void showInView(const NetTextViewSink* view, const char* text, int expiryMs) {
  if (view && view->showMessage) view->showMessage(view->context, text, expiryMs);
}

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The number of a setting's text; fallback when it holds no number.
int64_t settingNumber(int id, int64_t fallback) {
  const char* text = KNConfig::getString(id);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  long long n = std::strtoll(text, &end, 10);
  // strtoll stops at the first byte that is no digit: "12abc" gives 12, while "abc" leaves end at
  // the start and gives the fallback.
  return end == text ? fallback : static_cast<int64_t>(n);
}

}  // namespace

// Works in place, one code for each letter, so the codes keep their positions: "rgW" becomes
// "01_". Case matters, and any other character turns into a blank. Digits are such characters, so
// a second pass over the same string would blank most codes.
void mapColorLetters(char* letters) {
  if (!letters) return;
  for (char* p = letters; *p; ++p) {
    switch (*p) {
      case 'r': *p = '0'; break;
      case 'g': *p = '1'; break;
      case 'b': *p = '2'; break;
      case 'y': *p = '3'; break;
      case 'c': *p = '4'; break;
      case 'm': *p = '5'; break;
      case 'R': *p = '6'; break;
      case 'G': *p = '7'; break;
      case 'B': *p = '8'; break;
      case 'Y': *p = '9'; break;
      case 'C': *p = 'a'; break;
      case 'M': *p = 'A'; break;
      case 'W':
      case 'w': *p = '_'; break;
      default: *p = ' '; break;
    }
  }
}

NetTextReceiver::NetTextReceiver() = default;

NetTextReceiver::~NetTextReceiver() {
  // A thread that did not end in time is left to the process end.
  if (thread.joinable()) thread.detach();
}

bool NetTextReceiver::enabled() const { return KNConfig::getBool(ConfId::kNetTextReceive); }

// The text is cut to the size of errorText and stays there as the receiver's last error. The
// return value is 0 even so: callers return their own error code.
int NetTextReceiver::setError(const NetTextViewSink* view, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(errorText, sizeof errorText, format, args);
  va_end(args);
  showInView(view, errorText, 0);
  logError(0, "%s", errorText);
  return 0;
}

int NetTextReceiver::setInfo(const NetTextViewSink* view, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(infoText, sizeof infoText, format, args);
  va_end(args);
  showInView(view, infoText, 0);
  logMessage("[blue] %s", infoText);
  return 0;
}

// Reads the settings, corrects bad ones and rewrites them; the correction is logged and shown
// in the view when there is one: 0.
int NetTextReceiver::configure(const NetTextViewSink* view) {
  const char* message = nullptr;
  // A missing port reads as 0, which the range check rejects, so it is reported and replaced.
  // Missing sizes below fall back to their defaults without a message.
  int64_t port = settingNumber(ConfId::kNetTextReceivePort, 0);
  if (port <= 0 || port > 65535) {
    message = "invalid network text port, setting default";
    port = kDefaultPort;
    (void)KNConfig::setString(ConfId::kNetTextReceivePort, "21323");
  }
  int64_t lines = settingNumber(ConfId::kNetTextLines, kDefaultLines);
  int64_t chars = settingNumber(ConfId::kNetTextCharsPerLine, kDefaultChars);
  const char* sizeMessage = nullptr;
  // The product in 64 bits: two large settings must not wrap into a small ring.
  int64_t product = lines * chars;
  // Each failed test overwrites the message of the one before, so the last failure is the one
  // reported.
  if (lines < 10) sizeMessage = "invalid nettext max lines";
  if (chars < 30) sizeMessage = "invalid nettext max columns";
  if (product < 100) sizeMessage = "invalid nettext max amount";
  if (product > kMaxRingChars || lines > kMaxRingChars || chars > kMaxRingChars)
    sizeMessage = "nettext too large, keep below 10 MB";
  // Only sizes that passed the limits above get here, which keeps this product small. For 1000
  // lines of 200 characters it is 2 x (1013 x 204 + 1000) = 415304 bytes.
  if (!sizeMessage) {
    // The ring takes (lines + 13) x (chars + 4) + 1000 bytes twice (text and colour codes).
    int64_t bytes = 2 * ((lines + 13) * (chars + TextBlock::kRingSlack) + 1000);
    if (bytes > memoryLimit.bytes) sizeMessage = "nettext too large for the memory limit";
  }
  // One bad size resets both: 5 lines of 200 characters gives the default for lines and for
  // characters, since the limits apply to the pair.
  if (sizeMessage) {
    message = sizeMessage;
    lines = kDefaultLines;
    chars = kDefaultChars;
    (void)KNConfig::setNumberString(ConfId::kNetTextLines, lines);
    (void)KNConfig::setNumberString(ConfId::kNetTextCharsPerLine, chars);
  }
  if (message) {
    showInView(view, message, 5000);
    logError(0, "%s", message);
    if (sizeMessage) logMessage("[note] Setting netlog default values.");
    if (view && view->repaint) view->repaint(view->context);
  }
  askedPort = static_cast<int32_t>(port);
  maxLines = static_cast<int32_t>(lines);
  maxChars = static_cast<int32_t>(chars);
  logMessage("[blue] netlog: port=%u lines=%u chars=%u", static_cast<unsigned>(askedPort),
             static_cast<unsigned>(maxLines), static_cast<unsigned>(maxChars));
  return 0;
}

int NetTextReceiver::start(const NetTextViewSink* view) {
  // Not ready, with an error text in place, until the last lines of this method: a return on the
  // way, also the one for a disabled receiver, leaves that state behind.
  ready = false;
  copyString(errorText, "Net text not initialized. Restart Kavrin to use.", sizeof errorText);
  infoText[0] = 0;
  if (!enabled()) return 0;
  configure(view);
  // The old thread uses the rings and the socket without asking, so neither may be touched until
  // it has ended.
  if (!stopThread()) {
    setError(view, "cannot restart netlog: the receiver thread does not end");
    return 9;
  }
  for (int i = 0; i < socketCount; ++i) {
    if (!rings[i]) rings[i] = new TextBlock(&textStore);
    // Readers may be in the ring during a restart; the hold keeps them out while its storage is
    // remade.
    RingHold hold(*this);
    if (rings[i]->makeRing(maxLines, maxChars) != 0) {
      setError(view, "cannot create the netlog ring (%d x %d)", static_cast<int>(maxLines), static_cast<int>(maxChars));
      return 9;
    }
  }
  (void)udp.close();
  udp.autoLineEnd = KNConfig::getBool(ConfId::kNetRawAutoLf);
  if (udp.setAllowList(serviceSettings.netTextSettings.allowList) != 0)
    logError(0, "netTextAllow: not a list of addresses: \"%.60s\"",
             serviceSettings.netTextSettings.allowList);
  int flags = UDPCore::kTryFivePorts |
              (serviceSettings.netTextSettings.openToAll ? UDPCore::kAllAddresses : 0);
  int rc = udp.init("netio", askedPort, askedPort, "localhost", flags);
  if (rc != 0) {
    setError(view, "cannot initialize netlog I/O (%d)", rc);
    boundPort = 0;
    movedFrom = -1;
    return rc;
  }
  // The port in use can differ from the one asked for, so boundPort is taken from the socket and
  // askedPort keeps the setting.
  boundPort = udp.listenPort;
  movedFrom = udp.movedFrom;
  if (movedFrom >= 0) setInfo(view, "Port conflict, using %d instead.", static_cast<int>(boundPort));
  if (!threadRunning) {
    // The flags are set before the thread exists, because its loop tests stopRequested at once.
    threadRunning = true;
    stopRequested = false;
    threadStopped = false;
    try {
      thread = std::thread(netTextThreadProc, this);
    } catch (...) {
      // Without this reset a later stopThread would wait for a thread that never ran.
      threadRunning = false;
      (void)udp.close();
      setError(view, "cannot create netlog thread");
      return 9;
    }
  }
  errorText[0] = 0;
  udp.autoLineEnd = KNConfig::getBool(ConfId::kNetRawAutoLf);
  ready = true;
  return 0;
}

bool NetTextReceiver::stopThread() {
  if (!threadRunning) return true;
  if (engine.traceMode) logMessage("[blue] net text thread stop");
  stopRequested = true;
  // The thread sees the flag within one wait slice and closes its socket itself.
  for (int waited = 0; !threadStopped && waited < kStopWaitMs; waited += 20) pauseMs(20);
  // On a timeout stopRequested and threadRunning stay set: the thread still ends once it sees the
  // flag, and a later call can then join it.
  if (!threadStopped) {
    logError(0, "net text thread did not stop within %d ms", kStopWaitMs);
    return false;
  }
  if (thread.joinable()) thread.join();
  stopRequested = false;
  threadStopped = false;
  threadRunning = false;
  return true;
}

int NetTextReceiver::shutdown() {
  bool stopped = stopThread();
  // A thread that did not stop may still write to the rings or read the socket, so both are left
  // alone then. The fields below are reset either way.
  if (stopped) {
    for (TextBlock*& ring : rings) {
      delete ring;
      ring = nullptr;
    }
    (void)udp.close();
  }
  ready = false;
  prefixMode = 0;
  maxLines = kDefaultLines;
  maxChars = kDefaultChars;
  askedPort = kDefaultPort;
  boundPort = 0;
  movedFrom = -1;
  batchCounter = 0;
  lastBatch = 0;
  lastSeenBatch = 0;
  followState = NetlogFollow{};
  lastInputTick = 0;
  errorText[0] = infoText[0] = 0;
  return 0;
}


void NetTextReceiver::lockRing() { ringLock.lock(); }

void NetTextReceiver::unlockRing() { ringLock.unlock(); }

NetTextReceiver::RingState NetTextReceiver::ringState() {
  // Both values are read under one hold, so that they describe the same moment of the ring.
  RingHold hold(*this);
  RingState state;
  if (rings[0]) {
    state.writeSlot = rings[0]->ringWriteSlot;
    state.fill = rings[0]->ringFill;
  }
  return state;
}

int32_t NetTextReceiver::copyRingLine(int32_t n, char* out, int32_t size, uint32_t* attr) {
  // The outputs are cleared before any check, so a bad index or a missing ring gives an empty line
  // and attribute 0.
  if (attr) *attr = 0;
  if (!out || size <= 0) return 0;
  out[0] = 0;
  // Held until the copy is done: the receiving thread could otherwise overwrite the line
  // meanwhile. The length returned is that of the copy, which size may have cut short.
  RingHold hold(*this);
  TextBlock* ring = rings[0];
  if (!ring || n < 0 || static_cast<uint32_t>(n) >= ring->lineCount) return 0;
  copyString(out, ring->lineWithAttr(n, attr), size);
  return static_cast<int32_t>(std::strlen(out));
}

RingReadScope::RingReadScope(const TextBlock* block) {
  // Null and ordinary blocks take no lock. held_ records the choice, so the destructor releases
  // just what was taken here.
  if (block && block->isRing) {
    netTextReceiver.lockRing();
    held_ = true;
  }
}

RingReadScope::~RingReadScope() {
  if (held_) netTextReceiver.unlockRing();
}

void NetTextReceiver::clearText() {
  RingHold hold(*this);
  if (rings[0]) rings[0]->clearRing();
}

int NetTextReceiver::addLines(const char* text, const char* colours, const char* prefix) {
  RingHold hold(*this);
  if (!rings[0]) {
    logError(0, "int. #2129205");
    return 9;
  }
  return rings[0]->ringAppend(text ? text : "", colours, prefix);
}

bool NetTextReceiver::hasNewData(TextBlock** ring) {
  // Read once: a batch that ends between the test and the store below is then still reported by
  // the next call. Several batches count as one piece of news, so a step from 5 to 8 answers true
  // once. The seen number is shared, so the first caller uses the news up.
  int32_t batch = lastBatch;
  if (batch == lastSeenBatch) return false;
  lastSeenBatch = batch;
  if (ring) *ring = rings[0];
  return true;
}

int64_t NetTextReceiver::msSinceInput() const {
  int64_t tick = lastInputTick;
  // A tick of 0 means no input yet; 2001 lies just past the 2000 ms within which hadRecentInput
  // calls input recent.
  return tick == 0 ? 2001 : getTickMs() - tick;
}

bool NetTextReceiver::hadRecentInput() const {
  int64_t tick = lastInputTick;
  return tick != 0 && getTickMs() - tick < 2000;
}

void NetTextReceiver::snapshotConfig() {
  // Saves the values in use, after any correction by configure, for configChanged to compare with
  // the settings.
  savedEnabled = enabled() ? 1 : 0;
  savedLines = maxLines;
  savedChars = maxChars;
  savedPort = askedPort;
}

bool NetTextReceiver::configChanged() const {
  // A setting without a number counts as 0 here, not as its default, so it differs from any size
  // in use.
  return (enabled() ? 1 : 0) != savedEnabled ||
         settingNumber(ConfId::kNetTextLines, 0) != savedLines ||
         settingNumber(ConfId::kNetTextCharsPerLine, 0) != savedChars ||
         settingNumber(ConfId::kNetTextReceivePort, 0) != savedPort;
}

int64_t NetTextReceiver::sizeMb() const {
  if (!enabled() || !ready) return 0;
  // Widened before the product, then rounded down to whole megabytes: 10000 lines of 200
  // characters give 1. Only one copy of the text is counted, without the colour codes.
  return static_cast<int64_t>(maxLines) * maxChars / 1048576;
}

void NetTextReceiver::receiveLoop() {
  while (!stopRequested) {
    // A timed wait: the stop flag is seen within one slice, and only this thread closes the
    // socket, so no socket is closed under a receive.
    if (!udp.waitReadable(0, kWaitSliceMs)) {
      // With no open socket the wait may return at once; the pause keeps the loop from spinning.
      if (!udp.isOpen()) pauseMs(10);
      continue;
    }
    readBatch();
  }
  (void)udp.close();
  // Set last, after the socket is closed: stopThread takes it as leave to join and then to let the
  // socket be reused.
  threadStopped = true;
}

void NetTextReceiver::readBatch() {
  bool wrote = false;
  for (;;) {
    // Paused or not is decided before the datagram is read (and answered): a sender that
    // has its reply knows how its text was taken.
    const bool paused = followState.paused != 0;
    int rc = udp.receive();
    if (rc > UDPCore::kHeldBack) {
      if (!paused) logError(0, "nettext: wrong input (rc=%d)", rc);
      return;
    }
    if (paused) {
      // Paused text is still taken out and thrown away, so that it does not pile up and reach the
      // ring after the pause.
      while (udp.getText(nullptr, nullptr, false)) {
      }
      if (udp.hasText()) {
        (void)udp.getText(nullptr, nullptr, true);
        continue;
      }
      return;
    }
    // Clears are taken before the text, so the text below lands in the emptied ring. An emptied
    // ring is a change too and counts as written.
    while (udp.takeClear()) {
      clearText();
      wrote = true;
    }
    const char* colours = nullptr;
    UdpAddress sender;
    while (const char* text = udp.getText(&colours, &sender, false)) {
      // Built anew for each text, as the texts of one batch may come from different senders.
      char prefix[40] = "";
      if (prefixMode == 1) {
        char address[40];
        ipToText(reinterpret_cast<const sockaddr_in*>(sender.raw), address, sizeof address, 1);
        std::snprintf(prefix, sizeof prefix, "%s> ", address);
      } else if (prefixMode == 2) {
        char address[40];
        ipToText(reinterpret_cast<const sockaddr_in*>(sender.raw), address, sizeof address, 2);
        const char* last = std::strrchr(address, '.');
        std::snprintf(prefix, sizeof prefix, "%s> ", last ? last + 1 : address);
      }
      // A copy, since mapColorLetters writes in place and the colours belong to udp. Null colours
      // become an empty string.
      char codes[UDPCore::kGatherChars + 1];
      copyString(codes, colours ? colours : "", sizeof codes);
      mapColorLetters(codes);
      (void)addLines(text, codes, prefix[0] ? prefix : nullptr);
      wrote = true;
    }
    if (!udp.hasText()) break;
  }
  // Only batches that changed the ring are counted, so that the views are not woken by
  // dropped or unfinished text.
  if (!wrote) return;
  int32_t batch = ++batchCounter;
  // Published after the ring is written, so a reader that sees the new number finds the text
  // already there.
  lastBatch = batch;
}

// The receiver has to outlive the thread, which works on it until receiveLoop returns.
int netTextThreadProc(NetTextReceiver* receiver) {
  receiver->receiveLoop();
  return 0;
}
