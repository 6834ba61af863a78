// textstore/TextBlock.cpp - filling, indexing and reading one loaded text.
#include "textstore/TextBlock.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/ByteScan.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/FileQueries.h"
#include "base/LongPath.h"
#include "base/MessageLog.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "fileset/WalkState.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "textstore/SyntaxType.h"
#include "textstore/Utf8Decoder.h"


namespace {
constexpr int kWidenColumns = 80;      // a first prefix line is widened to this column
constexpr int kFastHeaderChars = 500;  // longest header of the fast loader
constexpr int kNameTailChars = 40;     // characters of an archive member name in the trace

bool utf8DecodeOn() { return KNConfig::getBool(ConfId::kUtf8Decode); }

char* copyText(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Colour letter of an interleaved colour line to its colour code; other bytes stay.
char colourCode(char c) {
  switch (c) {
    case 'r': return '0';
    case 'g': return '1';
    case 'b': return '2';
    case 'y': return '3';
    case 'c': return '4';
    case 'm': return '5';
    case 'R': return '6';
    case 'G': return '7';
    case 'B': return '8';
    case 'Y': return '9';
    case 'C': return 'a';
    case 'M': return 'A';
    default: return c;
  }
}

// Network shares and device names: "\\server\...", "\\?\...", "\\.\..." and the same with '/'.
bool isShareOrDeviceName(const char* text) {
  return (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/');
}

// The value of "key" (such as "mtime=") in a prefix line: its start, or none; valueEnd receives
// the end of the value (the next blank, TAB or end).
char* findAttribute(char* lineText, const char* key, char** valueEnd) {
  char* at = std::strstr(lineText, key);
  if (!at) return nullptr;
  char* end = at + std::strlen(key);
  while (*end && *end != ' ' && *end != '\t') ++end;
  *valueEnd = end;
  return at;
}

// The first LF from p up to end, or end.
char* findLineFeed(char* p, char* end) { return const_cast<char*>(bytescan::findLineFeed(p, end)); }

// The first LF from p up to end, or end, with the OR of the signature bits of the bytes before
// it: one pass, a word at a time.
char* scanLine(const uint32_t* bits, char* p, char* end, uint32_t* signature) {
  uint32_t a = 0, b = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t word = bytescan::load8(p);
    if (bytescan::bytesEqual(word, bytescan::kLineFeeds)) break;
    a |= bits[word & 0xFF] | bits[(word >> 16) & 0xFF] | bits[(word >> 32) & 0xFF] | bits[(word >> 48) & 0xFF];
    b |= bits[(word >> 8) & 0xFF] | bits[(word >> 24) & 0xFF] | bits[(word >> 40) & 0xFF] | bits[word >> 56];
  }
  for (; p < end && *p != '\n'; ++p) a |= bits[static_cast<unsigned char>(*p)];
  *signature = a | b;
  return p;
}
using bytescan::asciiRun;
using bytescan::countLineFeeds;

// Text and index memory: address space reserved once and committed as it fills, so that a
// growing text stays where it is (the C library's realloc copies, byte by byte under wine).
constexpr int64_t kPageBytes = 4096;
constexpr int64_t kReserveGrain = 65536;
constexpr int64_t kCommitStep = 1 << 20;       // least step of a commit
constexpr bool kWideAddresses = sizeof(void*) == 8;
// Least reservation of a text: most texts then never move, however they arrive.
constexpr int64_t kLeastReserve = kWideAddresses ? int64_t{64} << 20 : int64_t{1} << 20;

int64_t roundUp(int64_t n, int64_t to) { return (n + to - 1) / to * to; }

// The area at base holds committed bytes of reserved ones; afterwards at least need bytes are
// committed. A reservation too small (or none: a heap buffer of committed bytes, or no buffer)
// is replaced by a new one of at least hint bytes, into which the first keep bytes are copied
// word-wise; ownsOld says the old buffer is freed then. false when no memory was had.
bool growArea(char** base, int64_t* reserved, int64_t* committed, int64_t need, int64_t keep,
              int64_t hint, bool ownsOld) {
  if (*reserved > 0 && need <= *reserved) {
    if (need <= *committed) return true;
    int64_t step = *committed / 8 > kCommitStep ? *committed / 8 : kCommitStep;
    int64_t to = roundUp(need > *committed + step ? need : *committed + step, kPageBytes);
    if (to > *reserved) to = *reserved;
    if (!VirtualAlloc(*base + *committed, static_cast<SIZE_T>(to - *committed), MEM_COMMIT, PAGE_READWRITE))
      return false;
    *committed = to;
    return true;
  }
  int64_t size = roundUp(need > hint ? need : hint, kReserveGrain);
  char* fresh = static_cast<char*>(VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE, PAGE_NOACCESS));
  if (!fresh && size > roundUp(need, kReserveGrain)) {
    size = roundUp(need, kReserveGrain);
    fresh = static_cast<char*>(VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE, PAGE_NOACCESS));
  }
  if (!fresh) return false;
  int64_t to = roundUp(need, kPageBytes);
  if (!VirtualAlloc(fresh, static_cast<SIZE_T>(to), MEM_COMMIT, PAGE_READWRITE)) {
    VirtualFree(fresh, 0, MEM_RELEASE);
    return false;
  }
  if (*base && keep > 0) bytescan::copyBytes(fresh, *base, keep);
  if (*base && ownsOld) {
    if (*reserved > 0) {
      VirtualFree(*base, 0, MEM_RELEASE);
    } else {
      std::free(*base);
    }
  }
  *base = fresh;
  *reserved = size;
  *committed = to;
  return true;
}

// Frees an area: a reservation or a heap buffer.
void freeArea(void* base, int64_t reserved) {
  if (!base) return;
  if (reserved > 0) {
    VirtualFree(base, 0, MEM_RELEASE);
  } else {
    std::free(base);
  }
}

// Copies n bytes of a line to "to" a word at a time: the OR of the bytes (0x80 bits tell of
// bytes above 127), the OR of their signature bits when bits is given, and whether one of them
// is an LF.
uint64_t copyLineBytes(char* to, const char* from, int64_t n, const uint32_t* bits,
                       uint32_t* signature, bool* lineFeed) {
  uint64_t any = 0, feeds = 0;
  uint32_t a = 0, b = 0;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word = bytescan::load8(from + i);
    std::memcpy(to + i, &word, 8);
    any |= word;
    feeds |= bytescan::bytesEqual(word, bytescan::kLineFeeds);
    if (bits) {
      a |= bits[word & 0xFF] | bits[(word >> 16) & 0xFF] | bits[(word >> 32) & 0xFF] | bits[(word >> 48) & 0xFF];
      b |= bits[(word >> 8) & 0xFF] | bits[(word >> 24) & 0xFF] | bits[(word >> 40) & 0xFF] | bits[word >> 56];
    }
  }
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(from[i]);
    to[i] = static_cast<char>(c);
    any |= c;
    if (c == '\n') feeds = 1;
    if (bits) a |= bits[c];
  }
  *signature = a | b;
  *lineFeed = feeds != 0;
  return any;
}

const char* lastChars(const char* text, size_t n) {
  size_t len = std::strlen(text);
  return len > n ? text + len - n : text;
}
}  // namespace

int writeFastLoadHeader(char* buffer, const char* path) {
  int n = std::snprintf(buffer, kFastHeaderChars + 1, "\n:file:\n%s\n", path);
  if (n < 0) n = 0;
  if (n > kFastHeaderChars) {
    n = kFastHeaderChars;
    buffer[n - 1] = '\n';
    buffer[n] = 0;
  }
  return n;
}

