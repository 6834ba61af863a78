// view/src/ViewPaintChrome.cpp - the controls around the text of a view: named buttons from
// the skin sheet, the top button bar, the option bar with the file and filter icons, the side
// bar with the edit buttons, the network-text gauge, the user-control buttons, the intro panel,
// the scrollbar and the overlays (menus, switch panel, hover bar, balloon).
#include "ViewPaintChrome.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "textstore/BusyState.h"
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

namespace {

// A clicked bookmark stays marked this long.
constexpr int64_t kBookmarkFlashMs = 800;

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

// The operator place of the option bar, reserved from the first mask with operators on.
bool operatorPlaceReserved = false;

// What the bookmark panel of the pass left for later: the list toggle when it stood neither
// in the set selector row nor above the rows (drawn after the text rows), and whether the list
// drew rows (the side bar keeps left of a long list only then). One record per view.
struct PanelPass {
  bool togglePending = false;
  int toggleX = 0;
  int toggleY = 0;
  int rowsDrawn = 0;
};
PanelPass panelPasses[kMaxViews];

PanelPass& panelPass(const View* view) {
  int i = view->index >= 0 && view->index < kMaxViews ? view->index : 0;
  return panelPasses[i];
}

bool assistMode() { return KNConfig::getBool(ConfId::kAssist); }

bool maskHasSequence(const char* mask) {
  return std::strchr(mask, '*') != nullptr || std::strstr(mask, " AND ") != nullptr;
}

bool maskHasOperators(const char* mask) {
  return maskHasSequence(mask) || std::strstr(mask, " OR ") || std::strstr(mask, "NOT ");
}

// The height of a skin icon shrunk to numerator / denominator; 0 for a missing icon. The top
// bar draws its icons at their own width and this height.
int scaledIconHeight(int icon, int numerator, int denominator) {
  const SkinRect* sprite = skinIcon(icon);
  return sprite ? sprite->height * numerator / denominator : 0;
}

void drawRecorded(HDC dc, const SkinRect& sprite, int x, int y, ButtonRect* slot) {
  drawSprite(dc, sprite, x, y);
  if (slot) {
    slot->set(x, y, sprite.width, sprite.height);
    slot->setSprite(sprite.x, sprite.y);
  }
}

// The forward and back history icons from right to left, 5 pixels apart, ending at x: the new
// left end. They keep their own width and are drawn at 115/200 of their height.
int drawHistoryIcons(View* view, HDC dc, int x, int y) {
  const SkinRect* forward = skinIcon(45);
  const SkinRect* back = skinIcon(44);
  if (!forward || !back) return x;
  int forwardIcon = historyCanGoForward(view) ? 51 : 45;
  x -= forward->width + 5;
  drawIcon(dc, x, y, forwardIcon, &view->chrome.forwardButton,
           scaledIconHeight(forwardIcon, 115, 200));
  int backIcon = historyCanGoBack(view) ? 50 : 44;
  x -= back->width + 5;
  drawIcon(dc, x, y, backIcon, &view->chrome.backButton, scaledIconHeight(backIcon, 115, 200));
  return x;
}

// The top bar while it is drawn: its layout and the pen position moving leftwards.
struct TopBar {
  View* view = nullptr;
  HDC dc = nullptr;
  int w = 0;                         // width of the view
  bool assist = false;
  bool stacked = false;              // the frame stacks its views
  int x = 0;
  int y = 0;
  int step = 0;                      // distance of the window buttons
};

// The window buttons from the right edge: close, minimize, full screen, tiling, new view,
// frame mode and the view cycle.
void drawWindowButtons(TopBar& bar) {
  View* view = bar.view;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  const int step = bar.step;
  const bool stacked = bar.stacked;
  auto windowButton = [&](int sheetX, int height, ButtonRect* slot, int recordWidth) {
    drawSprite(dc, sheetX, 509, recordWidth > 16 ? 15 : 16, height, x, y);
    slot->set(x, y, recordWidth, height);
  };
  windowButton(486, 14, &view->chrome.closeButton, 16);
  if (!masterFrame.isMaster()) {
    x -= step + 4;
    windowButton(459, 14, &view->chrome.minimizeButton, 16);
  }
  x -= step;
  windowButton(stacked ? 355 : 433, 14, &view->chrome.fullscreenButton, 16);
  if (viewCount == 2 || viewCount == 3) {
    x -= step;
    windowButton(stacked ? 378 : 404, 14, &view->chrome.tilingButton, 16);
  }
  if (viewCount < 3) {
    x -= step;
    windowButton(332, 14, &view->chrome.newViewButton, 16);
  }
  x -= step;
  windowButton(305, 17, &view->chrome.frameModeButton, 16);
  if (viewCount > 1) {
    x -= step - 3;
    drawSprite(dc, stacked ? 278 : 252, 509, 15, 14, x, y);
    view->chrome.cycleButton.set(x, y, 23, 14);
  }
}

// The setup, bookmark list, help, network-text and clipboard buttons; returns the help
// button's x, or -1 when it was not drawn.
int drawUpperButtons(TopBar& bar) {
  View* view = bar.view;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  bool halfWide = view->isHalfWide(false);
  bool bookmarkSet = bookmarkTable.openSet >= 1 || bookmarkTable.loading;
  bool clipOn = config.clip.anyActive();
  if (view->isWide()) {
    x -= 62;
    drawButton(view, "setup", false, dc, x, y, &view->chrome.optionsButton, 40);
    x -= 2;
  }
  bool showbm = false;
  if (halfWide && bookmarkSet &&
      !(!bar.stacked && !view->isWide() && view->gridColumn() == 0)) {
    x -= 48;
    drawButton(view, "showbm", view->showsBookmarkList(), dc, x, y, &view->chrome.bookmarksButton,
               40);
    showbm = true;
  }
  if (!halfWide && view->clientWidth >= 600) {
    x -= 44;
    drawButton(view, "clip", clipOn, dc, x, y, &view->chrome.clipButton, 40);
  }
  int helpX = -1;
  if (halfWide) {
    if (view->isWide() || bar.w >= 640 || !showbm) {
      x -= showbm ? 44 : 48;
      drawButton(view, "help", false, dc, x, y, &view->chrome.helpButton, 40);
      helpX = x;
    }
    if (helpX >= 0 && view->index == 0 && netTextReceiver.enabled()) {
      const NetlogFollow& follow = netTextReceiver.followState;
      const char* net = follow.paused ? "net2" : follow.following ? "net1" : "net0";
      x -= 44;
      drawButton(view, net, false, dc, x, y, &view->chrome.netTextButton, 40);
    }
    if (view->clientWidth >= 600) {
      x -= 44;
      drawButton(view, "clip", clipOn, dc, x, y, &view->chrome.clipButton, 40);
    }
  }
  return helpX;
}

// The postponed or large reload mark at x = at when there is one; true when drawn.
bool drawReloadMark(TopBar& bar, int at) {
  View* view = bar.view;
  if (view->reloadSkipped) {
    drawButton(view, "breload", false, bar.dc, at, bar.y, &view->chrome.postponedReloadButton, 40);
    return true;
  }
  if (view->skippedReloads > 0) {
    drawButton(view, "lreload", false, bar.dc, at, bar.y, &view->chrome.largeReloadButton, 40);
    return true;
  }
  return false;
}

// The lower buttons of a view that is not wide: open, the reload mark (in the help button's
// place when there is one) and the history icons.
void drawNarrowViewButtons(TopBar& bar, int helpX) {
  View* view = bar.view;
  int& x = bar.x;
  x -= 44;
  drawButton(view, "open", false, bar.dc, x, bar.y, &view->chrome.openButton, 40);
  if (helpX >= 0 && (view->reloadSkipped || view->skippedReloads > 0)) {
    view->chrome.helpButton.hide();
    drawReloadMark(bar, helpX);
  } else {
    int at = x - 44;
    if (drawReloadMark(bar, at)) x = at;
  }
  if (!bar.assist && !KNConfig::getBool(ConfId::kShowSidebar) && KNConfig::historyEnabled())
    x = drawHistoryIcons(view, bar.dc, x, bar.y + 1) - 5;
}

// The lower buttons of a wide view: assist, reload, the load filter gauge, open, the filter
// icon and the history icons.
void drawWideViewButtons(TopBar& bar) {
  View* view = bar.view;
  HDC dc = bar.dc;
  int& x = bar.x;
  const int y = bar.y;
  const bool assist = bar.assist;
  x -= 44;
  drawButton(view, "assist", assist, dc, x, y, &view->chrome.assistButton, 40);
  x -= 44;
  bool autoReload = KNConfig::getBool(ConfId::kAutoReload);
  drawButton(view, autoReload ? "areload" : "reload", false, dc, x, y, &view->chrome.reloadButton,
             40);
  if (drawReloadMark(bar, x - 44)) x -= 44;
  int n = (KNConfig::getBool(ConfId::kLoadOffice) ? 1 : 0) +
          2 * (KNConfig::getBool(ConfId::kLoadPlainText) ? 1 : 0) +
          4 * (KNConfig::getBool(ConfId::kLoadSub) ? 1 : 0) +
          8 * (KNConfig::getBool(ConfId::kUseFileMask) && KNConfig::getString(ConfId::kFileMask)[0]
                   ? 1
                   : 0);
  x -= 34;
  drawSprite(dc, 69, loadGaugeRow(n), 30, 15, x, y);
  view->chrome.loadFilterButton.set(x, y, 30, 15);
  x -= 42;
  drawButton(view, "open", false, dc, x, y, &view->chrome.openButton, 40);
  if (!assist) {
    int filterIcon = 62 + (view->filterMode(true) == 1 ? 1 : 0) + (view->autoFilter ? 2 : 0);
    if (const SkinRect* icon = skinIcon(filterIcon)) {
      x -= icon->width + 5;
      drawIcon(dc, x, y, filterIcon, &view->chrome.filterButton,
               scaledIconHeight(filterIcon, 130, 200));
    }
    if (!KNConfig::getBool(ConfId::kShowSidebar) && KNConfig::historyEnabled())
      x = drawHistoryIcons(view, dc, x, y);
    x -= 5;
  }
}

// The top button bar: window buttons and named buttons from the right edge leftwards.
void drawTopBar(View* view, HDC dc, int w) {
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
  if (!assist) {
    if (w < 450) shrink = 5;
  } else {
    if (w < 400) narrow = true;
    if (w < 320) shrink = 5;
  }
  if (narrow) bar.y = 7;
  bar.step = 26 - shrink;
  drawWindowButtons(bar);
  view->chrome.buttonBarLeft = bar.x;

  int helpX = drawUpperButtons(bar);
  int upperLeft = bar.x;
  bool restarted = false;
  if (!view->isWide()) {
    if (narrow) {
      bar.x = w - 7;
      bar.y += 16;
      restarted = true;
    }
    drawNarrowViewButtons(bar, helpX);
  } else {
    drawWideViewButtons(bar);
  }
  view->chrome.buttonBarLeft = restarted ? upperLeft : bar.x;
}

// The option bar beside the status lines, then the file and filter icons left of it.
void drawOptionBar(View* view, HDC dc, int w) {
  if (view->lineHeight <= 0 || view->charWidth <= 0) return;
  int lineH = view->lineHeight;
  int charW = view->charWidth;
  int cols = w / charW;
  int freeWidth = view->maskFreeWidths[0];
  const char* mask = view->state.findQuery.maskText;
  bool wide = view->isTwoThirdsWide();
  if (maskHasOperators(mask)) operatorPlaceReserved = true;
  if (view->state.hitCount != 0)
    view->searchHadHits = 1;
  else if (view->searchState == 0)
    view->searchHadHits = 0;
  int firstY = view->textTop + 4 + (view->rows - 2) * lineH;
  int iconX = 0;
  int iconR = 3;
  if (freeWidth >= 350 && (wide || cols >= 80)) {
    int x = w - 54;
    bool place1 = false;
    if (maskHasSequence(mask)) {
      drawButton(view, "noseq", view->searchSeq == 0, dc, x, firstY, &view->chrome.sequenceButton,
                 40);
      place1 = true;
    } else if (operatorPlaceReserved) {
      place1 = true;
    }
    if (place1) x -= 44;
    bool highOn = view->filterMode(false) == 1 ? view->hitsInFilter != 0 : view->highResultLine != 0;
    if (view->searchHadHits)
      drawButton(view, "shigh", highOn, dc, x, firstY, &view->chrome.resultLineButton, 40);
    x -= 44;
    drawButton(view, "clear", false, dc, x, firstY, &view->chrome.clearFindButton, 40);
    x -= 44;
    drawButton(view, "showtab", view->showTabs != 0, dc, x, firstY, &view->chrome.tabsButton, 40);
    x -= 44;
    drawButton(view, "reset", findMaskAutoReset, dc, x, firstY, &view->chrome.autoResetButton, 40);
    x -= 44;
    drawButton(view, "case", view->state.findQuery.caseSensitive != 0, dc, x, firstY,
               &view->chrome.caseButton, 40);
    if (wide || cols >= 80) {
      x -= 44;
      drawButton(view, "1click", view->oneClickSearch != 0, dc, x, firstY,
                 &view->chrome.searchSettingsButton, 40);
    }
    view->chrome.optionBarLeft = x;
    int secondY = firstY + 16;
    int px = w - 76;
    if (operatorPlaceReserved) {
      if (maskHasOperators(mask))
        drawButton(view, "noops", view->allowOps == 0, dc, px, secondY,
                   &view->chrome.operatorsButton, 40);
      px = w - 120;
    }
    if (view->searchHadHits)
      drawButton(view, "rfocus", false, dc, px, secondY, &view->chrome.focusButton, 40);
    px -= 44;
    drawButton(view, "clear", false, dc, px, secondY, &view->chrome.clearPathButton, 40);
    px -= 44;
    drawButton(view, "pathup", false, dc, px, secondY, &view->chrome.pathUpButton, 40);
    px -= 44;
    drawButton(view, "local", false, dc, px, secondY, &view->chrome.setPathButton, 40);
    if (wide || cols >= 80) {
      px -= 44;
      drawButton(view, "ukeys", config.userKeys != 0, dc, px, secondY, &view->chrome.userKeysButton,
                 40);
    }
    iconX = view->chrome.optionBarLeft - 11;
    iconR = firstY + 4;
  } else if (freeWidth >= 110 && cols > 39) {
    int x = w - 6 - 35;
    bool caseOn = view->state.findQuery.caseSensitive != 0;
    drawRecorded(dc, caseOn ? kSkinCompactCaseOn : kSkinCompactCase, x, firstY,
                 &view->chrome.caseButton);
    x -= 35;
    drawRecorded(dc, view->oneClickSearch ? kSkinCompactOneClickOn : kSkinCompactOneClick, x,
                 firstY, &view->chrome.searchSettingsButton);
    if (maskHasSequence(mask))
      drawRecorded(dc, view->searchSeq ? kSkinCompactSequence : kSkinCompactSequenceOff, w - 57,
                   firstY + lineH, &view->chrome.sequenceButton);
    view->chrome.optionBarLeft = x;
    iconX = x - 5;
    iconR = firstY + 3;
  } else {
    view->chrome.optionBarLeft = 0;
  }
  int x = iconX;
  int r = iconR;
  if (view->hasFilePrefix()) {
    x -= 22;
    drawSprite(dc, view->isFileList() ? kSkinFileListShown : kSkinFileList, x, r - 2);
    view->chrome.fileListButton2.set(x, r - 2, 35, 35);
  }
  x -= 35;
  int k = (view->filterMode(true) != 0 ? 1 : 0) + (view->autoFilter ? 2 : 0);
  drawSprite(dc, 145, 428 + 32 * k, 35, 24, x - 5, r - 1);
  view->chrome.filterToggleButton.set(x - 5, r - 1, 35, 35);
  view->chrome.optionBarLeft = x - 5;
  x -= 62;
  drawIcon(dc, x, r - 2, view->state.findQuery.maskText[0] ? 58 : 46, &view->chrome.nextButton2, 0);
  drawIcon(dc, x + 23, r - 2, view->state.findQuery.maskText[0] ? 59 : 47,
           &view->chrome.prevButton2, 0);
  x -= 14;
  const char* digits = "--";
  int length = static_cast<int>(std::strlen(digits));
  if (length < 3) x -= (27 - 9 * length) / 2;
  for (int i = length - 1; i >= 0; --i) {
    char c = digits[i];
    int d = c >= '0' && c <= '9' ? c - '0' : 10;
    drawSprite(dc, 219 + 12 * d, 172, 8, 14, x, r + 5);
    x -= 9;
  }
  view->chrome.statsButton.set(x, r, 30, 24);
  view->chrome.optionBarLeft = x;
}

// The view edits a text with unsaved changes: its own edit buffer is marked modified.
bool editsModifiedText(const View* view) {
  const EditBuffer* buffer =
      view->editSession.editor ? view->editSession.editor->buffer() : nullptr;
  return buffer && buffer->modified;
}

// The edit buttons below the side bar; y is their first row. The y below the last row drawn.
int drawEditButtons(View* view, HDC dc, int sx, int y) {
  HFONT font = activeBookFont();
  int rowH = view->bookFontMetrics[0].height > 0 ? view->bookFontMetrics[0].height : 12;
  int edited = view->store ? view->store->countEdited() : 0;
  bool editing = view->isEditing();
  char caption[64] = {};
  if (editsModifiedText(view)) {
    drawRecorded(dc, kSkinSave, sx, y, &view->chrome.saveButton);
    drawRecorded(dc, kSkinRevert, sx + 40, y, &view->chrome.revertButton);
  } else if (view->active && edited > 0) {
    drawRecorded(dc, edited == 1 ? kSkinSave : kSkinSaveAll, sx, y, &view->chrome.saveAllButton);
    drawRecorded(dc, edited == 1 ? kSkinRevert : kSkinDropAll, sx + 40, y,
                 &view->chrome.dropAllButton);
  }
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
  if (!editing && edited > 0) {
    drawRecorded(dc, kSkinReedit, edited == 1 ? sx + 25 : sx, y, &view->chrome.reeditFirstButton);
    reedit = edited != 1;
    row = true;
  } else if (editing && edited > 1) {
    drawRecorded(dc, kSkinReedit, sx, y, &view->chrome.reeditNextButton);
    reedit = true;
    row = true;
  }
  if (editing) {
    drawRecorded(dc, kSkinStopEdit, reedit ? sx + 40 : sx + 25, y, &view->chrome.stopEditButton);
    row = true;
  }
  int below = row ? y + kSkinReedit.height : y;
  if (view->isMonitoring()) {
    int monitorY = y + kSkinReedit.height + 4;
    drawRecorded(dc, kSkinStopMonitor, sx + 20, monitorY, &view->chrome.stopMonitorButton);
    below = monitorY + kSkinStopMonitor.height;
  }
  return below;
}

// The network-text gauge of the first view when the top bar has no network-text button, below
// the edit buttons: it fades out over the 2 s after the last network text came in.
void drawNetTextGauge(View* view, HDC dc, int sx, int y) {
  if (view->index != 0 || view->chrome.netTextButton.left >= 0 || !netTextReceiver.enabled())
    return;
  const NetlogFollow& follow = netTextReceiver.followState;
  const SkinRect& gauge = follow.paused      ? kSkinNetGaugePaused
                          : follow.following ? kSkinNetGaugeFollow
                                             : kSkinNetGauge;
  int64_t transparency = 224 * netTextReceiver.msSinceInput() / 2000;
  if (transparency > 224) transparency = 224;
  if (transparency < 0) transparency = 0;
  int x = sx + 22;
  skinBitmap.blendTo(dc, x, y + 6, gauge.width, gauge.height, gauge.x, gauge.y, gauge.width,
                     gauge.height, static_cast<int>(transparency));
  view->chrome.netTextButton.set(x, y + 6, gauge.width, gauge.height);
}

}  // namespace

