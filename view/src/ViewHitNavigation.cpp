// view/ViewHitNavigation.cpp - stepping from hit to hit and from file to file through the texts
// that the path mask selects, without searching again.
#include "view/View.h"

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "editor/TextEditor.h"
#include "textstore/NetTextReceiver.h"

namespace {


// Messages name the path selection in assistance mode with a path mask.
const char* pathFormOr(const View& view, const char* pathForm, const char* plain) {
  return KNConfig::getBool(ConfId::kAssist) && view.state.pathMask[0] != 0 ? pathForm : plain;
}

constexpr const char* kNoFurtherFileInPath = "no further file within path selection";

// The next selected text after the given index, or -1.
int nextSelectedText(View& view, int after) {
  for (int text = after + 1; text <= view.store->lastBlockIndex(); ++text)
    if (view.fsmSelected(text)) return text;
  return -1;
}

// The previous selected text before the given index, or -1.
int previousSelectedText(View& view, int before) {
  for (int text = before - 1; text >= 1; --text)
    if (view.fsmSelected(text)) return text;
  return -1;
}

// The text holding the line, or -1 when no text does (also without a store).
int textNumberOfLine(View& view, int64_t line) {
  if (!view.store || line < 0 || line >= view.store->lineCount()) return -1;
  bool failed = false;
  int text = view.store->blockIndexForLine(static_cast<int32_t>(line), &failed);
  return failed ? -1 : text;
}

constexpr int64_t kNoHit = -1;
constexpr int64_t kScanError = -2;

// Scans the selected texts for the find query from a global line forwards or backwards, the
// text holding that line only when it is selected itself. The hit's global line; kNoHit; or
// kScanError after logging the internal error with the tag ("%s: missing index", "%s: wrong
// llnum", "%s: wrong glnum").
int64_t scanForHit(View& view, int64_t from, bool backward, bool skipHeaders, const char* tag) {
  TextStore* store = view.store;
  int text = textNumberOfLine(view, from);
  if (text < 0) {
    logError(0, "%s: missing index", tag);
    return kScanError;
  }
  int64_t local = from - store->blockAt(text)->firstLine;
  if (local < 0 || local >= store->blockAt(text)->lineCount) {
    logError(0, "%s: wrong llnum", tag);
    return kScanError;
  }
  int64_t total = store->lineCount();
  for (bool first = view.fsmSelected(text);; first = false) {
    if (!first) {
      text = backward ? previousSelectedText(view, text) : nextSelectedText(view, text);
      if (text < 0) return kNoHit;
      local = backward ? static_cast<int64_t>(store->blockAt(text)->lineCount) - 1 : 0;
    }
    TextBlock* block = store->blockAt(text);
    if (skipHeaders && local < 2) local = 2;
    int64_t step = backward ? -1 : 1;
    // The network-text ring is written by the receiver thread while its lines are matched.
    RingReadScope ringRead(block);
    for (int64_t j = local; j >= 0 && j < block->lineCount; j += step) {
      uint32_t attr = 0;
      const char* line = block->lineWithAttr(static_cast<int32_t>(j), &attr);
      const SearchQuery* query = &view.state.findQuery;
      if (!view.matchLine(line, attr, query, &view.foldTables[0], nullptr, nullptr, 0)) continue;
      int64_t g = block->firstLine + j;
      if (g >= total) {
        logError(0, "%s: wrong glnum", tag);
        return kScanError;
      }
      return g;
    }
  }
}

// Puts the hit on the result line with the focus offset above it and redraws.
void showHit(View& view, int64_t line) {
  view.setCursorLine(line);
  int focus = view.focusOffset();
  view.state.topline = static_cast<int32_t>(line > focus ? line - focus : 0);
  view.recompose(0);
  view.repaint(0);
}

void sayAndRedraw(View& view, const char* text) {
  view.msg(text, false, false);
  view.recompose(0);
  view.repaint(0);
}

// A result line scrolled out of view moves to the nearest visible edge first.
void pullResultLineIntoView(View& view) {
  int64_t first = 0;
  int64_t last = 0;
  view.visibleLineRange(&first, &last);
  int64_t line = view.state.resultLine;
  if (line < first)
    view.setCursorLine(first);
  else if (line > last)
    view.setCursorLine(last);
}

// The editor's own find while the view edits.
void stepEditor(View& view, bool backward) {
  const char* text = view.isEditing() ? view.editSession.active()->findText() : nullptr;
  if (!text) text = view.state.findQuery.maskText;
  logMessage(backward ? "[blue] skip to prev %s" : "[blue] skip to next %s", text ? text : "");
  if (view.isEditing()) (void)view.editSession.active()->findPrevNext(backward, 1);
  view.recompose(0);
  view.repaint(0);
}

// While editing the editor steps; an empty find mask only explains itself in assistance mode.
// True when the step was handled so.
bool handledWithoutMask(View& view, bool backward) {
  if (view.isEditing()) {
    stepEditor(view, backward);
    return true;
  }
  if (view.state.findQuery.maskText[0]) return false;
  if (KNConfig::getBool(ConfId::kAssist))
    view.msgf("%s", backward ? "no previous result. please type a word to search."
                             : "no next result. please type a word to search.");
  return true;
}

}  // namespace

void View::visibleLineRange(int64_t* first, int64_t* last) {
  int64_t count = lineCount(0);
  *first = state.topline;
  int64_t end = static_cast<int64_t>(state.topline) + rows;
  *last = count <= 0 ? 0 : (end < count - 1 ? end : count - 1);
}

