// textstore/PlainFill.cpp - the bulk fill of a text from the raw bytes of a plain text file.
#include "textstore/PlainFill.h"

#include <emmintrin.h>

#include <cstring>

#include "base/ByteScan.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "fileset/SnapProducer.h"
#include "textstore/CodePage.h"
#include "textstore/FillWorkers.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"

namespace {
constexpr int64_t kWindow = Coi::kWindowSize;      // the line reader's read-ahead window
constexpr int64_t kRefillBelow = Coi::kRefillBelow; // it reads on when fewer bytes wait
constexpr int kRoom = PlainTextFill::kLineRoom;
// Bytes a stored line may take in the buffer (a "'", the line, a blank, the LF, the NUL) and
// the slack of the 16-byte stores behind it.
constexpr int64_t kLineSpace = kRoom + 8 + 32;

// Marks the bytes that need a step of their own: NUL, LF, CR, 0x1A.
inline unsigned specialMask(__m128i v) {
  __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A))));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}

inline bool isSpecial(unsigned char c) { return c == 0 || c == '\n' || c == '\r' || c == 0x1A; }

// Two bytes as the index of their pair's signature: the first in the low byte.
inline unsigned pairAt(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

// The OR of the signature bits of n bytes, two bytes a lookup.
inline uint32_t signatureOf(const uint32_t* bits, const unsigned char* p, int64_t n) {
  const uint32_t* pairs = codePage.signaturePairs;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    a |= pairs[pairAt(p + i)];
    b |= pairs[pairAt(p + i + 2)];
    c |= pairs[pairAt(p + i + 4)];
    d |= pairs[pairAt(p + i + 6)];
  }
  for (; i + 2 <= n; i += 2) a |= pairs[pairAt(p + i)];
  if (i < n) b |= bits[p[i]];
  return a | b | c | d;
}

// The signature of the 16 bytes at p, two bytes a lookup: a fixed count, no branch.
inline uint32_t signatureOf16(const uint32_t* pairs, const unsigned char* p) {
  return (pairs[pairAt(p)] | pairs[pairAt(p + 2)] | pairs[pairAt(p + 4)] | pairs[pairAt(p + 6)]) |
         (pairs[pairAt(p + 8)] | pairs[pairAt(p + 10)] | pairs[pairAt(p + 12)] | pairs[pairAt(p + 14)]);
}

// 16 bytes of 0xFF, then 16 of 0: read from 16 - k on, the mask of a vector's first k bytes.
alignas(16) constexpr unsigned char kLeadMasks[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The signature of the first k (0 to 16) bytes of v, as signatureOf gives it: the bytes behind
// them count as '*', which signs nothing, so that a line's last bytes take the same fixed
// count of lookups as the others instead of a loop whose end the processor cannot foresee.
inline uint32_t signatureOfLead(const uint32_t* pairs, __m128i v, int k) {
  const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadMasks + 16 - k));
  const __m128i lead = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_set1_epi8('*')));
  // Each 16-bit lane is a pair's index, its first byte low (as pairAt reads it).
  return (pairs[_mm_extract_epi16(lead, 0)] | pairs[_mm_extract_epi16(lead, 1)] | pairs[_mm_extract_epi16(lead, 2)] |
          pairs[_mm_extract_epi16(lead, 3)]) |
         (pairs[_mm_extract_epi16(lead, 4)] | pairs[_mm_extract_epi16(lead, 5)] | pairs[_mm_extract_epi16(lead, 6)] |
          pairs[_mm_extract_epi16(lead, 7)]);
}

// What cutLine answers when the line does not end in an LF within the room.
constexpr int64_t kNoLineEnd = -1;  // no NUL, LF, CR or 0x1A within it
constexpr int64_t kOtherMark = -2;  // a NUL, CR or 0x1A comes before any LF

