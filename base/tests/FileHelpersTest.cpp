// base/tests/FileHelpersTest.cpp - the line reader, whole-file loading and saving, output
// folder creation and the small path and byte helpers.
#include <gtest/gtest.h>

#include <direct.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "EngineMessageTest.h"
#include "TestSupport.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/KeyMap.h"
#include "base/LineReader.h"
#include "base/SmallHelpers.h"
#include "base/StringTable.h"

namespace {

// Reads the whole file with readFileLine into "line|line|..." (LF shown as "\n"), with the
// buffer size given.
std::string readAllLines(const std::string& bytes, int size, std::string* nulFlags = nullptr) {
  writeTestFile("reader.txt", bytes);
  FILE* f = std::fopen("reader.txt", "rb");
  // The reader keeps its state per thread and outside the FILE, so every newly opened file has to
  // start with a reset.
  resetLineReader();
  std::string all;
  std::vector<char> line(static_cast<size_t>(size));
  // The call limit turns a reader that never reports the end into a wrong result instead of a test
  // that hangs.
  for (int guard = 0; guard < 10000; ++guard) {
    bool nul = false;
    int n = readFileLine(line.data(), size, f, &nul);
    if (n <= 0) break;
    // The returned length can match strlen only because NUL bytes of the file do not reach the
    // buffer as they are. A NUL left inside the line would make strlen stop early.
    EXPECT_EQ(n, static_cast<int>(std::strlen(line.data())));
    std::string text(line.data(), static_cast<size_t>(n));
    // The replacement is a backslash and the letter n, which holds no LF, so the search finds one
    // LF fewer each time and the loop ends.
    for (size_t p; (p = text.find('\n')) != std::string::npos;) text.replace(p, 1, "\\n");
    all += (all.empty() ? "" : "|") + text;
    // One digit is added per line read, so the flags can be matched with the lines by position.
    if (nulFlags) *nulFlags += nul ? '1' : '0';
  }
  std::fclose(f);
  std::remove("reader.txt");
  return all;
}

// Taking the messages also empties the record: each takeMessages() below is compared with just
// what was reported since the previous one. A test that provokes a message therefore has to take
// it before it checks the next step.
class FileHelpers : public EngineMessageTest {};

TEST_F(FileHelpers, ReadFileLineCases) {
  // In the first case "a\r\nb" gives "a" with its LF, then "b" without one, so two lines and the
  // flags "00". The case with a NUL builds its string with an explicit length of 4, because a
  // plain literal would end at the NUL.
  struct Case {
    const char* name;
    std::string bytes;
    const char* lines;
    const char* nulFlags;
  } cases[] = {
      {"CR dropped, last line without LF", "a\r\nb", "a\\n|b", "00"},
      {"empty file", "", "", ""},
      {"empty lines", "\n\n", "\\n|\\n", "00"},
      {"NUL becomes a dot and is noted", std::string("x\0y\n", 4), "x.y\\n", "1"},
      {"byte 26 becomes a dot silently", "x\x1Ay\n", "x.y\\n", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string flags;
    EXPECT_EQ(readAllLines(c.bytes, 100, &flags), c.lines);
    EXPECT_EQ(flags, c.nulFlags);
  }
}

// With a buffer of 4096 a piece holds at most 4086 characters, as 10 bytes stay reserved. 30000
// characters need at least 8 such pieces, since 7 * 4086 is only 28602. The total shows that
// nothing is lost or doubled at the seams.
TEST_F(FileHelpers, LongLinesComeInPieces) {
  std::string line(30000, 'q');
  std::string text = readAllLines(line, 4096);
  size_t pieces = 0, total = 0;
  // The bars come from readAllLines and are not counted in the total. For the last piece end is
  // text.size(), so start becomes one more than that and the loop stops.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    EXPECT_LE(end - start, 4086u);
    total += end - start;
    ++pieces;
    start = end + 1;
  }
  EXPECT_EQ(total, 30000u);
  EXPECT_GE(pieces, 8u);
}

TEST_F(FileHelpers, ReadFileLineRefusesBadCalls) {
  // The old content shows that a refused call still leaves an empty string behind, so a caller
  // that ignores the -1 does not work on the previous line.
  char line[64] = "stale";
  EXPECT_EQ(readFileLine(line, sizeof line, nullptr, nullptr), -1);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(takeMessages(), "error: int. #66 missing file handle");
  writeTestFile("reader.txt", "0123456789abcdef\n");
  FILE* f = std::fopen("reader.txt", "rb");
  resetLineReader();
  // Sizes up to 10 leave no room beside the reserve. The refused calls also take nothing from the
  // file: the read with size 11 that follows still gets "0", the first character.
  for (int size : {0, 5, 10}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(readFileLine(line, size, f, nullptr), -1);
    EXPECT_EQ(takeMessages(), "error: int. #67 line buffer too small: " + std::to_string(size));
  }
  EXPECT_EQ(readFileLine(line, 11, f, nullptr), 1);  // one character fits beside the reserve
  EXPECT_STREQ(line, "0");
  std::fclose(f);
  std::remove("reader.txt");
}

// Each thread reads its own file through its own reader.
TEST_F(FileHelpers, ReadersArePerThread) {
  // Runs as the body of a thread and only counts deviations, each thread in its own counter. The
  // main thread compares the counters after both joins, when they can no longer change.
  auto reader = [](const char* name, char c, int* bad) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes += std::string(40, c) + "\n";
    writeTestFile(name, bytes);
    FILE* f = std::fopen(name, "rb");
    // The reset has to happen inside the thread, because it concerns the reader of the thread that
    // calls it.
    resetLineReader();
    char line[100];
    int n, lines = 0;
    while ((n = readFileLine(line, sizeof line, f, nullptr)) > 0) {
      ++lines;
      // A full line is 40 letters and the LF, so 41. Checking the first and last letter reveals a
      // line mixed with data of the other thread's file.
      if (n != 41 || line[0] != c || line[39] != c) ++*bad;
    }
    if (lines != 2000) ++*bad;
    std::fclose(f);
    std::remove(name);
  };
  int badA = 0, badB = 0;
  std::thread a(reader, "reader-a.txt", 'a', &badA);
  std::thread b(reader, "reader-b.txt", 'b', &badB);
  a.join();
  b.join();
  EXPECT_EQ(badA, 0);
  EXPECT_EQ(badB, 0);
}

