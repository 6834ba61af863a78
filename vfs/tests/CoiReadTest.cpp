// vfs/tests/CoiReadTest.cpp - reading lines and bytes, seeking, writing, kept file times, folder
// listings and path joining of Coi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VfsTestSupport.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/CoiPaths.h"

namespace {
// The tests write small files through the fixture, read them back through Coi and compare the
// outcome with a literal or, for lines, with a simple model of the same rules. Messages gather in
// the fixture until takeMessages hands them out joined by "|" and empties the store, so its place
// in a test decides which calls a check covers. linePieces runs the open, readLine and close
// sequence for the line tests; others call Coi directly to see single return codes. Options are
// set before the Coi they concern is created. The two path tests at the end need neither file nor
// fixture.
class CoiRead : public VfsTest {};

// Every piece readLine yields, joined by "|", then "#" and the messages.
std::string linePieces(Coi& coi, const char* mode, int bufferSize) {
  std::string all;
  // The marker text keeps a failed open apart from an empty file, which yields "".
  if (coi.open(mode) != 0) return "<open failed>";
  std::vector<char> line(static_cast<size_t>(bufferSize));
  int n;
  bool first = true;
  while ((n = coi.readLine(line.data(), bufferSize)) > 0) {
    // The string is built from the returned length, not up to a terminator, so a NUL that slipped
    // into a piece would show in the comparison.
    all += (first ? "" : "|") + std::string(line.data(), static_cast<size_t>(n));
    first = false;
  }
  coi.close();
  return all;
}

// Texts holding a NUL are built with an explicit length, since the plain constructor would stop at
// the NUL. The same kind of byte is judged by mode: "rb" turns it into a dot and goes on, while
// "r" yields no piece for that file.
TEST_F(CoiRead, LinesThroughTheWindow) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* mode;
    const char* lines;
  } cases[] = {
      {"crlf", "a\r\nb", "rb", "a\n|b"},
      {"inner-cr", "x\ry\n", "rb", "xy\n"},
      {"nul-and-eof-char", std::string("a\0b\x1a\nc\n", 7), "rb", "a.b.\n|c\n"},
      {"nul-in-text-mode", std::string("a\0b\nc\n", 6), "r", ""},
      {"empty", "", "rb", ""},
      {"last-line-open", "one\ntwo", "r", "one\n|two"},
      // More CRs than a read window holds are dropped like any other; the file goes on.
      {"long-run-of-crs", "a\n" + std::string(100000, '\r') + "b\n", "rb", "a\n|b\n"},
      {"crs-up-to-the-end", "a\n" + std::string(100000, '\r'), "rb", "a\n"},
  };
  // A buffer of 100 allows pieces of 90 bytes, so no line here is split by size and each "|"
  // stands for a line end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Coi coi(writeFile(c.name, c.bytes).c_str());
    EXPECT_EQ(linePieces(coi, c.mode, 100), c.lines);
  }
  // The NUL that ends text mode early must not leave a message either.
  EXPECT_EQ(takeMessages(), "");
}

// The lines a byte-by-byte reading of the window gives: CR dropped, NUL and 0x1A as '.', a
// piece ends after LF or when size - 10 bytes are stored.
std::string modelPieces(const std::string& bytes, int bufferSize) {
  // With bufferSize 17 a piece holds at most 7 bytes, so "abcdefg\n" becomes "abcdefg|\n". The
  // size must be above 10, or the length test can never match and only LF ends a piece.
  std::string all, piece;
  bool first = true;
  auto flush = [&] {
    all += (first ? "" : "|") + piece;
    first = false;
    piece.clear();
  };
  for (char c : bytes) {
    // A CR is skipped before the length is looked at, so it takes no room in a piece.
    if (c == '\r') continue;
    piece += c == 0 || c == 0x1A ? '.' : c;
    if (c == '\n' || static_cast<int>(piece.size()) == bufferSize - 10) flush();
  }
  // A last line without LF still counts as a piece, but an empty rest adds no trailing "|".
  if (!piece.empty()) flush();
  return all;
}

TEST_F(CoiRead, LinesWithMarksAtEveryPlaceOfAWord) {
  // Runs of letters between CR, LF, TAB, NUL and 0x1A at every offset, read with buffers that
  // end pieces inside runs.
  const char marks[] = {'\r', '\n', '\t', '\0', '\x1a', '\x1b', ' '};
  std::string bytes;
  // The fixed start value makes the same bytes come out on each run, so a failure can be repeated.
  unsigned seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Runs are 0 to 22 letters long; a run of 0 puts two marks side by side.
    int run = static_cast<int>((seed >> 16) % 23);
    // The letters start one further with each run, so a byte lost, doubled or taken from another
    // place changes the text.
    for (int k = 0; k < run; ++k) bytes += static_cast<char>('a' + (i + k) % 26);
    bytes += marks[(seed >> 8) % sizeof marks];
  }
  // These sizes end pieces after 1, 7, 54 and 4086 bytes.
  for (int size : {11, 17, 64, 4096}) {
    SCOPED_TRACE(size);
    Coi coi(writeFile("marks", bytes).c_str());
    EXPECT_EQ(linePieces(coi, "rb", size), modelPieces(bytes, size));
  }
  EXPECT_EQ(takeMessages(), "");
}

