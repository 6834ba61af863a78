// base/CodePageMap.cpp - OEM and ANSI code page tables and conversions.
#include "base/CodePageMap.h"

#include <windows.h>

#include <cstring>
#include <mutex>

#include "base/Utf8Reader.h"

namespace {

// Converts characters between an OEM page, an ANSI page and Unicode by table lookup. build fills
// the tables under a lock, from built-in lists or from Windows, and the lookups call it first, so
// no separate set-up is needed. Setting a page only clears built_; the next lookup then rebuilds
// the tables and raises the generation, by which a CaseMap notices that its own tables are out of
// date. The free functions at the end use engineCodePageMap to go between ANSI and UTF-8.
struct BuiltInCodePage {
  unsigned page;              // the code page number
  const uint16_t (*list)[2];  // (character, code) pairs, ended by a pair of zeros
};

#include "CodePageTables.inc"

// Taken only while a map is not built yet, so that two first users do not build at once.
std::mutex& buildMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

CodePageMaps codePageMaps;

int CodePageMap::setOemPage(unsigned page) {
  // These ANSI pages are refused as OEM page, and the map stays as it was.
  if (page == 1250 || page == 1251 || page == 1252) return 9;
  oemPage_ = static_cast<uint16_t>(page);
  oemFromSystem_ = false;
  // Nothing is rebuilt here. Page 0 goes back to the system's page, because build asks Windows
  // when it finds 0.
  built_.store(0, std::memory_order_release);
  return 0;
}

int CodePageMap::setAnsiPage(unsigned page) {
  ansiPage_ = static_cast<uint16_t>(page);
  ansiFromSystem_ = false;
  built_.store(0, std::memory_order_release);
  return 0;
}

// Looks in the built-in lists first and asks Windows only for a page that has none. A return of 0
// means that the character has no code.
uint16_t CodePageMap::charToUnicode(unsigned char c, unsigned page) {
  for (const BuiltInCodePage* p = kBuiltInCodePages; p->list; ++p) {
    if (p->page != page) continue;
    for (const uint16_t(*row)[2] = p->list; (*row)[0]; ++row) {
      if ((*row)[0] == c) return (*row)[1];
    }
    // A list needs to hold only the characters whose code differs from their own value.
    return c;
  }
  char source = static_cast<char>(c);
  wchar_t code = 0;
  // The flag makes an invalid byte fail, so it ends as 0 here instead of being replaced by a
  // default character.
  int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &source, 1, &code, 1);
  // Some pages take no flags at all.
  if (n != 1 && ::GetLastError() == ERROR_INVALID_FLAGS) n = ::MultiByteToWideChar(page, 0, &source, 1, &code, 1);
  return n == 1 ? static_cast<uint16_t>(code) : 0;
}

