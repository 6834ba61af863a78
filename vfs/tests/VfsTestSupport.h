// vfs/tests/VfsTestSupport.h - the fixture of the virtual file tests: a fresh folder of files
// per test, recorded engine messages, reset options and caches, and zip files written at test
// time through minizip.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/ToolOptions.h"
#include "config/NetOptions.h"
#include "vfs/Coi.h"
#include "vfs/DiskCache.h"
#include "vfs/FileCache.h"

// One entry of a zip written by writeZip.
struct ZipEntrySpec {
  std::string name;           // as stored in the header
  std::string data;
  int method = Z_DEFLATED;    // 0 stored, Z_DEFLATED deflated
  std::string extra;          // central extra field bytes
  bool badCrc = false;        // stored with a wrong CRC-32 (forces method 0)
  bool utf8Flag = false;      // general purpose bit 11
  int year = 2024;            // entry time (DOS fields)
  int month = 1, day = 15, hour = 10, minute = 20, second = 30;
};

class VfsTest : public ::testing::Test {
protected:
  void SetUp() override {
    messages().clear();
    resetEnginePrintState();
    currentToolOptions.reset();
    globalToolOptions.reset();
    // A proxy set by an earlier test would send every request to a host that is not there.
    clearProxy();
    engine.stopRequest = 0;
    engine.MessageCallback = record;
    fileCache.clear("test");
    messages().clear();
    setFileCacheLimit(314572800);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::current_path() / "vfs-test-files" /
              (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    fileCache.clear("test");
    engine.MessageCallback = nullptr;
    currentToolOptions.reset();
    globalToolOptions.reset();
    clearProxy();
    diskCache.reset();
    setFileCacheLimit(314572800);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The messages since the last call as "error: text", "warn: text" or "note: text", joined by
  // "|".
  static std::string takeMessages() {
    std::string all;
    for (const std::string& m : messages()) all += (all.empty() ? "" : "|") + m;
    messages().clear();
    return all;
  }

  // The full name of a file of this test's folder.
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  std::string writeFile(const std::string& name, const std::string& bytes) const {
    std::string full = path(name);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    FILE* file = std::fopen(full.c_str(), "wb");
    EXPECT_NE(file, nullptr) << full;
    if (file) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    return full;
  }

  std::string writeZip(const std::string& name, const std::vector<ZipEntrySpec>& entries,
                       const char* comment = nullptr) const {
    std::string full = path(name);
    zipFile zip = zipOpen64(full.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr) << full;
    if (!zip) return full;
    for (const ZipEntrySpec& e : entries) {
      zip_fileinfo info = {};
      info.tmz_date.tm_year = static_cast<uInt>(e.year);
      info.tmz_date.tm_mon = static_cast<uInt>(e.month - 1);
      info.tmz_date.tm_mday = static_cast<uInt>(e.day);
      info.tmz_date.tm_hour = static_cast<uInt>(e.hour);
      info.tmz_date.tm_min = static_cast<uInt>(e.minute);
      info.tmz_date.tm_sec = static_cast<uInt>(e.second);
      int method = e.badCrc ? 0 : e.method;
      int rc = zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0,
                                       e.extra.empty() ? nullptr : e.extra.data(),
                                       static_cast<uInt>(e.extra.size()), nullptr, method,
                                       Z_DEFAULT_COMPRESSION, e.badCrc ? 1 : 0, -MAX_WBITS,
                                       8, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                       e.utf8Flag ? 0x800 : 0, 0);
      EXPECT_EQ(rc, ZIP_OK) << e.name;
      zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
      if (e.badCrc) {
        uLong good = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        zipCloseFileInZipRaw64(zip, e.data.size(), good ^ 0x5A5A5A5A);
      } else {
        zipCloseFileInZip(zip);
      }
    }
    zipClose(zip, comment);
    return full;
  }

  // The whole text of a name as Coi::readLine delivers it.
  static std::string readAllLines(Coi& coi, int bufferSize = 4096) {
    std::string all;
    if (coi.open("rb") != 0) return "<open failed>";
    std::vector<char> line(static_cast<size_t>(bufferSize));
    int n;
    while ((n = coi.readLine(line.data(), bufferSize)) > 0) all.append(line.data(), static_cast<size_t>(n));
    coi.close();
    return all;
  }

private:
  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }
  static int record(int kind, const char* text) {
    messages().push_back(std::string(kind == 1 ? "error: " : kind == 2 ? "warn: " : "note: ") + text);
    return 0;
  }

  std::filesystem::path folder_;  // this test's files
};

// Little-endian pieces of extra fields.
inline std::string le16(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
inline std::string le64(uint64_t value) {
  return le32(static_cast<uint32_t>(value)) + le32(static_cast<uint32_t>(value >> 32));
}