// Cuts the line at p, 16 bytes a step, within room bytes: the bytes before its LF, or kNoLineEnd
// or kOtherMark. The bytes before the LF sign *signature and mark *high (bytes above 127); each
// step is handed to step(i, v) once it is signed, the last one only when the line ends in it.
template <typename Step>
inline int64_t cutLine(const unsigned char* p, int64_t room, const uint32_t* pairs, uint32_t* signature,
                       unsigned* high, Step step) {
  for (int64_t i = 0; i < room; i += 16) {
    // The 16 bytes may reach behind the line's room; only those before the LF count.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned marks = specialMask(v);
    if (marks) {
      const int k = __builtin_ctz(marks);
      if (i + k >= room) return kNoLineEnd;
      if (p[i + k] != '\n') return kOtherMark;
      *high |= static_cast<unsigned>(_mm_movemask_epi8(v)) & ((1u << k) - 1);
      *signature |= signatureOfLead(pairs, v, k);
      step(i, v);
      return i + k;
    }
    *high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    *signature |= signatureOf16(pairs, p + i);
    step(i, v);
  }
  return kNoLineEnd;
}

// The snap stream's stored form of a line (see the load hooks): the line, a blank, the LF.
int storedLine(char* m, const char* text, int length) {
  int n = length;
  bytescan::copyBytes(m, text, n);
  if (n > 0 && m[n - 1] == '\n') {
    m[n - 1] = ' ';
    m[n++] = '\n';
  } else {
    m[n++] = ' ';
    m[n++] = '\n';
  }
  m[n] = 0;
  return n;
}
}  // namespace

PlainTextFill::PlainTextFill(TextBlock* block, const char* name, int64_t indentsWanted)
    : block_(block), name_(name), indentsWanted_(indentsWanted > 0 ? indentsWanted : 0) {
  utf8_ = KNConfig::getBool(ConfId::kUtf8Decode);
  signed_ = block->indexSigned;
}

int PlainTextFill::prepare(int64_t expectedBytes, int64_t expectedLines) {
  TextBlock& b = *block_;
  if (b.reserve(b.used + expectedBytes + kLineSpace) != 0) return 9;
  return b.lineSlotsFor(int64_t{b.indexedLines} + expectedLines);
}

int64_t PlainTextFill::indexedLineCount() const { return block_->indexedLines; }

void PlainTextFill::noteIndent(const char* text, int length) {
  if (indentsWanted_ <= 0) return;
  int n = 0;
  while (n < 60 && n < length && text[n] == ' ') ++n;
  indents.push_back(static_cast<uint8_t>(n));
  --indentsWanted_;
}

int PlainTextFill::storeSlow(char* line, int length, bool lineFeed) {
  // line has a free byte in front for the "'".
  (void)lineFeed;
  char* text = line;
  if (beginsLikeSnapHeader(text)) {
    *--text = '\'';
    ++length;
  }
  noteIndent(text, length);
  bytes += length;
  char stored[kRoom + 8];
  int n = storedLine(stored, text, length);
  return block_->addText(stored, true, n);
}

