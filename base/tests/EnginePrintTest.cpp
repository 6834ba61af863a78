// base/tests/EnginePrintTest.cpp - engine printers through the callback, tagged conversion,
// colour names and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ChainOutput.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/StringPipe.h"
#include "base/ToolOptions.h"

namespace {

// Checks what the engine printers deliver, with recordMessage as the message callback storing kind
// and text in the shared list received. Kind 1 is an error, 2 a warning and 3 a note. Other tests
// attach a StringPipe to chainOutput and read back the text with its attribute letters, or call
// the tag conversion and colour functions directly. Printers, options, colours and chain are
// global state, so the fixture resets them around a test.
struct Message {
  int kind;
  std::string text;
};
std::vector<Message> received;

int recordMessage(int kind, const char* text) {
  received.push_back({kind, text});
  return 0;
}

class EnginePrintTest : public ::testing::Test {
protected:
  // The state is cleared before the callback is set, so a test starts with an empty list and an
  // empty last error text.
  void SetUp() override {
    received.clear();
    resetEnginePrintState();
    currentToolOptions.reset();
    globalToolOptions.reset();
    colorSettings = ColorSettings{};
    engine.MessageCallback = recordMessage;
  }
  void TearDown() override {
    engine.MessageCallback = nullptr;
    currentToolOptions.reset();
    globalToolOptions.reset();
    colorSettings = ColorSettings{};
    // The tests point chainOutput.textOut at a StringPipe on their own stack. That pipe is gone by
    // the time this runs, so the pointer must not live on into the next test.
    chainOutput = ChainOutput{};
  }
};

TEST_F(EnginePrintTest, ErrorReachesCallbackWithoutLineEnd) {
  EXPECT_STREQ(lastErrorText(), "");
  // The text is formatted first and then cut at the first line end, so "second line" reaches
  // neither the callback nor lastErrorText().
  EXPECT_EQ(printError("cannot read: %s\nsecond line", "a.txt"), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind, 1);
  EXPECT_EQ(received[0].text, "cannot read: a.txt");
  EXPECT_STREQ(lastErrorText(), "cannot read: a.txt");
}

// A warning loses the "[nopre]" mark and the blank after it, while a note passes it on to the
// callback unchanged. The line end is removed from both.
TEST_F(EnginePrintTest, NopreHandling) {
  printWarning("[nopre] plain warning\n");
  printNote("[nopre] plain note\n");
  printWarning("with prefix");
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].kind, 2);
  EXPECT_EQ(received[0].text, "plain warning");
  EXPECT_EQ(received[1].kind, 3);
  EXPECT_EQ(received[1].text, "[nopre] plain note");
  EXPECT_EQ(received[2].text, "with prefix");
}

// A warning does not show up in lastErrorText() until an error has been printed; from then on a
// later warning replaces the error text. The order of the three calls is what the test is about.
TEST_F(EnginePrintTest, WarningSharesErrorBufferOnceAnErrorWasSeen) {
  printWarning("early warning");
  EXPECT_STREQ(lastErrorText(), "");
  printError("an error");
  printWarning("later warning");
  EXPECT_STREQ(lastErrorText(), "later warning");
}

// Muting an error also keeps it out of lastErrorText(), so a caller cannot read the text of a
// muted error there.
TEST_F(EnginePrintTest, MutedPrinters) {
  currentToolOptions.muteErrors = 1;
  currentToolOptions.muteWarnings = 1;
  currentToolOptions.muteNotes = 1;
  printError("e");
  printWarning("w");
  printNote("n");
  printErrorDetail("fwrite", "d");
  EXPECT_TRUE(received.empty());
  EXPECT_STREQ(lastErrorText(), "");
}

