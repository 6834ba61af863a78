// textstore/tests/DirectLoadTest.cpp - plain text files filled straight into their texts on the
// fill workers give the store the snap stream gives: the same bytes, lines, attribute words,
// encoding findings, names, record frames and counts, for a folder load and for the load of
// one file, with and without UTF-8 decoding; several workers give what one gives; a stop
// leaves closed, consistent texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/FillWorkers.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "textstore/TextStore.h"

namespace {

struct Fixture {
  const char* name;
  std::string bytes;
};

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<Fixture> fixtures() {
  const std::string nul("with a \0 byte\nand \x1a too\n\0", 26);
  std::string binary(3000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  // Lines around the stream's line room (4,086 bytes with the LF), and texts larger than one
  // read of a fill worker, so that lines straddle the reads.
  std::string room = std::string(4085, 'a') + "\n" + std::string(4086, 'b') + "\n" +
                     std::string(4087, 'c') + "\n" + std::string(4086, 'd') + "\r\n" +
                     std::string(4086, 'e') + "\nend\n";
  std::string big = repeated("int main(void) { return 0; }   \n\tstatic int x;\r\n\n", 40000) + "last";
  std::string huge = repeated("    if (k\xC3\xA4se) return \xE2\x82\xAC;\n:file: x\n<b>\n", 150000);
  // The first UTF-8 and the first invalid byte far behind the start, in later segments, and
  // lines that begin with CRs or a NUL, or reach the line room only with their CRs.
  std::string late = repeated("\tascii only; \r\n", 20000) + "k\xC3\xA4se\n" + repeated("  more ascii\n", 9000) +
                     "bad \xFF here\n" + repeated("x\n\r\rCR first\n", 15000) + std::string(4085, 'r') + "\r\r\n" +
                     std::string("\0nul first\n", 11) + repeated("x\n", 30000);
  // Lines of every width up to 48, '*' (which signs nothing) but for their first and last
  // bytes: a line's signature is its two ends alone, for every place of its end in a 16-byte
  // step, and a byte signed too many or too few shows.
  std::string widths;
  const std::string ends = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t round = 0; round < 30; ++round) {
    for (size_t w = 1; w <= 48; ++w) {
      std::string line(w, '*');
      line.front() = ends[(round + w) % ends.size()];
      line.back() = ends[(round * 7 + w * 5 + 3) % ends.size()];
      widths += line + "\n";
    }
  }
  return {
      {"lf.txt", "alpha\nbeta\ngamma\n"},
      {"crlf.txt", "alpha\r\nbeta\r\n\r\ngamma\r\n"},
      {"lone-cr.txt", "one\rtwo\r\r\nthree\r"},
      // Runs of CRs longer than the line reader's window: its read-ahead cuts the line there.
      {"cr-runs.txt", "abc" + std::string(15000, '\r') + "def\n" + std::string(30000, '\r') + "x\n" +
                          std::string(12000, 'y') + std::string(9000, '\r') + "z\n"},
      {"no-final-lf.txt", "alpha\nbeta"},
      {"final-blank.txt", "trailing blank \nx  \n   \n \t\n  "},
      {"empty.txt", ""},
      {"only-lf.txt", "\n"},
      {"only-cr.txt", "\r\r"},
      {"utf8-bom.txt", "\xEF\xBB\xBFk\xC3\xA4se\n\xE2\x82\xAC 5\n"},
      {"utf8.txt", "plain\nk\xC3\xA4se\nmore \xE2\x82\xAC\n"},
      {"utf8-bad.txt", "k\xC3\xA4se\nbad \xC3\x28 here\n\xFF\xFE\n"},
      {"utf8-cut.txt", std::string(4085, 'u') + "\xC3\xA4" + "\n"},
      {"codepage.txt", "M\xFCller\n\xE9t\xE9\n"},
      {"nul-byte.txt", nul},  // not "nul.txt": that name is the NUL device to the plain calls
      {"binary.bin", binary},
      {"utf16.txt", std::string("\xFF\xFEh\0i\0\n\0", 8)},
      {"headers.txt", ":file: not a record\n:snapfile zmt,1.0 neither\n:other\n"
                      "<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nred\nrrr\n"},
      {"lt.txt", "<html>\n<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nab\ngr\ncd\n"},
      {"room.txt", room},
      {"long.txt", std::string(10000, 'x') + "\n" + std::string(9000, 'y')},
      {"big.txt", big},
      {"huge.txt", huge},
      {"late-utf8.txt", late},
      {"widths.txt", widths},
  };
}

// A no-op observer: a load with one takes the snap stream for every file.
void seeNothing(const char*) {}

int answer = IDYES;
int answerBox(const char*, const char*, unsigned) { return answer; }

class DirectLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    folder_ = std::filesystem::current_path() / "direct-load-test";
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
    for (const Fixture& f : fixtures()) writeFile(folder_ / f.name, f.bytes);
  }
  void TearDown() override {
    setFillWorkerCount(0);
    setFillSegments(0, 0);
    KNConfig::setInt(ConfId::kUtf8Decode, 1);
    engine.stopRequest.store(0);
    resetEngineNotifications();
    config.safeLoadLimitMb = 500;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Every text of a load of the path (the folder, or one file in it) as the loader worker runs
  // it: name, bytes, and per line its offset and attribute word, with the encoding findings,
  // the counts and the tab guess.
  std::string load(bool direct, const std::string& inside = "") {
    resetWalkInput();
    TextStore store;
    StoreLoad run;
    beginStoreLoad(&run, &store, true, false);
    installLoadHooks(&run, &store, false);
    if (!direct) run.observer = seeNothing;
    loadRunState.tabGuess = TabGuess();
    std::string path = (inside.empty() ? folder_ : folder_ / inside).string();
    currentToolOptions.snapLines = 0;
    int rc = runFileLoaderThreaded(run, path.c_str(), nullptr, false);
    rc = endStoreLoad(&run, &store, rc, false);
    std::string out = "rc=" + std::to_string(rc) + " lines=" + std::to_string(currentToolOptions.snapLines) +
                      " counted=" + std::to_string(run.counters.lines) + " files=" +
                      std::to_string(run.counters.files) + " total=" + std::to_string(store.lineCount()) +
                      " tab=" + std::to_string(loadRunState.tabGuess.result()) + " tablines=" + std::to_string(loadRunState.tabGuess.lineCount()) +
                      " div3=" + std::to_string(loadRunState.tabGuess.divisorCount[0]) + "\n";
    for (int b = 0; b < store.blockCount(); ++b) {
      TextBlock* block = store.blockAt(b);
      out += "== " + std::string(block->name ? block->name : "-") + " used=" + std::to_string(block->used) +
             " enc=" + std::to_string(block->encodingFlags) + " utf8line=" + std::to_string(block->firstUtf8Line) +
             " badline=" + std::to_string(block->firstBadLine) + " size=" + std::to_string(block->size) +
             " colour=" + std::to_string(block->interleavedColour) + " open=" + std::to_string(block->isOpen()) +
             " check=" + std::to_string(block->check()) + "\n";
      out.append(block->data ? block->data : "", block->data ? static_cast<size_t>(block->used) : 0);
      out += "\n";
      for (uint32_t n = 0; n < block->lineCount; ++n) {
        const char* text = block->line(static_cast<int32_t>(n));
        out += std::to_string(text - block->data) + ":" + std::to_string(block->lineAttr(static_cast<int32_t>(n))) + " ";
      }
      out += "\n";
    }
    return out;
  }
  // The files f000.txt, f001.txt ... of the subfolder "many", file i holding body(i).
  template <typename Body>
  void writeMany(int count, Body body) {
    std::filesystem::path many = folder_ / "many";
    std::filesystem::create_directories(many);
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%03d.txt", i);
      writeFile(many / name, body(i));
    }
  }
  static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_TRUE(file) << path.string();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::filesystem::path folder_;
};