int PlainTextFill::storeFast(int length, bool lineFeed, uint32_t signature, unsigned high) {
  TextBlock& b = *block_;
  char* piece = b.data + b.used;
  int content = lineFeed ? length - 1 : length;
  noteIndent(piece, content);
  bytes += length;
  piece[content] = ' ';
  piece[content + 1] = '\n';
  int pieceLength = content + 2;
  int64_t pieceStart = b.used;
  ++b.lineCount;
  if (high && utf8_) {
    uint32_t before = b.encodingFlags;
    b.decodeUtf8(piece, pieceLength, nullptr, nullptr, false);
    if (!(before & 2) && (b.encodingFlags & 2) && b.firstUtf8Offset == 0)
      b.firstUtf8Offset = static_cast<uint32_t>(pieceStart);
    if (!(before & 4) && (b.encodingFlags & 4) && b.firstBadOffset == 0)
      b.firstBadOffset = static_cast<uint32_t>(pieceStart);
  }
  b.used += pieceLength;
  b.data[b.used] = 0;
  if (b.indexing) {
    if (pieceStart != b.indexedUpTo || b.used > TextBlock::kMaxTextBytes) {
      b.indexing = false;
    } else {
      if (b.indexedLines + 10 >= b.lineCapacity &&
          b.lineSlotsFor(int64_t{b.indexedLines} + 1 + (b.indexedLines >> 1)) != 0)
        return 9;
      b.lineOffsets[b.indexedLines] = static_cast<uint32_t>(pieceStart);
      b.lineAttrs[b.indexedLines] = signed_ ? signature | codePage.signatureBits[static_cast<unsigned char>(' ')] : 0;
      // The line's NUL end now, while its bytes are in the cache, rather than by the walk at
      // close: the lines stored this way from the first one on are one run of ended lines.
      if (b.endedFrom == b.endedTo) b.endedFrom = b.endedTo = b.indexedLines;
      if (b.endedTo == b.indexedLines) {
        piece[content + 1] = 0;
        ++b.endedTo;
      }
      ++b.indexedLines;
      b.indexedUpTo = b.used;
    }
  }
  return 0;
}

bool PlainTextFill::maySegment() const { return block_->indexing && !block_->interleavedColour; }

void PlainTextFill::measureSegment() {
  segmentMode_ = 1;
  scratch_.assign(static_cast<size_t>(kLineSpace + 64), 0);
}

void PlainTextFill::writeSegment(int64_t textAt, int64_t textEnd, int64_t lineAt, int64_t fileLine) {
  segmentMode_ = 2;
  segmentAt_ = textAt;
  segmentEnd_ = textEnd;
  segmentLineAt_ = segmentLine_ = lineAt;
  fileLine_ = static_cast<int32_t>(fileLine);
  scratch_.assign(static_cast<size_t>(kLineSpace + 64), 0);
}

char* PlainTextFill::segmentOut() {
  // The cut writes 16 bytes at a time, past the line's end: near the end of its room a
  // segment cuts into the scratch line, so that it never writes into the next segment's bytes.
  if (segmentMode_ == 2 && segmentAt_ + kLineSpace <= segmentEnd_) return block_->data + segmentAt_;
  return scratch_.data() + 1;
}

int PlainTextFill::storeInSegment(char* out, int length, bool lineFeed, uint32_t signature, unsigned high) {
  const uint32_t* bits = codePage.signatureBits;
  int content = lineFeed ? length - 1 : length;
  unsigned char first = static_cast<unsigned char>(out[0]);
  const char* prefix = block_->store ? block_->store->prefixText() : "";
  bool quoted = false;
  if (first == ':' || first == '<' || (prefix[0] && first == static_cast<unsigned char>(prefix[0]))) {
    // The tests below read the line as a string; its room has the byte behind it.
    char keep = out[content];
    out[content] = 0;
    if (first == '<' && isAttributeText(out)) plain = false;  // the text turns to colour text
    quoted = beginsLikeSnapHeader(out);
    if (!quoted && prefix[0] && strBegins(out, prefix)) plain = false;  // noted as a prefix line
    out[content] = keep;
  }
  int64_t need = content + 2 + (quoted ? 1 : 0);
  if (segmentMode_ == 1) {
    bytes += length + (quoted ? 1 : 0);
    textBytes += need;
    return 0;
  }
  if (segmentAt_ + need > segmentEnd_) return 9;  // the file is not what was measured
  char* piece = block_->data + segmentAt_;
  if (quoted) {
    // One byte up for the "'": from the end down, as the bytes overlap.
    for (int k = content; k > 0; --k) out[k] = out[k - 1];
    out[0] = '\'';
    ++content;
    ++length;
    signature |= bits[static_cast<unsigned char>('\'')];
  }
  if (out != piece) bytescan::copyBytes(piece, out, content);
  placeSegmentLine(piece, content, length, signature, high);
  return 0;
}

