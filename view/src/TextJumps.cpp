// view/TextJumps.cpp - jumps to the files, lines and links that loaded texts name: the reference
// under the mouse, the current file in another view and the lookups that choose the text.
#include "view/TextJumps.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include <windows.h>
#include <shellapi.h>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "textstore/NetTextReceiver.h"
#include "view/BusyScope.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

namespace {

constexpr int kNameChars = 500;
constexpr int kReversedChars = 512;
constexpr UINT_PTR kReselectionTimer = 9;

bool isWordStartChar(unsigned char c) { return isAlnumChar(c) || c == '_'; }
bool isNameChar(unsigned char c) {
  return isAlnumChar(c) || c == '+' || c == '-' || c == '.' || c == '/' || c == '\\' || c == '_';
}

// One character of a path name: the two separators are alike, case is not told apart (as the
// file system does).
char foldedPathChar(char c) {
  if (c == '/') return '\\';
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool samePathText(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (foldedPathChar(a[i]) != foldedPathChar(b[i])) return false;
  return true;
}

// A name with "." matches the whole text name, or the tail of the longer one after "\" (or "/")
// or ":". A reference written with a leading separator ("/home/x/a.c") counts from it.
bool dottedNameMatches(const char* textName, const char* name) {
  size_t textLength = std::strlen(textName);
  size_t nameLength = std::strlen(name);
  while (nameLength > 0 && (name[nameLength - 1] == ' ' || name[nameLength - 1] == '\t'))
    --nameLength;
  while (textLength > 0 && (textName[textLength - 1] == ' ' || textName[textLength - 1] == '\t'))
    --textLength;
  if (textLength == nameLength) return samePathText(textName, name, nameLength);
  bool textLonger = textLength > nameLength;
  const char* longer = textLonger ? textName : name;
  const char* shorter = textLonger ? name : textName;
  size_t longLength = textLonger ? textLength : nameLength;
  size_t shortLength = textLonger ? nameLength : textLength;
  if (shortLength == 0) return false;
  size_t start = longLength - shortLength;
  char before = longer[start - 1];
  char first = shorter[0];
  bool boundary = before == '\\' || before == '/' || before == ':' || first == '\\' || first == '/';
  return boundary && samePathText(longer + start, shorter, shortLength);
}

bool nameMatches(const char* textName, const char* name) {
  if (std::strchr(name, '.')) return dottedNameMatches(textName, name);
  const char* part = textName;
  if (!std::strchr(name, '\\')) {
    const char* slash = std::strrchr(textName, '\\');
    const char* forward = std::strrchr(textName, '/');
    if (forward > slash) slash = forward;
    if (slash) part = slash + 1;
  }
  return findNocase(part, name) != nullptr;
}

// Whether some text of the store is one a jump to the name may show.
bool anyTextNamed(TextStore* store, const char* name) {
  if (!store) return false;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* block = store->blockAt(i);
    if (block && block->name && nameMatches(block->name, name)) return true;
  }
  return false;
}

// The index of the source line's text and whether the target selects it.
void sourceOf(TextStore* store, View* target, int64_t sourceLine, int* index, bool* selected) {
  *index = 0;
  *selected = false;
  if (sourceLine == 0) return;
  bool failed = false;
  int found = store->blockIndexForLine(static_cast<int32_t>(sourceLine), &failed);
  if (failed) return;
  *index = found;
  *selected = target->fsmSelected(found);
}

void traceJump(View* view, const char* first, const char* second, const char* message) {
  if (!engine.traceMode) return;
  logMessage("%s", first);
  if (second) logMessage("%s", second);
  if (message) view->msg(message, false, false);
}

// The view that shows a jump: the view's position sent on as an empty phrase (the right
// neighbour, else the first view of several, or a new view), not activated.
View* jumpTarget(View* view) { return view->sendToView("", ' ', 18); }

// The pointer position as text row and column; false when it is not over the text area or
// beyond the lines.
bool mouseTextPosition(View* view, int* row, int* column) {
  int32_t x = view->mouseX - view->textLeft;
  int32_t y = view->mouseY - view->textTop;
  if (x < 0 || y < 0 || view->mouseX >= view->clientWidth) return false;
  *row = view->lineHeight > 0 ? (y + view->flyOver.pixelOffset) / view->lineHeight : 0;
  *column = view->charWidth > 0 ? x / view->charWidth : 0;
  return view->state.topline + static_cast<int64_t>(*row) < view->lineCount(2);
}

}  // namespace

