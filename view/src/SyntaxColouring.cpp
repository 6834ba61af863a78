// view/SyntaxColouring.cpp - syntax colour codes of a composed row: help headings, comments,
// strings, keywords of the built-in types or of a user language, and markup tags.
#include "view/SyntaxColouring.h"

#include <cstring>

#include "config/LanguageTable.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/SyntaxKeywords.h"
#include "view/View.h"

namespace {

// Characters past this count get no colour. colorSyntax also writes a zero at out[length], so
// view->markerLine needs room for kScanLimit + 1 bytes.
constexpr int kScanLimit = 4096;     // characters of a line that are scanned
constexpr int kHelpSpan = 100;       // help heading without a double blank
// The low five bits hold the type and the three bits above them are flags: 0xC3 is type 3 with
// kMarkupBit and kCarryBit set.
constexpr uint32_t kTypeBits = 0x1F;
constexpr uint32_t kXmlBit = 0x20;
constexpr uint32_t kMarkupBit = 0x40;
constexpr uint32_t kCarryBit = 0x80;
constexpr uint32_t kHelpType = 8;

// The values matter: scanLine takes state <= 4 to mean outside a string, so a new state that is
// not a string must stay below 5.
enum ScanState { kStatePlain = 0, kStateBlock = 1, kStateLine = 2, kStateDouble = 5, kStateSingle = 6 };
enum TagState { kOutside = 0, kTagName = 1, kTagAttributes = 2 };

constexpr char kComment = 'r';
constexpr char kString = 'G';
constexpr char kFirstSet = 'c';
constexpr char kSecondSet = 'b';
constexpr char kBlankCode = ' ';

TextStore& storeOf(View* view) { return view && view->store ? *view->store : textStore; }

// The attribute byte of the view's line: in a filtered view through the store line the row shows.
uint32_t attributeOf(View* view, int64_t line) {
  TextStore& store = storeOf(view);
  if (view->filterMode(false) == 0) return store.lineAttr(static_cast<int32_t>(line)) & 0xFF;
  // A filtered row's number is not a store line number, so the address of the shown text leads to
  // its block and from there to the store line. Without a block or line the result is 0, which
  // means no colouring unless a user language is passed.
  const char* shown = view->lineText(line, 0);
  TextBlock* block = store.blockOfAddress(shown, nullptr);
  if (!block) return 0;
  int32_t global = block->globalLineOf(shown);
  return global < 0 ? 0 : store.lineAttr(global) & 0xFF;
}

// An empty marker matches nothing. scanLine depends on this: an empty line marker that matched
// would move it on by 0 characters and loop forever.
bool startsWith(const char* text, const char* marker) {
  return marker && marker[0] && std::strncmp(text, marker, std::strlen(marker)) == 0;
}

// Picks one code from the start of the line or from its capitals, then paints up to the first
// double blank, over whatever codes holds. "MENU KEYS  F1" has 9 capitals and its gap at 9, so 9
// cells turn '5'; with a horizontal offset of 4 it is 5 cells.
void colourHelpLine(View* view, const char* text, char* codes, int rowLength) {
  char code = 0;
  if (std::strncmp(text, "Chapter ", 8) == 0) {
    code = '5';
  } else if (text[0] == '[') {
    code = '1';
  } else if (std::strncmp(text, "---", 3) == 0) {
    code = '5';
  } else {
    int capitals = 0;
    bool other = false;
    for (const char* p = text; *p; ++p) {
      if ((*p >= 'a' && *p <= 'z') || *p == '%') other = true;
      if (*p >= 'A' && *p <= 'Z') ++capitals;
    }
    if (!other && capitals > 3) code = '5';
  }
  if (!code) return;
  const char* gap = std::strstr(text, "  ");
  int span = gap ? static_cast<int>(gap - text) : kHelpSpan;
  int end = span - view->state.horizontalOffset;
  // An end outside 1 to rowLength - 3 paints nothing; it is not cut to fit.
  if (end < 1 || end >= rowLength - 2) return;
  std::memset(codes, code, static_cast<size_t>(end));
}

struct Markers {
  const char* line = "";
  const char* start = "";
  const char* end = "";
  bool markup = false;
};

// A user language replaces all three markers, even by empty ones, and the strings stay its own.
// That is why scanLine also tests the literal markup comment marks on markup lines.
Markers markersFor(uint32_t attr, const Language* language) {
  Markers m;
  m.markup = (attr & kMarkupBit) || (language && language->extendsXml);
  if (m.markup) {
    m.start = "<!--";
    m.end = "-->";
  }
  uint32_t type = attr & kTypeBits;
  if (language) {
    m.line = language->commentLine ? language->commentLine : "";
    m.start = language->commentStart ? language->commentStart : "";
    m.end = language->commentEnd ? language->commentEnd : "";
  } else if (type == 3) {
    m.line = "--", m.start = "/*", m.end = "*/";
  } else if (type == 4) {
    m.line = "", m.start = "/*", m.end = "*/";
  } else if (!(attr & kXmlBit)) {
    m.line = "//", m.start = "/*", m.end = "*/";
  }
  return m;
}

// The length of a keyword at the position and its code, or 0.
int keywordAt(const char* text, int position, uint32_t type, const Language* language,
              char* code) {
  const char* at = text + position;
  bool wordStart = position == 0 || !isSyntaxWordChar(text[position - 1]);
  if (!wordStart) return 0;
  if (language) {
    if (*at == ' ') return 0;
    char letter = 0;
    int length = language->keywordClass(at, &letter);
    if (length > 0 && letter) {
      *code = letter;
      return length;
    }
    return 0;
  }
  if (type < 1 || type > 5) return 0;
  char word[80];
  // One-letter words count from type 4 on, since the CSS lists hold a, p, b, u and z.
  int length = readKeywordAt(at, type <= 3 ? 2 : 1, word, sizeof word);
  if (length <= 0) return 0;
  // The first set wins for a word in both: "table" is in both CSS lists and gets kFirstSet.
  if (keywordLength(word, length, syntaxKeywordSet(static_cast<int>(type), false))) {
    *code = kFirstSet;
    return length;
  }
  if (keywordLength(word, length, syntaxKeywordSet(static_cast<int>(type), true))) {
    *code = kSecondSet;
    return length;
  }
  return 0;
}

// Scans the line into out (one code per character) and returns the state it ends in.
int scanLine(const char* text, int length, uint32_t attr, const Language* language, char* out) {
  const Markers m = markersFor(attr, language);
  const uint32_t type = attr & kTypeBits;
  int state = (attr & kCarryBit) ? kStateBlock : kStatePlain;
  int tag = kOutside;
  const size_t lineLength = std::strlen(m.line);
  const size_t startLength = std::strlen(m.start);
  const size_t endLength = std::strlen(m.end);
  // A marker or keyword can reach past length when the line was cut at kScanLimit, so the painting
  // is clipped here.
  auto paint = [&](int from, int count, char code) {
    for (int k = from; k < from + count && k < length; ++k) out[k] = code;
  };
  int i = 0;
  while (i < length) {
    const char* at = text + i;
    const char c = *at;
    if (c == '"' && (state == kStatePlain || state == kStateDouble)) {
      state = state == kStateDouble ? kStatePlain : kStateDouble;
      out[i++] = kString;
      continue;
    }
    if (c == '\'' && (state == kStatePlain || state == kStateSingle)) {
      state = state == kStateSingle ? kStatePlain : kStateSingle;
      out[i++] = kString;
      continue;
    }
    // A start marker inside a block is painted and changes nothing else. There is no nesting
    // count, so the first end marker closes the block.
    if (state == kStatePlain || state == kStateBlock) {
      size_t opened = 0;
      if (startsWith(at, m.start)) opened = startLength;
      else if (m.markup && startsWith(at, "<!--")) opened = 4;
      if (opened) {
        state = kStateBlock;
        paint(i, static_cast<int>(opened), kComment);
        i += static_cast<int>(opened);
        continue;
      }
    }
    // Tested after the block start, so a block marker that begins with the line marker is still
    // seen as a block.
    if (state <= 4 && state != kStateBlock && startsWith(at, m.line)) {
      state = kStateLine;
      paint(i, static_cast<int>(lineLength), kComment);
      i += static_cast<int>(lineLength);
      continue;
    }
    if (state <= 4) {
      size_t closed = 0;
      if (startsWith(at, m.end)) closed = endLength;
      else if (m.markup && startsWith(at, "-->")) closed = 3;
      if (closed) {
        paint(i, static_cast<int>(closed), kComment);
        state = kStatePlain;
        i += static_cast<int>(closed);
        continue;
      }
    }
    if (state == kStatePlain) {
      char code = 0;
      int keyword = keywordAt(text, i, type, language, &code);
      if (keyword > 0) {
        paint(i, keyword, code);
        i += keyword;
        continue;
      }
      if (m.markup) {
        char tagCode = 0;
        // With no keyword in it, "<a href>" gets the codes "bb ccccb": name and brackets in
        // kSecondSet, the blank after the name uncoloured, attributes in kFirstSet.
        if (tag == kOutside) {
          if (c == '<') tagCode = kSecondSet, tag = kTagName;
          else if (c == '>') tagCode = kSecondSet;
        } else if (tag == kTagName) {
          if (c == ' ') tag = kTagAttributes;
          else if (c == '>') tagCode = kSecondSet, tag = kOutside;
          else tagCode = kSecondSet;
        } else {
          if (c == '/' || c == '?') tagCode = kSecondSet, tag = kTagName;
          else if (c == '>') tagCode = kSecondSet, tag = kOutside;
          else tagCode = kFirstSet;
        }
        out[i++] = tagCode ? tagCode : kBlankCode;
        continue;
      }
    }
    out[i++] = state == kStateBlock || state == kStateLine    ? kComment
               : state == kStateDouble || state == kStateSingle ? kString
                                                                : kBlankCode;
  }
  return state;
}

}  // namespace

