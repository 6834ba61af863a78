// view/ViewCompose.cpp - composition of the screen rows of a view: header, title and text rows
// with one colour code per cell for hits, highlights, marks, selections and file structure.
#include "view/ViewCompose.h"

#include <cstring>

#include "base/CaseMap.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "editor/TextEditor.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/StartMode.h"
#include "search/BlockContext.h"
#include "search/FilterView.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/InputState.h"
#include "view/SyntaxColouring.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"
#include "view/ViewGeometry.h"

bool blockContextDisplay = false;

namespace {

constexpr int kRowCells = View::kRowChars;
constexpr int kScratchChars = 4096;
constexpr int kMaxSearches = 1000;
constexpr int kKindChars = 20;
constexpr int kMarkupBit = 8;
constexpr int kContextIndentLines = 10;

bool assistOn() { return KNConfig::getBool(ConfId::kAssist); }

// The workspace path; empty while the configuration has no buffers yet.
const char* workspacePath() {
  ConfItem* item = KNConfig::item(ConfId::kWorkspacePath);
  return item && item->value ? KNConfig::workspacePath() : "";
}

bool isBlankCell(char c) { return c == ' ' || c == '\t'; }

// Cells that word and hit marks leave alone: shown TABs and blanks (and kept TABs for hits).
bool keepsShownTab(char code, bool alsoKeptTab) {
  return code == ColorCode::kTabFirst || code == ColorCode::kTabMore ||
         code == ColorCode::kBlank || (alsoKeptTab && code == ColorCode::kTabKept);
}

// What one text row hands to the next.
struct RowCarry {
  TextBlock* block = nullptr;        // block of the last row that looked it up
  const Language* language = nullptr;
  bool selected = true;
  bool headerNameRow = false;        // this row is the name line after a header line
  int64_t nameRowEnd = -1;           // the header's text ends before this line
  TextBlock* ownerHint = nullptr;    // lookup hint of the rows' own texts
};

// What the text-row pass reads once per composition.
struct RowPass {
  TextStore* store = nullptr;
  int64_t lineCount = 0;
  int64_t passTime = 0;
  int mode = 0;                      // filter mode
  bool fileList = false;
  bool hits = false;
  bool syntax = false;
  bool prefixOn = false;
  bool nameOnPrefix = false;
  const char* prefix = "";
  int prefixLength = 0;
  int64_t cursorLine = -1;           // the editor's cursor line; -1 without editing
  int cursorColumn = -1;
  bool editing = false;
};

}  // namespace

int colorCodeOfName(const char* kind) {
  static const struct {
    const char* name;
    int code;
  } kinds[] = {{"Red", 16},  {"Green", 17}, {"Blue", 18},  {"Yellow", 19}, {"Cyan", 20},
               {"Magenta", 21}, {"red", 22}, {"green", 23}, {"blue", 24},   {"yellow", 25},
               {"cyan", 26},  {"magenta", 27}, {"orange", 60}};
  if (!kind) return 0;
  for (const auto& k : kinds)
    if (std::strcmp(kind, k.name) == 0) return k.code;
  return 0;
}

void fillColorCodes(char* codes, int from, char code, int count) {
  if (!codes || from < 0 || count < 0 || from + count > kRowCells) return;
  std::memset(codes + from, code, static_cast<size_t>(count));
}

bool containsAnyWord(const char* name, const char* wordList) {
  if (!name || !wordList) return false;
  size_t nameLength = std::strlen(name);
  const char* p = wordList;
  char word[260];
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    size_t length = 0;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') {
        if (length < sizeof word - 1) word[length++] = *p;
        ++p;
      }
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ') {
        if (length < sizeof word - 1) word[length++] = *p;
        ++p;
      }
    }
    word[length] = 0;
    if (length == 0) continue;
    if (length >= 2 && word[length - 1] == '*') {
      word[length - 1] = 0;
      if (findNocase(name, word)) return true;
    } else if (word[0] == '.') {
      if (nameLength >= length && compareNocase(name + nameLength - length, word) == 0) return true;
    } else if (findNocase(name, word)) {
      return true;
    }
  }
  return false;
}

