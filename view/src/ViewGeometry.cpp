// view/ViewGeometry.cpp - how wide a view is against the frame, its scrollbar, where the side
// bookmark list goes, how the horizontal offset follows a column, and small text questions.
#include "view/ViewGeometry.h"

#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "config/KNConfig.h"
#include "view/MasterFrame.h"
#include "view/Pictures.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/StartupSteps.h"

// Answers layout questions from the view's own width, the frame's width and the number of views,
// and keeps a followed column in sight. The width tests decide whether a view has a scrollbar and
// which bookmark list form it gets; that placement, together with the hidden flag, decides whether
// the list shows. followColumn then treats the list and the edit buttons as obstacles and moves
// state.horizontalOffset. paleBackground stands apart and works on the shared background image.
BookmarkListVisibility bookmarkListVisibility;

namespace {

constexpr int kScrollbarWidth = 21;
constexpr int kFollowMargin = 3;      // columns kept between a followed column and the edges
constexpr int kMinButtonLeft = 100;   // buttons further left do not limit the text

bool lastView(const View* view) { return view->index == viewCount - 1; }

}  // namespace

bool twoOrThreeViews() { return viewCount == 2 || viewCount == 3; }

int32_t openBookmarkSetNumber() { return bookmarkTable.openSet; }

// Any nonzero hidden value suppresses the list, but the values differ: Ctrl with a digit resets 2
// to 0 and leaves others alone.
bool bookmarkListEnabled() { return openBookmarkSetNumber() > 0 && bookmarkListVisibility.hidden == 0; }

bool View::isSolo() const { return solo != 0; }

int View::focusOffset() const {
  // The stacked layout picks the row by resultFocus: with 30 rows the result sits at 6, 15 or 22.
  // Otherwise the configured focusRows applies.
  if (!masterFrame.stacked || rows == 0) return state.focusRows;
  switch (state.resultFocus) {
    case 0: return 6;
    case 1: return rows / 2;
    case 2: return rows - 8;
    default: return 0;
  }
}

int View::textColumns() const {
  // Guards the division below while there is no usable character width.
  if (charWidth <= 0) return 80;
  return (clientWidth - (isWide() ? 50 : 30)) / charWidth;
}

bool View::isWide() const {
  return masterFrame.stacked || solo || width >= masterFrame.width * 3 / 4;
}


bool View::isFullHeight() const { return masterFrame.stacked ? solo != 0 : true; }

// Divides before multiplying, so a frame of 1000 needs 666 pixels, not 667.
bool View::isTwoThirdsWide() const { return width >= 2 * (masterFrame.width / 3); }

bool View::isHalfWide(bool exact) const {
  int half = masterFrame.width / 2;
  // The loose form forgives 10 pixels: in a frame of 1001 a width of 490 passes, while the exact
  // form wants 500.
  return exact ? width == half : width >= half - 10;
}

int View::gridColumn() const {
  // Views in full rows of three get -1. With five views, index 3 gives column 0 and index 4 column
  // 1; with four, index 3 gives 0.
  int complete = 3 * (viewCount / 3);
  if (index < complete) return -1;
  int rest = viewCount % 3;
  if (rest == 2) return index % 3;
  if (rest == 1 && index % 3 == 0) return 0;
  return -1;
}

// Scrollbar.

bool View::hasScrollbar() const { return KNConfig::getBool(ConfId::kScrollAll) || isTwoThirdsWide(); }

bool View::inScrollbar(POINT point) const {
  // A left edge of 0 or an empty height counts as no bar. The ranges below exclude their far end,
  // so a left edge of 500 covers 500 to 520.
  if (!hasScrollbar() || scrollbarLeft <= 0 || scrollbarTop >= scrollbarBottom) return false;
  return point.y >= scrollbarTop && point.y < scrollbarBottom && point.x >= scrollbarLeft &&
         point.x < scrollbarLeft + kScrollbarWidth;
}

int View::scrollbarPart(POINT point) const {
  if (!hasScrollbar()) return 5;
  // The sideways tests come first, so 1 (above), 2 (on) and 3 (below) are returned just for points
  // within the thumb's columns. The track's ends are not checked here.
  const ButtonRect& thumb = scrollbarThumb;
  if (thumb.left < 0) return 6;
  if (point.x < thumb.left) return 7;
  if (point.x >= thumb.right) return 8;
  if (point.y < thumb.top) return 1;
  if (point.y < thumb.bottom) return 2;
  return 3;
}

// Bookmark list placement.

