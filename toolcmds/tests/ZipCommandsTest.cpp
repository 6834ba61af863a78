// toolcmds/tests/ZipCommandsTest.cpp - the image page keeps hostile names inert, the part
// suffix of split files, and the gzip stream round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/ZipCommands.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

std::string readAll(const char* path) {
  std::string text;
  FILE* f = std::fopen(path, "rb");
  if (!f) return text;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  std::fclose(f);
  return text;
}

TEST(ImagePage, NamesCannotBreakOutOfMarkupOrScript) {
  const char* names = "a.png\nx\"><script>alert(1)</script>.png\ny\\\";alert(2);//.png\n";
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(writeImagePage(kind, kind == 1, names, "page.html"), 0);
    std::string page = readAll("page.html");
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("\";alert(2)"), std::string::npos);
    EXPECT_NE(page.find("a.png"), std::string::npos);
  }
  std::remove("page.html");
}

TEST(ImagePage, EscapesEveryActiveCharacter) {
  EXPECT_EQ(escapeForPage("<a href='x'>&\"\\"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&#92;");
}

TEST(JoinParts, PartSuffix) {
  currentToolOptions.muteErrors = 1;
  EXPECT_EQ(partSuffixDigits("data.part1"), 1);
  EXPECT_EQ(partSuffixDigits("data.part001"), 3);
  EXPECT_EQ(partSuffixDigits("data.part1x"), 0);
  EXPECT_EQ(partSuffixDigits("data.bin"), 0);
  EXPECT_EQ(partSuffixDigits("data.part"), 0);
  currentToolOptions.reset();
}

TEST(PackStream, RoundTripThroughSmallOutputRoom) {
  std::string input;
  for (int i = 0; i < 5000; ++i) input += "line " + std::to_string(i % 97) + "\n";
  auto run = [](bool compress, const std::string& in) {
    PackStream s;
    s.compress = compress;
    EXPECT_EQ(s.init(), 0);
    s.input = reinterpret_cast<const unsigned char*>(in.data());
    s.inputCount = static_cast<unsigned>(in.size());
    std::string out;
    unsigned char room[333];
    for (int guard = 0; guard < 100000; ++guard) {
      s.output = room;
      s.outputRoom = sizeof room;
      bool full = false;
      int rc = s.step(true, &full);
      out.append(reinterpret_cast<char*>(room), s.outputRoom);
      if (rc == 1) break;  // stream end
      EXPECT_TRUE(rc == 0 || rc == -5) << rc;
      if (rc != 0 && rc != -5) break;
    }
    s.end();
    return out;
  };
  std::string packed = run(true, input);
  ASSERT_GE(packed.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);  // the gzip wrapper
  EXPECT_EQ(run(false, packed), input);
}

TEST(ZipListing, SortedListsBySizeAndTime) {
  CreateDirectoryA("zsort", nullptr);
  struct File {
    const char* name;
    int size;
    int64_t time;
  } files[] = {{"zsort\\a.txt", 5, 1500000000}, {"zsort\\b.txt", 50, 1400000000},
               {"zsort\\c.txt", 20, 1600000000}};
  for (const File& f : files) {
    FILE* out = std::fopen(f.name, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(std::string(static_cast<size_t>(f.size), 'z').c_str(), out);
    std::fclose(out);
    Coi coi(f.name);
    ASSERT_EQ(coi.setFileTime(f.time), 0);
  }
  std::vector<std::string> words = {"zipto", "-out=zsort.zip", "-rel", "-sortsize", "-sorttime",
                                    "-quiet", "zsort"};
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(&w[0]);
  MessageCallback = nullptr;
  ASSERT_EQ(runToolCommand(static_cast<int>(args.size()), args.data()), 0);
  auto order = [](CoiTable& table) {
    std::string text;
    for (int i = 0; i < table.numberOfEntries(); ++i)
      text += std::string(i ? " " : "") + table.getEntry(i, 0)->infoText();
    return text;
  };
  EXPECT_EQ(order(zipBySize), "b.txt c.txt a.txt");
  EXPECT_EQ(order(zipByTime), "c.txt a.txt b.txt");
  EXPECT_EQ(GetFileAttributesA("zsort.zip"), INVALID_FILE_ATTRIBUTES);  // a listing writes nothing
  for (const File& f : files) DeleteFileA(f.name);
  RemoveDirectoryA("zsort");
  currentToolOptions.reset();
}

}  // namespace
