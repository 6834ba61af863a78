// vfs/UdpCore.cpp - the UDP socket object of the network-text protocol.
#include "vfs/UdpCore.h"

#include "SocketApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/Status.h"
#include "base/Strings.h"

// Sends and receives text, colours and commands as UDP datagrams, each with a small text header
// or, in raw mode, without one. On the receiving side, receive takes one datagram, checks its
// sender, decodes it and gathers its text, which getText hands out once a line is complete. On the
// sending side, sendText collects bytes in a record that sendRecord sends, repeating it under
// duplex until a reply comes. Request numbers in the headers link both sides: they show resends
// and gaps, and a peer table remembers them for each sender.
static_assert(sizeof(sockaddr_in) == sizeof(UdpAddress::raw), "an IPv4 socket address is 16 bytes");

namespace {

// Starts each datagram that has a header. Comparisons leave out the terminator, so 8 characters
// count.
constexpr char kMagic[] = ":zmttxt:";
// Followed by a letter it switches the colour; doubled it stands for itself as a text character.
constexpr char kColourCode = 0x1F;

sockaddr_in* asIn(UdpAddress& address) { return reinterpret_cast<sockaddr_in*>(address.raw); }
const sockaddr_in* asIn(const UdpAddress& address) {
  return reinterpret_cast<const sockaddr_in*>(address.raw);
}
SOCKET asSocket(SocketHandle handle) { return static_cast<SOCKET>(handle); }

// The dotted address in host order; false when the text is none.
bool parseIp(const char* text, uint32_t* out) {
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
    return false;
  for (unsigned p : parts)
    if (p > 255) return false;
  *out = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
  return true;
}

// The decimal number at p (advanced); 0 without digits.
uint32_t readNumber(const char** p) {
  // Leaves p at the first character that is no digit. Numbers beyond 32 bits wrap around.
  uint32_t n = 0;
  while (**p >= '0' && **p <= '9') n = n * 10 + static_cast<uint32_t>(*(*p)++ - '0');
  return n;
}

}  // namespace

bool UdpAddress::empty() const {
  for (unsigned char b : raw)
    if (b) return false;
  return true;
}

// Compares address and port but not the family or padding, so two programs on one machine count as
// different senders.
bool UdpAddress::sameAs(const UdpAddress& other) const {
  const sockaddr_in* a = asIn(*this);
  const sockaddr_in* b = asIn(other);
  return a->sin_addr.s_addr == b->sin_addr.s_addr && a->sin_port == b->sin_port;
}

uint32_t UdpAddress::hostOrderIp() const { return ntohl(asIn(*this)->sin_addr.s_addr); }
int UdpAddress::port() const { return ntohs(asIn(*this)->sin_port); }

UDPCore::UDPCore() { reset(); }

UDPCore::~UDPCore() {
  if (socket != kNoSocket) closeSocket(socket, true, true);
  socket = kNoSocket;
}

// Sets the fields to their starting values without closing anything, so an open socket must be
// closed first, as close does. Bind address, allow list and reply sink are not touched and stay in
// force for the next init.
void UDPCore::reset() {
  name[0] = 0;
  listenPort = targetPort = 0;
  replyWaitMs = 1000;
  sendDelayMs = 10;
  socket = kNoSocket;
  multicast = raw = clearPending = duplex = colourText = replyAsked = inSequence = false;
  releasePending = colourCodes = targetCompleted = false;
  autoLineEnd = false;
  startColour = 0;
  currentColour = ' ';
  target = lastSender = gatheredSender = UdpAddress{};
  std::memset(headerBuffer, 0, sizeof headerBuffer);
  std::memset(commands, 0, sizeof commands);
  std::memset(record, 0, sizeof record);
  std::memset(receiveBuffer, 0, sizeof receiveBuffer);
  std::memset(datagramText, 0, sizeof datagramText);
  std::memset(datagramColours, 0, sizeof datagramColours);
  std::memset(gatheredText, 0, sizeof gatheredText);
  std::memset(gatheredColours, 0, sizeof gatheredColours);
  maxPackage = 1000;
  commandCount = headerLength = recordLength = gatheredLength = heldLength = 0;
  nextRequest = 1;
  recordRequest = 0;
  request = retry = 0;
  retryDigitOffset = lineFlagOffset = -1;
  peerIndex = -1;
  movedFrom = -1;
  for (Peer& p : peers) p = Peer{};
  held_ = false;
  previousPeer_ = -1;
  datagramLength_ = 0;
  receivedStart_ = 0;
  boundAll_ = false;
}

