// controls/HoverBar.cpp - the hover bar of a view and what its buttons do.
#include "controls/HoverBar.h"

#include <cstdlib>

#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/Status.h"
#include "config/KNConfig.h"
#include "controls/Balloon.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "base/StringTable.h"

// Shows a small bar of icon buttons around a point in a view and carries out what they stand for.
// open picks a mode from the view's state, and layout turns mode and anchor into buttons; mode 0
// means closed. onMouseMove follows a drag, closes the bar when the pointer strays and times the
// tooltips, while draw fades the bar in. hitTest turns a click into mode * 100 plus the button
// index, and View::onHoverBarClick switches on that number. The order of the places in layout is
// therefore tied to those cases: reordering the one without the other makes buttons do the wrong
// thing.
HoverBar::TipsShown HoverBar::tipsShown;

// Indexed by icon number, so the order must match the skin's icons and the numbers used in layout.
// Icons 11 to 14, for instance, are the four states that filterIcon chooses from.
const char* const skinIconTooltips[kSkinIconCount] = {
    "search now\n(SHIFT+left button) @(shiftsearch)",
    "search in left view\n(middle button) @(input)",
    "search in right view\n(right button on a word) @(input)",
    "search in top view\n(middle button) @(input)",
    "search in bottom view\n(right button on a word) @(input)",
    "go to location\n(or left click into text) @(fviewline)",
    "show location in left view\n(middle button into text) @(fviewline)",
    "show location in right view\n(right button into text) @(fviewline)",
    "copy to clipboard\n(CONTROL+left button) @(qcopy)",
    "highlight phrase\n(CONTROL twice on word) @(hilite)",
    "bookmark\n(ALT+left button) @(bm)",
    "toggle filtered view\n(F4 or CONTROL+A)\nautomatic filter is off\n(right click to enable) @(fview)",
    "back to normal text\n(F4 or CONTROL+A)\nautomatic filter is off\n(right click to enable)",
    "toggle filtered view\n(F4 or CONTROL+A)\nautomatic filter is active\n(right click to disable) @(fview)",
    "back to normal text\n(F4 or CONTROL+A)\nautomatic filter is active\n(right click to disable)",
    "narrow search to current file\n(CONTROL+N) @(pnarrow)",
    "extend search one level up\n(CONTROL+U) @(pup)",
    "global search in all files\n(CONTROL+M)",
    "narrow search to current file\n(CONTROL+N) @(pnarrow)",
    "extend search one level up\n(CONTROL+U) @(pup)",
    "global search in all files\n(CONTROL+M)",
    "top of (previous) file\n(CONTROL+Pos1)",
    "bottom of file, next file\n(CONTROL+End)",
    "reset word highlights\n(CONTROL twice on blank space) @(hilite)",
    "clone view to right\n(double right click on blank space)",
    "clone view to left\n(middle click on blank space)",
    "clone view to bottom\n(double right click on blank space)",
    "clone view to top\n(middle click on blank space)",
    "top of (previous) file\n(CONTROL+Pos1)",
    "top of all\n(CONTROL+SHIFT+Pos1)",
    "bottom of file, next file\n(CONTROL+End)",
    "bottom of all\n(CONTROL+SHIFT+End)",
    "Previous search result (SHIFT+F3) @(fnext)",
    "Next search result (F3) @(fnext)",
    "edit text now\n(or double click on a word) @(edit)",
    "",
    "previous screen", "next screen", "next result", "previous result",
    "previous screen", "next screen", "next result", "previous result",
    "previous screen", "next screen", "next result", "previous result",
    "toggle filter", "toggle filter",
    "previous screen", "next screen", "previous screen", "next screen",
    "previous screen", "next screen", "previous screen", "next screen",
    "next result", "previous result",
    "toggle filter @(fview)", "toggle filter @(fview)", "toggle filter @(fview)",
    "toggle filter @(fview)", "toggle filter @(fview)", "toggle filter @(fview)",
    "dashboard",
    "list of files @(lfiles)", "list of files @(lfiles)",
    "top of (previous) file\n(CONTROL+Pos1)",
    "bottom of file, next file\n(CONTROL+End)",
    "load clipboard content",
};

