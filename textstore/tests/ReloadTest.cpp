// textstore/tests/ReloadTest.cpp - the reload scan over a loaded folder: changed texts read again
// with the numbering fixed, failed reloads that keep the old text, names from network streams,
// the limit mask and the size limit, the wrap toggle, and the file size query.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/FolderParams.h"
#include "textstore/LoadHooks.h"
#include "textstore/Reload.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"

namespace {

namespace fs = std::filesystem;

// Drives reloadScan and reloadTextBlock against a real folder on disk. Before each test the
// fixture writes three small files, loads them into the global textStore and wires a ReloadSink to
// the callbacks below. A test then changes files, moves their times on, runs a scan and compares
// four things: the returned count, the ReloadOutcome, the messages shown or logged, and the
// store's text. Store, log, settings and the recorded messages are shared by the whole program, so
// SetUp puts them into a known state before anything is measured.
constexpr const char* kFolder = "reload-test-folder";

void write(const std::string& name, const std::string& bytes, const char* mode = "wb") {
  FILE* f = std::fopen(name.c_str(), mode);
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Moves the file's modification time on, as a later write would.
void touch(const std::string& name, int seconds) {
  // The shift is relative to the time the file has now, so call this after write(); a write that
  // follows would stamp the file anew and lose the shift.
  fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(seconds));
}

// The messages the scan shows on the view, in order.
std::vector<std::string> shown;
void recordMessage(void*, const char* text, int) { shown.push_back(text); }
int firstChanges = 0;
void countFirstChange(void*) { ++firstChanges; }

// Block pointers that text() returns belong to textStore and end with the next clear(), so they
// must be looked up again after another SetUp().
class ReloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
    fs::create_directories(kFolder);
    write(path("a.txt"), "alpha 1\nalpha 2\n");
    write(path("b.txt"), "beta 1\n");
    write(path("c.txt"), "gamma 1\ngamma 2\ngamma 3\n");
    char root[600];
    ASSERT_EQ(loadStartupFolderText(LoadViewSink{}, kFolder, true, root, sizeof root), 0);
    // Three file texts plus block 0, which holds none of them.
    ASSERT_EQ(textStore.blockCount(), 4);
    // Cleared only after the folder load, so that the messages and the first-change count come
    // from the scans of the test alone.
    shown.clear();
    firstChanges = 0;
    sink.message = recordMessage;
    sink.beforeFirstChange = countFirstChange;
  }
  void TearDown() override {
    resetWalkInput();
    textStore.clear();
    std::error_code ignored;
    fs::remove_all(kFolder, ignored);
  }
  static std::string path(const char* name) { return std::string(kFolder) + "/" + name; }
  // Finds a block by any part of its name, starting behind block 0. The first match wins and no
  // match gives nullptr, so the tail has to be unique among the loaded names.
  static TextBlock* text(const char* tail) {
    for (int i = 1; i < textStore.blockCount(); ++i) {
      TextBlock* b = textStore.blockAt(i);
      std::string n = b->name ? b->name : "";
      if (n.find(tail) != std::string::npos) return b;
    }
    return nullptr;
  }
  static std::string content(const TextBlock& b) {
    std::string out;
    for (uint32_t i = 2; i < b.lineCount; ++i) {
      if (i > 2) out += '|';
      out += b.line(static_cast<int32_t>(i));
    }
    return out;
  }
  ReloadSink sink;
};

