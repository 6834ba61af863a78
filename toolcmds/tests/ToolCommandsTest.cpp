// toolcmds/tests/ToolCommandsTest.cpp - the services of the engine shutdown: the unbuffered
// digest and its block, the context ring's release and the variables' release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/PlatformSeams.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"
#include "toolcmds/ContextRing.h"
#include "toolcmds/ToolCommands.h"

namespace {

void writeFile(const char* name, size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + 7) & 255);
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

TEST(Md5OfFileUnbuffered, SameDigestAsTheBufferedReader) {
  const size_t sizes[] = {0, 3, 512, 127999, 128000, 128001, 300000};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    writeFile("unbuffered.bin", size);
    unsigned char buffered[16], direct[16];
    ASSERT_EQ(md5OfFile("unbuffered.bin", buffered), 0);
    int64_t before = currentToolOptions.bytesDone;
    ASSERT_EQ(md5OfFileUnbuffered("unbuffered.bin", direct, true), 0);
    EXPECT_EQ(std::memcmp(buffered, direct, 16), 0);
    EXPECT_EQ(currentToolOptions.bytesDone - before, static_cast<int64_t>(size));
  }
  std::remove("unbuffered.bin");
}

TEST(Md5OfFileUnbuffered, FailuresAndStop) {
  unsigned char out[16];
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered_missing.bin", out, false), 9);
  writeFile("unbuffered.bin", 1000);
  engine.stopRequest = 1;
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered.bin", out, true), 8);
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered.bin", out, false), 0) << "no stop test asked for";
  engine.stopRequest = 0;
  // The shutdown decommits the block; a later digest commits it again.
  releaseUnbufferedBlock();
  releaseUnbufferedBlock();
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered.bin", out, true), 0);
  std::remove("unbuffered.bin");
}

// Escape at the console stops the digest as the stop request does.
TEST(Md5OfFileUnbuffered, EscapeStopsIt) {
  writeFile("unbuffered.bin", 1000);
  platformSeams.consoleKey = [](int kind) { return kind == 1 ? 27 : -1; };  // pressed at the poll, released at once
  unsigned char out[16];
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered.bin", out, true), 8);
  EXPECT_EQ(md5OfFileUnbuffered("unbuffered.bin", out, false), 0) << "no stop test asked for";
  resetPlatformSeams();
  engine.stopRequest = 0;  // the Escape raised it
  engine.stopShown = false;
  std::remove("unbuffered.bin");
}

TEST(ContextRing, ReleaseFreesAllocatedSlotsOnly) {
  ContextRing ring;
  ring.slots[0] = new char[ContextRing::kSlotSize];
  ring.slots[57] = new char[ContextRing::kSlotSize];
  ring.slots[104] = new char[ContextRing::kSlotSize];
  ring.used[0] = ring.used[57] = true;
  ring.writeIndex = 58;
  ring.release();
  for (int i = 0; i < ContextRing::kSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ring.slots[i], nullptr);
    EXPECT_FALSE(ring.used[i]);
  }
  EXPECT_EQ(ring.writeIndex, 0);
  ring.release();  // a second release (and the destructor after it) frees nothing
  contextRing.release();
}

}  // namespace