TextBlock::TextBlock(TextStore* owningStore) : store(owningStore) {}

TextBlock::~TextBlock() { reset(0); }

void TextBlock::init(TextStore* owningStore) { store = owningStore; }

void TextBlock::freeLineArrays() {
  freeArea(lineOffsets, lineReserved);
  freeArea(lineAttrs, lineReserved);
  lineOffsets = nullptr;
  lineAttrs = nullptr;
  lineReserved = 0;
  lineCapacity = 0;
}

void TextBlock::freeBuffers() {
  freeLineArrays();
  if (ownsData) freeArea(data, reservedBytes);
  data = nullptr;
  reservedBytes = 0;
  std::free(colourBuffer);
  colourBuffer = nullptr;
  std::free(shadowData);
  shadowData = nullptr;
}

void TextBlock::reset(int level) {
  freeBuffers();
  TextStore* keptStore = store;
  EditBuffer* keptEdit = editBuffer;
  uint8_t keptEditModified = editModified;
  char* keptName = level >= 1 ? name : nullptr;
  if (level < 1) std::free(name);
  int32_t keptWrap = wrapColumn;
  bool keptStreamWrap = streamWrap;
  int64_t keptMtime = mtime, keptSize = size, keptChecked = checkedSize;

  mtime = size = checkedSize = containerMtime = containerSize = 0;
  lastCheckTick = 0;
  ownsData = false;
  used = allocated = 0;
  openForAdding = interleavedColour = isHelp = isClip = false;
  wrapColumn = 0;
  streamWrap = false;
  isRing = false;
  ringWidth = ringWriteSlot = ringFill = 0;
  colourLength = 0;
  shadowUsed = shadowAllocated = 0;
  lineCount = 0;
  lineCapacity = 0;
  indexing = indexSigned = false;
  indexedUpTo = indexedLines = prefixLineCount = 0;
  endedFrom = endedTo = 0;
  spareAttr[0] = spareAttr[1] = 0;
  firstLine = endLine = 0;
  nameFromNetwork = false;
  decodeFrom = -1;

  store = keptStore;
  editBuffer = keptEdit;
  editModified = keptEditModified;
  name = keptName;
  if (level >= 1) {
    wrapColumn = keptWrap;
    streamWrap = keptStreamWrap;
  }
  if (level >= 2) {
    mtime = keptMtime;
    size = keptSize;
    checkedSize = keptChecked;
  }
  languageIndex = -1;
  encodingFlags = 0;
  firstUtf8Offset = firstBadOffset = 0;
  firstUtf8Line = firstBadLine = 0;
}

int TextBlock::setName(const char* text) {
  char* copy = copyText(text ? text : "");
  if (!copy) {
    reportOutOfMemory(2912101, static_cast<int32_t>(std::strlen(text ? text : "")), 0);
    return 9;
  }
  std::free(name);
  name = copy;
  return 0;
}

int TextBlock::open() {
  if (openForAdding) {
    logError(2, "text block opened twice for adding");
    return 9;
  }
  if (data) {
    for (int64_t i = 0; i < used; ++i) {
      if (data[i] == 0) data[i] = '\n';
    }
  }
  encodingFlags = 0;
  firstUtf8Offset = firstBadOffset = 0;
  firstUtf8Line = firstBadLine = 0;
  // Everything stored so far is in the code page already; only what is added now may be decoded.
  decodeFrom = used;
  // addText indexes what it stores from here on; an indexed text is walked again at close.
  indexing = used == 0 && !interleavedColour;
  indexSigned = store && store->prefixChars() > 0;
  indexedUpTo = 0;
  indexedLines = 0;
  prefixLineCount = 0;
  endedFrom = endedTo = 0;
  openForAdding = true;
  return 0;
}

int TextBlock::lineSlotsFor(int64_t lines) {
  int64_t slots = lines + 10;
  if (slots <= lineCapacity && lineOffsets && lineAttrs) return 0;
  if (slots > INT32_MAX - 20) {
    reportOutOfMemory(2912283, static_cast<int32_t>(slots & 0x7fffffff), 0);
    return 9;
  }
  // Address space for the lines a text of the reserved size may hold at about 4 bytes a line.
  int64_t hint = (reservedBytes > allocated ? reservedBytes : allocated) / 4 + 4096;
  if (hint < slots * 2) hint = slots * 2;
  if (hint > INT32_MAX - 20) hint = INT32_MAX - 20;
  int64_t reservedOffsets = lineReserved * 4, committedOffsets = int64_t{lineCapacity} * 4;
  int64_t reservedAttrs = reservedOffsets, committedAttrs = committedOffsets;
  char* offsets = reinterpret_cast<char*>(lineOffsets);
  char* attrs = reinterpret_cast<char*>(lineAttrs);
  int64_t keep = int64_t{lineCapacity} * 4;
  bool ok = growArea(&offsets, &reservedOffsets, &committedOffsets, slots * 4, keep, hint * 4, true);
  if (ok) ok = growArea(&attrs, &reservedAttrs, &committedAttrs, slots * 4, keep, hint * 4, true);
  if (!ok || reservedOffsets != reservedAttrs || committedOffsets != committedAttrs) {
    // The arrays keep one shape: a half-done growth gives both up (the index is lost).
    freeArea(offsets, reservedOffsets);
    freeArea(attrs, reservedAttrs);
    lineOffsets = nullptr;
    lineAttrs = nullptr;
    lineReserved = 0;
    lineCapacity = 0;
    reportOutOfMemory(2912284, static_cast<int32_t>(slots), 0);
    return 9;
  }
  lineOffsets = reinterpret_cast<uint32_t*>(offsets);
  lineAttrs = reinterpret_cast<uint32_t*>(attrs);
  lineReserved = reservedOffsets / 4;
  lineCapacity = static_cast<int32_t>(committedOffsets / 4 < INT32_MAX ? committedOffsets / 4 : INT32_MAX);
  return 0;
}

int TextBlock::growFor(int64_t length) {
  if (allocated != 0 && used + length <= allocated - 20) return 0;
  // Commits grow in steps inside the reservation; only a heap buffer or a full reservation moves.
  return reserve(used + length + 64);
}