TEST_F(ReloadTest, AppendedFileIsReloadedAndTheNumberingFollows) {
  TextBlock* b = text("b.txt");
  TextBlock* c = text("c.txt");
  int32_t cFirst = c->firstLine;
  write(path("b.txt"), "beta 2\nbeta 3\n", "ab");
  touch(path("b.txt"), 5);
  ReloadOutcome out;
  ReloadRequest all;
  all.flags = reloadflag::kNoTimeLimit;
  EXPECT_EQ(reloadScan(&textStore, all, &sink, &out), 1);
  EXPECT_EQ(out.reloaded, 1);
  // All three texts were looked at although only one had changed, so candidates and reloaded are
  // different counts.
  EXPECT_EQ(out.candidates, 3);
  EXPECT_EQ(firstChanges, 1);
  // The block object must survive the reload, because callers keep pointers to it.
  EXPECT_EQ(text("b.txt"), b) << "reloaded in place";
  EXPECT_EQ(content(*b).find("beta 1 |beta 2 |beta 3 "), 0u) << content(*b);
  // Two lines were appended to b.txt, which lies before c.txt in the store, so the first global
  // line of c.txt moves by exactly 2. Its content starts two lines further on, behind header and
  // name, which is where "gamma 1 " is looked up next.
  EXPECT_EQ(c->firstLine, cFirst + 2);
  EXPECT_EQ(std::string(textStore.lineText(c->firstLine + 2)), "gamma 1 ");
  EXPECT_EQ(textStore.check(), 0);
  EXPECT_EQ(logCount("[info] :reloading:"), 1);
  EXPECT_EQ(logCount("int. #"), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "[info] 1 files reloaded.");

  // Nothing changed since: the scan says so with the number of texts looked at.
  shown.clear();
  EXPECT_EQ(reloadScan(&textStore, all, &sink, &out), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "none of 3 files changed.");
}