int UDPCore::close() {
  if (socket != kNoSocket) closeSocket(socket, true, true);
  socket = kNoSocket;
  reset();
  return 0;
}

// Takes effect at the next init, and there only without kAllAddresses. A bad address returns 5 and
// keeps the earlier one.
int UDPCore::setBindAddress(const char* address) {
  uint32_t ip = 0;
  if (!address || !parseIp(address, &ip)) return 5;
  bindIp_ = ip;
  return 0;
}

// Takes dotted addresses separated by commas; empty entries are skipped, and null or an empty text
// clears the list. The entries are collected in a local array first, so a bad or surplus entry
// returns 5 with the old list intact.
int UDPCore::setAllowList(const char* list) {
  uint32_t found[kAllowSlots];
  int count = 0;
  const char* p = list ? list : "";
  while (*p) {
    const char* comma = std::strchr(p, ',');
    size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    char entry[40];
    // An entry must fit with its terminator, so 39 characters is the longest one accepted.
    if (length >= sizeof entry) return 5;
    std::memcpy(entry, p, length);
    entry[length] = 0;
    if (length > 0) {
      if (count >= kAllowSlots || !parseIp(entry, &found[count])) return 5;
      ++count;
    }
    p += length + (comma ? 1 : 0);
  }
  std::memcpy(allowed_, found, sizeof(uint32_t) * static_cast<size_t>(count));
  allowedCount_ = count;
  return 0;
}

bool UDPCore::isAllowed(const UdpAddress& sender) const {
  uint32_t ip = sender.hostOrderIp();
  if (ip == 0x7F000001) return true;
  for (int i = 0; i < allowedCount_; ++i)
    if (allowed_[i] == ip) return true;
  // With an empty list, other senders pass only if the socket was bound to all addresses. As soon
  // as the list has an entry, it alone decides about them.
  return allowedCount_ == 0 && boundAll_;
}

// The sink is called from sendReply after a reply went out, with this context handed back, so the
// context must stay valid as long as the sink is set.
void UDPCore::setReplySink(UdpReplySink sink, void* context) {
  replySink_ = sink;
  replyContext_ = context;
}