void View::nextResult() {
  if (handledWithoutMask(*this, false)) return;
  int mode = filterMode(false);
  if (mode == 0) {
    nextHit(-1, false);
    return;
  }
  if (mode != 2 && state.hitCount == 0) return;
  closeFilter(false);
  searchPass(autoFilter != 0);
}

void View::previousResult() {
  if (handledWithoutMask(*this, true)) return;
  int mode = filterMode(false);
  if (mode == 0) {
    previousHit();
    return;
  }
  if (mode != 2 && state.hitCount == 0) return;
  closeFilter(false);
  int64_t count = lineCount(0);
  state.topline = static_cast<int32_t>(clampLine(count - focusOffset()));
  state.resultLine = static_cast<uint32_t>(clampLine(count - 1));
  previousHit();
}

int View::nextHit(int64_t start, bool skipHeaders) {
  if (filterMode(false) != 0) {
    msg("close filtered view first.", true, false);
    return 5;
  }
  prepareQueries(false);
  pullResultLineIntoView(*this);
  fsmBuild(false, 0);
  int64_t s = start >= 0 ? start : static_cast<int64_t>(state.resultLine) + 1;
  // Past the last line there is simply nothing further.
  int64_t hit = s < lineCount(1) ? scanForHit(*this, s, false, skipHeaders, "gnm") : kNoHit;
  if (hit == kScanError) return 9;
  if (hit == kNoHit) {
    sayAndRedraw(*this,
                 pathFormOr(*this, "no further hits within path selection.", "no further hits."));
    return 1;
  }
  showHit(*this, hit);
  return 0;
}

void View::previousHit() {
  if (filterMode(false) != 0) {
    msg("close filtered view first.", true, false);
    return;
  }
  prepareQueries(false);
  if (state.resultLine == 0) {
    int64_t focusLine = static_cast<int64_t>(state.topline) + focusOffset();
    state.resultLine = static_cast<uint32_t>(clampLine(focusLine));
  }
  pullResultLineIntoView(*this);
  fsmBuild(false, 0);
  int64_t s = static_cast<int64_t>(state.resultLine) - 1;
  // Before the first line there is simply nothing previous.
  int64_t hit = s >= 0 ? scanForHit(*this, s, true, false, "gpm") : kNoHit;
  if (hit == kNoHit)
    sayAndRedraw(*this,
                 pathFormOr(*this, "no previous hits within path selection.", "no previous hits."));
  else if (hit != kScanError)
    showHit(*this, hit);
}

void View::toNextFile() {
  fsmBuild(true, 0);
  int64_t count = lineCount(0);
  int64_t p = static_cast<int64_t>(state.topline) + 2;
  if (p < 0 || p >= count) {
    msg(pathFormOr(*this, kNoFurtherFileInPath, "no further file"), false, false);
    return;
  }
  int text = textNumberOfLine(*this, p);
  if (text < 0) {
    logError(0, "gln: wrong index");
    return;
  }
  int next = nextSelectedText(*this, text);
  if (next < 0) {
    msg(pathFormOr(*this, kNoFurtherFileInPath, "no further selected file"), false, false);
    return;
  }
  int64_t first = store->blockAt(next)->firstLine;
  if (first < count) state.topline = static_cast<int32_t>(first < 3 ? first : first - 2);
}

void View::toPreviousFile() {
  fsmBuild(true, 0);
  int64_t count = lineCount(0);
  int text = textNumberOfLine(*this, state.topline);
  if (text < 0) return;
  int64_t focusLine = static_cast<int64_t>(state.topline) + focusOffset();
  int focusText = focusLine >= 0 && focusLine < count ? textNumberOfLine(*this, focusLine) : -1;
  int target = text;
  if (text != focusText && !fsmSelected(text)) {
    target = previousSelectedText(*this, text);
    if (target < 0) {
      msg(pathFormOr(*this, "no previous file within path selection", "no previous selected file"),
          false, false);
      return;
    }
  }
  int64_t first = store->blockAt(target)->firstLine;
  if (first < count) state.topline = static_cast<int32_t>(first < 2 ? first : first - 2);
}

void View::toFileEnd() {
  fsmBuild(true, 0);
  int64_t count = lineCount(0);
  int64_t ahead = rows - 5;
  int64_t p = static_cast<int64_t>(state.topline) + ahead;
  int text = p >= 0 && p < count ? textNumberOfLine(*this, p) : -1;
  if (text < 0) {
    msg(pathFormOr(*this, kNoFurtherFileInPath, "no further file"), false, false);
    return;
  }
  int64_t middleLine = static_cast<int64_t>(state.topline) + (rows - 2) / 2;
  int middleText = middleLine >= 0 && middleLine < count ? textNumberOfLine(*this, middleLine) : -1;
  int target = text;
  if (text != middleText && !fsmSelected(text)) {
    target = nextSelectedText(*this, text);
    if (target < 0) {
      msg(pathFormOr(*this, kNoFurtherFileInPath, "no further selected file"), false, false);
      return;
    }
  }
  int64_t f = store->blockAt(target)->endLine - ahead + 2;
  if (f > 2 && f < count) {
    state.topline = static_cast<int32_t>(f - 2);
    if (engine.traceMode) logMessage("topline %ld", static_cast<long>(state.topline));
  }
}