void editButtonsCaption(View* view, char* caption, size_t size) {
  if (size == 0) return;
  caption[0] = 0;
  if (editsModifiedText(view)) {
    copyString(caption, "1 file", size);
    return;
  }
  int edited = view->store ? view->store->countEdited() : 0;
  if (edited > 0 && view->active) {
    if (traceMode)
      std::snprintf(caption, size, "%ld chg, %ld edit", static_cast<long>(edited),
                    static_cast<long>(editBufferCount()));
    else
      std::snprintf(caption, size, "%ld file%s", static_cast<long>(edited), edited >= 2 ? "s" : "");
  }
}

bool historyCanGoBack(View* view) { return view->filterMode(false) != 0 || view->canStepBack(); }

bool historyCanGoForward(View* view) { return view->canStepForward(); }

int loadGaugeRow(int n) {
  int tenths = n * 1595;  // n x 15.95 in hundredths
  int y = tenths / 100 + 273;
  if ((tenths % 100) / 10 >= 5) ++y;
  if (n > 7 && n != 10) ++y;
  return y;
}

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
  if (buttonSpritePos(name, on, &sx, &sy) != 0) {
    logError(2, "no button: %s", name ? name : "");
    return 9;
  }
  if (width < 40) sx += (40 - width) / 2;
  drawSprite(dc, sx, sy, width, 15, x, y);
  if (rectSlot) rectSlot->set(x, y, width, 15);
  return 0;
}

