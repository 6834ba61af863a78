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
      if (engine.traceMode) logError(2, "%s", bail);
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
      if (engine.traceMode) logError(2, "%s", bail);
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

// One text row while its passes run: the line, the row's colour codes and the text they mark.
struct TextRow {
  int64_t line = 0;
  int offset = 0;                    // the view's horizontal offset
  bool busy = false;                 // while busy the row keeps no text
  char* codes = nullptr;             // kRowCells colour codes, terminated
  TextBlock* owner = nullptr;        // the text that holds the line
  TextBlock* block = nullptr;        // the text the colouring looked up
  bool nameRow = false;              // the name line after a header line
  bool maskSet = false;              // the find query has a mask
  const char* text = "";             // the line; marked up, then expanded
  int length = 0;                    // length of the expanded text
  int rowKind = 0;
  int padColumn = 0;
};

// The text that holds the line, looked up whatever the colouring, so that marks meant for
// the line after a header stay inside that header's text.
void findOwnerText(View& v, const RowPass& pass, RowCarry& carry, TextRow& row) {
  TextStore& store = *pass.store;
  const int64_t line = row.line;
  TextBlock* owner = nullptr;
  if (!row.busy && line >= 0 && line < pass.lineCount) {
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
  row.owner = owner;
}

// Pass 1: block, language and selected state.
void takeBlockAndLanguage(View& v, const RowPass& pass, RowCarry& carry, TextRow& row) {
  const int64_t line = row.line;
  if (!row.busy && pass.syntax && line < pass.lineCount) {
    if (pass.mode != 0 || pass.editing) {
      carry.block = row.owner;
    } else {
      uint8_t index = TextStore::kNoBlock;
      TextBlock* block =
          pass.store->blockForLine(static_cast<int32_t>(line), carry.block, &index, 0);
      carry.block = index == TextStore::kNoBlock ? nullptr : block;
      int textIndex = index == TextStore::kNoBlock ? -1 : index;
      bool mapValid = v.filter && v.filter->selectionMapValid;
      carry.selected = !(v.markExcluded && mapValid && !v.fsmSelected(textIndex));
    }
    carry.language = nullptr;
    if (carry.block && carry.block->name && config.languages)
      carry.language = config.languages->forText(carry.block->name, &carry.block->languageIndex);
  }
  row.block = carry.block;
}

// Pass 4: the text with its own colours and markup.
void takeOwnText(View& v, const RowPass& pass, TextRow& row) {
  if (row.busy) return;
  const int64_t line = row.line;
  const bool nameRow = row.nameRow;
  TextBlock* block = row.block;
  char* codes = row.codes;
  const char* text = v.lineText(line, pass.editing ? 4 : 0);
  uint32_t attr = lineAttributeOf(v, *pass.store, line, text, row.owner) & 0xFF;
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
  row.text = text;
}

// Pass 5: hits of a query that keeps TABs, found in the unexpanded text.
void markKeptTabHits(View& v, TextRow& row) {
  const SearchQuery& query = v.state.findQuery;
  row.maskSet = query.maskText[0] != 0;
  if (!(query.tabUsed && row.maskSet)) return;
  const char* text = row.text;
  char* codes = row.codes;
  const int offset = row.offset;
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

// Pass 8: line match.
void markLineMatch(View& v, TextRow& row) {
  if (lineMatch.lineMatchOn && !row.nameRow && (v.index == lineMatch.lineMatchLeft || v.index == lineMatch.lineMatchRight)) {
    View* partner = v.index == lineMatch.lineMatchLeft ? v.rviewOrFirst() : lview(&v);
    char code = ColorCode::kNoPartner;
    int64_t distance = 0;
    if (partner && !partner->matchNearbyLine(row.line, &code, &distance)) {
      int start = 0, spanLength = 0;
      if (v.visibleSpan(row.text, &start, &spanLength) > 0)
        fillColorCodes(row.codes, start, code, spanLength);
    }
  }
}

// Pass 9: header line. The header line of the edited text records where the line end button
// goes: after the line's text.
void markHeaderLine(View& v, const RowPass& pass, RowCarry& carry, TextRow& row, int screenRow) {
  carry.headerNameRow = false;
  if (carry.selected && pass.prefixOn && pass.prefixLength > 0 &&
      std::strncmp(row.text, pass.prefix, static_cast<size_t>(pass.prefixLength)) == 0) {
    std::memset(row.codes, ColorCode::kFileHeader, kRowCells);
    if (!pass.nameOnPrefix) {
      carry.headerNameRow = true;
      carry.nameRowEnd = row.owner ? row.owner->endLine : row.line + 2;
    }
    if (pass.editing && screenRow < View::kScreenRows)
      v.editSession.noteEditedHeader(row.owner, screenRow, row.length);
  }
}

// Pass 10: spot line, else marked line.
void markSpotOrMarkedLine(View& v, TextRow& row) {
  int first = 0, last = 0;
  if (openBookmarkSetNumber() > 0 && v.bookmarkSession.spotMarked() && row.line == v.state.spotline) {
    if (visibleNonBlanks(row.text, row.offset, &first, &last)) {
      if (last > kRowCells - 2) last = kRowCells - 2;
      if (last >= first) fillColorCodes(row.codes, first, ColorCode::kMarked, last - first + 1);
    }
  } else if (v.markedLine >= 0 && v.markedLine == row.line) {
    if (visibleNonBlanks(row.text, row.offset, &first, &last))
      markShifted(row.codes, 0, first, last - first + 1, ColorCode::kHit, false);
  }
}

// Pass 12: flash line of the result focus.
void markFocusFlash(View& v, const RowPass& pass, TextRow& row) {
  if (v.focusMarkLine > 0 && v.focusMarkLine == row.line) {
    if (pass.passTime <= v.focusMarkUntil)
      std::memset(row.codes, ColorCode::kFlash, kRowCells);
    else
      v.focusMarkLine = -1;
  }
}

// Pass 16: word highlights.
void markHighlightWords(View& v, TextRow& row) {
  StringTable* list = v.highlightList();
  if (!list) return;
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
    markWord(row.text, word, v.markCase != 0, row.offset, row.codes, static_cast<char>(code),
             "bail (4)");
  }
}

// Pass 17: selection.
void markSelection(View& v, TextRow& row) {
  const int64_t line = row.line;
  const int offset = row.offset;
  char* codes = row.codes;
  const View::Selection& sel = v.selection;
  int extra = sel.endExclusive ? 0 : 1;
  // An editor selection holds character indexes while the view edits.
  auto screenColumn = [&](int64_t atLine, int32_t column) {
    return sel.editor ? v.editSession.columnOfIndex(atLine, column) : column;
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
}

// Pass 18: reselected word.
void markReselection(View& v, TextRow& row) {
  const View::Reselection& re = v.reselection;
  if (re.line >= 0 && re.line == row.line && re.startColumn >= 0 && re.endColumn >= 0) {
    int from = re.startColumn - row.offset;
    int to = re.endColumn - row.offset;
    if (from < 0) from = 0;
    if (from < kRowCells && to > 0 && to < kRowCells && from <= to)
      fillColorCodes(row.codes, from, ColorCode::kWord, to - from + 1);
  }
}

// Pass 19: copy flash line.
void markCopyFlash(View& v, TextRow& row) {
  if (v.flashLine >= 0 && v.flashLine == row.line) {
    int first = 0, last = 0;
    if (visibleNonBlanks(row.text, row.offset, &first, &last))
      fillColorCodes(row.codes, first, ColorCode::kWord, last - first + 1);
    row.rowKind = 1;
  }
}

// Pass 20: editor cursor.
void markEditorCursor(const RowPass& pass, TextRow& row) {
  if (pass.cursorLine >= 0 && pass.cursorLine == row.line && pass.cursorColumn >= 0 &&
      pass.cursorColumn < kRowCells) {
    char& cell = row.codes[pass.cursorColumn];
    cell = cell == ColorCode::kSelection ? 'E' : 'e';
    row.rowKind = 1;
    row.padColumn = pass.cursorColumn;
  }
}

// Composes one text row: line into screen row target.
void composeTextRow(View& v, const RowPass& pass, RowCarry& carry, int target, int64_t line) {
  char codes[kRowCells + 1];
  codes[kRowCells] = 0;
  TextRow row;
  row.line = line;
  row.offset = v.state.horizontalOffset;
  row.busy = busyKind != 0;
  row.codes = codes;

  findOwnerText(v, pass, carry, row);
  row.nameRow = carry.headerNameRow && (pass.mode != 0 || line < carry.nameRowEnd);
  takeBlockAndLanguage(v, pass, carry, row);

  // Pass 2: no such line.
  if (line < 0 || line >= pass.lineCount) {
    v.setScreenLine(target, "", false, 0, 0);
    v.setScreenColors(target, "", 0);
    return;
  }

  // Pass 3: base fill.
  char base = carry.selected ? ColorCode::kPlain : ColorCode::kExcluded;
  if (row.nameRow || pass.fileList) base = ColorCode::kFileHeader;
  std::memset(codes, base, kRowCells);

  takeOwnText(v, pass, row);
  markKeptTabHits(v, row);

  // Pass 6: TAB expansion; from here on the text is the expanded line.
  int flags = (v.showTabs ? 1 : 0) | (v.state.findQuery.tabUsed ? 2 : 0);
  row.length = v.expandTabs(row.text, v.tabScratch, kScratchChars, flags, codes, kRowCells);
  row.text = v.tabScratch;
  const char* text = row.text;
  const int offset = row.offset;

  // Pass 7: syntax.
  if (pass.syntax && !row.nameRow) colorSyntax(&v, line, text, codes, kRowCells, carry.language);

  markLineMatch(v, row);
  markHeaderLine(v, pass, carry, row, target);
  markSpotOrMarkedLine(v, row);

  // Pass 11: the line selected from another view.
  if (!pass.editing && v.selectedLine >= 0 && v.selectedLine == line)
    std::memset(codes, ColorCode::kMarked, kRowCells);

  markFocusFlash(v, pass, row);

  // Pass 13: hits.
  if (pass.hits && row.maskSet) {
    forEachHit(v, text, row.length, "bail (2)", [&](int32_t hitStart, int32_t hitLength) {
      markShifted(codes, offset, hitStart, hitLength, ColorCode::kHit, true);
    });
  }

  // Pass 14: clipboard word group.
  if (v.clipWordGroup && row.length > offset) v.markClipWords(text + offset, codes, kRowCells);

  // Pass 15: the Alt-over word, once its delay has passed.
  if (config.wordShowDelay > 0 && inputState.altOverWord[0] && inputState.wordDisplayActive)
    markWord(text, inputState.altOverWord, v.markCase != 0, offset, codes, ColorCode::kWord, "bail (3)");

  markHighlightWords(v, row);
  markSelection(v, row);
  markReselection(v, row);
  markCopyFlash(v, row);
  markEditorCursor(pass, row);

  // Pass 21: store the row.
  if (row.length > offset)
    v.setScreenLine(target, text + offset, false, 0, row.padColumn);
  else
    v.setScreenLine(target, "", false, 0, 0);
  v.setScreenColors(target, codes, row.rowKind);
}

}  // namespace

namespace {

// What one composition reads once at its start.
struct ComposeFrame {
  TextStore* texts = nullptr;
  int64_t passTime = 0;
  bool assist = false;
  bool busy = false;
  bool intro = false;
  int mode = 0;                      // filter mode
  int headers = 0;                   // header rows
  int32_t top = 0;                   // the view's top line
  bool prefixOn = false;             // the texts have header lines
  bool nameOnPrefix = false;
};

// What the view's mode, text and position give the title row; nullptr leaves the row out.
const char* chooseTitle(const ComposeFrame& f, char* titleFill) {
  TextStore& texts = *f.texts;
  const int mode = f.mode;
  const bool prefixOn = f.prefixOn;
  const bool assist = f.assist;
  const int32_t top = f.top;
  const char* title = nullptr;
  if (!f.busy && !f.intro) {
    if (mode != 0) {
      title = mode == 2 ? FilterView::kFileListTitle : FilterView::kFilteredTitle;
      *titleFill = ColorCode::kTitle;
    } else if (prefixOn) {
      uint8_t index = TextStore::kNoBlock;
      int32_t line = top + f.headers;
      TextBlock* block = texts.blockForLine(line, nullptr, &index, 0);
      if (index != TextStore::kNoBlock && line != block->firstLine && block->name)
        title = block->name;
    } else if (workspacePath()[0]) {
      title = workspacePath();
      *titleFill = ColorCode::kTitle;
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
  return title;
}

// Block context: clears the last one, then searches it when the display and setting want it.
void findTopContext(View& v, const ComposeFrame& f) {
  const int32_t top = f.top;
  v.contextText[0] = 0;
  v.contextLine = -1;
  v.contextSearchMs = 0;
  v.contextRowShown = 0;
  if (blockContextDisplay && KNConfig::getBool(ConfId::kUseContext) && !f.busy && !f.intro &&
      f.mode == 0) {
    int minIndent = -1;
    bool stop = false;
    uint8_t index = TextStore::kNoBlock;
    TextBlock* block = f.texts->blockForLine(top, nullptr, &index, 0);
    int64_t end = index == TextStore::kNoBlock ? top : block->endLine;
    for (int64_t line = top; line <= top + kContextIndentLines && line < end; ++line) {
      v.expandTabs(v.lineText(line, 0), v.tabScratch, kScratchChars, 0, nullptr, 0);
      v.contextIndent(v.tabScratch, &minIndent, true, &stop, line);
    }
    v.blockRadar(minIndent);
  }
}

// Title row, showing the title's tail when it is wider than the row; returns the next row.
int composeTitleRow(View& v, const ComposeFrame& f, const char* title, char titleFill, int r) {
  if (title) {
    int columns;
    if (v.charWidth > 0) {
      int right = f.assist || v.titleRowRight <= 0 ? v.clientWidth : v.titleRowRight;
      columns = (right - v.textLeft) / v.charWidth;
    } else {
      columns = v.clientWidth;
    }
    if (columns < 0) columns = 0;
    if (columns > View::kRowChars) columns = View::kRowChars;
    copyString(v.titleText, title, sizeof v.titleText);
    size_t length = std::strlen(title);
    const char* shown = length > static_cast<size_t>(columns) ? title + length - columns : title;
    v.setScreenLine(r, shown, true, 0, 0);
    v.titleRowShown = 1;
    char codes[View::kRowChars + 1];
    std::memset(codes, titleFill, View::kRowChars);
    codes[View::kRowChars] = 0;
    v.setScreenColors(r, codes, 1);
    ++r;
  }
  if (!title) v.titleText[0] = 0;
  return r;
}

// Block-context row when a context was found; returns the next row.
int composeContextRow(View& v, int r) {
  if (v.contextText[0]) {
    v.contextRowShown = 1;
    v.setScreenLine(r, v.contextText, true, 0, 0);
    char codes[View::kRowChars + 1];
    std::memset(codes, ColorCode::kContext, View::kRowChars);
    codes[View::kRowChars] = 0;
    v.setScreenColors(r, codes, 0);
    ++r;
  }
  return r;
}

// A selection within the title or block-context row, columns as they are.
void markTitleSelection(View& v, const ComposeFrame& f, int titleRow) {
  const int32_t top = f.top;
  const int headers = f.headers;
  const View::Selection& sel = v.selection;
  if (sel.endLine == -1 && sel.startColumn >= 0 && sel.endColumn >= 0) {
    auto markRow = [&](int row) {
      if (row < 0 || row >= View::kScreenRows) return;
      int from = sel.startColumn > 0 ? sel.startColumn : 0;
      int to = sel.endColumn;
      if (from >= View::kRowChars || to <= 0 || to >= View::kRowChars || from > to) return;
      int width = to - from + (sel.endExclusive ? 0 : 1);
      if (from + width >= View::kRowChars) return;
      std::memset(v.colorRows[row] + from, ColorCode::kSelection, static_cast<size_t>(width));
    };
    if (v.titleRowShown && sel.startLine == top) markRow(titleRow);
    if (v.contextRowShown && sel.startLine == top + headers + 1) markRow(headers + 1);
  }
}

// What the text rows of this composition read: the store, the mode, the prefix and the cursor.
RowPass textRowPass(View& v, const ComposeFrame& f) {
  TextStore& texts = *f.texts;
  const int mode = f.mode;
  const bool prefixOn = f.prefixOn;
  RowPass pass;
  pass.store = &texts;
  pass.lineCount = v.lineCount(0);
  pass.passTime = f.passTime;
  pass.mode = mode;
  pass.fileList = mode == 2;
  pass.editing = v.isEditing();
  if (v.editSession.suppliesLines()) pass.lineCount = v.lineCount(4);
  pass.hits = mode != 0 ? v.hitsInFilter != 0 : true;
  if (pass.editing) pass.hits = KNConfig::getBool(ConfId::kHighEditResults) && !f.assist;
  pass.syntax = startSwitches.syntaxHighlighting != 0;
  pass.prefixOn = prefixOn;
  pass.nameOnPrefix = f.nameOnPrefix;
  pass.prefix = prefixOn ? texts.prefixText() : "";
  pass.prefixLength = prefixOn ? texts.prefixChars() : 0;
  (void)v.editSession.cursorPlace(&pass.cursorLine, &pass.cursorColumn);
  return pass;
}

}  // namespace

void View::recompose(int traceNumber) {
  (void)traceNumber;
  ++recomposeCount;
  ComposeFrame f;
  f.passTime = getTickMs();
  const int64_t started = perfCounter();
  TextStore& texts = store ? *store : textStore;
  f.texts = &texts;
  f.assist = assistOn();
  f.busy = busyKind != 0;
  f.intro = introOnly();
  f.mode = filterMode(false);
  f.headers = headerRowCount();

  pictureCount = 0;
  // The text under a known mouse position also names the title.
  textUnderMouse = nullptr;
  if (mouseX > 0 && mouseY > 0) (void)trackTextUnderMouse(mouseX, mouseY, &textUnderMouse);
  prepareQueries(false);
  editSession.clearEditedHeader();

  // Header rows.
  int r = 0;
  if (f.assist)
    for (; r < f.headers; ++r) setScreenLine(r, "", false, 0, 0);

  // Title.
  titleRowShown = 0;
  char titleFill = ColorCode::kPlain;
  texts.linePrefix(&f.prefixOn, &f.nameOnPrefix);
  f.top = state.topline;
  const char* title = chooseTitle(f, &titleFill);

  findTopContext(*this, f);
  r = composeTitleRow(*this, f, title, titleFill, r);
  int titleRow = r - 1;
  r = composeContextRow(*this, r);
  markTitleSelection(*this, f, titleRow);

  // Text rows.
  RowPass pass = textRowPass(*this, f);
  allBlankRows = 1;
  allBlankRowsShown = 1;
  const int lastRow = rows - 2;
  if (f.intro) {
    for (; r <= lastRow; ++r) {
      setScreenLine(r, "", false, 0, 0);
      setScreenColors(r, "", 0);
    }
  } else if (busyKind < 2) {
    RowCarry carry;
    // The rows copy the network text's lines under the receiver's lock.
    RingReadScope ringRead(netTextReceiver.block());
    for (; r <= lastRow; ++r)
      composeTextRow(*this, pass, carry, r == lastRow ? rows : r, f.top + r);
  }

  allBlankRowsShown = allBlankRows;
  composeStatusLines();
  composeMs = perfElapsedMs(started);
}