void reversedLowerName(const char* text, char* output, int size) {
  if (!output || size < 0) return;
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  int out = 0;
  for (int i = length - 1; i >= 0 && out < size; --i)
    output[out++] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  output[out] = 0;
}

void applyJumpMask(const char* mask, const char* name, char* output, int size) {
  if (!output || size <= 0) return;
  output[0] = 0;
  const char* slot = std::strstr(mask, "%s");
  int out = 0;
  auto put = [&](const char* text, size_t count) {
    for (size_t i = 0; i < count && out < size - 1; ++i) output[out++] = text[i];
  };
  if (!slot) {
    put(mask, std::strlen(mask));
  } else {
    put(mask, static_cast<size_t>(slot - mask));
    put(name, std::strlen(name));
    put(slot + 2, std::strlen(slot + 2));
  }
  output[out] = 0;
}

bool fileReferenceAt(const char* text, int column, char* name, int nameSize, int* wordStart,
                     int* wordEnd, long* lineNumber) {
  int length = static_cast<int>(std::strlen(text));
  if (length <= 4 || column < 0 || column >= length) return false;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  // The name starts at the letters, digits and "_" left of the column, as far as a separator or
  // another mark: with the pointer on "util" of "src/util.c" the name is util.c, on "src" it is
  // src\util.c. A pointer on an extension ("txt" of "b.txt:3") takes the name it ends.
  int start = column;
  for (;;) {
    while (start > 0 && isWordStartChar(t[start - 1])) --start;
    if (start > 1 && t[start - 1] == '.' && isWordStartChar(t[start - 2])) {
      start -= 2;
      continue;
    }
    break;
  }
  int end = column;
  while (end + 1 < length && isNameChar(t[end + 1])) ++end;
  int out = 0;
  for (int i = start; i <= end && out < nameSize - 1 && out < kNameChars; ++i)
    name[out++] = text[i] == '/' ? '\\' : text[i];
  name[out] = 0;
  // The number: the first digit from the word's last character on, unless a letter stands
  // right before it.
  long number = 0;
  int i = end;
  int lastNonDigit = -1;
  while (i < length && !std::isdigit(t[i])) lastNonDigit = i++;
  if (i < length && (lastNonDigit < 0 || !isAlphaChar(t[lastNonDigit]))) {
    int digitStart = i;
    while (i < length && std::isdigit(t[i])) number = number * 10 + (t[i++] - '0');
    if (i - 1 > start && digitStart > end) end = i - 1;
  }
  *wordStart = start;
  *wordEnd = end;
  *lineNumber = number;
  return true;
}

