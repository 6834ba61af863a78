// toolcmds/tests/ZipScanTest.cpp - the local header walk digests the whole archive and collects
// its entries; the central directory reader of the listings agrees with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <minizip/zip.h>

#include "base/ToolOptions.h"
#include "base/ZMTMD5.h"
#include "fileset/SortedFileList.h"
#include "toolcmds/ListCommands.h"

namespace {

// The helper returns void because the ASSERT macros need that; a failing one leaves only this
// function, and the calling test goes on.
void makeZip(const char* path) {
  zipFile z = zipOpen64(path, APPEND_STATUS_CREATE);
  ASSERT_NE(z, nullptr);
  const char* names[] = {"dir/first.txt", "second.txt"};
  const char* texts[] = {"first content", "the second one, a little longer"};
  for (int i = 0; i < 2; ++i) {
    zip_fileinfo info = {};
    // The month stays 0, which is January for minizip, so both entries are dated 1 January 2020.
    info.tmz_date.tm_year = 2020;
    info.tmz_date.tm_mday = 1;
    ASSERT_EQ(zipOpenNewFileInZip64(z, names[i], &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, texts[i], static_cast<unsigned>(std::strlen(texts[i]))), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
  }
  // The archive comment puts bytes behind the last entry, so a walk that stopped digesting there
  // would not match the digest of the whole file.
  ASSERT_EQ(zipClose(z, "a comment after the end record"), ZIP_OK);
}

TEST(ZipScan, DigestsTheWholeFileAndCollectsEntries) {
  currentToolOptions.reset();
  makeZip("scan.zip");
  ZMTMD5 digest;
  SortedFileList local;
  ASSERT_EQ(zipScanWithDigest("scan.zip", digest, local, true), 0);
  unsigned char whole[16];
  ASSERT_EQ(md5OfFile("scan.zip", whole), 0);
  EXPECT_EQ(std::memcmp(digest.digest(), whole, 16), 0);
  // Stops the test before the loop below asks for entries that are not there.
  ASSERT_EQ(local.count(), 2);
  SortedFileList central;
  ASSERT_EQ(listZipDir("scan.zip", central), 0);
  ASSERT_EQ(central.count(), 2);
  for (int i = 0; i < 2; ++i) {
    // Comparing by index needs both lists in the same order; the sizes, 13 and 31 bytes, tell the
    // entries apart.
    EXPECT_STREQ(local.name(i), central.name(i));
    EXPECT_EQ(local.size(i), central.size(i));
  }
  std::remove("scan.zip");
}

TEST(ZipScan, BytesThatAreNoHeaderAreNotAZip) {
  FILE* f = std::fopen("plain.zip", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not an archive", f);
  std::fclose(f);
  ZMTMD5 digest;
  SortedFileList list;
  // The two readers answer differently here: the walk fails with 8, while listZipDir returns 0
  // with an empty list, so its caller has to look at the count.
  EXPECT_EQ(zipScanWithDigest("plain.zip", digest, list, true), 8);
  SortedFileList central;
  EXPECT_EQ(listZipDir("plain.zip", central), 0);
  EXPECT_EQ(central.count(), 0);
  std::remove("plain.zip");
}

}  // namespace
