// base/tests/FileStatTest.cpp - file-system queries, FileStat read, compare, write and print,
// and the file-time conversions. Files are made in the working folder at test time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/FileQueries.h"
#include "base/FileStat.h"
#include "base/ToolOptions.h"
#include "TestSupport.h"

namespace {

// FILETIME counts steps of 100 nanoseconds, so 10 million make a second.
constexpr uint64_t kTicks = 10000000;  // system time units per second

std::string fullPath(const char* name) {
  char path[MAX_PATH];
  DWORD n = GetFullPathNameA(name, sizeof path, path, nullptr);
  // On success the API returns the length without the terminator, and for a buffer that is too
  // small the size it needs. A value from sizeof path upwards thus means an unusable buffer, and 0
  // an error; both give an empty string.
  return n > 0 && n < sizeof path ? path : "";
}

uint64_t systemTimeOf(int64_t seconds) {
  FILETIME t;
  timeToFileTime(seconds, &t);
  // FILETIME comes in two 32-bit halves, and the cast before the shift keeps the upper one from
  // being lost.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The options, switches and message callback are globals, so they are put back to their defaults
// both before and after each test. Without that a test that sets one, such as simulateDirChecks,
// would change the outcome of later ones.
class FileStatTest : public ::testing::Test {
protected:
  void SetUp() override {
    recordedMessages().clear();
    currentToolOptions.reset();
    fileStatSwitches = FileStatSwitches{};
    simulateDirChecks = false;
    engine.MessageCallback = recordMessage;
    writeTestFile(kFile, "0123456789");
    // A folder left by an earlier run makes this call fail, which does no harm as the folder is
    // then there.
    CreateDirectoryA(kFolder, nullptr);
  }
  void TearDown() override {
    engine.MessageCallback = nullptr;
    currentToolOptions.reset();
    fileStatSwitches = FileStatSwitches{};
    simulateDirChecks = false;
    // Some tests leave the file read-only, and Windows does not delete such a file, so the
    // attribute is taken off first.
    SetFileAttributesA(kFile, FILE_ATTRIBUTE_NORMAL);
    std::remove(kFile);
    RemoveDirectoryA(kFolder);
  }

  static constexpr const char* kFile = "filestat_file.txt";
  static constexpr const char* kFolder = "filestat_dir";
  // No test may leave a file with this name behind, as other tests count on its absence.
  static constexpr const char* kMissing = "filestat_missing.txt";
};

TEST_F(FileStatTest, LooksLikeDir) {
  // The name alone decides; the disk need not have such a folder. Only a backslash at the end
  // marks a folder here, so "a/" is not one, and "..." is not taken for a relative folder.
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {
      {".", true}, {"..", true}, {"C:", true}, {"src\\", true}, {"file.txt", false},
      {"", false}, {"...", false}, {"a/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looksLikeDir(c.name), c.expected);
  }
}

TEST_F(FileStatTest, FolderAndExistenceQueries) {
  // In simulated mode isDir accepts "mydirectory" although it does not exist, while fileExists
  // still looks at the disk. The pattern "filestat_*" would match existing names, yet it counts as
  // missing because wildcards are not expanded.
  struct Case {
    const char* name;
    bool simulated;
    bool dir;
    bool existsWithFolders;
    bool existsFilesOnly;
  } cases[] = {
      {kFile, false, false, true, true},
      {kFolder, false, true, true, false},
      {kMissing, false, false, false, false},
      {"filestat_*", false, false, false, false},
      {".", true, true, true, false},
      {"mydirectory", true, true, false, false},
      {kFolder, true, true, true, false},
      {kFile, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.simulated ? " simulated" : ""));
    simulateDirChecks = c.simulated;
    EXPECT_EQ(isDir(c.name), c.dir);
    EXPECT_EQ(fileExists(c.name, true), c.existsWithFolders);
    EXPECT_EQ(fileExists(c.name, false), c.existsFilesOnly);
  }
}

TEST_F(FileStatTest, StatusOfFilesAndNetworkNames) {
  // The start value -1 is none of the expected results, so a field that was not filled in is
  // noticed.
  int32_t folder = -1, readable = -1, writable = -1;
  int64_t mtime = 0, size = 0, ctime = 0, atime = 0;
  ASSERT_EQ(getFileStat(kFile, &folder, &readable, &writable, &mtime, &size, &ctime, &atime), 0);
  EXPECT_EQ(folder, 0);
  EXPECT_EQ(readable, 1);
  EXPECT_EQ(writable, 1);
  EXPECT_EQ(size, 10);
  // The file was written in SetUp, so its time must be close to now; a minute leaves room for a
  // slow machine and coarse file times.
  EXPECT_NEAR(static_cast<double>(mtime), static_cast<double>(getTimeNow()), 60.0);

  // The attribute query gives the same status.
  int64_t attributeMtime = 0, attributeSize = 0;
  // The last argument selects the attribute query. Outputs that are not wanted can be passed as
  // null.
  ASSERT_EQ(getFileStat(kFile, &folder, nullptr, nullptr, &attributeMtime, &attributeSize,
                        nullptr, nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(attributeMtime, mtime);
  EXPECT_EQ(attributeSize, 10);

  // The raw buffer receives the 56-byte stat record; a smaller one is refused.
  unsigned char raw[64];
  // The fill pattern makes it visible which bytes were written. Byte 60 lies behind the 56-byte
  // record, so it is zero only if the whole buffer was cleared.
  std::memset(raw, 0xEE, sizeof raw);
  ASSERT_EQ(getFileStat(kFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, raw, 64), 0);
  int64_t rawSize = 0;
  std::memcpy(&rawSize, raw + 24, sizeof rawSize);  // st_size of the 64-bit stat record
  EXPECT_EQ(rawSize, 10);
  EXPECT_EQ(raw[60], 0) << "the rest of the buffer is cleared";
  // 55 is one byte less than the record needs. joinedMessages() gives each message as a number, a
  // colon and the text, with a bar between messages.
  EXPECT_EQ(getFileStat(kFile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, raw, 55), 9);
  EXPECT_EQ(joinedMessages(), "1:internal #1090: statbuf too small");

  // A share root goes through the attribute query, which leaves the raw buffer cleared.
  std::memset(raw, 0xEE, sizeof raw);
  // The name starts with two backslashes and is therefore handled like a share root, although it
  // means the local drive C. That makes the branch testable without a network.
  ASSERT_EQ(getFileStat("\\\\?\\C:\\", &folder, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, raw, 64), 0);
  EXPECT_EQ(folder, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 64), std::string(64, '\0'));

  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"\\\\server", -1},        // only a server: cannot be asked
      {"//server", -1},
      {kMissing, -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(getFileStat(c.name, &folder, nullptr, nullptr, nullptr, nullptr), c.expected);
  }
}

TEST_F(FileStatTest, SizeTimeAgeAndWritable) {
  // Each query has its own value for a missing file: size and age give -1, since 0 is a valid
  // result for both, while the time gives 0.
  EXPECT_EQ(getFileSize(kFile), 10);
  EXPECT_EQ(getFileSize(kMissing), -1);
  EXPECT_EQ(getFileSizeBySeek(kFile), 10);
  EXPECT_EQ(getFileSizeBySeek(kMissing), -1);
  EXPECT_GT(getFileTime(kFile), 0);
  EXPECT_EQ(getFileTime(kMissing), 0);
  EXPECT_LT(getFileAge(kFile), 60);
  EXPECT_EQ(getFileAge(kMissing), -1);
  EXPECT_TRUE(canWriteFile(kFile, false));
  // With true the check may create the file to find out, and has to remove it again. A missing
  // file counts as writable with either flag.
  EXPECT_TRUE(canWriteFile(kMissing, true));
  EXPECT_FALSE(fileExists(kMissing, true)) << "the trial file is removed again";
  EXPECT_TRUE(canWriteFile(kMissing, false));
  // The read-only attribute stays on the file after this test; TearDown takes it off before
  // deleting.
  SetFileAttributesA(kFile, FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(canWriteFile(kFile, true));
}

TEST_F(FileStatTest, ReadFromFillsTheRecord) {
  FileStat s;
  ASSERT_EQ(s.readFrom(kFile, false, false), 0);
  EXPECT_STREQ(s.name(), kFile);
  // timeSource is 2 once the system times are filled in and 0 when nothing was read. compare()
  // uses it to choose between system times and plain seconds.
  EXPECT_EQ(s.timeSource, 2);
  EXPECT_EQ(s.size, 10);
  EXPECT_NE(s.attributes, 0u);
  // System time starts in 1601 and mtime in 1970, and 11644473600 seconds lie between the two. The
  // division drops the sub-second part, which mtime does not hold.
  EXPECT_EQ(static_cast<int64_t>(s.writeTime / kTicks), s.mtime + 11644473600LL);
  EXPECT_STREQ(s.root, "") << "no volume data asked for";

  FileStat folder;
  ASSERT_EQ(folder.readFrom(kFolder, false, false), 0);
  EXPECT_EQ(folder.isDir, 1);
  EXPECT_NE(folder.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

  FileStat missing;
  // A missing file has its own result, 10, and gives no message, so the caller decides whether
  // that is an error.
  EXPECT_EQ(missing.readFrom(kMissing, false, false), 10);
  EXPECT_EQ(missing.timeSource, 0);
  EXPECT_EQ(joinedMessages(), "") << "a missing file is no message";
}

// Runs the scope in the temporary folder, which lies on a drive of its own under wine too
// (the working folder may be on wine's Z: drive, which gives no volume label).
class TempFolderScope {
public:
  TempFolderScope() {
    GetCurrentDirectoryA(sizeof previous_, previous_);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);
  }
  // Runs also when an ASSERT leaves the test early. It comes before the fixture's TearDown, which
  // deletes its files by relative name and so needs the old working folder back.
  ~TempFolderScope() { SetCurrentDirectoryA(previous_); }

private:
  char previous_[MAX_PATH] = {};
};

TEST_F(FileStatTest, ReadFromWithVolume) {
  TempFolderScope temp;
  writeTestFile("filestat_volume.txt", "v");
  std::string path = fullPath("filestat_volume.txt");
  ASSERT_FALSE(path.empty());
  FileStat s;
  ASSERT_EQ(s.readFrom(path.c_str(), true, false), 0);
  // The root is the first three characters of the full path, that is drive letter, colon and
  // backslash.
  EXPECT_EQ(std::string(s.root), path.substr(0, 3));
  EXPECT_STRNE(s.fileSystemName, "");
  // The volume text is the serial number as 8 hex digits, a blank and then the label. An
  // unlabelled volume still gives 9 characters.
  ASSERT_GE(std::strlen(s.volumeText), 9u);
  EXPECT_EQ(s.volumeText[8], ' ');
  // strchr also finds the terminator when asked for a NUL, so this check means something only
  // after the length check above.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::strchr("0123456789ABCDEF", s.volumeText[i]));

  FileStat relative;
  ASSERT_EQ(relative.readFrom("filestat_volume.txt", true, false), 0);
  EXPECT_STREQ(relative.root, "\\") << "a name without drive lies on the current drive";
  EXPECT_STREQ(relative.fileSystemName, s.fileSystemName);

  FileStat network;
  // The root is filled in even though the result is 11, and no message is given.
  EXPECT_EQ(network.readFrom("\\\\?\\C:\\", true, false), 11) << "no volume data of a network root";
  EXPECT_STREQ(network.root, "\\\\?\\C:\\");
  // The name is relative, so the file has to be removed while the temporary folder is still the
  // current one.
  std::remove("filestat_volume.txt");
  EXPECT_EQ(joinedMessages(), "");
}

TEST_F(FileStatTest, VolumeQueries) {
  TempFolderScope temp;
  // Only the drive of this path matters; no file x has to exist.
  std::string path = fullPath("x");
  std::string root = path.substr(0, 3);
  int64_t total = 0, available = 0;
  uint32_t serial = 0;
  char system[190], text[190];
  ASSERT_EQ(getVolumeInfo(root.c_str(), &total, &available, system, sizeof system, text, sizeof text, &serial), 0);
  EXPECT_GT(total, 0);
  EXPECT_GE(available, 0);
  char expected[20];
  // The volume text must start with the serial number that the same call returned, padded with
  // zeros to 8 digits and followed by a blank.
  std::snprintf(expected, sizeof expected, "%08lX ", static_cast<unsigned long>(serial));
  EXPECT_EQ(std::string(text).substr(0, 9), expected);
  // Null pointers with size 0 leave out the texts and the serial number.
  EXPECT_EQ(getPathVolumeInfo(path.c_str(), &total, &available, nullptr, 0, nullptr, 0, nullptr), 0);
  // Network paths are turned down with -1 and without a message, unlike the failed query further
  // down, which gives 9 and reports the root.
  EXPECT_EQ(getPathVolumeInfo("\\\\server\\share", &total, &available, nullptr, 0, nullptr, 0, nullptr), -1);
  EXPECT_GE(getFreeSpace("x"), 0);
  EXPECT_EQ(getFreeSpace("\\\\server\\share\\x"), -1);
  EXPECT_EQ(joinedMessages(), "");

  EXPECT_EQ(getVolumeInfo("Q:\\nowhere\\", &total, &available, system, sizeof system, text, sizeof text, &serial), 9);
  // A failed query sets its outputs to "unknown", so values from the earlier successful call do
  // not survive.
  EXPECT_EQ(total, -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(joinedMessages(), "1:unable to get volume information for Q:\\nowhere\\");
}

// Times and the read-only attribute go onto the file and come back through read and compare.
TEST_F(FileStatTest, TimesAndReadOnlyRoundTrip) {
  FileStat wanted;
  // The record starts from the real file, so fields that the test does not change agree with the
  // disk in the later comparison.
  ASSERT_EQ(wanted.readFrom(kFile, false, false), 0);
  // 1234567 units are about 0.12 seconds. writeTime must come back exactly, while mtime holds only
  // the whole seconds, 1600000000.
  wanted.writeTime = systemTimeOf(1600000000) + 1234567;  // sub-second part too
  wanted.creationTime = systemTimeOf(1500000000);
  wanted.accessTime = systemTimeOf(1650000000);
  wanted.attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_EQ(wanted.writeTo(kFile, 1, false), 0);

  FileStat back;
  ASSERT_EQ(back.readFrom(kFile, false, false), 0);
  EXPECT_EQ(back.writeTime, wanted.writeTime);
  // (No check of the creation time: wine keeps none of its own on Linux file systems.)
  EXPECT_EQ(back.accessTime, wanted.accessTime);
  EXPECT_EQ(back.mtime, 1600000000);
  EXPECT_EQ(back.atime, 1650000000);
  EXPECT_NE(back.attributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(back.isWritable, 0);
  // The "a" stands for readable, not for the archive attribute; the missing "w" shows that the
  // file is read-only.
  EXPECT_STREQ(back.attributeText(), "a----");

  // The record was read while the file was still writable, and compare() looks at this field apart
  // from the attributes. Without the change the result would be a writable difference.
  wanted.isWritable = 0;  // the record as it now stands on the file
  EXPECT_EQ(back.compare(wanted, false), statdiff::kNone);
  EXPECT_STREQ(back.differenceName(statdiff::kNone), "none");

  // The read-only file's times can still be rewritten, and the attribute taken off again.
  back.writeTime = systemTimeOf(1600000100);
  back.attributes = FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_EQ(back.writeTo(kFile, 2, false), 0);
  FileStat again;
  ASSERT_EQ(again.readFrom(kFile, false, false), 0);
  EXPECT_EQ(again.mtime, 1600000100);
  EXPECT_EQ(again.isWritable, 1);
  int older = 0;
  // The writable state differs as well as the time, and outside newer mode it is reported first.
  // In newer mode only the times count.
  EXPECT_EQ(again.compare(wanted, false, &older), statdiff::kWritable);
  EXPECT_EQ(again.compare(wanted, true, &older), statdiff::kNewerSystem);
  // The older time has a fraction of 0.1234567 seconds, so the gap is 99.8765433 seconds and is
  // cut to 99, not rounded. The seconds come from the last compare() on the same record.
  EXPECT_STREQ(again.differenceName(statdiff::kNewerSystem), "newer, wft by 99 sec");
  EXPECT_EQ(joinedMessages(), "");
}

TEST_F(FileStatTest, FolderTimesRoundTrip) {
  FileStat s;
  ASSERT_EQ(s.readFrom(kFolder, false, false), 0);
  // Only the write time is altered; the number given to writeTo is used in its messages to tell
  // calls apart.
  s.writeTime = systemTimeOf(1400000000);
  ASSERT_EQ(s.writeTo(kFolder, 3, true), 0);
  EXPECT_EQ(getFileTime(kFolder), 1400000000);
}

// Builds a record in memory with both forms of the write time in agreement, so a test can switch
// between them through timeSource. The name stays empty, as compare() does not need one.
FileStat recordWith(int64_t writeSeconds, int64_t size) {
  FileStat s;
  s.writeTime = systemTimeOf(writeSeconds);
  s.mtime = writeSeconds;
  s.timeSource = 2;
  s.size = size;
  s.isReadable = 1;
  s.isWritable = 1;
  s.attributes = FILE_ATTRIBUTE_ARCHIVE;
  return s;
}

TEST_F(FileStatTest, CompareCodes) {
  // Both bases are taken from the current time, because the rule for ignoring an hour depends on
  // how long ago the files were written. 100 days count as stale, one day does not.
  const int64_t old = getTimeNow() - 100 * 86400;  // older than the stale day count
  const int64_t young = getTimeNow() - 86400;
  struct Case {
    const char* name;
    int64_t base;
    int64_t delta;     // this write time minus the other's, seconds
    bool systemTimes;  // both records have system times
    bool newer;
    bool ignoreHour;
    // Applied after both records are built, so it can make a single field differ; null means no
    // further change.
    void (*change)(FileStat& self);  // further difference of this record
    int expected;
    // 1 means that this record is older, 2 that it is older by an hour, and 0 everything else,
    // including gaps of up to 2 seconds. In newer mode an older record gives code 0, so only this
    // value tells it from an equal one.
    int older;
    const char* text;
  } cases[] = {
      {"equal", young, 0, true, false, false, nullptr, 0, 0, "none"},
      {"2 s is equal", young, 2, true, false, false, nullptr, 0, 0, "none"},
      {"-2 s is equal", young, -2, true, true, false, nullptr, 0, 0, "none"},
      {"3 s differ", young, 3, true, false, false, nullptr, 7, 0, "time, wft by 3 sec"},
      {"3 s older", young, -3, true, false, false, nullptr, 7, 1, "time, wft by -3 sec"},
      {"3 s newer", young, 3, true, true, false, nullptr, 8, 0, "newer, wft by 3 sec"},
      {"3 s not newer", young, -3, true, true, false, nullptr, 0, 1, "none"},
      {"an hour older", young, -3600, true, true, false, nullptr, 0, 2, "none"},
      {"seconds differ", young, 5, false, false, false, nullptr, 10, 0, "time, uft by 5 sec"},
      {"seconds newer", young, 5, false, true, false, nullptr, 9, 0, "newer, uft by 5 sec"},
      {"seconds older", young, -5, false, true, false, nullptr, 0, 1, "none"},
      {"hour ignored when stale", old, 3600, true, false, true, nullptr, 0, 0, "none"},
      {"hour ignored when stale, seconds", old, -3601, false, false, true, nullptr, 0, 0, "none"},
      {"hour counts when young", young, 3600, true, false, true, nullptr, 7, 0, "time, wft by 3600 sec"},
      {"hour counts without option", old, 3600, true, false, false, nullptr, 7, 0, "time, wft by 3600 sec"},
      {"size wins over time", young, 10, true, false, false,
       [](FileStat& s) { s.size = 11; }, 1, 0, "size"},
      {"size ignored in newer mode", young, 10, true, true, false,
       [](FileStat& s) { s.size = 11; }, 8, 0, "newer, wft by 10 sec"},
      {"readable", young, 0, true, false, false, [](FileStat& s) { s.isReadable = 0; }, 3, 0, "isreadable"},
      {"writable", young, 0, true, false, false, [](FileStat& s) { s.isWritable = 0; }, 4, 0, "iswriteable"},
      {"hidden attribute", young, 0, true, false, false,
       [](FileStat& s) { s.attributes |= FILE_ATTRIBUTE_HIDDEN; }, 5, 0, "attributes"},
      {"archive attribute does not count", young, 0, true, false, false,
       [](FileStat& s) { s.attributes = FILE_ATTRIBUTE_NORMAL; }, 0, 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The switch is global and set anew for each case; TearDown puts it back.
    fileStatSwitches.ignoreHourDiff = c.ignoreHour;
    FileStat other = recordWith(c.base, 100);
    FileStat self = recordWith(c.base + c.delta, 100);
    // Without system times on both sides compare() falls back to mtime, which gives the "uft"
    // codes 9 and 10 in place of the "wft" codes 8 and 7. In this form the difference of -3601
    // seconds still passes as an hour, so the hour has a small tolerance too.
    if (!c.systemTimes) self.timeSource = other.timeSource = 0;
    if (c.change) c.change(self);
    int older = 0;
    int code = self.compare(other, c.newer, &older);
    EXPECT_EQ(code, c.expected);
    EXPECT_EQ(older, c.older);
    // The name has to be asked from the record that did the comparison, as the seconds in the text
    // are kept there.
    EXPECT_STREQ(self.differenceName(code), c.text);
  }
}

TEST_F(FileStatTest, DifferenceNames) {
  // This record has not been compared, so the time names come without "by ... sec". The index in
  // the list is the code; 2, 6 and 11 have no meaning and give "unknown".
  FileStat s;
  const char* names[] = {"none", "size", "unknown", "isreadable", "iswriteable", "attributes",
                         "unknown", "time, wft", "newer, wft", "newer, uft", "time, uft", "unknown"};
  for (int code = 0; code < 12; ++code) {
    SCOPED_TRACE(code);
    EXPECT_STREQ(s.differenceName(code), names[code]);
  }
}

TEST_F(FileStatTest, WriteFailures) {
  FileStat s;
  ASSERT_EQ(s.readFrom(kFile, false, false), 0);
  s.writeTime = systemTimeOf(1300000000);
  // Zero is no valid set of attributes to write, so writeTo stops at that step. By then the times
  // are on the file already: a failed call can leave it partly changed.
  s.attributes = 0;
  EXPECT_EQ(s.writeTo(kFile, 5, false), 9);
  EXPECT_EQ(getFileTime(kFile), 1300000000) << "the times are set before the attributes fail";
  EXPECT_EQ(joinedMessages(), std::string("1:no attributes to set for ") + kFile);

  // The 5 in the first message is the number passed to writeTo, which tells the reader of a log
  // which call failed. rc=2 is the Windows error for a file that was not found.
  struct Case {
    const char* name;
    const char* target;
    const char* message;
  } cases[] = {
      {"no name", "", "1:missing stat filename, cannot write file time (5)"},
      {"missing file", kMissing, "1:cannot set attributes (rc=2): filestat_missing.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record of messages grows until it is cleared, so each case starts with an empty one.
    recordedMessages().clear();
    EXPECT_EQ(s.writeTo(c.target, 5, false), 9);
    EXPECT_EQ(joinedMessages(), c.message);
  }

  recordedMessages().clear();
  FileStat unnamed;
  // The name is checked before the data. The empty record first fails with 9 for want of a name,
  // and once it has one, with 10 because no times were ever read into it.
  EXPECT_EQ(unnamed.writeTimes(6), 9);
  unnamed.setName(kFile);
  EXPECT_EQ(unnamed.writeTimes(6), 10);
  EXPECT_EQ(joinedMessages(), "1:missing stat filename, cannot write filetime (6)|"
                      "1:missing stat data, cannot write filetime (6)");
}

TEST_F(FileStatTest, SetFileTime) {
  FileStat before;
  ASSERT_EQ(before.readFrom(kFile, false, false), 0);
  EXPECT_EQ(setFileTime(kFile, 0), 0) << "time 0 rewrites the file's own times";
  FileStat same;
  ASSERT_EQ(same.readFrom(kFile, false, false), 0);
  EXPECT_EQ(same.writeTime, before.writeTime);

  // Sets the write and creation side to the given time but keeps the access time that the file
  // had.
  EXPECT_EQ(setFileTime(kFile, 1200000000), 0);
  FileStat after;
  ASSERT_EQ(after.readFrom(kFile, false, false), 0);
  EXPECT_EQ(after.mtime, 1200000000);
  EXPECT_EQ(after.ctime, 1200000000);
  EXPECT_EQ(after.atime, before.atime);
  EXPECT_EQ(joinedMessages(), "");

  // With time 0 an unreadable file is reported but the result stays 0; with a real time the same
  // message goes with 9. A caller that needs to know about a missing file cannot rely on the
  // result in the first case.
  EXPECT_EQ(setFileTime(kMissing, 0), 0);
  EXPECT_EQ(setFileTime(kMissing, 1200000000), 9);
  EXPECT_EQ(joinedMessages(), "3:cannot read file time: filestat_missing.txt|"
                      "3:cannot read file time: filestat_missing.txt");

  // A time the calendar cannot hold fails the write, and that is no success.
  recordedMessages().clear();
  // 40000000000 seconds lie in the year 3237, and the Windows calendar functions end with the year
  // 3000.
  EXPECT_EQ(setFileTime(kFile, 40000000000LL), 9);
  // rfind with position 0 tests whether the text starts this way; the rest of the message is not
  // compared. The message itself is printed if the check fails.
  EXPECT_EQ(joinedMessages().rfind("1:cannot convert time 40000000000 (", 0), 0u) << joinedMessages();
  // The file keeps the time set further up, so the failed conversion changed nothing.
  EXPECT_EQ(getFileTime(kFile), 1200000000);
}

TEST_F(FileStatTest, CopyFileTimes) {
  writeTestFile("filestat_target.txt", "x");
  FileStat source;
  ASSERT_EQ(source.readFrom(kFile, false, false), 0);
  // The source gets a time far from now, so the target, which was only just written, can have it
  // only through the copy.
  source.writeTime = systemTimeOf(1100000000);
  ASSERT_EQ(source.writeTo(kFile, 7, true), 0);
  EXPECT_EQ(copyFileTimes(kFile, "filestat_target.txt", 7), 0);
  EXPECT_EQ(getFileTime("filestat_target.txt"), 1100000000);
  // The source is read first, and when that fails the result is 9 with a message naming the
  // source.
  EXPECT_EQ(copyFileTimes(kMissing, "filestat_target.txt", 7), 9);
  EXPECT_EQ(joinedMessages(), "1:cannot read file time: filestat_missing.txt");
  std::remove("filestat_target.txt");
}

TEST_F(FileStatTest, RawStatusBlock) {
  FileStat s = recordWith(1000000000, 4242);
  s.mtimeIsUtc = 1;
  int size = 0;
  // The block is the plain status data without the name. Its size is fixed at 88 bytes, and
  // setRawData accepts exactly that, so one byte less or more is refused instead of being read in
  // part.
  const void* block = s.rawData(&size);
  EXPECT_EQ(size, 88);
  FileStat copy;
  ASSERT_EQ(copy.setRawData(block, size), 0);
  EXPECT_EQ(copy.size, 4242);
  EXPECT_EQ(copy.writeTime, s.writeTime);
  // Checked apart from the times because the flag says how mtime is to be read and would be easy
  // to lose in a copy.
  EXPECT_EQ(copy.mtimeIsUtc, 1);
  EXPECT_EQ(copy.attributes, s.attributes);
  EXPECT_EQ(copy.setRawData(block, 87), 9);
  EXPECT_EQ(copy.setRawData(block, 89), 9);
  EXPECT_EQ(joinedMessages(), "1:internal 612112005|1:internal 612112005");
}

TEST_F(FileStatTest, AttributeText) {
  // The places are readable, writable, hidden and system. The fifth is a blank when the attributes
  // are 0 and a dash otherwise, so {1, 1, 0} gives "aw-- " and hidden with system gives "awhs-".
  // The read-only attribute has no letter of its own; it shows through the missing "w".
  struct Case {
    int32_t readable, writable;
    uint32_t attributes;
    const char* expected;
  } cases[] = {
      {0, 0, 0, "---- "},
      {1, 1, 0, "aw-- "},
      {1, 0, FILE_ATTRIBUTE_READONLY, "a----"},
      {1, 1, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, "awhs-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    FileStat s;
    s.isReadable = c.readable;
    s.isWritable = c.writable;
    s.attributes = c.attributes;
    EXPECT_STREQ(s.attributeText(), c.expected);
  }
}

TEST_F(FileStatTest, TimeTexts) {
  // 1705314030 is 37230 seconds past midnight UTC, which is 10:20:30. As system time it is
  // (1705314030 + 11644473600) * 10000000 = 133497876300000000, the number expected below.
  FileStat s = recordWith(1705314030, 1);  // 2024-01-15 10:20:30
  // The three times differ by a second each, so a text made from the wrong one is noticed.
  s.atime = 1705314031;
  s.ctime = 1705314032;
  s.accessTime = systemTimeOf(s.atime);
  s.creationTime = systemTimeOf(s.ctime);
  s.setName("f.txt");
  struct Case {
    const char* name;
    int which;
    // 0x08 adds the label, 0x10 the date and time, 0x20 the UTC time, 0x40 the seconds, 0x80 the
    // system time and 0x100 the name. Pieces are joined by commas, but a name after a single piece
    // follows a blank. Tab mode puts tabs between all parts and drops the units.
    int flags;
    bool tab;
    int compact;
    const char* expected;
  } cases[] = {
      {"date only", 0, 0x10, false, 0, "2024-01-15 10:20:30"},
      {"label and date", 0, 0x18, false, 0, "mtime: 2024-01-15 10:20:30"},
      {"two pieces with commas", 1, 0x18 | 0x40, false, 0, "atime: 2024-01-15 10:20:31, 1705314031 sec"},
      {"one piece and the name", 2, 0x40 | 0x100, false, 0, "1705314032 sec f.txt"},
      {"utc and system time", 0, 0x20 | 0x80, false, 0, "10:20:30 utc, 133497876300000000 wft"},
      {"compact", 0, 0x10 | 0x20, false, 1, "20240115 102030, 102030 utc"},
      {"compact level 2", 0, 0x10, false, 2, "20240115102030"},
      {"tab mode", 0, 0x08 | 0x10 | 0x40 | 0x100, true, 0, "mtime\t2024-01-15\t10:20:30\t1705314030\tf.txt"},
      {"tab mode without units", 0, 0x20 | 0x80, true, 0, "10:20:30\t133497876300000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tab mode and compact level are not arguments but global options, so both are set for every
    // case.
    currentToolOptions.statTabMode = c.tab;
    currentToolOptions.statCompact = c.compact;
    char text[300];
    // 0x200 asks for the text in the caller's buffer. That is why the same flag without a buffer
    // fails with 9 further down.
    ASSERT_EQ(s.timeText(c.which, c.flags | 0x200, text, sizeof text), 0);
    EXPECT_STREQ(text, c.expected);
  }
  EXPECT_EQ(s.timeText(0, 0x210), 9) << "no buffer to copy into";
  // 15 less 10 leaves 5 bytes, which hold "2024" and the terminator.
  char small[15];
  ASSERT_EQ(s.timeText(0, 0x210, small, sizeof small), 0);
  EXPECT_STREQ(small, "2024") << "at most its size less 10";
}

TEST_F(FileStatTest, PrintTimes) {
  FileStat s = recordWith(1705314030, 1);
  s.atime = 1705314031;
  s.ctime = 1705314032;
  s.setName("f.txt");
  struct Case {
    const char* name;
    // 0x1, 0x2 and 0x4 choose mtime, atime and ctime, and 0x200 here puts them on one line, where
    // labels lose their colon and the name comes once at the end. With 0x10 alone no time is
    // chosen, so nothing is printed, not even an empty line.
    int flags;
    bool tab;
    const char* expected;
  } cases[] = {
      {"a line each", 0x1 | 0x4 | 0x18, false, "mtime: 2024-01-15 10:20:30\nctime: 2024-01-15 10:20:32\n"},
      {"one line with labels and name", 0x7 | 0x18 | 0x100 | 0x200, false,
       "mtime 2024-01-15 10:20:30, atime 2024-01-15 10:20:31, ctime 2024-01-15 10:20:32, f.txt\n"},
      {"one line without labels", 0x3 | 0x40 | 0x200, false, "1705314030 sec, 1705314031 sec\n"},
      {"one line in tab mode", 0x5 | 0x40 | 0x100 | 0x200, true, "1705314030\t1705314032\tf.txt\n"},
      {"nothing selected", 0x10, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentToolOptions.statFlags = c.flags;
    currentToolOptions.statTabMode = c.tab;
    testing::internal::CaptureStdout();
    s.printTimes();
    // Pushes out what stdio still holds, so that the captured text is complete before it is
    // compared.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    // The stat command takes the same lines to print through its chain; none go to the console.
    std::string lines;
    testing::internal::CaptureStdout();
    // The lines come without their line ends, which are added here to compare them with the
    // printed text.
    for (const std::string& line : s.timeLines()) lines += line + "\n";
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lines, c.expected);
  }
}

TEST_F(FileStatTest, MakeFileTimeKeepsTheInstant) {
  // The zone is one hour ahead of UTC and has summer time. A conversion through local time could
  // be off by an hour in one half of the year, so a winter and a summer instant are both tried.
  ZoneScope zone("CET-1CEST");
  struct Case {
    const char* name;
    int64_t seconds;
    bool throughUtc;
  } cases[] = {
      {"winter, local", 1705314030, false},
      {"summer, local", 1719835200, false},
      {"summer, utc", 1719835200, true},
      {"epoch, utc", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t out = 0;
    ASSERT_EQ(makeFileTime(c.seconds, &out, c.throughUtc), 0);
    // The expected value comes from timeToFileTime, so the two conversions are checked against
    // each other, whichever way makeFileTime takes.
    EXPECT_EQ(out, systemTimeOf(c.seconds));
  }
  uint64_t out = 0;
  // The UTC way has the same calendar limit and reports it with the same start of message.
  EXPECT_EQ(makeFileTime(40000000000LL, &out, true), 9);
  EXPECT_EQ(joinedMessages().rfind("1:cannot convert time 40000000000 (", 0), 0u) << joinedMessages();
}

// An hour counts with a tolerance of 2 seconds, from 3598 to 3602. The sign matters: -3600 is
// refused, so a caller with a negative difference has to turn it round first.
TEST_F(FileStatTest, DaylightSavingHelpers) {
  struct Case {
    int64_t difference;
    bool expected;
  } cases[] = {{3597, false}, {3598, true}, {3600, true}, {3602, true}, {3603, false}, {-3600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    EXPECT_EQ(isDstHourDiff(c.difference), c.expected);
  }
  ZoneScope zone("CET-1CEST");
  testing::internal::CaptureStdout();
  // 1719835200 is 1 July 2024, in summer time, so the shift is applied; 1705314030 lies in January
  // and comes back unchanged.
  EXPECT_EQ(adaptDstTime(1719835200, -3600, "mtime"), 1719835200 - 3600);
  EXPECT_EQ(adaptDstTime(1705314030, -3600, "ctime"), 1705314030);
  // Without a label the function prints nothing, so three calls give only two lines of output.
  EXPECT_EQ(adaptDstTime(1705314030, -3600), 1705314030);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "mtime time adapted, 01.07., -3600\nctime time not adapted, 15.01., -3600\n");
}

}  // namespace
