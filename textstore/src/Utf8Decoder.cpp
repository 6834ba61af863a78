// textstore/Utf8Decoder.cpp - UTF-8 to code-page conversion tables of the loaders.
#include "textstore/Utf8Decoder.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Utf8Reader.h"

namespace {
#include "Utf8DecoderTables.inc"

// Converts between UTF-8 and a single-byte code page. init picks the table of the code page and
// derives the reverse lookups from it; decode and encode then work from these without changing
// them. Both size their output in a first pass over the input and fill it in a second, and return
// a calloc buffer that the caller must free, or null when there is no converted text.
const uint16_t* tableOfPage(int page) {
  switch (page) {
    case 874: return kCodePage874;
    case 1250: return kCodePage1250;
    case 1251: return kCodePage1251;
    case 1252: return kCodePage1252;
    case 1253: return kCodePage1253;
    case 1254: return kCodePage1254;
    case 1257: return kCodePage1257;
    case 1300: return kCodePage1300;
    default: return nullptr;
  }
}

// Length of the valid UTF-8 sequence at p (1 for a byte below 128), 0 when none starts there.
int sequenceAt(const unsigned char* p, const unsigned char* end) {
  if (p[0] < 0x80) return 1;
  // Accepts sequences of two and three bytes; a four-byte lead gives 0, as does a sequence cut off
  // by the end of the data.
  int n = (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : 0;
  if (n == 0 || end - p < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}
}  // namespace

Utf8Decoder utfdec;

// Until init runs, table points at the zeroed emptyTable, so encodeChar takes each byte as its own
// code point.
Utf8Decoder::Utf8Decoder()
    : ansiCodePage(0), systemCodePage(0), codePagesDiffer(0), table(emptyTable), reverse(),
      emptyTable(), ownTable_(false), threeByteChars_() {}

void Utf8Decoder::init(int codePage, int systemPage) {
  std::memset(reverse, 0, sizeof reverse);
  std::memset(threeByteChars_, 0, sizeof threeByteChars_);
  ansiCodePage = codePage;
  systemCodePage = systemPage;
  codePagesDiffer = codePage != systemPage ? 1 : 0;
  table = tableOfPage(codePage);
  ownTable_ = table != nullptr;
  // An unknown page borrows the 1252 table, but ownTable_ stays false and toCodePage then refuses
  // every three-byte sequence.
  if (!table) table = kCodePage1252;
  for (int i = 128; i < 256; ++i) {
    char utf8[8];
    int n = encodeUtf8(utf8, sizeof utf8, table[i]);
    const unsigned char* u = reinterpret_cast<const unsigned char*>(utf8);
    if (n == 1) {
      reverse[u[0]] = static_cast<uint16_t>(i);
    } else if (n == 2) {
      // The two UTF-8 bytes form the index: a table entry of U+00E4 encodes as C3 A4 and is stored
      // at 195 * 256 + 164 = 50084.
      reverse[u[0] * 256 + u[1]] = static_cast<uint16_t>(i);
    } else if (n == 3) {
      // Marks the first two bytes of a three-byte sequence. Such values start at 0x380, while
      // two-byte entries stay below 0x100, so the 0x300 limit in decode separates them.
      reverse[u[0] * 256 + u[1]] = static_cast<uint16_t>(i + 0x300);
      if (ownTable_) threeByteChars_[table[i]] = static_cast<unsigned char>(i);
    } else {
      logError(0, "utfdec.init error %d\n", n);
    }
  }
}

// Takes the three bytes packed with the lead byte highest and returns 0 when there is no mapping.
// E2 82 AC gives 0x2000 + 0x80 + 0x2C = U+20AC.
unsigned char Utf8Decoder::toCodePage(uint32_t threeBytes) const {
  if (!ownTable_) return 0;
  unsigned b0 = (threeBytes >> 16) & 0xFF, b1 = (threeBytes >> 8) & 0xFF, b2 = threeBytes & 0xFF;
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  uint32_t codePoint = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  return threeByteChars_[codePoint];
}

char* Utf8Decoder::decode(const char* utf8, int64_t* length, bool* hadByteOrderMark, bool* error) const {
  *hadByteOrderMark = false;
  *error = false;
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(utf8);
  const unsigned char* end = begin + *length;
  // Text without a byte order mark is not converted: null comes back with both flags false and the
  // length unchanged.
  if (*length <= 2 || begin[0] != 0xEF || begin[1] != 0xBB || begin[2] != 0xBF) return nullptr;
  *hadByteOrderMark = true;
  // Two passes: the first checks every sequence and counts, the second converts.
  int64_t count = 0;
  for (const unsigned char* p = begin + 3; p < end;) {
    int n = sequenceAt(p, end);
    // Every character must map to one byte of the code page. A single one that does not rejects
    // the whole text with error set, so nothing is lost silently.
    bool ok = n == 1 || (n == 2 && reverse[p[0] * 256 + p[1]] != 0 && reverse[p[0] * 256 + p[1]] < 0x300) ||
              (n == 3 && toCodePage((p[0] << 16) | (p[1] << 8) | p[2]) != 0);
    if (!ok) {
      *error = true;
      return nullptr;
    }
    p += n;
    ++count;
  }
  // No sequence yields more than one byte, so the input length is enough, and the zeroed rest
  // terminates the result.
  char* out = static_cast<char*>(std::calloc(static_cast<size_t>(*length + 100), 1));
  if (!out) {
    logMessage("out of memory (%d)", static_cast<int>(*length + 100));
    return nullptr;
  }
  char* q = out;
  for (const unsigned char* p = begin + 3; p < end;) {
    int n = sequenceAt(p, end);
    if (n == 1) {
      *q++ = static_cast<char>(*p);
    } else if (n == 2) {
      *q++ = static_cast<char>(reverse[p[0] * 256 + p[1]]);
    } else {
      *q++ = static_cast<char>(toCodePage((p[0] << 16) | (p[1] << 8) | p[2]));
    }
    p += n;
  }
  *length = count;
  return out;
}

int Utf8Decoder::encodeChar(char* output, int size, unsigned char byte) const {
  // A zero table entry means no mapping, and the byte value itself serves as the code point.
  uint32_t codePoint = table[byte] ? table[byte] : byte;
  return encodeUtf8(output, size, codePoint);
}

char* Utf8Decoder::encode(const char* text, int64_t* length, bool byteOrderMark) const {
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
  int64_t needed = byteOrderMark ? 3 : 0;
  bool anyHigh = false;
  for (int64_t i = 0; i < *length; ++i) {
    char utf8[8];
    if (begin[i] >= 0x80) anyHigh = true;
    needed += begin[i] < 0x80 ? 1 : encodeChar(utf8, sizeof utf8, begin[i]);
  }
  // Pure ASCII without a requested mark is already valid UTF-8, so null here means that the caller
  // can keep the original. Failed memory also gives null, but is logged.
  if (!anyHigh && !byteOrderMark) return nullptr;
  char* out = static_cast<char*>(std::calloc(static_cast<size_t>(needed + 1), 1));
  if (!out) {
    logMessage("out of memory (%d)", static_cast<int>(needed + 1));
    return nullptr;
  }
  char* q = out;
  if (byteOrderMark) {
    std::memcpy(q, "\xEF\xBB\xBF", 3);
    q += 3;
  }
  for (int64_t i = 0; i < *length; ++i) {
    if (begin[i] < 0x80) {
      *q++ = static_cast<char>(begin[i]);
    } else {
      q += encodeChar(q, 8, begin[i]);
    }
  }
  *length = needed;
  return out;
}