void colorSyntax(View* view, int64_t line, const char* text, char* codes, int rowLength,
                 const Language* language) {
  if (!view || !text || !codes || rowLength <= 0 || line < 0) return;
  const uint32_t attr = attributeOf(view, line);
  // The mask leaves out kCarryBit: a line with nothing but a carried comment state is not
  // coloured.
  if (!language && (attr & 0x7F) == 0) return;

  if (!language && (attr & kTypeBits) == kHelpType) {
    colourHelpLine(view, text, codes, rowLength);
    return;
  }

  int length = static_cast<int>(std::strlen(text));
  if (length > kScanLimit) length = kScanLimit;
  char* out = view->markerLine;
  std::memset(out, kBlankCode, static_cast<size_t>(length));
  out[length] = 0;
  int state = scanLine(text, length, attr, language, out);

  // In a filtered view the next row need not be the next store line, so no comment state is passed
  // on there.
  if (view->filterMode(false) == 0) {
    int64_t next = syntaxCarryTarget(view, line);
    if (next >= 0) {
      uint32_t& slot = storeOf(view).lineAttrSlot(static_cast<int32_t>(next));
      // The next line reads this bit when it is coloured, so lines must be coloured from top to
      // bottom for a block comment to continue.
      if (state == kStateBlock) slot |= kCarryBit;
      else slot &= ~kCarryBit;
    }
  }

  const int offset = view->state.horizontalOffset;
  // Checked only after the carry is stored, so a row that cannot be drawn still passes its comment
  // state on.
  if (offset < 0 || offset + rowLength >= kScanLimit) return;
  for (int k = 0; k < rowLength && offset + k < length; ++k)
    if (codes[k] == kBlankCode) codes[k] = out[offset + k];
}

int64_t syntaxCarryTarget(View* view, int64_t line) {
  TextStore* store = view && view->store ? view->store : &textStore;
  if (line < 0 || line + 1 >= store->lineCount()) return -1;
  uint8_t index = TextStore::kNoBlock;
  TextBlock* block = store->blockForLine(static_cast<int32_t>(line), nullptr, &index, 0);
  if (index == TextStore::kNoBlock || line + 1 >= block->endLine) return -1;
  return line + 1;
}