int TextBlock::addText(const char* text, bool blankEnd, int64_t length) {
  if (!openForAdding) {
    logError(2, "add on non-open textblock");
    return 9;
  }
  if (length < 0) length = static_cast<int64_t>(std::strlen(text));
  if (text[0] == '<' && isAttributeText(text)) {
    interleavedColour = true;
    return 0;
  }
  if (interleavedColour) indexing = false;  // colour lines are left to the walk at close
  // The first prefix line is widened to column 80 to leave room for the encoding tag.
  char widened[200];
  const char* prefix = store ? store->prefixText() : "";
  if (lineCount == 0 && length < kWidenColumns && prefix[0] && strBegins(text, prefix) &&
      utf8DecodeOn()) {
    int64_t head = 0;
    while (head < length && text[head] != '\r' && text[head] != '\n') ++head;
    std::memcpy(widened, text, static_cast<size_t>(head));
    int64_t n = head;
    while (n < kWidenColumns) widened[n++] = ' ';
    std::memcpy(widened + n, text + head, static_cast<size_t>(length - head));
    n += length - head;
    widened[n] = 0;
    text = widened;
    length = n;
  }
  ++lineCount;
  if (growFor(length) != 0) return 9;
  if (used + length + 3 > allocated) {
    logError(0, "internal #79272301");
    return 9;
  }
  char* piece = data + used;
  int64_t pieceStart = used;
  bool endsWithLf = length > 0 && text[length - 1] == '\n';
  // The line's bytes are copied with their signature and the check for an LF inside: a piece
  // of one line is indexed here, while its bytes are at hand.
  const uint32_t* bits = indexing && indexSigned ? codePage.signatureBits : nullptr;
  uint32_t signature = 0;
  bool innerLf = false;
  int64_t body = endsWithLf ? length - 1 : length;
  uint64_t any = copyLineBytes(piece, text, body, bits, &signature, &innerLf);
  if (endsWithLf) piece[body] = '\n';
  // A piece of bytes below 128 only tells the UTF-8 scan nothing.
  if ((any & bytescan::kHighs) && utf8DecodeOn()) {
    uint32_t before = encodingFlags;
    decodeUtf8(piece, length, nullptr, nullptr, false);
    if (!(before & 2) && (encodingFlags & 2) && firstUtf8Offset == 0)
      firstUtf8Offset = static_cast<uint32_t>(used);
    if (!(before & 4) && (encodingFlags & 4) && firstBadOffset == 0)
      firstBadOffset = static_cast<uint32_t>(used);
  }
  used += length;

  // With blankEnd every stored line ends with one blank before its LF; only an empty piece in
  // an empty block stays a bare line end.
  bool placeLf = length == 0 || !endsWithLf;
  if (blankEnd) {
    int64_t k = length - 1;
    while (k >= 0 && piece[k] == '\n') --k;
    bool endsWithBlank = k >= 0 && piece[k] == ' ';
    if (!endsWithBlank && used > 0) {
      if (endsWithLf) {
        piece[length - 1] = ' ';
      } else {
        data[used++] = ' ';
      }
      if (bits) signature |= bits[static_cast<unsigned char>(' ')];
      placeLf = true;
    }
  }
  if (placeLf) data[used++] = '\n';
  data[used] = 0;
  if (indexing) {
    if (innerLf || pieceStart != indexedUpTo || used > kMaxTextBytes) {
      indexing = false;  // the walk at close indexes from indexedUpTo on
    } else {
      if (indexedLines + 10 >= lineCapacity && lineSlotsFor(int64_t{indexedLines} + 1 + (indexedLines >> 1)) != 0)
        return 9;
      lineOffsets[indexedLines] = static_cast<uint32_t>(pieceStart);
      lineAttrs[indexedLines] = signature;
      const char* prefix = store ? store->prefixText() : "";
      if (prefix[0] && piece[0] == prefix[0] && strBegins(piece, prefix)) {
        if (prefixLineCount < 8) prefixLines[prefixLineCount] = indexedLines;
        ++prefixLineCount;
      }
      ++indexedLines;
      indexedUpTo = used;
    }
  }
  return 0;
}

int TextBlock::addHeaderIfEmpty() {
  if (lineCount >= 2) return 0;
  if (lineCount == 1 && data) {
    bool blank = true;
    for (int64_t i = 0; i < used && blank; ++i) {
      char c = data[i];
      blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    if (blank) {
      used = 0;
      data[0] = 0;
      lineCount = 0;
      if (indexedUpTo > 0) {
        indexedUpTo = 0;
        indexedLines = 0;
        prefixLineCount = 0;
        indexing = !interleavedColour;
      }
    }
  }
  const char* pieces[3] = {store ? store->prefixText() : "", name ? name : "// tmp", " "};
  for (const char* piece : pieces) {
    int rc = addText(piece, true);
    if (rc != 0) return rc;
  }
  return 0;
}

int TextBlock::close() {
  if (!openForAdding) {
    logError(2, "close on closed text block");
    return 9;
  }
  if (interleavedColour && (lineCount % 2) == 0) {
    if (addText(" \n", false, 2) != 0) return 9;
  }
  openForAdding = false;
  if (!data && reserve(10) != 0) return 9;
  // The committed pages behind the text go back; the text itself stays where it is.
  if (ownsData && reservedBytes > 0) {
    int64_t keep = roundUp(used + 16, kPageBytes);
    if (keep < allocated && VirtualFree(data + keep, static_cast<SIZE_T>(allocated - keep), MEM_DECOMMIT))
      allocated = keep;
  }
  if (store && store->isStreamFromNetwork()) nameFromNetwork = true;
  int given = 0;
  if (buildLineIndex(&given) != 0) return 9;
  if (!given && !isClip) statFile();
  if (engine.traceMode && name && std::strstr(name, "\\\\"))
    logMessage("[note] readfs: %s", lastChars(name, kNameTailChars));
  return 0;
}

int TextBlock::reserve(int64_t capacity, bool sizeKnown) {
  if (capacity < used + 6) {
    logError(0, "int. #2912281");
    return 9;
  }
  auto dropColours = [&] {
    std::free(colourBuffer);
    colourBuffer = nullptr;
    colourLength = 0;
  };
  if (data && ownsData && capacity <= allocated) {
    dropColours();
    return 0;
  }
  if (capacity > kMaxTextBytes) {
    // Line offsets are 32 bits: a text stays below 4 GB.
    reportOutOfMemory(2912282, static_cast<int32_t>(capacity & 0x7fffffff),
                      static_cast<int32_t>(capacity >> 31));
    return 9;
  }
  // A new reservation leaves room to double; a text that arrives in pieces moves rarely.
  const int64_t least = sizeKnown ? kReserveGrain : kLeastReserve;
  int64_t hint = capacity * 2 > least ? capacity * 2 : least;
  if (!kWideAddresses) hint = capacity + capacity / 2 + kReserveGrain;
  if (hint > kMaxTextBytes + kReserveGrain) hint = kMaxTextBytes + kReserveGrain;
  char* area = data;
  int64_t reserved = ownsData ? reservedBytes : 0;
  int64_t committed = ownsData && data ? allocated : 0;
  // Inside the reservation pages are committed in place; a heap buffer, a foreign one or a full
  // reservation moves once, word-wise.
  bool ok = growArea(&area, &reserved, &committed, capacity, data ? used : 0, hint, ownsData);
  if (!ok) {
    reportOutOfMemory(2912282, static_cast<int32_t>(capacity & 0x7fffffff),
                      static_cast<int32_t>(capacity >> 31));
    return 9;
  }
  area[used] = 0;
  data = area;
  reservedBytes = reserved;
  allocated = committed;
  ownsData = true;
  dropColours();
  return 0;
}

int64_t TextBlock::decodeUtf8(const char* input, int64_t length, char* output, char* outputEnd,
                              bool convert) {
  return decodeUtf8With(&encodingFlags, input, length, output, outputEnd, convert);
}

int64_t TextBlock::decodeUtf8With(uint32_t* findings, const char* input, int64_t length, char* output,
                                  char* outputEnd, bool convert) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(input);
  int64_t i = 0, out = 0;
  auto room = [&](int64_t n) { return !convert || output + out + n <= outputEnd; };
  auto put = [&](unsigned char c) {
    if (convert && room(1)) output[out] = static_cast<char>(c);
    ++out;
  };
  if (length > 2 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
    *findings |= 1;
    i = 3;
  }
  auto isContinuation = [&](int64_t k) { return k < length && (in[k] & 0xC0) == 0x80; };
  // One sequence at a time: a sequence the page has no byte for passes whole, so the bytes
  // behind it are read from their own start instead of being paired with its last byte.
  while (i < length) {
    if (in[i] < 128) {
      // A run of ASCII passes unchanged.
      int64_t run = asciiRun(in + i, length - i);
      if (convert) {
        int64_t fit = outputEnd - (output + out);
        int64_t n = run < fit ? run : (fit > 0 ? fit : 0);
        char* to = output + out;
        const char* from = input + i;
        if (to != from) {
          // Decoding in place moves text down: word-wise, the C library's copy goes byte by byte.
          if (to < from || to >= from + n) {
            bytescan::moveBytesDown(to, from, n);
          } else {
            std::memmove(to, from, static_cast<size_t>(n));
          }
        }
      }
      out += run;
      i += run;
      continue;
    }
    unsigned b = in[i];
    if (i + 1 == length) {
      // A lead byte that ends the input may be continued by the next piece: no finding.
      put(static_cast<unsigned char>(b));
      break;
    }
    int expected = b >= 0xC0 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF8 ? 4 : 0;
    if (expected == 0 || !isContinuation(i + 1)) {
      // A stray byte: passes alone.
      *findings |= 4;
      put(static_cast<unsigned char>(b));
      ++i;
      continue;
    }
    uint16_t entry = utfdec.reverse[b * 256 + in[i + 1]];
    if (entry != 0 && entry < 0x300) {
      put(static_cast<unsigned char>(entry));
      *findings |= 2;
      i += 2;
      continue;
    }
    if (entry != 0 && isContinuation(i + 2)) {
      unsigned char c = utfdec.toCodePage((b << 16) | (in[i + 1] << 8) | in[i + 2]);
      if (c) {
        put(c);
        *findings |= 2;
        i += 3;
        continue;
      }
    }
    // A sequence without a byte of the page, or one cut short: its bytes pass unchanged.
    int n = 2;
    while (n < expected && isContinuation(i + n)) ++n;
    *findings |= 4;
    if (room(n)) {
      for (int k = 0; k < n; ++k) put(in[i + k]);
    }
    i += n;
  }
  return out;
}

