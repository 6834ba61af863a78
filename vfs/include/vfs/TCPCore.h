// vfs/TCPCore.h - the socket layer: start of the socket library, host resolution, address texts,
// socket error names, and the TCP connection (TCPCon) and connection set (TCPCore) that every
// TCP client of the engine is built on. IPv4 only. The proxy record itself is the
// configuration's (config/NetOptions.h); tcpSysInit completes it from "ZMT_PROXY".
#pragma once

#include <cstdint>

#include "base/FormatAttr.h"
#include "config/NetOptions.h"

struct sockaddr_in;
struct hostent;
struct SocketSets;
class TCPCore;

// A system socket handle; kNoSocket when closed.
using SocketHandle = uintptr_t;
constexpr SocketHandle kNoSocket = ~static_cast<SocketHandle>(0);

// Longest wait slice of a wait without limit: it ends on the stop request within this time.
constexpr int kUnlimitedWaitSliceMs = 200;

// Starts the socket library (version 1.1) once: 0; 9 after "WSAStartup failed\n".
int initSockets();
// Ends the socket library when initSockets started it.
void cleanupSockets();
// Shuts down the asked directions (receiving when neither is asked) and closes the socket.
void closeSocket(SocketHandle socket, bool receive, bool send);
int lastSocketError();
// Splits "host[:port][/path]" in place: the host ends at the first ':' or '/', a port after ':'
// is read into *port (left as it is without one), *path points behind the '/' that follows, or
// stays as it is when none follows.
void splitHostPortPath(char* host, int* port, char** path);
// The host part of a URL ("host[:port][/path]") begins with a user name or password ("...@").
// The clients take none: such a name is refused before it could reach a name lookup.
bool hasUserInfo(const char* hostPart);
// "status=%d (%s)" with the short Winsock name of codes 10035..10071 (not 10067), else
// "status=%d". One static buffer, overwritten by the next call.
const char* socketErrorName();
const char* socketErrorName(int code);
// "%u.%u.%u.%u"; flags 2 zero-pads each part to three digits, 1 appends ":%d" with the port.
// At most size - 4 characters; a buffer below 20 characters gets "" and yields "?".
const char* ipToText(const sockaddr_in* address, char* out, int size, int flags);
// The first IPv4 address of the local host as dotted text; "" when the lookup fails.
const char* ownIpText();
// Answer of resolveHost with flags bit 1: the short name was completed from the own address.
constexpr int kHostCompleted = 1;
// Fills the address of address from host: one or two digit groups are completed from the own
// address (unless "-noipex"), other names are looked up. flags bit 0: no error message; bit 1:
// kHostCompleted when the name was completed. 0, kHostCompleted, or 9 after "cannot get
// hostname %s, rc=%d (%s)\n".
int resolveHost(sockaddr_in* address, const char* host, int flags);
// The same completion, then the system lookup; none when it fails.
hostent* resolveHostEntry(const char* host);
// initSockets, then the proxy from "ZMT_PROXY" unless one was configured: 0 or 9.
int tcpSysInit();
void clearTcpSysInit();
bool isTcpSysInitDone();

// One TCP connection, made and deleted only by its TCPCore.
class TCPCon {
public:
  static constexpr int kLineSize = 4096;  // usable characters of the line buffer

  // Up to count bytes. Returns at once with 0 when the stop request is set. With a time-out,
  // a read during which nothing arrives for that long ends with the note
  // "read timeout (%d ms).   \n" and yields what arrived before. Without a time-out it waits in
  // slices until the bytes, the peer's close or the stop request. firstChunk: return after the
  // first piece.
  // The bytes that arrived before a time-out are handed out with timedOut() set rather than
  // dropped for a result of 0: a 0 reads as the end of the data, so a stalled download would
  // end as a shorter complete one, and the bytes already counted in the transfer statistics
  // would be lost. The time-out counts from the last arrival, so a large read of a transfer that
  // keeps moving is not cut.
  int64_t read(void* buffer, int64_t count, bool firstChunk = false);
  // One send call: bytes sent, or -1.
  int send(const void* bytes, int count);
  // One line, without its line end unless keepLineEnd; without a buffer into the line buffer
  // (4,096). The line is cut from buffered receives; the bytes behind it are handed out by the
  // next read or line read. None when not even one byte could be read.
  // A line that the peer's close (or a time-out, timedOut() set) cuts before its line feed is
  // still handed out: the last entry of a listing or the last line of a reply often has none,
  // and dropping it would lose that entry without a word.
  char* readLine(char* buffer = nullptr, int size = 0, bool keepLineEnd = false);
  // The text and CR LF (unless it ends with CR LF): 0; 9 when too long ("string overflow on
  // send: %.200s") or not every byte went out.
  int sendLine(const char* text);
  // Formats (cut at 4,086 characters), appends CR LF and sends: 0 or 9.
  int sendf(const char* format, ...) KV_PRINTF(2, 3);
  // Shuts down both directions and closes the socket.
  void close();
  void setBlocking(bool blocking);
  // The last read or line read ended on the read time-out (its note was printed).
  bool timedOut() const { return timedOut_; }
  // Received bytes wait in the read-ahead buffer.
  bool hasBuffered() const { return aheadStart_ < aheadEnd_; }
  TCPCore* core() const { return core_; }
  SocketHandle socket() const { return socket_; }
  int timeoutMs() const { return timeoutMs_; }
  int listenPort() const { return listenPort_; }
  const unsigned char* peerAddress() const { return peerAddress_; }  // 16-byte IPv4 address
  // The IPv4 address of the connected peer; false when the system cannot tell it.
  bool peerName(sockaddr_in* address) const;
  // Two entry points kept for compatibility of the interface; nothing calls them. They do
  // nothing and return 9.
  int reserved(int value);
  int reserved(int first, int second);

private:
  friend class TCPCore;
  TCPCon(TCPCore* core, SocketHandle socket, int traceNumber);
  ~TCPCon();
  TCPCon(const TCPCon&) = delete;
  TCPCon& operator=(const TCPCon&) = delete;
  static constexpr int kReadAheadSize = 4096;
  bool ensureLineBuffer();
  int sendBuffered(int length);
  // One receive after waiting for input, at most count bytes: the count; 0 when the peer closed,
  // a socket error or the stop request ended it; -1 after the time-out since *lastArrival (noted,
  // timedOut set).
  int64_t receiveSome(char* target, int64_t count, int64_t* lastArrival);
  int64_t takeBuffered(char* target, int64_t count);