// The lines the chain collected, text and attribute line each.
std::vector<std::pair<std::string, std::string>> chainLines(const StringPipe& pipe) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (int i = 0; i < pipe.lineCount(); ++i) {
    const char* attributes = nullptr;
    const char* text = pipe.getEntry(i, 0, &attributes);
    // getEntry may leave either pointer null, and building a std::string from null is undefined,
    // so null becomes an empty string.
    lines.push_back({text ? text : "", attributes ? attributes : ""});
  }
  return lines;
}

TEST_F(EnginePrintTest, ErrorsToTextGoIntoTheChainOnly) {
  StringPipe collected;
  chainOutput.textOut = &collected;
  // With this option the error goes to the chain in place of the callback, gains the prefix
  // "error: " and is not kept as the last error.
  currentToolOptions.errorsToText = 1;
  printError("bad thing\nmore");
  EXPECT_TRUE(received.empty());
  auto lines = chainLines(collected);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "error: bad thing");
  // One attribute letter per character: "error: " has 7 and "bad thing" has 9, which makes 16.
  EXPECT_EQ(lines[0].second, std::string(16, 'e'));
  EXPECT_STREQ(lastErrorText(), "");
}

TEST_F(EnginePrintTest, WarnFileNameExplainsBadCharacters) {
  warnFileName("a\nb.txt", "[warn] odd name");
  // One call gives several messages: the text itself, the explanation and a dump in which the line
  // feed appears as {0A}. The "[warn]" mark turns the first message into a warning and is removed
  // from it.
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].kind, 2);
  EXPECT_EQ(received[0].text, "odd name");
  EXPECT_EQ(received[1].text, "filename contains CR or LF line end characters:");
  EXPECT_EQ(received[2].text, "  a{0A}b.txt");
  received.clear();
  // The literal is split because a hex escape takes as many hex digits as follow: "\x01b" would be
  // the single character 0x1B.
  warnFileName("a\x01" "b", "cannot open %s", "x");
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].kind, 1);
  EXPECT_EQ(received[1].text, "filename contains invalid characters. look for {nn} codes in the following dump:");
  received.clear();
  // A name without odd characters gives the message alone, with no explanation.
  warnFileName("clean.txt", "cannot open");
  EXPECT_EQ(received.size(), 1u);
}

struct Converted {
  std::string text;
  std::string attributes;
};

Converted convert(const char* input) {
  // One more than the room of 4096 passed on, for the terminating zero.
  char text[4097], attributes[4097];
  convertPrintTags(input, text, attributes, 4096);
  return {text, attributes};
}

// The conversion returns two strings of equal length, the text without tags and one attribute
// letter per character. "$Title\nbody" gives five h for the head line, then a blank for the line
// end and four for the body: the colour of a leading $ or # ends with its line. A doubled or
// escaped sign stands for itself.
TEST_F(EnginePrintTest, TagConversion) {
  struct Case {
    const char* name;
    const char* input;
    const char* text;
    const char* attributes;
  } cases[] = {
      {"head line", "$Title\nbody", "Title\nbody", "hhhhh     "},
      {"example line", "#ex\nx", "ex\nx", "xx  "},
      {"literal dollar and hash", "$$5 ##1", "$5 #1", "     "},
      {"bold red then default", "[RED]x[def]y", "xy", "R "},
      {"bright green any case", "[Green]g", "g", "G"},
      {"double brackets", "[[7]]", "[7]", "   "},
      {"exp", "<exp> word", "set word", "        "},
      {"file and def", "<file>f.txt<def> ok", "f.txt ok", "fffff   "},
      {"roles", "<hit>h<rep>r<err>e<warn>w<time>t<prefix>p<examp>x", "hrewtpx", "iaewtpx"},
      {"escaped angle", "\\<file>", "<file>", "      "},
      {"nocol stops tags", "<head>a<nocol><file>$", "a<file>$", "hhhhhhhh"},
      {"specials", "<not><run><wild><sla>", "!$*\\", "    "},
      {"escaped star", "\\*", "*", " "},
      {"cr and lf tags", "a[CR][LF]b", "a\r\nb", "    "},
      {"nofo removed", "a<nofo>b", "ab", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converted got = convert(c.input);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.attributes, c.attributes);
  }
}