TextBlock* findTextForJump(TextStore* store, View* view, const char* name, int64_t lineNumber,
                           int64_t sourceLine) {
  (void)lineNumber;
  if (busyKind != 0 || !view || !store || !name) return nullptr;
  (void)view->fsmBuild(true, 0);
  int sourceIndex = 0;
  bool sourceSelected = false;
  sourceOf(store, view, sourceLine, &sourceIndex, &sourceSelected);
  TextBlock* nearestSelected = nullptr;
  TextBlock* nearestOther = nullptr;
  int selectedDistance = 0, otherDistance = 0;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* block = store->blockAt(i);
    if (!block || !block->name || !nameMatches(block->name, name)) continue;
    int distance = std::abs(i - sourceIndex);
    if (view->fsmSelected(i)) {
      if (!sourceSelected) {
        traceJump(view, "[blue] jump: source is not within target path.",
                  "[blue] jump: taking first match in target path.",
                  "jump to first matching file, within target path.");
        return block;
      }
      if (!nearestSelected || distance < selectedDistance) {
        nearestSelected = block;
        selectedDistance = distance;
      }
    } else if (!nearestOther || distance < otherDistance) {
      nearestOther = block;
      otherDistance = distance;
    }
  }
  if (nearestSelected) {
    traceJump(view, "[blue] jump: source lies within target path.",
              "[blue] jump: taking nearest match in target path.",
              "jump to file nearest to source, within target path.");
    return nearestSelected;
  }
  if (nearestOther) {
    traceJump(view, "[blue] jump: file not found within target path.",
              "[blue] jump: taking global match nearest to source.",
              "jump to file nearest to source, globally.");
    return nearestOther;
  }
  traceJump(view, "[blue] jump: file not found anywhere.", nullptr, nullptr);
  return nullptr;
}

// Shared trailing path components of two reversed names (see the walk below).
static int trailingComponents(const char* r1, const char* r2) {
  int score = 0;
  size_t i = 0;
  char last = 0;
  for (;;) {
    char a = r1[i], b = r2[i];
    if (a && b) {
      if (a != b) return score;
      if (a == '\\') ++score;
      last = a;
      ++i;
      continue;
    }
    if (!a && !b) {
      if (last != '\\') score += 2;  // the walk's count and the whole last component
      return score;
    }
    char other = a ? a : b;
    if (other == '\\') ++score;
    return score;
  }
}

TextBlock* View::findFileInOtherView(TextStore* textStore, View* target, const char* name,
                                     int64_t sourceLine, int* outsideSelection) {
  if (outsideSelection) *outsideSelection = 0;
  if (busyKind != 0 || !target || !textStore || !name) return nullptr;
  (void)target->fsmBuild(true, 0);
  int sourceIndex = 0;
  bool sourceSelected = false;
  sourceOf(textStore, target, sourceLine, &sourceIndex, &sourceSelected);
  char r1[kReversedChars + 1], r2[kReversedChars + 1];
  reversedLowerName(name, r1, kReversedChars);
  TextBlock* best[2] = {nullptr, nullptr};  // selected, unselected
  int bestScore[2] = {0, 0};
  int bestDistance[2] = {0, 0};
  for (int i = 0; i < textStore->blockCount(); ++i) {
    TextBlock* block = textStore->blockAt(i);
    if (!block || !block->name) continue;
    reversedLowerName(block->name, r2, kReversedChars);
    int score = trailingComponents(r1, r2);
    if (score <= 0) continue;
    int distance = std::abs(i - sourceIndex);
    int group = target->fsmSelected(i) ? 0 : 1;
    if (!best[group] || score > bestScore[group] ||
        (score == bestScore[group] && distance < bestDistance[group])) {
      best[group] = block;
      bestScore[group] = score;
      bestDistance[group] = distance;
    }
  }
  if (best[0]) return best[0];
  if (best[1] && outsideSelection) *outsideSelection = 1;
  return best[1];
}

int View::gotoLineInText(TextBlock* text, uint32_t n) {
  if (!text) {
    logError(0, "int. #2118191");
    return 9;
  }
  if (filterMode(false) != 0) closeFilter(true);
  if (engine.traceMode)
    logMessage("%.80s has %lu lines", text->name ? text->name : "",
               static_cast<unsigned long>(text->lineCount));
  // Beyond the text's lines shows its last line (its line count less the separator).
  int64_t offset = static_cast<int64_t>(n) + 1;
  int64_t count = text->lineCount;
  if (offset > count) {
    offset = count;
    if (offset > 0) --offset;
    if (offset > 0) --offset;
  }
  int64_t line = text->firstLine + offset;
  if (line >= lineCount(2)) {
    logError(0, "line outside range: %ld", static_cast<long>(line));
    return 0;
  }
  markedLine = line;
  int focus = focusOffset();
  state.topline = line > focus ? static_cast<int32_t>(line - focus) : 0;
  refresh(0);
  return 0;
}