// The first line where two dumps differ, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  size_t from = i > 200 ? i - 200 : 0;
  return "at " + std::to_string(i) + ":\n[" + a.substr(from, 300) + "]\nvs\n[" + b.substr(from, 300) + "]";
}

TEST_F(DirectLoadTest, FolderLoadGivesTheStoreOfTheStream) {
  for (int decode : {1, 0}) {
    KNConfig::setInt(ConfId::kUtf8Decode, decode);
    std::string stream = load(false);
    std::string direct = load(true);
    ASSERT_NE(stream.find("== " + (folder_ / "huge.txt").string()), std::string::npos) << "decode=" << decode;
    EXPECT_TRUE(stream == direct) << "decode=" << decode << " " << firstDifference(stream, direct);
  }
  // No handle stays open behind the load, whether a fill or the stream read the file (the
  // UTF-16 one, the one with a NUL byte): each opens with no sharing at all.
  for (const Fixture& f : fixtures()) {
    HANDLE alone = CreateFileW((folder_ / f.name).wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE) << f.name << " is still open";
    if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
  }
}

TEST_F(DirectLoadTest, SingleFileLoadGivesTheStoreOfTheStream) {
  for (const Fixture& f : fixtures()) {
    std::string stream = load(false, f.name);
    std::string direct = load(true, f.name);
    EXPECT_NE(stream.find(f.name), std::string::npos) << f.name;
    EXPECT_TRUE(stream == direct) << f.name << " " << firstDifference(stream, direct);
  }
}