TEST_F(EnginePrintTest, TagConversionStopsAtRoom) {
  // Text beyond the room is dropped, and both strings stop at the same length.
  std::string big(5000, 'z');
  Converted got = convert(big.c_str());
  EXPECT_EQ(got.text.size(), 4096u);
  EXPECT_EQ(got.attributes.size(), 4096u);
}

TEST_F(EnginePrintTest, PrintxGoesToCollectingChain) {
  StringPipe collected;
  chainOutput.textOut = &collected;
  printx("<head>%s<def>!", "Hi");
  EXPECT_EQ(collected.lineCount(), 0);  // the running command passes no text on
  // A textOut pipe alone is not enough: the same call above left it empty, and only with this flag
  // set is the text collected.
  chainOutput.nextGetsText = 1;
  printx("<head>%s<def>!", "Hi");
  auto lines = chainLines(collected);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "Hi!");
  EXPECT_EQ(lines[0].second, "hh ");
}

// A capital first letter selects the bright variant, as in "red" giving r and "Red" giving R. The
// second argument is the letter returned for an unknown name.
TEST_F(EnginePrintTest, ColorLetters) {
  struct Case {
    const char* name;
    char expected;
  } cases[] = {{"red", 'r'},   {"Red", 'R'},    {"def", ' '},  {"default", ' '}, {"White", 'V'},
               {"white", 'v'}, {"hit", 'i'},    {"rep", 'a'},  {"pre", 'p'},     {"time", 't'},
               {"ERR", 'e'},   {"magenta", 'm'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colorLetterOfName(c.name, '?'), c.expected);
  }
  // None of the names above may have caused a message; '?' as fallback would show an unknown one
  // as well.
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(colorLetterOfName("purple", 'q'), 'q');
  // A second unknown name returns its fallback too but is not reported again, so the count stays
  // at one.
  EXPECT_EQ(colorLetterOfName("orange", 'q'), 'q');
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "unsupported color name: purple (try \"zmt help color\")");

  EXPECT_EQ(colorOfLetter('r'), 2);
  EXPECT_EQ(colorOfLetter('R'), 3);
  EXPECT_EQ(colorOfLetter('h'), 5);
  EXPECT_EQ(colorOfLetter(' '), -1);
  EXPECT_EQ(colorOfLetter('z'), -1);
}

// The settings build on one another from call to call. "off" clears the colours, a theme switches
// them on again, and the third call changes only the entries it names. "nobold" and "bold" set
// both bold and bright.
TEST_F(EnginePrintTest, ColorConfig) {
  parseColorConfig("off");
  EXPECT_EQ(currentToolOptions.colors, 0);
  EXPECT_EQ(globalToolOptions.colorsAuto, 0);
  parseColorConfig("theme:white,nobold");
  EXPECT_EQ(colorSettings.head, 4);
  EXPECT_EQ(colorSettings.prefix, 8);
  EXPECT_EQ(colorSettings.bright, 0);
  EXPECT_EQ(colorSettings.bold, 0);
  EXPECT_EQ(currentToolOptions.colors, 1);
  parseColorConfig("head:9,traceexc:2,bold");
  EXPECT_EQ(colorSettings.head, 9);
  EXPECT_EQ(colorSettings.traceExclude, 2);
  EXPECT_EQ(colorSettings.bold, 1);
  EXPECT_EQ(colorSettings.bright, 1);
}

TEST_F(EnginePrintTest, SystemErrorText) {
  // The text starts with the code and a comma, stays within 90 characters and has no line feed, so
  // it fits into a one-line message.
  std::string text = systemErrorText(2);
  EXPECT_EQ(text.rfind("2,", 0), 0u) << text;
  EXPECT_LE(text.size(), 90u);
  EXPECT_EQ(text.find('\n'), std::string::npos);
}
}  // namespace
