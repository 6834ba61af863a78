// base/tests/WildcardMatchTest.cpp - the wildcard matcher and the slash pattern decoders.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "EngineMessageTest.h"
#include "base/BitArray.h"
#include "base/SlashPatterns.h"
#include "base/WildcardMatch.h"

namespace {

using namespace matchflag;

// Checks the wildcard matcher, its single-character compare, the decoders of backslash escapes and
// a padded copy. Match rows go through runMatchCases; random cases are compared with a second,
// plainly written matcher in this file. A hit runs from the first to the last text character
// matched by something other than a star, so leading and trailing stars add nothing to it. The
// matcher takes its wildcard and slash switches from currentToolOptions, and the decoders report
// bad escapes as engine messages, which the tests collect with takeMessages.
struct MatchCase {
  const char* name;
  const char* text;
  const char* pattern;
  int flags;
  bool matched;
  int offset;  // when matched
  int length;
};

void runMatchCases(const MatchCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MatchCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // No hit can give -7, so a match that leaves an output unset shows up. After a refusal the
    // outputs are not looked at, and the zeros in those rows are only filler.
    int offset = -7, length = -7;
    EXPECT_EQ(matchstr(c.text, c.pattern, c.flags, &offset, &length), c.matched);
    if (c.matched) {
      EXPECT_EQ(offset, c.offset);
      EXPECT_EQ(length, c.length);
    }
  }
}

class MatchStr : public EngineMessageTest {};

// Without kAtStart the first part is searched for, as if a star stood before it. In the retry row,
// "a*c*" on "acxac" first matches offsets 0 and 1, which do not reach the end; the next attempt
// begins at 1 and finds offsets 3 and 4, so the hit is 3 with length 2.
TEST_F(MatchStr, WildcardsAndAnchors) {
  const MatchCase cases[] = {
      {"star spans the middle", "xabyc", "a*c", 0, true, 1, 4},
      {"question needs a character", "ac", "a?c", 0, false, 0, 0},
      {"question never matches the end", "ab", "ab?", 0, false, 0, 0},
      {"question matches one", "xabc", "a?c", 0, true, 1, 3},
      {"trailing star alone", "a", "a*", 0, true, 0, 1},
      {"trailing star behind a hit", "xab", "a*", 0, true, 1, 1},
      {"star alone matches nothing", "abc", "*", 0, false, 0, 0},
      {"stars alone match nothing", "abc", "***", 0, false, 0, 0},
      {"empty pattern", "abc", "", 0, false, 0, 0},
      {"leading star", "xxabc", "*bc", 0, true, 3, 2},
      {"consecutive stars count as one", "abXYc", "ab**c", 0, true, 0, 5},
      {"case folded", "xABYC", "a*c", 0, true, 1, 4},
      {"case-sensitive refuses", "xABYC", "a*c", kCaseSensitive, false, 0, 0},
      {"at start refuses a later hit", "xabc", "a*c", kAtStart, false, 0, 0},
      {"at start accepts", "abxc", "a*c", kAtStart, true, 0, 4},
      {"at end", "xabcc", "a*c", kAtEnd, true, 1, 4},
      {"at end refuses", "xabcd", "a*c", kAtEnd, false, 0, 0},
      {"part needs its whole length", "axbac", "a?c", 0, false, 0, 0},
      {"rejected attempt retried behind its first hit", "acxac", "a*c*", kAtEnd, true, 3, 2},
      {"part missing", "abc", "a*z", 0, false, 0, 0},
      {"text used up, only stars left", "abc", "a*c**", 0, true, 0, 3},
      {"text used up, more left", "abc", "a*c*d", 0, false, 0, 0},
  };
  runMatchCases(cases, std::size(cases));
}