// The encoding tag in the free columns of the prefix line: written when the line has room.
TextBlock::EncodingTag TextBlock::placeEncodingTag(const char* prefix, int prefixLen) {
  EncodingTag placed;
  if (!(utf8DecodeOn() && used > 100 && prefixLen > 0 && prefixLen < 21 && strBegins(data, prefix) &&
        data[prefixLen] == ' '))
    return placed;
  int blanks = 0;
  for (int c = prefixLen + 1; c < 80 && c < used && data[c] != '\n' && data[c] != 0; ++c) {
    if (data[c] == ' ') ++blanks;
  }
  const char* tag = nullptr;
  switch (encodingFlags & 7) {
    case 1: case 3: tag = "[utf8]"; break;
    case 2: tag = "[utf8 nobom]"; break;
    case 5: case 6: case 7: tag = "[iso/any]"; break;
    default: break;
  }
  if (blanks < 30 || !tag) return placed;
  // A tag of an earlier index goes first, so that the new one stands alone.
  if (data[prefixLen + 1] == '[') {
    for (int c = prefixLen + 1; c < 80 && data[c] != '\n' && data[c] != 0; ++c) {
      bool closing = data[c] == ']';
      data[c] = ' ';
      if (closing) break;
    }
  }
  size_t n = std::strlen(tag);
  std::memcpy(data + prefixLen + 1, tag, n);
  placed.close = data + prefixLen + n;
  placed.chosen = true;
  return placed;
}

// The index addText kept while the text was open covers [0, indexedUpTo). What it cannot keep
// is walked again from the first line: colour lines, and a prefix that came or went.
void TextBlock::dropUnkeptIndex(int prefixLen) {
  if (indexedLines > int32_t(lineCapacity) || indexedUpTo > used) {
    indexedLines = 0;
    indexedUpTo = 0;
  }
  // Lines a bulk fill ended in NUL get their LFs back before the walk reads them again.
  if (endedTo > indexedLines || endedFrom > endedTo) endedFrom = endedTo = 0;
  if (indexedLines == 0 || !(interleavedColour || indexSigned != (prefixLen > 0))) return;
  for (int32_t k = endedFrom; k < endedTo; ++k) {
    int64_t terminator = (k + 1 < indexedLines ? int64_t{lineOffsets[k + 1]} : indexedUpTo) - 1;
    data[terminator] = '\n';
  }
  endedFrom = endedTo = 0;
  indexedUpTo = lineOffsets[0];
  indexedLines = 0;
  if (prefixLineCount <= 8) prefixLineCount = 0;
}

// Decodes the kept lines from the first one that holds decodeStart: their offsets follow the
// text down, and only a line that decoding changed has its signature taken again. *read and
// *write end behind them.
void TextBlock::decodeKeptLines(int64_t decodeStart, char** readTo, char** writeTo) {
  // The first indexed line that decoding may move.
  int32_t lo = 0, hi = indexedLines;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int64_t lineEnd = (mid + 1 < indexedLines ? int64_t{lineOffsets[mid + 1]} : indexedUpTo);
    if (lineEnd <= decodeStart) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const uint32_t* signBits = indexSigned ? codePage.signatureBits : nullptr;
  char* read = data + lineOffsets[lo];
  char* write = read;
  const char* const keptEnd = data + indexedUpTo;
  for (int32_t k = lo; k < indexedLines; ++k) {
    // The lines before the next byte above 127 are ASCII, which decoding passes as it is:
    // they move down as one block, and only their offsets change.
    const char* high = read + asciiRun(reinterpret_cast<const unsigned char*>(read), keptEnd - read);
    const uint32_t shift = static_cast<uint32_t>(read - write);
    char* blockEnd = read;
    for (; k < indexedLines; ++k) {
      char* end = data + (k + 1 < indexedLines ? int64_t{lineOffsets[k + 1]} : indexedUpTo);
      if (end > high) break;
      lineOffsets[k] -= shift;
      blockEnd = end;
    }
    if (blockEnd > read) {
      if (shift > 0) bytescan::moveBytesDown(write, read, blockEnd - read);
      write += blockEnd - read;
      read = blockEnd;
    }
    if (k >= indexedLines) break;
    // Line k holds that byte.
    int64_t lineEnd = k + 1 < indexedLines ? int64_t{lineOffsets[k + 1]} : indexedUpTo;
    int64_t length = data + lineEnd - read;
    int64_t n = decodeUtf8(read, length, write, data + lineEnd, true);
    lineOffsets[k] = static_cast<uint32_t>(write - data);
    if (n != length && signBits) {
      uint32_t sig = 0;
      // Without the line's end (an LF, or the NUL of a bulk fill).
      int64_t body = n > 0 && (write[n - 1] == '\n' || write[n - 1] == 0) ? n - 1 : n;
      scanLine(signBits, write, write + body, &sig);
      lineAttrs[k] = sig;
    }
    write += n;
    read = data + lineEnd;
  }
  indexedUpTo = write - data;
  endedFrom = endedTo = 0;  // every kept line gets its NUL afterwards
  *readTo = read;
  *writeTo = write;
}

