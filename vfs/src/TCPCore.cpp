// vfs/src/TCPCore.cpp - the socket layer, TCPCon and TCPCore.
#include "vfs/TCPCore.h"

#include "SocketApi.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/TransferStats.h"

// Sets up Windows Sockets, resolves host names and runs TCP connections that a stop request or a
// time-out can end. A caller runs tcpSysInit first, since connecting, listening and accepting
// refuse to work without it. A TCPCore then creates TCPCon objects, owns them in an array and
// keeps their sockets in a select set; closing goes through the core so that array and set stay in
// step. Reads wait in short slices in receiveSome; readLine fills a read-ahead buffer there, and
// read and selectInput look at that buffer before the socket.
struct SocketSets {
  fd_set master;   // sockets of all connections
  fd_set working;  // copy handed to select
};

namespace {

// Process-wide state behind the free functions. cleanupSockets resets started but leaves
// sysInitDone, which clearTcpSysInit resets.
struct SocketLayer {
  bool started = false;       // initSockets started the library
  bool sysInitDone = false;   // tcpSysInit ran
  bool proxyShown = false;    // the verbose proxy line was printed
};

SocketLayer& layer() {
  static SocketLayer state;
  return state;
}

// Names for the codes 10035 to 10071 in order, without 10067. socketErrorName computes the index
// from the code, so a name added, dropped or moved shifts those behind it.
constexpr const char* kErrorNames[] = {
    "WSAEWOULDBLOCK",  "WSAEINPROGRESS",    "WSAEALREADY",        "WSAENOTSOCK",
    "WSAEDESTADDRREQ", "WSAEMSGSIZE",       "WSAEPROTOTYPE",      "WSAENOPROTOOPT",
    "WSAEPROTONOSUPPORT", "WSAESOCKTNOSUPPORT", "WSAEOPNOTSUPP",  "WSAEPFNOSUPPORT",
    "WSAEAFNOSUPPORT", "WSAEADDRINUSE",     "WSAEADDRNOTAVAIL",   "WSAENETDOWN",
    "WSAENETUNREACH",  "WSAENETRESET",      "WSAECONNABORTED",    "WSAECONNRESET",
    "WSAENOBUFS",      "WSAEISCONN",        "WSAENOTCONN",        "WSAESHUTDOWN",
    "WSAETOOMANYREFS", "WSAETIMEDOUT",      "WSAECONNREFUSED",    "WSAELOOP",
    "WSAENAMETOOLONG", "WSAEHOSTDOWN",      "WSAEHOSTUNREACH",    "WSAENOTEMPTY",
    "WSAEUSERS",       "WSAEDQUOT",         "WSAESTALE",          "WSAEREMOTE"};

SOCKET asSocket(SocketHandle handle) { return static_cast<SOCKET>(handle); }

void setNonBlocking(SocketHandle socket, bool nonBlocking) {
  u_long mode = nonBlocking ? 1 : 0;
  ::ioctlsocket(asSocket(socket), FIONBIO, &mode);
}

// Waits up to ms for the socket to become readable: 1 readable, 0 not, -1 select failed.
int waitReadable(SocketHandle socket, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(asSocket(socket), &set);
  // Whole seconds and the rest go into separate fields: 2500 ms becomes 2 s and 500000
  // microseconds.
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  // Windows ignores the first argument. A connection closed by the peer counts as readable too,
  // and the recv that follows then returns 0.
  int ready = ::select(0, &set, nullptr, nullptr, &wait);
  return ready < 0 ? -1 : ready > 0 ? 1 : 0;
}

int64_t elapsedSince(int64_t start) { return getTickMs() - start; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The socket layer.

int initSockets() {
  // Repeated calls do nothing once the library runs, so a single WSACleanup in cleanupSockets
  // balances the one successful WSAStartup.
  if (layer().started) return 0;
  WSADATA info;
  if (::WSAStartup(MAKEWORD(1, 1), &info) != 0) return printError("WSAStartup failed\n") + 9;
  layer().started = true;
  return 0;
}

void cleanupSockets() {
  if (!layer().started) return;
  ::WSACleanup();
  layer().started = false;
}

// The two flags choose which direction is shut down; the handle itself is closed either way, so
// the caller must not use it again.
void closeSocket(SocketHandle socket, bool receive, bool send) {
  if (socket == kNoSocket) return;
  int how = receive && send ? SD_BOTH : send ? SD_SEND : SD_RECEIVE;
  ::shutdown(asSocket(socket), how);
  ::closesocket(asSocket(socket));
}

// Winsock keeps one error code per thread and later calls can replace it, so read it right after
// the call that failed.
int lastSocketError() { return ::WSAGetLastError(); }

const char* socketErrorName() { return socketErrorName(lastSocketError()); }

// Returns a static buffer that the next call overwrites, so two results cannot stand in one print
// call.
const char* socketErrorName(int code) {
  static char text[190];
  if (code >= 10035 && code <= 10071 && code != 10067) {
    // Code 10061 gives index 26, WSAECONNREFUSED. Codes above 10067 step back by one for the gap:
    // 10068 gives 32, WSAEUSERS.
    int index = code - 10035 - (code > 10067 ? 1 : 0);
    // The + 3 skips the letters WSA, so 10061 prints as status=10061 (ECONNREFUSED).
    std::snprintf(text, sizeof text, "status=%d (%s)", code, kErrorNames[index] + 3);
  } else {
    std::snprintf(text, sizeof text, "status=%d", code);
  }
  return text;
}

const char* ipToText(const sockaddr_in* address, char* out, int size, int flags) {
  if (!out || size < 20) {
    if (out && size > 0) out[0] = '\0';
    return "?";
  }
  // The address lies in network order, so its bytes already stand in the order they are printed.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address->sin_addr);
  char port[20] = "";
  if (flags & 1) std::snprintf(port, sizeof port, ":%d", ntohs(address->sin_port));
  const char* format = (flags & 2) ? "%03u.%03u.%03u.%03u%s" : "%u.%u.%u.%u%s";
  // The text is held to size - 3 bytes with its terminator, so the longest address with a port, 21
  // characters, needs a buffer of 25 bytes to stay whole.
  std::snprintf(out, static_cast<size_t>(size - 3), format, b[0], b[1], b[2], b[3], port);
  return out;
}

// Returns the first IPv4 address listed for this machine's host name, or an empty text on failure.
// The buffer is static and is rewritten by the next call.
const char* ownIpText() {
  static char text[190];
  text[0] = '\0';
  if (initSockets() != 0) return text;
  char hostName[256] = "";
  ::gethostname(hostName, sizeof hostName);
  hostent* entry = ::gethostbyname(hostName);
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) return text;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

namespace {

// Completes a name of one or two digit groups from the own address into completed; false when
// nothing was completed.
bool completeShortName(const char* host, char* completed, int size) {
  // Counts runs of digits separated by dots; a character that is neither ends the attempt, so real
  // host names are left alone.
  int groups = 0;
  bool inDigits = false;
  for (const char* p = host; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (!inDigits) ++groups;
      inDigits = true;
    } else if (*p == '.') {
      inDigits = false;
    } else {
      return false;
    }
  }
  // Three or four groups are not completed, and an empty name has no group at all.
  if (currentToolOptions.noIpExpansion || groups < 1 || groups > 2) return false;
  const char* own = ownIpText();
  const char* dots[3] = {};
  int found = 0;
  for (const char* p = own; *p && found < 3; ++p) {
    if (*p == '.') dots[found++] = p;
  }
  if (found < 3) return false;
  const char* keepEnd = groups == 1 ? dots[2] : dots[1];
  const char* rest = host[0] == '.' ? host + 1 : host;
  // The + 1 keeps the dot itself; a leading dot of the host was skipped above so that it does not
  // appear twice.
  std::snprintf(completed, static_cast<size_t>(size), "%.*s%s", static_cast<int>(keepEnd - own + 1), own, rest);
  if (currentToolOptions.showIp) printNote("[nopre] [using %s]\n", completed);
  return true;
}

bool isDottedNumber(const char* host) {
  if (!*host) return false;
  for (const char* p = host; *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
  }
  return true;
}

}  // namespace

// An @ counts only before the first slash, question mark or hash: "user@host/x" has user info,
// "host/a@b" has not.
bool hasUserInfo(const char* hostPart) {
  const char* end = hostPart + std::strcspn(hostPart, "/?#");
  const char* at = std::strchr(hostPart, '@');
  return at && at < end;
}

// Fills family and address but not the port, which the caller sets. Returns 9 on a failed lookup.
// Flag 1 suppresses the error message; flag 2 makes a completed short name return kHostCompleted,
// so a caller passing it must not take each nonzero result as a failure.
int resolveHost(sockaddr_in* address, const char* host, int flags) {
  char completed[300];
  bool wasCompleted = completeShortName(host ? host : "", completed, sizeof completed);
  const char* name = wasCompleted ? completed : host ? host : "";
  address->sin_family = AF_INET;
  if (!isDottedNumber(name)) {
    hostent* entry = ::gethostbyname(name);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) {
      if (!(flags & 1)) {
        // The code is fetched before printing, since printing could change it.
        int code = lastSocketError();
        printError("cannot get hostname %s, rc=%d (%s)\n", hideUrlSecrets(name), code, socketErrorName(code));
      }
      return 9;
    }
    std::memcpy(&address->sin_addr, entry->h_addr_list[0], 4);
    if (currentToolOptions.debug) printMessage("using gethost %lx\n", static_cast<unsigned long>(address->sin_addr.s_addr));
  } else {
    address->sin_addr.s_addr = ::inet_addr(name);
    if (currentToolOptions.debug) printMessage("using inetaddr %lx\n", static_cast<unsigned long>(address->sin_addr.s_addr));
  }
  return (flags & 2) && wasCompleted ? kHostCompleted : 0;
}

