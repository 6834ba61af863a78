// view/ViewToggles.cpp - the switches of one view or of all views with their messages, the
// path mask step up and the insertion of a text into a mask.
#include "view/ViewToggles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"
#include "base/CharTables.h"
#include "base/Clock.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "bookmarks/BookmarkTable.h"
#include "config/KNConfig.h"
#include "config/ServiceSettings.h"
#include "controls/Clipboard.h"
#include "textstore/CodePage.h"
#include "textstore/FoldTable.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"

// One pair for all views: toggleLineMatch sets the switch and the indexes of the two views.
LineMatch lineMatch;
// The state that the next toggle reverses. It is kept apart from the windows, so a view restored
// by hand does not change it.
bool viewsMinimized = false;

namespace {

constexpr int kFilteredMode = 1;
constexpr size_t kClipGroupLimit = 1000000;
// state.clipText has to hold these 499 characters and a terminator.
constexpr int kClipPhraseChars = 499;
constexpr int64_t kFocusMarkMs = 1000;

void refreshAll() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->refresh(0);
}

// The clipboard text as the word group: a leading blank, folded, every character that is not a
// letter, digit or "_" a blank, and a trailing blank. None when memory runs out.
char* buildWordGroup(const char* text, const FoldTable& fold) {
  size_t length = std::strlen(text);
  // Three bytes more than the text: the two enclosing blanks and the terminator. The blanks let
  // markClipWords find the first and the last word just like those in between. With a table that
  // folds to lower case, "Foo,bar" becomes " foo bar ". The caller frees the result.
  char* group = static_cast<char*>(std::malloc(length + 3));
  if (!group) return nullptr;
  group[0] = ' ';
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = fold.map[static_cast<unsigned char>(text[i])];
    group[i + 1] = isAlnumChar(c) || c == '_' ? static_cast<char>(c) : ' ';
  }
  group[length + 1] = ' ';
  group[length + 2] = 0;
  return group;
}

}  // namespace

void toggleMinimizeAllViews() {
  for (int i = 0; i < viewCount; ++i) {
    View* view = viewList[i];
    if (view && view->windowHandle())
      ShowWindow(view->windowHandle(), viewsMinimized ? SW_RESTORE : SW_MINIMIZE);
  }
  viewsMinimized = !viewsMinimized;
}

void View::togglePositionHighlight() {
  positionHighlight = positionHighlight ? 0 : 1;
  msg(positionHighlight ? "position highlight on" : "position highlight off", false, false);
  if (positionHighlight) {
    // The state of SHIFT is noted when the highlight is switched on; releasing the key later does
    // not change it.
    positionHighlightShift = inputState.shiftHeld ? 1 : 0;
    // Marks the text under a resting pointer at once instead of at its next move.
    if (mouseX > 0 && mouseY > 0) (void)trackTextUnderMouse(mouseX, mouseY, nullptr);
  } else {
    markedLine = -1;
    recompose(0);
  }
  repaint(0);
}

void View::toggleFilenameDisplay() {
  // Outside the filtered mode the switch keeps its value and only the message appears.
  if (filterMode(false) != kFilteredMode) {
    msg("no filtered view is active.", true, false);
    return;
  }
  showFileNames = showFileNames ? 0 : 1;
  msg(showFileNames ? "filename display enabled." : "filename display disabled.", false, false);
  (void)fvupdate(this, false, false, 0);
}

void View::toggleBlockRadar() {
  // The setting belongs to the configuration and not to one view, so every view is refreshed.
  int32_t on = KNConfig::toggle(ConfId::kUseContext);
  msg(on ? "block radar on" : "block radar off", false, false);
  refreshAll();
}

void View::toggleLineMatch() {
  if (viewCount < 2) {
    lineMatch.lineMatchOn = false;
    return;
  }
  lineMatch.lineMatchOn = !lineMatch.lineMatchOn;
  msg(lineMatch.lineMatchOn ? "Line Match On. Press SHIFT to surf both views." : "Line Match Off.", false,
      true);
  // The view pairs with its right neighbour, and the last view falls back to the first two. Of
  // three views, index 1 gives 1 and 2, index 2 gives 0 and 1.
  if (index + 1 < viewCount) {
    lineMatch.lineMatchLeft = index;
    lineMatch.lineMatchRight = index + 1;
  } else {
    lineMatch.lineMatchLeft = 0;
    lineMatch.lineMatchRight = 1;
  }
  refreshAll();
}