// Decoding, line by line in place, of what was added since the last open. Lines before the
// first piece with valid UTF-8 hold none: they stay as they are.
void TextBlock::decodeAdded() {
  uint32_t kind = encodingFlags & 7;
  int64_t decodeStart = decodeFrom;
  decodeFrom = -1;
  // (A byte-order mark is dropped wherever a line begins with one: then everything is decoded.)
  if (decodeStart >= 0 && firstUtf8Offset > decodeStart && !(encodingFlags & 1)) decodeStart = firstUtf8Offset;
  if (!(decodeStart >= 0 && decodeStart < used && (kind == 1 || kind == 2 || kind == 3))) return;
  char* read = data + decodeStart;
  char* write = read;
  char* end = data + used;
  if (decodeStart < indexedUpTo) decodeKeptLines(decodeStart, &read, &write);
  while (read < end) {
    char* lf = findLineFeed(read, end);
    char* lineEnd = lf < end ? lf + 1 : end;
    int64_t n = decodeUtf8(read, lineEnd - read, write, lineEnd, true);
    if (write + n > lineEnd) {
      logError(0, "int. #2149131 %d", static_cast<int>(read - data));
      break;
    }
    write += n;
    read = lineEnd;
  }
  if (read < end) {
    bytescan::moveBytesDown(write, read, end - read);
    write += end - read;
  }
  used = write - data;
  data[used] = 0;
}

// The kept lines get their NUL ends: one store a line, into bytes written a moment ago.
void TextBlock::endKeptLines() {
  for (int32_t k = 0; k < indexedLines; ++k) {
    if (k == endedFrom && endedTo > k) {
      k = endedTo - 1;  // ended by the bulk fill
      continue;
    }
    int64_t terminator = (k + 1 < indexedLines ? int64_t{lineOffsets[k + 1]} : indexedUpTo) - 1;
    data[terminator] = 0;
  }
  endedFrom = endedTo = 0;
}

// Line count: LFs, plus a last line without LF. A block filled by addText knows about how
// many it holds; the walk then counts them exactly on its way.
int64_t TextBlock::linesToIndex() const {
  int64_t lines = 0;
  if (lineCount > 0) {
    lines = static_cast<int64_t>(lineCount);
  } else if (data && used > indexedUpTo) {
    lines = indexedLines + countLineFeeds(data + indexedUpTo, data + used);
    if (data[used - 1] != '\n') ++lines;
  } else {
    lines = indexedLines;
  }
  return lines < indexedLines ? indexedLines : lines;
}

// The first lines with (bad) UTF-8 among the kept ones: the line whose end lies behind each
// offset noted.
void TextBlock::noteFirstLinesKept() {
  auto keptLineOf = [&](int64_t offset) {
    int32_t lo = 0, hi = indexedLines;
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      int64_t lineEnd = (mid + 1 < indexedLines ? int64_t{lineOffsets[mid + 1]} : indexedUpTo) - 1;
      if (lineEnd <= offset) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  };
  if (firstUtf8Offset && firstUtf8Offset < indexedUpTo - 1) {
    int32_t k = keptLineOf(firstUtf8Offset);
    if (k < indexedLines) {
      firstUtf8Line = k + 1 - 2;
      firstUtf8Offset = 0;
    }
  }
  if (firstBadOffset && firstBadOffset < indexedUpTo - 1) {
    int32_t k = keptLineOf(firstBadOffset);
    if (k < indexedLines) {
      firstBadLine = k + 1 - 2;
      firstBadOffset = 0;
    }
  }
}

// Walks the lines behind the kept ones: LFs become NULs; colour lines of interleaved text are
// translated and get no entry. The signature of each line is taken on the way. 0; 9 when the
// index could not grow.
int TextBlock::walkLines(const char* prefix, int prefixLen) {
  uint32_t index = static_cast<uint32_t>(indexedLines);
  // Signatures go into the attribute words only when records have a prefix.
  bool signatures = prefixLen > 0;
  const uint32_t* bits = codePage.signatureBits;
  char* p = data ? data + indexedUpTo : nullptr;
  char* end = data ? data + used : nullptr;
  int64_t physical = index;
  auto noteFirstLines = [&](const char* lineEnd) {
    int64_t endOffset = lineEnd - data;
    if (firstUtf8Offset && firstUtf8Offset < endOffset) {
      firstUtf8Line = static_cast<int32_t>(index) - 2;
      firstUtf8Offset = 0;
    }
    if (firstBadOffset && firstBadOffset < endOffset) {
      firstBadLine = static_cast<int32_t>(index) - 2;
      firstBadOffset = 0;
    }
  };
  const char* prefixStart = prefixLen > 0 ? prefix : nullptr;
  while (p && p < end) {
    char* q = p;
    bool colourLine = interleavedColour && physical > 2 && (physical & 1);
    if (colourLine) {
      while (q < end && *q != '\n') {
        *q = colourCode(*q);
        ++q;
      }
      bool complete = q < end;
      if (!complete) {
        logMessage("[info] wrong color text ending");
        break;
      }
      *q = 0;
    } else {
      uint32_t sig = 0;
      q = signatures ? scanLine(bits, p, end, &sig) : findLineFeed(p, end);
      if (q >= end && interleavedColour) {
        logMessage("[info] wrong color text ending");
        break;
      }
      if (static_cast<int64_t>(index) + 10 >= lineCapacity && lineSlotsFor(int64_t{index} * 2 + 16) != 0) return 9;
      lineOffsets[index] = static_cast<uint32_t>(p - data);
      lineAttrs[index] = sig;
      if (prefixStart && p[0] == prefixStart[0] && q - p >= prefixLen &&
          std::strncmp(p, prefixStart, static_cast<size_t>(prefixLen)) == 0) {
        if (prefixLineCount < 8) prefixLines[prefixLineCount] = static_cast<int32_t>(index);
        ++prefixLineCount;
      }
      ++index;
      if (q < end) *q = 0;
      noteFirstLines(q);
    }
    p = q + 1;
    ++physical;
  }
  lineCount = index;
  return 0;
}

// Committed slots behind the lines go back (a page of them stays).
void TextBlock::giveBackLineSlots() {
  if (lineReserved <= 0) return;
  int64_t keep = roundUp((int64_t{lineCount} + 10) * 4, kPageBytes);
  int64_t committed = int64_t{lineCapacity} * 4;
  if (keep < committed &&
      VirtualFree(reinterpret_cast<char*>(lineOffsets) + keep, static_cast<SIZE_T>(committed - keep), MEM_DECOMMIT) &&
      VirtualFree(reinterpret_cast<char*>(lineAttrs) + keep, static_cast<SIZE_T>(committed - keep), MEM_DECOMMIT))
    lineCapacity = static_cast<int32_t>(keep / 4);
}

// The tag names the first line with (bad) UTF-8 when there is room behind it.
void TextBlock::markEncodingTag(const EncodingTag& tag) {
  if (!tag.close || used - (tag.close - data) <= 30) return;
  int32_t lineNo = 0;
  if (firstBadLine && tag.chosen) {
    lineNo = firstBadLine;
  } else if (firstUtf8Line) {
    lineNo = firstUtf8Line;
  }
  if (!lineNo) return;
  char mark[20];
  int n = std::snprintf(mark, sizeof mark, "@%u]", static_cast<unsigned>(lineNo));
  // Only the blanks behind the tag are written over, never the line's end or its attributes.
  bool fits = true;
  for (int k = 1; k < n && fits; ++k) fits = tag.close[k] == ' ';
  if (fits) std::memcpy(tag.close, mark, static_cast<size_t>(n));
}

int TextBlock::buildLineIndex(int* timeAndSizeGiven) {
  if (timeAndSizeGiven) *timeAndSizeGiven = 0;
  const char* prefix = store ? store->prefixText() : "";
  int prefixLen = static_cast<int>(std::strlen(prefix));
  const EncodingTag tag = placeEncodingTag(prefix, prefixLen);
  dropUnkeptIndex(prefixLen);
  decodeAdded();
  endKeptLines();
  int64_t lines = linesToIndex();
  lineCount = 0;
  if (lineSlotsFor(lines) != 0) return 9;
  noteFirstLinesKept();
  if (walkLines(prefix, prefixLen) != 0) return 9;
  giveBackLineSlots();
  indexAttributes(timeAndSizeGiven);
  indexing = false;
  indexedUpTo = 0;
  indexedLines = 0;
  prefixLineCount = 0;
  markEncodingTag(tag);
  return 0;
}