namespace {

// The bookmark panel while it is drawn: its columns, the next top and the list toggle.
struct Panel {
  View* view = nullptr;
  HDC dc = nullptr;
  int height = 0;                    // height of the view
  bool wide = false;
  bool assist = false;
  int bx = 0;                        // right edge of the list text
  int textX = 0;                     // left edge of the list text
  int top = 0;                       // top of what comes next
  const SkinRect* toggle = nullptr;  // the list toggle's sprite
  bool toggleDrawn = false;
  bool toggleAllowed = false;
};

// What every bookmark row of one pass is compared and shown with.
struct RowLook {
  bool findActive = false;           // the find mask is long enough to mark rows
  bool pathActive = false;           // the path mask is, and no load is running
  COLORREF plain = kBlack;
};

// The row of set boxes with the list toggle and the empty-sets button, above the list.
void drawSetSelector(Panel& p) {
  View* view = p.view;
  HDC dc = p.dc;
  int bx = p.bx;
  int top = p.top;
  if (p.toggleAllowed) {
    drawRecorded(dc, *p.toggle, bx + 24, top - 2, &view->chrome.bookmarkScrollButton);
    p.toggleDrawn = true;
  }
  drawRecorded(dc, kSkinEmptySets, bx + 4, top, &view->chrome.emptySetsButton);
  int x = bx - 21;
  uint32_t shown = shownSetsMask();
  int boxes = 0;
  for (int n = 9; n >= 1; --n) {
    int s = n - 1;
    if (!((shown >> s) & 1)) continue;
    bool open = bookmarkTable.openSet == n;
    skinBitmap.blendTo(dc, x, top, 21, 12, 318 + s * 182 / 9, open ? 490 : 478, 21, 12, 0);
    x -= 21;
    ++boxes;
  }
  int left = x + 21;
  view->chrome.setSelectorButton.set(left, top, 21 * boxes, 12);
  view->bookmarkSession.bookmarkBar.tabsLeft = left;
  view->bookmarkSession.bookmarkBar.tabsTop = top;
  view->bookmarkSession.bookmarkBar.shownSets = shown;
}

// The colours of one bookmark row: lost, selected or just clicked, matching the find mask
// (its remark or its line) or the path mask (its text's name).
void bookmarkRowColours(View* view, const ViewState& b, int entry, const RowLook& look,
                        COLORREF* foreground, COLORREF* background) {
  bool findMatch = false;
  if (look.findActive) {
    findMatch = view->matchLine(b.clipText, 0, &view->state.findQuery, &view->foldTables[0],
                                nullptr, nullptr, 0);
    if (!findMatch && !b.rem) {
      int length = 0;
      const char* line = view->rawLineText(b.spotline, &length, true);
      findMatch = view->matchLine(line, 0, &view->state.findQuery, &view->foldTables[0],
                                  nullptr, nullptr, 0);
    }
  }
  bool pathMatch = false;
  if (look.pathActive && !b.rem) {
    int32_t header = 0;
    const char* name = getbmsub(view, const_cast<ViewState*>(&b), &header);
    pathMatch = name && view->matchLine(name, 0, &view->pathQuery, &view->foldTables[1],
                                        nullptr, nullptr, 0);
  }
  COLORREF fore = look.plain;
  COLORREF back = kWhite;
  if (b.lost) {
    fore = RGB(0xFF, 0x50, 0x50);
  } else if (entry == bookmarkTable.selected || entry == bookmarkTable.lastClicked) {
    fore = findMatch ? RGB(0x00, 0x00, 0xFF) : RGB(0x60, 0x60, 0x90);
    back = RGB(0xE0, 0xF0, 0xFF);
  } else if (findMatch) {
    fore = RGB(0x00, 0x00, 0xFF);
    back = RGB(0xEE, 0xEE, 0xEE);
  } else if (pathMatch) {
    fore = RGB(0xDD, 0x00, 0xDD);
    back = RGB(0xF5, 0xF5, 0xF5);
  }
  *foreground = fore;
  *background = back;
}

// One bookmark row at rowTop: its text unless it is a blank remark, and in a wide view its
// context mark and handle.
void drawBookmarkRow(const Panel& p, const ViewState& b, int rowTop, int rowH, COLORREF fore,
                     COLORREF back) {
  HDC dc = p.dc;
  int bx = p.bx;
  char text[64];
  std::snprintf(text, sizeof text, "%-50.50s", b.clipText);
  bool blankRemark = b.rem && std::strspn(b.clipText, " ") == std::strlen(b.clipText);
  if (!blankRemark) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    RECT row = {p.textX, rowTop, bx, rowTop + 2 * rowH};
    DrawTextA(dc, text, -1, &row, DT_SINGLELINE | DT_NOPREFIX);
  }
  if (p.wide) {
    if (isControlEntry(b))
      drawSprite(dc, kSkinBookmarkUserControl, bx + 6, rowTop + 3);
    else
      drawSprite(dc, b.hasActiveSearch() ? kSkinBookmarkContext : kSkinBookmarkNoContext,
                 bx + 4, rowTop + 3);
    drawSprite(dc, kSkinBookmarkHandle, bx + 22, rowTop + 3);
  }
}

