// toolcmds/tests/ZipCommandsTest.cpp - the image page keeps hostile names inert, the part
// suffix of split files, and the gzip stream round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/ZipCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {

// Binary mode keeps archive bytes unchanged. A file that cannot be opened gives an empty string,
// just as an empty file does, so a check for absent text needs a check for present text beside it.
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
  // One name a line. The second tries to close an attribute and its tag. The third has a backslash
  // before its quote: an escaper that merely put another backslash before the quote would still
  // let it end a script string.
  const char* names = "a.png\nx\"><script>alert(1)</script>.png\ny\\\";alert(2);//.png\n";
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(writeImagePage(kind, kind == 1, names, "page.html"), 0);
    std::string page = readAll("page.html");
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("\";alert(2)"), std::string::npos);
    // Without this check an empty or missing page would pass the two above.
    EXPECT_NE(page.find("a.png"), std::string::npos);
  }
  std::remove("page.html");
}

TEST(ImagePage, EscapesEveryActiveCharacter) {
  // Each character is replaced once: the ampersand that begins a replacement is not escaped again.
  EXPECT_EQ(escapeForPage("<a href='x'>&\"\\"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&#92;");
}

TEST(ZipNames, DriveAndLeadingSlashesGoAndSlashesTurn) {
  struct Case {
    const char* name;
    const char* path;
    const char* entry;
  } cases[] = {
      {"drive and backslashes", "c:\\dir\\a.txt", "dir/a.txt"},
      {"leading slashes of both kinds", "\\/dir/b\\c.txt", "dir/b/c.txt"},
      {"a relative name", "a\\b", "a/b"},
      {"a bare drive", "x:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stripping comes first, then the slashes turn in place: "\/dir/b\c.txt" loses its two leading
    // slashes, giving "dir/b\c.txt", and ends as "dir/b/c.txt".
    std::string entry = stripDriveAndSlashes(c.path);
    toForwardSlashes(entry);
    EXPECT_EQ(entry, c.entry);
  }
  EXPECT_TRUE(isSlash('/'));
  EXPECT_TRUE(isSlash('\\'));
  EXPECT_FALSE(isSlash(':'));
}

TEST(ZipNames, DosTimeBecomesTheModificationTime) {
  const char* name = "zdostime.txt";
  FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  // 2019-01-02 03:04:06 local time.
  const uint16_t date = static_cast<uint16_t>(((2019 - 1980) << 9) | (1 << 5) | 2);
  // Hours start at bit 11, minutes at bit 5, and seconds are stored halved: 6144 + 128 + 3 = 6275.
  // Only even seconds, such as 6, survive the round trip.
  const uint16_t time = static_cast<uint16_t>((3 << 11) | (4 << 5) | (6 / 2));
  ASSERT_EQ(setFileTimeFromDos(name, date, time), 0);
  FILETIME modification, local;
  HANDLE h = ::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::GetFileTime(h, nullptr, nullptr, &modification));
  ::CloseHandle(h);
  SYSTEMTIME st;
  // This call applies the daylight-saving bias in force now, not the one of January 2019. In a
  // zone with daylight saving the hour comes back as 3 only if the writer converted with the same
  // bias.
  ASSERT_TRUE(::FileTimeToLocalFileTime(&modification, &local));
  ASSERT_TRUE(::FileTimeToSystemTime(&local, &st));
  EXPECT_EQ(st.wYear, 2019);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wHour, 3);
  EXPECT_EQ(st.wMinute, 4);
  EXPECT_EQ(st.wSecond, 6);
  std::remove(name);
  EXPECT_EQ(setFileTimeFromDos("zdostime-missing.txt", date, time), 9);
}

// The result counts the digits behind ".part", leading zeros included; it is 0 when there are none
// or when something follows them.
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
  // The 5000 lines make 39480 bytes, so unpacking them through the 333-byte room below takes at
  // least 119 steps.
  for (int i = 0; i < 5000; ++i) input += "line " + std::to_string(i % 97) + "\n";
  auto run = [](bool compress, const std::string& in) {
    PackStream s;
    s.compress = compress;
    EXPECT_EQ(s.init(), 0);
    // The input is handed over once and whole, while the output room is renewed for each step. The
    // stream therefore has to keep its own place in the input between steps.
    s.input = reinterpret_cast<const unsigned char*>(in.data());
    s.inputCount = static_cast<unsigned>(in.size());
    std::string out;
    unsigned char room[333];
    // The bound turns a stream that never reports its end into a failed comparison instead of a
    // hang.
    for (int guard = 0; guard < 100000; ++guard) {
      s.output = room;
      s.outputRoom = sizeof room;
      bool full = false;
      int rc = s.step(true, &full);
      // After a step outputRoom holds the number of bytes delivered, no longer the room offered,
      // so it must be set again before the next one. Appending comes before the result is looked
      // at because the final step can deliver bytes too.
      out.append(reinterpret_cast<char*>(room), s.outputRoom);
      if (rc == 1) break;  // stream end
      EXPECT_TRUE(rc == 0 || rc == -5) << rc;
      if (rc != 0 && rc != -5) break;
    }
    s.end();
    return out;
  };
  std::string packed = run(true, input);
  // A gzip header alone takes 10 bytes; stopping here also keeps packed[0] from being read in an
  // empty string.
  ASSERT_GE(packed.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);  // the gzip wrapper
  EXPECT_EQ(run(false, packed), input);
}