namespace {

constexpr int64_t kTooltipDelayMs = 600;
constexpr int32_t kTipLifetimeMs = 3000;

// A missing icon counts as 0 wide, which keeps the arithmetic in layout going; place then fails
// for that icon and layout discards the buttons.
int iconWidth(int index) {
  const SkinRect* icon = HoverBar::iconEntry(index);
  return icon ? icon->width : 0;
}

// The filter icon by filtered view shown and automatic filter on.
int filterIcon(View* view) {
  bool shown = view->filterMode(true) != 0;
  // Automatic filter on gives 13 or 14, off gives 11 or 12; the higher of each pair is for a
  // filtered view already shown.
  if (view->autoFilter) return shown ? 14 : 13;
  return shown ? 12 : 11;
}

bool stackedLayout() { return masterFrame.stacked != 0; }

void showTip(View* view, const char* text, int32_t x, int32_t y) {
  if (!view->chrome.balloon) return;
  view->chrome.balloon->show(text, x, y);  // a leading '!' centres it on the anchor
  view->chrome.balloon->lifetimeMs = kTipLifetimeMs;
}

}  // namespace

const SkinRect* HoverBar::iconEntry(int index) { return skinIcon(index); }

// Takes the size from the skin entry; without one it returns false and leaves the button as it
// was. hoverStart is kept on purpose, since layout runs again while the bar follows the mouse.
bool IconButton::place(int32_t atX, int32_t atY, int32_t iconIndex) {
  const SkinRect* entry = skinIcon(iconIndex);
  if (!entry) return false;
  x = atX;
  y = atY;
  width = entry->width;
  height = entry->height;
  icon = iconIndex;
  hovered = 0;
  return true;
}

void HoverBar::open(int32_t x, int32_t y, int32_t secondAnchorY, bool keep, int32_t flags) {
  keepOpen = keep;
  notDrawn = 1;
  // A new bar shows its tooltips anew; a bar laid out again as it follows the mouse does not.
  for (IconButton& button : buttons) button.hoverStart = 0;
  anchorX = referenceX = openX = x;
  anchorY = y;
  secondY = secondAnchorY;
  endOfFileClicks = 0;
  // A selection takes precedence over a filtered view, so selecting text there gives the mode 2
  // buttons.
  if (owner && owner->selection.startLine >= 0)
    mode = 2;
  else if (owner && owner->filterMode(false) != 0)
    mode = 3;
  else
    mode = 1;
  // Bit 4 only asks for the jump tip and must not reach subFlags, where any nonzero value selects
  // the three-button layout: flags 4 gives subFlags 0, flags 5 gives 1.
  subFlags = flags & ~4;
  if (owner) {
    FilterView* filter = owner->filter;
    if ((flags & 4) && filter && filter->mode != 0 && filter->rowCount > 0) {
      // The counters are static, so the limit of three applies across all views together, not to
      // each bar.
      if (tipsShown.jump < 3) {
        ++tipsShown.jump;
        showTip(owner, "!click into a line to jump.\nright click nearby text for more.\n", anchorX,
                anchorY + 30);
      }
    } else if (code() == 303 && tipsShown.noResult < 3) {
      ++tipsShown.noResult;
      showTip(owner,
              owner->state.pathMask[0]
                  ? "!no results found\nwithin current search path.\n"
                  : "!no results found.\npress INSERT to type another word.\n",
              anchorX, anchorY + 30);
    }
  }
  // Has to follow the choice of mode and subFlags, which decide the buttons.
  layout();
  openTime = platformSeams.now();
}