TEST_F(FileHelpers, LoadFileTerminatesAndReports) {
  writeTestFile("load.txt", "abc");
  char* data = loadFile("load.txt", false);
  ASSERT_NE(data, nullptr);
  // Compares the 3 bytes of content and 10 zero bytes after them, so the loaded text can be used
  // as a string and has zeroed room behind it.
  EXPECT_EQ(std::memcmp(data, "abc\0\0\0\0\0\0\0\0\0\0", 13), 0);
  // The caller owns the loaded block and releases it with free.
  std::free(data);
  int64_t size = -1;
  data = loadFileData("load.txt", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 3);
  std::free(data);
  std::remove("load.txt");

  // The second argument decides whether a missing file is reported: true keeps loadFile quiet,
  // false gives the message. loadFileData has no such switch and stays quiet, so its caller has to
  // look at the null result.
  EXPECT_EQ(loadFile("no-such-file.txt", true), nullptr);
  EXPECT_EQ(takeMessages(), "");
  EXPECT_EQ(loadFile("no-such-file.txt", false), nullptr);
  EXPECT_EQ(takeMessages(), "error: file not found: no-such-file.txt");
  EXPECT_EQ(loadFileData("no-such-file.txt", &size), nullptr);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(FileHelpers, SaveFileWritesAndReports) {
  ASSERT_EQ(saveFile("saved.txt", "hello", 5, "wb"), 0);
  int64_t size = 0;
  char* data = loadFileData("saved.txt", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "hello");
  std::free(data);
  std::remove("saved.txt");
  // saveFile does not create missing folders; the open fails, which gives 9 and a message with the
  // path.
  EXPECT_EQ(saveFile("no-such-folder\\x.txt", "x", 1, "wb"), 9);
  EXPECT_EQ(takeMessages(), "error: cannot write: no-such-folder\\x.txt");
}

TEST_F(FileHelpers, CreateOutDirTree) {
  char base[MAX_PATH];
  GetFullPathNameA("dirtree-test", sizeof base, base, nullptr);
  std::string root = base;
  // Folders are listed deepest first, as _rmdir removes only empty ones; the empty string at the
  // end stands for the root itself. Folders that do not exist make the call fail, which is
  // ignored.
  auto removeAll = [&root] {
    for (const char* d : {"\\a\\b", "\\a\\c", "\\a", "\\w\\x", "\\w", "\\r\\s", "\\r", ""})
      _rmdir((root + d).c_str());
  };
  removeAll();  // left over by an interrupted run
  KeyMap created;
  // A file path: only its folders are made.
  ASSERT_EQ(createOutDirTree((root + "\\a\\b\\file.txt").c_str(), &created, false), 0);
  EXPECT_TRUE(isDir((root + "\\a\\b").c_str()));
  EXPECT_FALSE(isDir((root + "\\a\\b\\file.txt").c_str()));
  // The three entries are the root, root\a and root\a\b, as none of them existed before. The last
  // part of the path, file.txt, is no entry.
  EXPECT_EQ(created.size(), 3);
  EXPECT_TRUE(created.isset((root + "\\a\\b").c_str()));
  // Everything exists: nothing is made.
  KeyMap again;
  ASSERT_EQ(createOutDirTree((root + "\\a\\b\\other.txt").c_str(), &again, false), 0);
  EXPECT_EQ(again.size(), 0);
  // A folder path makes the last part too.
  ASSERT_EQ(createOutDirTree((root + "\\a\\c").c_str(), nullptr, true), 0);
  EXPECT_TRUE(isDir((root + "\\a\\c").c_str()));
  // No backslash: nothing to do.
  EXPECT_EQ(createOutDirTree("plainname.txt", nullptr, false), 0);
  // The server and share of a UNC path are never made.
  EXPECT_EQ(createOutDirTree("\\\\nosuchhost\\share\\file.txt", nullptr, false), 0);
  EXPECT_EQ(takeMessages(), "");
  // A path longer than the buffer is refused whole, nothing truncated is made.
  std::string longPath = root + "\\long\\" + std::string(4100, 'x') + "\\f.txt";
  // The folder "long" comes before the overlong part and could have been made, so its absence
  // shows that the length is checked before the first folder is created.
  EXPECT_EQ(createOutDirTree(longPath.c_str(), nullptr, false), 9);
  EXPECT_FALSE(isDir((root + "\\long").c_str()));
  EXPECT_NE(takeMessages().find("error: cannot create dir, path too long: "), std::string::npos);
  // The wide form.
  ASSERT_EQ(createOutDirTreeW((root + "\\w\\x\\f.txt").c_str(), nullptr, false), 0);
  EXPECT_TRUE(isDir((root + "\\w\\x").c_str()));
  // createDirTree records what it makes.
  createdDirs.resetEntries();
  // The root exists by now, so only r and r\s are new, which gives two entries with the deeper
  // folder second. createdDirs is shared, hence the reset before the call for the count and after
  // it to leave nothing behind.
  ASSERT_EQ(createDirTree(root.c_str(), "r\\s"), 0);
  ASSERT_EQ(createdDirs.numberOfEntries(), 2);
  EXPECT_STREQ(createdDirs.getEntry(1, 0), (root + "\\r\\s").c_str());
  createdDirs.resetEntries();
  removeAll();
  // The root can be removed only when it is empty, so this also shows that no folder outside the
  // list in removeAll was made.
  EXPECT_FALSE(isDir(root.c_str()));
}

TEST_F(FileHelpers, CreateOutDirTreeReportsFailure) {
  // A file that has the name of the first folder makes its creation fail. The message names the
  // level that failed, not the whole path.
  writeTestFile("blocker", "x");
  EXPECT_EQ(createOutDirTree("blocker\\sub\\f.txt", nullptr, false), 9);
  EXPECT_EQ(takeMessages(), "error: cannot create dir: blocker");
  std::remove("blocker");
}

// Result 1 stands for an odd number of digits, 2 for a character that is no hex digit and 3 for a
// digit count that does not fit the wanted bytes. "414" has 3 digits and gives 1, "41" is one byte
// where two are wanted and gives 3, and "4g42" has the right length but fails on the g.
TEST(HexToBytes, Results) {
  struct Case {
    const char* hex;
    int count;
    int result;
    const char* bytes;  // when 0
  } cases[] = {
      {"414", 2, 1, nullptr}, {"4142", 2, 0, "AB"}, {"41", 2, 3, nullptr},
      {"4g42", 2, 2, nullptr}, {"414243", 2, 3, nullptr}, {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    unsigned char target[8] = {};
    EXPECT_EQ(hexToBytes(c.hex, target, c.count), c.result);
    // The target is checked only after success; its content after a failed conversion is left
    // open.
    if (c.bytes) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(target), std::strlen(c.bytes)), c.bytes);
    }
  }
}