hostent* resolveHostEntry(const char* host) {
  char completed[300];
  const char* name = completeShortName(host ? host : "", completed, sizeof completed) ? completed : host;
  return ::gethostbyname(name ? name : "");
}

// Must succeed before connect, createServerSocket or accept is used. A proxy already configured
// wins; otherwise ZMT_PROXY is read as host:port, and without a port, or with port 0, 80 is used.
int tcpSysInit() {
  if (initSockets() != 0) return 9;
  if (!isProxyConfigured()) {
    const char* variable = std::getenv("ZMT_PROXY");
    if (variable && *variable) {
      char host[190];
      copyString(host, variable, sizeof host);
      int port = 0;
      if (char* colon = std::strchr(host, ':')) {
        *colon = '\0';
        port = std::atoi(colon + 1);
      }
      setProxy(host, port ? port : 80);
      if (currentToolOptions.verbose && !layer().proxyShown) {
        layer().proxyShown = true;
        std::printf("[using proxy %s port %d]\n", proxyHost(), proxyPort());
      }
    } else {
      clearProxy();
    }
  }
  layer().sysInitDone = true;
  return 0;
}

void clearTcpSysInit() { layer().sysInitDone = false; }
bool isTcpSysInitDone() { return layer().sysInitDone; }

// ---------------------------------------------------------------------------------------------
// TCPCon