void View::toggleClipGroupMatch() {
  // The group itself is the switch: a null pointer means off. It is therefore freed and cleared
  // together.
  if (clipWordGroup) {
    std::free(clipWordGroup);
    clipWordGroup = nullptr;
    msg("Clipboard word group match off.", false, true);
    refresh(0);
    return;
  }
  int status = 0;
  char* text = clip.takeText(0, &status);
  if (!text) return;
  // The text belongs to this method from here on, so each way out has to free it.
  if (std::strlen(text) > kClipGroupLimit) {
    std::free(text);
    msgf("Clipboard text too large. Select less than 1 MB.");
    return;
  }
  clipWordGroup = buildWordGroup(text, foldTables[0]);
  std::free(text);
  if (!clipWordGroup) {
    logError(0, "out of memory");
    return;
  }
  msg("Clipboard word group match on.", false, true);
  refresh(0);
}

void View::toggleMarkExcluded() {
  markExcluded = markExcluded ? 0 : 1;
  blueMsg(markExcluded ? "marking excluded files in gray" : "normal color for excluded files",
          true, false);
  refresh(0);
}

void View::buildGlobalDictionary() {}

void View::toggleOneClickSearch() {
  // Counts as on when either this view or the configuration has it on; the next toggle then
  // switches both off.
  bool globalOn = KNConfig::getBool(ConfId::kOneClickSearch);
  if (oneClickSearch || globalOn) {
    if (filterMode(false) != 0) {
      closeFilter(true);
      recompose(0);
    }
    // This view's values are noted before the loop clears them, as the loop covers this view too.
    // Switching on again gives the noted one-click value to every view, and the auto filter only
    // to this one.
    keptAutoFilter = autoFilter;
    keptOneClickSearch = oneClickSearch;
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->oneClickSearch = 0;
    (void)KNConfig::setInt(ConfId::kOneClickSearch, 0);
    autoFilter = 0;
  } else {
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->oneClickSearch = keptOneClickSearch;
    (void)KNConfig::setInt(ConfId::kOneClickSearch, 1);
    if (!autoFilter) autoFilter = keptAutoFilter;
  }
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->repaint(0);
}

void View::toggleTextOverBookmarks(bool sizeSwitch) {
  // SHIFT comes first, so sizeSwitch has no effect while the key is held.
  if (inputState.shiftHeld) {
    bookmarkListVisibility.hidden = 0;
    if (KNConfig::toggle(ConfId::kTextOverBook)) {
      msg("text over bookmarks enabled.", true, false);
      logMessage("mouse gestures: leave bookmarks to the left");
      logMessage("to keep them permanently visible. leave them");
      logMessage("to the bottom to allow text over bookmarks.");
      bookmarkSession.setTextMode(0);
    } else {
      msg("text over bookmarks disabled.", true, false);
      bookmarkSession.setTextMode(2);
    }
  } else if (sizeSwitch) {
    // Steps through 0, 1, 2, 3 and back to 0. Every view is measured and repainted here, so the
    // method returns without the common repaint below.
    serviceSettings.fontSwitches.bookFontSize = (serviceSettings.fontSwitches.bookFontSize + 1) % 4;
    for (int i = 0; i < viewCount; ++i) {
      if (!viewList[i]) continue;
      viewList[i]->measureFont(nullptr, "bookfont.size");
      viewList[i]->repaint(0);
    }
    return;
  } else {
    // The user's own hiding; a list hidden while a view moved shows again.
    int32_t& hidden = bookmarkListVisibility.hidden;
    hidden = hidden != 0 ? 0 : 1;
    if (hidden == 0) {
      bookmarkSession.setTextMode(2);
      // Only the motion: the record stays bound to this view.
      if (KNConfig::getBool(ConfId::kScrollNoBook)) mouseSurf.reset();
    } else {
      bookmarkSession.forgetPointer();
    }
    bookmarkTable.selected = -1;
    recompose(0);
  }
  repaint(0);
  repaintOtherViews();
}

void View::cycleResultFocus() {
  static const char* const kFocusMessages[] = {"top result focus", "middle result focus",
                                               "bottom result focus"};
  // Read before resultFocus and focusRows change, since the same call gives the new offset further
  // down.
  int oldOffset = focusOffset();
  state.resultFocus = (state.resultFocus + 1) % 3;
  msg(kFocusMessages[state.resultFocus], false, false);
  state.focusRows = focusRows[state.resultFocus];
  int64_t top = static_cast<int64_t>(state.topline) + oldOffset - focusOffset();
  if (top < 0)
    state.topline = 0;
  else if (top < lineCount(2) - 5)
    state.topline = static_cast<int32_t>(top);
  focusMarkLine = state.topline + state.focusRows;
  focusMarkUntil = getTickMs() + kFocusMarkMs;
  refresh(0);
}

