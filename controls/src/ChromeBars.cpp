// controls/ChromeBars.cpp - a view's chrome paints its bars: named buttons from the skin
// sheet, the top button bar, the option bar with the file and filter icons, the side bar with
// the edit buttons and the network-text gauge, and the intro panel.
#include "controls/ViewChrome.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/EventLogDisplay.h"
#include "controls/ChromePaint.h"
#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextStore.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

// Paints a view's button strips, mostly from right to left, out of sprites on the skin sheet, and
// records where each button landed in the ButtonRect slots of the view's chrome. A negative left
// in a slot means the button is not placed. Later painters read this: paintSideBar adds its own
// clip icon and network-text gauge when the top bar left those slots unplaced, so paintButtonBars
// has to run before it. Inside the top bar, a TopBar hands the pen position from one helper to the
// next, which makes the order of the helpers the layout.
bool ViewChrome::operatorPlaceReserved = false;

namespace {

// Names of the 7 x 6 button table; row 6 ends in four empty names.
const char* const kButtonNames[7][6] = {
    {"case", "noseq", "1click", "noops", "filter", "more"},
    {"shigh", "showtab", "showbm", "afilt", "reload", "areload"},
    {"local", "clear", "pathup", "setup", "reset", "word"},
    {"font", "ukeys", "rfocus", "assist", "help", "clip"},
    {"search", "copy", "bookmark", "open", "breload", "lreload"},
    {"zip0", "zip1", "bin0", "bin1", "sub0", "sub1"},
    {"hid0", "hid1", "", "", "", ""},
};


bool assistMode() { return KNConfig::getBool(ConfId::kAssist); }

// The match is case-sensitive and AND needs a space on both sides: "a AND b" and "a*b" count, "a
// and b" does not. The mask must not be null.
bool maskHasSequence(const char* mask) {
  return std::strchr(mask, '*') != nullptr || std::strstr(mask, " AND ") != nullptr;
}

// NOT needs only the space after it, so it also counts as the first word of a mask, where " OR "
// could not match.
bool maskHasOperators(const char* mask) {
  return maskHasSequence(mask) || std::strstr(mask, " OR ") || std::strstr(mask, "NOT ");
}

// The height of a skin icon shrunk to numerator / denominator; 0 for a missing icon. The top
// bar draws its icons at their own width and this height.
int scaledIconHeight(int icon, int numerator, int denominator) {
  const SkinRect* sprite = skinIcon(icon);
  // Multiplying before dividing keeps the fraction in integer arithmetic: a height of 24 at
  // 115/200 gives 2760 / 200 = 13, while 115 / 200 on its own would be 0.
  return sprite ? sprite->height * numerator / denominator : 0;
}

// The forward and back history icons from right to left, 5 pixels apart, ending at x: the new
// left end. They keep their own width and are drawn at 115/200 of their height.
int drawHistoryIcons(View* view, HDC dc, int x, int y) {
  ViewChrome& chrome = view->chrome;
  const SkinRect* forward = skinIcon(45);
  const SkinRect* back = skinIcon(44);
  // Both sprites are checked before anything is drawn, so a skin lacking one of them shows neither
  // icon and the caller's x comes back unchanged.
  if (!forward || !back) return x;
  // Icon 51 replaces 45 when a step forward is possible, but the width below is still that of 45,
  // so the layout does not shift with the history state. The back icon does the same with 50 and
  // 44.
  int forwardIcon = historyCanGoForward(view) ? 51 : 45;
  x -= forward->width + 5;
  drawIcon(dc, x, y, forwardIcon, &chrome.forwardButton,
           scaledIconHeight(forwardIcon, 115, 200));
  int backIcon = historyCanGoBack(view) ? 50 : 44;
  x -= back->width + 5;
  drawIcon(dc, x, y, backIcon, &chrome.backButton, scaledIconHeight(backIcon, 115, 200));
  return x;
}

// The top bar while it is drawn: its layout and the pen position moving leftwards.
struct TopBar {
  View* view = nullptr;
  HDC dc = nullptr;
  int w = 0;                         // width of the view
  bool assist = false;
  bool stacked = false;              // the frame stacks its views
  // Left end of what has been placed so far. The helpers first subtract a button's place from it
  // and then draw there.
  int x = 0;
  int y = 0;
  int step = 0;                      // distance of the window buttons
};

// The window buttons from the right edge: close, minimize, full screen, tiling, new view,
// frame mode and the view cycle.
void drawWindowButtons(TopBar& bar) {
  View* view = bar.view;
  ViewChrome& chrome = view->chrome;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  const int step = bar.step;
  const bool stacked = bar.stacked;
  // Draws at the current bar.x without moving it, so the step to the left has to come before each
  // call. The close button takes the starting x itself.
  auto windowButton = [&](int sheetX, int height, ButtonRect* slot, int recordWidth) {
    drawSprite(dc, sheetX, 509, recordWidth > 16 ? 15 : 16, height, x, y);
    slot->set(x, y, recordWidth, height);
  };
  windowButton(486, 14, &chrome.closeButton, 16);
  if (!masterFrame.isMaster()) {
    x -= step + 4;
    windowButton(459, 14, &chrome.minimizeButton, 16);
  }
  x -= step;
  windowButton(stacked ? 355 : 433, 14, &chrome.fullscreenButton, 16);
  // One view offers only the new-view button, two views offer tiling and new view, three views
  // only tiling.
  if (viewCount == 2 || viewCount == 3) {
    x -= step;
    windowButton(stacked ? 378 : 404, 14, &chrome.tilingButton, 16);
  }
  if (viewCount < 3) {
    x -= step;
    windowButton(332, 14, &chrome.newViewButton, 16);
  }
  x -= step;
  windowButton(305, 17, &chrome.frameModeButton, 16);
  if (viewCount > 1) {
    // With the usual step of 26 this moves 23 pixels, and the recorded width of 23 then ends
    // exactly at the frame mode button. The clickable area is wider than the 15 pixel sprite.
    x -= step - 3;
    drawSprite(dc, stacked ? 278 : 252, 509, 15, 14, x, y);
    chrome.cycleButton.set(x, y, 23, 14);
  }
}

// The setup, bookmark list, help, network-text and clipboard buttons; returns the help
// button's x, or -1 when it was not drawn.
int drawUpperButtons(TopBar& bar) {
  View* view = bar.view;
  ViewChrome& chrome = view->chrome;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  bool halfWide = view->isHalfWide(false);
  bool bookmarkSet = bookmarkTable.openSet >= 1 || bookmarkTable.loading;
  bool clipOn = config.clip.anyActive();
  if (view->isWide()) {
    x -= 62;
    drawButton(view, "setup", false, dc, x, y, &chrome.optionsButton, 40);
    x -= 2;
  }
  bool showbm = false;
  // The bookmark button is left out for a view in grid column 0 that is neither wide nor part of a
  // stacked frame, even when a bookmark set is open.
  if (halfWide && bookmarkSet &&
      !(!bar.stacked && !view->isWide() && view->gridColumn() == 0)) {
    x -= 48;
    drawButton(view, "showbm", view->showsBookmarkList(), dc, x, y, &chrome.bookmarksButton,
               40);
    showbm = true;
  }
  // This branch and the one at the end of the halfWide block exclude each other, so the clip
  // button is drawn at most once. Both need 600 pixels; when neither draws it, paintSideBar offers
  // a clip icon instead.
  if (!halfWide && view->clientWidth >= 600) {
    x -= 44;
    drawButton(view, "clip", clipOn, dc, x, y, &chrome.clipButton, 40);
  }
  int helpX = -1;
  if (halfWide) {
    // Help gives way only when the view is not wide, the bar is under 640 pixels and the bookmark
    // button already took the room.
    if (view->isWide() || bar.w >= 640 || !showbm) {
      // After the bookmark button the usual pitch of 44 is enough; without it, 48 leaves a
      // slightly larger gap to what was placed before.
      x -= showbm ? 44 : 48;
      drawButton(view, "help", false, dc, x, y, &chrome.helpButton, 40);
      helpX = x;
    }
    // Tied to the help button: without help there is no network-text button either, and
    // drawNetTextGauge takes over further down. Paused wins over following when both are set.
    if (helpX >= 0 && view->index == 0 && netTextReceiver.enabled()) {
      const NetlogFollow& follow = netTextReceiver.followState;
      const char* net = follow.paused ? "net2" : follow.following ? "net1" : "net0";
      x -= 44;
      drawButton(view, net, false, dc, x, y, &chrome.netTextButton, 40);
    }
    if (view->clientWidth >= 600) {
      x -= 44;
      drawButton(view, "clip", clipOn, dc, x, y, &chrome.clipButton, 40);
    }
  }
  return helpX;
}

// The postponed or large reload mark at x = at when there is one; true when drawn.
bool drawReloadMark(TopBar& bar, int at) {
  View* view = bar.view;
  ViewChrome& chrome = view->chrome;
  // A postponed reload takes precedence, so at most one of the two marks is drawn and only one of
  // the two slots is set.
  if (view->reloadSkipped) {
    drawButton(view, "breload", false, bar.dc, at, bar.y, &chrome.postponedReloadButton, 40);
    return true;
  }
  if (view->skippedReloads > 0) {
    drawButton(view, "lreload", false, bar.dc, at, bar.y, &chrome.largeReloadButton, 40);
    return true;
  }
  return false;
}

// The lower buttons of a view that is not wide: open, the reload mark (in the help button's
// place when there is one) and the history icons.
void drawNarrowViewButtons(TopBar& bar, int helpX) {
  View* view = bar.view;
  ViewChrome& chrome = view->chrome;
  int& x = bar.x;
  x -= 44;
  drawButton(view, "open", false, bar.dc, x, bar.y, &chrome.openButton, 40);
  // The mark takes over the help button's x. Hiding the help slot keeps its rectangle from still
  // answering for that place; bar.x stays where the open button left it.
  if (helpX >= 0 && (view->reloadSkipped || view->skippedReloads > 0)) {
    chrome.helpButton.hide();
    drawReloadMark(bar, helpX);
  } else {
    // x moves on only when a mark was really drawn, so the history icons close up to the open
    // button otherwise.
    int at = x - 44;
    if (drawReloadMark(bar, at)) x = at;
  }
  // The side bar records its history icons in the same back and forward slots, so the top bar
  // draws them only while the side bar is switched off.
  if (!bar.assist && !KNConfig::getBool(ConfId::kShowSidebar) && KNConfig::historyEnabled())
    x = drawHistoryIcons(view, bar.dc, x, bar.y + 1) - 5;
}

// The lower buttons of a wide view: assist, reload, the load filter gauge, open, the filter
// icon and the history icons.
void drawWideViewButtons(TopBar& bar) {
  View* view = bar.view;
  ViewChrome& chrome = view->chrome;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  const bool assist = bar.assist;
  x -= 44;
  drawButton(view, "assist", assist, dc, x, y, &chrome.assistButton, 40);
  x -= 44;
  bool autoReload = KNConfig::getBool(ConfId::kAutoReload);
  drawButton(view, autoReload ? "areload" : "reload", false, dc, x, y, &chrome.reloadButton,
             40);
  if (drawReloadMark(bar, x - 44)) x -= 44;
  // Packs the load settings into a number from 0 to 15 that selects the gauge picture. Office and
  // sub together give 1 + 4 = 5. The file mask adds its 8 only if it is switched on and not empty.
  int n = (KNConfig::getBool(ConfId::kLoadOffice) ? 1 : 0) +
          2 * (KNConfig::getBool(ConfId::kLoadPlainText) ? 1 : 0) +
          4 * (KNConfig::getBool(ConfId::kLoadSub) ? 1 : 0) +
          8 * (KNConfig::getBool(ConfId::kUseFileMask) && KNConfig::getString(ConfId::kFileMask)[0]
                   ? 1
                   : 0);
  x -= 34;
  drawSprite(dc, 69, loadGaugeRow(n), 30, 15, x, y);
  chrome.loadFilterButton.set(x, y, 30, 15);
  x -= 42;
  drawButton(view, "open", false, dc, x, y, &chrome.openButton, 40);
  if (!assist) {
    // Selects one of the four icons 62 to 65: filter mode 1 adds 1 and autoFilter adds 2, so both
    // together give 65. paintHeaderIcons uses the same sum and the same slot.
    int filterIcon = 62 + (view->filterMode(true) == 1 ? 1 : 0) + (view->autoFilter ? 2 : 0);
    if (const SkinRect* icon = skinIcon(filterIcon)) {
      x -= icon->width + 5;
      drawIcon(dc, x, y, filterIcon, &chrome.filterButton,
               scaledIconHeight(filterIcon, 130, 200));
    }
    if (!KNConfig::getBool(ConfId::kShowSidebar) && KNConfig::historyEnabled())
      x = drawHistoryIcons(view, dc, x, y);
    x -= 5;
  }
}

// The top button bar: window buttons and named buttons from the right edge leftwards.
void drawTopBar(View* view, HDC dc, int w) {
  ViewChrome& chrome = view->chrome;
  TopBar bar;
  bar.view = view;
  bar.dc = dc;
  bar.w = w;
  bool wide = view->isTwoThirdsWide();
  bool assist = assistMode();
  bar.assist = assist;
  bar.stacked = masterFrame.stacked != 0;
  bar.x = wide ? w - 39 : w - 25;
  bar.y = assist && view->headerRowCount() == 2 ? 13 : 7;
  bool narrow = false;
  int shrink = 0;
  // Without assist mode the buttons move closer below 450 pixels. With it, the bar instead splits
  // into two rows below 400 and moves closer only below 320, so narrow is never set outside assist
  // mode.
  if (!assist) {
    if (w < 450) shrink = 5;
  } else {
    if (w < 400) narrow = true;
    if (w < 320) shrink = 5;
  }
  // Overrides the lowered start of a two-row header, so that the second button row begins at 7 +
  // 16 = 23.
  if (narrow) bar.y = 7;
  bar.step = 26 - shrink;
  drawWindowButtons(bar);
  chrome.buttonBarLeft = bar.x;

  int helpX = drawUpperButtons(bar);
  int upperLeft = bar.x;
  bool restarted = false;
  if (!view->isWide()) {
    // Starts the second row again at the right edge; the open button then lands at w - 7 - 44 = w
    // - 51. A wide view does not come here and keeps a single row.
    if (narrow) {
      bar.x = w - 7;
      bar.y += 16;
      restarted = true;
    }
    drawNarrowViewButtons(bar, helpX);
  } else {
    drawWideViewButtons(bar);
  }
  // After a restart bar.x belongs to the lower row, so the left end saved from the upper row is
  // reported instead.
  chrome.buttonBarLeft = restarted ? upperLeft : bar.x;
}

// The view edits a text with unsaved changes: its own edit buffer is marked modified.
bool editsModifiedText(const View* view) {
  const EditBuffer* buffer = view->editSession.activeBuffer();
  return buffer && buffer->modified;
}

// The edit buttons below the side bar; y is their first row. The y below the last row drawn.
int drawEditButtons(View* view, HDC dc, int sx, int y) {
  ViewChrome& chrome = view->chrome;
  HFONT font = activeBookFont();
  // Falls back to 12 pixels when the font metrics hold no height, so that the caption box below
  // does not collapse.
  int rowH = view->bookFontMetrics[0].height > 0 ? view->bookFontMetrics[0].height : 12;
  int edited = view->store ? view->store->countEdited() : 0;
  bool editing = view->isEditing();
  char caption[64] = {};
  // The view's own unsaved text comes first and gets save and revert for itself. Otherwise only
  // the active view offers buttons for the store's edited texts: the single-file sprites for one
  // text, the save-all and drop-all sprites for several. The slots differ between the two cases
  // even where the sprites are the same.
  if (editsModifiedText(view)) {
    drawRecorded(dc, kSkinSave, sx, y, &chrome.saveButton);
    drawRecorded(dc, kSkinRevert, sx + 40, y, &chrome.revertButton);
  } else if (view->active && edited > 0) {
    drawRecorded(dc, edited == 1 ? kSkinSave : kSkinSaveAll, sx, y, &chrome.saveAllButton);
    drawRecorded(dc, edited == 1 ? kSkinRevert : kSkinDropAll, sx + 40, y,
                 &chrome.dropAllButton);
  }
  // The caption is non-empty under exactly the conditions that drew the buttons above, so it also
  // decides whether y has to move past them. That is why y advances even without a font. A change
  // to the conditions in one place must be made in the other.
  editButtonsCaption(view, caption, sizeof caption);
  if (caption[0]) {
    if (font) {
      HGDIOBJ previous = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0x99, 0x99, 0x99));
      RECT box = {sx - 20, y + 5, sx + 90, y + 5 + 3 * rowH};
      DrawTextA(dc, caption, -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
      SelectObject(dc, previous);
    }
    y += rowH + kSkinSave.height;
  }
  bool reedit = false;
  bool row = false;
  // A lone button is centred at sx + 25; with several edited texts it starts at sx. While editing,
  // the button appears only if there is another edited text to go on to.
  if (!editing && edited > 0) {
    drawRecorded(dc, kSkinReedit, edited == 1 ? sx + 25 : sx, y, &chrome.reeditFirstButton);
    reedit = edited != 1;
    row = true;
  } else if (editing && edited > 1) {
    drawRecorded(dc, kSkinReedit, sx, y, &chrome.reeditNextButton);
    reedit = true;
    row = true;
  }
  // Stop stands to the right of the re-edit button when that one was drawn in the editing branch,
  // and takes the centred place alone otherwise.
  if (editing) {
    drawRecorded(dc, kSkinStopEdit, reedit ? sx + 40 : sx + 25, y, &chrome.stopEditButton);
    row = true;
  }
  int below = row ? y + kSkinReedit.height : y;
  if (view->isMonitoring()) {
    // The monitor button keeps its distance of one button row plus 4 pixels even if that row
    // stayed empty, so it does not jump when the row appears.
    int monitorY = y + kSkinReedit.height + 4;
    drawRecorded(dc, kSkinStopMonitor, sx + 20, monitorY, &chrome.stopMonitorButton);
    below = monitorY + kSkinStopMonitor.height;
  }
  return below;
}