TCPCon::TCPCon(TCPCore* core, SocketHandle socket, int traceNumber)
    : core_(core), socket_(socket), traceNumber_(traceNumber), createdTick_(getTickMs()),
      timeoutMs_(core ? core->timeoutMs() : 0) {}

// A connection should be closed before it is deleted. One that still has its socket is reported
// with its trace number and closed here.
TCPCon::~TCPCon() {
  if (socket_ != kNoSocket) {
    printError("missing close on tcpcon %p hsock %llxh line %d", static_cast<void*>(this),
               static_cast<unsigned long long>(socket_), traceNumber_);
    close();
  }
  std::free(lineBuffer_);
  std::free(readAhead_);
}

// The buffer is made at first use and serves both directions: sendLine and sendf write into it,
// and readLine returns it when the caller passes none. A line obtained that way is lost with the
// next send.
bool TCPCon::ensureLineBuffer() {
  if (!lineBuffer_) lineBuffer_ = static_cast<char*>(std::malloc(kLineSize + 100));
  return lineBuffer_ != nullptr;
}

// Setting kNoSocket makes a second close do nothing and keeps the destructor quiet. Unread
// read-ahead bytes are dropped, but both buffers stay allocated until the destructor.
void TCPCon::close() {
  closeSocket(socket_, true, true);
  socket_ = kNoSocket;
  aheadStart_ = aheadEnd_ = 0;
}

