// vfs/tests/OfficeTextTest.cpp - office XML as text, the raw pieces a long conversion shows,
// the part choice and the character mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VfsTestSupport.h"
#include "vfs/OfficeText.h"

namespace {
// Fixture for tests that call the converter directly on XML held in memory. convert() wraps the
// call so that a test can compare plain strings, and the base class records engine messages, which
// takeMessages() hands out.
class OfficeText : public VfsTest {
protected:
  // The converted text, or "<none>"; the raw pieces go to rawLines (none: nowhere).
  static std::string convert(const std::string& xml, const char* sharedStrings = nullptr,
                             const RawLineSink* rawLines = nullptr) {
    // The converter takes the shared strings through a non-const pointer, so it gets a copy of its
    // own and never the caller's literal. A null argument and "" differ: null passes no table, ""
    // passes an empty one, as a workbook without strings has.
    std::string table = sharedStrings ? sharedStrings : "";
    int64_t length = 0;
    // The result is heap memory that the caller must free, and its size comes back in length, so
    // the string below is built from the count and not from a terminator.
    char* text = officeXmlToText(xml.data(), static_cast<int64_t>(xml.size()), &length,
                                 sharedStrings ? &table[0] : nullptr, "part.xml", rawLines);
    // A refused conversion gives null. It becomes a marker text, so a test can tell it from a
    // conversion that produced nothing.
    if (!text) return "<none>";
    std::string result(text, static_cast<size_t>(length));
    std::free(text);
    return result;
  }
};

// The text goes in unescaped: a case that wants a literal "<" must pass "&lt;" itself, and a case
// that passes markup gets markup.
std::string wordParagraph(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

std::string wordCell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

TEST_F(OfficeText, DocumentsBecomeLines) {
  // The expected texts follow a few rules: a paragraph outside a table ends with an empty line,
  // cells are parted by a tab, a row ends with one line end, and paragraphs within one cell run
  // together (P1P2). Some literals are split after a hex escape because the next letter is a hex
  // digit too: "\x9C" followed directly by "done" would be read as one longer escape.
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
      // Character references stand for their characters as the named entities do.
      {"decimal and hex references", wordParagraph("&#8220;q&#8221; it&#x2019;s &#x2014; &#233;&#xe9;&#xE9;&#00065;"),
       "\"q\" it's - \xE9\xE9\xE9" "A\n\n"},
      {"a reference to a character outside the code page is its UTF-8 form",
       wordParagraph("&#20013;&#x1F600;"), "\xE4\xB8\xAD\xF0\x9F\x98\x80\n\n"},
      {"referenced markup characters are text", wordParagraph("&#60;w:p&#x3E;kept"), "<w:p>kept\n\n"},
      {"a tab by reference", wordParagraph("a&#9;b"), "a\tb\n\n"},
      {"not references", wordParagraph("&#; &#x; &#12 &#xG1; &#X41; &#0; &#xD800; &#x110000; &#1114112;"),
       "&#; &#x; &#12 &#xG1; &#X41; &#0; &#xD800; &#x110000; &#1114112;\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.xml), c.text);
  }
}

// The 3000 paragraphs make about 140,000 bytes of XML, a conversion long enough for the sink to be
// called in both passes.
TEST_F(OfficeText, LongConversionShowsRawPiecesToItsSinkWithTheContext) {
  std::string xml;
  for (int i = 0; i < 3000; ++i) xml += wordParagraph("paragraph " + std::to_string(i));
  std::string pieces;
  // The lambda captures nothing, so it reaches the string only through the context pointer given
  // as the second member. It appends by length and doesn't rely on a terminator.
  const RawLineSink rawLines = {[](void* context, const char* text, int length) {
                                   static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
                                   return 0;
                                 },
                                 &pieces};
  std::string text = convert(xml, nullptr, &rawLines);
  EXPECT_EQ(text.substr(0, 13), "paragraph 0\n\n");
  // The measuring pass shows XML, the writing pass the text it wrote.
  EXPECT_NE(pieces.find("<w:p>"), std::string::npos);
  // The input holds no line ends at all, so this sequence can come only from converted text, not
  // from the XML.
  EXPECT_NE(pieces.find("\n\nparagraph "), std::string::npos);
  // Emptied first, so that anything found after a conversion without a sink would show that the
  // earlier sink was still in use.
  pieces.clear();
  (void)convert(xml);
  EXPECT_EQ(pieces, "");
}

// Each word is five characters with its blank, "w100 " to "w199 ", so the column reaches 60 after
// twelve words. The 100 words give eight breaks and leave four words, 20 characters, on the last
// line.
TEST_F(OfficeText, LongParagraphsWrapAtABlankAfterSixtyCharacters) {
  std::string words, expected;
  int column = 0;
  for (int i = 0; i < 100; ++i) {
    std::string word = "w" + std::to_string(100 + i) + " ";
    words += word;
    expected += word;
    column += static_cast<int>(word.size());
    // Tested only after a whole word and its blank were added: a break never cuts a word, and the
    // blank stays at the end of the line before it.
    if (column >= 60) {
      expected += "\n";
      column = 0;
    }
  }
  // The last line is short of 60 characters, so no wrap falls together with the two line ends that
  // close the paragraph.
  EXPECT_EQ(convert(wordParagraph(words)), expected + "\n\n");
}

TEST_F(OfficeText, SpreadsheetCellsShowSharedStringsAndValues) {
  // uniqueCount has to equal the number of "<si>" items, here three, or the conversion is refused.
  const char* shared =
      "<?xml version=\"1.0\"?><sst count=\"3\" uniqueCount=\"3\"><si><t>Name</t></si>"
      "<si><t xml:space=\"preserve\">Caf\xC3\xA9 &amp; Bar</t></si>"
      "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> part</t></r></si></sst>";
  // With t="s" the value is a zero-based index into the shared strings: 0 gives Name, 2 gives Bold
  // part. Without it the value is shown as it stands. Index 9 lies past the three items and gives
  // an empty cell, whose tab is still written.
  std::string sheet =
      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>42</v></c>"
      "<c r=\"C1\"><f>SUM(B1:B1)</f><v>42</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c t=\"s\"><v>9</v></c></row>"
      "</sheetData>";
  // A formatted item reaches from "<si>" to "</si>" and shows the text of all its runs.
  EXPECT_EQ(convert(sheet, shared), "Name\t42\t42\nCaf\xE9 & Bar\tBold part\t\n");
  // A sheet of a workbook without strings still leaves its formulas out: its formula would
  // otherwise run into the value ("A1*28").
  EXPECT_EQ(convert("<row><c><f>A1*2</f><v>8</v></c></row>", ""), "8\n");
}

TEST_F(OfficeText, FormattedSharedStringsShowTheirRunsText) {
  struct Case {
    const char* name;
    const char* item;
    const char* text;
  } cases[] = {
      // As a spreadsheet program writes a cell whose words have formats of their own.
      {"runs with their formats",
       "<si><r><rPr><b/><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/><family val=\"2\"/>"
       "<scheme val=\"minor\"/></rPr><t>Bold</t></r><r><rPr><i/><sz val=\"11\"/></rPr>"
       "<t xml:space=\"preserve\"> and italic</t></r></si>",
       "Bold and italic"},
      {"a run without format first", "<si><r><t>plain </t></r><r><rPr><u/></rPr><t>under</t></r></si>",
       "plain under"},
      {"blanks between the runs' markup are no text", "<si>\n  <r>\n    <t>a</t>\n  </r>\n  <r><t>b</t></r>\n</si>",
       "ab"},
      {"entities, references and code page letters in runs",
       "<si><r><t>R&amp;D &#8211; caf\xC3\xA9</t></r><r><t>&#x4E2D;</t></r></si>", "R&D - caf\xE9\xE4\xB8\xAD"},
      {"phonetic readings are left out", "<si><r><t>\xE6\xBC\xA2</t></r><rPh sb=\"0\" eb=\"1\"><t>\xE3\x81\x8B</t></rPh>"
       "<phoneticPr fontId=\"1\"/></si>", "\xE6\xBC\xA2"},
      {"an empty text element", "<si><t/></si>", ""},
      {"a plain item keeps its references", "<si><t>&#8220;x&#8221;</t></si>", "\"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One item and a count of 1, so the table is accepted and index 0 in the sheet below picks the
    // item under test.
    std::string shared = std::string("<sst uniqueCount=\"1\">") + c.item + "</sst>";
    // The sheet is a single row with a single cell, so the output is the item's text and one line
    // end. An empty item leaves just the line end.
    EXPECT_EQ(convert("<row><c t=\"s\"><v>0</v></c></row>", shared.c_str()), std::string(c.text) + "\n");
    EXPECT_EQ(takeMessages(), "");
  }
}

// Four items against a declared five: the whole sheet is refused, although its only cell asks for
// item 0, which exists. The warning gives the count found, the count declared and the part name
// that convert() passes.
TEST_F(OfficeText, SharedStringCountMustMatch) {
  const char* shared = "<sst uniqueCount=\"5\"><si><t>a</t></si><si><t>b</t></si><si><t>c</t></si><si><t>d</t></si></sst>";
  EXPECT_EQ(convert("<row><c t=\"s\"><v>0</v></c></row>", shared), "<none>");
  EXPECT_EQ(takeMessages(), "warn: unknown xls content (4/5): part.xml");
}

// Documents made by real writers at test time (vfs/tests/make_office_files.py, run by the
// vfs_office_files test into the folder KAVRIN_OFFICE_FILES names), read as the walk reads
// them: listed as a folder of parts, each part opened as text.
class RealOfficeFiles : public VfsTest {
protected:
  // The base SetUp must run first: it resets currentToolOptions and would undo the archiveLevel
  // set at the end.
  void SetUp() override {
    VfsTest::SetUp();
    const char* folder = std::getenv("KAVRIN_OFFICE_FILES");
    // Skipping in SetUp returns at once and keeps the test body from running, so no test sees an
    // empty filesFolder_.
    if (!folder) GTEST_SKIP() << "KAVRIN_OFFICE_FILES is not set: ctest makes the files first";
    filesFolder_ = folder;
    currentToolOptions.archiveLevel = 1;
  }

  std::string file(const char* name) const { return filesFolder_ + "\\" + name; }

  // The parts the document lists, below its name, joined by "|".
  std::string parts(const char* name) const {
    std::string container = file(name);
    Coi folder(container.c_str());
    // A failed open is returned as text, so the return code shows up in the failed comparison.
    if (int rc = folder.openDir()) return "rc " + std::to_string(rc);
    std::string all;
    while (Coi* entry = folder.nextEntry()) {
      // The name is copied into the result before this guard leaves scope at the end of the round.
      CoiAutoRelease release(entry, true);
      // Cutting off the container's name relies on each entry's name starting with it. What
      // remains begins with the two backslashes that part container and part.
      all += (all.empty() ? "" : "|") + std::string(entry->name()).substr(container.size());
    }
    folder.closeDir();
    return all;
  }

  std::string text(const char* name, const char* part) const {
    // Builds the same form of name that parts() lists: container, two backslashes, then the path
    // inside it.
    Coi entry((file(name) + "\\\\" + part).c_str());
    return readAllLines(entry);
  }

  std::string filesFolder_;  // where the files lie, relative to the working folder
};

TEST_F(RealOfficeFiles, AnUpperCaseDocumentListsItsTextPartOnly) {
  EXPECT_EQ(parts("D2.DOCX"), "\\\\word\\document.xml");
  // The line end behind the XML declaration is the part's first line.
  EXPECT_EQ(text("D2.DOCX", "word\\document.xml"), "\nUpper case name\n\nA\tB\n");
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(RealOfficeFiles, CharacterReferencesReadAsTheirCharacters) {
  // libxml2 wrote every character outside ASCII as a reference; the one the code page lacks
  // is its UTF-8 form, as it would be written out.
  EXPECT_EQ(text("refs.docx", "word\\document.xml"), "\n\"quoted\" it's caf\xE9 - \xE4\xB8\xAD\n\n");
  // openpyxl writes the accented letter of an inline string as a reference.
  EXPECT_EQ(text("book.xlsx", "xl\\worksheets\\sheet1.xml"), "Name\t42\t\nCaf\xE9\n");
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(RealOfficeFiles, AFormattedSharedStringShowsItsText) {
  // Only the container and the sheet are named here. Unlike in convert(), the test hands over no
  // shared strings.
  EXPECT_EQ(text("rich.xlsx", "xl\\worksheets\\sheet1.xml"), "Bold and plain - caf\xE9\t42\t\nCaf\xE9\n");
  EXPECT_EQ(takeMessages(), "");
}

TEST(OfficeParts, Selection) {
  // The container's extension decides which parts count: "docProps\core.xml" is taken from a pptx,
  // while a docx gives up only its document part here. A docb takes an .xml part under any of the
  // paths tried but no .rels, and a container without an extension yields nothing.
  struct Case {
    const char* container;
    const char* entry;
    bool taken;
  } cases[] = {
      {"d.docx", "word\\document.xml", true},
      {"d.docx", "word\\styles.xml", false},
      // Windows names ignore case: an upper-case extension is the same document.
      {"D2.DOCX", "word\\document.xml", true},
      {"D2.DOCX", "word\\styles.xml", false},
      {"D2.DOCX", "docProps\\app.xml", false},
      {"S.XlSx", "xl\\worksheets\\sheet1.xml", true},
      {"S.XlSx", "xl\\styles.xml", false},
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

// A "#" needs a digit, so "sheet.xml" fails. A "/" in the pattern matches either kind of slash and
// also the start of the name, which lets a bare "sharedStrings.xml" match. Letter case is ignored.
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
  // The tag name has to end where the pattern ends, at ">" or a blank. A mere prefix test would
  // take the paragraph properties "<w:pPr>" for a paragraph.
  EXPECT_TRUE(matchXmlTag("<w:p>", "<w:p"));
  EXPECT_TRUE(matchXmlTag("<w:p w:x=\"1\">", "<w:p"));
  EXPECT_FALSE(matchXmlTag("<w:pPr>", "<w:p"));
}

// A result of 0 means that the character has no form in the code page; in the conversion tests
// such characters keep their UTF-8 bytes. The ellipsis 0x2026 becomes one dot, not three.
TEST(OfficeParts, CharacterMapping) {
  struct Case {
    uint32_t code;
    unsigned char mapped;
  } cases[] = {
      {0x2010, '-'}, {0x2015, '-'}, {0x2016, '|'}, {0x2017, '_'}, {0x2019, '\''}, {0x201D, '"'},
      {0x2022, '*'}, {0x2026, '.'}, {'A', 'A'},   {0xE9, 0xE9},  {0x4E2D, 0},    {0x1F600, 0},
  };
  for (const Case& c : cases) {
    // The code is printed in decimal on a failure: 0x2010 appears as 8208.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(mapOfficeChar(c.code), c.mapped);
  }
}
}  // namespace