// Record headers set the block's times and sizes and the syntax class of their record's lines.
void TextBlock::indexAttributes(int* timeAndSizeGiven) {
  const char* prefix = store ? store->prefixText() : "";
  size_t prefixLen = std::strlen(prefix);
  if (prefixLen == 0) return;
  bool nameOnPrefix = store && store->nameOnPrefixLine;
  uint32_t syntaxClass = 0;
  bool gotTime = false, gotSize = false;
  // The prefix lines the index noted on its way; with more than it notes, every line is looked at.
  bool noted = prefixLineCount <= 8;
  if (noted && prefixLineCount == 0) return;
  int32_t nextNoted = 0;
  uint32_t k = noted ? static_cast<uint32_t>(prefixLines[0]) : 0;
  for (; k < lineCount; ++k) {
    if (noted && nextNoted < prefixLineCount && k == static_cast<uint32_t>(prefixLines[nextNoted])) ++nextNoted;
    char* text = lineStart(static_cast<int32_t>(k));
    if (text[0] == prefix[0] && std::strncmp(text, prefix, prefixLen) == 0) {
      struct Attribute {
        const char* key;
        int64_t* field;
      } attributes[] = {{"mtime=", &mtime}, {"size=", &size}, {"otime=", &containerMtime},
                        {"osize=", &containerSize}};
      for (const Attribute& a : attributes) {
        char* valueEnd = nullptr;
        char* at = findAttribute(text + prefixLen, a.key, &valueEnd);
        if (!at) continue;
        char saved = *valueEnd;
        *valueEnd = 0;
        *a.field = parseInt64(at + std::strlen(a.key));
        *valueEnd = saved;
        if (a.field == &mtime && mtime > 0) gotTime = true;
        if (a.field == &size) {
          checkedSize = size;
          gotSize = true;
        }
        if (ownsData) std::memset(at, ' ', static_cast<size_t>(valueEnd - at));
      }
      // The name is the record's as soon as its line is there: a record of one line behind a
      // name on its prefix line, or of a name line alone, is named all the same.
      const uint32_t nameAt = nameOnPrefix ? k : k + 1;
      if (nameAt < lineCount) {
        const char* recordName = nameOnPrefix ? text + prefixLen : lineStart(static_cast<int32_t>(nameAt));
        const char* next = nameAt + 1 < lineCount ? lineStart(static_cast<int32_t>(nameAt + 1)) : "";
        if (!name) {
          char* copy = copyText(recordName);
          if (copy) {
            size_t n = std::strlen(copy);
            while (n > 0 && (copy[n - 1] == ' ' || copy[n - 1] == '\t')) copy[--n] = 0;
            name = copy;
          } else {
            reportOutOfMemory(2912285, static_cast<int32_t>(std::strlen(recordName)), 0);
          }
        }
        syntaxClass = syntaxTypeOfFile(recordName, next);
      }
      lineAttrs[k] = textSignature(text);
    }
    if (noted && nextNoted < prefixLineCount) {
      // Up to the next prefix line every line takes the class of this record.
      uint32_t stop = static_cast<uint32_t>(prefixLines[nextNoted]);
      if (syntaxClass) {
        for (; k < stop; ++k) lineAttrs[k] |= syntaxClass;
      }
      k = stop - 1;
      continue;
    }
    if (noted) {
      // The last record: its lines take its class.
      if (syntaxClass) {
        for (; k < lineCount; ++k) lineAttrs[k] |= syntaxClass;
      }
      break;
    }
    lineAttrs[k] |= syntaxClass;
  }
  if (timeAndSizeGiven && gotTime && gotSize) *timeAndSizeGiven = 1;
}

int TextBlock::loadFile(const char* path, int64_t sizeLimit) {
  // The path may be this block's own name, which the reset frees.
  char* pathCopy = copyText(path);
  if (!pathCopy) {
    reportOutOfMemory(2912286, static_cast<int32_t>(std::strlen(path)), 0);
    return 9;
  }
  if (path == name) logError(2, "own fname passed");
  reset(0);
  name = pathCopy;
  if (statFile(true) != 0) {
    logError(2, "no such file: %s", name);
    return 1;
  }
  if (size < 0) {
    logError(2, "no file, or empty: %s", name);
    return 2;
  }
  if (sizeLimit != 0 && sizeLimit < size) return -1;
  // A file named like a device ("aux.txt") is opened as the file, not as the device.
  std::wstring longForm;
  FILE* file = longPathForm(name, &longForm) ? _wfopen(longForm.c_str(), L"rb") : std::fopen(name, "rb");
  if (!file) {
    logError(2, "cannot read: %s", name);
    return 3;
  }
  int64_t fileSize = size;
  used = fileSize;
  allocated = fileSize + 1000;
  // Line offsets are 32 bits: a larger text is refused as out of memory.
  data = allocated <= kMaxTextBytes ? static_cast<char*>(std::malloc(static_cast<size_t>(allocated))) : nullptr;
  if (!data) {
    std::fclose(file);
    reportOutOfMemory(2912287, static_cast<int32_t>(allocated & 0x7fffffff),
                      static_cast<int32_t>(allocated >> 31));
    used = allocated = 0;
    return 4;
  }
  ownsData = true;
  int header = writeFastLoadHeader(data, name);
  int64_t got = fileSize > 0 ? freadProgress(data + header, fileSize, file, fileSize, 0, nullptr) : 0;
  std::fclose(file);
  used = header + (got > 0 ? got : 0);
  data[used] = 0;
  if (got == fileSize) {
    for (char* p = data; (p = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(data + used - p)))); ++p)
      *p = ' ';
    const char* content = data + header;
    if (config.fastLoad && isSnapfileHeader(content)) {
      logMessage("[note] snapfile loaded incorrectly due to fastload:");
      logMessage("[blue] %s", name);
      logMessage("[note] disable fastload to enable correct load.");
    }
    decodeFrom = -1;
    return buildLineIndex();
  }
  logError(2, "incomplete read: %s", name);
  reset(1);
  return 5;
}

int TextBlock::adoptSnapText(const char* newName, char* buffer, int64_t usedSize,
                             int64_t allocatedSize) {
  (void)allocatedSize;
  if (!strBegins(buffer, ":file:")) {
    logError(2, "wrong text format while loading");
    return 9;
  }
  int64_t bare = 0;
  for (int64_t i = 0; i < usedSize; ++i) {
    if (buffer[i] == '\n' && (i == 0 || buffer[i - 1] != '\r')) ++bare;
  }
  int64_t capacity = usedSize + bare + 10;
  char* fresh = capacity <= kMaxTextBytes ? static_cast<char*>(std::malloc(static_cast<size_t>(capacity))) : nullptr;
  if (!fresh) {
    logError(2, "out of mem while loading (%ld)", static_cast<long>(capacity));
    return 9;
  }
  int64_t n = 0;
  for (int64_t i = 0; i < usedSize; ++i) {
    if (buffer[i] == '\n' && (i == 0 || buffer[i - 1] != '\r')) fresh[n++] = ' ';
    fresh[n++] = buffer[i] == '\r' ? ' ' : buffer[i];
  }
  fresh[n] = 0;
  std::free(buffer);
  reset(0);
  if (setName(newName) != 0) {
    std::free(fresh);
    return 9;
  }
  data = fresh;
  used = n;
  allocated = capacity;
  ownsData = true;
  return buildLineIndex();
}