inline void PlainTextFill::placeSegmentLine(char* piece, int64_t content, int64_t length, uint32_t signature,
                                            unsigned high) {
  noteIndent(piece, static_cast<int>(content));
  bytes += length;
  piece[content] = ' ';
  piece[content + 1] = 0;
  if (high && utf8_) {
    uint32_t before = findings_;
    TextBlock::decodeUtf8With(&findings_, piece, content + 2, nullptr, nullptr, false);
    if (!(before & 2) && (findings_ & 2) && firstUtf8_ == 0) firstUtf8_ = static_cast<uint32_t>(segmentAt_);
    if (!(before & 4) && (findings_ & 4) && firstBad_ == 0) firstBad_ = static_cast<uint32_t>(segmentAt_);
  }
  TextBlock& b = *block_;
  b.lineOffsets[segmentLine_] = static_cast<uint32_t>(segmentAt_);
  b.lineAttrs[segmentLine_] = signed_ ? signature | codePage.signatureBits[static_cast<unsigned char>(' ')] : 0;
  ++segmentLine_;
  segmentAt_ += content + 2;
  textBytes += content + 2;
}

int64_t PlainTextFill::takeInPlace(const char* raw, int64_t n, bool atEnd) {
  const uint32_t* bits = codePage.signatureBits;
  const uint32_t* pairs = codePage.signaturePairs;
  const char* prefix = block_->store ? block_->store->prefixText() : "";
  const unsigned char prefixFirst = static_cast<unsigned char>(prefix[0]);
  constexpr int64_t kLongest = kRoom - 1;  // bytes of a line at most, its LF included
  TextBlock& b = *block_;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(raw);
  const unsigned char* const end = p + n;
  // A line is begun only when it ends in the bytes given: a line taken up twice would find its
  // first bytes moved over.
  const unsigned char* const lastStart = atEnd ? end : (n > kLongest ? end - kLongest : p);
  while (p < lastStart) {
    const unsigned char first = *p;
    if (first == ':' || first == '<' || (prefixFirst && first == prefixFirst)) return -1;
    char* out = b.data + segmentAt_;
    // The raw bytes lie behind their place, by the lines still to come: while that distance is
    // 16 bytes or more, each 16 bytes go down as soon as they are read and signed. A store
    // then reaches only bytes of the 16 before, which are signed already.
    const bool moveAsRead = reinterpret_cast<const char*>(p) - out >= 16;
    const int64_t room = end - p < kLongest ? end - p : kLongest;
    unsigned high = 0;
    uint32_t signature = 0;
    int64_t content = cutLine(p, room, pairs, &signature, &high, [&](int64_t i, __m128i v) {
      if (moveAsRead) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    });
    if (content == kOtherMark) return -1;
    int64_t length = content + 1;  // the line's bytes, its LF included
    if (content < 0) {
      // A line as long as the room (before the end, every line begun has its LF in the bytes).
      if (room == kLongest || !atEnd) return -1;
      // The file's last line, without its LF: it lies right behind its place, nothing moved.
      if (moveAsRead) return -1;
      content = length = end - p;
      high = 0;
      for (int64_t k = 0; k < content; ++k) high |= p[k] & 0x80u;
      signature = signatureOf(bits, p, content);
    }
    if (segmentAt_ + content + 2 > segmentEnd_) return -1;  // more text than was measured
    // Near the segment's end the distance is short: the bytes move once the line is cut.
    if (!moveAsRead) std::memmove(out, p, static_cast<size_t>(content));
    placeSegmentLine(out, content, length, signature, high);
    ++lines;
    ++fileLine_;
    p += length;
  }
  return reinterpret_cast<const char*>(p) - raw;
}