// The first 0 is the normal end and brings no message of its own; asking once more still returns 0
// but is reported. A reading loop therefore has to stop at the first 0, as linePieces does.
TEST_F(CoiRead, ReadingAfterTheEndIsAnInternalError) {
  Coi coi(writeFile("empty", "").c_str());
  ASSERT_EQ(coi.open("rb"), 0);
  char line[100];
  EXPECT_EQ(coi.readLine(line, sizeof line), 0);
  EXPECT_EQ(coi.readLine(line, sizeof line), 0);
  EXPECT_EQ(takeMessages(), "error: int. #65");
  coi.close();
}

TEST_F(CoiRead, LongLineArrivesInPiecesOfTheBufferLessTen) {
  std::string text(30000, 'x');
  Coi coi(writeFile("long", text).c_str());
  ASSERT_EQ(coi.open("rb"), 0);
  char line[4096];
  std::vector<int> pieces;
  int n;
  while ((n = coi.readLine(line, sizeof line)) > 0) pieces.push_back(n);
  coi.close();
  // A 4096-byte buffer gives pieces of 4086; seven of them make 28602, which leaves 1398 for the
  // last.
  std::vector<int> expected(7, 4086);
  expected.push_back(30000 - 7 * 4086);
  EXPECT_EQ(pieces, expected);
}

// Byte-order mark and CR vanish, and of each unit only the low byte is kept. The literals are
// split after "\xFF\xFE" and "\x01" because a hex escape would otherwise swallow the following A
// or b as a further digit.
TEST_F(CoiRead, Utf16IsReducedToOneBytePerUnit) {
  currentToolOptions.utf16Detect = 1;
  std::string le("\xFF\xFE" "A\0\r\0\n\0" "\x41\x01" "b\0", 12);  // U+0141 arrives as 0x41
  Coi little(writeFile("le.txt", le).c_str());
  ASSERT_FALSE(little.isBinary());
  EXPECT_EQ(linePieces(little, "rb", 100), "A\n|Ab");
  std::string be("\xFE\xFF\0A\0\n", 6);
  Coi big(writeFile("be.txt", be).c_str());
  ASSERT_FALSE(big.isBinary());
  EXPECT_EQ(linePieces(big, "rb", 100), "A\n");
  // The two files read above, one of each byte order, have each added one to this shared counter.
  EXPECT_EQ(globalToolOptions.utf16Reads, 2);
}

TEST_F(CoiRead, Utf16ReadsNeedEvenCounts) {
  currentToolOptions.utf16Detect = 1;
  Coi coi(writeFile("le.txt", std::string("\xFF\xFE" "A\0B\0", 6)).c_str());
  ASSERT_FALSE(coi.isBinary());
  ASSERT_EQ(coi.open("rb"), 0);
  char buffer[8] = {};
  // The refused read takes nothing from the file: the next one still begins at the mark.
  EXPECT_EQ(coi.read(buffer, 1), 0);
  EXPECT_EQ(takeMessages(), "error: cannot read ucs-2, buffer too small: " + std::string(coi.name()));
  EXPECT_EQ(coi.read(buffer, 5), 1);  // served as 4 bytes: the mark and one unit
  EXPECT_EQ(buffer[0], 'A');
  coi.close();
}

// A UTF-16 file of an odd length loses its last byte; the reader says so, naming the file,
// and stays quiet for even lengths.
TEST_F(CoiRead, Utf16OddLastByteIsReported) {
  currentToolOptions.utf16Detect = 1;
  struct Case {
    const char* name;
    std::string bytes;
    const char* lines;
    bool warned;
  } cases[] = {
      {"odd-le.txt", std::string("\xFF\xFE" "A\0\n\0" "B", 7), "A\n", true},
      {"odd-be.txt", std::string("\xFE\xFF\0A\0\n\0", 7), "A\n", true},
      {"mark-and-one.txt", std::string("\xFF\xFE" "A", 3), "", true},
      {"even-le.txt", std::string("\xFF\xFE" "A\0\n\0", 6), "A\n", false},
  };
  // In "mark-and-one.txt" the 3 bytes are the mark and half a unit, so no text is left, yet the
  // warning still comes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Coi coi(writeFile(c.name, c.bytes).c_str());
    ASSERT_FALSE(coi.isBinary());
    ASSERT_NE(coi.utf16Kind(), 0);
    EXPECT_EQ(linePieces(coi, "rb", 100), c.lines);
    std::string expected =
        c.warned ? "warn: odd byte count in utf-16 file, last byte dropped: " + std::string(coi.name()) : "";
    // Taking the messages inside the loop ties each warning to its own file and shows that the
    // even-length case adds none.
    EXPECT_EQ(takeMessages(), expected);
  }
}