void View::toggleMinimizeAll() {
  if (masterFrame.isMaster())
    masterFrame.toggleMinimized();
  else
    toggleMinimizeAllViews();
}

// Cuts the mask at its last backslash or star, whichever comes later, and drops that character
// too. "C:\src\*.cpp" becomes "C:\src\" and at the next call "C:\src". Without either the mask
// becomes empty.
void View::pathMaskUp() {
  char* mask = state.pathMask;
  char* slash = std::strrchr(mask, '\\');
  char* star = std::strrchr(mask, '*');
  char* cut = !slash ? star : !star ? slash : (slash > star ? slash : star);  // the later one
  if (cut)
    *cut = 0;
  else
    mask[0] = 0;
  state.pathCursor = static_cast<int32_t>(std::strlen(mask));
  // The old figures no longer fit the mask. 255 and -1 mark them as unknown, and the path line
  // shows the store's figures until new ones are set.
  state.matchedFileCount = 255;
  state.firstMatchedLine = -1;
  state.matchedLineTotal = -1;
  markFilterDirty();
  startSearch(0);
}

void View::insertIntoMask(const char* text) {
  if (!text) return;
  char* phrase = state.clipText;
  // Only the first line of the text is used, cut at 499 characters.
  size_t length = std::strcspn(text, "\r\n");
  if (length > static_cast<size_t>(kClipPhraseChars)) length = kClipPhraseChars;
  std::memcpy(phrase, text, length);
  phrase[length] = 0;
  bool pathFocused = state.maskFocus != 0;
  char* mask = pathFocused ? state.pathMask : state.findQuery.maskText;
  int32_t& cursor = pathFocused ? state.pathCursor : state.findCursor;
  size_t limit = pathFocused ? ViewState::kPathMaskChars : SearchQuery::kMaskChars;
  size_t maskLength = std::strlen(mask);
  // A text that does not fit is refused as a whole and the mask stays unchanged, though clipText
  // already holds the new phrase.
  if (maskLength + length > limit) {
    logError(0, "insert text too long");
    return;
  }
  size_t at = cursor < 0 ? 0 : static_cast<size_t>(cursor);
  if (at > maskLength) at = maskLength;
  // The additional byte moves the terminator along: inserting at 2 in "abcd" moves "cd" and its
  // end, three bytes.
  std::memmove(mask + at + length, mask + at, maskLength - at + 1);
  std::memcpy(mask + at, phrase, length);
  cursor = static_cast<int32_t>(at + length);
  (void)scrollMasks();
  // Comes after scrollMasks, as composing reads the scroll position set there. No search is
  // started here.
  composeStatusLines();
  repaint(0);
}