// Returns 9 without a socket, 10 when no port could be bound, 11 when joining the multicast group
// failed and 12 for an unusable target. A negative listen skips binding, which suits an object
// that just sends.
int UDPCore::init(const char* objectName, int listen, int targetPortNumber, const char* targetHost,
                  int flags) {
  copyString(name, objectName ? objectName : "", sizeof name);
  listenPort = listen;
  targetPort = targetPortNumber;
  movedFrom = -1;
  multicast = (flags & kMulticast) != 0;
  if (targetHost && std::strchr(targetHost, '.')) {
    int lead = std::atoi(targetHost);
    if (lead >= 224 && lead <= 239) multicast = true;
  }
  if (initSockets() != 0) return 9;
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    int code = lastSocketError();
    printError("Error creating socket for %s. errno=%u %s\n", name, static_cast<unsigned>(code),
               socketErrorName(code));
    return 9;
  }
  // The option has to be set before bind to have an effect.
  if (flags & kReuseAddress) {
    BOOL on = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  }
  if (listen >= 0) {
    boundAll_ = (flags & kAllAddresses) != 0;
    int tries = (flags & kTryFivePorts) ? 5 : 1;
    for (int i = 0; i < tries; ++i) {
      // With kTryFivePorts and listen 5000 the ports tried are 5000, 5010, 5020, 5030 and 5040.
      int port = listen + 10 * i;
      sockaddr_in local = {};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = boundAll_ ? htonl(INADDR_ANY) : htonl(bindIp_);
      local.sin_port = htons(static_cast<u_short>(port));
      if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
        // movedFrom keeps the port asked for, while listenPort gets the one in use; -1 means there
        // was no move.
        if (i > 0) movedFrom = listen;
        sockaddr_in bound = {};
        int size = sizeof bound;
        // Port 0 lets the system choose, so the real number must be read back.
        if (port == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
          port = ntohs(bound.sin_port);
        listenPort = port;
        break;
      }
      int code = lastSocketError();
      if (i + 1 < tries) {
        printWarning("Cannot listen on port %d, retrying on %d.", port, port + 10);
        continue;
      }
      printError("Cannot listen on port %d, rc=%d.", port, code);
      printError("Missing access rights, or port used by other program.\n");
      ::closesocket(s);
      return 10;
    }
  }
  // The member is set after binding has succeeded; until then the local handle is closed on
  // failure.
  socket = static_cast<SocketHandle>(s);
  if (multicast) {
    char hostName[256] = "";
    if (::gethostname(hostName, sizeof hostName) != 0) {
      printError("gethostname failed\n");
      return 11;
    }
    hostent* own = ::gethostbyname(hostName);
    if (!own || !own->h_addr_list || !own->h_addr_list[0]) {
      printError("get ownhost failed (%s) (2)\n", hostName);
      return 11;
    }
    ip_mreq join = {};
    join.imr_multiaddr.s_addr = ::inet_addr(targetHost ? targetHost : "");
    // The group is joined on the interface of the first address listed for this host.
    std::memcpy(&join.imr_interface, own->h_addr_list[0], 4);
    if (::setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join),
                     sizeof join) != 0) {
      int code = lastSocketError();
      printError("Join multicast failed. Errno=%u (%s)", static_cast<unsigned>(code), socketErrorName(code));
      return 11;
    }
    // The target is the group itself, taken from the join request, so setTarget and its name
    // completion are not involved.
    sockaddr_in* t = asIn(target);
    t->sin_family = AF_INET;
    t->sin_addr = join.imr_multiaddr;
    t->sin_port = htons(static_cast<u_short>(targetPort));
  } else if (targetHost && targetHost[0]) {
    if (setTarget(targetHost, targetPort) != 0) return 12;
  }
  return 0;
}

// Replaces the target for the following sends. The old address is wiped before the lookup, so a
// failed call does not leave the former target in place.
int UDPCore::setTarget(const char* host, int port) {
  sockaddr_in* t = asIn(target);
  std::memset(t, 0, sizeof *t);
  // Flag 2 asks resolveHost to say when it completed a short name; targetCompleted keeps that
  // answer.
  int rc = resolveHost(t, host, 2);
  if (rc == status::kFailed) return 11;
  targetCompleted = rc == kHostCompleted;
  t->sin_family = AF_INET;
  t->sin_port = htons(static_cast<u_short>(port));
  targetPort = port;
  return 0;
}

bool UDPCore::waitReadable(int seconds, int milliseconds) {
  if (socket == kNoSocket) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(asSocket(socket), &set);
  timeval wait = {};
  wait.tv_sec = seconds;
  // With both arguments 0 it still waits 100 microseconds; with whole seconds nothing is added.
  wait.tv_usec = milliseconds > 0 ? milliseconds * 1000 : (seconds > 0 ? 0 : 100);
  // The microseconds must stay below one second: 1500 ms gives 1500000, which becomes 1 s and
  // 500000.
  if (wait.tv_usec >= 1000000) {
    wait.tv_sec += wait.tv_usec / 1000000;
    wait.tv_usec %= 1000000;
  }
  return ::select(0, &set, nullptr, nullptr, &wait) > 0;
}

// Returns -1 without a socket and 0 when nothing arrived, on an error or for an empty datagram.
// The last 10 bytes of the buffer are held back, which leaves room for the terminator, and a
// buffer of 10 bytes or fewer is not used.
int UDPCore::recvFrom(char* buffer, int size, UdpAddress* sender) {
  if (socket == kNoSocket) return -1;
  if (!buffer || size <= 10) return 0;
  buffer[0] = 0;
  if (!waitReadable(0, 0)) return 0;
  UdpAddress from;
  int fromSize = sizeof from.raw;
  int limit = size - 10;
  int got = ::recvfrom(asSocket(socket), buffer, limit, 0, reinterpret_cast<sockaddr*>(from.raw), &fromSize);
  if (got < 0) {
    // A datagram larger than the buffer arrives cut to the buffer: keep what fits.
    if (lastSocketError() != WSAEMSGSIZE) return 0;
    got = limit;
  }
  buffer[got] = 0;
  if (sender) *sender = from;
  return got;
}