TEST_F(ReloadTest, FailedReloadKeepsTheOldTextWhole) {
  struct Case {
    const char* name;
    void (*damage)();
  } cases[] = {
      {"file deleted", [] { std::remove(path("b.txt").c_str()); }},
      {"file replaced by a folder", [] {
         // The file has to go first, as a directory cannot be created at a path that a regular
         // file occupies.
         std::remove(path("b.txt").c_str());
         fs::create_directories(path("b.txt"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once; running it again gives each case undamaged files
    // and a newly loaded store. The block must be fetched after this call.
    SetUp();
    TextBlock* b = text("b.txt");
    std::string before = storeText(textStore);
    c.damage();
    // Drops the lines of the load, so the count of failure messages below belongs to the one
    // reloadTextBlock call. That count is taken before the scan, which reloads the same text
    // again.
    clearMessageLog();
    // The single text as the reload of the current file reads it, without the change test.
    EXPECT_EQ(reloadTextBlock(b, 4), 9);
    EXPECT_EQ(storeText(textStore), before);
    EXPECT_EQ(logCount("failed to reload: "), 1);
    ReloadRequest one;
    one.flags = reloadflag::kNoTimeLimit | reloadflag::kUnchangedToo;
    one.block = b;
    ReloadOutcome out;
    // The scan returns 1 although the read failed, so the return value alone does not mean
    // success; out.failed tells the two apart.
    EXPECT_EQ(reloadScan(&textStore, one, &sink, &out), 1);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(storeText(textStore), before);
    EXPECT_EQ(textStore.check(), 0);
  }
}

TEST_F(ReloadTest, NamesFromANetworkStreamAreNeverReadLocally) {
  TextBlock* b = text("b.txt");
  // Set by hand on a text whose file exists and really changes below, so this mark is the only
  // thing that can hold the reload back, both in the scan and in the direct call.
  b->nameFromNetwork = true;
  std::string before = storeText(textStore);
  write(path("b.txt"), "changed on disk\n", "ab");
  touch(path("b.txt"), 5);
  ReloadRequest all;
  all.flags = reloadflag::kNoTimeLimit;
  ReloadOutcome out;
  EXPECT_EQ(reloadScan(&textStore, all, &sink, &out), 0);
  EXPECT_EQ(reloadTextBlock(b, 4), 9);
  EXPECT_EQ(storeText(textStore), before);
  EXPECT_TRUE(b->nameFromNetwork);
}

TEST_F(ReloadTest, ByNameTheOtherTextsAreNotLookedAt) {
  write(path("a.txt"), "alpha 3\n", "ab");
  touch(path("a.txt"), 5);
  write(path("c.txt"), "gamma 4\n", "ab");
  touch(path("c.txt"), 5);
  // The two blanks at the end check that a name still matches with trailing blanks. The string is
  // a copy that must outlive the request, which keeps only the pointer.
  std::string name = std::string(text("c.txt")->name) + "  ";
  ReloadRequest byName;
  byName.flags = reloadflag::kNoTimeLimit;
  byName.name = name.c_str();
  ReloadOutcome out;
  EXPECT_EQ(reloadScan(&textStore, byName, &sink, &out), 1);
  EXPECT_NE(content(*text("c.txt")).find("gamma 4"), std::string::npos);
  // The file a.txt changed as well, so its old content shows that the name, not a missing change,
  // kept it out.
  EXPECT_EQ(content(*text("a.txt")).find("alpha 3"), std::string::npos);

  byName.name = "no-such-text.txt";
  EXPECT_EQ(reloadScan(&textStore, byName, &sink, &out), 0);
  EXPECT_EQ(logCount("unknown filename, cannot reload:"), 1);
}

TEST_F(ReloadTest, AutomaticReloadKeepsToTheMaskAndTheSizeLimit) {
  write(path("a.txt"), "alpha 3\n", "ab");
  touch(path("a.txt"), 5);
  write(path("c.txt"), "gamma 4\n", "ab");
  touch(path("c.txt"), 5);
  KNConfig::setInt(ConfId::kLimitAutoReload, 1);
  // Two mask entries parted by a blank: one that matches nothing, and the full name of c.txt in
  // quotes.
  std::string mask = std::string("nothing\\here \"") + text("c.txt")->name + "\"";
  KNConfig::setString(ConfId::kAutoReloadMask, mask.c_str());
  ReloadRequest automatic;
  automatic.flags = reloadflag::kAutomatic;
  ReloadOutcome out;
  EXPECT_EQ(reloadScan(&textStore, automatic, &sink, &out), 1);
  EXPECT_EQ(out.maskMatched, 1);
  // The skipped texts are a.txt, which changed, and b.txt, which did not: the mask count does not
  // depend on a change.
  EXPECT_EQ(out.maskSkipped, 2);
  EXPECT_EQ(logCount("mask match=1 skip=2"), 1);
  EXPECT_NE(content(*text("c.txt")).find("gamma 4"), std::string::npos);
  EXPECT_EQ(content(*text("a.txt")).find("alpha 3"), std::string::npos);

  KNConfig::setString(ConfId::kAutoReloadMask, "nothing\\here");
  EXPECT_EQ(reloadScan(&textStore, automatic, &sink, &out), 0);
  EXPECT_EQ(logCount("no filenames match the auto reload limit mask."), 1);

  // A 2 MB text over a limit of 1 MB waits for the "rlarge" scan.
  KNConfig::setInt(ConfId::kLimitAutoReload, 0);
  KNConfig::setInt(ConfId::kReloadDelayOnSize, 1);
  KNConfig::setString(ConfId::kReloadDelaySizeMb, "1");
  std::string big;
  // 21000 lines of 100 bytes are 2,100,000 bytes, just above 2 * 1048576 = 2,097,152. The size is
  // thus 2 MB whether a megabyte is taken as 1000000 or 1048576 bytes, and over the limit of 1.
  for (int i = 0; i < 21000; ++i) big += std::string(99, 'x') + "\n";
  write(path("a.txt"), big, "ab");
  touch(path("a.txt"), 10);
  shown.clear();
  EXPECT_EQ(reloadScan(&textStore, automatic, &sink, &out), 0);
  EXPECT_EQ(out.sizeSkipped, 1);
  EXPECT_EQ(out.sizeSkippedMb, 2);
  EXPECT_EQ(logCount("skipped by reloaddelayonsize."), 1);
  // The same pending change is picked up once the large texts are let in, so the skip before did
  // not mark the file as seen.
  automatic.flags = reloadflag::kAutomatic | reloadflag::kLargeToo;
  EXPECT_EQ(reloadScan(&textStore, automatic, &sink, &out), 1);
  EXPECT_EQ(out.reloaded, 1);
}

TEST_F(ReloadTest, EditedTextIsNeverReloaded) {
  TextBlock* b = text("b.txt");
  b->editBuffer = reinterpret_cast<EditBuffer*>(&sink);  // only its presence is looked at
  b->editModified = 1;
  std::string before = storeText(textStore);
  write(path("b.txt"), "beta 2\n", "ab");
  touch(path("b.txt"), 5);
  ReloadRequest all;
  all.flags = reloadflag::kNoTimeLimit;
  ReloadOutcome out;
  EXPECT_EQ(reloadScan(&textStore, all, &sink, &out), 0);
  EXPECT_EQ(logCount("[note] in edit, no reload: "), 1);
  EXPECT_EQ(storeText(textStore), before);
  // Taken back before TearDown clears the store, because the pointer leads to the sink and not to
  // an edit buffer.
  b->editBuffer = nullptr;
  b->editModified = 0;
}

TEST_F(ReloadTest, WrapToggleAndRewrapAfterReload) {
  write(path("b.txt"), "one two three four\n");
  touch(path("b.txt"), 5);
  TextBlock* b = text("b.txt");
  ReloadRequest all;
  all.flags = reloadflag::kNoTimeLimit;
  ASSERT_EQ(reloadScan(&textStore, all, &sink, nullptr), 1);
  ReloadRequest wrap;
  wrap.flags = reloadflag::kNoTimeLimit;
  wrap.name = b->name;
  wrap.wrapColumn = 8;
  EXPECT_EQ(reloadScan(&textStore, wrap, &sink, nullptr), 1);
  // At column 8 "one two" (7 characters) stays together, while adding "three" would make 13.
  // Pieces cut by the wrap carry no blank at the end; only the last one keeps the blank of the
  // whole line.
  EXPECT_EQ(content(*b).find("one two|three|four "), 0u) << content(*b);
  EXPECT_EQ(shown.back(), "wrap at 8");
  // A reload keeps the wrap and wraps the new content.
  write(path("b.txt"), "five six seven\n", "ab");
  touch(path("b.txt"), 10);
  ASSERT_EQ(reloadScan(&textStore, all, &sink, nullptr), 1);
  EXPECT_EQ(b->wrapColumn, 8);
  // "five six" has exactly 8 characters and is split, so a wrapped piece stays shorter than the
  // wrap column.
  EXPECT_EQ(content(*b).find("one two|three|four |five|six|seven "), 0u) << content(*b);
  // The same command again unwraps.
  EXPECT_EQ(reloadScan(&textStore, wrap, &sink, nullptr), 1);
  EXPECT_EQ(shown.back(), "no wrap");
  EXPECT_EQ(content(*b).find("one two three four |five six seven "), 0u) << content(*b);
  EXPECT_EQ(textStore.check(), 0);
}

// A reload reads its text unwrapped and a binary file as its extracted text, whatever the walk's
// options say, and leaves those options as they were.
TEST_F(ReloadTest, ReloadReadsWholeLinesAndBinaryTextWithoutTouchingTheOptions) {
  // Both options are set against what a reload needs: column 10 would break the 33 characters of
  // the new a.txt, and binary files are left out.
  setWrapSettings(10, false);
  setIncludeBinary(false);
  write(path("a.txt"), "one two three four five six seven\n");
  touch(path("a.txt"), 5);
  // The NUL bytes on both sides make the file binary by content, whatever its .txt name says.
  std::string binary(64, '\0');
  binary += "readable words inside a binary file";
  binary += std::string(64, '\0');
  write(path("b.txt"), binary);
  touch(path("b.txt"), 5);
  ReloadRequest all;
  all.flags = reloadflag::kNoTimeLimit;
  ReloadOutcome out;
  EXPECT_EQ(reloadScan(&textStore, all, &sink, &out), 2);
  EXPECT_EQ(out.reloaded, 2);
  EXPECT_EQ(content(*text("a.txt")).find("one two three four five six seven "), 0u) << content(*text("a.txt"));
  EXPECT_NE(content(*text("b.txt")).find("readable words inside a binary file"), std::string::npos)
      << content(*text("b.txt"));
  // Starts as true, so the false below must have been written by getWrapSettings.
  bool rewrap = true;
  EXPECT_EQ(getWrapSettings(&rewrap), 10);
  EXPECT_FALSE(rewrap);
  EXPECT_FALSE(currentToolOptions.includeBinary);
  setWrapSettings(0, false);
  EXPECT_EQ(textStore.check(), 0);
}

TEST_F(ReloadTest, FileSizeOfReportsTheSizeOrWhyNot) {
  // Three lines of 8 bytes, line feeds included. A missing file and a null name both give -1, so
  // the result does not say which it was.
  EXPECT_EQ(fileSizeOf(path("c.txt").c_str()), 24);
  EXPECT_EQ(fileSizeOf(path("none.txt").c_str()), -1);
  EXPECT_EQ(fileSizeOf(nullptr), -1);
}

}  // namespace
