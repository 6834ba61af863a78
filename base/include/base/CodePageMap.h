// base/CodePageMap.h - a pair of 8-bit code pages (OEM and ANSI) with tables to and from Unicode
// and between the two, and the UTF-8 conversions of ANSI texts.
#pragma once

#include <atomic>
#include <cstdint>

// The tables are built on first use (every reader calls build first) and are then only read.
// Start-up builds the process-wide instances before a second thread can run
// (initCharsetTables, base/CaseMap.h); a page is selected only while options are parsed.
class CodePageMap {
public:
  constexpr CodePageMap() = default;  // system pages, not built

  // Selects the OEM page, 0 = the system's. 9 for the ANSI pages 1250, 1251 and 1252, which
  // leaves the selection unchanged; else 0. A new page rebuilds on the next lookup.
  int setOemPage(unsigned page);
  // Selects the ANSI page, 0 = the system's; any number is taken (an unknown page maps nothing
  // above 127 and the next build returns 11). Returns 0.
  int setAnsiPage(unsigned page);
  // Builds all tables once for the selected pages: 0; 10 when the OEM page maps no character
  // above 127, 11 when the ANSI page maps none. After 10 or 11 the cross tables are not filled
  // and the character and text conversions between OEM and ANSI leave characters unchanged.
  // Repeated calls return the first result.
  int build();
  bool isBuilt() const { return built_.load(std::memory_order_acquire) != 0; }
  // Builds when needed and returns the number of builds so far, so that tables derived from this
  // map (the case maps) see when a new page was taken.
  uint32_t generation();
  uint32_t generationIfBuilt() const { return isBuilt() ? generation_.load(std::memory_order_acquire) : 0; }

  unsigned oemPage();   // the page in use, never 0
  unsigned ansiPage();
  bool oemFromSystem();  // the page in use was asked from the system
  bool ansiFromSystem();

  // The code of a character of the page: the built-in list for 850, 852, 866, 1250, 1251 and
  // 1252 (characters a page leaves unassigned keep their own number), else the system's
  // conversion of that one character; 0 when it cannot convert it.
  static uint16_t charToUnicode(unsigned char c, unsigned page);

  uint16_t oemToUnicode(unsigned char c);
  uint16_t ansiToUnicode(unsigned char c);
  unsigned char unicodeToOem(uint16_t code);   // 0 when the page has no such character
  unsigned char unicodeToAnsi(uint16_t code);
  unsigned char oemToAnsiChar(unsigned char c); // '?' when the ANSI page has no form
  unsigned char ansiToOemChar(unsigned char c); // '?' when the OEM page has no form
  bool oemUnmappable(unsigned char c);          // the OEM character has no ANSI form
  bool ansiUnmappable(unsigned char c);         // the ANSI character has no OEM form

  // Converts the text in place; counts changed characters into changed when given. A character
  // without a form in the other page becomes '?', or stays as it is with keep. Returns the
  // number of such characters met.
  int ansiToOem(char* text, int* changed = nullptr, bool keep = false);
  int oemToAnsi(char* text, int* changed = nullptr, bool keep = false);

  // Writes the ANSI form of the UTF-16 text (length in units; a 0 unit ends it too), '?' for
  // units without one: at most size-4 characters, then the terminator. 0; 9 when a unit had no
  // ANSI form; 10 when size is 0 or less (nothing written).
  int wideToAnsi(const wchar_t* text, int length, char* target, int size);
  static int wideLength(const wchar_t* text);

private:
  int convertText(char* text, int* changed, bool keep, const unsigned char* table,
                  const bool* unmappable);

  std::atomic<uint8_t> built_{0};   // tables are valid for the current pages
  std::atomic<uint32_t> generation_{0}; // completed builds
  int buildResult_ = 0;             // what the build returned
  uint16_t oemPage_ = 0;            // 0 = the system OEM page (asked on build)
  uint16_t ansiPage_ = 0;           // 0 = the system ANSI page (asked on build)
  uint16_t oemPageInUse_ = 0;       // the selected page, or the system's
  uint16_t ansiPageInUse_ = 0;
  bool oemFromSystem_ = false;      // the OEM page was taken from the system
  bool ansiFromSystem_ = false;     // the ANSI page was taken from the system
  uint16_t oemToUnicode_[256] = {};
  uint16_t ansiToUnicode_[256] = {};
  unsigned char unicodeToOem_[65536] = {};  // 0 = none
  unsigned char unicodeToAnsi_[65536] = {};
  unsigned char oemToAnsi_[256] = {};  // '?' where the character has no ANSI form
  unsigned char ansiToOem_[256] = {};  // '?' where the character has no OEM form
  bool oemUnmappable_[256] = {};       // set where oemToAnsi_ found nothing
  bool ansiUnmappable_[256] = {};      // set where ansiToOem_ found nothing
};

// The engine's code pages and those of names inside zip archives.
struct CodePageMaps {
  CodePageMap engineCodePageMap{};  // the engine's pages (console, case maps, options, names)
  CodePageMap zipNameCodePageMap{};  // the pages of names inside zip archives
};
extern CodePageMaps codePageMaps;

// Byte length of the UTF-8 form of the ANSI text under the engine instance.
int64_t utf8LengthOfAnsi(const char* text);
// Writes the UTF-8 form of the ANSI text (engine instance) while more than 10 bytes of the
// target remain, then the terminator (when size is 1 or more). Returns 0.
int ansiToUtf8(char* target, int size, const char* text);
// Reads code points of the UTF-8 text (bytes that are not UTF-8 stand for themselves) while more
// than 10 bytes of the target remain and writes each as its ANSI character (engine instance),
// '?' when it has none or lies above U+FFFF; code point 0 ends the text. Terminated when size is
// 1 or more.
void utf8ToAnsi(char* target, int size, const char* text);