int View::headerRowCount() const {
  if (!assistOn()) return 0;
  return lineHeight < 22 ? 2 : 1;
}

int View::firstTextRow(bool ignoreContextRow) const {
  return headerRowCount() + 1 + (contextRowShown && !ignoreContextRow ? 1 : 0);
}

bool View::isTextRow(int row, bool ignoreContextRow) const {
  return row >= firstTextRow(ignoreContextRow) && row < rows - 2;
}

bool View::isTitleRow(int row) const {
  return row == headerRowCount() && std::strlen(titleText) > 1;
}

bool View::showsTitleInFirstRow() const { return titleRowShown != 0 && headerRowCount() == 0; }

int View::visibleSpan(const char* line, int* start, int* length) const {
  if (!line) return 0;
  int offset = state.horizontalOffset;
  int first = 0;
  while (line[first] && isBlankCell(line[first])) ++first;
  if (!line[first]) return 0;
  int end = static_cast<int>(std::strlen(line));
  while (end > first && isBlankCell(line[end - 1])) --end;
  int columns = visibleColumns > 0 ? visibleColumns : kRowCells;
  if (first >= offset + columns) return 0;
  int from = first - offset > 0 ? first - offset : 0;
  int last = end - offset < columns ? end - offset : columns;
  if (last < 0) return 0;
  int spanLength = last - from;
  if (spanLength <= 0) return 0;
  *start = from;
  *length = spanLength;
  return spanLength;
}

bool View::contextIndent(const char* text, int* minIndent, bool countShortLines, bool* stop,
                         int64_t line) const {
  (void)stop, (void)line;
  if (!text || !minIndent) return false;
  int i = 0;
  while (text[i] && isBlankCell(text[i])) ++i;
  int nonBlanks = 0;
  for (const char* p = text + i; *p; ++p)
    if (!isBlankCell(*p)) ++nonBlanks;
  if (nonBlanks == 0) return false;
  bool counts = countShortLines || nonBlanks > 4;
  if (i == 0) {
    *minIndent = 0;
    return counts;
  }
  if (*minIndent < 0) {
    *minIndent = i;
    return false;
  }
  if (i < *minIndent) {
    *minIndent = i;
    return counts;
  }
  return false;
}

void View::blockRadar(int maxIndent) {
  (void)maxIndent;  // the indentation does not restrict the search
  int64_t started = perfCounter();
  contextText[0] = 0;
  TextStore& texts = store ? *store : textStore;
  int32_t candidate = state.topline + headerRowCount() + 1;
  if (candidate >= texts.lineCount()) candidate = texts.lineCount() - 1;
  if (candidate < 0) candidate = 0;
  uint8_t index = TextStore::kNoBlock;
  TextBlock* block = texts.blockForLine(candidate, nullptr, &index, 0);
  if (index != TextStore::kNoBlock && block && !block->colourBuffer && block->lineOffsets &&
      block->name && candidate >= block->firstLine && candidate < block->endLine) {
    bool takesPart[kContextMatchers] = {};
    for (int slot = 0; slot < kContextMatchers; ++slot) {
      if (!isContextSlot(slot) || !contextMatchers[slot].isCompiled()) continue;
      const char* files = KNConfig::getString(ConfId::kContextPath1 + 2 * slot);
      bool blank = true;
      for (const char* p = files; *p; ++p)
        if (*p != ' ' && *p != '\t') blank = false;
      takesPart[slot] = blank || containsAnyWord(block->name, files);
    }
    BlockContextHit hit;
    if (findBlockContext(*block, candidate - block->firstLine, KNConfig::blockContextLines(),
                         takesPart, &hit)) {
      copyString(contextText, hit.text, sizeof contextText);
      contextLine = hit.line;
    }
  }
  contextSearchMs = perfElapsedMs(started);
}