// Both lengths are passed, so a NUL is a byte like others: "x\0y" is found at offset 6 of the 9
// bytes. A pattern longer than the data is not found, and an empty one matches at the start.
TEST(FindBytes, FirstOccurrence) {
  const char data[] = "abcabcx\0y";
  EXPECT_EQ(findBytes("cab", 3, data, 9), data + 2);
  EXPECT_EQ(findBytes("x\0y", 3, data, 9), data + 6);
  EXPECT_EQ(findBytes("abd", 3, data, 9), nullptr);
  EXPECT_EQ(findBytes("abc", 3, data, 2), nullptr);
  EXPECT_EQ(findBytes("", 0, data, 9), data);
}

TEST(PathHelpers, SmallTests) {
  // The path must end in one backslash, which the name may leave out, and case does not matter.
  // "abc" without the backslash fails, and so does "abc" followed by two of them.
  struct DirCase {
    const char* path;
    const char* name;
    bool equal;
  } dirCases[] = {
      {"abc\\", "ABC", true}, {"abc", "ABC", false}, {"abc\\", "abc\\", true},
      {"abc\\\\", "abc", false}, {"abd\\", "abc", false},
  };
  for (const DirCase& c : dirCases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.name);
    EXPECT_EQ(equalsDirName(c.path, c.name), c.equal);
  }
  // Two backslashes and a name make a server, with one more backslash allowed at the end. A share
  // after it, a missing name or a third leading backslash gives false.
  struct UncCase {
    const char* path;
    bool server;
  } uncCases[] = {
      {"\\\\server", true}, {"\\\\server\\", true}, {"\\\\server\\share", false},
      {"\\\\", false}, {"c:\\x", false}, {"\\\\\\x", false},
  };
  for (const UncCase& c : uncCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isUncServerName(c.path), c.server);
  }
  EXPECT_TRUE(isUncServerNameW(L"\\\\server\\"));
  EXPECT_FALSE(isUncServerNameW(L"\\\\server\\share"));

  // These helpers change the text in place, so they get arrays and not literals.
  char text[] = "line\r";
  stripTrailingCR(text);
  EXPECT_STREQ(text, "line");
  char lineEnds[] = "ab\r\ncd";
  // The text is cut at the line end, so "cd" behind it goes as well.
  removeLineEnd(lineEnds);
  EXPECT_STREQ(lineEnds, "ab");
  char slashes[] = "a/b/c";
  toWindowsSlashes(slashes);
  EXPECT_STREQ(slashes, "a\\b\\c");
}