// A file large enough to be filled in segments at the program's own sizes, with lines of every
// kind spread over it; with colour text it is filled whole.
TEST_F(DirectLoadTest, LargeFileGivesTheStoreOfTheStream) {
  std::string piece = repeated("    if (x) return y;\n\tstatic int z;\r\n\n", 2000) + ":file: inside\n" +
                      std::string(5000, 'w') + "\nk\xC3\xA4se\n\0\x1a.\n" + "<b>\n";
  std::string text = repeated(piece, 36 * 1024 * 1024 / piece.size());
  // Once as it is, once with colour text beginning in its middle (every line after it changes
  // its meaning, and what the fill has indexed so far is walked again).
  size_t middle = text.find('\n', text.size() / 2) + 1;
  std::string colour = text.substr(0, middle) + "<interleaved-attributes-text version=\"1.0\" prefix=\"\">\n" +
                       text.substr(middle);
  int64_t segmented = segmentedFillCount();
  for (const std::string* bytes : {&text, &colour}) {
    writeFile(folder_ / "large.txt", *bytes);
    std::string stream = load(false, "large.txt");
    std::string direct = load(true, "large.txt");
    EXPECT_NE(stream.find("large.txt"), std::string::npos);
    EXPECT_TRUE(stream == direct) << (bytes == &colour ? "colour " : "") << firstDifference(stream, direct);
  }
  EXPECT_EQ(segmentedFillCount() - segmented, 1) << "the plain file in segments, the colour text whole";
}

// Files cut into segments that are filled side by side give the store of the stream: cuts in
// long lines and CR LF pairs, lines that get a "'", encoding findings in later segments, and the
// files with long CR runs or colour text, which are filled whole.
TEST_F(DirectLoadTest, SegmentedFillGivesTheStoreOfTheStream) {
  for (int64_t least : {97, 4000}) {
    setFillSegments(1, least);
    int64_t before = segmentedFillCount();
    for (const Fixture& f : fixtures()) {
      std::string stream = load(false, f.name);
      std::string direct = load(true, f.name);
      EXPECT_TRUE(stream == direct) << f.name << " least=" << least << " " << firstDifference(stream, direct);
    }
    std::string stream = load(false);
    std::string direct = load(true);
    EXPECT_TRUE(stream == direct) << "folder least=" << least << " " << firstDifference(stream, direct);
    // The five larger texts (in the loads of one file and in the folder load) take segments.
    EXPECT_GE(segmentedFillCount() - before, 10) << "least=" << least;
  }
}

// Segments of plain LF text, which are measured by counting their LFs, give the store of the
// stream too: lines around the line room without a CR, a last line without its LF at the
// room, lines the store treats apart (':', '<') at the start of a worker's read, behind an
// LF at its end and at a segment's start, and UTF-8 and bytes that are none in later segments.
TEST_F(DirectLoadTest, PlainSegmentsGiveTheStoreOfTheStream) {
  const int64_t read = 1 << 19;  // a fill worker's read
  std::string lines = repeated("plain line\n\n  indented one\n", 80000);
  // The given line beginning at offset `at`, behind a line that ends right before it.
  auto placed = [&](int64_t at, const std::string& line) {
    std::string text = lines.substr(0, static_cast<size_t>(at - 1));
    text.back() = 'x';
    text += "\n" + line + "\n" + lines;
    return text;
  };
  const std::string roomText = std::string(4084, 'a') + "\n" + std::string(4085, 'b') + "\n" +
                               std::string(4086, 'c') + "\n" + std::string(4087, 'd') + "\n";
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"plain-no-final-lf.txt", lines + "the end"},
      {"colon-at-read.txt", placed(read, ":file: x")},
      {"lt-at-read.txt", placed(read, "<b>")},
      {"colon-behind-read.txt", placed(read - 1, ":file: y")},
      {"room-lf.txt", lines + roomText + lines},
      {"room-last-4084.txt", lines + std::string(4084, 'z')},
      {"room-last-4086.txt", lines + std::string(4086, 'z')},
      {"utf8-later.txt", lines + "k\xC3\xA4se\n" + lines + "bad \xE4 byte\n" + lines + "\xC3\xA4"},
      // Long lines near every segment's end, where a line's raw bytes lie only a little
      // behind its place: its first letters are signed before anything moves onto them.
      {"long-lines.txt", repeated("ABCDEFGHIJKLMNOP" + std::string(200, 'z') + "\n", 20000)},
  };
  auto check = [&](const char* name, const std::string& bytes, int64_t least) {
    setFillSegments(1, least);
    writeFile(folder_ / name, bytes);
    int64_t before = segmentedFillCount();
    std::string stream = load(false, name);
    std::string direct = load(true, name);
    EXPECT_TRUE(stream == direct) << name << " least=" << least << " " << firstDifference(stream, direct);
    EXPECT_EQ(segmentedFillCount() - before, 1) << name << " least=" << least;
  };
  for (int64_t least : {97, 1 << 20}) {
    for (const auto& [name, bytes] : texts) check(name, bytes, least);
  }
  // Two segments, each a worker's read and 25 long lines: the line across the read (100 of its
  // bytes in the first) lies 16 to 32 bytes behind its place, and it is cut from both reads.
  const std::string longLine = "ABCDEFGHIJKLMNOP" + std::string(200, 'z') + "\n";
  const std::string twoReads = std::string(132, 'y') + "\n" + repeated(longLine, (2 * (read + 25 * 217) - 133) / 217);
  check("long-lines-across-reads.txt", twoReads, static_cast<int64_t>(twoReads.size() / 2));
}