void TCPCon::setBlocking(bool blocking) { setNonBlocking(socket_, !blocking); }

bool TCPCon::peerName(sockaddr_in* address) const {
  int length = sizeof(sockaddr_in);
  return ::getpeername(asSocket(socket_), reinterpret_cast<sockaddr*>(address), &length) == 0;
}

// Returns the bytes received, 0 when the peer closed, an error came or a stop was requested, and
// -1 on a time-out. lastArrival belongs to the caller and moves forward with each arrival, so one
// time-out can span several calls.
int64_t TCPCon::receiveSome(char* target, int64_t count, int64_t* lastArrival) {
  for (;;) {
    if (engine.stopRequest.load()) return 0;
    // Wait for input first: with a time-out in 20 ms slices, without one in slices that let the
    // stop request end the wait. A non-blocking socket thus never gives up on a plain pause.
    int slice = timeoutMs_ > 0 ? 20 : kUnlimitedWaitSliceMs;
    // A failed select (-1) is not handled here: it goes on to recv, whose own result then decides.
    int ready = waitReadable(socket_, slice);
    if (ready == 0) {
      if (timeoutMs_ > 0 && elapsedSince(*lastArrival) > timeoutMs_) break;
      continue;
    }
    // recv takes an int, so a larger request is cut to 1 GiB; read loops for the rest.
    int piece = count > 0x40000000 ? 0x40000000 : static_cast<int>(count);
    int got = ::recv(asSocket(socket_), target, piece, 0);
    if (got > 0) {
      addTransferBytes(static_cast<uint64_t>(got));
      *lastArrival = getTickMs();
      return got;
    }
    // Only a would-block answer is worth another try. It can come on a non-blocking socket even
    // after select reported input.
    if (got == 0 || lastSocketError() != WSAEWOULDBLOCK) return 0;
    if (timeoutMs_ > 0 && elapsedSince(*lastArrival) > timeoutMs_) break;
    sleepMs(20);
  }
  timedOut_ = true;
  printNote("read timeout (%d ms).   \n", static_cast<int>(elapsedSince(*lastArrival)));
  return -1;
}

// Moves up to count read-ahead bytes to target. Before the first readLine both offsets are 0, so
// the function returns before it touches the unallocated buffer.
int64_t TCPCon::takeBuffered(char* target, int64_t count) {
  int64_t n = aheadEnd_ - aheadStart_;
  if (n > count) n = count;
  if (n <= 0) return 0;
  std::memcpy(target, readAhead_ + aheadStart_, static_cast<size_t>(n));
  aheadStart_ += static_cast<int>(n);
  return n;
}

// Fills the buffer up to count, or with firstChunk returns what the first source yields: with 10
// bytes buffered and 100 wanted it returns 10 without waiting on the socket. A short result means
// end, error, stop or time-out; timedOut_ tells the last one apart.
int64_t TCPCon::read(void* buffer, int64_t count, bool firstChunk) {
  timedOut_ = false;
  if (engine.stopRequest.load()) return 0;
  TransferScope scope("read tcp");
  char* target = static_cast<char*>(buffer);
  // What a line read took in beyond its line comes first.
  int64_t done = takeBuffered(target, count);
  if (done > 0 && firstChunk) return done;
  // The time-out counts from the last arrival: a stalled peer is noticed, a long transfer that
  // keeps moving is not cut.
  int64_t lastArrival = getTickMs();
  while (done < count) {
    int64_t got = receiveSome(target + done, count - done, &lastArrival);
    if (got <= 0) break;
    done += got;
    if (firstChunk) break;
  }
  return done;
}

