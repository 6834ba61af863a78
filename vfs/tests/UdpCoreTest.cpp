// vfs/tests/UdpCoreTest.cpp - the network-text protocol over real loopback datagrams: filing per
// sender, resends, replies, colour codes, commands, the allowed senders, binding, and the
// sending half read back by the receiving half.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vfs/TCPCore.h"
#include "vfs/UdpCore.h"

namespace {

// A plain datagram socket on a loopback address, sending to the core and reading its replies.
class Peer {
public:
  explicit Peer(const char* address = "127.0.0.1") {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::inet_addr(address);
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  }
  ~Peer() { ::closesocket(socket_); }
  bool bound() const { return bound_; }
  void send(const UDPCore& core, const std::string& bytes) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(core.listenPort));
    ::sendto(socket_, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The next datagram within ms, or "" when none came.
  std::string read(int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    if (::select(0, &set, nullptr, nullptr, &wait) <= 0) return "";
    char buffer[3000];
    int got = ::recv(socket_, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
  }
  int port() const {
    sockaddr_in local = {};
    int size = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
  }

private:
  SOCKET socket_ = INVALID_SOCKET;
  bool bound_ = false;
};

// One handed-out piece: its text and colour letters.
struct Piece {
  std::string text, colours;
};

class UdpCoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(initSockets(), 0);
    ASSERT_EQ(core.init("netio", 0, 0, nullptr, 0), 0);
    ASSERT_GT(core.listenPort, 0);
  }
  // Waits for one datagram and files it as the receiver thread does; the pieces handed out.
  std::vector<Piece> take(bool expectDatagram = true) {
    std::vector<Piece> pieces;
    if (!core.waitReadable(1, 0)) {
      EXPECT_FALSE(expectDatagram) << "no datagram arrived";
      return pieces;
    }
    for (;;) {
      int rc = core.receive();
      lastResult = rc;
      const char* colours = nullptr;
      UdpAddress sender;
      while (const char* text = core.getText(&colours, &sender, false)) {
        pieces.push_back({text, colours});
        lastSender = sender;
      }
      if (!core.hasText()) break;
    }
    return pieces;
  }
  static std::string header(const char* fields) {
    return std::string(":zmttxt:v100,") + fields + "\n\n";
  }

  UDPCore core;
  int lastResult = 0;
  UdpAddress lastSender;
};

TEST_F(UdpCoreTest, FilesDatagramsPerSenderAndSequence) {
  Peer a, b;
  // A new sender's first line goes out at once.
  a.send(core, header("req1,rt0,fl") + "hello\n");
  std::vector<Piece> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "hello\n");
  EXPECT_EQ(got[0].colours, "dddddd");
  EXPECT_EQ(lastSender.port(), a.port());
  // Text without a line end waits; the next in-sequence datagram completes it in one piece.
  a.send(core, header("req2,rt0,sl") + "abc");
  EXPECT_TRUE(take().empty());
  a.send(core, header("req3,rt0,fl") + "def\n");
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "abcdef\n");
  // Another sender while text is gathered: the gathered text is forced out first.
  a.send(core, header("req4,rt0,sl") + "half");
  EXPECT_TRUE(take().empty());
  b.send(core, header("req1,rt0,fl") + "other\n");
  got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "half");
  EXPECT_EQ(got[1].text, "other\n");
  EXPECT_EQ(lastSender.port(), b.port());
}

TEST_F(UdpCoreTest, RepliesAndResends) {
  Peer a;
  a.send(core, header("req1,copy,rt0,fl") + "one\n");
  ASSERT_EQ(take().size(), 1u);
  EXPECT_EQ(a.read(1000), ":zmttxt:v100,rep1,rt0,ok\n\n");
  // The same record sent again (its reply was lost): answered again, its text taken once.
  a.send(core, header("req1,copy,rt1,fl") + "one\n");
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(a.read(1000), ":zmttxt:v100,rep1,rt1,ok\n\n");
  a.send(core, header("req2,copy,rt0,fl") + "two\n");
  std::vector<Piece> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "two\n");
  EXPECT_EQ(a.read(1000), ":zmttxt:v100,rep2,rt0,ok\n\n");
  // Without ",copy" nothing is answered.
  a.send(core, header("req3,rt0,fl") + "three\n");
  ASSERT_EQ(take().size(), 1u);
  EXPECT_EQ(a.read(200), "");
}

TEST_F(UdpCoreTest, ColourCodesAndCommands) {
  Peer a;
  struct Case {
    std::string datagram, text, colours;
  } cases[] = {
      {header("req1,rt0,cs1,fl") + "\x1frabc\n", "abc\n", "rrrr"},
      // the colour carries over from the sender's previous datagram
      {header("req2,rt0,cs1,fl") + "de\x1fGf\n", "def\n", "rrGG"},
      // two codes in a row are one code character
      {header("req3,rt0,cs1,fl") + "x\x1f\x1fy\n", "x\x1fy\n", "GGGG"},
      // without cs1 the byte is text
      {header("req4,rt0,fl") + "\x1fr\n", "\x1fr\n", "ddd"},
      // out of sequence the start colour of ",sc" holds
      {header("req9,rt0,cs1,scb,fl") + "z\n", "z\n", "bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    a.send(core, c.datagram);
    std::vector<Piece> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.text);
    EXPECT_EQ(got[0].colours, c.colours);
  }
  a.send(core, ":zmttxt:v100,req10,rt0,fl\n:clear\n\nafter\n");
  ASSERT_EQ(take().size(), 1u);
  EXPECT_STREQ(core.takeClear(), "clear");
  EXPECT_EQ(core.takeClear(), nullptr);
}

