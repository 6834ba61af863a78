// vfs/tests/ZipReaderTest.cpp - zip containers read through the office side of Coi: listing,
// reading stored and deflated parts, names, times, extra fields and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VfsTestSupport.h"
#include "vfs/Coi.h"
#include "vfs/FileCache.h"
#include "vfs/OfficeText.h"
#include "vfs/ZipReader.h"

namespace {
// Builds small zip containers and checks what comes back when they are listed and their parts
// opened through Coi, while two groups at the end call the extra field and DOS time decoders
// directly. A test describes its entries, has writeZip make the file, then goes through the
// fixture's two static helpers or holds a Coi itself when it needs the return code of open. SetUp
// chooses archive level 1, at which parts read as converted text; a test that wants raw XML must
// raise the level before it reads. Refusals show as result 9 plus logged messages, so tests
// compare the drained messages as well as the data.
class ZipReader : public VfsTest {
protected:
  void SetUp() override {
    VfsTest::SetUp();
    currentToolOptions.archiveLevel = 1;
  }

  // Every listed entry as "name size time" below the container, joined by "|"; the openDir
  // result when it fails.
  static std::string listing(const std::string& container) {
    // Names come back with the container path in front, and cutting container.size() characters
    // leaves the two-backslash separator and the part, as in \\word\document.xml. A failed openDir
    // returns before closeDir, so closeDir is only paired with a successful open.
    Coi folder(container.c_str());
    int rc = folder.openDir();
    if (rc != 0) return "rc " + std::to_string(rc);
    std::string all;
    while (Coi* entry = folder.nextEntry()) {
      // The release object lives for one turn of the loop, so name, size and time must be copied
      // out of the entry before the turn ends.
      CoiAutoRelease release(entry, true);
      std::string name = entry->name();
      name = name.substr(container.size());
      all += (all.empty() ? "" : "|") + name + " " + std::to_string(entry->getSize()) + " " +
             std::to_string(entry->getTime());
    }
    folder.closeDir();
    return all;
  }

