// vfs/UdpCore.h - the UDP socket object of the network-text protocol: binding, receiving and
// filing datagrams per sender, replies, colour codes, and the sending half of the same format.
#pragma once

#include <atomic>
#include <cstdint>

#include "vfs/TCPCore.h"

// An IPv4 socket address (a sockaddr_in) held without the socket headers.
struct UdpAddress {
  alignas(8) unsigned char raw[16] = {};

  bool empty() const;                          // all zero
  bool sameAs(const UdpAddress& other) const;  // same address and port
  uint32_t hostOrderIp() const;                // the address in host byte order
  int port() const;                            // the port in host byte order
};

// Called for every reply the receiver sends: the reply's text and the address it went to.
using UdpReplySink = void (*)(const char* reply, const UdpAddress& to, void* context);

class UDPCore {
public:
  static constexpr int kNameChars = 20;
  static constexpr int kHeaderChars = 1000;
  static constexpr int kCommandSlots = 8;
  static constexpr int kCommandChars = 100;
  static constexpr int kRecordChars = 2500;
  static constexpr int kReceiveChars = 2500;
  static constexpr int kGatherChars = 4096;
  static constexpr int kPeerSlots = 128;
  static constexpr int kAllowSlots = 16;

  // init flags
  static constexpr int kMulticast = 1;
  static constexpr int kReuseAddress = 2;
  static constexpr int kTryFivePorts = 4;
  static constexpr int kAllAddresses = 8;  // bind every local address instead of 127.0.0.1

  struct Peer {
    int64_t firstSeen = 0;         // ms; 0 = free slot
    int32_t lastRequest = 0;       // the last request number taken
    UdpAddress address;            // the sender's address and port
    int32_t answeredRequest = 0;   // the last request number answered
    int32_t answeredRetry = 0;     // the last retry number answered
    char colour = 'd';             // the colour in force at the end of its last datagram
  };

  UDPCore();
  ~UDPCore();
  UDPCore(const UDPCore&) = delete;
  UDPCore& operator=(const UDPCore&) = delete;

  // Everything back to the reset state; the allow-list, the bind address and the reply sink
  // stay as they are.
  void reset();
  // Closes the socket when open and resets: 0.
  int close();
  // Creates and binds the socket. Without kAllAddresses the socket binds the bind address
  // (127.0.0.1 unless setBindAddress gave another). A listen port below 0 binds nothing.
  // 0; 9 no socket; 10 no port could be bound; 11 multicast set-up failed; 12 bad target.
  [[nodiscard]] int init(const char* name, int listenPort, int targetPort, const char* targetHost,
                         int flags);
  // 0; 11 when the host cannot be resolved.
  [[nodiscard]] int setTarget(const char* host, int port);
  // The local address init binds without kAllAddresses; a dotted IPv4 address. 0; 5 when the
  // text is no address.
  [[nodiscard]] int setBindAddress(const char* address);
  // Senders allowed besides the default: a comma list of dotted IPv4 addresses; "" empties it.
  // Without a list only 127.0.0.1 is accepted while bound to the loopback address and every
  // sender while bound to all addresses. 0; 5 when an entry is no address or too many are given.
  [[nodiscard]] int setAllowList(const char* list);
  // True when datagrams of this sender are taken.
  bool isAllowed(const UdpAddress& sender) const;
  void setReplySink(UdpReplySink sink, void* context);

  bool isMulticast() const { return multicast; }
  bool isOpen() const { return socket != kNoSocket; }
  // Waits until the socket is readable; 0 milliseconds waits 100 microseconds.
  bool waitReadable(int seconds, int milliseconds);
  // One datagram of at most size - 10 bytes, NUL-terminated, when one is readable within
  // 100 microseconds; 0 when none; -1 without socket. A datagram larger than that is taken
  // truncated.
  int recvFrom(char* buffer, int size, UdpAddress* sender);
  // Answer of receive: the datagram is held back because the gathered text must be taken first.
  static constexpr int kHeldBack = 1;
  // Receives and files one datagram: 0, or kHeldBack.
  int receive();
  // The gathered text when it may be handed out (see the protocol); none otherwise. The text
  // and its colour letters stay valid until the next receive.
  const char* getText(const char** colours, UdpAddress* sender, bool force);
  // A held-back datagram waits for the next receive.
  bool hasText() const { return held_; }
  // "clear" once after a ":clear" command; none otherwise.
  const char* takeClear();
  // Sends the reply of the current datagram: 0; 9 without socket; 10 short send.
  [[nodiscard]] int sendReply(const UdpAddress& sender);