namespace {

// The low byte of a line's attribute word as the view shows it.
uint32_t lineAttributeOf(View& view, TextStore& store, int64_t line, const char* text,
                         TextBlock* hint) {
  if (view.filterMode(false) == 0) return store.lineAttr(static_cast<int32_t>(line));
  TextBlock* block = store.blockOfAddress(text, hint);
  if (!block) return 0;
  int32_t global = block->globalLineOf(text);
  return global < 0 ? 0 : store.lineAttr(global);
}

// Copies a text's own colour codes (parallel to the unexpanded text) into the row, expanded
// and shifted like the text.
void copyOwnColours(View& view, const char* text, const char* colours, char* codes) {
  int n = 0;
  for (; text[n] && n < kRowCells; ++n) {
    char c = colours[n];
    view.codeScratch[n] = text[n] == '\t' ? '\t' : (c ? c : ' ');
  }
  view.codeScratch[n] = 0;
  int length = view.expandTabs(view.codeScratch, view.tabScratch, kScratchChars, 0, nullptr, 0);
  int offset = view.state.horizontalOffset;
  for (int k = 0; k < kRowCells && offset + k < length; ++k) codes[k] = view.tabScratch[offset + k];
}

// Marks the cells from..from+length-1 of the unshifted text, shifted by the offset, with code;
// cells for which keep answers true stay. Marks that would end at or beyond 800 are dropped.
void markShifted(char* codes, int offset, int from, int length, char code, bool keepKeptTabs) {
  int start = from - offset;
  int end = from + length - offset;
  if (start < 0) start = 0;
  if (end <= start || end > kRowCells) return;
  for (int i = start; i < end; ++i)
    if (!keepsShownTab(codes[i], keepKeptTabs)) codes[i] = code;
}

// Every occurrence of word in text (exact or without case), at most 1000 searches.
void markWord(const char* text, const char* word, bool exact, int offset, char* codes, char code,
              const char* bail) {
  int wordLength = static_cast<int>(std::strlen(word));
  int textLength = static_cast<int>(std::strlen(text));
  if (wordLength == 0) return;
  int position = 0;
  for (int searches = 0;; ++searches) {
    if (searches >= kMaxSearches) {
      if (traceMode) logError(2, "%s", bail);
      return;
    }
    int found = -1;
    if (exact) {
      const char* hit = std::strstr(text + position, word);
      found = hit ? static_cast<int>(hit - text) : -1;
    } else {
      int at = -1;
      if (findNocaseAt(text + position, word, &at) && at >= 0) found = position + at;
    }
    if (found < 0) return;
    markShifted(codes, offset, found, wordLength, code, false);
    int next = found + wordLength;
    if (next <= position || next >= textLength) return;
    position = next;
  }
}

// Every hit of the view's find query in text (length characters), each search going on behind
// the last hit, at most 1000 searches; a loop still running then logs bail in trace mode.
template <typename Mark>
void forEachHit(View& v, const char* text, int length, const char* bail, Mark mark) {
  int32_t from = 0;
  for (int searches = 0;; ++searches) {
    if (searches >= kMaxSearches) {
      if (traceMode) logError(2, "%s", bail);
      return;
    }
    int32_t hitStart = 0, hitLength = 0;
    if (!v.matchLine(text, 0, &v.state.findQuery, &v.foldTables[0], &hitStart, &hitLength, from) ||
        hitLength < 1)
      return;
    mark(hitStart, hitLength);
    int32_t next = hitStart + hitLength;
    if (next >= length || next <= from) return;
    from = next;
  }
}

// The first and last non-blank column (relative to the offset) of the visible text within 800
// columns; false when the text does not reach past the offset or shows only blanks.
bool visibleNonBlanks(const char* text, int offset, int* first, int* last) {
  int length = static_cast<int>(std::strlen(text));
  if (length <= offset) return false;
  const char* shown = text + offset;
  int visible = length - offset < kRowCells ? length - offset : kRowCells;
  int a = 0;
  while (a < visible && isBlankCell(shown[a])) ++a;
  if (a >= visible) return false;
  int b = visible - 1;
  while (b > a && isBlankCell(shown[b])) --b;
  *first = a;
  *last = b;
  return true;
}

}  // namespace