// Finds the sender's slot or gives it a fresh one: the first free slot, else the one first seen
// longest ago. An evicted sender that returns is treated as new, without its request numbers and
// colour.
int UDPCore::findPeer(const UdpAddress& sender, bool* known) {
  int freeSlot = -1;
  int oldest = 0;
  for (int i = 0; i < kPeerSlots; ++i) {
    if (peers[i].firstSeen == 0) {
      if (freeSlot < 0) freeSlot = i;
      continue;
    }
    if (peers[i].address.sameAs(sender)) {
      *known = true;
      return i;
    }
    // The second test replaces the starting guess, slot 0, when that slot is free and so has no
    // age to compare.
    if (peers[i].firstSeen < peers[oldest].firstSeen || peers[oldest].firstSeen == 0) oldest = i;
  }
  *known = false;
  int slot = freeSlot >= 0 ? freeSlot : oldest;
  peers[slot] = Peer{};
  int64_t now = getTickMs();
  // A firstSeen of 0 marks a free slot, so a tick count of 0 is stored as 1.
  peers[slot].firstSeen = now > 0 ? now : 1;
  peers[slot].address = sender;
  return slot;
}

// Reads the fields of a line such as ":zmttxt:v100,req7,copy,rt0,cs1,scr,fl": request 7, reply
// wanted, first try, colour codes in the text, start colour r. Unknown fields are passed over. The
// lines below it hold commands.
void UDPCore::parseHeader(const char* header, int length) {
  int keep = length < kHeaderChars ? length : kHeaderChars;
  std::memcpy(headerBuffer, header, static_cast<size_t>(keep));
  headerBuffer[keep] = 0;
  receivedStart_ = 0;
  const char* p = headerBuffer;
  const char* lineEnd = std::strchr(p, '\n');
  if (!lineEnd) lineEnd = p + std::strlen(p);
  for (const char* c = p; c < lineEnd; ++c) {
    if (*c != ',') continue;
    const char* f = c + 1;
    if (std::strncmp(f, "req", 3) == 0) {
      f += 3;
      request = readNumber(&f);
    } else if (std::strncmp(f, "rt", 2) == 0) {
      f += 2;
      retry = readNumber(&f);
    } else if (std::strncmp(f, "copy", 4) == 0) {
      replyAsked = true;
    } else if (std::strncmp(f, "cs1", 3) == 0) {
      colourCodes = true;
    } else if (std::strncmp(f, "sc", 2) == 0 && colourCodes && f + 2 < lineEnd && f[2] != ',') {
      // the sending half writes the letter right behind "sc"
      receivedStart_ = f[2];
    }
  }
  const char* line = *lineEnd ? lineEnd + 1 : lineEnd;
  while (*line) {
    const char* end = std::strchr(line, '\n');
    size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
    // Length and text must both match, so ":clearall" is not taken for a clear.
    if (n == 6 && std::strncmp(line, ":clear", 6) == 0) clearPending = true;
    if (!end) break;
    line = end + 1;
  }
}

// Splits the bytes into text and a parallel array with one colour letter per character. With
// colour d at the start, the bytes a, 0x1F, r, b give the text "ab" and the colours "dr".
void UDPCore::decodeColorText(const char* bytes, int count) {
  int n = 0;
  for (int i = 0; i < count && n < kReceiveChars; ++i) {
    char c = bytes[i];
    if (colourCodes && c == kColourCode) {
      // A control byte at the very end has no letter behind it; it is kept as text.
      if (i + 1 >= count) {
        datagramText[n] = c;
        datagramColours[n++] = currentColour;
        printWarning("invalid control sequence in color text\n");
        break;
      }
      char next = bytes[++i];
      // The doubled control byte yields one character and leaves the colour as it is.
      if (next == kColourCode) {
        datagramText[n] = kColourCode;
        datagramColours[n++] = currentColour;
      } else {
        currentColour = next;
      }
      continue;
    }
    datagramText[n] = c;
    datagramColours[n++] = currentColour;
  }
  datagramText[n] = 0;
  datagramColours[n] = 0;
  datagramLength_ = n;
}