// Builds the positions in a local table and then places them all. It can be called again at any
// time to move an open bar to a new anchor.
void HoverBar::layout() {
  buttonCount = 0;
  if (mode == 0 || !owner) return;
  int32_t a = anchorX;
  int32_t b = anchorY;
  struct Place {
    int icon;
    int32_t x;
    int32_t y;
  } places[kButtons] = {};
  int count = 0;
  bool stacked = stackedLayout();
  if (mode == 1) {
    // Stacked views clone to bottom and top, views side by side to right and left; the same two
    // slots serve both.
    int clone = stacked ? 26 : 24;
    int cloneBack = stacked ? 27 : 25;
    int wb = iconWidth(cloneBack);
    places[0] = {15, a - 64, b + 30};
    places[1] = {16, a - 64, b - 38};
    places[2] = {28, a + 38, b - 33};
    places[3] = {30, a + 39, b + 36};
    places[4] = {clone, a + 30, b};
    places[5] = stacked ? Place{cloneBack, a - wb - 40, b - 1} : Place{cloneBack, a - wb - 30, b + 2};
    places[6] = {32, a - iconWidth(32) / 2 - 12, b - 35};
    places[7] = {33, a - iconWidth(33) / 2 - 12, b + 50};
    places[8] = {23, a + 8, b + 43};
    places[9] = {17, a, b - 48};
    count = 10;
  } else if (mode == 2) {
    int32_t cw = owner->charWidth;
    const View::Selection& s = owner->selection;
    if (cw > 0 && s.startColumn >= 0)
      a = owner->textLeft + s.startColumn * cw - cw * (s.startColumn - s.endColumn - 1) / 2;
    // onMouseMove measures the pointer's distance from here, so the reference has to move with the
    // centre.
    referenceX = a;
    int right = stacked ? 4 : 2;
    int left = stacked ? 3 : 1;
    int32_t w1 = iconWidth(1);
    int32_t w2 = iconWidth(2);
    int32_t o = 12;
    int32_t g = a;
    // Near the left edge the gap o goes first, and only then is the centre g shifted. With w1 30,
    // a = 50 keeps g at 50 without the gap, while a = 40 moves g to 46, which puts a left button
    // of that width at x 1.
    if (a - 3 * w1 / 2 - 12 < 0) {
      o = 0;
      g = a - 3 * w1 / 2 > 0 ? a : 3 * w1 / 2 + 1;
    }
    int32_t clientW = owner->clientWidth;
    // The same at the right edge: with w2 30, clientW 800 and a = 770, g moves left by 16 to 754,
    // and a right button of that width ends at 799.
    if (a + 3 * w2 / 2 + o > clientW) {
      o = 0;
      if (a + 3 * w2 / 2 >= clientW) g -= a + 3 * w2 / 2 - clientW + 1;
    }
    int32_t wr = iconWidth(right);
    int32_t wl = iconWidth(left);
    int32_t editX = g + 2 * o + 49;
    // Moves the edit button aside if the pointer's column falls inside it. With g 100 and o 12 it
    // would start at 173; a pointer at x 180 sends it to 213.
    if (lastMouseX > editX && lastMouseX < editX + 30) editX += 40;
    places[0] = {0, g - iconWidth(0) / 2, b - 42};
    places[1] = {right, g + wr / 2 + o, b - 22};
    places[2] = {left, g - wl / 2 - wl - o, b - 22};
    places[3] = {9, g + o + 24, b + 30};
    places[4] = {8, g - 12, b + 38};
    places[5] = {10, g - o - 47, b + 30};
    places[6] = {34, editX, b + 3};
    count = 7;
  } else if (subFlags != 0) {
    places[0] = {16, a + 25, b - 15};
    places[1] = {17, a - iconWidth(17) - 25, b - 22};
    places[2] = {filterIcon(owner), a - iconWidth(5) / 2 - 8, b - 42};
    count = 3;
  } else {
    // Half a line less 4 puts the lower buttons just under the line's middle: lineHeight 20 gives
    // 6.
    int32_t r = owner->lineHeight / 2 - 4;
    int32_t w5 = iconWidth(5);
    places[0] = {16, a + 5, b - 35};
    places[1] = {17, a - iconWidth(17) - 5, b - 42};
    places[2] = {5, a - w5 / 2, b + r - 5};
    places[3] = {7, a + w5 / 2 + 2, b + r};
    places[4] = {6, a - w5 / 2 - iconWidth(6) - 7, b + r};
    count = 5;
  }
  for (int i = 0; i < count; ++i) {
    // All or nothing: one missing icon leaves the count at 0, so drawing, hovering and clicking
    // find no buttons rather than a bar with shifted indices.
    if (!buttons[i].place(places[i].x, places[i].y, places[i].icon)) {
      buttonCount = 0;
      return;
    }
  }
  buttonCount = count;
}