namespace {

constexpr char kFoundWord = 28;
constexpr char kMissingWord = 29;
constexpr int kLongWord = 190;
constexpr int kRightMargin = 10;
constexpr int kNearbyRows = 10;

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Compares two lines folded and without the blanks and tabs at both ends, so "  Foo " equals "foo"
// under a table that ignores case. A blank line equals nothing, not even another blank line.
bool View::sameLineLoose(const char* a, const char* b) const {
  if (!a || !b) return false;
  while (isBlankOrTab(*a)) ++a;
  while (isBlankOrTab(*b)) ++b;
  size_t lengthA = std::strlen(a), lengthB = std::strlen(b);
  while (lengthA > 0 && isBlankOrTab(a[lengthA - 1])) --lengthA;
  while (lengthB > 0 && isBlankOrTab(b[lengthB - 1])) --lengthB;
  if (lengthA == 0 || lengthA != lengthB) return false;
  const unsigned char* map = foldTables[0].map;
  for (size_t i = 0; i < lengthA; ++i)
    if (map[static_cast<unsigned char>(a[i])] != map[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

// True when the line is blank or has an equal among the visible rows and ten rows on either side.
// distance is written only for exactly one equal line, so the caller has to preset it. colour is
// set in every case, whatever the result.
bool View::matchNearbyLine(int64_t line, char* colour, int64_t* distance) {
  if (colour) *colour = kMissingWord;
  const char* text = lineText(line, 2);
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  if (!*p) return true;
  int64_t count = lineCount(2);
  int64_t from = state.topline - kNearbyRows;
  int64_t to = static_cast<int64_t>(state.topline) + rows + kNearbyRows;
  if (from < 0) from = 0;
  if (to > count) to = count;
  int found = 0;
  int64_t foundLine = -1;
  // The second equal line ends the scan, as it already makes the distance ambiguous.
  for (int64_t i = from; i < to && found < 2; ++i) {
    if (!sameLineLoose(text, lineText(i, 2))) continue;
    ++found;
    foundLine = i;
  }
  if (found == 0) return false;
  if (found == 1 && distance) *distance = foundLine - line;
  return true;
}

void View::markClipWords(const char* text, char* codes, int length) {
  if (!clipWordGroup || !text || !codes) return;
  const unsigned char* map = foldTables[0].map;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  char word[kLongWord + 3];
  int i = 0;
  while (t[i]) {
    while (t[i] && charTables.separatorChars.is(map[t[i]]) && t[i] != '_') ++i;
    int start = i;
    while (t[i] && (charTables.wordChars.is(map[t[i]]) || t[i] == '_')) ++i;
    // A character that is neither a separator nor part of a word is stepped over; without this the
    // loop would stay on it for ever.
    if (i == start) {
      if (t[i]) ++i;
      continue;
    }
    int wordLength = i - start;
    // Longer words keep their colour. The limit also protects the buffer: 189 characters, two
    // blanks and the terminator take 192 of its 193 bytes.
    if (wordLength >= kLongWord) continue;
    // Ends the whole scan, as all further words lie still closer to the right end.
    if (i > length - kRightMargin) return;
    word[0] = ' ';
    for (int k = 0; k < wordLength; ++k) word[k + 1] = static_cast<char>(map[t[start + k]]);
    word[wordLength + 1] = ' ';
    word[wordLength + 2] = 0;
    // The blanks on both sides make it a match of whole words: " cat " is not found in " category
    // ".
    char code = std::strstr(clipWordGroup, word) ? kFoundWord : kMissingWord;
    std::memset(codes + start, code, static_cast<size_t>(wordLength));
  }
}

// Returns 0 after an import, even one that lost bookmarks, and 1 in all other cases. With ask set,
// a text without the header brings up a message box and leaves the masks alone.
int View::pasteOrImportBookmarks(int ask) {
  int status = 0;
  char* text = clip.takeText(0, &status);
  if (!text) return 1;
  int result = 1;
  static const char kImportHeader[] = ":kavrin-bookmarks,";
  if (std::strncmp(text, kImportHeader, sizeof kImportHeader - 1) == 0) {
    // Set 1 is opened when none was, and the import joins its bookmarks; without a bookmark
    // folder it still counts as open, so that the imported list is written there later.
    if (bookmarkTable.openSet < 1) {
      (void)openBookmarkSet(1);
      if (bookmarkTable.openSet < 1) bookmarkTable.openSet = 1;
    }
    int rc = importBookmarks(text);
    // Several bits may be set at once; the first test that fits names the reason. The comparison
    // with kFailed comes last, for a result without any of these bits.
    const char* reason = (rc & 2048)             ? "internal error"
                         : (rc & 128)            ? "content mismatch"
                         : (rc & 32)             ? "wrong line format"
                         : (rc & 64)             ? "filename(s) mismatch"
                         : (rc & 16)             ? "line(s) too short"
                         : rc == status::kFailed ? "wrong line format"
                                                 : nullptr;
    if (reason)
      msgf("%s during import, some bookmarks lost. setup for details.", reason);
    else
      msg("bookmarks imported.", true, false);
    setMessageExpiry(3000);
    refresh(2150);
    result = 0;
  } else if (ask) {
    (void)engineNotifications.messageBox(
        "no suitable text found in clipboard:\n- text must be ASCII (no rich text format)\n"
        "- it must start with \":kavrin-bookmarks\"\n",
        "cannot import bookmarks", MB_OK);
  } else if (pasteIntoMask) {
    insertIntoMask(text);
  } else {
    // Replaces the focused mask, where insertIntoMask adds to it at the cursor.
    char* phrase = state.clipText;
    size_t length = std::strcspn(text, "\r\n");
    if (length > static_cast<size_t>(kClipPhraseChars)) length = kClipPhraseChars;
    std::memcpy(phrase, text, length);
    phrase[length] = 0;
    if (state.maskFocus != 0)
      (void)setPathMask(phrase, false);
    else
      (void)setFindMask(phrase, false, 0);
  }
  // The only place that frees the clipboard text, so no branch above may return early.
  std::free(text);
  return result;
}

void codePageNote(const char* text, char* output, int size) {
  if (!output || size <= 0) return;
  // The note is cut at 189 characters even when the output buffer is larger.
  int limit = size < 190 ? size : 190;
  if (codePage.displayName)
    std::snprintf(output, static_cast<size_t>(limit), "%s\nusing codepage %d (%s)", text ? text : "",
                  codePage.page, codePage.displayName);
  else
    std::snprintf(output, static_cast<size_t>(limit), "%s\nnot supported with your codepage (%d)",
                  text ? text : "", codePage.page);
}

// A null pointer and an empty text count as blank.
bool isBlankString(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}
