// search/ZMTMatchRun.cpp - running a compiled expression matcher at a position of a text and
// rendering its display text into the output buffer of its context.
#include "search/ZMTMatch.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/MessageLog.h"

// Runs a compiled pattern over a piece of text and builds display text from what its parts
// collected. exec walks the parts in order, moving forward through the text without backtracking,
// and addToPart copies the bytes each consuming part takes into that part's buffer. render then
// joins fixed texts, function results and those collected bytes in the output buffer of the
// context, with an attribute byte beside each output byte. The context must have its buffers from
// provideBuffer before render runs, and needs them again after release or after noteOutputSize
// raises the size.
void ZMTMatchContext::release() {
  output_.reset();
  attributes_.reset();
  // largestOutputSize_ is kept, so a later provideBuffer allocates the same size again.
  bufferSize_ = 0;
  defines_.clear();
  defines_.shrink_to_fit();
}

// Only a new maximum has an effect: it drops the buffers, which are now too small, and render
// fails until provideBuffer is called again. After 500, a call with 300 changes nothing.
void ZMTMatchContext::noteOutputSize(int size) {
  if (size <= largestOutputSize_) return;
  output_.reset();
  attributes_.reset();
  bufferSize_ = 0;
  largestOutputSize_ = size;
}

// Counts the output and attribute buffers together, each with its 100 spare bytes: a bufferSize_
// of 400 gives 1000.
size_t ZMTMatchContext::sharedMemory() const {
  return output_ ? 2 * (static_cast<size_t>(bufferSize_) + 100) : 0;
}

// Writes exactly length bytes and no terminator, so zero bytes inside the source do not cut the
// copy short.
void copyNulAsBlank(char* target, const char* source, int length) {
  for (int i = 0; i < length; ++i) target[i] = source[i] ? source[i] : ' ';
}

// Returns 0 when buffers of sufficient size exist, including ones already there, and 9 when memory
// runs out. The old pair is freed before the new one is requested.
int ZMTMatchContext::provideBuffer() {
  if (output_ && bufferSize_ >= largestOutputSize_) return 0;
  output_.reset();
  attributes_.reset();
  bufferSize_ = 0;
  size_t size = static_cast<size_t>(largestOutputSize_) + 100;
  output_.reset(new (std::nothrow) char[size]());
  attributes_.reset(new (std::nothrow) char[size]());
  // Both buffers exist or neither does; render tests only output_ and relies on this.
  if (!output_ || !attributes_) {
    output_.reset();
    attributes_.reset();
    logErrorLine("out of memory, cannot create output buffer (%d)", static_cast<int>(size));
    return 9;
  }
  // The 100 spare bytes are not counted here; render adds them back when it works out its
  // capacity.
  bufferSize_ = largestOutputSize_;
  return 0;
}

// The first alternative that fits wins, not the longest: with "ab" before "abc", the text "abcd"
// gives a matched length of 2. matched is written only on success.
bool ZMTMatch::literalAt(const ZMTPart& part, const char* p, const char* end, int* matched) const {
  for (size_t a = 0; a < part.alternatives.size(); ++a) {
    const std::string& alternative = part.alternatives[a];
    size_t n = alternative.size();
    if (static_cast<size_t>(end - p) < n) continue;
    const std::vector<uint8_t>& exact = part.exact[a];
    size_t k = 0;
    for (; k < n; ++k) {
      unsigned char want = static_cast<unsigned char>(alternative[k]);
      unsigned char have = static_cast<unsigned char>(p[k]);
      // Case folding is decided byte by byte, so one literal can mix exact and folded characters.
      if (exact[k] ? want != have : fold_[want] != fold_[have]) break;
    }
    if (k == n) {
      *matched = static_cast<int>(n);
      return true;
    }
  }
  return false;
}