// The end anchor compares the tail instead of taking the first find, so "b" in "bab" is reported
// at 2 and not at 0. With both anchors the lengths must be equal too.
TEST_F(MatchStr, WithoutWildcards) {
  const MatchCase cases[] = {
      {"plain find", "one two", "two", 0, true, 4, 3},
      {"plain find ignores case", "one TWO", "two", 0, true, 4, 3},
      {"plain case-sensitive", "one TWO", "two", kCaseSensitive, false, 0, 0},
      {"at end takes the tail", "bab", "b", kAtEnd, true, 2, 1},
      {"at start and end need equality", "bb", "b", kAtStart | kAtEnd, false, 0, 0},
      {"at start and end equal", "Bb", "bB", kAtStart | kAtEnd, true, 0, 2},
      {"at start only at offset 0", "ab", "b", kAtStart, false, 0, 0},
      {"pattern longer than text", "b", "bb", kAtEnd, false, 0, 0},
  };
  runMatchCases(cases, std::size(cases));
  currentToolOptions.wildcards = 0;
  const MatchCase literal[] = {
      {"star is literal with wildcards off", "xa*c", "a*c", 0, true, 1, 3},
      {"star does not span with wildcards off", "xabyc", "a*c", 0, false, 0, 0},
  };
  runMatchCases(literal, std::size(literal));
}

// An escaped "?" or "*" stands only for itself. Offset and length count text characters, not
// pattern characters: "\x41" is four characters long in the pattern but gives a hit of length 1.
TEST_F(MatchStr, SlashEscapesCompareExactly) {
  currentToolOptions.slashPatterns = 1;
  const MatchCase cases[] = {
      {"escaped question matches a question mark", "a?c", "a\\?c", 0, true, 0, 3},
      {"escaped question refuses another character", "abc", "a\\?c", 0, false, 0, 0},
      {"escaped star matches a star", "xa*c", "a\\*c", 0, true, 1, 3},
      {"escaped star does not span", "abbc", "a\\*c", 0, false, 0, 0},
      {"tab escape", "a\tb", "a\\tb", 0, true, 0, 3},
      {"hex escape", "xAy", "\\x41", 0, true, 1, 1},
      {"quote escape behind a star", "say \"hi\"", "*\\qhi\\q", 0, true, 4, 4},
      {"double backslash", "a\\b", "a\\\\b", 0, true, 0, 3},
  };
  runMatchCases(cases, std::size(cases));
  // With the switch off the question mark is a wildcard again and the backslash has to occur in
  // the text, which makes the hit four characters long.
  currentToolOptions.slashPatterns = 0;
  const MatchCase off[] = {{"without slash escapes the backslash is a character", "a\\?c", "a\\?c", 0, true, 0, 4}};
  runMatchCases(off, std::size(off));
}

// A part whose first occurrence does not end at the text's end must still be found at the end.
TEST_F(MatchStr, EndAnchorFindsTheLastPartAtTheEnd) {
  // In the first row ".txt" stands at 3 and at 7; the text has 11 characters, so the anchored part
  // belongs at 11 - 4 = 7 and the hit covers all 11. In the last row the tail is ".bak", and the
  // earlier ".txt" must not count.
  const MatchCase cases[] = {
      {"first occurrence earlier", "abc.txt.txt", "abc*.txt", kAtEnd, true, 0, 11},
      {"single part at end", "acxc", "a*c", kAtEnd, true, 0, 4},
      {"part only earlier", "abc.txt.bak", "abc*.txt", kAtEnd, false, 0, 0},
  };
  runMatchCases(cases, std::size(cases));
}

// The part is longer than the 500 characters that referenceMatch below takes as one piece. The
// characters beyond such a piece must follow directly, so the hit starts behind the "x" and has
// 700 + 1 characters.
TEST_F(MatchStr, LongPartsGoOnAsSingleCharacters) {
  std::string part(700, 'k');
  std::string text = "x" + part + "y";
  int offset = 0, length = 0;
  EXPECT_TRUE(matchstr(text.c_str(), ("*" + part + "y").c_str(), 0, &offset, &length));
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(length, 701);
  // Only the very last character differs, which shows that the characters beyond the first piece
  // are really compared.
  EXPECT_FALSE(matchstr(text.c_str(), ("*" + part + "z").c_str(), 0, &offset, &length));
}