  // The part is named with backslashes, as the listing shows it, not with the slashes stored in
  // the zip. A part that cannot be found also gives an empty string, so only the messages or an
  // explicit open tell a failure from an empty text.
  static std::string partText(const std::string& container, const std::string& part) {
    Coi entry((container + "\\\\" + part).c_str());
    return readAllLines(entry);
  }
};

constexpr int64_t kEntryTime = 1705314030;  // 2024-01-15 10:20:30, the fixtures' DOS time in UTC

// Only name, data and method are set here; tests change the checksum, UTF-8 flag or extra field on
// the returned spec before writing it. Method 0 stores the data unpacked.
ZipEntrySpec entry(const std::string& name, const std::string& data, int method = Z_DEFLATED) {
  ZipEntrySpec e;
  e.name = name;
  e.data = data;
  e.method = method;
  return e;
}

// The full body is 4 reserved bytes, a tag, a length of 24 and three 8-byte times: 4 + 2 + 2 + 24
// = 32. A smaller size cuts the body and is also written into the block header, so the block stays
// consistent but incomplete; 24 drops the last of the three times.
std::string ntfsBlock(uint64_t modified, unsigned size = 32, unsigned attributeTag = 1) {
  std::string body = le32(0) + le16(attributeTag) + le16(24) + le64(modified) + le64(0) + le64(0);
  body.resize(size, '\0');
  return le16(0x000a) + le16(size) + body;
}

// The block length counts a version byte and a 4-byte checksum before the name, hence name.size()
// + 5. The checksum is left 0, and the tests expect the name to be taken with that value.
std::string unicodePathBlock(const std::string& name) {
  return le16(0x7075) + le16(static_cast<unsigned>(name.size() + 5)) + std::string(1, '\1') + le32(0) + name;
}

// Of the three entries only the document body is listed. Its size is that of the XML, 12 bytes for
// <w:p>x</w:p>, and not the single character its text would have.
TEST_F(ZipReader, ListsTheTextPartsOfADocument) {
  std::string docx = writeZip("d.docx", {entry("word/document.xml", "<w:p>x</w:p>"), entry("word/styles.xml", "<s/>"),
                                         entry("[Content_Types].xml", "<t/>")});
  EXPECT_EQ(listing(docx), "\\\\word\\document.xml 12 " + std::to_string(kEntryTime));
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(ZipReader, StoredAndDeflatedPartsReadByteForByte) {
  currentToolOptions.archiveLevel = 2;  // parts keep their raw XML
  std::string big;
  // The loop makes 61890 bytes of very repetitive XML, so the deflated entry is far smaller than
  // what must come out. The numbered lines make a lost or repeated stretch show up in the
  // comparison.
  for (int i = 0; i < 3000; ++i) big += "<w:t>line " + std::to_string(i) + "</w:t>\n";
  std::string docb = writeZip("raw.docb", {entry("stored.xml", "<a>stored</a>\n", 0), entry("packed.xml", big)});
  EXPECT_EQ(partText(docb, "stored.xml"), "<a>stored</a>\n");
  EXPECT_EQ(partText(docb, "packed.xml"), big);
  EXPECT_EQ(takeMessages(), "");
}

// Reading one sheet must also fetch a second entry of the same container. Shared string indexes
// count from 0, so the 1 in cell A1 means the second item, whose runs "bold" and " rest" join to
// "bold rest". Without the strings entry that cell is empty but keeps its tab, which leaves the
// columns in place; C1 shows its stored value 4 in both cases.
TEST_F(ZipReader, SheetsReadWithTheirWorkbooksSharedStrings) {
  const std::string sheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
      "<c r=\"C1\"><f>B1*2</f><v>4</v></c></row></sheetData></worksheet>";
  const std::string shared =
      "<sst uniqueCount=\"2\"><si><t>plain</t></si>"
      "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> rest</t></r></si></sst>";
  struct Case {
    const char* name;
    bool withStrings;
    const char* text;
  } cases[] = {
      {"a formatted item shows its runs' text", true, "bold rest\t2\t4\n"},
      {"without shared strings the formula stays out too", false, "\t2\t4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ZipEntrySpec> entries = {entry("xl/worksheets/sheet1.xml", sheet)};
    if (c.withStrings) entries.push_back(entry("xl/sharedStrings.xml", shared));
    std::string xlsx = writeZip(c.withStrings ? "with.xlsx" : "without.xlsx", entries);
    EXPECT_EQ(partText(xlsx, "xl\\worksheets\\sheet1.xml"), c.text);
  }
  EXPECT_EQ(takeMessages(), "");
}

// The conversion of a part shows its pieces to the receiver its object was given, and an object
// without one shows them nowhere.
TEST_F(ZipReader, APartShowsItsConversionToItsObjectsReceiver) {
  std::string xml;
  for (int i = 0; i < 3000; ++i) xml += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  std::string docx = writeZip("long.docx", {entry("word/document.xml", xml)});
  std::string pieces;
  const RawLineSink rawLines = {[](void* context, const char* text, int length) {
                                   static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
                                   return 0;
                                 },
                                 &pieces};
  // Nothing is read from the object: open alone must run the conversion and deliver the pieces, so
  // the receiver has to be set before it. The receiver is handed over by address, and the record
  // and the string behind it outlive both objects.
  Coi shown((docx + "\\\\word\\document.xml").c_str());
  shown.setRawLineSink(&rawLines);
  ASSERT_EQ(shown.open("rb"), 0);
  shown.close();
  EXPECT_NE(pieces.find("\n\nparagraph "), std::string::npos);
  // The string is emptied first, so that anything in it afterwards could only come from the second
  // object, which was given no receiver.
  pieces.clear();
  Coi quiet((docx + "\\\\word\\document.xml").c_str());
  ASSERT_EQ(quiet.open("rb"), 0);
  quiet.close();
  EXPECT_EQ(pieces, "");
  EXPECT_EQ(takeMessages(), "");
}

// The mismatch is reported by open and not by a later read. As the checksum covers the entire
// data, the part must be unpacked to its end before open returns.
TEST_F(ZipReader, BadCrcFailsTheRead) {
  ZipEntrySpec bad = entry("word/document.xml", "<w:p>text</w:p>");
  bad.badCrc = true;
  std::string docx = writeZip("bad.docx", {bad});
  Coi part((docx + "\\\\word\\document.xml").c_str());
  EXPECT_EQ(part.open("rb"), 9);
  EXPECT_EQ(takeMessages(), "error: checksum mismatch: word\\document.xml");
}

TEST_F(ZipReader, UnsafeEntryNamesRefuseTheWholeContainer) {
  struct Case {
    const char* name;
    bool refused;
  } cases[] = {
      {"../x.xml", true},
      {"c:x.xml", true},
      {"/abs.xml", true},
      {"a/../../b.xml", true},
      {"word/document.xml", false},
  };
  // Names of 513 characters or more are refused like unsafe ones; 512 still list whole.
  const std::string tooLong = "word/" + std::string(591, 'n') + ".xml";
  // 5 + 503 + 4 = 512 characters, exactly the longest name accepted; the one above has 5 + 591 + 4
  // = 600.
  const std::string longest = "word/" + std::string(503, 'n') + ".xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A valid entry comes first, so a refused case also shows that the good entry is not listed:
    // the result is "rc 9" and no partial list.
    std::string docb = writeZip("names.docb", {entry("ok.xml", "<a/>"), entry(c.name, "<b/>")});
    std::string listed = listing(docb);
    if (c.refused) {
      EXPECT_EQ(listed, "rc 9");
      EXPECT_EQ(takeMessages(), "error: invalid path start of zip entry: " + std::string(c.name) +
                                    "|note: use option -force if you really want to extract this.");
    } else {
      EXPECT_NE(listed.find("\\\\word\\document.xml"), std::string::npos);
      EXPECT_EQ(takeMessages(), "");
    }
  }
  std::string docb = writeZip("long.docb", {entry("ok.xml", "<a/>"), entry(tooLong.c_str(), "<b/>")});
  EXPECT_EQ(listing(docb), "rc 9");
  EXPECT_EQ(takeMessages(), "error: invalid path start of zip entry: " + tooLong +
                                "|note: use option -force if you really want to extract this.");
  docb = writeZip("longest.docb", {entry("ok.xml", "<a/>"), entry(longest.c_str(), "<b/>")});
  std::string name = longest;
  // The listing turns slashes into backslashes, so the expected name needs the same change. The 4
  // searched for after it is the size of <b/>, which also proves that the name ends there uncut.
  for (char& ch : name)
    if (ch == '/') ch = '\\';
  EXPECT_NE(listing(docb).find("\\\\" + name + " 4 "), std::string::npos);
  EXPECT_EQ(takeMessages(), "");
}

// A colon becomes an underscore, and the UTF-8 bytes C3 A4 become the single byte E4. The parts
// are then opened by these converted names, so the lookup must apply the same conversion as the
// listing; comparing with the stored names would find neither.
TEST_F(ZipReader, EntriesListAndReadUnderOneConvertedName) {
  ZipEntrySpec utf8 = entry("sub/\xC3\xA4rger.xml", "<x>umlaut</x>");
  utf8.utf8Flag = true;
  std::string docb = writeZip("conv.docb", {entry("sub/a:b.xml", "<x>colon</x>"), utf8});
  EXPECT_EQ(listing(docb), "\\\\sub\\a_b.xml 12 " + std::to_string(kEntryTime) + "|\\\\sub\\\xE4rger.xml 13 " +
                               std::to_string(kEntryTime));
  EXPECT_EQ(partText(docb, "sub\\a_b.xml"), "colon");
  EXPECT_EQ(partText(docb, "sub\\\xE4rger.xml"), "umlaut");
}

TEST_F(ZipReader, TimesAndNamesFromTheExtraField) {
  // NTFS times count 100 ns steps from 1601. The first number is the distance to 1970, and
  // 1600000000 seconds at 10000000 steps each are added, so the listing must show 1600000000.
  uint64_t ntfs = 116444736000000000ULL + 1600000000ULL * 10000000ULL;
  std::vector<ZipEntrySpec> entries;
  ZipEntrySpec timed = entry("ntfs.xml", "<a/>");
  timed.extra = ntfsBlock(ntfs);
  ZipEntrySpec shortBlock = entry("short.xml", "<a/>");
  // A block of 24 bytes still holds the modified time but is too short to be used, so the entry
  // falls back to its DOS time.
  shortBlock.extra = ntfsBlock(ntfs, 24);
  ZipEntrySpec renamed = entry("header.xml", "<a/>");
  renamed.extra = unicodePathBlock("unicode.xml");
  ZipEntrySpec emptyPath = entry("kept.xml", "<a/>");
  // An empty Unicode name must not replace the header's name, so this entry stays kept.xml.
  emptyPath.extra = unicodePathBlock("");
  std::string docb = writeZip("extra.docb", {timed, shortBlock, renamed, emptyPath});
  std::string t = std::to_string(kEntryTime);
  EXPECT_EQ(listing(docb), "\\\\ntfs.xml 4 1600000000|\\\\short.xml 4 " + t + "|\\\\unicode.xml 4 " + t +
                               "|\\\\kept.xml 4 " + t);
}

// The walk goes from block to block and stops at a zero tag, at fewer than the 4 bytes of a block
// header, or at an NTFS block without attribute tag 1, which is why "after" is not found. A length
// beyond the field is cut: the block claiming 500 bytes has 8 left, 5 before the name and 3 for
// "cut". A complete NTFS block lets the walk continue to the zip64 mark behind it.
TEST(ZipExtraField, BlocksAreCutToTheBytesThatRemain) {
  struct Case {
    const char* name;
    std::string field;
    int64_t ntfs;
    bool zip64;
    const char* unicodeName;
  } cases[] = {
      {"zip64 mark", le16(1) + le16(0), 0, true, ""},
      {"unicode name", unicodePathBlock("n.xml"), 0, false, "n.xml"},
      {"claims more than remains", le16(0x7075) + le16(500) + std::string(1, '\1') + le32(0) + "cut", 0, false, "cut"},
      {"zero tag ends the walk", le16(0) + le16(0) + unicodePathBlock("late"), 0, false, ""},
      {"ntfs without its tag", ntfsBlock(99, 32, 2) + unicodePathBlock("after"), 0, false, ""},
      {"ntfs", ntfsBlock(99) + le16(1) + le16(0), 99, true, ""},
      {"header cut short", std::string("\x75\x70\x09", 3), 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that the call itself writes 0 when there is no NTFS time. The name
    // buffer is left unset for the same reason: the call must end it with a zero even when no name
    // is found.
    int64_t ntfs = -1;
    bool zip64 = false;
    char name[kZipNameSize];
    readZipExtraField(reinterpret_cast<const unsigned char*>(c.field.data()), static_cast<int>(c.field.size()),
                      &ntfs, &zip64, name);
    EXPECT_EQ(ntfs, c.ntfs);
    EXPECT_EQ(zip64, c.zip64);
    EXPECT_STREQ(name, c.unicodeName);
  }
}

// The packed value holds the years since 1980 from bit 25, then month, day, hour, minute and half
// seconds, so 44 means 2024 and 15 means 30 seconds. The 2040 case gives 2208988800, above the
// signed 32-bit maximum of 2147483647, so the result must stay 64 bits wide.
TEST(ZipTimes, DosValues) {
  struct Case {
    uint64_t dos;
    int64_t time;
  } cases[] = {
      {(44ULL << 25) | (1 << 21) | (15 << 16) | (10 << 11) | (20 << 5) | 15, kEntryTime},
      {(0ULL << 25) | (1 << 21) | (1 << 16), 315532800},   // 1980-01-01
      {(60ULL << 25) | (1 << 21) | (1 << 16), 2208988800},  // 2040-01-01, beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(dosTimeToTime(c.dos), c.time);
  }
}

// A file with an office extension but no zip structure fails in openDir with 9. It logs a warning
// with notes, where a refused entry name logs an error.
TEST_F(ZipReader, NotAZipListsNothing) {
  std::string fake = writeFile("fake.docx", "this is plain text, no zip at all");
  EXPECT_EQ(listing(fake), "rc 9");
  EXPECT_EQ(takeMessages(), "warn: invalid zip file: " + fake +
                                "|note: [nopre] the central directory was not found. the file may be incomplete,"
                                "|note: [nopre] part of a multi part archive (which is not supported by zmt),"
                                "|note: [nopre] or no zip file at all.");
}

TEST_F(ZipReader, DeclaredSizeAboveTheMemoryLimitIsRefused) {
  std::string docx = writeZip("huge.docx", {entry("word/document.xml", std::string(20000, 'x'))});
  // The 20000 equal characters deflate to very little, so only the unpacked size can exceed the
  // limit of 10000. The limit must be lowered before open, which is where the refusal comes.
  setFileCacheLimit(10000);
  Coi part((docx + "\\\\word\\document.xml").c_str());
  EXPECT_EQ(part.open("rb"), 9);
  EXPECT_EQ(takeMessages(), "error: zip entry too large for the memory limit: word\\document.xml");
}

TEST_F(ZipReader, OfficeDocumentsReadAsText) {
  std::string sheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>42</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\"><f>B1*2</f><v>84</v></c></row></sheetData></worksheet>";
  std::string shared = "<sst count=\"2\" uniqueCount=\"2\"><si><t>total</t></si><si><t>count</t></si></sst>";
  std::string xlsx = writeZip("book.xlsx", {entry("xl/worksheets/sheet1.xml", sheet), entry("xl/sharedStrings.xml", shared)});
  // The shared strings entry is used for the conversion but not listed itself, and the size is
  // again that of the XML, not of the text.
  EXPECT_EQ(listing(xlsx), "\\\\xl\\worksheets\\sheet1.xml " + std::to_string(sheet.size()) + " " +
                               std::to_string(kEntryTime));
  EXPECT_EQ(partText(xlsx, "xl\\worksheets\\sheet1.xml"), "count\t42\ntotal\t84\n");

  std::string plainSheet = "<sheetData><row><c><f>A1+1</f><v>2</v></c><c><v>3</v></c></row></sheetData>";
  std::string numbers = writeZip("numbers.xlsx", {entry("xl/worksheets/sheet1.xml", plainSheet)});
  // With no shared strings in the workbook, a formula cell followed by a plain one gives its
  // stored value 2, and the formula A1+1 does not appear.
  EXPECT_EQ(partText(numbers, "xl\\worksheets\\sheet1.xml"), "2\t3\n");

  std::string slide = "<p:sld><a:p><a:r><a:t>Slide text</a:t></a:r></a:p></p:sld>";
  std::string core = "<dc:title>Deck</dc:title>";
  std::string pptx = writeZip("deck.pptx", {entry("ppt/slides/slide1.xml", slide), entry("docProps/core.xml", core),
                                            entry("ppt/slides/_rels/slide1.xml.rels", "<r/>")});
  std::string t = std::to_string(kEntryTime);
  // The slide and the document properties are listed in container order; the .rels entry is left
  // out.
  EXPECT_EQ(listing(pptx), "\\\\ppt\\slides\\slide1.xml " + std::to_string(slide.size()) + " " + t +
                               "|\\\\docProps\\core.xml " + std::to_string(core.size()) + " " + t);
  EXPECT_EQ(partText(pptx, "ppt\\slides\\slide1.xml"), "Slide text");

  std::string content = "<office:text><text:p>First</text:p><text:p>Second</text:p></office:text>";
  std::string odt = writeZip("text.odt", {entry("content.xml", content), entry("styles.xml", "<s/>")});
  // Each paragraph ends with an empty line, the last one too, whereas the single slide paragraph
  // above has no line end.
  EXPECT_EQ(partText(odt, "content.xml"), "First\n\nSecond\n\n");

  // A part that gives no text, or that the container lacks, reads as empty.
  EXPECT_EQ(partText(odt, "missing.xml"), "");
  // This also covers the missing part above: asking for it logs nothing.
  EXPECT_EQ(takeMessages(), "");
}
}  // namespace
