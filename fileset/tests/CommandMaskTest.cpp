// fileset/tests/CommandMaskTest.cpp - command masks rendered for a file, and format-string
// escapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FilesetTestSupport.h"
#include "fileset/CommandMask.h"
#include "vfs/Coi.h"

namespace {
using CommandMask = FilesetTest;

// Tokens may start with # or $. The answer is 0 when a token was replaced and 1 when the mask came
// through without a replacement. In "#filename" the word "file" is matched first and "name" stays
// as plain text, giving "a.txtname".
TEST_F(CommandMask, RenderedForAFile) {
  struct Case {
    const char* name;
    const char* file;
    const char* mask;
    int strict;
    int answer;
    const char* out;
  } cases[] = {
      {"file and text", "sub\\a.txt", "#file.bak", 0, 0, "sub\\a.txt.bak"},
      {"path and base", "sub\\a.txt", "$path\\$base.bak", 0, 0, "sub\\a.bak"},
      {"quoted file", "sub\\a.txt", "#qfile", 0, 0, "\"sub\\a.txt\""},
      {"slash form", "sub\\a.txt", "#ufile", 0, 0, "sub/a.txt"},
      {"relfile and ext", "sub\\a.txt", "#relfile:#ext", 0, 0, "a.txt:txt"},
      {"a name at the top has the path .", "a.txt", "#path", 0, 0, "."},
      {"a leading dot is no extension", "sub\\.profile", "[#base][#ext]", 0, 0, "[.profile][]"},
      {"the first token word wins", "a.txt", "#filename", 0, 0, "a.txtname"},
      {"no token", "a.txt", "plain.txt", 0, 1, "plain.txt"},
      {"an unknown token is left", "a.txt", "#foo", 0, 1, "#foo"},
      {"an escaped placeholder under strict", "a.txt", "##file", 1, 1, "#file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before strict is set, because the reset also clears currentToolOptions.
    resetEngineState();
    currentToolOptions.strict = c.strict;
    Coi file(c.file);
    char out[kRenderedMaskSize];
    EXPECT_EQ(renderCommandMask(out, &file, c.mask, "", false), c.answer);
    EXPECT_STREQ(out, c.out);
  }
}

TEST_F(CommandMask, TokenErrors) {
  Coi file("a.txt");
  char out[kRenderedMaskSize];
  currentToolOptions.strict = 1;
  // The same "#foo" is left as it stands with answer 1 when strict is off; under strict it fails
  // with 10.
  EXPECT_EQ(renderCommandMask(out, &file, "#foo", "", false), 10);
  EXPECT_NE(takeMessages().find("error: unknown token in command mask: #foo"), std::string::npos);
  currentToolOptions.strict = 0;
  // The file has no reference name yet, so "#since" fails even with strict off.
  EXPECT_EQ(renderCommandMask(out, &file, "#since", "", false), 9);
  EXPECT_NE(takeMessages().find("error: missing reference name, cannot replace \"since\" token."),
            std::string::npos);
  // Before "-tomake" #targ is no token.
  EXPECT_EQ(renderCommandMask(out, &file, "#targ", "", false), 1);
  // From here on "#targ" counts as a token and is filled from the reference name, so the name has
  // to be set before rendering.
  optionSwitches.makeMaskGiven = true;
  ASSERT_EQ(file.setRefName("a.old"), 0);
  EXPECT_EQ(renderCommandMask(out, &file, "#targ", "", false), 0);
  EXPECT_STREQ(out, "a.old");
}

// A name with a blank is counted on each rendering, and quoting it through #qfile does not prevent
// that: the counter goes from 1 to 2.
TEST_F(CommandMask, NamesWithBlanksAreCounted) {
  Coi file("my file.txt");
  char out[kRenderedMaskSize];
  EXPECT_EQ(renderCommandMask(out, &file, "copy #file x", "", false), 0);
  EXPECT_EQ(currentToolOptions.blankNameCount, 1);
  EXPECT_EQ(currentToolOptions.nameHintBits, 1);
  EXPECT_EQ(renderCommandMask(out, &file, "copy #qfile x", "", false), 0);
  EXPECT_EQ(currentToolOptions.blankNameCount, 2);
}

// Escapes are decoded only when slashPatterns is set or flags has 2. The decimal form needs
// slashPatterns 2: "\d065" then gives byte 65, "A", while with 1 it stays literal and still
// answers 0.
TEST_F(CommandMask, FormatStrings) {
  struct Case {
    const char* name;
    const char* text;
    int slashPatterns;
    int flags;
    int answer;
    std::string out;
    const char* message;
  } cases[] = {
      {"escapes off", "a\\tb", 0, 0, 0, "a\\tb", ""},
      {"a TAB", "a\\tb", 1, 0, 0, "a\tb", ""},
      {"quote and backslash", "\\q\\\\", 1, 0, 0, "\"\\", ""},
      {"a hex byte", "\\x41", 1, 0, 0, "A", ""},
      {"hex 00 is refused", "\\x00", 1, 0, 9, "",
       "error: illegal value for \\xnn in format string. use 01 to FF, e.g. \\x09"},
      {"decimal only in strict mode", "\\d065", 1, 0, 0, "\\d065", ""},
      {"a decimal byte", "\\d065", 2, 0, 0, "A", ""},
      {"a comma with flags 1", "a\\,b", 1, 1, 0, "a,b", ""},
      {"decoding asked by flags", "\\n", 0, 2, 0, "\n", ""},
      {"an unknown escape with flags 2", "\\z", 0, 2, 9, "", "error: invalid slash pattern: \\z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngineState();
    currentToolOptions.slashPatterns = static_cast<uint8_t>(c.slashPatterns);
    char out[64] = {};
    EXPECT_EQ(parseFormatString(out, sizeof out, c.text, static_cast<int>(std::strlen(c.text)), c.flags),
              c.answer);
    // The output is compared only on success, so what the buffer holds after an error is left
    // open.
    if (c.answer == 0) {
      EXPECT_EQ(std::string(out), c.out);
    }
    EXPECT_EQ(takeMessages(), c.message);
  }
  // Eight characters and the end byte would fit into 12, yet the call is refused:
  // parseFormatString wants spare room beyond the plain length, so callers must size their buffers
  // generously.
  char small[12];
  EXPECT_EQ(parseFormatString(small, sizeof small, "abcdefgh", 8, 0), 9);
  EXPECT_EQ(takeMessages(), "error: format string too long: \"abcdefgh\"");
}
}  // namespace