// More files than the store takes: the walk stops at the full store, and every text stored
// before is whole, as the stream stores it.
TEST_F(DirectLoadTest, FullStoreKeepsWholeTexts) {
  const std::string body = repeated("a line of text to fill the file\n", 12500);
  writeMany(260, [&](int) { return body; });
  std::string stream = load(false, "many");
  setFillWorkerCount(1);  // the walk runs ahead of its one worker: fills wait at the full store
  std::string direct = load(true, "many");
  EXPECT_NE(stream.find("f250.txt"), std::string::npos);
  // The texts are the same; the counts of the stream include what its walk read after the
  // store had become full, those of the fills only the texts stored.
  std::string streamTexts = stream.substr(stream.find('\n'));
  std::string directTexts = direct.substr(direct.find('\n'));
  EXPECT_TRUE(streamTexts == directTexts) << firstDifference(streamTexts, directTexts);
  EXPECT_NE(direct.find(" files=251 "), std::string::npos) << direct.substr(0, direct.find('\n'));
}

// More files than fills may wait: while the walk waits for one to end it fills the next
// waiting one itself, and the store is the stream's whatever the count of workers.
TEST_F(DirectLoadTest, WalkFillsWhileItWaits) {
  // Files the one worker takes longer to fill than the walk to find and open.
  writeMany(48, [](int i) {
    std::string body;
    for (int j = 0; j < ((i * 37) % 900 + 100) * 15; ++j)
      body += "file " + std::to_string(i) + (j % 7 == 3 ? " k\xC3\xA4se" : "") + " line " + std::to_string(j) +
              (j % 5 == 1 ? "\r\n" : "\n");
    return body;
  });
  std::string stream = load(false, "many");
  ASSERT_NE(stream.find("f047.txt"), std::string::npos);
  for (int workers : {1, 3}) {
    setFillWorkerCount(workers);
    std::string direct = load(true, "many");
    EXPECT_TRUE(stream == direct) << workers << " workers " << firstDifference(stream, direct);
  }
}

TEST_F(DirectLoadTest, SeveralWorkersFillWhatOneFills) {
  setFillWorkerCount(1);
  std::string one = load(true);
  setFillWorkerCount(5);
  std::string five = load(true);
  EXPECT_TRUE(one == five) << firstDifference(one, five);
}

// NO to the load-limit question stops the load: the texts stored stay closed and consistent,
// and the load ends.
TEST_F(DirectLoadTest, LoadLimitStopLeavesClosedTexts) {
  for (int64_t least : {0, 97}) {
    setFillSegments(least, least);  // with segments, fills stop in the middle of theirs
    engineNotifications.messageBox = answerBox;
    answer = IDNO;
    config.safeLoadLimitMb = 1;
    resetWalkInput();
    TextStore store;
    StoreLoad run;
    beginStoreLoad(&run, &store, true, false);
    installLoadHooks(&run, &store, false);
    (void)runFileLoaderThreaded(run, folder_.string().c_str(), nullptr, false);
    (void)endStoreLoad(&run, &store, 0, false);
    ASSERT_GE(store.blockCount(), 2);
    EXPECT_LT(store.blockCount(), static_cast<int>(fixtures().size()) + 1) << "the load went on after NO";
    for (int b = 1; b < store.blockCount(); ++b) {
      TextBlock* block = store.blockAt(b);
      EXPECT_FALSE(block->isOpen()) << b;
      EXPECT_EQ(block->check(), 0) << b;
      EXPECT_FALSE(block->fillPending.load()) << b;
    }
    engine.stopRequest.store(0);
  }
}

}  // namespace
