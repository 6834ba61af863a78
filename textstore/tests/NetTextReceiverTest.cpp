// textstore/tests/NetTextReceiverTest.cpp - the network-text receiver with its thread and a real
// loopback socket: the settings it corrects, sender prefixes and colours in the ring, ":clear",
// pausing, restarting and stopping.
#include <winsock2.h>

#include "LoopbackPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "StoreTestSupport.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "textstore/NetTextReceiver.h"
#include "vfs/TCPCore.h"

namespace {

constexpr int kReceive = 301, kPort = 302, kLines = 304, kChars = 306;

class NetTextReceiverTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    resetServiceSettings();
    ASSERT_EQ(initSockets(), 0);
    sender_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    (void)KNConfig::setInt(kReceive, 1);
    (void)KNConfig::setNumberString(kPort, freeUdpPort());
  }
  void TearDown() override {
    (void)netTextReceiver.shutdown();
    ::closesocket(sender_);
  }
  void sendDatagram(const std::string& bytes) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(netTextReceiver.port()));
    ::sendto(sender_, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // Sends one datagram and waits until the receiver has counted a batch for it (at most 30 s:
  // the receiver thread may wait long for a core on a busy machine).
  bool send(const std::string& bytes) {
    int32_t before = netTextReceiver.lastBatch;
    sendDatagram(bytes);
    for (int i = 0; i < 3000; ++i) {
      if (netTextReceiver.lastBatch != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Sends one datagram that asks for a reply and waits for the reply: the receiver has read
  // the datagram, whatever it did with its text. False without a reply within 30 s.
  bool sendAnswered(const std::string& bytes) {
    sendDatagram(bytes);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(sender_, &set);
    timeval wait = {30, 0};
    if (::select(0, &set, nullptr, nullptr, &wait) != 1) return false;
    char reply[200];
    return ::recv(sender_, reply, sizeof reply, 0) > 0;
  }
  int senderPort() const {
    sockaddr_in local = {};
    int size = sizeof local;
    ::getsockname(sender_, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
  }
  // The filled slots of the ring, oldest first, joined with '|'.
  static std::string ringText() {
    TextBlock* ring = netTextReceiver.block();
    std::string out;
    netTextReceiver.lockRing();
    for (int32_t i = 0; i < ring->ringFill; ++i) {
      if (i) out += '|';
      out += ring->line(i + 2);
    }
    netTextReceiver.unlockRing();
    return out;
  }
  static std::string colours(int32_t slot) {
    TextBlock* ring = netTextReceiver.block();
    const char* text = ring->line(slot + 2);
    const char* codes = ring->colorsAt(text);
    return codes ? std::string(codes, std::strlen(text)) : "";
  }
  static std::string datagram(int request, const char* fields, const std::string& text) {
    return ":zmttxt:v100,req" + std::to_string(request) + ",rt0" + fields + ",fl\n\n" + text;
  }
  SOCKET sender_ = INVALID_SOCKET;
};

TEST_F(NetTextReceiverTest, BadSettingsAreCorrectedAndRewritten) {
  struct Case {
    const char* lines;
    const char* chars;
    const char* port;
    const char* message;  // none: the settings are taken
    int32_t wantLines, wantChars;
  } cases[] = {
      {"200", "50", nullptr, nullptr, 200, 50},
      {"5", "1000", nullptr, "invalid nettext max lines", 3000, 1000},
      {"100", "20", nullptr, "invalid nettext max columns", 3000, 1000},
      {"5000", "3000", nullptr, "nettext too large, keep below 10 MB", 3000, 1000},
      // a product that wraps in 32 bits is still refused
      {"2000000000", "2000000000", nullptr, "nettext too large, keep below 10 MB", 3000, 1000},
      {"200", "50", "70000", "invalid network text port, setting default", 200, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + "x" + c.chars);
    clearMessageLog();
    (void)KNConfig::setString(kLines, c.lines);
    (void)KNConfig::setString(kChars, c.chars);
    if (c.port) (void)KNConfig::setString(kPort, c.port);
    int free = freeUdpPort();
    if (!c.port) (void)KNConfig::setNumberString(kPort, free);
    ASSERT_EQ(netTextReceiver.start(), 0);
    EXPECT_TRUE(netTextReceiver.isReady());
    EXPECT_EQ(netTextReceiver.maxLines, c.wantLines);
    EXPECT_EQ(netTextReceiver.maxChars, c.wantChars);
    EXPECT_EQ(KNConfig::getString(kLines), std::to_string(c.wantLines));
    EXPECT_EQ(logCount(c.message ? c.message : "invalid"), c.message ? 1 : 0);
    if (c.port) {
      EXPECT_STREQ(KNConfig::getString(kPort), "21323");
    } else {
      EXPECT_EQ(netTextReceiver.port(), free);
    }
    EXPECT_EQ(netTextReceiver.block()->lineCount, static_cast<uint32_t>(c.wantLines + 3));
    (void)netTextReceiver.shutdown();
  }
}

TEST_F(NetTextReceiverTest, LinesGetPrefixesColoursAndClears) {
  (void)KNConfig::setString(kLines, "20");
  (void)KNConfig::setString(kChars, "60");
  ASSERT_EQ(netTextReceiver.start(), 0);
  EXPECT_EQ(netTextReceiver.portConflictShift(), -1);
  ASSERT_TRUE(send(datagram(1, ",cs1", "\x1frred\x1fGgreen\n")));
  EXPECT_EQ(ringText(), "redgreen");
  EXPECT_EQ(colours(0), "00077777");
  netTextReceiver.prefixMode = 2;
  ASSERT_TRUE(send(datagram(2, "", "short\n")));
  netTextReceiver.prefixMode = 1;
  ASSERT_TRUE(send(datagram(3, "", "full\n")));
  EXPECT_EQ(ringText(), "redgreen|001> short|127.0.0.1:" + std::to_string(senderPort()) + "> full");
  EXPECT_EQ(colours(1), "ggggg     ");  // the prefix in green codes, default text blank
  // The clear command empties the ring before the datagram's own text goes in.
  netTextReceiver.prefixMode = 0;
  ASSERT_TRUE(send(":zmttxt:v100,req4,rt0,fl\n:clear\n\nfresh\n"));
  EXPECT_EQ(ringText(), "fresh");
  TextBlock* ring = nullptr;
  EXPECT_TRUE(netTextReceiver.hasNewData(&ring));
  EXPECT_EQ(ring, netTextReceiver.block());
  EXPECT_FALSE(netTextReceiver.hasNewData(nullptr));
}

TEST_F(NetTextReceiverTest, PausedTextIsDroppedUnseen) {
  ASSERT_EQ(netTextReceiver.start(), 0);
  ASSERT_TRUE(send(datagram(1, "", "before\n")));
  EXPECT_TRUE(netTextReceiver.hasNewData(nullptr));
  netTextReceiver.followState.paused = 1;
  int32_t batch = netTextReceiver.lastBatch;
  EXPECT_TRUE(sendAnswered(":zmttxt:v100,req2,copy,rt0,fl\n:clear\n\nwhile paused\n"));
  EXPECT_EQ(netTextReceiver.lastBatch, batch);
  EXPECT_FALSE(netTextReceiver.hasNewData(nullptr));
  netTextReceiver.followState.paused = 0;
  ASSERT_TRUE(send(datagram(3, "", "after\n")));
  EXPECT_EQ(ringText(), "before|after");
}

TEST_F(NetTextReceiverTest, RestartsStopsAndFailsCleanly) {
  ASSERT_EQ(netTextReceiver.start(), 0);
  ASSERT_TRUE(send(datagram(1, "", "old line\n")));
  // A restart on another port drops the old lines and rebinds.
  int next = freeUdpPort();
  (void)KNConfig::setNumberString(kPort, next);
  ASSERT_EQ(netTextReceiver.start(), 0);
  EXPECT_EQ(netTextReceiver.port(), next);
  EXPECT_EQ(netTextReceiver.block()->ringFill, 0);
  ASSERT_TRUE(send(datagram(1, "", "new line\n")));
  EXPECT_EQ(ringText(), "new line");
  // The thread ends promptly on the stop flag.
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(netTextReceiver.stopThread());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5000));
  EXPECT_FALSE(netTextReceiver.threadRunning);
  // Five taken ports: the start fails, the receiver is not ready, and the shutdown returns
  // at once without a thread to wait for.
  SOCKET taken[5];
  int base = freeUdpPort();
  for (int i = 0; i < 5; ++i) {
    taken[i] = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    local.sin_port = htons(static_cast<u_short>(base + 10 * i));
    ::bind(taken[i], reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  (void)KNConfig::setNumberString(kPort, base);
  EXPECT_EQ(netTextReceiver.start(), 10);
  EXPECT_FALSE(netTextReceiver.isReady());
  EXPECT_STREQ(netTextReceiver.getErrorText(), "cannot initialize netlog I/O (10)");
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(netTextReceiver.shutdown(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  for (SOCKET s : taken) ::closesocket(s);
  // Switched off, the receiver stays not ready without an error.
  (void)KNConfig::setInt(kReceive, 0);
  EXPECT_EQ(netTextReceiver.start(), 0);
  EXPECT_FALSE(netTextReceiver.isReady());
}

// What the setup dialog asks after OK: a changed switch, port or ring size starts the receiver
// again; an unchanged configuration leaves it running.
TEST_F(NetTextReceiverTest, ConfigChangedAfterTheSnapshot) {
  ASSERT_EQ(netTextReceiver.start(), 0);
  const std::string port = KNConfig::getString(kPort);
  struct Case {
    const char* name;
    int id;
    const char* value;
    bool changed;
  } cases[] = {
      {"nothing changed", kLines, nullptr, false},
      {"another port", kPort, "40999", true},
      {"more lines", kLines, "5000", true},
      {"wider lines", kChars, "200", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    netTextReceiver.snapshotConfig();
    std::string before = KNConfig::getString(c.id);
    if (c.value) (void)KNConfig::setString(c.id, c.value);
    EXPECT_EQ(netTextReceiver.configChanged(), c.changed);
    (void)KNConfig::setString(c.id, before.c_str());
    EXPECT_FALSE(netTextReceiver.configChanged()) << "back to the snapshot";
  }
  EXPECT_EQ(std::string(KNConfig::getString(kPort)), port);
  netTextReceiver.snapshotConfig();
  (void)KNConfig::setInt(kReceive, 0);
  EXPECT_TRUE(netTextReceiver.configChanged()) << "switched off";
  (void)KNConfig::setInt(kReceive, 1);
}

TEST(NetTextColours, LettersBecomeRingCodes) {
  char letters[] = "rgbycmRGBYCMWwdx ";
  mapColorLetters(letters);
  EXPECT_STREQ(letters, "0123456789aA__   ");
}

}  // namespace