// The matcher read straight from its rules, one full attempt per start, nothing remembered:
// patterns of plain characters, "?" and "*" only (no escapes).
struct ReferenceHit {
  bool matched = false;
  int offset = 0;
  int length = 0;
};

// Makes one attempt per start, from left to right. Within an attempt, star tells whether the next
// part may be searched for or has to stand right at position.
ReferenceHit referenceMatch(const std::string& text, const std::string& pattern, int flags) {
  const int n = static_cast<int>(text.size()), m = static_cast<int>(pattern.size());
  const bool caseSensitive = (flags & kCaseSensitive) != 0;
  // The casts keep tolower within its valid range, as a plain char may be negative.
  auto same = [&](char t, char p) {
    if (p == '?' || t == p) return true;
    return !caseSensitive && std::tolower(static_cast<unsigned char>(t)) == std::tolower(static_cast<unsigned char>(p));
  };
  // Compares pattern characters i to j - 1 with the text from at on. A part that would pass the
  // end is refused first, which keeps the index into text in range.
  auto partAt = [&](int at, int i, int j) {
    if (at < 0 || at + (j - i) > n) return false;
    for (int k = i; k < j; ++k)
      if (!same(text[at + k - i], pattern[k])) return false;
    return true;
  };
  // first and last are the offsets of the first and last matched characters. They keep their
  // values when the attempt fails, because the restart below depends on first.
  auto attempt = [&](int start, int* first, int* last) {
    bool star = (flags & kAtStart) == 0;
    int position = start, i = 0;
    for (;;) {
      while (i < m && pattern[i] == '*') {
        star = true;
        ++i;
      }
      // The pattern is used up, which is a match even with text left over; the end anchor is
      // tested by the caller.
      if (i == m) return true;
      if (star) {
        // A part ends at the next star or after 500 characters. What follows a full piece finds
        // star cleared and is compared character by character.
        int j = i;
        while (j < m && pattern[j] != '*' && j - i < 500) ++j;
        int at = -1;
        // The last part under an end anchor is tried at the tail alone, since the leftmost
        // occurrence may lie too early. The tail must not begin before position, or it would
        // overlap characters already matched.
        if (j == m && (flags & kAtEnd)) {
          if (n - (j - i) >= position && partAt(n - (j - i), i, j)) at = n - (j - i);
        } else {
          // Elsewhere the leftmost occurrence is taken, which leaves the most text for the parts
          // behind it.
          for (int k = position; k + (j - i) <= n && at < 0; ++k)
            if (partAt(k, i, j)) at = k;
        }
        if (at < 0) return false;
        if (*first < 0) *first = at;
        *last = at + (j - i) - 1;
        position = at + (j - i);
        i = j;
        star = false;
        // With the text used up only stars may remain; a letter or "?" would need one more
        // character.
        if (position >= n) {
          for (; i < m; ++i)
            if (pattern[i] != '*') return false;
          return true;
        }
        continue;
      }
      // Reached only without a star in front, so the character must match right here or the
      // attempt fails.
      if (position >= n || !same(text[position], pattern[i])) return false;
      if (*first < 0) *first = position;
      *last = position++;
      ++i;
    }
  };
  for (int start = 0;;) {
    int first = -1, last = -1;
    bool matched = attempt(start, &first, &last);
    // A pattern of stars alone matches no character, leaves first at -1 and counts as no match.
    // Under the end anchor an attempt that stops before the last character is rejected and may be
    // retried.
    if (matched && first >= 0 && (!(flags & kAtEnd) || last == n - 1)) return {true, first, last - first + 1};
    // If not even the first part was found, a later start cannot find it either. Otherwise the
    // next attempt begins one behind the first hit, as any start before that would find the same
    // hit again.
    if (first < 0 || (flags & kAtStart) || first + 1 >= n) return {};
    start = first + 1;
  }
}