  TCPCore* core_;                     // the owner
  SocketHandle socket_;               // kNoSocket when closed
  char* lineBuffer_ = nullptr;        // kLineSize + 100, made on first use
  int traceNumber_;                   // place that made the connection
  int64_t createdTick_;               // creation time
  int timeoutMs_;                     // read time-out; 0 or less: none
  int listenPort_ = 0;                // port of a listening connection
  unsigned char peerAddress_[16] = {};  // peer of an accepted connection
  char* readAhead_ = nullptr;         // kReadAheadSize, made by the first line read
  int aheadStart_ = 0;                // first byte not yet handed out
  int aheadEnd_ = 0;                  // end of the received bytes
  bool timedOut_ = false;             // see timedOut
};

// The connections of one scheme and host; base of the HTTP and FTP clients.
class TCPCore {
public:
  static constexpr int kMaxConnections = 298;  // the table's usable slots

  // Kind 'h': time-out from "webTimeout"; 'f': from "ftpTimeout"; other: 10,000 ms.
  TCPCore(const char* name, char kind);
  virtual ~TCPCore();
  TCPCore(const TCPCore&) = delete;
  TCPCore& operator=(const TCPCore&) = delete;

  // A new connection to host and port: 0, or 9 reported. A connect counts only when the system
  // confirms it; a refusal gives "cannot connect to %s:%u (%s)\n".
  int connect(const char* host, int port, TCPCon** out, int traceNumber = 0);
  // Removes, shuts down, closes and deletes the connection: 0; 9 when it is not in the table.
  int close(TCPCon* connection);
  // Closes every connection, first to last.
  void shutdown();
  // Answer of selectInput: no connection became readable in the time-out (or it was stopped).
  static constexpr int kNoneReady = 1;
  // Waits for a readable connection (the wanted one when given): 0 handed out; kNoneReady; 9
  // select failed. A time-out of 0 or less waits without limit.
  int selectInput(TCPCon** out, TCPCon* wanted, int timeoutMs);
  int createServerSocket(int port, TCPCon** out, bool quiet);  // 0, 5 or 9
  int accept(TCPCon* listener, TCPCon** out);                   // 0 or 9
  // Wraps an already connected socket into a connection of this core: 0, or 9 (the socket is
  // then closed).
  int adoptSocket(SocketHandle socket, int traceNumber, TCPCon** out);
  int lock() { return ++lockCount_; }
  int unlock() { return --lockCount_; }
  int lockCount() const { return lockCount_; }
  const char* name() const { return name_ ? name_ : ""; }
  void setVerbose(bool flag) { verbose_ = flag; }
  bool verbose() const { return verbose_; }
  int timeoutMs() const { return timeoutMs_; }
  void setTimeoutMs(int ms) { timeoutMs_ = ms; }
  int count() const { return count_; }
  // Kept for compatibility of the interface; nothing calls it. Does nothing and returns 9.
  int reserved(int first, int second);

private:
  int addConnection(TCPCon* connection);
  int removeConnection(TCPCon* connection);

  char* name_ = nullptr;                 // scheme and host as in a URL
  int count_ = 0;                        // connections in the table
  SocketHandle maxSocket_ = 0;           // highest socket ever added
  TCPCon* connections_[302] = {};        // creation order, no gaps
  SocketSets* sets_ = nullptr;           // master and working socket sets
  bool verbose_ = false;                 // echo to standard output
  int lockCount_ = 0;                    // users (connection cache)
  int timeoutMs_ = 0;                    // connects and reads
};