TEST_F(FileHelpers, WrapInBackslashes) {
  char target[120];
  ASSERT_EQ(wrapInBackslashes("dir", target, sizeof target), 0);
  EXPECT_STREQ(target, "\\dir\\");
  // Backslashes already present are not doubled.
  ASSERT_EQ(wrapInBackslashes("\\dir\\", target, sizeof target), 0);
  EXPECT_STREQ(target, "\\dir\\");
  // "\dir\" would need only 6 bytes, yet a target of 50 is refused: the size itself is checked,
  // apart from the text length. The second failure below is a text too long for an accepted
  // target, with its own result 10 and a message giving size and length.
  EXPECT_EQ(wrapInBackslashes("dir", target, 50), 9);
  EXPECT_EQ(takeMessages(), "error: buffer overflow #213461 50");
  std::string longText(200, 'x');
  EXPECT_EQ(wrapInBackslashes(longText.c_str(), target, sizeof target), 10);
  EXPECT_EQ(takeMessages(), "error: buffer overflow #213462 120 200");
}

TEST_F(FileHelpers, ClearReadOnlyAndOpenForWrite) {
  writeTestFile("readonly.txt", "old");
  ASSERT_TRUE(SetFileAttributesA("readonly.txt", FILE_ATTRIBUTE_READONLY));
  FILE* f = openForWrite("readonly.txt", "wb");  // clears the attribute and tries again
  ASSERT_NE(f, nullptr);
  // Only one file is registered as open for write. The second one is opened all the same, but with
  // a warning, and warnOpenWriteFile below names the first.
  FILE* second = openForWrite("second.txt", "wb");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(takeMessages(), "warn: open for write on second.txt not registered");
  warnOpenWriteFile();
  EXPECT_EQ(takeMessages(), "warn: unexpected: file left open for write: readonly.txt");
  EXPECT_EQ(closeWriteFile(second), 0);
  EXPECT_EQ(closeWriteFile(f), 0);
  warnOpenWriteFile();
  EXPECT_EQ(takeMessages(), "");
  EXPECT_EQ(clearReadOnly("readonly.txt"), 0);
  EXPECT_EQ(clearReadOnly("no-such-file.txt"), 9);
  std::remove("readonly.txt");
  std::remove("second.txt");

  f = openForWrite("half.txt", "wb");
  ASSERT_NE(f, nullptr);
  // The registered file is gone from the disk after this call, so f must not be used or closed any
  // more.
  removeOpenWriteFile();
  EXPECT_FALSE(fileExists("half.txt", false));
}