// The script-call and remark adders below the drawn rows (or at firstTop); the panel then
// ends below them.
void drawBookmarkAdders(const Panel& p, int firstTop, int drawn, int bottom) {
  View* view = p.view;
  int bx = p.bx;
  int y = drawn > 0 ? bottom + 3 : firstTop;
  int x = bx - 4;
  if (!p.wide) x = view->hasScrollbar() ? bx - 23 - 17 : bx - 23;
  drawRecorded(p.dc, kSkinAddScriptCall, x, y, &view->chrome.addScriptCallButton);
  // The remark adder keeps a 19 pixel gap: placed only 19 pixels left of the script-call
  // adder it would cover most of that 27 pixel sprite and take its clicks.
  drawRecorded(p.dc, kSkinAddRemark, x - 19 - kSkinAddRemark.width, y,
               &view->chrome.addRemarkButton);
  // The panel ends below the two buttons.
  bottom = y + 19;
  view->bookmarkSession.bookmarkBar.lowerLimit = bottom;
  view->bookmarkSession.bookmarkListRect.bottom = bottom;
}

// The list of bookmarks from the view's scroll position down to the panel's limit, with the
// toggle above it when not drawn yet and the adders below it.
void drawBookmarkList(Panel& p, PanelPass& pass, HFONT font, int rowH) {
  View* view = p.view;
  HDC dc = p.dc;
  const bool wide = p.wide;
  const int bx = p.bx;
  const int textX = p.textX;
  int lineH = view->lineHeight;
  int firstTop = p.top;
  int bottom = p.top;
  int drawn = 0;
  bool reachedEnd = false;
  if (!p.toggleDrawn && p.toggleAllowed) {
    drawRecorded(dc, *p.toggle, bx - 14, p.assist ? p.top - 16 : p.top - 8,
                 &view->chrome.bookmarkScrollButton);
    p.toggleDrawn = true;
    p.top += 8;
    firstTop = bottom = p.top;
  }
  view->bookmarkSession.bookmarkBar.left = textX;
  view->bookmarkSession.bookmarkBar.right = bx;
  view->bookmarkSession.bookmarkBar.top = firstTop;
  view->bookmarkSession.bookmarkBar.rowHeight = rowH;
  view->bookmarkSession.bookmarkBar.firstShown = view->bookmarkSession.bookmarkScroll;
  HGDIOBJ previous = SelectObject(dc, font);
  int limit = p.height - 3 * lineH - 28 - rowH;
  int entry = view->bookmarkSession.bookmarkScroll < 0 ? 0 : view->bookmarkSession.bookmarkScroll;
  int lastTop = firstTop;
  int64_t now = getTickMs();
  if (bookmarkTable.lastClicked >= 0 && now - bookmarkTable.lastClickTick >= kBookmarkFlashMs)
    bookmarkTable.lastClicked = -1;
  RowLook look;
  look.findActive = std::strlen(view->state.findQuery.maskText) > 2;
  look.pathActive = busyKind == 0 && std::strlen(view->state.pathMask) > 2;
  look.plain = (serviceSettings.fontSwitches.bookFontSize & 1) ? RGB(0x90, 0x90, 0x90) : kBlack;
  for (; entry < BookmarkTable::kListed; ++entry) {
    const ViewState& b = bookmarkTable.entries[entry];
    if (!b.valid) {
      reachedEnd = true;
      break;
    }
    int rowTop = firstTop + (entry - view->bookmarkSession.bookmarkScroll) * rowH;
    if (rowTop > limit) break;
    COLORREF fore = look.plain;
    COLORREF back = kWhite;
    bookmarkRowColours(view, b, entry, look, &fore, &back);
    drawBookmarkRow(p, b, rowTop, rowH, fore, back);
    bottom = rowTop + rowH;
    lastTop = rowTop;
    ++drawn;
  }
  // All entries in use and drawn: the list reached its end as well.
  if (entry >= BookmarkTable::kListed) reachedEnd = true;
  SelectObject(dc, previous);
  pass.rowsDrawn = drawn;
  if (wide && drawn > 0) {
    view->chrome.bookmarkContextButton.set(bx, firstTop, 18, lastTop + 11 - firstTop);
    view->chrome.scriptCallButton.set(textX, firstTop, bx - textX, lastTop + 11 - firstTop);
  }
  view->bookmarkSession.bookmarkBar.lowerLimit = bottom;
  view->bookmarkSession.bookmarkListRect = {textX, firstTop, bx, bottom};
  int entries = listedBookmarkCount();
  if ((reachedEnd && drawn > 0) || (entries < 4 && view->index == 0))
    drawBookmarkAdders(p, firstTop, drawn, bottom);
}