// Takes at most one datagram and adds its text to the gathered text. On kHeldBack the new text
// waits in datagramText: the caller fetches the gathered text with getText and calls receive
// again, which then adds the waiting text without reading the socket.
int UDPCore::receive() {
  if (!held_) {
    lastSender = UdpAddress{};
    receiveBuffer[0] = datagramText[0] = datagramColours[0] = 0;
    datagramLength_ = 0;
    releasePending = false;
    request = retry = 0;
    replyAsked = clearPending = inSequence = colourCodes = false;
    currentColour = 'd';
    UdpAddress sender;
    int got = recvFrom(receiveBuffer, kReceiveChars, &sender);
    if (got <= 0) return 0;
    // Senders outside the allowed set are dropped unseen: no slot, no reply, no command.
    if (!isAllowed(sender)) return 0;
    lastSender = sender;
    bool known = false;
    // peerIndex must be set before sendReply, which records the answer in that slot.
    peerIndex = findPeer(sender, &known);
    Peer& peer = peers[peerIndex];
    raw = true;
    bool dropped = false;
    const char* headerEnd = nullptr;
    // Both the magic and the blank line that ends a header must be there; otherwise the whole
    // datagram is plain text.
    if (std::strncmp(receiveBuffer, kMagic, sizeof kMagic - 1) == 0)
      headerEnd = std::strstr(receiveBuffer, "\n\n");
    if (headerEnd) {
      // This local is the length of the received header; the member of the same name belongs to
      // the record being sent.
      int headerLength = static_cast<int>(headerEnd + 2 - receiveBuffer);
      parseHeader(receiveBuffer, headerLength);
      // After request 6 from this sender, 7 is in sequence. A repeated 7 with the next retry
      // number is a resend: it is answered, but its text is not added again.
      if (static_cast<int32_t>(request) == peer.lastRequest + 1) {
        inSequence = true;
      } else if (known && static_cast<int32_t>(request) == peer.lastRequest &&
                 static_cast<int32_t>(retry) == peer.answeredRetry + 1) {
        // A resend of a datagram already taken: its text goes in once only.
        inSequence = true;
        ++peer.answeredRetry;
        dropped = true;
      }
      // The number is taken over even after a gap, so the next datagram is judged against this
      // one.
      peer.lastRequest = static_cast<int32_t>(request);
      if (colourCodes) {
        // In sequence, the colour goes on where the sender's last datagram ended. After a gap that
        // colour may be outdated, so the start colour from the header is used, or the default d.
        if (inSequence && known)
          currentColour = peer.colour;
        else if (receivedStart_)
          currentColour = receivedStart_;
      }
      // A resend is answered again: the sender resends only when it saw no reply, so the lost
      // datagram may be the reply itself; left unanswered, it would resend until it reports the
      // line broken although its text arrived.
      if (replyAsked) (void)sendReply(sender);
      if (!dropped) {
        decodeColorText(headerEnd + 2, got - headerLength);
        peer.colour = currentColour;
      }
      raw = false;
    } else {
      int n = got < kReceiveChars ? got : kReceiveChars;
      std::memcpy(datagramText, receiveBuffer, static_cast<size_t>(n));
      datagramText[n] = 0;
      // Raw text has no colours, so each character gets the default letter; control bytes stay in
      // the text.
      std::memset(datagramColours, 'd', static_cast<size_t>(n));
      datagramColours[n] = 0;
      datagramLength_ = n;
    }
    // The text is handed on as a terminated string: a NUL byte inside it would cut off all that
    // follows, so it is kept as a blank.
    for (int i = 0; i < datagramLength_; ++i)
      if (datagramText[i] == 0) datagramText[i] = ' ';
  }
  // Compared with the datagram before, whoever sent it, so texts of two senders are not run
  // together in one line.
  bool senderChanged = peerIndex != previousPeer_;
  previousPeer_ = peerIndex;
  int n = datagramLength_;
  // This is the case for a resend already taken and for a datagram that carries commands alone.
  if (n == 0) {
    held_ = false;
    heldLength = 0;
    return 0;
  }
  bool startsNew = (held_ ? false : senderChanged) || !inSequence;
  // Raw datagrams have no request number and would each start a new text; without autoLineEnd they
  // are joined until a line end comes.
  if (raw && !autoLineEnd) startsNew = false;
  // Holds the text back when it does not continue the gathered text or would not fit behind it. A
  // text already held is not held a second time.
  if (!held_ && gatheredLength > 0 && (startsNew || gatheredLength + n > kGatherChars)) {
    held_ = true;
    heldLength = n;
    // Lets getText hand out the gathered text although its line is not finished.
    releasePending = true;
    return kHeldBack;
  }
  held_ = false;
  heldLength = 0;
  // The sender reported by getText is that of the first piece.
  if (gatheredLength == 0) gatheredSender = lastSender;
  int room = kGatherChars - gatheredLength;
  // If the caller did not fetch the gathered text in between, what does not fit is cut.
  int take = n < room ? n : room;
  std::memcpy(gatheredText + gatheredLength, datagramText, static_cast<size_t>(take));
  std::memcpy(gatheredColours + gatheredLength, datagramColours, static_cast<size_t>(take));
  gatheredLength += take;
  gatheredText[gatheredLength] = 0;
  gatheredColours[gatheredLength] = 0;
  return 0;
}

