// textstore/tests/FillEdgesTest.cpp - the plain fill stays inside its buffers: the bytes it is
// given end where a fill worker's buffer ends, at a page no one may touch, and a segment written
// into a room of exactly its measured size leaves the guard bytes on both sides of the room and
// the index slots around its lines alone, for every segment size up to a few hundred bytes, at
// the line room and at the room's end, with lines of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/EngineGlobals.h"
#include "config/KNConfig.h"
#include "textstore/FillBuffer.h"
#include "textstore/PlainFill.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

constexpr int64_t kGuardBytes = 64;      // on each side of a segment's room
constexpr int64_t kGuardSlots = 4;       // index slots on each side of its lines
constexpr unsigned char kGuardByte = 0xA5;
constexpr uint32_t kGuardSlot = 0xA5A5A5A5u;

std::string repeatedTo(const std::string& piece, size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

// Feeds the bytes as a worker reads a file shorter than one read, with them at the end of its
// buffer: once with more to come, then the rest at the end of the file, until the fill ends.
// false when the fill neither ends nor takes bytes.
bool feed(PlainTextFill& fill, const char* in, int64_t n) {
  int rc = 0;
  int64_t base = fill.take(in, n, 0, false, &rc);
  for (int round = 0; rc == 0 && !fill.ended(); ++round) {
    if (round > 4) return false;
    base += fill.take(in + base, n - base, base, true, &rc);
  }
  return rc == 0;
}

// The first guard byte changed, as text; empty when none was.
std::string changedGuard(const char* from, int64_t n, const char* what) {
  for (int64_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(from[i]) != kGuardByte) return std::string(what) + " byte " + std::to_string(i);
  }
  return {};
}

class FillEdgesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    KNConfig::setInt(ConfId::kUtf8Decode, 1);
    store_.parseSnapHeader(kDefaultSnapHeader);
    ASSERT_TRUE(buffer_.bytes());
  }
  void TearDown() override { KNConfig::setInt(ConfId::kUtf8Decode, 1); }

  // The bytes at the end of the worker's buffer: a read past them faults.
  const char* place(const std::string& bytes) {
    char* in = buffer_.bytes() + FillBuffer::kBytes - static_cast<int64_t>(bytes.size());
    std::memcpy(in, bytes.data(), bytes.size());
    return in;
  }

  // The whole fill of the bytes, then the segment of the same bytes measured and written into
  // a room of its measured size between guards: what went wrong, or empty.
  std::string fillBoth(const std::string& bytes) {
    const char* in = place(bytes);
    const int64_t n = static_cast<int64_t>(bytes.size());
    TextBlock whole(&store_);
    if (whole.open() != 0) return "whole: open";
    PlainTextFill wholeFill(&whole, "edge.txt", 0);
    if (!feed(wholeFill, in, n)) return "whole: the fill did not end";

    TextBlock target(&store_);
    if (target.open() != 0) return "target: open";
    PlainTextFill measured(&target, "edge.txt", 0);
    measured.measureSegment();
    if (!feed(measured, in, n)) return "measure: the fill did not end";
    if (!measured.plain) return {};  // such a segment is never written: its file is filled whole
    const int64_t room = measured.textBytes, lines = measured.lines;
    PlainTextFill written(&target, "edge.txt", 0);
    if (written.prepare(room + 2 * kGuardBytes, lines + 2 * kGuardSlots) != 0) return "target: prepare";
    char* text = target.data;
    std::memset(text, kGuardByte, static_cast<size_t>(room + 2 * kGuardBytes));
    for (int64_t i = 0; i < lines + 2 * kGuardSlots; ++i) target.lineOffsets[i] = target.lineAttrs[i] = kGuardSlot;
    written.writeSegment(kGuardBytes, kGuardBytes + room, kGuardSlots, 0);
    if (!feed(written, in, n)) return "write: the fill did not end";

    std::string problem = changedGuard(text, kGuardBytes, "guard before the room:");
    if (problem.empty()) problem = changedGuard(text + kGuardBytes + room, kGuardBytes, "guard behind the room:");
    if (!problem.empty()) return problem;
    for (int64_t i = 0; i < kGuardSlots; ++i) {
      int64_t after = kGuardSlots + lines + i;
      if (target.lineOffsets[i] != kGuardSlot || target.lineAttrs[i] != kGuardSlot) return "index slot before the lines";
      if (target.lineOffsets[after] != kGuardSlot || target.lineAttrs[after] != kGuardSlot) return "index slot behind the lines";
    }
    if (written.segmentLines() != lines || written.textBytes != room)
      return "written " + std::to_string(written.segmentLines()) + " lines, " + std::to_string(written.textBytes) +
             " bytes; measured " + std::to_string(lines) + ", " + std::to_string(room);
    // While the text is open a line ends in NUL or LF (the walk at close gives them all a NUL);
    // the bytes are otherwise the same.
    std::string segmentText(text + kGuardBytes, static_cast<size_t>(room));
    std::string wholeText(whole.data, static_cast<size_t>(whole.used));
    for (std::string* t : {&segmentText, &wholeText}) {
      for (char& c : *t) {
        if (c == 0) c = '\n';
      }
    }
    if (segmentText != wholeText) return "the segment's text differs from the whole fill's";
    for (int64_t i = 0; wholeFill.indexedLineCount() == lines && i < lines; ++i) {
      if (target.lineOffsets[kGuardSlots + i] - kGuardBytes != whole.lineOffsets[i] ||
          target.lineAttrs[kGuardSlots + i] != whole.lineAttrs[i])
        return "index slot " + std::to_string(i) + " differs from the whole fill's";
    }
    return {};
  }

  TextStore store_;
  FillBuffer buffer_;
};

TEST_F(FillEdgesTest, SegmentsOfEverySizeStayInTheirRoom) {
  struct Pattern {
    const char* name;
    std::string piece;  // repeated to the size
  };
  std::string widths;  // lines of 1 to 40 bytes: every place of a line's end in a 16-byte store
  for (int w = 1; w <= 40; ++w) widths += std::string(static_cast<size_t>(w - 1), 'w') + "\n";
  const Pattern patterns[] = {
      {"short lines", "ab\n"},
      {"lines of every width", widths},
      {"CR LF", "line\r\n"},
      {"lone CRs and CR runs", "a\r\r\r\rb\r\n\r"},
      {"only CRs", "\r"},
      {"NUL and 0x1A", std::string("x\0y\x1a\n\0", 6)},
      {"lines read as headers", ":file: inside\n:snapfile zmt,1.0\n"},
      {"UTF-8 and bad bytes", "k\xC3\xA4se \xE2\x82\xAC\n\xFF\xC3\n"},
      {"no line end", "x"},
  };
  std::vector<size_t> sizes;
  for (size_t n = 1; n <= 300; ++n) sizes.push_back(n);
  // Lines at the line room (4,086 bytes with the LF) and split there.
  for (size_t n = 4070; n <= 4100; ++n) sizes.push_back(n);
  // Behind a run-up of short lines the room's end, where the fill cuts into its scratch line,
  // falls on every line.
  const std::string runUp = repeatedTo("run-up line\n", 3996);
  for (const Pattern& p : patterns) {
    for (const std::string* before : {static_cast<const std::string*>(nullptr), &runUp}) {
      for (size_t n : sizes) {
        std::string bytes = (before ? *before : std::string()) + repeatedTo(p.piece, n);
        std::string problem = fillBoth(bytes);
        ASSERT_TRUE(problem.empty()) << p.name << (before ? " behind the run-up" : "") << ", " << n
                                     << " bytes: " << problem;
      }
    }
  }
}

}  // namespace