void HoverBar::onMouseMove(int32_t x, int32_t y) {
  if (mode == 0 || !owner) return;
  lastMouseX = x;
  lastMouseY = y;
  // While the mouse button is held for selecting, the bar follows the pointer and neither the
  // distance check nor the tooltips run.
  if (mode == 2 && (inputState.rightButtonHeld || (inputState.leftButtonHeld && keepOpen))) {
    anchorX = x;
    layout();
    return;
  }
  int32_t dx = std::abs(x - referenceX);
  int32_t dy = std::abs(y - anchorY);
  bool beside = false;
  const View::Selection& s = owner->selection;
  int32_t cw = owner->charWidth;
  if (s.startLine >= 0 && cw > 0) {
    int32_t start = owner->textLeft + s.startColumn * cw;
    int32_t end = owner->textLeft + (s.endColumn + 1) * cw;
    // A selection reaching over 100 pixels to both sides would otherwise close the bar while the
    // pointer is still on it. With the selection from 200 to 600 and the reference at 400, a
    // pointer at 580 keeps the bar; only below 170 or above 630 does it close.
    if (start < referenceX - 100 && end >= referenceX + 100) {
      dx = 0;
      beside = x < start - 30 || x > end + 30;
    }
  }
  bool closeIt = false;
  if (mode == 1) closeIt = dx > 100 || dy > 80;
  if (mode == 2) closeIt = dx > 100 || beside || dy > 70;
  // The three-button layout of mode 3 has no distance limit here, so moving the pointer away does
  // not close it.
  if (mode == 3 && subFlags == 0) closeIt = dx > 80 || dy > 50;
  if (closeIt) {
    // Read before close(), because the choice below depends on the mode the bar had.
    int oldMode = mode;
    close();
    // The mode 2 bar belongs to the selection, so both go together; the other modes only need the
    // bar painted over.
    if (oldMode == 2) {
      owner->resetSelection(0);
      owner->refresh(0);
    } else {
      owner->repaint(0);
    }
    return;
  }
  int64_t now = platformSeams.now();
  for (int i = 0; i < buttonCount; ++i) {
    IconButton& button = buttons[i];
    if (!button.contains(x, y)) {
      button.hovered = 0;
      button.hoverStart = 0;
      continue;
    }
    button.hovered = 1;
    // hoverStart is 0 for a pointer not yet timed, then the time it was first seen on the button,
    // and -1 once the tooltip was shown. Leaving the button sets it back to 0, so a new visit
    // shows the tip again.
    if (button.hoverStart == -1) continue;
    if (button.hoverStart == 0) {
      button.hoverStart = now;
      continue;
    }
    // Checked only when the mouse moves: entered at 1000, a move at 1600 shows nothing yet and one
    // at 1601 does.
    if (now - button.hoverStart > kTooltipDelayMs) {
      button.hoverStart = -1;
      const char* text = skinIconTooltips[button.icon];
      if (button.icon == 34 && KNConfig::getBool(ConfId::kPopupExtEditor))
        text = "edit in external\neditor (CTRL+E)";
      if (owner->chrome.balloon) owner->chrome.balloon->show(text, x + 10, y + 10);
      owner->repaint(0);
    }
  }
}

void HoverBar::draw(HDC dc) {
  if (mode == 0) return;
  int64_t now = platformSeams.now();
  if (inputState.rightButtonHeld || (inputState.leftButtonHeld && keepOpen)) {
    // Restarting the clock during a drag makes the fade begin when the button is let go.
    openTime = now;
    return;
  }
  int64_t t = now - openTime;
  if (t < 100) return;
  notDrawn = 0;
  // Nothing is drawn for the first 100 ms; then the value falls from 213 at t = 100 to 128 at t =
  // 299 and stays there.
  int transparency = t < 300 ? 255 - static_cast<int>(t * 128 / 300) : 128;
  bool fiveButtonLocation = mode == 3 && subFlags == 0;
  bool threeButtonLocation = mode == 3 && subFlags != 0;
  for (int i = 0; i < buttonCount; ++i) {
    const IconButton& button = buttons[i];
    const SkinRect* icon = iconEntry(button.icon);
    if (!icon) continue;
    bool under = button.contains(lastMouseX, lastMouseY);
    int percent = 100;
    // Secondary buttons are drawn at 60 percent until the pointer is on them, which brings them to
    // full size.
    if (!under && (mode == 1 || (fiveButtonLocation && i < 2) || (mode == 2 && i >= 3 && i <= 5)))
      percent = 60;
    if (threeButtonLocation && i == 2) percent = 80;
    int w = icon->width * percent / 100;
    int h = icon->height * percent / 100;
    // The smaller image is centred in the button, whose own rectangle stays full size, so the
    // clickable area does not shrink: 30 wide at 60 percent draws 18 with 6 free on each side.
    int x = button.x + (button.width - w) / 2;
    int y = button.y + (button.height - h) / 2;
    skinBitmap.blendTo(dc, x, y, w, h, icon->x, icon->y, icon->width, icon->height,
                       under ? 0 : transparency);
  }
}