// Content in memory can be sought and read without open, while a file on disk has to be opened
// first. Valid positions run from 0 to the size inclusive: for 4 bytes, 4 is the end and 5 is
// refused.
TEST_F(CoiRead, Seeking) {
  Coi memory("held");
  char* content = static_cast<char*>(std::malloc(4));
  std::memcpy(content, "abcd", 4);
  memory.setContent(content, 4, 0);
  EXPECT_EQ(memory.seek(4, SEEK_SET), 0);
  EXPECT_EQ(memory.seek(-1, SEEK_SET), 9);
  EXPECT_EQ(memory.seek(5, SEEK_SET), 9);
  EXPECT_EQ(takeMessages(), "error: cannot seek to position -1|error: cannot seek to position 5");
  ASSERT_EQ(memory.seek(2, SEEK_SET), 0);
  // The zeroed third byte ends the text for the comparison, as only two bytes are asked for.
  char two[3] = {};
  EXPECT_EQ(memory.read(two, 2), 2);
  EXPECT_STREQ(two, "cd");

  Coi local(writeFile("f.txt", "0123456789").c_str());
  EXPECT_EQ(local.seek(1, SEEK_SET), 9);  // not open: a failure, not a success
  EXPECT_EQ(takeMessages(), "error: seek on non-open file: " + std::string(local.name()));
  ASSERT_EQ(local.open("rb"), 0);
  EXPECT_EQ(local.seek(1, SEEK_CUR), 9);
  EXPECT_EQ(takeMessages(), "error: internal: seek: supports only SEEK_SET");
  char line[100];
  // This read takes in the whole file, so the seek below must discard bytes already buffered;
  // otherwise the next line would not start at "8".
  ASSERT_GT(local.readLine(line, sizeof line), 0);
  ASSERT_EQ(local.seek(8, SEEK_SET), 0);
  EXPECT_EQ(local.readLine(line, sizeof line), 2);  // the window starts again at the new place
  EXPECT_STREQ(line, "89");
  local.close();
}

TEST_F(CoiRead, ContentInMemoryRefusesWritesAndSurvivesClose) {
  Coi coi(writeFile("f.txt", "disk").c_str());
  coi.readStat();
  char* content = static_cast<char*>(std::malloc(7));
  std::memcpy(content, "memory\n", 7);
  // Size and time given here replace those just read from disk: 7 instead of 4 bytes, and 100 as
  // the time.
  coi.setContent(content, 7, 100);
  EXPECT_EQ(coi.getSize(), 7);
  EXPECT_EQ(coi.getTime(), 100);
  EXPECT_EQ(coi.write("x", 1), 9);
  EXPECT_EQ(takeMessages(), "error: write: conflict with cached data");
  EXPECT_EQ(readAllLines(coi), "memory\n");
  // The second reading shows that closing after the first one neither drops the content nor leaves
  // the position at its end.
  EXPECT_EQ(readAllLines(coi), "memory\n");
  coi.releaseContent();
  // Once the content is released, the same object reads from disk again.
  EXPECT_EQ(readAllLines(coi), "disk");
}