// The network-text gauge of the first view when the top bar has no network-text button, below
// the edit buttons: it fades out over the 2 s after the last network text came in.
void drawNetTextGauge(View* view, HDC dc, int sx, int y) {
  ViewChrome& chrome = view->chrome;
  // The gauge records itself in the slot it tests here, so the slot has to be hidden again before
  // the next paint; otherwise the gauge would take itself for the top bar's button and not be
  // drawn.
  if (view->index != 0 || chrome.netTextButton.left >= 0 || !netTextReceiver.enabled())
    return;
  const NetlogFollow& follow = netTextReceiver.followState;
  const SkinRect& gauge = follow.paused      ? kSkinNetGaugePaused
                          : follow.following ? kSkinNetGaugeFollow
                                             : kSkinNetGauge;
  // Rises evenly with time: 1000 ms after the last input gives 224 * 1000 / 2000 = 112. From 2 s
  // on it stays at 224, and a negative time counts as 0.
  int64_t transparency = 224 * netTextReceiver.msSinceInput() / 2000;
  if (transparency > 224) transparency = 224;
  if (transparency < 0) transparency = 0;
  int x = sx + 22;
  skinBitmap.blendTo(dc, x, y + 6, gauge.width, gauge.height, gauge.x, gauge.y, gauge.width,
                     gauge.height, static_cast<int>(transparency));
  chrome.netTextButton.set(x, y + 6, gauge.width, gauge.height);
}
}  // namespace