TEST_F(UdpCoreTest, DatagramsWithoutHeader) {
  Peer a;
  a.send(core, "plain ");
  EXPECT_TRUE(take().empty());
  a.send(core, "text\n");
  std::vector<Piece> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "plain text\n");
  core.autoLineEnd = true;
  a.send(core, "alone");
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "alone");
  // A datagram larger than the buffer is taken cut to it, not lost.
  a.send(core, std::string(3000, 'q'));
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, std::string(UDPCore::kReceiveChars - 10, 'q'));
}

// Which senders are taken: 127.0.0.1 always, others only when listed, or every sender while
// bound to all addresses without a list. (Datagrams from other addresses are checked end to end
// with a native sender in the probe checks: wine sends from 127.0.0.1 whatever it was bound to.)
TEST(UdpCoreAllow, SendersOutsideTheAllowedSetAreRefused) {
  ASSERT_EQ(initSockets(), 0);
  auto address = [](const char* ip) {
    UdpAddress a;
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(a.raw);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = ::inet_addr(ip);
    in->sin_port = htons(4000);
    return a;
  };
  UDPCore loopback, open;
  ASSERT_EQ(loopback.init("netio", 0, 0, nullptr, 0), 0);
  ASSERT_EQ(open.init("netio", 0, 0, nullptr, UDPCore::kAllAddresses), 0);
  struct Case {
    const char* list;
    const char* sender;
    bool loopbackTakes, openTakes;
  } cases[] = {
      {"", "127.0.0.1", true, true},
      {"", "127.0.0.2", false, true},
      {"", "10.1.2.3", false, true},
      {"10.0.0.1,127.0.0.2", "127.0.0.2", true, true},
      {"10.0.0.1,127.0.0.2", "10.1.2.3", false, false},
      {"10.0.0.1,127.0.0.2", "127.0.0.1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.sender);
    ASSERT_EQ(loopback.setAllowList(c.list), 0);
    ASSERT_EQ(open.setAllowList(c.list), 0);
    EXPECT_EQ(loopback.isAllowed(address(c.sender)), c.loopbackTakes);
    EXPECT_EQ(open.isAllowed(address(c.sender)), c.openTakes);
  }
  EXPECT_EQ(loopback.setAllowList("10.0.0.1,nonsense"), 5);
  EXPECT_EQ(loopback.setAllowList("10.0.0.256"), 5);
}

TEST(UdpCoreBind, MovesToTheNextPortWhenTaken) {
  ASSERT_EQ(initSockets(), 0);
  UDPCore first, second, third;
  // A port from the system whose neighbour ten up is free too: other programs on the machine
  // bind ports of their own meanwhile.
  int taken = 0;
  for (int attempt = 0; attempt < 50 && taken == 0; ++attempt) {
    ASSERT_EQ(first.init("one", 0, 0, nullptr, 0), 0);
    UDPCore neighbour;
    if (neighbour.init("probe", first.listenPort + 10, 0, nullptr, 0) == 0) {
      taken = first.listenPort;
      (void)neighbour.close();
    } else {
      (void)first.close();
    }
  }
  ASSERT_NE(taken, 0);
  EXPECT_EQ(second.init("two", taken, 0, nullptr, UDPCore::kTryFivePorts), 0);
  EXPECT_EQ(second.listenPort, taken + 10);
  EXPECT_EQ(second.movedFrom, taken);
  EXPECT_EQ(third.init("three", taken, 0, nullptr, 0), 10);
  EXPECT_FALSE(third.isOpen());
  EXPECT_EQ(first.close(), 0);
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(first.movedFrom, -1);
}

// The sending half writes what the receiving half reads: records end at line ends, are marked,
// and a line longer than a record is split.
TEST(UdpCoreSend, RecordsEndAtLineEndsAndReadBack) {
  ASSERT_EQ(initSockets(), 0);
  UDPCore receiver, sender;
  ASSERT_EQ(receiver.init("netio", 0, 0, nullptr, 0), 0);
  ASSERT_EQ(sender.init("send", 0, receiver.listenPort, "127.0.0.1", 0), 0);
  sender.sendDelayMs = 0;
  std::string text;
  for (int i = 0; i < 20; ++i) {
    char line[101];
    std::snprintf(line, sizeof line, "%03d%s", i, std::string(96, 'a' + i % 26).c_str());
    text += std::string(line) + "\n";
  }
  std::string longLine(1500, 'L');
  text += longLine + "\n";
  ASSERT_EQ(sender.sendText(text.data(), static_cast<int>(text.size()), false), 0);
  ASSERT_EQ(sender.sendRecord(false), 0);
  std::string received;
  std::vector<std::string> headers;
  while (receiver.waitReadable(0, 500)) {
    (void)receiver.receive();
    headers.push_back(receiver.headerBuffer);
    while (const char* piece = receiver.getText(nullptr, nullptr, false)) received += piece;
    while (receiver.hasText()) {
      (void)receiver.receive();
      while (const char* piece = receiver.getText(nullptr, nullptr, false)) received += piece;
    }
  }
  EXPECT_EQ(received, text);
  ASSERT_GE(headers.size(), 4u);
  EXPECT_EQ(headers[0], ":zmttxt:v100,req1,rt0,fl\n\n");
  // The 100-byte lines fill records of at most 996 bytes, each ending at a line end.
  int split = 0;
  for (const std::string& h : headers)
    if (h.find(",sl\n") != std::string::npos) ++split;
  EXPECT_EQ(split, 1);
}

TEST(UdpCoreSend, ColourLetters) {
  struct Case {
    char attribute, letter;
  } cases[] = {{' ', 'd'}, {'r', 'r'}, {'B', 'B'}, {'V', 'W'}, {'v', 'w'}};
  for (const Case& c : cases) EXPECT_EQ(UDPCore::colourLetter(c.attribute), c.letter) << c.attribute;
}

}  // namespace