// Returns the number of bytes accepted, which is below count if an error or a stop came midway, or
// -1 if nothing went out. Callers must compare with count.
int TCPCon::send(const void* bytes, int count) {
  TransferScope scope("send tcp");
  const char* p = static_cast<const char*>(bytes);
  int sent = 0;
  // A non-blocking socket may take a long text in pieces; wait for room between them.
  while (sent < count) {
    int n = ::send(asSocket(socket_), p + sent, count - sent, 0);
    if (n > 0) {
      sent += n;
      continue;
    }
    // The stop request is looked at only when the socket has no room, so a send that keeps moving
    // runs to its end.
    if (n < 0 && lastSocketError() == WSAEWOULDBLOCK && !engine.stopRequest.load()) {
      sleepMs(5);
      continue;
    }
    return sent > 0 ? sent : -1;
  }
  return sent;
}

// Returns null when input ends before the first byte, or without memory. A line longer than size -
// 10 comes back in pieces: with size 100, the first call gives 90 characters and the next one
// continues behind them.
char* TCPCon::readLine(char* buffer, int size, bool keepLineEnd) {
  if (!buffer) {
    if (!ensureLineBuffer()) return nullptr;
    buffer = lineBuffer_;
    size = kLineSize;
  }
  TransferScope scope("read tcp");
  timedOut_ = false;
  // Lines are cut from buffered receives: what follows the line stays for the next read.
  if (!readAhead_) readAhead_ = static_cast<char*>(std::malloc(kReadAheadSize));
  if (!readAhead_) return nullptr;
  int length = 0;
  int64_t lastArrival = getTickMs();
  bool ended = false;
  while (!ended && size - length > 10) {
    if (aheadStart_ >= aheadEnd_) {
      aheadStart_ = aheadEnd_ = 0;
      int64_t got = receiveSome(readAhead_, kReadAheadSize, &lastArrival);
      if (got <= 0) {
        // A last line without a line end is still delivered; the following call then finds nothing
        // and returns null.
        if (length == 0) return nullptr;
        break;
      }
      aheadEnd_ = static_cast<int>(got);
    }
    int n = aheadEnd_ - aheadStart_;
    // The search for the line end is limited to what fits, so bytes beyond it stay in the
    // read-ahead buffer.
    if (n > size - 10 - length) n = size - 10 - length;
    const char* from = readAhead_ + aheadStart_;
    if (const void* lf = std::memchr(from, '\n', static_cast<size_t>(n))) {
      // The + 1 takes the line feed along, so the next read starts on the following line.
      n = static_cast<int>(static_cast<const char*>(lf) - from) + 1;
      ended = true;
    }
    std::memcpy(buffer + length, from, static_cast<size_t>(n));
    length += n;
    aheadStart_ += n;
  }
  buffer[length] = '\0';
  if (!keepLineEnd) {
    // The text is cut at the first line feed and then at the first carriage return, so CR LF and a
    // plain LF give the same result.
    if (char* lf = std::strchr(buffer, '\n')) *lf = '\0';
    if (char* cr = std::strchr(buffer, '\r')) *cr = '\0';
  }
  if (core_ && core_->verbose()) std::printf("< %s\n", buffer);
  return buffer;
}

int TCPCon::reserved(int) { return 9; }
int TCPCon::reserved(int, int) { return 9; }

// A partial send counts as a failure, because the peer would have seen a broken line.
int TCPCon::sendBuffered(int length) {
  return send(lineBuffer_, length) == length ? 0 : 9;
}