// Not drawn with the selector row or the rows: it comes after the text rows, unless the user
// hid the list.
void deferBookmarkToggle(const Panel& p, PanelPass& pass) {
  View* view = p.view;
  if (!p.toggleDrawn && p.toggleAllowed && view->bookmarkListMode() != 0 &&
      bookmarkListVisibility.hidden != 1) {
    pass.togglePending = true;
    if (!p.wide || view->bookmarkSession.bookmarkScroll != 0) {
      pass.toggleX = p.bx - 14;
      pass.toggleY = p.assist ? p.top - 16 : p.top - 8;
    } else {
      pass.toggleX = p.bx + 24;
      pass.toggleY = p.assist ? p.top - 16 : p.top - 2;
    }
  }
}

}  // namespace

void drawBookmarkPanel(View* view, HDC dc, int width, int height) {
  PanelPass& pass = panelPass(view);
  pass = PanelPass{};
  if (!KNConfig::getString(ConfId::kBookmarkDir)[0]) return;
  Panel p;
  p.view = view;
  p.dc = dc;
  p.height = height;
  bool wide = view->isTwoThirdsWide();
  bool assist = assistMode();
  bool stacked = masterFrame.stacked != 0;
  bool listShown = view->showsBookmarkList();
  p.wide = wide;
  p.assist = assist;
  p.bx = wide ? width - 78 : width - 18;
  int panelWidth = wide ? bookmarkColumnWide : bookmarkColumnNarrow;
  p.textX = p.bx - panelWidth;
  p.top = assist ? 40 : 34;
  bool assistCounts = assist && !(stacked && listShown);
  p.toggle =
      KNConfig::getBool(ConfId::kScrollNoBook) ? &kSkinBookmarkScrollHide : &kSkinBookmarkScroll;
  p.toggleAllowed = !(stacked && view->index != 0);
  view->bookmarkSession.bookmarkBar.tabsLeft = view->bookmarkSession.bookmarkBar.tabsTop = 0;
  if (wide && view->bookmarkSession.bookmarkScroll == 0 && (listShown || bookmarkTable.loading)) {
    drawSetSelector(p);
    p.top += 14;
  } else if (assistCounts) {
    p.top += 14;
  }
  HFONT font = activeBookFont();
  int rowH = view->bookFontMetrics[0].height;
  if (listShown && font && rowH > 0) drawBookmarkList(p, pass, font, rowH);
  deferBookmarkToggle(p, pass);
}