TEST(ZipListing, SortedListsBySizeAndTime) {
  CreateDirectoryA("zsort", nullptr);
  // Name, size and time each put the three files in a different order, so a table sorted by the
  // wrong key cannot pass.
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
    // The time is set after the file is closed, since writing would replace it with the present
    // time.
    ASSERT_EQ(coi.setFileTime(f.time), 0);
  }
  std::vector<std::string> words = {"zipto", "-out=zsort.zip", "-rel", "-sortsize", "-sorttime",
                                    "-quiet", "zsort"};
  std::vector<char*> args;
  // The arguments point into the strings of words, so the loop takes references, and words must
  // stay unchanged until the command returns.
  for (std::string& w : words) args.push_back(&w[0]);
  engine.MessageCallback = nullptr;
  ASSERT_EQ(runToolCommand(static_cast<int>(args.size()), args.data()), 0);
  auto order = [](CoiTable& table) {
    std::string text;
    for (int i = 0; i < table.numberOfEntries(); ++i)
      text += std::string(i ? " " : "") + table.getEntry(i, 0)->infoText();
    return text;
  };
  // Largest first: 50, 20, 5 bytes. The time table below runs from newest to oldest: 1600000000,
  // 1500000000, 1400000000.
  EXPECT_EQ(order(toolRun.zip.bySize), "b.txt c.txt a.txt");
  EXPECT_EQ(order(toolRun.zip.byTime), "c.txt a.txt b.txt");
  EXPECT_EQ(GetFileAttributesA("zsort.zip"), INVALID_FILE_ATTRIBUTES);  // a listing writes nothing
  for (const File& f : files) DeleteFileA(f.name);
  RemoveDirectoryA("zsort");
  currentToolOptions.reset();
}

// The Unix time field (tag 0x000D) of every local header: entry name -> modification time.
std::vector<std::pair<std::string, int64_t>> unixTimesOf(const std::string& zip) {
  std::vector<std::pair<std::string, int64_t>> times;
  // The casts to unsigned char matter where char is signed: a byte of 0x80 or more would otherwise
  // spread its sign over the high bits.
  auto le16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8); };
  auto le32 = [&](size_t at) { return static_cast<uint32_t>(le16(at) | le16(at + 2) << 16); };
  // Trying every offset avoids having to know the compressed sizes. Writing the bound as a sum
  // keeps a file shorter than the 30 fixed header bytes from wrapping around, so an empty string
  // gives no entries.
  for (size_t at = 0; at + 30 <= zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\x03\x04") != 0) continue;
    // The extra fields follow the name: for "jan.txt", 7 characters long, they begin 37 bytes into
    // the header.
    unsigned nameLength = le16(at + 26), extraLength = le16(at + 28);
    std::string name = zip.substr(at + 30, nameLength);
    for (size_t x = at + 30 + nameLength; x + 4 <= at + 30 + nameLength + extraLength;) {
      unsigned tag = le16(x), size = le16(x + 2);
      // Behind the 4 bytes of tag and size comes the access time, then the modification time at
      // offset 8.
      if (tag == 0x000D) times.emplace_back(name, static_cast<int64_t>(le32(x + 8)));
      // Even a field of size 0 moves on by its 4 header bytes, so the loop ends.
      x += 4 + size;
    }
  }
  return times;
}