// Builds the text from the same two cases as drawEditButtons: a modified text of the view's own
// reads "1 file" whatever the store's count is, and the active view reports the count, such as "3
// files". With nothing to report the caption is the empty string, which callers use as the test.
void editButtonsCaption(View* view, char* caption, size_t size) {
  // Not even the terminator fits into a buffer of size 0, so nothing is written.
  if (size == 0) return;
  caption[0] = 0;
  if (editsModifiedText(view)) {
    copyString(caption, "1 file", size);
    return;
  }
  int edited = view->store ? view->store->countEdited() : 0;
  if (edited > 0 && view->active) {
    if (engine.traceMode)
      std::snprintf(caption, size, "%ld chg, %ld edit", static_cast<long>(edited),
                    static_cast<long>(editBufferCount()));
    else
      std::snprintf(caption, size, "%ld file%s", static_cast<long>(edited), edited >= 2 ? "s" : "");
  }
}

// A filter mode other than 0 counts as a place to go back from, even when the view has no earlier
// step.
bool historyCanGoBack(View* view) { return view->filterMode(false) != 0 || view->canStepBack(); }

bool historyCanGoForward(View* view) { return view->canStepForward(); }

// Turns the 0 to 15 of the load settings into the y of the gauge picture on the skin sheet, with
// pictures about 16 rows apart from row 273. For n = 5, 7975 gives 79 + 273 = 352, and the
// remainder 75 rounds it up to 353.
int loadGaugeRow(int n) {
  int tenths = n * 1595;  // n x 15.95 in hundredths
  int y = tenths / 100 + 273;
  if ((tenths % 100) / 10 >= 5) ++y;
  if (n > 7 && n != 10) ++y;
  return y;
}