// Random texts and patterns, short ones and long ones with many restarts, all four anchors and
// both cases: the matcher answers as the plain reading of its rules does.
TEST_F(MatchStr, AgreesWithTheReferenceOnRandomCases) {
  struct Case {
    const char* name;
    int runs;
    int maxText;
    int maxPattern;
    const char* textChars;
    const char* patternChars;
  } cases[] = {
      {"short", 20000, 12, 8, "abAc", "ab?*A"},
      {"long texts, few letters", 2000, 300, 10, "aab", "ab?**"},
      {"long parts", 1000, 200, 40, "ab", "aab?*"},
  };
  // The fixed seed and the local generator give the same cases in each run, so a disagreement can
  // be repeated.
  unsigned seed = 2024;
  auto next = [&seed](int below) {
    // The lowest bits of such a generator repeat after very few steps, so the shift drops eight of
    // them before the remainder is taken.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(below));
  };
  const int kFlags[] = {0, kCaseSensitive, kAtStart, kAtEnd, kAtStart | kAtEnd, kAtEnd | kCaseSensitive};
  for (const Case& c : cases) {
    int textChars = static_cast<int>(std::strlen(c.textChars));
    int patternChars = static_cast<int>(std::strlen(c.patternChars));
    for (int run = 0; run < c.runs; ++run) {
      std::string text, pattern;
      // The length is drawn once, from 0 to maxText, so empty texts occur; a pattern has at least
      // one character.
      for (int k = next(c.maxText + 1); k > 0; --k) text += c.textChars[next(textChars)];
      for (int k = 1 + next(c.maxPattern); k > 0; --k) pattern += c.patternChars[next(patternChars)];
      // A pattern that came out without a wildcard gets one star at a random place, from before
      // its first character to behind its last, so each case has a wildcard to work on.
      if (pattern.find_first_of("*?") == std::string::npos) pattern.insert(static_cast<size_t>(next(static_cast<int>(pattern.size()) + 1)), "*");
      int flags = kFlags[next(static_cast<int>(std::size(kFlags)))];
      ReferenceHit expected = referenceMatch(text, pattern, flags);
      int offset = -7, length = -7;
      bool matched = matchstr(text.c_str(), pattern.c_str(), flags, &offset, &length);
      SCOPED_TRACE(testing::Message() << c.name << ": text \"" << text << "\" pattern \"" << pattern
                                      << "\" flags " << flags);
      // ASSERT ends the test at the first disagreement, as up to 23000 runs could otherwise report
      // the same cause.
      ASSERT_EQ(matched, expected.matched);
      if (matched) {
        ASSERT_EQ(offset, expected.offset);
        ASSERT_EQ(length, expected.length);
      }
    }
  }
}

