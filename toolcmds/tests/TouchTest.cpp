// toolcmds/tests/TouchTest.cpp - touch: the set mode and the copy mode that moves one time of a
// reference record (or of the file itself) into another time of the file, and "-sim".
#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>

#include "base/FileStat.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"

namespace {

constexpr const char* kFile = "touched.txt";
constexpr int64_t kDay = 86400;
constexpr int64_t kMtime = 1500000000;  // the fixture's own times
constexpr int64_t kCtime = kMtime - 20 * kDay;
constexpr int64_t kAtime = kMtime + 3 * kDay;

uint64_t fileTimeOf(int64_t seconds) {
  return static_cast<uint64_t>(seconds) * 10000000ull + 116444736000000000ull;
}

class Touch : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    currentToolOptions.quiet = 1;
    resetCommandState();
    toolRun.touchReference.clear();
    FILE* f = std::fopen(kFile, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("text\r\n", f);
    std::fclose(f);
    // Known times: creation, last access and modification all differ.
    HANDLE h = CreateFileA(kFile, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME c = asFileTime(kCtime), a = asFileTime(kAtime), m = asFileTime(kMtime);
    ASSERT_TRUE(SetFileTime(h, &c, &a, &m));
    CloseHandle(h);
  }
  void TearDown() override {
    DeleteFileA(kFile);
    currentToolOptions.reset();
    resetCommandState();
    toolRun.touchReference.clear();
  }
  static FILETIME asFileTime(int64_t seconds) {
    uint64_t v = fileTimeOf(seconds);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
  }
  // The file's times in seconds: modification, creation, access.
  static void timesOf(int64_t* m, int64_t* c, int64_t* a) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(kFile, GetFileExInfoStandard, &data));
    auto seconds = [](FILETIME t) {
      uint64_t v = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
      return static_cast<int64_t>((v - 116444736000000000ull) / 10000000ull);
    };
    *m = seconds(data.ftLastWriteTime);
    *c = seconds(data.ftCreationTime);
    *a = seconds(data.ftLastAccessTime);
  }
};

TEST_F(Touch, CopyAndSetModes) {
  constexpr int64_t kReference = 1234567890;  // modification time of the reference record
  // Creation times are left out of the checks: wine on a Linux file system keeps none of its
  // own, so the tests read and write modification and access times only.
  struct Case {
    const char* name;
    int copyFrom, copyTo;
    bool fromFile, raw;
    int64_t m, a;  // the file's times afterwards
  } cases[] = {
      {"reference modification into modification", 1, 1, false, false, kReference, kAtime},
      {"reference modification into access", 1, 3, false, false, kMtime, kReference},
      {"reference creation into access", 2, 3, false, false, kMtime, kReference - kDay},
      {"reference access, raw value, into modification", 3, 1, false, true, kReference + kDay, kAtime},
      {"reference access without raw values: its seconds", 3, 1, false, false, 0, kAtime},
      {"the file's own access into modification", 3, 1, true, false, kAtime, kAtime},
      {"the file's own modification into access", 1, 3, true, false, kMtime, kMtime},
      {"set mode: modification from the reference time", 0, 1, false, false, kReference + 7, kAtime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    toolRun.touchReference.mtime = kReference;
    toolRun.touchReference.writeTime = fileTimeOf(kReference);
    toolRun.touchReference.ctime = kReference - kDay;
    toolRun.touchReference.creationTime = fileTimeOf(kReference - kDay);
    toolRun.touchReference.atime = 0;  // only the raw value holds the access time
    toolRun.touchReference.accessTime = fileTimeOf(kReference + kDay);
    toolRun.settings.touchCopyFrom = c.copyFrom;
    toolRun.settings.touchCopyTo = c.copyTo;
    toolRun.settings.touchFromFile = c.fromFile;
    toolRun.settings.touchRaw = c.raw;
    toolRun.settings.touchTime = kReference + 7;
    ASSERT_EQ(execTouch(kFile, 0), 0);
    int64_t m = 0, cr = 0, a = 0;
    timesOf(&m, &cr, &a);
    (void)cr;
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(a, c.a);
  }
}

TEST_F(Touch, SimulationAndMissingFilesChangeNothing) {
  toolRun.settings.touchCopyFrom = 2;
  toolRun.settings.touchFromFile = true;
  currentToolOptions.simulate = 1;
  EXPECT_EQ(execTouch(kFile, 0), 0);
  int64_t m = 0, c = 0, a = 0;
  timesOf(&m, &c, &a);
  EXPECT_EQ(m, kMtime);
  currentToolOptions.simulate = 0;
  currentToolOptions.muteErrors = 1;
  EXPECT_EQ(execTouch("no-such-file.txt", 0), 9);
}

}  // namespace