int TextBlock::refresh() {
  if (!data) {
    if (open() != 0) return 9;
    if (addText("[failed to reload]", true) != 0) return 9;
    openForAdding = false;
  }
  statFile();
  return buildLineIndex();
}

bool TextBlock::mayStatName(bool userAsked) const {
  if (!name || !name[0] || nameFromNetwork) return false;
  return userAsked || !isShareOrDeviceName(name);
}

int TextBlock::statFile(bool userAsked) {
  if (!mayStatName(userAsked)) return 1;
  int64_t fileTime = 0, fileSize = 0;
  if (getFileStat(name, nullptr, nullptr, nullptr, &fileTime, &fileSize) != 0) return 1;
  mtime = fileTime;
  size = fileSize;
  checkedSize = fileSize;
  return 0;
}

int TextBlock::fileChanged(int* reason, bool userAsked) {
  int dummy = 0;
  if (!reason) reason = &dummy;
  if (!name || !name[0] || !mayStatName(userAsked)) {
    *reason = 1;
    return 0;
  }
  if (mtime <= 0) {
    *reason = 2;
    return 0;
  }
  checkedSize = size;
  const char* member = containerMtime != 0 && containerSize != 0 ? std::strstr(name + 1, "\\\\") : nullptr;
  if (member) {
    char container[1100];
    size_t n = static_cast<size_t>(member - name);
    if (n >= sizeof container) return 0;
    std::memcpy(container, name, n);
    container[n] = 0;
    int64_t t = 0, s = 0;
    if (getFileStat(container, nullptr, nullptr, nullptr, &t, &s) != 0) return 0;
    if (s != containerSize) {
      *reason = 11;
      return 1;
    }
    if (t != containerMtime) {
      *reason = 10;
      return 1;
    }
    *reason = 6;
    return 0;
  }
  int64_t t = 0, s = 0;
  if (getFileStat(name, nullptr, nullptr, nullptr, &t, &s) != 0) return 0;
  checkedSize = s;
  if (t > 0 && t != mtime) {
    *reason = 4;
    return 1;
  }
  if (t > 0 && s != size) {
    *reason = 5;
    return 1;
  }
  *reason = t > 0 ? 6 : 3;
  return 0;
}

bool TextBlock::isFileText() const { return name && name[0] && !isHelp && !isClip && !isRing; }

bool TextBlock::isNewFile() {
  return mtime == kNewFileTime && name && statFile() != 0 && strBegins(line(2), "[new file]");
}

int TextBlock::editState() const {
  if (!editBuffer) return 0;
  return editModified ? 2 : 1;
}

const char* TextBlock::line(int32_t n) const {
  if (n < 0 || static_cast<uint32_t>(n) >= lineCount || !lineOffsets || !data) return "[null2]";
  if (isRing) n = ringLineToSlot(n);
  return data + lineOffsets[n];
}

const char* TextBlock::lineWithAttr(int32_t n, uint32_t* attr) const {
  if (n < 0 || static_cast<uint32_t>(n) >= lineCount || !lineOffsets || !data) {
    if (attr) *attr = 0;
    return "[null9]";
  }
  if (isRing) n = ringLineToSlot(n);
  if (attr) *attr = lineAttrs[n];
  return data + lineOffsets[n];
}

const uint32_t& TextBlock::lineAttr(int32_t n) const {
  if (n < 0 || static_cast<uint32_t>(n) >= lineCount || !lineAttrs) return spareAttr[0];
  if (isRing) n = ringLineToSlot(n);
  return lineAttrs[n];
}

uint32_t& TextBlock::lineAttrSlot(int32_t n) {
  if (n < 0 || static_cast<uint32_t>(n) >= lineCount || !lineAttrs) return spareAttr[1];
  if (isRing) n = ringLineToSlot(n);
  return lineAttrs[n];
}

int32_t TextBlock::globalLineOf(const char* lineStart) const {
  if (!data || !lineOffsets || lineStart < data || lineStart >= data + (isRing ? allocated : used)) {
    return -1;
  }
  const uint32_t wanted = static_cast<uint32_t>(lineStart - data);
  // Line starts rise with their index, in rings as well.
  int32_t lo = 0, hi = static_cast<int32_t>(lineCount) - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    uint32_t at = lineOffsets[mid];
    if (at == wanted) return firstLine + (isRing ? ringSlotToLine(mid) : mid);
    if (at < wanted) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (engine.traceMode) logMessage("[blue] optim.2 tmis");
  return -1;
}

int32_t TextBlock::headerLine(const char* traceName) const {
  if (!store || store->prefixChars() == 0) return 0;
  if (store->hasPrefix(line(0))) return firstLine;
  if (traceName && !store->hasPrefix(line(1))) logMessage("[blue] no prefix on %s", traceName);
  return firstLine + 1;
}

int32_t TextBlock::titleLine(const char* traceName) const {
  if (!store || store->prefixChars() == 0) return 0;
  int32_t s = store->hasPrefix(line(0)) ? 0 : 1;
  if (s == 1 && traceName && !store->hasPrefix(line(1)))
    logMessage("[blue] no prefix on %s ll=%ld", traceName, static_cast<long>(firstLine));
  if (store->nameOnPrefixLine) return firstLine + s;
  return firstLine + s + (static_cast<uint32_t>(s + 1) < lineCount ? 1 : 0);
}

int TextBlock::makeRing(int32_t slotCount, int32_t width) {
  freeBuffers();
  std::free(name);
  name = nullptr;
  lineCount = 0;
  lineCapacity = 0;
  if (setName("// netlog.nlog") != 0) return 9;
  int64_t w = width + kRingSlack;
  int64_t fullUsed = slotCount * w + 1000;
  allocated = (slotCount + 13) * w + 1000;
  data = static_cast<char*>(std::calloc(static_cast<size_t>(allocated), 1));
  colourBuffer = static_cast<char*>(std::calloc(static_cast<size_t>(allocated), 1));
  if (!data || !colourBuffer) {
    std::free(data);
    std::free(colourBuffer);
    data = colourBuffer = nullptr;
    used = allocated = 0;
    return 4;
  }
  colourLength = fullUsed;
  ownsData = false;
  static const char kHead[] = ":file:\0// netlog.nlog";
  std::memcpy(data, kHead, sizeof kHead);
  int64_t headerLength = static_cast<int64_t>(sizeof kHead);
  used = headerLength;
  isRing = true;
  ringWidth = width;
  ringWriteSlot = ringFill = 0;
  lineCount = static_cast<uint32_t>(slotCount + 3);
  lineCapacity = slotCount + 13;
  lineReserved = 0;
  lineOffsets = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(lineCapacity), sizeof(uint32_t)));
  lineAttrs = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(lineCapacity), sizeof(uint32_t)));
  if (!lineOffsets || !lineAttrs) {
    reportOutOfMemory(2912288, lineCapacity, 0);
    return 9;
  }
  lineOffsets[0] = 0;
  lineOffsets[1] = 7;
  lineAttrs[0] = textSignature(lineStart(0));
  lineAttrs[1] = textSignature(lineStart(1));
  for (int32_t i = 0; i < slotCount; ++i) {
    char* slot = data + headerLength + i * w;
    if (slot + w > data + allocated - 1000) {
      logError(0, "int. #2129201");
      return 9;
    }
    std::memset(slot, 0, static_cast<size_t>(w));
    lineOffsets[i + 2] = static_cast<uint32_t>(slot - data);
  }
  lineOffsets[slotCount + 2] = static_cast<uint32_t>(headerLength + slotCount * w);
  return 0;
}