// Returns null until the text ends with a line end, unless force, a held datagram or raw text with
// autoLineEnd releases it: "abc" waits, and after "def" with a line feed both come out together.
// Text and colours stay in this object's buffers, so use them before the next receive.
const char* UDPCore::getText(const char** colours, UdpAddress* sender, bool force) {
  if (gatheredLength <= 0) return nullptr;
  if (!force && !releasePending && !(raw && autoLineEnd)) {
    char last = gatheredText[gatheredLength - 1];
    if (last != '\n' && last != '\r') return nullptr;
  }
  releasePending = false;
  gatheredText[gatheredLength] = 0;
  gatheredColours[gatheredLength] = 0;
  gatheredLength = 0;
  if (colours) *colours = gatheredColours;
  if (sender) *sender = gatheredSender;
  return gatheredText;
}

// Reports a clear request once. The next fresh datagram resets the flag, so ask after each
// receive.
const char* UDPCore::takeClear() {
  if (!clearPending) return nullptr;
  clearPending = false;
  return "clear";
}

// Answers request 7, retry 0 with ":zmttxt:v100,rep7,rt0,ok" and a blank line. sendRecord on the
// other side looks for the ",rep" in it. The peer slot is updated only if the whole reply was
// sent.
int UDPCore::sendReply(const UdpAddress& sender) {
  if (socket == kNoSocket) return 9;
  char reply[80];
  int length = std::snprintf(reply, sizeof reply, ":zmttxt:v100,rep%d,rt%d,ok\n\n",
                             static_cast<int>(request), static_cast<int>(retry));
  int sent = ::sendto(asSocket(socket), reply, length, 0, reinterpret_cast<const sockaddr*>(sender.raw),
                      sizeof sender.raw);
  if (sent != length) return 10;
  if (peerIndex >= 0 && peerIndex < kPeerSlots) {
    peers[peerIndex].answeredRequest = static_cast<int32_t>(request);
    peers[peerIndex].answeredRetry = static_cast<int32_t>(retry);
  }
  if (replySink_) replySink_(reply, sender, replyContext_);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The sending half.

int UDPCore::sendTo(const char* bytes, int count) {
  // A missing socket gives 9 and a failed send 12; sendRecord passes both on without another try.
  if (socket == kNoSocket) {
    printError("send: invalid UDP socket\n");
    return 9;
  }
  int sent = ::sendto(asSocket(socket), bytes, count, 0, reinterpret_cast<const sockaddr*>(target.raw),
                      sizeof target.raw);
  if (sent != count) {
    int code = lastSocketError();
    printError("send: failed errno=%d %s\n", code, socketErrorName(code));
    return 12;
  }
  return 0;
}

// Starts a new record with the next request number and leaves it open for text. Waiting commands
// and the start colour are written into this header and then cleared, so they are sent once.
int UDPCore::buildHeader() {
  recordRequest = nextRequest++;
  char sc[8] = "";
  if (startColour) {
    std::snprintf(sc, sizeof sc, ",sc%c", startColour);
    startColour = 0;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", recordRequest);
  int n = std::snprintf(record, sizeof record, ":zmttxt:v100,req%s%s,rt", number, duplex ? ",copy" : "");
  // Remembers where the retry digit stands so that sendRecord can change it in place. With
  // ":zmttxt:v100,req7,rt" that is offset 20.
  retryDigitOffset = n;
  n += std::snprintf(record + n, sizeof record - static_cast<size_t>(n), "0%s%s,", colourText ? ",cs1" : "", sc);
  // Points at the f of "fl". Without colour fields and with the header above this is offset 22.
  lineFlagOffset = n;
  n += std::snprintf(record + n, sizeof record - static_cast<size_t>(n), "fl\n");
  for (int i = 0; i < commandCount; ++i)
    n += std::snprintf(record + n, sizeof record - static_cast<size_t>(n), ":%s\n", commands[i]);
  // This empty line is the end mark the receiver searches for.
  record[n++] = '\n';
  record[n] = 0;
  commandCount = 0;
  headerLength = recordLength = n;
  return 0;
}

// Does not check the room itself: sendText makes sure that the record stays within maxPackage.
int UDPCore::appendRecord(const char* bytes, int count) {
  std::memcpy(record + recordLength, bytes, static_cast<size_t>(count));
  recordLength += count;
  record[recordLength] = 0;
  return 0;
}

// Sends the record, and under duplex up to five times until a datagram comes back. Returns 0 when
// sent or confirmed, 5 when the reply names another request, else an error code. The record is
// emptied in each case, so a caller cannot send it again.
int UDPCore::sendRecord(bool split) {
  // Changes "fl" to "sl" when the text was cut inside a line.
  if (!raw && split && lineFlagOffset >= 0) record[lineFlagOffset] = 's';
  int result = 9;
  bool answered = false;
  for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
    // There is one digit of room in the header, so the number of tries must not go above 10.
    if (!raw && retryDigitOffset >= 0) record[retryDigitOffset] = static_cast<char>('0' + attempt);
    int rc = sendTo(record, recordLength);
    if (rc != 0) {
      result = rc;
      answered = true;
      break;
    }
    if (!duplex) {
      // Without replies nothing else slows the sender down, so it pauses after each record.
      if (sendDelayMs > 0) ::Sleep(static_cast<DWORD>(sendDelayMs));
      result = 0;
      answered = true;
      break;
    }
    if (!waitReadable(replyWaitMs / 1000, replyWaitMs % 1000)) continue;
    char reply[200];
    int got = ::recv(asSocket(socket), reply, sizeof reply - 1, 0);
    if (got <= 0) continue;
    reply[got] = 0;
    const char* rep = std::strstr(reply, ",rep");
    // Whatever arrives ends the tries, even a reply for another request; only silence leads to a
    // resend.
    answered = true;
    if (!rep) {
      printError("wrong -duplex reply received: %.30s", reply);
      result = 9;
      break;
    }
    const char* p = rep + 4;
    int number = static_cast<int>(readNumber(&p));
    if (number == recordRequest) {
      result = 0;
    } else if (number < recordRequest) {
      printWarning("duplex: old reply record (%d/%d), lines may be duplicated\n", number, recordRequest);
      result = 5;
    } else {
      printWarning("duplex: wrong reply record (%d/%d), lines may be invalid\n", number, recordRequest);
      result = 5;
    }
  }
  if (!answered) {
    printError("line broken, failed to send package %d times.\n", 5);
    result = 9;
  }
  // An empty record is the sign for sendText to build a new header.
  recordLength = headerLength = 0;
  record[0] = 0;
  return result;
}

// Collects text in the open record and sends it only when more would not fit, so the last part
// stays until sendRecord is called. An error ends the call, and the bytes not yet taken are not
// sent.
int UDPCore::sendText(const char* bytes, int count, bool colourCode) {
  if (recordLength == 0) {
    if (!raw) buildHeader();
  }
  // With the default maxPackage of 1000 a record holds up to 996 bytes, header included.
  const int usable = maxPackage - 4;
  // A colour code is two bytes that belong together, so a record without room for both is sent
  // first.
  if (colourCode && recordLength + count > usable && hasPending()) {
    int rc = sendRecord(false);
    if (rc != 0) return rc;
    if (!raw) buildHeader();
  }
  while (recordLength + count > usable) {
    int room = usable - recordLength;
    int take = 0;
    bool split = false;
    // Searches backwards for the last line end that fits. With room for 10 and "abc", a line feed
    // and "defghijkl" to send, 4 bytes go into this record and the rest into the next.
    for (int i = (room < count ? room : count) - 1; i >= 0; --i) {
      if (bytes[i] == '\n' || bytes[i] == '\r') {
        take = i + 1;
        break;
      }
    }
    // A line is cut only if it does not fit even into a record without other text. Otherwise the
    // pending text goes out first and the line is tried again in the new record.
    if (take == 0 && !hasPending()) {
      take = room;
      split = true;
    }
    if (take > 0) appendRecord(bytes, take);
    int rc = sendRecord(split);
    if (rc != 0) return rc;
    bytes += take;
    count -= take;
    if (!raw) buildHeader();
  }
  if (count > 0) appendRecord(bytes, count);
  return 0;
}

// Puts a colour code before the first character and at each change: "ab" with attributes "rg" goes
// out as 0x1F r a 0x1F g b. In raw mode the text goes out without colours.
int UDPCore::sendColorText(const char* text, const char* attributes) {
  int length = static_cast<int>(std::strlen(text));
  if (raw) return sendText(text, length, false);
  colourText = true;
  const char* attrs = attributes ? attributes : "";
  int attrCount = static_cast<int>(std::strlen(attrs));
  // Must be set before the first sendText, which builds the header. With a record already open,
  // the value would end up in the header of a later one.
  if (recordLength == 0) startColour = attrCount > 0 ? colourLetter(attrs[0]) : ' ';
  char current = 0;
  int from = 0;
  for (int i = 0; i < length; ++i) {
    // Attributes shorter than the text repeat their last letter; without any, a blank stands for
    // the default colour.
    char attr = attrCount > 0 ? attrs[i < attrCount ? i : attrCount - 1] : ' ';
    char letter = colourLetter(attr);
    if (i == 0 || letter != current) {
      int rc = sendText(text + from, i - from, false);
      if (rc != 0) return rc;
      from = i;
      char code[2] = {kColourCode, letter};
      rc = sendText(code, 2, true);
      if (rc != 0) return rc;
      current = letter;
    }
    // A control byte in the text is sent doubled, and the ++from below skips the original so that
    // it does not go out a third time.
    if (text[i] == kColourCode) {
      int rc = sendText(text + from, i - from, false);
      if (rc != 0) return rc;
      from = i;
      char code[2] = {kColourCode, kColourCode};
      rc = sendText(code, 2, true);
      if (rc != 0) return rc;
      ++from;
    }
  }
  return sendText(text + from, length - from, false);
}

// The command goes into the next header that is built, not into a record already open. Returns 5
// when the slots are full; longer commands are cut to 96 characters.
int UDPCore::addCommand(const char* command) {
  if (commandCount >= kCommandSlots) return 5;
  char* slot = commands[commandCount++];
  std::snprintf(slot, 97, "%s", command ? command : "");
  return 0;
}

int UDPCore::setStartColour(char attribute) {
  // The header of an open record is already written, so the colour can no longer go into it.
  if (recordLength > 0) return 5;
  startColour = colourLetter(attribute);
  return 0;
}

// Maps an attribute to the letter sent over the network; what has no mapping becomes d, the
// default colour.
char UDPCore::colourLetter(char attribute) {
  // Zero must be caught here, because strchr below would find it as the terminator of its list.
  if (attribute == ' ' || attribute == 0) return 'd';
  if (std::strchr("BCGMRYbcgmry", attribute)) return attribute;
  if (attribute == 'V') return 'W';
  if (attribute == 'v') return 'w';
  static const char kByCode[] = "??rRgGyYbBmMcCwW";
  int code = colorOfLetter(attribute);
  // Even codes give small letters and odd ones capitals: 8 is b, 9 is B. The first two places just
  // fill the table, as codes below 2 do not get here.
  if (code >= 2 && code <= 15) return kByCode[code];
  return 'd';
}

// Prints the text in quotes with line ends and colour control bytes as names, so "a" with a line
// feed shows as a{LF}. Null for label or text counts as empty.
void printEscaped(const char* label, const char* text) {
  std::printf("%s : \"", label ? label : "");
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n')
      std::printf("{LF}");
    else if (*p == '\r')
      std::printf("{CR}");
    else if (*p == kColourCode)
      std::printf("{COL}");
    else
      std::putchar(*p);
  }
  std::printf("\"\n");
}