// Finds a button's sprite by name: first among the four network names, then in the table, whose
// row and column give the position. Returns 0 when found, and 9 for a null or unknown name, in
// which case x and y are left unwritten.
int buttonSpritePos(const char* name, bool on, int* x, int* y) {
  if (!name) return 9;
  struct Net {
    const char* name;
    const SkinRect* sprite;
  } static const net[] = {{"net0", &kSkinNetButton0},
                          {"net1", &kSkinNetButton1},
                          {"net2", &kSkinNetButton2},
                          {"action", &kSkinNetButton2}};
  for (const Net& n : net) {
    if (std::strcmp(name, n.name) == 0) {
      *x = n.sprite->x;
      *y = n.sprite->y;
      return 0;
    }
  }
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 6; ++column) {
      if (std::strcmp(name, kButtonNames[row][column]) != 0) continue;
      // The first five rows hold sprites 40 pixels apart, with the switched-on picture 18 rows
      // below the plain one: "reload" in column 4 starts at x = 263 + 160 = 423. The last two rows
      // are 34 pixels apart and ignore the on state: "bin1" in column 3 gives x = 362, y = 409.
      if (row < 5) {
        *x = 263 + 40 * column;
        *y = kSkinButtonRowY[row] + (on ? 18 : 0);
      } else {
        *x = 260 + column * 340 / 10;
        *y = 409 + (row - 5) * 18;
      }
      return 0;
    }
  }
  return 9;
}

