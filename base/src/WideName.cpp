// base/WideName.cpp - a file name in its 8-bit and its wide form.
#include "base/WideName.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/CodePageMap.h"
#include "base/Strings.h"
#include "base/Utf8Reader.h"
#include "base/ToolOptions.h"

// Holds one file name, given in 8-bit or wide form, and converts it when the other form is asked
// for. fromNarrow() and fromWide() store the name and note in source_ which form was given. wide()
// and narrow() return the given form as stored and convert again on each call for the other, so
// the tool options in force at that moment choose the encoding. A name too long to store sets
// refused_, and both getters then return null.
static_assert(sizeof(wchar_t) == 2, "the wide form is UTF-16");

namespace {
// The unit of "<XXXX>" at text, or -1.
int escapedUnit(const char* text) {
  if (text[0] != '<') return -1;
  int value = 0;
  for (int i = 1; i <= 4; ++i) {
    int digit = hexDigitValue(text[i]);
    if (digit < 0) return -1;
    // The digits are taken high first: "<20AC>" runs through 2, 32 and 522 to 8364, which is
    // 0x20AC.
    value = value * 16 + digit;
  }
  return text[5] == '>' ? value : -1;
}
}  // namespace

void WideName::fromNarrow(const char* name) {
  *this = WideName();
  source_ = 1;
  if (!name) name = "";
  if (std::strlen(name) > static_cast<size_t>(kNarrowMax)) {
    refused_ = failed_ = true;
    return;
  }
  copyString(narrow_, name, sizeof narrow_);
}

void WideName::fromWide(const wchar_t* name) {
  *this = WideName();
  source_ = 2;
  int n = 0;
  while (name && name[n]) {
    // The limit is tested before the store, so n is at most kWideMax afterwards and the terminator
    // still has its place.
    if (n == kWideMax) {
      refused_ = failed_ = true;
      wide_[0] = 0;
      return;
    }
    wide_[n] = name[n];
    ++n;
  }
  wide_[n] = 0;
}

bool WideName::narrowToWide() {
  int n = 0;
  if (currentToolOptions.wideNames) {
    for (const char* p = narrow_; *p;) {
      if (n == kWideMax) return false;
      int unit = escapedUnit(p);
      if (unit >= 0) {
        wide_[n++] = static_cast<wchar_t>(unit);
        p += 6;
      } else {
        // Without the unsigned step a byte such as 0xE4 could be sign-extended to 0xFFE4 instead
        // of 0x00E4.
        wide_[n++] = static_cast<wchar_t>(static_cast<unsigned char>(*p++));
      }
    }
  } else if (currentToolOptions.utf8Names) {
    // Bytes that are not UTF-8 would name another file.
    Utf8Reader reader(narrow_, -1);
    while (reader.hasMore()) {
      uint32_t code = reader.nextChar();
      if (reader.sawInvalid) return false;
      int units = code > 0xFFFF ? 2 : 1;
      if (n + units > kWideMax) return false;
      // Codes above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      if (units == 2) {
        code -= 0x10000;
        wide_[n++] = static_cast<wchar_t>(0xD800 + (code >> 10));
        wide_[n++] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
      } else {
        wide_[n++] = static_cast<wchar_t>(code);
      }
    }
  } else if (currentToolOptions.ansiWideNames) {
    if (narrow_[0]) {
      // The flag makes the call fail on bytes the page does not define, instead of putting
      // substitutes into the name.
      n = ::MultiByteToWideChar(codePageMaps.engineCodePageMap.ansiPage(), MB_ERR_INVALID_CHARS, narrow_, -1, wide_,
                                kWideMax + 1);
      if (n <= 0) return false;
      --n;  // the count includes the terminator
    }
  }
  wide_[n] = 0;
  return true;
}

bool WideName::wideToNarrow() {
  int n = 0;
  int length = CodePageMap::wideLength(wide_);
  if (currentToolOptions.wideNames) {
    for (int i = 0; i < length; ++i) {
      unsigned unit = static_cast<uint16_t>(wide_[i]);
      int need = unit >= 256 ? 6 : 1;
      if (n + need > kNarrowMade) return false;
      if (unit >= 256) {
        // The size 7 is six characters and a terminator; the next unit overwrites that terminator.
        std::snprintf(narrow_ + n, 7, "<%04X>", unit);
      } else {
        narrow_[n] = static_cast<char>(unit);
      }
      n += need;
    }
  } else if (currentToolOptions.utf8Names) {
    for (int i = 0; i < length; ++i) {
      uint32_t code = static_cast<uint16_t>(wide_[i]);
      if (code >= 0xD800 && code <= 0xDFFF) {
        uint32_t low = i + 1 < length ? static_cast<uint16_t>(wide_[i + 1]) : 0;
        if (code > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return false;  // a lone surrogate
        // The reverse of the split in narrowToWide(): 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
      int written = encodeUtf8(narrow_ + n, kNarrowMade + 1 - n, code);
      if (!written) return false;
      n += written;
    }
  } else if (currentToolOptions.ansiWideNames) {
    return codePageMaps.engineCodePageMap.wideToAnsi(wide_, length, narrow_, kNarrowMade + 4) == 0;
  }
  narrow_[n] = '\0';
  return true;
}

const wchar_t* WideName::wide() {
  failed_ = refused_;
  if (source_ == 0 || refused_) return nullptr;
  if (source_ == 1 && !narrowToWide()) {
    failed_ = true;
    wide_[0] = 0;
    return nullptr;
  }
  return wide_;
}

const char* WideName::narrow() {
  failed_ = refused_;
  if (source_ == 0 || refused_) return nullptr;
  if (source_ == 2 && !wideToNarrow()) {
    failed_ = true;
    narrow_[0] = '\0';
    return nullptr;
  }
  return narrow_;
}