void PlainTextFill::takeSegment(const PlainTextFill& segment) {
  TextBlock& b = *block_;
  int64_t n = segment.segmentLines();  // a segment cut short counts the lines it stored
  lines += n;
  bytes += segment.bytes;
  fileLine_ += static_cast<int32_t>(n);
  for (uint8_t indent : segment.indents) {
    if (indentsWanted_ <= 0) break;
    indents.push_back(indent);
    --indentsWanted_;
  }
  uint32_t before = b.encodingFlags;
  if (!(before & 2) && (segment.findings_ & 2) && b.firstUtf8Offset == 0) b.firstUtf8Offset = segment.firstUtf8_;
  if (!(before & 4) && (segment.findings_ & 4) && b.firstBadOffset == 0) b.firstBadOffset = segment.firstBad_;
  b.encodingFlags |= segment.findings_;
  b.lineCount += static_cast<uint32_t>(n);
  b.indexedLines += static_cast<int32_t>(n);
  b.used = segment.segmentAt_;
  b.indexedUpTo = b.used;
}

void PlainTextFill::endSegments(int64_t from) {
  TextBlock& b = *block_;
  b.data[b.used] = 0;  // only now: before, it was the next segment's first byte
  b.endedFrom = static_cast<int32_t>(from);
  b.endedTo = b.indexedLines;
}

int64_t PlainTextFill::takeSimpleLines(const unsigned char* in, int64_t base, int64_t lineStart) {
  TextBlock& b = *block_;
  if (segmentMode_ || !b.indexing || b.interleavedColour) return lineStart;
  const uint32_t* pairs = codePage.signaturePairs;
  // While the window holds this many bytes behind the line's start, the reader reads no more
  // for a line that ends within the room; the text has room for the line and the index a slot
  // (storeFast grows nothing, so cannot fail), and the text is still indexed as it is added.
  while (windowEnd_ - lineStart >= kRefillBelow && b.used + kLineSpace <= b.allocated &&
         b.indexedLines + 10 < b.lineCapacity && b.indexing) {
    const unsigned char* p = in + (lineStart - base);
    if (p[0] == ':' || p[0] == '<') break;
    char* out = b.data + b.used;
    unsigned high = 0;
    uint32_t signature = 0;
    const int64_t content = cutLine(p, kRoom, pairs, &signature, &high, [&](int64_t i, __m128i v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    });
    if (content < 0) break;  // a CR, NUL or EOF byte, or a line as long as the room
    (void)storeFast(static_cast<int>(content) + 1, true, signature, high);
    ++lines;
    ++fileLine_;
    lineStart += content + 1;
  }
  return lineStart;
}