int drawButton(View* view, const char* name, bool on, HDC dc, int x, int y, ButtonRect* rectSlot,
               int width) {
  (void)view;
  int sx = 0;
  int sy = 0;
  // An unknown name is logged and nothing is drawn; the slot keeps what it held before.
  if (buttonSpritePos(name, on, &sx, &sy) != 0) {
    logError(2, "no button: %s", name ? name : "");
    return 9;
  }
  // A narrower button shows the middle of the 40 pixel sprite: a width of 30 skips 5 pixels on the
  // left.
  if (width < 40) sx += (40 - width) / 2;
  drawSprite(dc, sx, sy, width, 15, x, y);
  if (rectSlot) rectSlot->set(x, y, width, 15);
  return 0;
}

// The option bar beside the status lines, then the file and filter icons left of it.
void ViewChrome::paintOptionBar(View* view, HDC dc, int w) {
  // charWidth is a divisor below, and a view without a line height has no rows to place the bar
  // on.
  if (view->lineHeight <= 0 || view->charWidth <= 0) return;
  int lineH = view->lineHeight;
  int charW = view->charWidth;
  int cols = w / charW;
  int freeWidth = view->maskFreeWidths[0];
  const char* mask = view->state.findQuery.maskText;
  bool wide = view->isTwoThirdsWide();
  // The flag is static and therefore common to the views. Once a mask with operators has been
  // seen, the place stays reserved after the operators are gone, so the other buttons do not jump
  // while a mask is being typed.
  if (maskHasOperators(mask)) operatorPlaceReserved = true;
  // With no hits, a nonzero searchState leaves the previous value standing, so the buttons that
  // depend on hits do not vanish in the meantime. Only no hits together with searchState 0 clears
  // it.
  if (view->state.hitCount != 0)
    view->searchHadHits = 1;
  else if (view->searchState == 0)
    view->searchHadHits = 0;
  // Top of the last but one text row plus 4 pixels. With textTop 20, 30 rows and a line height of
  // 16 this is 20 + 4 + 28 * 16 = 472, and the second button row starts at 488.
  int firstY = view->textTop + 4 + (view->rows - 2) * lineH;
  int iconX = 0;
  int iconR = 3;
  // Two layouts depend on the free width beside the mask: two rows of 40 pixel buttons from 350
  // pixels, compact ones from 110 pixels and 40 columns. Narrower views get no option buttons.
  if (freeWidth >= 350 && (wide || cols >= 80)) {
    int x = w - 54;
    bool place1 = false;
    if (maskHasSequence(mask)) {
      drawButton(view, "noseq", view->searchSeq == 0, dc, x, firstY, &sequenceButton,
                 40);
      place1 = true;
    } else if (operatorPlaceReserved) {
      place1 = true;
    }
    if (place1) x -= 44;
    bool highOn = view->filterMode(false) == 1 ? view->hitsInFilter != 0 : view->highResultLine != 0;
    // The place is used up whether or not the button is drawn, so the ones further left stay put
    // when hits come and go.
    if (view->searchHadHits)
      drawButton(view, "shigh", highOn, dc, x, firstY, &resultLineButton, 40);
    x -= 44;
    drawButton(view, "clear", false, dc, x, firstY, &clearFindButton, 40);
    x -= 44;
    drawButton(view, "showtab", view->showTabs != 0, dc, x, firstY, &tabsButton, 40);
    x -= 44;
    drawButton(view, "reset", findMaskReset.findMaskAutoReset, dc, x, firstY, &autoResetButton, 40);
    x -= 44;
    drawButton(view, "case", view->state.findQuery.caseSensitive != 0, dc, x, firstY,
               &caseButton, 40);
    if (wide || cols >= 80) {
      x -= 44;
      drawButton(view, "1click", view->oneClickSearch != 0, dc, x, firstY,
                 &searchSettingsButton, 40);
    }
    optionBarLeft = x;
    int secondY = firstY + 16;
    int px = w - 76;
    // Shifts the second row one place to the left when room is kept for the operator button. The
    // button itself is drawn only if this view's mask has operators; otherwise its place stays
    // empty.
    if (operatorPlaceReserved) {
      if (maskHasOperators(mask))
        drawButton(view, "noops", view->allowOps == 0, dc, px, secondY,
                   &operatorsButton, 40);
      px = w - 120;
    }
    if (view->searchHadHits)
      drawButton(view, "rfocus", false, dc, px, secondY, &focusButton, 40);
    px -= 44;
    drawButton(view, "clear", false, dc, px, secondY, &clearPathButton, 40);
    px -= 44;
    drawButton(view, "pathup", false, dc, px, secondY, &pathUpButton, 40);
    px -= 44;
    drawButton(view, "local", false, dc, px, secondY, &setPathButton, 40);
    if (wide || cols >= 80) {
      px -= 44;
      drawButton(view, "ukeys", config.userKeys != 0, dc, px, secondY, &userKeysButton,
                 40);
    }
    iconX = optionBarLeft - 11;
    iconR = firstY + 4;
  } else if (freeWidth >= 110 && cols > 39) {
    int x = w - 6 - 35;
    bool caseOn = view->state.findQuery.caseSensitive != 0;
    drawRecorded(dc, caseOn ? kSkinCompactCaseOn : kSkinCompactCase, x, firstY,
                 &caseButton);
    x -= 35;
    drawRecorded(dc, view->oneClickSearch ? kSkinCompactOneClickOn : kSkinCompactOneClick, x,
                 firstY, &searchSettingsButton);
    // The compact sequence button has no place in the row, so it goes one text line below, between
    // the other two.
    if (maskHasSequence(mask))
      drawRecorded(dc, view->searchSeq ? kSkinCompactSequence : kSkinCompactSequenceOff, w - 57,
                   firstY + lineH, &sequenceButton);
    optionBarLeft = x;
    iconX = x - 5;
    iconR = firstY + 3;
  } else {
    optionBarLeft = 0;
  }
  int x = iconX;
  int r = iconR;
  if (view->hasFilePrefix()) {
    x -= 22;
    drawSprite(dc, view->isFileList() ? kSkinFileListShown : kSkinFileList, x, r - 2);
    fileListButton2.set(x, r - 2, 35, 35);
  }
  x -= 35;
  // Picks one of four pictures 32 rows apart; both conditions give k = 3 and row 428 + 96 = 524.
  // Any nonzero filter mode counts here, while the filter icons of the top bar and the header test
  // for 1.
  int k = (view->filterMode(true) != 0 ? 1 : 0) + (view->autoFilter ? 2 : 0);
  drawSprite(dc, 145, 428 + 32 * k, 35, 24, x - 5, r - 1);
  filterToggleButton.set(x - 5, r - 1, 35, 35);
  optionBarLeft = x - 5;
  x -= 62;
  drawIcon(dc, x, r - 2, view->state.findQuery.maskText[0] ? 58 : 46, &nextButton2, 0);
  drawIcon(dc, x + 23, r - 2, view->state.findQuery.maskText[0] ? 59 : 47,
           &prevButton2, 0);
  x -= 14;
  const char* digits = "--";
  int length = static_cast<int>(std::strlen(digits));
  // Centres short text in the width of three characters: two characters take 18 of 27 pixels, so x
  // moves left by 4.
  if (length < 3) x -= (27 - 9 * length) / 2;
  for (int i = length - 1; i >= 0; --i) {
    char c = digits[i];
    // Any character that is not a digit uses the cell after the nine, at 219 + 120 = 339. The loop
    // runs from the last character to the first because x moves to the left.
    int d = c >= '0' && c <= '9' ? c - '0' : 10;
    drawSprite(dc, 219 + 12 * d, 172, 8, 14, x, r + 5);
    x -= 9;
  }
  statsButton.set(x, r, 30, 24);
  optionBarLeft = x;
}