// Two threads matching at once each get their own part buffers.
TEST_F(MatchStr, ThreadsDoNotShareBuffers) {
  // Each thread adds to a counter of its own, so no lock is needed, and the checks stay in the
  // main thread. Mixed-up part buffers would show as a missing match or a wrong offset.
  auto worker = [](const char* text, const char* pattern, int expectedOffset, int* failures) {
    for (int i = 0; i < 3000; ++i) {
      int offset = -1, length = 0;
      if (!matchstr(text, pattern, 0, &offset, &length) || offset != expectedOffset) ++*failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(worker, "....alpha-one....omega", "alpha*omega", 4, &failuresA);
  std::thread b(worker, "..beta-two..gamma", "beta*gamma", 2, &failuresB);
  // The counters may be read only after both joins.
  a.join();
  b.join();
  EXPECT_EQ(failuresA, 0);
  EXPECT_EQ(failuresB, 0);
}

// The arguments are the text character, the pattern character, case-sensitive and exact. With
// exact set, "?" is no wildcard and matches only a question mark, which is what an escaped one
// needs.
TEST(MatchChar, QuestionExactAndCase) {
  EXPECT_TRUE(matchChar('z', '?', false, false));
  EXPECT_FALSE(matchChar('z', '?', false, true));
  EXPECT_TRUE(matchChar('?', '?', false, true));
  EXPECT_TRUE(matchChar('A', 'a', false, false));
  EXPECT_FALSE(matchChar('A', 'a', true, false));
}

class SlashPatterns : public EngineMessageTest {};

// Status 0 means decoded and 9 refused with a message; after a refusal the buffer is not compared.
struct DecodeCase {
  const char* name;
  std::string input;
  bool strict;
  int status;
  std::string output;     // when 0
  const char* messages;   // caught engine messages
};

// Hex escapes take two digits and decimal ones three, up to 255. Strict decoding refuses
// incomplete and undefined escapes, but keeps a single backslash at the very end. Lenient decoding
// leaves unknown escapes and the decimal form as they are and still decodes hex.
TEST_F(SlashPatterns, DecodeInPlace) {
  const DecodeCase cases[] = {
      {"plain text", "abc", true, 0, "abc", ""},
      {"blank, backslash, tab, lf, cr, quote", "\\ \\\\\\t\\n\\r\\q", true, 0, " \\\t\n\r\"", ""},
      {"hex byte", "a\\x41b", true, 0, "aAb", ""},
      {"hex zero byte", "\\x00z", true, 0, std::string("\0z", 2), ""},
      {"decimal byte", "\\d065", true, 0, "A", ""},
      {"trailing backslash stays", "ab\\", true, 0, "ab\\", ""},
      {"incomplete hex", "ab\\x4", true, 9, "",
       "error: incomplete hex slash pattern: \\x4    (use \\\\x4  instead?)"},
      {"wrong hex", "\\xg1", true, 9, "", "error: wrong hex slash pattern: \\xg1   (use \\\\xg1 instead?)"},
      {"incomplete decimal", "\\d06", true, 9, "",
       "error: incomplete decimal slash pattern: \\d06   (use \\\\d06 instead?)"},
      {"decimal above 255", "\\d256", true, 9, "",
       "error: wrong decimal slash pattern: \\d25   (use \\\\d25 instead?)"},
      {"undefined escape", "a\\kb", true, 9, "", "error: undefined slash pattern: \\k   (use \\\\k instead)"},
      {"lenient keeps unknown escapes", "a\\kb\\d065", false, 0, "a\\kb\\d065", ""},
      {"lenient still decodes hex", "\\x41", false, 0, "A", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoding writes over its input, which works because an escape is longer than the byte it
    // stands for. The length comes back shortened and must be used for the result, since "\x00z"
    // decodes to two bytes of which the first is zero.
    std::string buffer = c.input + '\0';
    int length = static_cast<int>(c.input.size());
    EXPECT_EQ(decodeSlashPatterns(&buffer[0], &length, c.strict, false, nullptr), c.status);
    if (c.status == 0) {
      EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(length)), c.output);
    }
    // Checked for each row, so a successful decode must also have reported nothing.
    EXPECT_EQ(takeMessages(), c.messages);
  }
}

// One bit per decoded byte tells which bytes were written as hex or decimal escapes. The text
// becomes a, A, tab, b, B, and only offsets 1 and 4 are marked; the tab escape is not.
TEST_F(SlashPatterns, BitsMarkTheByteEscapes) {
  std::string buffer = "a\\x41\\tb\\d066";
  int length = static_cast<int>(buffer.size());
  unsigned char* bits = nullptr;
  ASSERT_EQ(decodeSlashPatterns(&buffer[0], &length, true, false, &bits), 0);
  ASSERT_EQ(std::string(buffer.c_str()), "aA\tbB");
  ASSERT_NE(bits, nullptr);
  std::string marked;
  for (int i = 0; i < length; ++i) marked += testBit(bits, i) ? '1' : '0';
  EXPECT_EQ(marked, "01001");
  // The array belongs to the caller and is released with free.
  std::free(bits);

  buffer = "a\\tb";
  length = static_cast<int>(buffer.size());
  // Starts from a value that is not null, so the check below proves that the function itself sets
  // the pointer.
  bits = reinterpret_cast<unsigned char*>(1);
  ASSERT_EQ(decodeSlashPatterns(&buffer[0], &length, true, false, &bits), 0);
  EXPECT_EQ(bits, nullptr);  // no byte escape, no array
  buffer = "\\x41";
  length = 4;
  ASSERT_EQ(decodeSlashPatterns(&buffer[0], &length, true, true, &bits), 0);
  EXPECT_EQ(bits, nullptr);  // no-mark
}

TEST_F(SlashPatterns, DecodeOptFollowsTheSwitch) {
  std::string buffer = "\\d065";
  int length = 5;
  ASSERT_EQ(decodeSlashPatternsOpt(&buffer[0], &length, nullptr), 0);
  EXPECT_EQ(length, 5);  // off: unchanged
  // With 2 the decimal escape is decoded, which lenient decoding would have left in place.
  currentToolOptions.slashPatterns = 2;
  ASSERT_EQ(decodeSlashPatternsOpt(&buffer[0], &length, nullptr), 0);
  EXPECT_EQ(std::string(buffer.c_str()), "A");
}

// Returns the decoded length, or -1 after reporting a bad escape. Flag 2 adds the escaped plus
// sign, which is otherwise undefined.
TEST_F(SlashPatterns, DecodeToTarget) {
  struct Case {
    const char* name;
    const char* input;
    int flags;
    int result;
    const char* output;
    const char* messages;
  } cases[] = {
      {"escapes", "a\\tb\\d066\\x43\\q", 0, 6, "a\tbBC\"", ""},
      {"flag 2 drops the backslash before plus", "a\\+b", 2, 3, "a+b", ""},
      {"plus is undefined without flag 2", "a\\+b", 0, -1, "",
       "error: undefined slash pattern: \\+   (use \\\\\\+ instead?)"},
      {"incomplete dec", "\\d1", 0, -1, "", "error: incomplete dec slash pattern: \\d1     (use \\\\d1   instead?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char target[100];
    EXPECT_EQ(decodeSlashPatternsTo(c.input, static_cast<int>(std::strlen(c.input)), target, sizeof target, c.flags),
              c.result);
    if (c.result >= 0) {
      EXPECT_EQ(std::string(target, static_cast<size_t>(c.result)), c.output);
    }
    EXPECT_EQ(takeMessages(), c.messages);
  }
  // A further character is taken only while at least 10 bytes are free: with 12 bytes the room is
  // 12, 11 and 10 for the first three and 9 for the fourth. A short target thus cuts the result
  // without giving -1.
  char small[12];
  EXPECT_EQ(decodeSlashPatternsTo("abcdefgh", 8, small, sizeof small, 0), 3);  // stops below 10 characters of room
}

// The first argument is the width: shorter text is filled up with blanks and longer text is cut to
// it. The target size is the harder limit, so width 20 in 10 bytes gives "ab", seven blanks and
// the terminator.
TEST(CopyPadded, PadsAndBounds) {
  char target[10];
  EXPECT_STREQ(copyPadded(4, "\\x4", 3, target, sizeof target), "\\x4 ");
  EXPECT_STREQ(copyPadded(4, "abcdef", 6, target, sizeof target), "abcd");
  EXPECT_STREQ(copyPadded(20, "ab", 2, target, sizeof target), "ab       ");
}

}  // namespace