TEST_F(CoiRead, ModesAndRefusals) {
  Coi coi(writeFile("f.txt", "x").c_str());
  EXPECT_EQ(coi.open("rw"), 9);
  EXPECT_EQ(coi.open("wb"), 0);
  coi.close();
  Coi url("http://host/x");
  EXPECT_EQ(url.open("wb"), 9);
  EXPECT_EQ(takeMessages(), "error: unsupported mode \"rw\": " + std::string(coi.name()) +
                                "|error: write not supported: http://host/x");
  Coi local(path("none.txt").c_str());
  EXPECT_EQ(local.open("rb"), 9);
  // A missing file makes open return 9 without a message, unlike the two refusals above, so
  // reporting it is left to the caller.
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(CoiRead, WritingStampsKeptTimesOnClose) {
  Coi source(writeFile("source.txt", "s").c_str());
  source.readStat();
  source.setTimes(1500000000, 1400000000);
  Coi target(path("target.txt").c_str());
  // The times must be handed over before close, which is when they are put on the written file.
  ASSERT_EQ(target.copyTimesFrom(source), 0);
  ASSERT_EQ(target.open("wb"), 0);
  // The result counts the LF that writeLine adds: 4 letters and 1.
  EXPECT_EQ(target.writeLine("text"), 5);
  target.close();
  // A fresh object takes size and time from disk, not from anything target may have kept while
  // writing.
  Coi check(target.name());
  EXPECT_EQ(check.getSize(), 5);
  EXPECT_EQ(check.getTime(), 1500000000);
  Coi zero("zero.txt");
  zero.setTimes(0, 0);
  // A source whose times are 0 has nothing to pass on, which gets its own code 5.
  EXPECT_EQ(target.copyTimesFrom(zero), 5);
}

TEST_F(CoiRead, OpenDirOnAFileIsRefused) {
  Coi coi(writeFile("f.txt", "x").c_str());
  EXPECT_EQ(coi.openDir(), 9);
  EXPECT_EQ(takeMessages(), "error: no filesystem directory, cannot open: " + std::string(coi.name()));
}

TEST_F(CoiRead, FolderListsItsFilesAndSubfolders) {
  writeFile("list\\a.txt", "1");
  writeFile("list\\b.txt", "22");
  writeFile("list\\c.docx", "333");
  writeFile("list\\sub.docx\\inner.txt", "4444");
  // At level 1 a .docx file counts as a container, hence "lists" for c.docx; sub.docx is a real
  // folder and gets it anyway.
  currentToolOptions.archiveLevel = 1;
  Coi folder(path("list").c_str());
  ASSERT_EQ(folder.openDir(), 0);
  std::vector<std::string> rows;
  while (Coi* entry = folder.nextEntry()) {
    // An entry arrives with one reference that belongs to the caller, so every round has to
    // release it.
    CoiAutoRelease release(entry, true);
    EXPECT_EQ(entry->refCount(), 1);
    EXPECT_STREQ(entry->root(), folder.name());
    std::string row = std::string(entry->fileName()) + " " + std::to_string(entry->getSize());
    row += entry->isFsDir() ? " dir" : " file";
    row += entry->isDirOrContainer(1) ? " lists" : "";
    rows.push_back(row);
    EXPECT_GT(entry->getTime(), 0);
  }
  folder.closeDir();
  // The file system decides the listing order, so the rows are sorted before comparing.
  // "inner.txt" is not among them, as a listing does not descend into subfolders.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> expected = {"a.txt 1 file", "b.txt 2 file", "c.docx 3 file lists",
                                       "sub.docx 0 dir lists"};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(takeMessages(), "");
}

// Stepping through a folder that was not opened is an error, closing it only a warning; neither
// stops the program.
TEST_F(CoiRead, ListingErrors) {
  Coi folder(path("").c_str());
  EXPECT_EQ(folder.nextFsEntry(), nullptr);
  folder.closeFsDir();
  EXPECT_EQ(takeMessages(), "error: nextEntry() called without openDir()|warn: closeDir() called on non-open dir");
}

TEST(CoiPaths, JoinPath) {
  struct Case {
    const char* folder;
    const char* name;
    bool withCounter;
    const char* joined;
    int counter;
  } cases[] = {
      {"C:\\a\\b", "..\\..\\x", true, "C:\\x", 6},
      {"C:\\a\\b", "..\\..\\x", false, "C:\\a\\b\\..\\..\\x", 0},
      {"C:", "x", false, "C:x", 0},
      {"C:\\a\\", "x", false, "C:\\a\\x", 0},
      {"", "x", false, "x", 0},
      {"C:\\a\\b", "\\top", true, "C:\\top", 1},
      {"rel\\dir", "\\top", true, "\\top", 1},
  };
  // Passing a counter is what turns on resolving. For "..\..\x" each ".." takes one folder off
  // "C:\a\b", and 6 characters of the name are used up before "x". With a null counter the two
  // parts are only joined.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    char target[200];
    int counter = 0;
    EXPECT_EQ(joinPath(target, sizeof target, c.folder, c.name, c.withCounter ? &counter : nullptr), 0);
    EXPECT_STREQ(target, c.joined);
    EXPECT_EQ(counter, c.counter);
  }
}

TEST(CoiPaths, RootsAndAbsolutePaths) {
  struct Case {
    const char* path;
    const char* root;
    bool absolute;
  } cases[] = {
      {"http://host/a/b", "http://host/", true},
      {"FTP://host/dir/", "FTP://host/", false},
      {"C:\\data\\x", "C:\\", true},
      {"C:x", "C:", true},
      {"\\\\server\\share\\x", "\\\\", true},
      {"rel\\x", "", false},
  };
  // "C:x" counts as absolute although it has no backslash, and the root of a share is just its two
  // leading backslashes, without the server name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(pathRootOf(c.path), c.root);
    EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
  }
}
}  // namespace