int CodePageMap::build() {
  if (isBuilt()) return buildResult_;
  std::lock_guard<std::mutex> lock(buildMutex());
  // Asked again under the lock, since another thread may have finished the build while this one
  // waited.
  if (isBuilt()) return buildResult_;

  oemFromSystem_ = oemPage_ == 0;
  ansiFromSystem_ = ansiPage_ == 0;
  oemPageInUse_ = oemPage_ ? oemPage_ : static_cast<uint16_t>(::GetOEMCP());
  ansiPageInUse_ = ansiPage_ ? ansiPage_ : static_cast<uint16_t>(::GetACP());
  // A rebuild must start from zeros: the tables indexed by Unicode are written only where a
  // character has a code, so entries of the previous page would survive.
  std::memset(oemToUnicode_, 0, sizeof oemToUnicode_);
  std::memset(ansiToUnicode_, 0, sizeof ansiToUnicode_);
  std::memset(unicodeToOem_, 0, sizeof unicodeToOem_);
  std::memset(unicodeToAnsi_, 0, sizeof unicodeToAnsi_);
  std::memset(oemUnmappable_, 0, sizeof oemUnmappable_);
  std::memset(ansiUnmappable_, 0, sizeof ansiUnmappable_);

  int oemCount = 0, ansiCount = 0;
  for (int c = 0; c < 256; ++c) {
    uint16_t oem = charToUnicode(static_cast<unsigned char>(c), oemPageInUse_);
    uint16_t ansi = charToUnicode(static_cast<unsigned char>(c), ansiPageInUse_);
    oemToUnicode_[c] = oem;
    ansiToUnicode_[c] = ansi;
    // A later character with the same code wins; code 0 stays the terminator's.
    if (oem) unicodeToOem_[oem] = static_cast<unsigned char>(c);
    if (ansi) unicodeToAnsi_[ansi] = static_cast<unsigned char>(c);
    if (c > 127 && oem) ++oemCount;
    if (c > 127 && ansi) ++ansiCount;
  }

  // A page without a single code above 127 counts as unusable: 10 reports the OEM page, 11 the
  // ANSI page, and 10 wins if both fail.
  buildResult_ = oemCount == 0 ? 10 : ansiCount == 0 ? 11 : 0;
  for (int c = 0; c < 256; ++c) {
    // Character 0 also maps to itself, otherwise it would become "?" and a terminator would be
    // lost.
    if (buildResult_ != 0 || c == 0) {
      // Without both pages a conversion between them leaves characters as they are.
      oemToAnsi_[c] = ansiToOem_[c] = static_cast<unsigned char>(c);
      continue;
    }
    uint16_t oem = oemToUnicode_[c], ansi = ansiToUnicode_[c];
    unsigned char toAnsi = oem ? unicodeToAnsi_[oem] : 0;
    unsigned char toOem = ansi ? unicodeToOem_[ansi] : 0;
    // Kept apart from the conversion table, where the "?" of an unmappable character looks the
    // same as a real one.
    oemUnmappable_[c] = toAnsi == 0;
    ansiUnmappable_[c] = toOem == 0;
    oemToAnsi_[c] = toAnsi ? toAnsi : '?';
    ansiToOem_[c] = toOem ? toOem : '?';
  }
  // Raised before built_ is set, so a thread that finds the map built also finds the new
  // generation and the finished tables.
  generation_.fetch_add(1, std::memory_order_release);
  built_.store(1, std::memory_order_release);
  return buildResult_;
}

// Builds first, so the number belongs to tables that match the pages now set.
uint32_t CodePageMap::generation() {
  build();
  return generation_.load(std::memory_order_acquire);
}

// The page in use is settled only by build, which resolves a setting of 0 to a real page number.
unsigned CodePageMap::oemPage() {
  build();
  return oemPageInUse_;
}

unsigned CodePageMap::ansiPage() {
  build();
  return ansiPageInUse_;
}

bool CodePageMap::oemFromSystem() {
  build();
  return oemFromSystem_;
}

bool CodePageMap::ansiFromSystem() {
  build();
  return ansiFromSystem_;
}

uint16_t CodePageMap::oemToUnicode(unsigned char c) {
  build();
  return oemToUnicode_[c];
}

uint16_t CodePageMap::ansiToUnicode(unsigned char c) {
  build();
  return ansiToUnicode_[c];
}

// 0 means that the page has no character for the code.
unsigned char CodePageMap::unicodeToOem(uint16_t code) {
  build();
  return unicodeToOem_[code];
}

unsigned char CodePageMap::unicodeToAnsi(uint16_t code) {
  build();
  return unicodeToAnsi_[code];
}

unsigned char CodePageMap::oemToAnsiChar(unsigned char c) {
  build();
  return oemToAnsi_[c];
}

unsigned char CodePageMap::ansiToOemChar(unsigned char c) {
  build();
  return ansiToOem_[c];
}

bool CodePageMap::oemUnmappable(unsigned char c) {
  build();
  return oemUnmappable_[c];
}

