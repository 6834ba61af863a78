// view/tests/NetTextRingReadTest.cpp - the view's readers of the network text wait for a line
// that the receiver is writing: the search pass (which the filter's marking runs too), stepping
// from hit to hit, composing the rows and picking the text under the pointer never see a ring
// line half written.
#include <winsock2.h>

#include "LoopbackPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ComposeTestSupport.h"
#include "config/ServiceSettings.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "vfs/TCPCore.h"

namespace {

constexpr int kReceive = 301, kPort = 302;

// The ring holds old lines "zzz…z q"; the line being written is "qqq…q z". A whole line of
// either kind never holds "qz"; the new line's first part copied over an old one does.
const std::string kOldLine = std::string(40, 'z') + " q";
const std::string kNewLine = std::string(30, 'q') + " z";
constexpr int kCopiedPart = 12;

// The receiver in the middle of a write, on a thread of its own: it holds the ring lock with
// the next slot's first part already rewritten, until the reader says it is done (a reader that
// waits for the lock cannot say so: then after half a second), and then ends the write.
class WriteInProgress {
public:
  WriteInProgress() {
    writer_ = std::thread([this] {
      netTextReceiver.lockRing();
      TextBlock* ring = netTextReceiver.block();
      std::memset(ring->lineStart(ring->ringWriteSlot + 2), 'q', kCopiedPart);
      std::unique_lock<std::mutex> hold(lock_);
      writing_ = true;
      changed_.notify_all();
      changed_.wait_for(hold, std::chrono::milliseconds(500), [this] { return readerDone_; });
      hold.unlock();
      (void)ring->ringAppend((kNewLine + "\n").c_str(), nullptr, nullptr);
      netTextReceiver.unlockRing();
    });
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return writing_; });
  }
  // The reader has finished; waits for the write's end.
  void readerDone() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      readerDone_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }

private:
  std::thread writer_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool writing_ = false;
  bool readerDone_ = false;
};

class NetTextRingRead : public ComposeFixture {
protected:
  void SetUp() override {
    ComposeFixture::SetUp();
    ASSERT_EQ(initSockets(), 0);
    resetServiceSettings();
    (void)KNConfig::setInt(kReceive, 1);
    (void)KNConfig::setNumberString(kPort, freeUdpPort());
    ASSERT_EQ(netTextReceiver.start(), 0);
    ASSERT_TRUE(netTextReceiver.isReady());
    load({{"plain.txt", {"nothing here"}}});
  }
  void TearDown() override {
    store.clear();
    (void)netTextReceiver.shutdown();
    ComposeFixture::TearDown();
  }
  // A view over the store with the network text opened in it, every slot filled with an old line:
  // the next write goes over the oldest, logical line 2 of the ring.
  View& netTextView(const char* mask) {
    View& v = freshView();
    measure(v, 16, 60);
    v.allowOps = 1;
    if (!v.netTextBlock()) {
      TextBlock* opened = nullptr;
      EXPECT_EQ(v.openNetText(&opened), 0);
      EXPECT_EQ(opened, netTextReceiver.block());
    }
    for (int i = 0; i < netTextReceiver.maxLines; ++i)
      EXPECT_EQ(netTextReceiver.addLines((kOldLine + "\n").c_str(), nullptr, nullptr), 0);
    setFindMask(v, mask);
    return v;
  }
  static TextBlock* ring() { return netTextReceiver.block(); }
};

TEST_F(NetTextRingRead, ReadersWaitForALineBeingWritten) {
  struct Case {
    const char* name;
    const char* mask;
    std::function<void(View&)> read;
    std::function<void(View&)> check;
  } cases[] = {
      {"the search pass", "qz",
       [](View& v) {
         v.startSearch(1);
         v.onTimer(kSearchTimer);
       },
       [](View& v) { EXPECT_EQ(v.state.hitCount, 0u); }},
      {"stepping to the next hit", "qz",
       [](View& v) {
         v.state.resultLine = 0;
         v.nextResult();
       },
       [](View& v) {
         EXPECT_EQ(v.state.resultLine, 0);
         EXPECT_STREQ(v.messageLine, "no further hits.");
       }},
      {"composing the rows", "",
       [](View& v) {
         v.state.topline = ring()->firstLine;
         v.recompose(0);
       },
       [](View& v) {
         for (int r = 0; r < v.rows - 1; ++r) EXPECT_EQ(text(v, r).find("qz"), std::string::npos) << text(v, r);
         // The oldest line left, the next to be written over, shows whole.
         EXPECT_EQ(text(v, 2), kOldLine);
       }},
      {"picking the line under the pointer", "",
       [](View& v) {
         v.state.topline = ring()->firstLine;
         (void)v.pickWordAt(2, 0, 1);
       },
       [](View& v) {
         std::string picked = v.mouseText;
         EXPECT_EQ(picked.find("qz"), std::string::npos) << picked;
         EXPECT_EQ(picked.find('z'), 0u) << picked;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = netTextView(c.mask);
    {
      WriteInProgress write;
      c.read(v);
      write.readerDone();
    }
    c.check(v);
    netTextReceiver.clearText();
  }
}

}  // namespace
