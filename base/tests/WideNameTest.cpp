// base/tests/WideNameTest.cpp - file names in their 8-bit and wide forms, by file-name mode.
#include <string>

#include "CharsetFixture.h"
#include "base/WideName.h"

namespace {

// Checks a holder that takes a file name in its 8-bit or wide form and gives the other form by the
// mode set in currentToolOptions. A test selects the mode, hands in the name with fromNarrow or
// fromWide, asks for the other form and looks at failed. A name that cannot be converted or is too
// long gives a null pointer and sets failed. The mode is shared state outside the holder, so it
// has to be selected before the name is given.
enum class Mode { none, utf8, escape, ansi };

class WideNameTest : public CharsetFixture {
protected:
  // Writes all three switches each time, so the mode of the row before cannot stay on beside the
  // new one.
  static void selectMode(Mode mode) {
    currentToolOptions.utf8Names = mode == Mode::utf8;
    currentToolOptions.wideNames = mode == Mode::escape;
    currentToolOptions.ansiWideNames = mode == Mode::ansi;
  }
};

// An escape is four hex digits in angle brackets and gives one unit; a malformed one is kept as
// text. A code above 0xFFFF becomes two units: for 0x1F600, 0xF600 remains after taking off
// 0x10000, its upper ten bits 0x3D give D83D and its lower ten 0x200 give DE00.
TEST_F(WideNameTest, NarrowToWide) {
  struct Case {
    const char* name;
    Mode mode;
    const char* narrow;
    const wchar_t* wide;  // none: refused
  } cases[] = {
      {"utf-8 umlaut", Mode::utf8, "\xC3\xA4.txt", L"\u00E4.txt"},
      {"utf-8 beyond the basic plane", Mode::utf8, "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
      {"utf-8 mode refuses latin-1 bytes", Mode::utf8, "\xE4.txt", nullptr},
      {"escape sequence", Mode::escape, "<20AC>x", L"\u20ACx"},
      {"escape with small hex digits", Mode::escape, "<20ac>", L"\u20AC"},
      {"broken escape stays bytes", Mode::escape, "<20G0>\xE4", L"<20G0>\u00E4"},
      {"escape cut at the end", Mode::escape, "<20A", L"<20A"},
      {"ansi page", Mode::ansi, "\xE4\x80", L"\u00E4\u20AC"},
      {"no mode gives an empty form", Mode::none, "abc", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectMode(c.mode);
    WideName name;
    name.fromNarrow(c.narrow);
    const wchar_t* wide = name.wide();
    // Null means refused; the empty string that Mode::none gives is a result and does not set
    // failed.
    if (!c.wide) {
      EXPECT_EQ(wide, nullptr);
      EXPECT_TRUE(name.failed());
    } else {
      ASSERT_NE(wide, nullptr);
      EXPECT_EQ(std::wstring(wide), std::wstring(c.wide));
      EXPECT_FALSE(name.failed());
      EXPECT_STREQ(name.narrow(), c.narrow);  // the given form is returned unchanged
    }
  }
}

// The escape mode writes the euro sign as an escape, although the ansi mode finds it in the page
// as 0x80, while U+00E4 stays one byte in both. The literal with the lone surrogate is split
// because the hex escape would otherwise take in the following b.
TEST_F(WideNameTest, WideToNarrow) {
  struct Case {
    const char* name;
    Mode mode;
    const wchar_t* wide;
    const char* narrow;  // none: refused
  } cases[] = {
      {"utf-8", Mode::utf8, L"\u00E4\u20AC.txt", "\xC3\xA4\xE2\x82\xAC.txt"},
      {"utf-8 surrogate pair", Mode::utf8, L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"utf-8 lone surrogate refused", Mode::utf8, L"a\xD83D" L"b", nullptr},
      {"escape", Mode::escape, L"\u20ACx\u00E4", "<20AC>x\xE4"},
      {"ansi", Mode::ansi, L"\u00E4\u20AC", "\xE4\x80"},
      {"ansi without a form refused", Mode::ansi, L"\u0416.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectMode(c.mode);
    WideName name;
    name.fromWide(c.wide);
    const char* narrow = name.narrow();
    if (!c.narrow) {
      EXPECT_EQ(narrow, nullptr);
      EXPECT_TRUE(name.failed());
    } else {
      ASSERT_NE(narrow, nullptr);
      EXPECT_EQ(bytes(narrow), bytes(c.narrow));
      EXPECT_FALSE(name.failed());
    }
  }
}

// The seven bytes become two wide units and come back as the same seven bytes, so a name listed in
// escaped form still opens the same file.
TEST_F(WideNameTest, EscapeNamesRoundTrip) {
  selectMode(Mode::escape);
  WideName there;
  there.fromNarrow("<20AC>x");
  std::wstring wide = there.wide();
  EXPECT_EQ(wide, std::wstring(L"\u20ACx"));
  WideName back;
  back.fromWide(wide.c_str());
  EXPECT_STREQ(back.narrow(), "<20AC>x");
}

// A name that does not fit is refused rather than cut, which would name another file.
TEST_F(WideNameTest, LongNamesAreRefusedNotCut) {
  // A given 8-bit name may have 1009 characters, but a wide name or a converted form only 1000
  // units or bytes. 333 euro signs take 999 bytes in UTF-8 and fit, 334 take 1002 and are refused;
  // 200 escapes of six bytes make 1200.
  struct Case {
    const char* name;
    Mode mode;
    bool fromNarrow;
    std::wstring text;  // narrow texts are the units as bytes
    bool refused;
  } cases[] = {
      {"narrow of 1000 converts", Mode::ansi, true, std::wstring(1000, L'a'), false},
      {"narrow above 1009 refused", Mode::ansi, true, std::wstring(1010, L'a'), true},
      {"narrow of 1009 is too long a wide form", Mode::utf8, true, std::wstring(1009, L'a'), true},
      {"escapes beyond 1000 units", Mode::escape, true, std::wstring(1001, L'a'), true},
      {"wide of 1000 fits", Mode::ansi, false, std::wstring(1000, L'a'), false},
      {"wide above 1000 refused", Mode::ansi, false, std::wstring(1001, L'a'), true},
      {"escaped narrow form above 1000 bytes", Mode::escape, false, std::wstring(200, L'\u20AC'), true},
      {"utf-8 narrow form above 1000 bytes", Mode::utf8, false, std::wstring(334, L'\u20AC'), true},
      {"utf-8 narrow form of 999 bytes", Mode::utf8, false, std::wstring(333, L'\u20AC'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selectMode(c.mode);
    WideName name;
    if (c.fromNarrow) {
      // Cutting each wide unit to a byte loses nothing here, as the narrow rows consist of 'a'
      // alone.
      name.fromNarrow(std::string(c.text.begin(), c.text.end()).c_str());
      EXPECT_EQ(name.wide() == nullptr, c.refused);
    } else {
      name.fromWide(c.text.c_str());
      EXPECT_EQ(name.narrow() == nullptr, c.refused);
    }
    EXPECT_EQ(name.failed(), c.refused);
  }
  // The holder keeps a given 8-bit name of up to 1009 characters.
  WideName name;
  // The mode is still utf8 from the last row, where the wide form of this same name is refused;
  // the form as given is returned all the same.
  std::string longest(1009, 'a');
  name.fromNarrow(longest.c_str());
  EXPECT_EQ(name.narrow(), longest);
}

// A null pointer alone does not mean a refusal: an empty holder has neither form, and only failed
// tells the two apart.
TEST_F(WideNameTest, NoFormGiven) {
  WideName name;
  EXPECT_EQ(name.wide(), nullptr);
  EXPECT_EQ(name.narrow(), nullptr);
  EXPECT_FALSE(name.failed());
}

}  // namespace