int View::jumpToFileAtMouse(bool otherView) {
  int row = 0, column = 0;
  if (!mouseTextPosition(this, &row, &column)) {
    msgf("place mouse within a text area first.");
    return 9;
  }
  int64_t line = state.topline + static_cast<int64_t>(row);
  if (line >= lineCount(2)) return 9;
  char* expanded = tabScratch;
  {
    // A network-text line is copied under the receiver's lock: its slot may be rewritten.
    RingReadScope ringRead(netTextReceiver.block());
    const char* raw;
    if (titleRowShown && row == 0) {
      raw = titleText;
    } else {
      raw = lineText(line, 2);
      column += state.horizontalOffset;
    }
    (void)expandTabs(raw, expanded, static_cast<int>(sizeof tabScratch), 0, nullptr, 0);
  }
  char word[kNameChars + 1];
  int wordStart = 0, wordEnd = 0;
  long number = 0;
  if (!fileReferenceAt(expanded, column, word, sizeof word, &wordStart, &wordEnd, &number))
    return kNoFileNameThere;
  char name[kNameChars];
  if (jumpFormat[0])
    applyJumpMask(jumpFormat, word, name, sizeof name);
  else
    std::strcpy(name, word);
  logMessage("[blue] \"%s\" line %ld", name, number);
  int32_t showTime = config.wordShowTime;
  if (showTime > 0) {
    stopTimer(kReselectionTimer);
    reselection.line = line;
    reselection.startColumn = wordStart;
    reselection.endColumn = wordEnd;
    armTimer(kReselectionTimer, showTime);
    refresh(0);
  }
  // A name no loaded text has moves no view: the other view would be sent this view's place.
  if (!anyTextNamed(store, name)) {
    msgf("no matching file: \"%s\"", name);
    return 5;
  }
  View* target = jumpTarget(this);
  if (!target) {
    msg("open another window first.", true, false);
    return 0;
  }
  TextBlock* text = findTextForJump(store, target, name, number, line);
  if (!text) {
    msgf("no matching file: \"%s\"", name);
    return 5;
  }
  if (target->hwnd)
    SetWindowPos(target->hwnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  if (otherView) {
    (void)target->setFindMask("", false, 0);
    (void)target->setPathMask(name, false);
    if (target->filterMode(false) == 0) (void)target->openFilter(2, false);
  } else {
    (void)target->gotoLineInText(text, number < 0 ? 0 : static_cast<uint32_t>(number));
  }
  activate(false);
  return 0;
}

int View::openFileAtMouseInOtherView(bool shift) {
  (void)shift;
  if (!currentFileName[0]) {
    msg("no current file active for reference.", true, false);
    return 5;
  }
  const char* name = std::strrchr(currentFileName, '\\');
  name = name ? name + 1 : currentFileName;
  if (lineHeight <= 0) return 6;
  int64_t line = clampLine(state.topline + (mouseY - textTop) / lineHeight - 1);
  TextBlock* source = store ? store->blockForLine(static_cast<int32_t>(line), nullptr, nullptr, 0)
                            : nullptr;
  if (!source) return 6;
  View* target = jumpTarget(this);
  if (!target) {
    msg("open another window first.", true, false);
    return 0;
  }
  int outside = 0;
  TextBlock* found = findFileInOtherView(store, target, name, line, &outside);
  if (!found) {
    msgf("no matching file: \"%s\"", name);
    return 5;
  }
  if (outside) msg("file outside target path.", true, false);
  if (target->hwnd)
    SetWindowPos(target->hwnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  int64_t n = line - source->firstLine;
  (void)target->gotoLineInText(found, n < 0 ? 0 : static_cast<uint32_t>(n));
  if (lineMatch.lineMatchOn) refresh(0);
  activate(false);
  return 0;
}

bool isSafeWebAddress(const char* target) {
  if (!target) return false;
  size_t prefix = std::strncmp(target, "http://", 7) == 0    ? 7
                  : std::strncmp(target, "https://", 8) == 0 ? 8
                                                              : 0;
  if (prefix == 0 || !target[prefix]) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(target); *p; ++p)
    if (*p <= ' ' || *p > '~') return false;
  return true;
}

// Only links the help and the texts show go to the shell, and a text's link is outside input:
// a file name or a command there is never opened, only a plain web address.
int shellOpen(const char* target) {
  if (!isSafeWebAddress(target)) {
    logMessage("[note] not opened, no web address: \"%.200s\"", target ? target : "");
    return 5;
  }
  return platformSeams.shellOpen(target) ? 0 : 9;
}

int64_t View::followLinkLine(int64_t line) {
  if (line < 0 || line >= lineCount(0)) return -1;
  if (filterMode(false) == 0) return line;
  const char* address = rawLineText(line, nullptr, false);
  for (int i = 0; store && i < store->blockCount(); ++i) {
    TextBlock* block = store->blockAt(i);
    int32_t global = block ? block->globalLineOf(address) : -1;
    if (global >= 0) return global < store->lineCount() ? global : -1;
  }
  return -1;
}

int View::followLinkAt(int64_t line, int column, bool otherView, bool* hasMarkup, bool probe) {
  constexpr uint16_t kMarkupBit = 8;
  if (hasMarkup) *hasMarkup = false;
  int64_t storeLine = followLinkLine(line);
  if (storeLine < 0) return 1;
  if ((*lineFlags(storeLine, 1) & kMarkupBit) == 0) return 2;
  int64_t target = 0;
  bool marked = false, webLink = false;
  {
    // A network-text line is read under the receiver's lock: its slot may be rewritten.
    RingReadScope ringRead(netTextReceiver.block());
    marked = applyLineMarkup(storeLine, store->lineText(static_cast<int32_t>(storeLine)),
                             displayLineBuffer, sizeof displayLineBuffer, nullptr, 0, column, &target);
    webLink = marked && target == 1 && isWebLinkLine(store->lineText(static_cast<int32_t>(storeLine)));
  }
  if (hasMarkup) *hasMarkup = marked;
  if (!marked) return 3;
  if (target <= 0) return kNoLinkTarget;
  if (target >= store->lineCount()) return 5;
  if (probe) return 0;
  // A web link is never taken for a jump to line 1: only a well-formed address is followed.
  if (webLink) {
    if (filterMode(false) != 0) return 1;
    if (isSafeWebAddress(linkTarget)) {
      (void)shellOpen(linkTarget);
      return 0;
    }
    if (std::strncmp(linkTarget, "http://", 7) != 0) return kNoLinkTarget;
    // Not a web address the shell may run: a loaded text of that name is shown instead.
    TextBlock* text = findTextForJump(store, this, linkTarget + 7, 0, storeLine);
    if (!text) {
      msgf("no matching file: \"%.200s\"", linkTarget + 7);
      return 0;
    }
    (void)gotoLineInText(text, 0);
    return 0;
  }
  int offset = focusRows[1];
  {
    RingReadScope ringRead(netTextReceiver.block());
    const char* goal = store->lineText(static_cast<int32_t>(target));
    if (std::strncmp(goal, "Kavrin", 6) == 0 || std::strncmp(goal, "Chapter 1", 9) == 0)
      offset = focusRows[0];
  }
  if (otherView) {
    int64_t top = target >= offset ? target - offset : target - 1;
    bool hasRight = index + 1 < viewCount;
    if (index % 3 == 0 || (index % 3 == 1 && hasRight))
      (void)selectInRightView("", top, 0, target, 0, ' ', 1, 0);
    else
      (void)selectInView("", top, 0, target, 0, ' ', 1, 0, nullptr);
    return 0;
  }
  undoSet(this, "help link");
  if (filterMode(false) != 0) closeFilter(true);
  selectedLine = target;
  state.topline = static_cast<int32_t>(target > offset ? target - offset : target - 1);
  refresh(0);
  return 0;
}