int View::bookmarkListMode() const {
  // Returns 0 for no list, 2 for a view at least two thirds wide, else 1. Side by side, the last
  // view carries the list; a solo view gets 1 whatever its width.
  if (viewCount <= 0) return 0;
  if (solo) return 1;
  if (masterFrame.stacked || lastView(this)) return isTwoThirdsWide() ? 2 : 1;
  return 0;
}

bool View::showsBookmarkList() const {
  return bookmarkListEnabled() && (masterFrame.stacked || bookmarkListMode() > 0);
}

void View::hideBookmarksWhileMoving(bool force) { bookmarkSession.hideWhileMoving(*this, force); }

void View::reshowBookmarksAtMouse(POINT point) { bookmarkSession.reshowAtMouse(*this, point); }

// Horizontal following.

void View::followColumn(int column, int64_t line) {
  int32_t& offset = state.horizontalOffset;
  if (charWidth <= 0 || lineHeight <= 0) {
    offset = 0;
    return;
  }
  int usable = clientWidth / charWidth - kFollowMargin;
  // Pixel band of the line relative to the top line, compared below with the list and the buttons.
  int64_t bandTop = (line - state.topline) * lineHeight;
  int64_t bandBottom = bandTop + lineHeight;
  // The list narrows just the lines that start above its bottom edge; lines below it keep the full
  // width.
  if (showsBookmarkList() && bandTop < bookmarkSession.listRect().bottom)
    usable = bookmarkSession.listRect().left / charWidth;
  const ButtonRect* limits[] = {&chrome.saveButton,        &chrome.revertButton,
                                &chrome.saveAllButton,     &chrome.dropAllButton,
                                &chrome.reeditFirstButton, &chrome.reeditNextButton,
                                &chrome.stopEditButton,    &chrome.stopMonitorButton};
  for (const ButtonRect* button : limits) {
    if (button->left <= kMinButtonLeft) continue;
    // A button limits lines whose band lies between one line height above its top and its bottom.
    if (bandTop < button->top - lineHeight || bandBottom > button->bottom) continue;
    int limit = button->left / charWidth;
    if (limit < usable) usable = limit;
  }
  if (usable < kFollowMargin) {
    offset = 0;
    return;
  }
  int old = offset;
  // The column comes in relative to the current offset; adding the offset gives its place in the
  // text.
  int absolute = column + offset;
  if (absolute < offset + kFollowMargin) {
    offset = absolute - kFollowMargin < 0 ? 0 : absolute - kFollowMargin;
  } else if (column > usable - kFollowMargin) {
    // With 80 usable columns and offset 0, column 90 gives offset 13 and lands at 77, which no
    // longer triggers a move. To the left, offset 20 and column 1 give 18, so it lands at 3.
    offset = absolute + kFollowMargin - usable;
  }
  if (engine.traceMode && offset != old)
    logMessage("[blue] off.old=%ld off.new=%ld curu=%ld rmax=%ld", static_cast<long>(old),
               static_cast<long>(offset), static_cast<long>(absolute), static_cast<long>(usable));
}

// Texts.

int View::countTextsNamed(const char* wordList) {
  // A view without a store of its own counts in the shared one.
  return (store ? store : &textStore)->countNamesMatching(wordList);
}

bool View::onlyIntroLoaded() { return programStart.startupDone && introOnly(); }


void retitleAllViews() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->setTitle(true);
}

bool anyViewMonitoring() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i] && viewList[i]->isMonitoring()) return true;
  return false;
}

// Background.

void View::paleBackground() {
  BackgroundImage& image = backgroundImage;
  if (!image.basePixels || !image.paledPixels || image.width <= 0 || image.height <= 0) return;
  // The blocks hold 24-bit pixels, three bytes each.
  paleBackgroundPixels(image.basePixels, image.paledPixels,
                       static_cast<int64_t>(image.width) * image.height, image.paleness);
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  if (!memory) {
    image.failed = 1;
  } else {
    // SetDIBits needs a bitmap that is not selected into a device context, so the memory context
    // is used without selecting it.
    if (image.bitmap)
      SetDIBits(memory, image.bitmap, 0, static_cast<UINT>(image.height), image.paledPixels,
                reinterpret_cast<BITMAPINFO*>(&image.header), DIB_RGB_COLORS);
    DeleteDC(memory);
  }
  // Also runs when the memory context could not be made, since GetDC must be paired with
  // ReleaseDC.
  if (screen) ReleaseDC(desktop, screen);
}