// Two threads copying at once keep their data apart.
TEST_F(FileHelpers, CopyFileBuffersArePerCall) {
  std::string a(350000, 'a'), b(350000, 'b');
  writeTestFile("copy-a.bin", a);
  writeTestFile("copy-b.bin", b);
  int failures = 0;
  auto copier = [&failures](const char* source, const char* target, char c) {
    // Repeating the copy gives the two threads many chances to overlap. From the second round on
    // the target exists already and has to be replaced.
    for (int i = 0; i < 20; ++i) {
      if (copyFile(source, target, 0) != 0) ++failures;
      int64_t size = 0;
      char* data = loadFileData(target, &size);
      // The order matters: the null and size tests come first, so the string is built only from a
      // block that holds 350000 bytes. Any letter other than the thread's own means that data of
      // the other copy got in.
      if (!data || size != 350000 || std::string(data, 350000).find_first_not_of(c) != std::string::npos)
        ++failures;
      std::free(data);
    }
  };
  std::thread x(copier, "copy-a.bin", "copy-a2.bin", 'a');
  std::thread y(copier, "copy-b.bin", "copy-b2.bin", 'b');
  x.join();
  y.join();
  EXPECT_EQ(failures, 0);
  for (const char* n : {"copy-a.bin", "copy-b.bin", "copy-a2.bin", "copy-b2.bin"}) std::remove(n);
}

}  // namespace