void drawDeferredBookmarkToggle(View* view, HDC dc) {
  PanelPass& pass = panelPass(view);
  if (!pass.togglePending) return;
  pass.togglePending = false;
  const SkinRect& toggle =
      KNConfig::getBool(ConfId::kScrollNoBook) ? kSkinBookmarkScrollHide : kSkinBookmarkScroll;
  drawRecorded(dc, toggle, pass.toggleX, pass.toggleY, &view->chrome.bookmarkScrollButton);
}

void drawIntroPanel(View* view, HDC dc, int width, int height) {
  int left = width / 2 - 140;
  int top = height / 2 - 85;
  drawRecorded(dc, kSkinIntroPanel, left, top, &view->chrome.openButton2);
  struct Box {
    const char* label;
    ButtonRect* slot;
    bool ticked;
  } boxes[3] = {{"docx", &view->chrome.officeButton, KNConfig::getBool(ConfId::kLoadOffice)},
                {"text", &view->chrome.plainTextButton, KNConfig::getBool(ConfId::kLoadPlainText)},
                {"...", &view->chrome.loadSettingsButton, false}};
  int y = top + 180 + 32;
  for (int i = 0; i < 3; ++i)
    drawRecorded(dc, boxes[i].ticked ? kSkinTickOn : kSkinTickOff, left + 32 + 74 * i, y,
                 boxes[i].slot);
  // The captions need the menu font.
  HFONT font = fontSet.menufont;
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
  SelectObject(dc, previous);
}