// Centres the panel by fixed offsets: a view of 800 x 600 puts its corner at 260, 215. The panel
// as a whole is recorded as the open button, with the three boxes in slots of their own.
void ViewChrome::paintIntroPanel(HDC dc, int width, int height) {
  int left = width / 2 - 140;
  int top = height / 2 - 85;
  drawRecorded(dc, kSkinIntroPanel, left, top, &openButton2);
  struct Box {
    const char* label;
    ButtonRect* slot;
    bool ticked;
  } boxes[3] = {{"docx", &officeButton, KNConfig::getBool(ConfId::kLoadOffice)},
                {"text", &plainTextButton, KNConfig::getBool(ConfId::kLoadPlainText)},
                {"...", &loadSettingsButton, false}};
  int y = top + 180 + 32;
  for (int i = 0; i < 3; ++i)
    drawRecorded(dc, boxes[i].ticked ? kSkinTickOn : kSkinTickOff, left + 32 + 74 * i, y,
                 boxes[i].slot);
  // The captions need the menu font.
  HFONT font = fontSet.menufont;
  // Without the font only the captions are missing; the panel and the boxes are already drawn and
  // recorded by now.
  if (!font) return;
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xAA, 0xAA, 0xAA));
  RECT caption = {left + 32, top + 180, left + 238, top + 209};
  DrawTextA(dc, "with contents", -1, &caption, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, RGB(0x66, 0x66, 0x66));
  for (int i = 0; i < 3; ++i) {
    int x = left + 32 + 74 * i;
    RECT label = {x, y, x + 58, y + 31 - 2};
    DrawTextA(dc, boxes[i].label, -1, &label, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Puts the caller's font back, so that the shared menu font does not stay selected in its device
  // context.
  SelectObject(dc, previous);
}

// Fills the top bar's slots, which paintSideBar reads afterwards to decide what it still has to
// show.
void ViewChrome::paintButtonBars(View& view, HDC dc, int width) {
  drawTopBar(&view, dc, width);
  paintOptionBar(&view, dc, width);
}

void ViewChrome::paintSideBar(View& viewRef, HDC dc, int width) {
  View* view = &viewRef;
  bool assist = assistMode();
  bool intro = view->introOnly();
  int lineH = view->lineHeight;
  int top = 38 + (view->headerRowCount() == 2 ? lineH : 0);
  if (assist && !intro) top += 4;
  int sx = width - 15;
  if (view->hasScrollbar() && view->scrollbarLeft > 0) sx = view->scrollbarLeft - 3;
  // Receives top and sx by pointer and may move both, so the offsets that follow must be applied
  // after this call.
  view->bookmarkSession.placeSideBar(*view, &top, &sx);
  sx -= 80;
  if (!intro) {
    int x1 = sx - 17;
    if (!assist && lineH < 22) top -= 10;
    if (assist && lineH > 19) top += lineH / 2;
    bool visible = false;
    // On this scale 0 is opaque and 255 invisible. A permanent bar uses 0 in the active view and
    // 150 in the others.
    int transparency = 255;
    // Near the pointer in the active view only; a permanent bar shows in every view, paler in
    // the inactive ones.
    if (KNConfig::getBool(ConfId::kShowSidebar)) {
      if (KNConfig::getInt(ConfId::kSidebarPermanent) > 0) {
        visible = true;
        transparency = view->active ? 0 : 150;
      } else if (view->active) {
        bool vx = true, vy = true;
        int tx = 255, ty = 255;
        fadeRamp(view->mouseX, x1 - 100, x1, x1 + 113, x1 + 123, &vx, &tx);
        fadeRamp(view->mouseY, top - 10, top, top + 170, top + 230, &vy, &ty);
        // The pointer has to be in range on both axes, and the larger transparency wins, so moving
        // away in either direction fades the bar.
        visible = vx && vy;
        transparency = tx > ty ? tx : ty;
      }
    }
    bool history = KNConfig::historyEnabled();
    // A hidden icon records nothing: the header band or the top bar may have placed the
    // history icons in the same slots.
    auto icon = [&](int x, int y, int index, ButtonRect* slot) -> int {
      // The height is returned even when the icon is not visible. The positions further down, and
      // sideIconsBottom, therefore stay the same whether the bar is shown or faded out.
      const SkinRect* sprite = skinIcon(index);
      if (!sprite) return 0;
      if (visible) drawIconHover(dc, x, y, index, slot, transparency, view->mouseX, view->mouseY);
      return sprite->height;
    };
    if (history) {
      icon(x1 - 4, top + 4, historyCanGoBack(view) ? 56 : 54, &backButton);
      icon(x1 - 4 + 39, top + 4, historyCanGoForward(view) ? 57 : 55, &forwardButton);
    }
    int y = top + 27;
    int ix = x1 + 75;
    int last = y;
    // A negative left means the top bar had no room for its clip button; the icon here then takes
    // the first place in the column and pushes the others down.
    if (clipButton.left < 0) {
      int h = icon(ix, y, 71, &clipButton2);
      last = y + h;
      y += h + 10;
    }
    struct SideIcon {
      int index;
      ButtonRect* slot;
    } icons[] = {{20, &everywhereButton},
                 {19, &upButton},
                 {18, &narrowButton},
                 {21, &fileTopButton},
                 {22, &fileEndButton}};
    for (const SideIcon& s : icons) {
      int h = icon(ix, y, s.index, s.slot);
      // A height of 0 means the skin lacks this icon; the column ends there and the remaining
      // icons are not tried.
      if (h == 0) break;
      last = y + h;
      y += h + 10;
    }
    view->sideIconsBottom = last + 10;
    sx -= 16;
  }
  // Runs for the intro view too, which has no icons above and so starts at top itself. The y
  // returned places the gauge below the last row drawn.
  int y = drawEditButtons(view, dc, sx, intro ? top : top + 24);
  drawNetTextGauge(view, dc, sx, y);
}

// Lays the icons out from left to right, each starting from the right edge that drawIcon recorded
// for the one before. If an icon is not drawn, x stays where it is and the next one closes the
// gap, instead of relying on a slot that may hold an old rectangle.
void ViewChrome::paintHeaderIcons(View& view, HDC dc, bool findActive, int iconHeight, int gap) {
  int x0 = view.textLeft;
  int y0 = view.textTop;
  bool canGoBack = historyCanGoBack(&view);
  bool canGoForward = historyCanGoForward(&view);
  int filterIcon = 62 + (view.filterMode(true) == 1 ? 1 : 0) + (view.autoFilter ? 2 : 0);
  int x = x0;
  if (KNConfig::historyEnabled()) {
    if (drawIcon(dc, x, y0, canGoBack ? 50 : 44, &backButton, iconHeight))
      x = backButton.right + 2 + gap;
    if (drawIcon(dc, x, y0, canGoForward ? 51 : 45, &forwardButton, iconHeight))
      x = forwardButton.right + gap;
  }
  if (drawIcon(dc, x + 1, y0, filterIcon, &filterButton, iconHeight))
    x = filterButton.right + gap;
  if (drawIcon(dc, x, y0, findActive ? 58 : 46, &nextButton, iconHeight))
    x = nextButton.right;
  if (drawIcon(dc, x, y0, findActive ? 59 : 47, &prevButton, iconHeight))
    x = prevButton.right + 1 + gap;
  if (view.hasFilePrefix())
    drawIcon(dc, x + gap + 1, y0, view.isFileList() ? 68 : 67, &fileListButton,
             iconHeight);
}

// Only records the place. paintEventLogIcon draws there later and does nothing while the slot's
// left is negative, so this has to come first.
void ViewChrome::placeEventLogButton(int x, int y) { eventLogButton.set(x, y, 17, 17); }

void ViewChrome::paintEventLogIcon(HDC dc) {
  if (eventLogButton.left < 0) return;
  // A stored snapshot takes precedence over the display mode when the picture is chosen.
  const SkinRect& icon = hasMessageLogSnapshot()    ? kSkinEventLogSnapshot
                         : eventLogDisplay.mode != 0 ? kSkinEventLogShown
                                                     : kSkinEventLog;
  drawSprite(dc, icon, eventLogButton.left, eventLogButton.top);
}

void ViewChrome::paintLineEndButton(HDC dc, int x, int y) {
  drawSprite(dc, kSkinLineEnd, x, y);
  lineEndButton.set(x, y, 14, 12);
  // Copies the rectangle, so it has to follow the set above; a later change to lineEndButton would
  // not reach panelRects.
  panelRects[0] = lineEndButton;
}

void ViewChrome::paintStopShiftButton(HDC dc, int x, int y) {
  drawSprite(dc, kSkinEmptyScreen, x, y);
  stopShiftButton.set(x, y, kSkinEmptyScreen.width, kSkinEmptyScreen.height);
}