// The third button of mode 2 gives 202. As an open bar has a mode of at least 1, the result 0 can
// only mean that no button was hit. Unless keep is set, the bar closes even after a miss.
int HoverBar::hitTest(int32_t x, int32_t y, bool keep) {
  if (mode == 0) return 0;
  int result = 0;
  for (int i = 0; i < buttonCount; ++i) {
    const IconButton& button = buttons[i];
    if (button.contains(x, y)) {
      result = i + mode * 100;
      break;
    }
  }
  if (!keep) close();
  return result;
}

bool hoverBarOpen(const View* view) { return view->chrome.hoverBarOpen(); }

void View::closeHoverBar(int traceNumber, bool onlyMode3) {
  (void)traceNumber;
  // A bar that is already closed returns here, which spares the view a needless repaint.
  if (!chrome.hoverBar || chrome.hoverBar->mode == 0) return;
  if (onlyMode3 && chrome.hoverBar->mode != 3) return;
  chrome.hoverBar->close();
  repaint(0);
}

void View::onHoverBarClick(int clickCode, int barCode) {
  // Most actions end with the selection reset and the view refreshed below. Cases that return
  // early have done their own resetting.
  bool resetAndRefresh = true;
  switch (clickCode) {
    case 100: selectCurrentFile(inputState.shiftHeld); break;
    case 101:
    case 300: pathMaskUp(); break;
    case 102: toPreviousFile(); break;
    case 103:
      // The first click goes to the end of this file, and further clicks on the same bar go on to
      // the next one; open sets the count back to 0.
      if (chrome.hoverBar && chrome.hoverBar->endOfFileClicks++ > 0)
        toNextFile();
      else
        toFileEnd();
      break;
    case 104: sendToView("", 'r', 0); break;
    case 105: sendToView("", viewCount > 1 ? 'm' : 'r', 0); break;
    case 106:
    case 107:
      // The selection is cleared before the jump, and the return keeps the common ending from
      // running after it.
      resetSelection(0);
      if (clickCode == 106)
        previousResult();
      else
        nextResult();
      return;
    case 108:
      if (StringTable* list = highlightList()) list->resetEntries();
      // Highlights that are not local to this view show in the others too, so all views are
      // refreshed.
      if (!usesLocalHighlights()) {
        resetSelection(0);
        refreshAllViews(false);
        return;
      }
      break;
    case 109:
    case 301:
      if (state.pathMask[0])
        setPathMask("", false);
      else if (clickCode == 109)
        msg("path is empty already.", true, false);
      break;
    case 200:
      // During an edit the selected word becomes the find mask first, and the search starts only
      // if committing the edit did not fail.
      if (editSession.active()) {
        (void)applySelection(false, false, 'x', 0);
        setFindMask(selectedWord, true);
        if (commitEdit(0) != status::kFailed) startSearch(0);
      } else {
        (void)applySelection(true, false, 'l', 0);
      }
      break;
    case 201: (void)applySelection(true, false, 'r', 0); break;
    case 202: (void)applySelection(true, false, 'm', 0); break;
    case 203: (void)applySelection(false, false, 'w', 0); break;
    case 204: (void)applySelection(false, false, 'c', 0); break;
    case 205: (void)applySelection(false, true, 'c', 0); break;
    case 206:
      if (chrome.hoverBar) {
        // openX is where the bar was opened; anchorX may have moved since with a drag.
        mouseX = chrome.hoverBar->openX;
        mouseY = chrome.hoverBar->anchorY;
      }
      (void)toggleEdit(0, nullptr, 0);
      clearReselection();
      break;
    case 302: {
      int32_t row = 0;
      if (chrome.hoverBar && lineHeight > 0)
        row = (chrome.hoverBar->anchorY - textTop) / lineHeight;
      // 302 is the third button of both mode 3 layouts, so the bar's own code decides between
      // opening the row and switching the filter.
      if (barCode == 300)
        (void)openFilteredRow(row, 0, true);
      else
        setFilter(1, false, 0);
      break;
    }
    case 303:
    case 304: {
      int32_t row = 0;
      if (chrome.hoverBar && lineHeight > 0)
        row = (chrome.hoverBar->anchorY - textTop) / lineHeight;
      openFilteredRowIn(row, 0, clickCode == 303 ? ' ' : 'm', true);
      break;
    }
    // Unknown codes, among them the 0 that hitTest returns for a miss, leave selection and view
    // alone.
    default: resetAndRefresh = false; break;
  }
  if (resetAndRefresh) {
    resetSelection(0);
    refresh(0);
  }
}