namespace {

// Composes one text row: line into screen row target.
void composeTextRow(View& v, const RowPass& pass, RowCarry& carry, int target, int64_t line) {
  TextStore& store = *pass.store;
  const SearchQuery& query = v.state.findQuery;
  const bool busy = busyKind != 0;
  const int offset = v.state.horizontalOffset;
  char codes[kRowCells + 1];
  codes[kRowCells] = 0;
  int rowKind = 0;

  // The text that holds the line, looked up whatever the colouring, so that marks meant for
  // the line after a header stay inside that header's text.
  TextBlock* owner = nullptr;
  if (!busy && line >= 0 && line < pass.lineCount) {
    if (pass.mode != 0) {
      owner = store.blockOfAddress(v.lineText(line, 0), carry.ownerHint);
    } else if (pass.editing) {
      uint8_t index = TextStore::kNoBlock;
      TextBlock* block = v.textOfLine(line, carry.ownerHint, &index, 0);
      owner = index == TextStore::kNoBlock ? nullptr : block;
    } else {
      uint8_t index = TextStore::kNoBlock;
      TextBlock* block = store.blockForLine(static_cast<int32_t>(line), carry.ownerHint, &index, 0);
      owner = index == TextStore::kNoBlock ? nullptr : block;
    }
    if (owner) carry.ownerHint = owner;
  }
  bool nameRow = carry.headerNameRow && (pass.mode != 0 || line < carry.nameRowEnd);

  // Pass 1: block, language and selected state.
  if (!busy && pass.syntax && line < pass.lineCount) {
    if (pass.mode != 0 || pass.editing) {
      carry.block = owner;
    } else {
      uint8_t index = TextStore::kNoBlock;
      TextBlock* block = store.blockForLine(static_cast<int32_t>(line), carry.block, &index, 0);
      carry.block = index == TextStore::kNoBlock ? nullptr : block;
      int textIndex = index == TextStore::kNoBlock ? -1 : index;
      bool mapValid = v.filter && v.filter->selectionMapValid;
      carry.selected = !(v.markExcluded && mapValid && !v.fsmSelected(textIndex));
    }
    carry.language = nullptr;
    if (carry.block && carry.block->name && config.languages)
      carry.language = config.languages->forText(carry.block->name, &carry.block->languageIndex);
  }
  TextBlock* block = carry.block;

  // Pass 2: no such line.
  if (line < 0 || line >= pass.lineCount) {
    v.setScreenLine(target, "", false, 0, 0);
    v.setScreenColors(target, "", 0);
    return;
  }

  // Pass 3: base fill.
  char base = carry.selected ? ColorCode::kPlain : ColorCode::kExcluded;
  if (nameRow || pass.fileList) base = ColorCode::kFileHeader;
  std::memset(codes, base, kRowCells);

  // Pass 4: the text with its own colours and markup.
  const char* text = "";
  uint32_t attr = 0;
  if (!busy) {
    text = v.lineText(line, pass.editing ? 4 : 0);
    attr = lineAttributeOf(v, store, line, text, owner) & 0xFF;
    size_t titleLength = std::strlen(v.titleText);
    if (nameRow && v.textUnderMouse && titleLength > 0 &&
        std::strncmp(text, v.titleText, titleLength) == 0 &&
        std::strspn(text + titleLength, " ") == std::strlen(text + titleLength))
      std::memset(codes, ColorCode::kNameUnderMouse, kRowCells);
    if (block && block->colourBuffer) {
      if (const char* own = block->colorsAt(text)) copyOwnColours(v, text, own, codes);
    }
    if (block && block->interleavedColour && !nameRow && !pass.fileList && !pass.editing &&
        block->data) {
      size_t length = std::strlen(text);
      const char* own = text + length + 1;
      if (own >= block->data && own + length <= block->data + block->used)
        copyOwnColours(v, text, own, codes);
    }
    if (attr & kMarkupBit) {
      if (v.applyLineMarkup(line, text, v.displayLineBuffer, sizeof v.displayLineBuffer, codes,
                            kRowCells, 0, nullptr))
        text = v.displayLineBuffer;
    }
  }

  // Pass 5: hits of a query that keeps TABs, found in the unexpanded text.
  const bool maskSet = query.maskText[0] != 0;
  if (query.tabUsed && maskSet) {
    int length = static_cast<int>(std::strlen(text));
    if (length > kScratchChars - 1) length = kScratchChars - 1;
    for (int i = 0; i < length; ++i) v.markerLine[i] = text[i] == '\t' ? '\t' : ' ';
    v.markerLine[length] = 0;
    if (std::memchr(text, '\t', static_cast<size_t>(length))) {
      forEachHit(v, text, length, "bail (1)", [&](int32_t hitStart, int32_t hitLength) {
        for (int i = hitStart; i < hitStart + hitLength && i < length; ++i)
          if (i >= 0 && v.markerLine[i] != '\t') v.markerLine[i] = ColorCode::kHit;
      });
      int expanded = v.expandTabs(v.markerLine, v.codeScratch, kScratchChars, 0, nullptr, 0);
      for (int k = 0; k < kRowCells && offset + k < expanded; ++k)
        if (v.codeScratch[offset + k] == ColorCode::kHit) codes[k] = ColorCode::kHit;
    }
  }

  // Pass 6: TAB expansion; from here on the text is the expanded line.
  int flags = (v.showTabs ? 1 : 0) | (query.tabUsed ? 2 : 0);
  int length = v.expandTabs(text, v.tabScratch, kScratchChars, flags, codes, kRowCells);
  text = v.tabScratch;

  // Pass 7: syntax.
  if (pass.syntax && !nameRow) colorSyntax(&v, line, text, codes, kRowCells, carry.language);

  // Pass 8: line match.
  if (lineMatchOn && !nameRow && (v.index == lineMatchLeft || v.index == lineMatchRight)) {
    View* partner = v.index == lineMatchLeft ? v.rviewOrFirst() : lview(&v);
    char code = ColorCode::kNoPartner;
    int64_t distance = 0;
    if (partner && !partner->matchNearbyLine(line, &code, &distance)) {
      int start = 0, spanLength = 0;
      if (v.visibleSpan(text, &start, &spanLength) > 0)
        fillColorCodes(codes, start, code, spanLength);
    }
  }

  // Pass 9: header line.
  carry.headerNameRow = false;
  if (carry.selected && pass.prefixOn && pass.prefixLength > 0 &&
      std::strncmp(text, pass.prefix, static_cast<size_t>(pass.prefixLength)) == 0) {
    std::memset(codes, ColorCode::kFileHeader, kRowCells);
    if (!pass.nameOnPrefix) {
      carry.headerNameRow = true;
      carry.nameRowEnd = owner ? owner->endLine : line + 2;
    }
  }

  // Pass 10: spot line, else marked line.
  int first = 0, last = 0;
  if (openBookmarkSetNumber() > 0 && v.spotMarked && line == v.state.spotline) {
    if (visibleNonBlanks(text, offset, &first, &last)) {
      if (last > kRowCells - 2) last = kRowCells - 2;
      if (last >= first) fillColorCodes(codes, first, ColorCode::kMarked, last - first + 1);
    }
  } else if (v.markedLine >= 0 && v.markedLine == line) {
    if (visibleNonBlanks(text, offset, &first, &last))
      markShifted(codes, 0, first, last - first + 1, ColorCode::kHit, false);
  }

  // Pass 11: the line selected from another view.
  if (!pass.editing && v.selectedLine >= 0 && v.selectedLine == line)
    std::memset(codes, ColorCode::kMarked, kRowCells);

  // Pass 12: flash line of the result focus.
  if (v.focusMarkLine > 0 && v.focusMarkLine == line) {
    if (pass.passTime <= v.focusMarkUntil)
      std::memset(codes, ColorCode::kFlash, kRowCells);
    else
      v.focusMarkLine = -1;
  }

  // Pass 13: hits.
  if (pass.hits && maskSet) {
    forEachHit(v, text, length, "bail (2)", [&](int32_t hitStart, int32_t hitLength) {
      markShifted(codes, offset, hitStart, hitLength, ColorCode::kHit, true);
    });
  }

  // Pass 14: clipboard word group.
  if (v.clipWordGroup && length > offset) v.markClipWords(text + offset, codes, kRowCells);

  // Pass 15: the Alt-over word, once its delay has passed.
  if (config.wordShowDelay > 0 && altOverWord[0] && wordDisplayActive)
    markWord(text, altOverWord, v.markCase != 0, offset, codes, ColorCode::kWord, "bail (3)");

  // Pass 16: word highlights.
  if (StringTable* list = v.highlightList()) {
    int uncoloured = 0;
    for (int i = 0; i < list->numberOfEntries(); ++i) {
      const char* entry = list->getEntry(i, 2116001);
      if (!entry) continue;
      char kind[kKindChars + 1] = "any";
      const char* word = entry;
      if (const char* blank = std::strchr(entry, ' ')) {
        int kindLength = static_cast<int>(blank - entry);
        if (kindLength > kKindChars) kindLength = kKindChars;
        std::memcpy(kind, entry, static_cast<size_t>(kindLength));
        kind[kindLength] = 0;
        word = blank + 1;
        if (!*word) continue;
      } else {
        logMessage("wcf %s", entry);
      }
      int code = colorCodeOfName(kind);
      if (code == 0) code = ColorCode::kRotatingFirst + uncoloured++ % ColorCode::kRotatingColours;
      markWord(text, word, v.markCase != 0, offset, codes, static_cast<char>(code), "bail (4)");
    }
  }

  // Pass 17: selection.
  const View::Selection& sel = v.selection;
  int extra = sel.endExclusive ? 0 : 1;
  // An editor selection holds character indexes while the view edits.
  auto screenColumn = [&](int64_t atLine, int32_t column) {
    return v.editor && sel.editor ? v.editor->columnOfIndex(atLine, column) : column;
  };
  if (sel.endLine == -1 && sel.startColumn >= 0 && sel.endColumn >= 0 && sel.startLine == line) {
    int from = screenColumn(line, sel.startColumn) - offset;
    int to = screenColumn(line, sel.endColumn) - offset;
    if (from < 0) from = 0;
    if (from < kRowCells && to > 0 && to < kRowCells && from <= to) {
      char code = ColorCode::kSelection;
      if (sel.mode == 2)
        code = static_cast<char>(ColorCode::kRotatingFirst +
                                 v.countAnyHighlights() % ColorCode::kRotatingColours);
      int width = to - from + extra;
      if (from + width > kRowCells) width = kRowCells - from;
      fillColorCodes(codes, from, code, width);
    }
  } else if (sel.startLine >= 0 && sel.endLine >= 0 && sel.startLine <= line &&
             line <= sel.endLine) {
    int from = 0;
    int to = kRowCells - 1;
    if (sel.editor) {
      if (line == sel.startLine && sel.startColumn >= 0)
        from = screenColumn(line, sel.startColumn) - offset;
      if (line == sel.endLine && sel.endColumn >= 0)
        to = screenColumn(line, sel.endColumn) - offset;
      if (from < 0) from = 0;
    }
    if (from < kRowCells && to >= 0 && to < kRowCells && from <= to) {
      int width = to - from + extra;
      if (from + width > kRowCells) width = kRowCells - from;
      fillColorCodes(codes, from, ColorCode::kSelection, width);
    }
  }

  // Pass 18: reselected word.
  const View::Reselection& re = v.reselection;
  if (re.line >= 0 && re.line == line && re.startColumn >= 0 && re.endColumn >= 0) {
    int from = re.startColumn - offset;
    int to = re.endColumn - offset;
    if (from < 0) from = 0;
    if (from < kRowCells && to > 0 && to < kRowCells && from <= to)
      fillColorCodes(codes, from, ColorCode::kWord, to - from + 1);
  }

  // Pass 19: copy flash line.
  if (v.flashLine >= 0 && v.flashLine == line) {
    if (visibleNonBlanks(text, offset, &first, &last))
      fillColorCodes(codes, first, ColorCode::kWord, last - first + 1);
    rowKind = 1;
  }

  // Pass 20: editor cursor.
  int padColumn = 0;
  if (pass.cursorLine >= 0 && pass.cursorLine == line && pass.cursorColumn >= 0 &&
      pass.cursorColumn < kRowCells) {
    char& cell = codes[pass.cursorColumn];
    cell = cell == ColorCode::kSelection ? 'E' : 'e';
    rowKind = 1;
    padColumn = pass.cursorColumn;
  }

  // Pass 21: store the row.
  if (length > offset)
    v.setScreenLine(target, text + offset, false, 0, padColumn);
  else
    v.setScreenLine(target, "", false, 0, 0);
  v.setScreenColors(target, codes, rowKind);
}

}  // namespace