void drawButtonBars(View* view, HDC dc, int width, int height) {
  (void)height;
  drawTopBar(view, dc, width);
  drawOptionBar(view, dc, width);
}

void drawSideBar(View* view, HDC dc, int width, int height) {
  (void)height;
  bool assist = assistMode();
  bool intro = view->introOnly();
  int lineH = view->lineHeight;
  int top = 38 + (view->headerRowCount() == 2 ? lineH : 0);
  if (assist && !intro) top += 4;
  int sx = width - 15;
  if (view->hasScrollbar() && view->scrollbarLeft > 0) sx = view->scrollbarLeft - 3;
  view->bookmarkSession.sidebarBesideBookmarks = 0;
  int entries = listedBookmarkCount();
  if (bookmarkListVisibility.hidden == 2 && entries >= 0 && entries < 4 &&
      view->bookFontMetrics[0].height > 0) {
    // The list hidden while the text moves comes back at the pointer: the bar stays below
    // where it stands. Its row top is the panel's without the set selector row, which the 14
    // pixels of assistance mode (or, when that does not count, the 14 added here) stand for.
    top = (assist ? 40 : 34) + 14 + 38 + entries * view->bookFontMetrics[0].height;
    view->bookmarkSession.sidebarBesideBookmarks = 1;
  } else if (view->showsBookmarkList() && view->bookmarkSession.bookmarkBar.rowHeight > 0) {
    if (entries < 4) {
      top = view->bookmarkSession.bookmarkBar.top + 38 +
            entries * view->bookmarkSession.bookmarkBar.rowHeight;
      view->bookmarkSession.sidebarBesideBookmarks = 1;
    } else if (panelPass(view).rowsDrawn > 0) {
      int p = view->bookmarkSession.bookmarkBar.left;
      if (view->bookmarkSession.bookmarkBar.tabsLeft > 0 &&
          view->bookmarkSession.bookmarkBar.tabsLeft < p)
        p = view->bookmarkSession.bookmarkBar.tabsLeft;
      if (p < sx + 10) sx = p - 10;
    }
  }
  sx -= 80;
  if (!intro) {
    int x1 = sx - 17;
    if (!assist && lineH < 22) top -= 10;
    if (assist && lineH > 19) top += lineH / 2;
    bool visible = false;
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
        visible = vx && vy;
        transparency = tx > ty ? tx : ty;
      }
    }
    bool history = KNConfig::historyEnabled();
    // A hidden icon records nothing: the header band or the top bar may have placed the
    // history icons in the same slots.
    auto icon = [&](int x, int y, int index, ButtonRect* slot) -> int {
      const SkinRect* sprite = skinIcon(index);
      if (!sprite) return 0;
      if (visible) drawIconHover(dc, x, y, index, slot, transparency, view->mouseX, view->mouseY);
      return sprite->height;
    };
    if (history) {
      icon(x1 - 4, top + 4, historyCanGoBack(view) ? 56 : 54, &view->chrome.backButton);
      icon(x1 - 4 + 39, top + 4, historyCanGoForward(view) ? 57 : 55, &view->chrome.forwardButton);
    }
    int y = top + 27;
    int ix = x1 + 75;
    int last = y;
    if (view->chrome.clipButton.left < 0) {
      int h = icon(ix, y, 71, &view->chrome.clipButton2);
      last = y + h;
      y += h + 10;
    }
    struct SideIcon {
      int index;
      ButtonRect* slot;
    } icons[] = {{20, &view->chrome.everywhereButton},
                 {19, &view->chrome.upButton},
                 {18, &view->chrome.narrowButton},
                 {21, &view->chrome.fileTopButton},
                 {22, &view->chrome.fileEndButton}};
    for (const SideIcon& s : icons) {
      int h = icon(ix, y, s.index, s.slot);
      if (h == 0) break;
      last = y + h;
      y += h + 10;
    }
    view->sideIconsBottom = last + 10;
    sx -= 16;
  }
  int y = drawEditButtons(view, dc, sx, intro ? top : top + 24);
  drawNetTextGauge(view, dc, sx, y);
}