// Whether the part at index can take a step or pass at p (the test that ends a lazy class).
bool ZMTMatch::nextCanGo(size_t index, const char* p, const char* end, bool start, bool lineEnd,
                         bool lastPiece) const {
  const ZMTPart& next = parts_[index];
  bool atEnd = p >= end;
  switch (next.kind) {
    case ZMTPartKind::Literal: {
      int matched = 0;
      return literalAt(next, p, end, &matched);
    }
    case ZMTPartKind::FixClass:
      if (end - p < next.minimum) return false;
      for (int k = 0; k < next.minimum; ++k)
        if (!next.members[static_cast<unsigned char>(p[k])]) return false;
      return true;
    // One fitting byte is enough here, whatever the minimum of the class; a fixed class above is
    // tested over its full length.
    case ZMTPartKind::VarClass: return !atEnd && next.members[static_cast<unsigned char>(*p)];
    case ZMTPartKind::Start: return start;
    case ZMTPartKind::LineStart: return start || lineEnd;
    case ZMTPartKind::Eol: return !atEnd && (*p == '\r' || *p == '\n');
    case ZMTPartKind::LineEnd: return atEnd ? lastPiece : (*p == '\r' || *p == '\n');
    case ZMTPartKind::End: return atEnd && lastPiece;
  }
  return false;
}

// part must be an element of parts_, since its index is worked out from its address. Returns 0, or
// 9 with nothing copied.
int ZMTMatch::addToPart(ZMTPart& part, const char* bytes, int count, const char* attributes) {
  if (part.collectBuffer.empty()) {
    logErrorLine("undefined part buffer %d to add to\n", static_cast<int>(&part - parts_.data()) + 1);
    return 9;
  }
  // Four bytes of the buffer stay unused: with a size of 104, a part holding 98 bytes can take 2
  // more but not 3.
  if (part.collected + count > static_cast<int>(part.collectBuffer.size()) - 4) {
    logErrorLine("overflow: part #%u at pos=%d maxlen=%d\n",
                  static_cast<unsigned>(&part - parts_.data()) + 1, part.collected,
                  static_cast<int>(part.collectBuffer.size()) - 4);
    return 9;
  }
  std::memcpy(part.collectBuffer.data() + part.collected, bytes, static_cast<size_t>(count));
  // The attribute stream uses the same offsets as the collected bytes, so text without attributes
  // must still be filled with blanks.
  if (attributeStreams_) {
    char* into = partAttributes_[static_cast<size_t>(&part - parts_.data())].data() + part.collected;
    if (attributes)
      std::memcpy(into, attributes, static_cast<size_t>(count));
    else
      std::memset(into, ' ', static_cast<size_t>(count));
  }
  part.collected += count;
  return 0;
}