void TextBlock::clearRing() {
  if (!isRing || !lineOffsets) return;
  uint32_t empty = textSignature("");
  for (uint32_t i = 2; i + 1 < lineCount; ++i) {
    lineStart(static_cast<int32_t>(i))[0] = 0;
    lineAttrs[i] = empty;
  }
  ringWriteSlot = ringFill = 0;
}

int32_t TextBlock::ringLineToSlot(int32_t n) const {
  if (n < 2 || n >= static_cast<int32_t>(lineCount) - 1) return n;
  int32_t slots = static_cast<int32_t>(lineCount) - 3;
  if (slots > 0 && lineCapacity >= slots && ringFill >= slots)
    return (n + ringWriteSlot - 2) % slots + 2;
  return n;
}

int32_t TextBlock::ringSlotToLine(int32_t position) const {
  int32_t slots = static_cast<int32_t>(lineCount) - 3;
  if (position < 2 || position > slots + 1 || slots <= 0 || ringFill < slots) return position;
  int32_t c = position - ringWriteSlot - 2;
  if (c < 0) c += slots;
  if (c < 0 || c >= slots) return 2;
  return c + 2;
}

int TextBlock::ringAppend(const char* text, const char* colours, const char* senderPrefix) {
  if (!isRing || ringWidth <= 0 || !data) {
    logError(0, "int. #2129202");
    return 9;
  }
  if (lineCount < 4) {
    logError(0, "int. #2129211");
    return 9;
  }
  const char* prefix = senderPrefix ? senderPrefix : "";
  int32_t prefixLen = static_cast<int32_t>(std::strlen(prefix));
  if (prefixLen > ringWidth / 2) {
    prefix = "";
    prefixLen = 0;
  }
  int32_t slots = static_cast<int32_t>(lineCount) - 3;
  size_t colourCount = colours ? std::strlen(colours) : 0;
  size_t textLength = std::strlen(text);
  size_t pos = 0;
  while (pos < textLength) {
    if (ringWriteSlot < 0 || ringWriteSlot >= static_cast<int32_t>(lineCount) - 2) {
      logError(0, "int. #2129203");
      return 9;
    }
    char* slot = lineOffsets ? lineStart(ringWriteSlot + 2) : nullptr;
    if (!slot) {
      logError(0, "int. #2129204");
      return 9;
    }
    size_t segmentEnd = pos;
    while (segmentEnd < textLength && text[segmentEnd] != '\r' && text[segmentEnd] != '\n') ++segmentEnd;
    int32_t c = static_cast<int32_t>(segmentEnd - pos);
    if (prefixLen + c > ringWidth) c = ringWidth - prefixLen > 0 ? ringWidth - prefixLen : 0;
    std::memcpy(slot, prefix, static_cast<size_t>(prefixLen));
    std::memcpy(slot + prefixLen, text + pos, static_cast<size_t>(c));
    slot[prefixLen + c] = 0;
    int64_t offset = slot - data;
    if (colourBuffer && colours && colourCount >= segmentEnd &&
        offset + ringWidth + kRingSlack <= colourLength) {
      char* codes = colourBuffer + offset;
      std::memset(codes, 'g', static_cast<size_t>(prefixLen));
      std::memcpy(codes + prefixLen, colours + pos, static_cast<size_t>(c));
      codes[prefixLen + c] = 0;
    }
    lineAttrs[ringWriteSlot + 2] = textSignature(slot);
    size_t next = segmentEnd;
    bool sawCr = false;
    while (next < textLength && text[next] == '\r') {
      ++next;
      sawCr = true;
    }
    bool sawLf = next < textLength && text[next] == '\n';
    if (sawLf) ++next;
    pos = next;
    // A carriage return without line feed rewrites the same line.
    if (sawCr && !sawLf) continue;
    ringWriteSlot = (ringWriteSlot + 1) % slots;
    if (ringFill < slots) ++ringFill;
  }
  return 0;
}

const char* TextBlock::colorsAt(const char* address) const {
  if (!colourBuffer || !data || address < data) return nullptr;
  int64_t offset = address - data;
  if (offset + kColourRunNeeded > colourLength) return nullptr;
  return colourBuffer + offset;
}

int TextBlock::check() const {
  if (openForAdding || lineCount == 0) return 0;
  if (!lineOffsets || !lineAttrs || !data) return 1;
  if (static_cast<int64_t>(lineCount) > lineCapacity) return 2;
  if (!isRing && used >= allocated) return 3;
  int64_t limit = isRing ? allocated : used;
  for (uint32_t k = 0; k < lineCount; ++k) {
    if (lineOffsets[k] > limit) return 4;
    if (k > 0 && lineOffsets[k] <= lineOffsets[k - 1] && !(isRing && lineOffsets[k] == lineOffsets[k - 1])) return 5;
    // Every line of a text ends in a NUL before the next one starts.
    if (!isRing && k + 1 < lineCount && data[lineOffsets[k + 1] - 1] != 0) return 6;
  }
  if (!isRing && data[used] != 0) return 7;
  return 0;
}

void TextBlock::swapContent(TextBlock& other) {
  std::swap(mtime, other.mtime);
  std::swap(size, other.size);
  std::swap(checkedSize, other.checkedSize);
  std::swap(containerMtime, other.containerMtime);
  std::swap(containerSize, other.containerSize);
  std::swap(lastCheckTick, other.lastCheckTick);
  std::swap(data, other.data);
  std::swap(ownsData, other.ownsData);
  std::swap(used, other.used);
  std::swap(allocated, other.allocated);
  std::swap(reservedBytes, other.reservedBytes);
  std::swap(interleavedColour, other.interleavedColour);
  std::swap(encodingFlags, other.encodingFlags);
  std::swap(firstUtf8Offset, other.firstUtf8Offset);
  std::swap(firstBadOffset, other.firstBadOffset);
  std::swap(firstUtf8Line, other.firstUtf8Line);
  std::swap(firstBadLine, other.firstBadLine);
  std::swap(colourBuffer, other.colourBuffer);
  std::swap(colourLength, other.colourLength);
  std::swap(shadowData, other.shadowData);
  std::swap(shadowUsed, other.shadowUsed);
  std::swap(shadowAllocated, other.shadowAllocated);
  std::swap(lineCount, other.lineCount);
  std::swap(lineCapacity, other.lineCapacity);
  std::swap(lineReserved, other.lineReserved);
  std::swap(lineOffsets, other.lineOffsets);
  std::swap(lineAttrs, other.lineAttrs);
  std::swap(spareAttr, other.spareAttr);
  std::swap(languageIndex, other.languageIndex);
  std::swap(decodeFrom, other.decodeFrom);
  std::swap(indexedUpTo, other.indexedUpTo);
  std::swap(indexedLines, other.indexedLines);
  std::swap(prefixLineCount, other.prefixLineCount);
  std::swap(prefixLines, other.prefixLines);
  std::swap(indexing, other.indexing);
  std::swap(indexSigned, other.indexSigned);
}

void TextBlock::adoptHeapData(char* buffer, int64_t usedBytes, int64_t allocatedBytes) {
  if (ownsData) freeArea(data, reservedBytes);
  data = buffer;
  used = usedBytes;
  allocated = allocatedBytes;
  reservedBytes = 0;
  ownsData = true;
}
