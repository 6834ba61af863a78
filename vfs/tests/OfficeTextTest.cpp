// vfs/tests/OfficeTextTest.cpp - office XML as text, the raw pieces a long conversion shows,
// the part choice and the character mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VfsTestSupport.h"
#include "vfs/OfficeText.h"

namespace {
class OfficeText : public VfsTest {
protected:
  // The converted text, or "<none>"; the raw pieces go to rawLines (none: nowhere).
  static std::string convert(const std::string& xml, const char* sharedStrings = nullptr,
                             const RawLineSink* rawLines = nullptr) {
    std::string table = sharedStrings ? sharedStrings : "";
    int64_t length = 0;
    char* text = officeXmlToText(xml.data(), static_cast<int64_t>(xml.size()), &length,
                                 sharedStrings ? &table[0] : nullptr, "part.xml", rawLines);
    if (!text) return "<none>";
    std::string result(text, static_cast<size_t>(length));
    std::free(text);
    return result;
  }
};

std::string wordParagraph(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

std::string wordCell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

TEST_F(OfficeText, DocumentsBecomeLines) {
  struct Case {
    const char* name;
    std::string xml;
    const char* text;
  } cases[] = {
      {"two paragraphs", "<w:body>" + wordParagraph("One") + wordParagraph("Two") + "</w:body>", "One\n\nTwo\n\n"},
      {"table row", "<w:tbl><w:tr>" + wordCell(wordParagraph("A")) + wordCell(wordParagraph("B")) + "</w:tr></w:tbl>",
       "A\tB\n"},
      {"two paragraphs in a cell",
       "<w:tr>" + wordCell(wordParagraph("P1") + wordParagraph("P2")) + wordCell(wordParagraph("B")) + "</w:tr>",
       "P1P2\tB\n"},
      {"break and tab", "<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r></w:p>", "a\nb\tc\n\n"},
      {"no more than one empty line", wordParagraph("x") + "<w:p></w:p><w:p/>" + wordParagraph("y"), "x\n\ny\n\n"},
      {"odf paragraphs and table",
       "<text:p>a</text:p><table:table-row><table:table-cell><text:p>b</text:p></table:table-cell>"
       "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row><text:p>d<text:tab/>e</text:p>",
       "a\n\nb\tc\nd\te\n\n"},
      {"entities are text, never markup", wordParagraph("1 &lt; 2 &amp;&amp; 3 &gt; 2"), "1 < 2 && 3 > 2\n\n"},
      {"an escaped tag stays visible", wordParagraph("&lt;w:p&gt;kept"), "<w:p>kept\n\n"},
      {"quotation marks", wordParagraph("it\xE2\x80\x99s \xE2\x80\x9C" "done\xE2\x80\x9D \xE2\x80\x94 ok\xE2\x80\xA6"),
       "it's \"done\" - ok.\n\n"},
      {"code page letters", wordParagraph("caf\xC3\xA9"), "caf\xE9\n\n"},
      {"character without a form keeps its bytes", wordParagraph("\xE4\xB8\xAD"), "\xE4\xB8\xAD\n\n"},
      {"long tag ignored", "<w:p " + std::string(300, 'x') + ">t</w:p>", "t\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.xml), c.text);
  }
}

TEST_F(OfficeText, LongConversionShowsRawPiecesToItsSinkWithTheContext) {
  std::string xml;
  for (int i = 0; i < 3000; ++i) xml += wordParagraph("paragraph " + std::to_string(i));
  std::string pieces;
  const RawLineSink rawLines = {[](void* context, const char* text, int length) {
                                   static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
                                   return 0;
                                 },
                                 &pieces};
  std::string text = convert(xml, nullptr, &rawLines);
  EXPECT_EQ(text.substr(0, 13), "paragraph 0\n\n");
  // The measuring pass shows XML, the writing pass the text it wrote.
  EXPECT_NE(pieces.find("<w:p>"), std::string::npos);
  EXPECT_NE(pieces.find("\n\nparagraph "), std::string::npos);
  pieces.clear();
  (void)convert(xml);
  EXPECT_EQ(pieces, "");
}

TEST_F(OfficeText, LongParagraphsWrapAtABlankAfterSixtyCharacters) {
  std::string words, expected;
  int column = 0;
  for (int i = 0; i < 100; ++i) {
    std::string word = "w" + std::to_string(100 + i) + " ";
    words += word;
    expected += word;
    column += static_cast<int>(word.size());
    if (column >= 60) {
      expected += "\n";
      column = 0;
    }
  }
  EXPECT_EQ(convert(wordParagraph(words)), expected + "\n\n");
}

TEST_F(OfficeText, SpreadsheetCellsShowSharedStringsAndValues) {
  const char* shared =
      "<?xml version=\"1.0\"?><sst count=\"3\" uniqueCount=\"3\"><si><t>Name</t></si>"
      "<si><t xml:space=\"preserve\">Caf\xC3\xA9 &amp; Bar</t></si>"
      "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> part</t></r></si></sst>";
  std::string sheet =
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>42</v></c>"
      "<c r=\"C1\"><f>SUM(B1:B1)</f><v>42</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c t=\"s\"><v>9</v></c></row>"
      "</sheetData>";
  // A formatted item is taken from "<si>" to "</si>", its markup included.
  EXPECT_EQ(convert(sheet, shared),
            "Name\t42\t42\nCaf\xE9 & Bar\t"
            "<r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> part</t></r>\t\n");
  // A sheet of a workbook without strings still leaves its formulas out: its formula would
  // otherwise run into the value ("A1*28").
  EXPECT_EQ(convert("<row><c><f>A1*2</f><v>8</v></c></row>", ""), "8\n");
}

TEST_F(OfficeText, SharedStringCountMustMatch) {
  const char* shared = "<sst uniqueCount=\"5\"><si><t>a</t></si><si><t>b</t></si><si><t>c</t></si><si><t>d</t></si></sst>";
  EXPECT_EQ(convert("<row><c t=\"s\"><v>0</v></c></row>", shared), "<none>");
  EXPECT_EQ(takeMessages(), "warn: unknown xls content (4/5): part.xml");
}

TEST(OfficeParts, Selection) {
  struct Case {
    const char* container;
    const char* entry;
    bool taken;
  } cases[] = {
      {"d.docx", "word\\document.xml", true},
      {"d.docx", "word\\styles.xml", false},
      {"s.xlsx", "xl\\worksheets\\sheet12.xml", true},
      {"s.xlsx", "xl\\sharedStrings.xml", false},
      {"p.pptx", "ppt\\slides\\slide12.xml", true},
      {"p.pptx", "docProps\\core.xml", true},
      {"p.pptx", "ppt\\slides\\_rels\\slide1.xml.rels", false},
      {"p.pptx", "ppt\\slideLayouts\\slideLayout1.xml", false},
      {"t.odt", "content.xml", true},
      {"t.odt", "styles.xml", false},
      {"b.docb", "any\\part.xml", true},
      {"b.docb", "any\\part.rels", false},
      {"noextension", "x.xml", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " " + c.entry);
    EXPECT_EQ(selectOfficeParts(c.container, c.entry), c.taken);
  }
}

TEST(OfficeParts, PatternsMatchTheEndOfThePath) {
  struct Case {
    const char* entry;
    const char* pattern;
    bool match;
  } cases[] = {
      {"xl\\worksheets\\Sheet3.XML", "sheet#.xml", true},
      {"xl\\worksheets\\sheet.xml", "sheet#.xml", false},
      {"ppt\\slides\\slide7.xml", "slides/slide#.xml", true},
      {"ppt/slides/slide7.xml", "slides/slide#.xml", true},
      {"ppt\\slidesX\\slide7.xml", "slides/slide#.xml", false},
      {"sharedStrings.xml", "/sharedStrings.xml", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " ~ " + c.pattern);
    EXPECT_EQ(matchPartName(c.entry, c.pattern), c.match);
  }
  EXPECT_TRUE(matchXmlTag("<w:p>", "<w:p"));
  EXPECT_TRUE(matchXmlTag("<w:p w:x=\"1\">", "<w:p"));
  EXPECT_FALSE(matchXmlTag("<w:pPr>", "<w:p"));
}

TEST(OfficeParts, CharacterMapping) {
  struct Case {
    uint32_t code;
    unsigned char mapped;
  } cases[] = {
      {0x2010, '-'}, {0x2015, '-'}, {0x2016, '|'}, {0x2017, '_'}, {0x2019, '\''}, {0x201D, '"'},
      {0x2022, '*'}, {0x2026, '.'}, {'A', 'A'},   {0xE9, 0xE9},  {0x4E2D, 0},    {0x1F600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(mapOfficeChar(c.code), c.mapped);
  }
}
}  // namespace