void View::recompose(int traceNumber) {
  (void)traceNumber;
  ++recomposeCount;
  const int64_t passTime = getTickMs();
  const int64_t started = perfCounter();
  TextStore& texts = store ? *store : textStore;
  const bool assist = assistOn();
  const bool busy = busyKind != 0;
  const bool intro = introOnly();
  const int mode = filterMode(false);
  const int headers = headerRowCount();

  pictureCount = 0;
  // The text under a known mouse position also names the title.
  textUnderMouse = nullptr;
  if (mouseX > 0 && mouseY > 0) (void)trackTextUnderMouse(mouseX, mouseY, &textUnderMouse);
  prepareQueries(false);
  editedHeader = EditedHeader{};

  // Header rows.
  int r = 0;
  if (assist)
    for (; r < headers; ++r) setScreenLine(r, "", false, 0, 0);

  // Title.
  titleRowShown = 0;
  const char* title = nullptr;
  char titleFill = ColorCode::kPlain;
  bool prefixOn = false, nameOnPrefix = false;
  texts.linePrefix(&prefixOn, &nameOnPrefix);
  const int32_t top = state.topline;
  if (!busy && !intro) {
    if (mode != 0) {
      title = mode == 2 ? FilterView::kFileListTitle : FilterView::kFilteredTitle;
      titleFill = ColorCode::kTitle;
    } else if (prefixOn) {
      uint8_t index = TextStore::kNoBlock;
      int32_t line = top + headers;
      TextBlock* block = texts.blockForLine(line, nullptr, &index, 0);
      if (index != TextStore::kNoBlock && line != block->firstLine && block->name)
        title = block->name;
    } else if (workspacePath()[0]) {
      title = workspacePath();
      titleFill = ColorCode::kTitle;
    }
  }
  if (mode == 0) {
    if (prefixOn) {
      if (!assist) {
        if (top <= 1) title = "";
        else if (top == 2) title = nullptr;
      } else if (top == 0) {
        title = nullptr;
      }
    } else if (assist && top == 0) {
      title = nullptr;
    }
  }

  // Block context.
  contextText[0] = 0;
  contextLine = -1;
  contextSearchMs = 0;
  contextRowShown = 0;
  if (blockContextDisplay && KNConfig::getBool(ConfId::kUseContext) && !busy && !intro &&
      mode == 0) {
    int minIndent = -1;
    bool stop = false;
    uint8_t index = TextStore::kNoBlock;
    TextBlock* block = texts.blockForLine(top, nullptr, &index, 0);
    int64_t end = index == TextStore::kNoBlock ? top : block->endLine;
    for (int64_t line = top; line <= top + kContextIndentLines && line < end; ++line) {
      expandTabs(lineText(line, 0), tabScratch, kScratchChars, 0, nullptr, 0);
      contextIndent(tabScratch, &minIndent, true, &stop, line);
    }
    blockRadar(minIndent);
  }

  // Title row, showing the title's tail when it is wider than the row.
  if (title) {
    int columns;
    if (charWidth > 0) {
      int right = assist || titleRowRight <= 0 ? clientWidth : titleRowRight;
      columns = (right - textLeft) / charWidth;
    } else {
      columns = clientWidth;
    }
    if (columns < 0) columns = 0;
    if (columns > kRowChars) columns = kRowChars;
    copyString(titleText, title, sizeof titleText);
    size_t length = std::strlen(title);
    const char* shown = length > static_cast<size_t>(columns) ? title + length - columns : title;
    setScreenLine(r, shown, true, 0, 0);
    titleRowShown = 1;
    char codes[kRowChars + 1];
    std::memset(codes, titleFill, kRowChars);
    codes[kRowChars] = 0;
    setScreenColors(r, codes, 1);
    ++r;
  }
  if (!title) titleText[0] = 0;
  int titleRow = r - 1;

  // Block-context row.
  if (contextText[0]) {
    contextRowShown = 1;
    setScreenLine(r, contextText, true, 0, 0);
    char codes[kRowChars + 1];
    std::memset(codes, ColorCode::kContext, kRowChars);
    codes[kRowChars] = 0;
    setScreenColors(r, codes, 0);
    ++r;
  }

  // A selection within the title or block-context row, columns as they are.
  const Selection& sel = selection;
  if (sel.endLine == -1 && sel.startColumn >= 0 && sel.endColumn >= 0) {
    auto markRow = [&](int row) {
      if (row < 0 || row >= kScreenRows) return;
      int from = sel.startColumn > 0 ? sel.startColumn : 0;
      int to = sel.endColumn;
      if (from >= kRowChars || to <= 0 || to >= kRowChars || from > to) return;
      int width = to - from + (sel.endExclusive ? 0 : 1);
      if (from + width >= kRowChars) return;
      std::memset(colorRows[row] + from, ColorCode::kSelection, static_cast<size_t>(width));
    };
    if (titleRowShown && sel.startLine == top) markRow(titleRow);
    if (contextRowShown && sel.startLine == top + headers + 1) markRow(headers + 1);
  }

  // Text rows.
  RowPass pass;
  pass.store = &texts;
  pass.lineCount = lineCount(0);
  pass.passTime = passTime;
  pass.mode = mode;
  pass.fileList = mode == 2;
  pass.editing = editor != nullptr;
  if (pass.editing && editor->buffer()) pass.lineCount = lineCount(4);
  pass.hits = mode != 0 ? hitsInFilter != 0 : true;
  if (pass.editing) pass.hits = KNConfig::getBool(ConfId::kHighEditResults) && !assist;
  pass.syntax = startSwitches.syntaxHighlighting != 0;
  pass.prefixOn = prefixOn;
  pass.nameOnPrefix = nameOnPrefix;
  pass.prefix = prefixOn ? texts.prefixText() : "";
  pass.prefixLength = prefixOn ? texts.prefixChars() : 0;
  if (editor && editor->buffer()) {
    pass.cursorLine = editor->cursorLine();
    pass.cursorColumn = editor->cursorScreenColumn(true);
  }
  allBlankRows = 1;
  allBlankRowsShown = 1;
  const int lastRow = rows - 2;
  if (intro) {
    for (; r <= lastRow; ++r) {
      setScreenLine(r, "", false, 0, 0);
      setScreenColors(r, "", 0);
    }
  } else if (busyKind < 2) {
    RowCarry carry;
    // The rows copy the network text's lines under the receiver's lock.
    RingReadScope ringRead(netTextReceiver.block());
    for (; r <= lastRow; ++r) composeTextRow(*this, pass, carry, r == lastRow ? rows : r, top + r);
  }

  allBlankRowsShown = allBlankRows;
  composeStatusLines();
  composeMs = perfElapsedMs(started);
}