void View::drawScrollbar(HDC dc, int height) {
  if (lineHeight <= 0 || !hasScrollbar()) return;
  int a = (KNConfig::getBool(ConfId::kUseContext) ? 1 : 0) +
          (assistMode() ? headerRowCount() : 0);
  int top = a * lineHeight + 25;
  int end = height - 3 * lineHeight - 28;
  int x = clientWidth - 34;
  scrollbarLeft = x;
  scrollbarTop = top + 12;
  scrollbarBottom = end + 2;
  auto blend = [&](const SkinRect& sprite, int sy, int h, int atY) {
    skinBitmap.blendTo(dc, x, atY, sprite.width, h, sprite.x, sy, sprite.width, h, 128);
  };
  blend(kSkinScrollTop, kSkinScrollTop.y, kSkinScrollTop.height, top);
  int y = top + 20;
  while (y < end - 90) {
    blend(kSkinScrollMiddle, kSkinScrollMiddle.y, 90, y);
    y += 90;
  }
  if (end > y) blend(kSkinScrollMiddle, kSkinScrollMiddle.y, end - y, y);
  blend(kSkinScrollBottom, kSkinScrollBottom.y, kSkinScrollBottom.height, end);
  int range = scrollbarBottom - scrollbarTop - 15;
  int64_t lines = lineCount(0) - (rows - 10);
  if (lines < 1) lines = 1;
  int64_t position = state.topline < lines ? state.topline : lines;
  int thumbY = scrollbarTop + static_cast<int>(position * range / lines);
  const SkinRect& thumb = press.scrollbarDrag ? kSkinScrollThumbDragged : kSkinScrollThumb;
  skinBitmap.blendTo(dc, x, thumbY, thumb.width, thumb.height, thumb.x, thumb.y, thumb.width,
                     thumb.height, 128);
  scrollbarThumb.set(x, thumbY, thumb.width, thumb.height);
}