// Returns 0 on a match, 1 when a part fails, 2 or 3 when the quick tests rule out this position,
// and 9 on bad arguments or a full part buffer. length and lineEnd are inputs that are overwritten
// only on a match.
int ZMTMatch::exec(const char* text, int* length, bool start, bool* lineEnd, bool lastPiece,
                   const char* attributes) {
  passed_ = false;
  if (!compiled_ || !text || !length || !lineEnd) return 9;
  // The attribute byte of the text byte at q, when attributes are kept.
  auto attributesAt = [&](const char* q) -> const char* {
    return attributeStreams_ && attributes ? attributes + (q - text) : nullptr;
  };
  const int available = *length > 0 ? *length : 0;
  const char* end = text + available;
  // These quick tests leave the parts untouched, so after a 2 or 3 they still hold the bytes of an
  // earlier run.
  if (!start) {
    if (beginsWithStart()) return 2;
    if (available == 0 || !firstByteTable_[static_cast<unsigned char>(text[0])]) return 3;
  }
  for (ZMTPart& part : parts_) part.collected = 0;
  const char* p = text;
  const char* furthest = text;
  const char* keepPoint = nullptr;
  bool startFlag = start;
  const bool lineEndBefore = *lineEnd;
  const size_t count = parts_.size();
  for (size_t index = 0; index < count; ++index) {
    ZMTPart& part = parts_[index];
    // At the end of the text only End and LineEnd can still pass, and only in the last piece. Even
    // a variable class with minimum 0 fails here.
    if (p >= end && !(lastPiece && (part.kind == ZMTPartKind::End || part.kind == ZMTPartKind::LineEnd)))
      return 1;
    // The first part marked keep fixes where the match ends. It and later parts still have to
    // match and still collect, but their bytes are not counted in the returned length.
    if (part.keep() && !keepPoint) keepPoint = p;
    switch (part.kind) {
      case ZMTPartKind::Start:
        if (!startFlag) return 1;
        startFlag = false;
        break;
      case ZMTPartKind::LineStart:
        if (!startFlag && !lineEndBefore) return 1;
        break;
      case ZMTPartKind::Literal: {
        int matched = 0;
        if (!literalAt(part, p, end, &matched)) return 1;
        if (addToPart(part, p, matched, attributesAt(p)) != 0) return 9;
        p += matched;
        break;
      }
      case ZMTPartKind::FixClass: {
        int n = part.minimum;
        if (end - p < n) return 1;
        for (int k = 0; k < n; ++k)
          if (!part.members[static_cast<unsigned char>(p[k])]) return 1;
        if (addToPart(part, p, n, attributesAt(p)) != 0) return 9;
        p += n;
        break;
      }
      case ZMTPartKind::Eol: {
        // A CR LF pair is taken as one line end of two bytes; a lone CR or LF counts as one.
        int n = (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : (*p == '\r' || *p == '\n') ? 1 : 0;
        if (n == 0) return 1;
        if (addToPart(part, p, n, attributesAt(p)) != 0) return 9;
        p += n;
        break;
      }
      case ZMTPartKind::LineEnd:
        // Tests for a line end without consuming it, so the line break stays available to the next
        // part.
        if (p >= end ? !lastPiece : (*p != '\r' && *p != '\n')) return 1;
        break;
      case ZMTPartKind::End:
        if (p < end || !lastPiece) return 1;
        break;
      case ZMTPartKind::VarClass: {
        const bool hasNext = index + 1 < count;
        // The ranks decide how far the class runs. If the next part ranks at least as high, the
        // class stops as soon as that part can go on; otherwise it takes all it can. For a class
        // of letters followed by the literal "b" on "aab", the lazy form collects "aa" and leaves
        // the "b", while the greedy form takes all three and the literal then fails.
        const bool lazy = hasNext && parts_[index + 1].rank() >= part.rank();
        for (;;) {
          if (part.collected >= part.minimum && lazy &&
              nextCanGo(index + 1, p, end, startFlag, lineEndBefore, lastPiece))
            break;
          // Reaching the maximum, the end of the text or a foreign byte ends the class, which is a
          // failure only below the minimum.
          if (part.collected >= part.maximum || p >= end ||
              !part.members[static_cast<unsigned char>(*p)]) {
            if (part.collected >= part.minimum) break;
            return 1;
          }
          if (addToPart(part, p, 1, attributesAt(p)) != 0) return 9;
          ++p;
        }
        break;
      }
    }
    if (p > furthest) furthest = p;
  }
  // For "ab" followed by a kept class of digits, the text "ab12" gives a length of 2, although the
  // digits were collected as well.
  int hit = static_cast<int>((keepPoint ? keepPoint : furthest) - text);
  bool onlyPosition =
      count == 1 && (parts_[0].kind == ZMTPartKind::Start || parts_[0].kind == ZMTPartKind::End);
  // An empty match is refused unless the pattern is a lone Start or End; this includes patterns
  // whose first part is marked keep.
  if (hit == 0 && !onlyPosition) return 1;
  *length = hit;
  *lineEnd = onlyPosition || (hit > 0 && text[hit - 1] == '\n') ||
             parts_.back().kind == ZMTPartKind::LineEnd;
  passed_ = true;
  return 0;
}

// The result belongs to the context and is overwritten by the next render that uses it. On failure
// the result is null, the output length 0, and error holds 9, 10 for lack of room or 11 for a bad
// part reference.
const char* ZMTMatch::render(int* outputLength, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  if (outputLength) *outputLength = 0;
  *error = 0;
  if (!context_->output_) {
    logErrorLine("missing call: provideBuffer");
    *error = 9;
    return nullptr;
  }
  char* output = context_->output_.get();
  char* attributes = context_->attributes_.get();
  const ZMTOutputFunction outputFunction = context_->outputFunction_;
  // With a bufferSize_ of 400 the buffer has 500 bytes, so 499 can be filled and index 499 remains
  // for the terminator.
  const int capacity = context_->bufferSize_ + 99;  // one byte stays for the terminating NUL
  int w = 0;
  // The attribute twin of the bytes just written (blanks without attribute streams).
  auto attributesFor = [&](int at, const char* source, int n) {
    if (source)
      copyNulAsBlank(attributes + at, source, n);
    else
      std::memset(attributes + at, ' ', static_cast<size_t>(n));
  };
  for (const ZMTOutputItem& item : outputItems_) {
    if (w >= capacity) {
      logErrorLine("output overflow.1");
      *error = 10;
      return nullptr;
    }
    if (item.kind == ZMTOutputItem::Text) {
      int n = static_cast<int>(item.text.size());
      if (n == 0) {
        logErrorLine("internal #2137185");
        *error = 9;
        return nullptr;
      }
      if (w + n > capacity) {
        logErrorLine("render: invalid text%d length %d", static_cast<int>(&item - outputItems_.data()), n);
        *error = 10;
        return nullptr;
      }
      std::memcpy(output + w, item.text.data(), static_cast<size_t>(n));
      attributesFor(w, nullptr, n);
      w += n;
      continue;
    }
    if (item.kind == ZMTOutputItem::Function) {
      if (!outputFunction) {
        logErrorLine("internal #2137189");
        *error = 9;
        return nullptr;
      }
      int n = 0, failure = 0;
      // The function gets this matcher and so can read the collected parts. It reports its length
      // through n, so its result may contain zero bytes.
      const char* produced = outputFunction(item.text.c_str(), this, &n, &failure);
      if (failure != 0) {
        logErrorLine("render: error %d while rendering %s", failure, item.text.c_str());
        *error = 9;
        return nullptr;
      }
      if (!produced) {
        logErrorLine("render: null result while rendering %s", item.text.c_str());
        *error = 9;
        return nullptr;
      }
      if (n < 0 || w + n > capacity) {
        logErrorLine("output overflow.2: %d %d", w, n);
        *error = 10;
        return nullptr;
      }
      std::memcpy(output + w, produced, static_cast<size_t>(n));
      attributesFor(w, nullptr, n);
      w += n;
      continue;
    }
    if (item.part == 0) {
      logErrorLine("render: invalid output token %d (value=%d)",
                    static_cast<int>(&item - outputItems_.data()), item.part);
      *error = 11;
      return nullptr;
    }
    if (item.part > partCount()) {
      logErrorLine("wrong part number: %d", item.part);
      *error = 11;
      return nullptr;
    }
    // Part numbers in output items start at 1, hence the index less one for the attributes below.
    const ZMTPart& source = part(item.part);
    int n = source.collected;
    // The room is tested against the full collected length, even when stripping would leave fewer
    // bytes.
    if (n < 0 || w + n > capacity) {
      logErrorLine("render: invalid part%d length %d", item.part, n);
      *error = 10;
      return nullptr;
    }
    const char* bytes = source.collectBuffer.data();
    const char* kept = attributeStreams_ ? partAttributes_[static_cast<size_t>(item.part - 1)].data()
                                         : nullptr;
    // Zero bytes are dropped together with their attributes, which keeps both buffers aligned. An
    // unstripped part keeps its zero bytes, so callers need outputLength to know the true size.
    if (item.kind == ZMTOutputItem::StrippedPart) {
      for (int k = 0; k < n; ++k) {
        if (!bytes[k]) continue;
        attributes[w] = kept && kept[k] ? kept[k] : ' ';
        output[w++] = bytes[k];
      }
    } else {
      std::memcpy(output + w, bytes, static_cast<size_t>(n));
      attributesFor(w, kept, n);
      w += n;
    }
  }
  output[w] = 0;
  attributes[w] = 0;
  if (outputLength) *outputLength = w;
  return output;
}