bool CodePageMap::ansiUnmappable(unsigned char c) {
  build();
  return ansiUnmappable_[c];
}

// Converts in place and returns the number of unmappable characters, whether they are kept or
// replaced by "?". *changed is added to, not reset, so it can count over several texts.
int CodePageMap::convertText(char* text, int* changed, bool keep, const unsigned char* table,
                             const bool* unmappable) {
  int unmapped = 0;
  for (; text && *text; ++text) {
    unsigned char c = static_cast<unsigned char>(*text);
    if (unmappable[c]) {
      ++unmapped;
      if (keep) continue;
    }
    unsigned char to = table[c];
    if (to != c) {
      *text = static_cast<char>(to);
      if (changed) ++*changed;
    }
  }
  return unmapped;
}

int CodePageMap::ansiToOem(char* text, int* changed, bool keep) {
  build();
  return convertText(text, changed, keep, ansiToOem_, ansiUnmappable_);
}

int CodePageMap::oemToAnsi(char* text, int* changed, bool keep) {
  build();
  return convertText(text, changed, keep, oemToAnsi_, oemUnmappable_);
}

// Returns 10 without a usable target, 9 if a character became "?", else 0. Cutting the text short
// is not reported.
int CodePageMap::wideToAnsi(const wchar_t* text, int length, char* target, int size) {
  if (!target || size <= 0) return 10;
  build();
  int result = 0, out = 0;
  // Leaves room at the end: a size of 10 takes 6 characters, and a size of 4 or less gives an
  // empty string.
  for (int i = 0; text && i < length && text[i] && out < size - 4; ++i) {
    unsigned char c = unicodeToAnsi_[static_cast<uint16_t>(text[i])];
    if (!c) {
      c = '?';
      result = 9;
    }
    target[out++] = static_cast<char>(c);
  }
  target[out] = '\0';
  return result;
}

int CodePageMap::wideLength(const wchar_t* text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}

namespace {
// The code of an ANSI character for UTF-8 output; a character the page cannot convert is '?'
// rather than a NUL in the middle of the output.
uint32_t ansiCodeForUtf8(unsigned char c) {
  uint16_t code = codePageMaps.engineCodePageMap.ansiToUnicode(c);
  return code ? code : '?';
}
}  // namespace

// Runs the same encoding as ansiToUtf8 into a scratch buffer, so the lengths agree; the terminator
// is not counted. A target of this length plus 10 bytes takes the whole text there.
int64_t utf8LengthOfAnsi(const char* text) {
  int64_t length = 0;
  char scratch[8];
  for (; text && *text; ++text) {
    length += encodeUtf8(scratch, sizeof scratch, ansiCodeForUtf8(static_cast<unsigned char>(*text)));
  }
  return length;
}

int ansiToUtf8(char* target, int size, const char* text) {
  if (!target || size <= 0) return 0;
  int out = 0;
  // Stops with 10 bytes or fewer left, so there is room for a whole encoded character and the
  // terminator.
  for (; text && *text && size - out > 10; ++text) {
    out += encodeUtf8(target + out, size - out, ansiCodeForUtf8(static_cast<unsigned char>(*text)));
  }
  target[out] = '\0';
  return 0;
}

void utf8ToAnsi(char* target, int size, const char* text) {
  if (!target || size <= 0) return;
  int out = 0;
  Utf8Reader reader(text, -1);
  while (size - out > 10) {
    uint32_t code = reader.nextChar();
    if (code == 0) break;
    // The table takes 16-bit codes; a larger one would be cut to a different character, such as
    // 0x1F600 to 0xF600, so it becomes "?" instead.
    unsigned char c = code > 0xFFFF ? 0 : codePageMaps.engineCodePageMap.unicodeToAnsi(static_cast<uint16_t>(code));
    target[out++] = static_cast<char>(c ? c : '?');
  }
  target[out] = '\0';
}