int64_t PlainTextFill::take(const char* input, int64_t n, int64_t base, bool atEnd, int* rc) {
  *rc = 0;
  TextBlock& b = *block_;
  const uint32_t* bits = codePage.signatureBits;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(input);
  const int64_t have = base + n;  // file offset behind the given bytes
  const bool signing = segmentMode_ != 1;
  int64_t lineStart = base;        // file offset of the next line
  // The window's read at a file offset, as the line reader does it: false when the bytes
  // given do not tell how far it reads.
  auto refill = [&](int64_t at) {
    if (windowAtEnd_ || windowEnd_ - at >= kRefillBelow) return true;
    int64_t want = at + kWindow;
    if (want > have && !atEnd) return false;
    int64_t to = want < have ? want : have;
    if (to <= windowEnd_) {
      windowAtEnd_ = true;
    } else {
      windowEnd_ = to;
    }
    return true;
  };
  while (!atFileEnd_) {
    lineStart = takeSimpleLines(in, base, lineStart);
    char* out;
    if (segmentMode_) {
      out = segmentOut();
    } else {
      if (b.used + kLineSpace > b.allocated) {
        if (b.reserve(b.used + kLineSpace + (int64_t{1} << 20)) != 0) {
          *rc = 9;
          break;
        }
      }
      out = b.data + b.used;
    }
    int64_t savedEnd = windowEnd_;
    bool savedAtEnd = windowAtEnd_;
    const int64_t began = lineStart;
    int64_t raw = lineStart;
    int stored = 0;
    bool lineFeed = false;
    bool needMore = false;
    uint32_t sa = 0;
    unsigned high = 0;
    for (;;) {
      if (!refill(raw)) {
        needMore = true;
        break;
      }
      if (windowEnd_ == raw) break;  // nothing left: the end of the file
      // The bytes up to the window's end or the line room; a byte that needs a step ends a run.
      while (raw < windowEnd_ && stored < kRoom) {
        int64_t avail = windowEnd_ - raw;
        if (avail > kRoom - stored) avail = kRoom - stored;
        const unsigned char* p = in + (raw - base);
        int64_t run = 0;
        while (run + 16 <= avail) {
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + run));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stored + run), v);
          unsigned marks = specialMask(v);
          if (marks) {
            int k = __builtin_ctz(marks);
            high |= static_cast<unsigned>(_mm_movemask_epi8(v)) & ((1u << k) - 1);
            run += k;
            goto special;
          }
          high |= static_cast<unsigned>(_mm_movemask_epi8(v));
          run += 16;
        }
        while (run < avail && !isSpecial(p[run])) {
          out[stored + run] = static_cast<char>(p[run]);
          high |= p[run] & 0x80u;
          ++run;
        }
      special:
        if (signing) sa |= signatureOf(bits, p, run);  // measuring stores nothing
        stored += static_cast<int>(run);
        raw += run;
        if (run == avail) continue;
        unsigned char c = p[run];
        ++raw;
        if (c == '\r') continue;
        if (c == '\n') {
          out[stored++] = '\n';
          lineFeed = true;
          break;
        }
        out[stored++] = '.';
        sa |= bits[static_cast<unsigned char>('.')];
      }
      if (lineFeed || stored > 0 || windowAtEnd_) break;
      // A window of CRs alone: the line begins anew behind them.
      lineStart = raw;
      savedEnd = windowEnd_;
      savedAtEnd = windowAtEnd_;
    }
    if (needMore) {
      windowEnd_ = savedEnd;
      windowAtEnd_ = savedAtEnd;
      break;
    }
    if (stored == 0) {
      atFileEnd_ = true;
      lineStart = raw;
      break;
    }
    lineStart = raw;
    ++lines;
    ++fileLine_;
    if (stored >= kRoom && !lineFeed && segmentMode_ != 1) {
      printWarning("max line length %d reached, splitting. file %s, line %d\n", kSnapLineSize, name_, fileLine_);
    }
    unsigned char first = static_cast<unsigned char>(out[0]);
    int r;
    if (segmentMode_) {
      // A line the reader's window may cut elsewhere when the segment is read on its own.
      if (raw - began >= kRefillBelow) plain = false;
      r = storeInSegment(out, stored, lineFeed, sa, high);
    } else if (first == ':' || first == '<' || !b.indexing || b.interleavedColour) {
      char line[kRoom + 8];
      bytescan::copyBytes(line + 1, out, stored);
      line[1 + stored] = 0;
      r = storeSlow(line + 1, stored, lineFeed);
    } else {
      r = storeFast(stored, lineFeed, sa, high);
    }
    if (r != 0) {
      *rc = r;
      break;
    }
  }
  return lineStart - base;
}

int PlainTextFill::finish(bool stopped) {
  TextBlock& b = *block_;
  int rc = 0;
  if (!stopped) {
    if (fileLine_ == 0) {
      // An empty file (or one of CRs alone) still gives the stream one empty line.
      ++lines;
      ++fileLine_;
      char line[4] = {};
      rc = storeSlow(line + 1, 0, false);
    }
    if (rc == 0) {
      noteIndent("", 0);
      rc = b.addText(" \n", true, 2);
    }
  }
  int closed = b.close();
  return rc ? rc : closed;
}
