// search/tests/FoldTableTest.cpp - code page groups, signatures and fold tables.
#include <gtest/gtest.h>

#include <string>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"

namespace {

// Index of the one set bit, or -1 for zero and for several bits at once: 0x100 gives 8, 0x300
// gives -1. Equality with an expected index therefore also proves that only one bit is set.
int bitOf(uint32_t signature) {
  for (int b = 0; b < 32; ++b) {
    if (signature == (1u << b)) return b;
  }
  return -1;
}

// The text is taken by value, so foldString rewrites this copy in place and the caller's input
// stays as it was.
std::string folded(const FoldTable& t, std::string text) {
  foldString(t, text.data());
  return text;
}

class CodePageTest : public ::testing::Test {
protected:
  void SetUp() override { clearMessageLog(); }
  // codePage is global and outlives the test; without this, the page selected last would leak into
  // later tests.
  void TearDown() override { codePage.select(1252); }
};

TEST_F(CodePageTest, SelectLogsTheChoice) {
  codePage.select(1252);
  EXPECT_STREQ(messageLogLine(0), "using codepage 1252 (western europe)");
  codePage.select(1250);
  EXPECT_STREQ(messageLogLine(0), "using codepage 1250 (central europe)");
  EXPECT_EQ(codePage.groupTable(), kCentralEuropeanGroups);
  // An unsupported page logs two lines. Index 0 is the newest, so the sentence starts at index 1
  // and ends at index 0.
  codePage.select(437);
  EXPECT_STREQ(messageLogLine(1), "accent insensitive search may not work");
  EXPECT_STREQ(messageLogLine(0), "because codepage 437 is not supported.");
  EXPECT_EQ(codePage.groupTable(), kWesternGroups);
  EXPECT_EQ(codePage.displayName, nullptr);
}

TEST_F(CodePageTest, SignatureBits) {
  struct Case {
    int page;
    unsigned char c;
    int bit;
  } cases[] = {
      {1252, 0xE4, 8},  {1252, 'A', 8},   {1252, 'a', 8},   {1252, 'b', 9},   {1252, 'z', 9},
      {1252, 0x9E, 9},  {1252, 0xE8, 12}, {1250, 0xE8, 10}, {1250, 0xB9, 8},  {1252, 0xDF, 25},
      {1250, 0xDF, 25}, {1252, 0, 25},    {1252, '\\', 31}, {1252, ',', 31},  {1252, 0x93, 30},
  };
  // The page decides the group: 0xE8 is an accented e in 1252 (bit 12) but a c with caron in 1250
  // (bit 10). Different letters may share a bit, as b and z share bit 9.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " " << std::hex << int(c.c));
    codePage.select(c.page);
    EXPECT_EQ(bitOf(codePage.signatureBits[c.c]), c.bit);
  }
}

TEST_F(CodePageTest, EveryCharacterButTheAsteriskHasOneBitAbove7) {
  for (int page : {1252, 1250, 437}) {
    codePage.select(page);
    for (int c = 0; c < 256; ++c) {
      SCOPED_TRACE(c);
      int bit = bitOf(codePage.signatureBits[c]);
      if (c == '*') {
        EXPECT_EQ(codePage.signatureBits[c], 0u);
      } else {
        // bitOf gives -1 for no bit and for several, so this check covers the count as well as the
        // range.
        EXPECT_GE(bit, 8);
      }
    }
  }
}

TEST_F(CodePageTest, TextSignatures) {
  codePage.select(1252);
  EXPECT_EQ(textSignature(""), 0u);
  EXPECT_EQ(textSignature("*"), 0u);
  EXPECT_EQ(textSignature("ab"), (1u << 8) | (1u << 9));
  // Folding keeps the signature: base, other case and accented forms share a bit.
  EXPECT_EQ(textSignature("\xC4rger"), textSignature("arger"));
  // The sharp s folds to "s" and carries the s group's bit, so the prefilter of a folded "s"
  // keeps lines that hold only the sharp s.
  EXPECT_EQ(textSignature("\xDF"), textSignature("s"));
}

TEST_F(CodePageTest, FoldTables) {
  codePage.select(1252);
  FoldTable none, caseOnly, all, accentOnly;
  // The flags tell what stays significant, so false folds: all false folds case, accents and
  // punctuation, all true maps each byte to itself.
  buildFoldTable(none, false, false, false);
  makeCaseFoldTable(caseOnly);
  buildFoldTable(all, true, true, true);
  buildFoldTable(accentOnly, true, false, true);
  struct Case {
    const char* name;
    const FoldTable& table;
    const char* input;
    const char* expected;
  } cases[] = {
      {"all folded: case, accents", none, "\xC4\xE4" "Aa", "aaaa"},
      {"all folded: punctuation", none, "\\,\x93'", "/.\"\""},
      {"all folded: sharp s", none, "\xDF", "s"},
      {"case only: capital accent", caseOnly, "\xC9", "\xE9"},
      {"case only: accent stays", caseOnly, "\xE9\\", "\xE9\\"},
      {"accents folded, case kept", accentOnly, "\xC4\xE4", "Aa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folded(c.table, c.input), c.expected);
  }
  for (int ch = 0; ch < 256; ++ch) EXPECT_EQ(all.map[ch], ch);
  EXPECT_EQ(none.map[0], 0);
}

TEST_F(CodePageTest, CentralEuropeanFolding) {
  codePage.select(1250);
  FoldTable none;
  buildFoldTable(none, false, false, false);
  // Under 1250 these bytes are c with caron and l with stroke, in both cases. The table must be
  // built after the page is selected.
  EXPECT_EQ(folded(none, "\xE8\xC8\xB3\xA3"), "ccll");
}

TEST(GermanCaseTable, BuiltBeforeMain) {
  EXPECT_EQ(codePage.germanCaseTable.map['A'], 'a');
  EXPECT_EQ(codePage.germanCaseTable.map[0xC4], 0xE4);
  // This table lowers the umlaut 0xC4 but leaves the accented capital 0xC9 alone, whereas
  // makeCaseFoldTable maps 0xC9 to 0xE9.
  EXPECT_EQ(codePage.germanCaseTable.map[0xC9], 0xC9);
  EXPECT_EQ(codePage.germanCaseTable.map['a'], 'a');
}

TEST(CodePageUnselected, WesternGroupsAndReportAfterStartup) {
  CodePage fresh;
  clearMessageLog();
  EXPECT_EQ(fresh.groupTable(), kWesternGroups);
  EXPECT_STREQ(messageLogLine(0), "");
  // The fallback to the western groups is silent during startup and logged afterwards. The flag is
  // global, so the test sets it back at the end.
  engine.startupComplete = true;
  EXPECT_EQ(fresh.groupTable(), kWesternGroups);
  EXPECT_STREQ(messageLogLine(0), "[error] error: internal #2183101");
  engine.startupComplete = false;
}
}  // namespace