// Adds CR LF unless the text already ends with it: "QUIT" goes out as 6 bytes. The text must not
// be the line returned from lineBuffer_, since it is copied into that same buffer.
int TCPCon::sendLine(const char* text) {
  size_t length = std::strlen(text);
  if (length > static_cast<size_t>(kLineSize - 10)) return printError("string overflow on send: %.200s", text) + 9;
  if (!ensureLineBuffer()) return 9;
  std::memcpy(lineBuffer_, text, length + 1);
  if (!(length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n')) {
    std::memcpy(lineBuffer_ + length, "\r\n", 3);
    length += 2;
  }
  return sendBuffered(static_cast<int>(length));
}

// Unlike sendLine it adds CR LF unconditionally, so the format must not end with one. Text beyond
// kLineSize - 10 characters is cut, and no argument may point into lineBuffer_.
int TCPCon::sendf(const char* format, ...) {
  if (!ensureLineBuffer()) return 9;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(lineBuffer_, kLineSize - 10 + 1, format, args);
  va_end(args);
  if (n < 0) return 9;
  // The length is measured again because n counts the whole formatted text, even the part that was
  // cut.
  size_t length = std::strlen(lineBuffer_);
  std::memcpy(lineBuffer_ + length, "\r\n", 3);
  return sendBuffered(static_cast<int>(length + 2));
}

// ---------------------------------------------------------------------------------------------
// TCPCore

TCPCore::TCPCore(const char* name, char kind) {
  name_ = name ? strdup(name) : nullptr;
  sets_ = new SocketSets;
  FD_ZERO(&sets_->master);
  FD_ZERO(&sets_->working);
  // Connections take this value over when they are created. A value of 0 or less means waiting
  // without a time limit.
  timeoutMs_ = kind == 'h' ? currentToolOptions.webTimeout : kind == 'f' ? currentToolOptions.ftpTimeout : 10000;
}

// The owner is expected to call shutdown first; connections still listed are reported and deleted
// here.
TCPCore::~TCPCore() {
  if (count_ > 0) {
    printError("missing shutdown() on tcpcore %p", static_cast<void*>(this));
    for (int i = 0; i < count_; ++i) delete connections_[i];
    count_ = 0;
  }
  delete sets_;
  std::free(name_);
}

int TCPCore::reserved(int, int) { return 9; }

int TCPCore::addConnection(TCPCon* connection) {
  if (count_ > kMaxConnections - 1) return printError("internal: too many connections") + 9;
  SOCKET s = asSocket(connection->socket_);
  if (sets_->master.fd_count < 300) FD_SET(s, &sets_->master);
  connections_[count_++] = connection;
  // This maximum is not lowered when a connection leaves. It feeds select's first argument, which
  // Windows ignores.
  if (connection->socket_ > maxSocket_) maxSocket_ = connection->socket_;
  return 0;
}

// Takes the connection out of set and array but neither closes nor deletes it. It must run before
// TCPCon::close, which replaces the socket value that FD_CLR needs.
int TCPCore::removeConnection(TCPCon* connection) {
  for (int i = 0; i < count_; ++i) {
    if (connections_[i] != connection) continue;
    FD_CLR(asSocket(connection->socket_), &sets_->master);
    // Closes the gap and keeps the order: with 5 connections and i = 1, three pointers move down.
    std::memmove(&connections_[i], &connections_[i + 1], sizeof(TCPCon*) * static_cast<size_t>(count_ - i - 1));
    connections_[--count_] = nullptr;
    return 0;
  }
  return printError("internal: cannot remove connection %p", static_cast<void*>(connection)) + 9;
}

// Takes over the socket in each case: if the core is full, the socket is closed here, so callers
// must not close it again after a failure.
int TCPCore::adoptSocket(SocketHandle socket, int traceNumber, TCPCon** out) {
  TCPCon* connection = new TCPCon(this, socket, traceNumber);
  if (addConnection(connection) != 0) {
    connection->close();
    delete connection;
    return 9;
  }
  *out = connection;
  return 0;
}

// Creates the socket, resolves the host, connects in slices and hands the socket to adoptSocket.
// The failure exits before that step close the socket themselves, and out is set only on success.
int TCPCore::connect(const char* host, int port, TCPCon** out, int traceNumber) {
  if (!isTcpSysInitDone()) return printError("internal: missing tcp sysinit") + 9;
  if (count_ > kMaxConnections - 1) return printError("too many sockets, cannot connect more") + 9;
  TransferScope scope("connect tcp");
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return printError("cannot create socket (4)") + 9;
  SocketHandle handle = static_cast<SocketHandle>(s);
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  if (resolveHost(&address, host, 0) != 0) {
    closeSocket(handle, true, true);
    return 9;
  }
  address.sin_port = htons(static_cast<u_short>(port));
  // The connect always runs non-blocking so that a time-out and the stop request can end it;
  // only the system's answer in SO_ERROR makes it count as done.
  setNonBlocking(handle, true);
  int64_t start = getTickMs();
  int rc = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int failure = 0;
  if (rc != 0) {
    int code = lastSocketError();
    // Would-block is the normal answer of a connect that is still under way; other codes end it at
    // once.
    if (code != WSAEWOULDBLOCK && code != WSAEINPROGRESS) failure = code;
  }
  bool connected = rc == 0;
  while (!connected && !failure) {
    if (timeoutMs_ > 0 && elapsedSince(start) > timeoutMs_) {
      printError("cannot connect to %s:%u, timeout (%d ms)\n", hideUrlSecrets(host), static_cast<unsigned>(port), timeoutMs_);
      closeSocket(handle, true, true);
      return 9;
    }
    if (engine.stopRequest.load()) {
      printError("cannot connect to %s:%u (stopped)\n", hideUrlSecrets(host), static_cast<unsigned>(port));
      closeSocket(handle, true, true);
      return 9;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    // Windows reports a failed connect in the except set, not in the writable one, so both must be
    // watched.
    FD_SET(s, &failed);
    int slice = timeoutMs_ > 0 && timeoutMs_ < kUnlimitedWaitSliceMs ? timeoutMs_ : kUnlimitedWaitSliceMs;
    timeval wait{0, slice * 1000};
    int ready = ::select(0, nullptr, &writable, &failed, &wait);
    if (ready < 0) {
      failure = lastSocketError();
      break;
    }
    if (ready == 0) continue;
    int error = 0;
    int length = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    if (error != 0) {
      failure = error;
    } else if (FD_ISSET(s, &failed)) {
      // The except set shows a failure although SO_ERROR holds no code, so it is reported as
      // refused.
      failure = WSAECONNREFUSED;
    } else {
      connected = true;
    }
  }
  if (!connected) {
    printError("cannot connect to %s:%u (%s)\n", hideUrlSecrets(host), static_cast<unsigned>(port), socketErrorName(failure));
    closeSocket(handle, true, true);
    return 9;
  }
  // A core with a time-out reads non-blocking; port 443 and cores without one block.
  setNonBlocking(handle, timeoutMs_ > 0 && port != 443);
  return adoptSocket(handle, traceNumber, out);
}

// Null is accepted. A connection this core does not hold is reported and left undeleted; after
// success the pointer is no longer valid.
int TCPCore::close(TCPCon* connection) {
  if (!connection) return 0;
  int rc = removeConnection(connection);
  if (rc != 0) return rc;
  connection->close();
  delete connection;
  return 0;
}

// Closes each socket before deleting its object, which keeps the destructor from reporting it. The
// core stays usable for new connections.
void TCPCore::shutdown() {
  for (int i = 0; i < count_; ++i) {
    connections_[i]->close();
    delete connections_[i];
    connections_[i] = nullptr;
  }
  count_ = 0;
  FD_ZERO(&sets_->master);
}

// Returns 0 and sets out when a connection has input, or kNoneReady without connections, after the
// time-out or on a stop. With wanted set, other connections are passed over. A timeoutMs of 0 or
// less waits without limit.
int TCPCore::selectInput(TCPCon** out, TCPCon* wanted, int timeoutMs) {
  if (count_ == 0) return kNoneReady;
  // Bytes a line read took in beyond its line are input select cannot see.
  for (int i = 0; i < count_; ++i) {
    TCPCon* connection = connections_[i];
    if (connection->hasBuffered() && (!wanted || connection == wanted)) {
      *out = connection;
      return 0;
    }
  }
  TransferScope scope("tcp select");
  int64_t start = getTickMs();
  // The wait runs in slices, also without a time-out, so that the stop request ends it: a
  // listing or a reply that never comes would otherwise hold the load until the peer closes.
  for (;;) {
    // select overwrites the set it is given, so each round starts from a fresh copy of master.
    sets_->working = sets_->master;
    int slice = timeoutMs > 0 ? timeoutMs : kUnlimitedWaitSliceMs;
    if (timeoutMs <= 0 || timeoutMs > kUnlimitedWaitSliceMs) slice = kUnlimitedWaitSliceMs;
    timeval wait{slice / 1000, (slice % 1000) * 1000};
    int ready = ::select(static_cast<int>(maxSocket_ + 1), &sets_->working, nullptr, nullptr, &wait);
    if (ready < 0) return printError("select() failed, %d", lastSocketError()) + 9;
    if (ready > 0) break;
    if (engine.stopRequest.load()) return kNoneReady;
    if (timeoutMs > 0 && elapsedSince(start) >= timeoutMs) return kNoneReady;
  }
  // If several are ready, the one added first is returned; the others show up again in a later
  // call.
  for (int i = 0; i < count_; ++i) {
    TCPCon* connection = connections_[i];
    if (!FD_ISSET(asSocket(connection->socket_), &sets_->working)) continue;
    if (wanted && connection != wanted) continue;
    *out = connection;
    return 0;
  }
  // Input was there, but not for the wanted connection. The call ends here even if time is left,
  // so the caller must ask again.
  return kNoneReady;
}

// Returns 5 when the port cannot be set up, which quiet keeps silent, and 9 for a missing
// tcpSysInit or a full core.
int TCPCore::createServerSocket(int port, TCPCon** out, bool quiet) {
  if (!isTcpSysInitDone()) return printError("internal: missing tcp sysinit") + 9;
  if (count_ > kMaxConnections - 1) return printError("too many sockets, cannot create server socket\n") + 9;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return quiet ? 5 : printError("cannot create socket on port %u", static_cast<unsigned>(port)) + 5;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  SocketHandle handle = static_cast<SocketHandle>(s);
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closeSocket(handle, true, true);
    return quiet ? 5 : printError("cannot bind socket on port %u", static_cast<unsigned>(port)) + 5;
  }
  int length = sizeof address;
  // With port 0 the system picks a free port; reading the address back is how listenPort_ gets the
  // real number.
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closeSocket(handle, true, true);
    return quiet ? 5 : printError("getsockname failed, %d\n", lastSocketError()) + 5;
  }
  setNonBlocking(handle, true);
  if (::listen(s, 4) != 0) {
    closeSocket(handle, true, true);
    return quiet ? 5 : printError("cannot listen on port %u", static_cast<unsigned>(port)) + 5;
  }
  TCPCon* connection = nullptr;
  if (adoptSocket(handle, 0, &connection) != 0) return 9;
  connection->listenPort_ = ntohs(address.sin_port);
  // Without out the listener still exists and is owned by the core.
  if (out) *out = connection;
  return 0;
}