  // The sending half.
  [[nodiscard]] int sendTo(const char* bytes, int count);
  int buildHeader();
  [[nodiscard]] int sendRecord(bool split);
  [[nodiscard]] int sendText(const char* bytes, int count, bool colourCode);
  [[nodiscard]] int sendColorText(const char* text, const char* attributes);
  [[nodiscard]] int addCommand(const char* command);
  [[nodiscard]] int setStartColour(char attribute);
  static char colourLetter(char attribute);
  bool hasPending() const { return recordLength > headerLength; }
  int sendDelay() const { return duplex ? 0 : sendDelayMs; }

  // Fields.
  char name[kNameChars] = {};         // name in messages ("netio" for the receiver)
  int32_t listenPort = 0;             // the port actually bound
  int32_t targetPort = 0;             // port of the send target
  int32_t replyWaitMs = 1000;         // how long the sender waits for a reply
  int32_t sendDelayMs = 10;           // pause after each datagram sent without reply
  SocketHandle socket = kNoSocket;    // kNoSocket when closed
  bool multicast = false;             // the target is a multicast group
  bool raw = false;                   // sender: no headers; receiver: last datagram had none
  bool clearPending = false;          // a ":clear" arrived and was not yet taken
  bool duplex = false;                // sender: ask for a reply to each record
  bool colourText = false;            // sender: the text carries colour codes
  bool replyAsked = false;            // receiver: the current datagram asked for a reply
  bool inSequence = false;            // receiver: the datagram continues its sender's sequence
  bool releasePending = false;        // receiver: gathered text goes out without a line end
  // receiver: headerless text goes out at once (the user-interface thread may change it
  // while the receiver thread runs)
  std::atomic<bool> autoLineEnd{false};
  bool colourCodes = false;           // receiver: the current datagram carries colour codes
  bool targetCompleted = false;       // the target name was completed from the own address
  char startColour = 0;               // sender: colour letter of the next ",sc"; 0 none
  char currentColour = ' ';           // receiver: colour letter in force while decoding
  UdpAddress target;                  // send target
  UdpAddress lastSender;              // sender of the last datagram
  UdpAddress gatheredSender;          // sender of the gathered text
  char headerBuffer[kHeaderChars + 1] = {};               // copy of the received header
  char commands[kCommandSlots][kCommandChars] = {};       // sender: command lines
  char record[kRecordChars + 16] = {};                    // sender: the datagram being built
  char receiveBuffer[kReceiveChars] = {};                 // receiver: the datagram as received
  char datagramText[kReceiveChars + 1] = {};              // receiver: its text
  char datagramColours[kReceiveChars + 1] = {};           // receiver: its colour letters
  char gatheredText[kGatherChars + 1] = {};               // receiver: text for the caller
  char gatheredColours[kGatherChars + 1] = {};            // receiver: its colour letters
  int32_t maxPackage = 1000;          // largest datagram the sender builds
  int32_t commandCount = 0;           // sender: commands waiting
  int32_t headerLength = 0;           // sender: header length of the record being built
  int32_t recordLength = 0;           // sender: length of the record being built
  int32_t gatheredLength = 0;         // receiver: characters in gatheredText
  int32_t heldLength = 0;             // receiver: characters of the datagram held back
  int32_t nextRequest = 1;            // sender: number of the next record
  int32_t recordRequest = 0;          // sender: number of the record being sent
  uint32_t request = 0;               // receiver: "req" of the current datagram
  uint32_t retry = 0;                 // receiver: "rt" of the current datagram
  int32_t retryDigitOffset = -1;      // sender: where the retry digit stands in the record
  int32_t lineFlagOffset = -1;        // sender: where the 'f' of "fl" stands in the record
  int32_t peerIndex = -1;             // receiver: peer slot of the current datagram
  int32_t movedFrom = -1;             // the port first asked for when the bind moved
  Peer peers[kPeerSlots];             // receiver: state per sender

private:
  int findPeer(const UdpAddress& sender, bool* known);
  void parseHeader(const char* header, int length);
  void decodeColorText(const char* bytes, int count);
  int appendRecord(const char* bytes, int count);

  bool held_ = false;                 // a datagram is held back
  int32_t previousPeer_ = -1;         // peer slot of the previous datagram
  int32_t datagramLength_ = 0;        // characters in datagramText
  char receivedStart_ = 0;            // the start colour of a ",sc" field; 0 none
  uint32_t bindIp_ = 0x7F000001;      // host order; bound without kAllAddresses
  bool boundAll_ = false;             // bound to every local address
  uint32_t allowed_[kAllowSlots] = {};// host order
  int32_t allowedCount_ = 0;
  UdpReplySink replySink_ = nullptr;
  void* replyContext_ = nullptr;
};

// Debug output: the label, " : ", and the text in double quotes with LF, CR and 0x1F shown as
// "{LF}", "{CR}" and "{COL}".
void printEscaped(const char* label, const char* text);