TEST(ZipWriter, TimeAdjustShiftsAcrossDaylightSaving) {
  // A zone with daylight saving, so that January and July differ.
  _putenv("TZ=PST8PDT");
  // The run time takes up the new TZ value here; the localtime calls below depend on it.
  _tzset();
  CreateDirectoryA("zadj", nullptr);
  const int64_t kJanuary = 1547035200, kJuly = 1562760000;  // mid-January, mid-July 2019
  struct File {
    const char* path;
    const char* entry;
    int64_t time;
  } files[] = {{"zadj\\jan.txt", "jan.txt", kJanuary}, {"zadj\\jul.txt", "jul.txt", kJuly}};
  for (const File& f : files) {
    FILE* out = std::fopen(f.path, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("t", out);
    std::fclose(out);
    Coi coi(f.path);
    ASSERT_EQ(coi.setFileTime(f.time), 0);
  }
  std::time_t now = std::time(nullptr);
  // The flag is copied out at once because localtime reuses its result, which the loop below
  // overwrites.
  const bool nowDst = std::localtime(&now)->tm_isdst > 0;
  engine.MessageCallback = nullptr;
  for (const char* adjust : {"-adjust=2", "-adjust=1"}) {
    SCOPED_TRACE(adjust);
    std::vector<std::string> words = {"zipto", "-out=zadj.zip", "-rel", "-yes", "-quiet", adjust, "zadj"};
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(&w[0]);
    // Each round starts without an archive, so the times read cannot come from the round before.
    DeleteFileA("zadj.zip");
    ASSERT_EQ(runToolCommand(static_cast<int>(args.size()), args.data()), 0);
    auto times = unixTimesOf(readAll("zadj.zip"));
    ASSERT_EQ(times.size(), 2u);
    int shifted = 0;
    for (const File& f : files) {
      std::time_t t = static_cast<std::time_t>(f.time);
      const bool fileDst = std::localtime(&t)->tm_isdst > 0;
      // With "-adjust=2" in summer, jan.txt is expected at 1547035200 - 3600 = 1547031600 and
      // jul.txt unchanged; in winter jul.txt is expected at 1562760000 + 3600 = 1562763600 and
      // jan.txt unchanged.
      int64_t shift = std::string(adjust) == "-adjust=1" ? 0  // only the DOS time moves
                      : !fileDst && nowDst ? -3600 : fileDst && !nowDst ? 3600 : 0;
      if (shift) ++shifted;
      bool found = false;
      for (const auto& entry : times)
        if (entry.first == f.entry) {
          found = true;
          EXPECT_EQ(entry.second, f.time + shift) << f.entry;
        }
      // An entry stored under another name would otherwise skip the time check unnoticed.
      EXPECT_TRUE(found) << f.entry;
    }
    // Whatever the season, one of the two files lies on the other side of the change.
    if (std::string(adjust) == "-adjust=2") { EXPECT_EQ(shifted, 1); }
  }
  for (const File& f : files) DeleteFileA(f.path);
  RemoveDirectoryA("zadj");
  DeleteFileA("zadj.zip");
  // An empty value removes TZ, and the _tzset after it gives later tests the machine's own zone
  // again.
  _putenv("TZ=");
  _tzset();
  currentToolOptions.reset();
}

}  // namespace