// The listener is non-blocking, so a call with no peer waiting fails with an error; call it after
// selectInput has returned the listener.
int TCPCore::accept(TCPCon* listener, TCPCon** out) {
  if (!isTcpSysInitDone()) return printError("internal: missing tcp sysinit") + 9;
  if (count_ > kMaxConnections - 1) return printError("too many sockets, cannot accept more") + 9;
  TransferScope scope("tcp accept");
  sockaddr_in peer;
  int length = sizeof peer;
  SOCKET s = ::accept(asSocket(listener->socket_), reinterpret_cast<sockaddr*>(&peer), &length);
  if (s == INVALID_SOCKET) return printError("accept failed (%d)", lastSocketError()) + 9;
  SocketHandle handle = static_cast<SocketHandle>(s);
  setNonBlocking(handle, true);
  TCPCon* connection = nullptr;
  if (adoptSocket(handle, 0, &connection) != 0) return 9;
  std::memcpy(connection->peerAddress_, &peer, sizeof connection->peerAddress_);
  *out = connection;
  return 0;
}

// Cuts the text in place: "host:8080/a/b" leaves "host", port 8080 and path "a/b". A part that is
// absent leaves its output untouched, so the caller must preset port and path. The path points
// into the host buffer.
void splitHostPortPath(char* host, int* port, char** path) {
  // Whichever of colon and slash comes first decides, so a colon inside the path of "host/a:b" is
  // not taken for a port.
  char* cut = host + std::strcspn(host, ":/");
  if (*cut == ':') {
    *cut = '\0';
    *port = std::atoi(cut + 1);
    char* slash = std::strchr(cut + 1, '/');
    if (slash) {
      *slash = '\0';
      *path = slash + 1;
    }
  } else if (*cut == '/') {
    *cut = '\0';
    *path = cut + 1;
  }
}
