// view/MasterFrame.cpp - the frame record: area and layout parsing, tiling by weight, the view
// list's insertion and removal, the frame window and its messages, and dialog centring.
#include "view/MasterFrame.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "resources/CommandIds.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/MonitorList.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/WindowClasses.h"
#include "view/InputState.h"
#include "view/ViewGeometry.h"

// Tiles the views of the program over one rectangle and keeps the windows in step with it. An area
// text passes through a parser to setArea, which clamps it to the desktop size measured earlier by
// defaultLayout. Tiling takes two steps in fixed order: computeShares turns the view weights into
// relative shares, then placeViews scales these to pixels, so a changed view list needs both. In
// master mode the views are children of one frame window and fill its client area; otherwise they
// are separate windows laid over x, y, w and h. The methods share viewList and viewCount, whose
// used entries lie without gaps from index 0.
MasterFrame masterFrame;

FrameLayout frameLayout;

namespace {

constexpr int64_t kWhole = 100000;     // relative coordinates cover 0..100,000
constexpr int kInsertSite = 2154600;   // site number of the view allocation report

int32_t atMost(int32_t value, int32_t limit) { return value > limit ? limit : value; }
int32_t atLeast(int32_t value, int32_t limit) { return value < limit ? limit : value; }

// Reads the numbers of a ':'-separated list into values (at most max): the count read.
int readNumbers(const char** cursor, int32_t* values, int max) {
  const char* p = *cursor;
  int count = 0;
  while (count < max) {
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, so an empty text or a trailing ':' ends the
    // list without counting a value.
    if (end == p) break;
    values[count++] = static_cast<int32_t>(value);
    p = end;
    // The cursor stays on the first character that is not a ':', which lets parseSpace look for
    // its '@'. For "10:20@2" the count is 2 and the cursor is left on '@'.
    if (*p != ':') break;
    ++p;
  }
  *cursor = p;
  return count;
}

// Shows a box through the controls' message box (logged while none is installed).
int showBox(const char* text, const char* caption) {
  return engineNotifications.messageBox(text, caption, MB_OK);
}

// Removes the view at the index from the list (the object stays).
void removeFromList(int index) {
  // The views behind the gap move down one place and fall back to the neutral weight 1000; those
  // before it keep theirs.
  for (int i = index; i + 1 < viewCount; ++i) {
    viewList[i] = viewList[i + 1];
    viewList[i]->index = i;
    viewList[i]->weight = 1000;
  }
  --viewCount;
  // The loops over the list stop at a null entry as well as at viewCount, so the freed last slot
  // is cleared.
  viewList[viewCount] = nullptr;
}

}  // namespace

// Area and layout.

void MasterFrame::setWidth(int32_t value) {
  // The third and the half are derived here, so code that changes w calls this afterwards to keep
  // all three in step.
  width = value;
  widthThird = value / 3;
  widthHalf = value / 2;
}

// A positive monitor number, counted from 1, wins over the rectangle. A rectangle without a single
// positive coordinate counts as not given, and the system's work area is used instead.
void MasterFrame::setDesktopArea(const RECT* rect, int monitorNumber) {
  if (monitorNumber > 0) {
    monitorList.workArea(monitorNumber - 1, &desktopRect);
    return;
  }
  if (rect && (rect->left > 0 || rect->top > 0 || rect->right > 0 || rect->bottom > 0)) {
    monitorList.workAreaOfRect(*rect, &desktopRect);
    return;
  }
  RECT desktop = {};
  GetWindowRect(GetDesktopWindow(), &desktop);
  RECT work;
  // If the query fails, the whole desktop rectangle stays in use; if it succeeds, each edge can
  // only move inwards.
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    if (work.left > desktop.left) desktop.left = work.left;
    if (work.top > desktop.top) desktop.top = work.top;
    if (work.right < desktop.right) desktop.right = work.right;
    if (work.bottom < desktop.bottom) desktop.bottom = work.bottom;
  }
  desktopRect = desktop;
}

void MasterFrame::defaultLayout() {
  masterMode = startSwitches.masterFrameMode ? 1 : 0;
  setDesktopArea(nullptr, config.frameMargin);
  // These two sizes are the limits that setArea clamps against later; setDesktopArea alone does
  // not change them.
  areaWidth = desktopRect.right - desktopRect.left;
  areaHeight = desktopRect.bottom - desktopRect.top;
  w = areaWidth - 40;
  h = areaHeight - 60;
  x = desktopRect.left + 20;
  y = desktopRect.top + 20;
  setWidth(w);
  // Rounds the height down to whole steps of 15 and adds a fixed 35: an area height of 1050 gives
  // 910 / 15 = 60 steps, so 900 + 35 = 935.
  snappedHeight = ((areaHeight - 140) / 15) * 15 + 35;
}

int MasterFrame::parseArea(const char* text) {
  if (!text) return 9;
  const char* p = text;
  // The fifth number is optional and defaults to 20; fewer than four numbers are refused with 9
  // before any field is changed.
  int32_t values[5] = {0, 0, 0, 0, 20};
  int count = readNumbers(&p, values, 5);
  if (count < 4) return 9;
  return setArea(values[0], values[1], values[2], values[3], values[4], false);
}

// Accepts margins with an optional monitor, either in front as "m2:10:20" or behind as "10:20@2".
// Both examples mean monitor 2 with 10 at the top and bottom and 20 at the right and left.
int MasterFrame::parseSpace(const char* text) {
  if (!text || !*text) return 9;
  const char* p = text;
  int monitor = 1;
  int32_t margins[4] = {20, 20, 20, 20};  // top, right, bottom, left
  bool numbers = true;
  if (*p == 'm') {
    ++p;
    char* end = nullptr;
    monitor = static_cast<int>(std::strtol(p, &end, 10));
    if (end == p) return 9;
    p = end;
    // A monitor without a ':' after it, such as "m2", keeps the four default margins of 20. With
    // the ':' at least one number must follow, or the result is 9.
    if (*p == ':')
      ++p;
    else
      numbers = false;
  }
  if (numbers) {
    int32_t v[4] = {};
    switch (readNumbers(&p, v, 4)) {
      case 1: margins[0] = margins[1] = margins[2] = margins[3] = v[0]; break;
      case 2: margins[0] = margins[2] = v[0]; margins[1] = margins[3] = v[1]; break;
      case 3: margins[0] = v[0]; margins[1] = margins[3] = v[1]; margins[2] = v[2]; break;
      case 4: margins[0] = v[0]; margins[1] = v[1]; margins[2] = v[2]; margins[3] = v[3]; break;
      default: return 9;
    }
    // A monitor after '@' replaces one given in front.
    if (*p == '@') monitor = std::atoi(p + 1);
  }
  // The margins count from the edges of the chosen monitor's work area, so desktopRect has to be
  // switched before they are applied.
  setDesktopArea(nullptr, monitor);
  const RECT& area = desktopRect;
  int32_t left = area.left + margins[3];
  int32_t top = area.top + margins[0];
  int32_t right = area.right - margins[1];
  int32_t bottom = area.bottom - margins[2];
  if (top >= area.bottom || left >= area.right) return 9;
  // At least 100 by 50 pixels must remain between the margins; setArea may still enlarge such a
  // small area to its own minimum.
  if (right - left <= 99 || bottom - top <= 49) return 9;
  return setArea(left, top, right - left, bottom - top, 20, false);
}

int MasterFrame::setArea(int32_t newX, int32_t newY, int32_t newW, int32_t newH, int32_t extra,
                         bool exactHeight) {
  x = newX;
  y = newY;
  w = newW;
  h = newH;
  areaExtra = extra;
  // Trace mode takes the rectangle exactly as given, without limits.
  if (!engine.traceMode) {
    w = atLeast(w, 450);
    // The upper limit comes after the minimum, so a desktop narrower than 450 wins. An area size
    // of 0 means it has not been measured and sets no limit.
    if (areaWidth > 0) w = atMost(w, areaWidth);
    h = atLeast(h, 200);
    if (areaHeight > 0) h = atMost(h, areaHeight);
    x = atLeast(x, 0);
    y = atLeast(y, 0);
    // With a single monitor the area is pushed back until its right and bottom edges fit: for an
    // area width of 1920 and w = 800, x = 1500 becomes 1120. With more monitors a larger x may lie
    // on another one, so it is kept.
    if (monitorList.count < 2) {
      x = atLeast(atMost(x, areaWidth - w), 0);
      y = atLeast(atMost(y, areaHeight - h), 0);
    }
  }
  setWidth(w);
  // Unless the exact height is wanted, it is snapped to steps of 15 plus 20: h = 508 gives 493 /
  // 15 = 32 steps, so 480 + 20 = 500. For h from 15 up the result lies between h - 9 and h + 5.
  snappedHeight = exactHeight ? h : ((h - 15) / 15) * 15 + 20;
  return 0;
}

int32_t MasterFrame::tileWidth() const {
  // In master mode the size comes from clientRect, so that has to be refreshed before the views
  // are placed after a size change.
  return isMaster() ? clientRect.right - clientRect.left : w;
}

int32_t MasterFrame::tileHeight() const {
  return isMaster() ? clientRect.bottom - clientRect.top : h;
}

int32_t MasterFrame::scaleX(int64_t share) const {
  // The product is formed in 64 bits, since 100,000 times a width above 21,474 no longer fits in
  // 32. A share of 50,000 of 1920 pixels gives 960; fractions are cut off.
  return static_cast<int32_t>(share * tileWidth() / kWhole);
}

int32_t MasterFrame::scaleY(int64_t share) const {
  return static_cast<int32_t>(share * tileHeight() / kWhole);
}

int MasterFrame::marginsToDesktop(int32_t* top, int32_t* right, int32_t* bottom, int32_t* left,
                                  int* monitorIndex) const {
  *top = atLeast(y - desktopRect.top, 0);
  *left = atLeast(x - desktopRect.left, 0);
  *right = desktopRect.right - x - w;
  *bottom = desktopRect.bottom - y - h;
  *monitorIndex = monitorList.indexOfRect(desktopRect);
  // An area reaching past the right or bottom edge gives 5, while one past the left or top edge
  // has merely had that margin raised to 0. The monitor index counts from 0.
  return (*right < 0 || *bottom < 0) ? 5 : 0;
}

View* MasterFrame::firstActiveView() const {
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i]->active) return viewList[i];
  return nullptr;
}

View* MasterFrame::lastActiveView() const {
  // Falls back from the recorded index to the first view marked active and then to the first view,
  // so a null result is possible with an empty list and callers check for it.
  View* view = activeIndex >= 0 && activeIndex < viewCount ? viewList[activeIndex] : nullptr;
  if (!view) view = firstActiveView();
  if (!view && viewCount > 0) view = viewList[0];
  return view;
}

void MasterFrame::refreshViews(int type, int value1, int value2) {
  (void)value2;
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->refreshByType(type, value1);
}

void MasterFrame::toggleLayout() {
  stacked = stacked ? 0 : 1;
  refreshViews(1, 0, 0);
  // The shares need no new computation: placeViews swaps the axes itself when stacked is set.
  placeViews(true);
  refreshViews(2, 0, 0);
}

namespace {
// Shows the frame window restored when it is in the given state, else in that state.
void toggleShowState(HWND window, UINT state, int showCommand) {
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement requires the length to be filled in beforehand.
  placement.length = sizeof placement;
  if (!window || !GetWindowPlacement(window, &placement)) return;
  ShowWindow(window, placement.showCmd == state ? SW_RESTORE : showCommand);
}
}  // namespace

void MasterFrame::toggleMinimized() {
  if (isMaster()) toggleShowState(hwnd, SW_SHOWMINIMIZED, SW_MINIMIZE);
}

void MasterFrame::toggleMaximized() {
  if (isMaster()) toggleShowState(hwnd, SW_SHOWMAXIMIZED, SW_MAXIMIZE);
}

// Tiling.

int setrelpos(View* view, int64_t relX, int64_t relY, int64_t relW, int64_t relH) {
  // The error texts show whole percents, so 33,333 is logged as 33. A refused position leaves the
  // view's earlier one in place.
  auto k = [](int64_t v) { return static_cast<int>(v / 1000); };
  if (relX < 0 || relX > kWhole || relY < 0 || relY > kWhole)
    return logError(0, "setrelpos: wrong position x=%d y=%d w=%d h=%d", k(relX), k(relY), k(relW),
                    k(relH)) + 9;
  if (relW < 0 || relW > kWhole || relH < 0 || relH > kWhole || relX + relW > kWhole ||
      relY + relH > kWhole)
    return logError(0, "setrelpos: wrong size x=%d y=%d w=%d h=%d", k(relX), k(relY), k(relW),
                    k(relH)) + 9;
  view->relPos[0] = relX;
  view->relPos[1] = relY;
  view->relPos[2] = relW;
  view->relPos[3] = relH;
  return 0;
}

int MasterFrame::computeShares() {
  if (viewCount < 1) return 1;
  int64_t base = kWhole / viewCount;
  int64_t p = 0;
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    int64_t weight = view->weight;
    // Extra weight of a view is taken from the view that has it as its rview, which keeps the sum
    // unchanged. With two views weighing 1000 and 1300, where the second is the rview of the first
    // and has none itself, the shares are 50,000 * 700 / 1000 = 35,000 and 65,000.
    if (View* right = rview(view)) weight += 1000 - right->weight;
    int64_t share = base * weight / 1000;
    // A solo view gets the whole area whatever its weight, but its share still advances p for the
    // views after it.
    if (view->solo)
      setrelpos(view, 0, 0, kWhole, kWhole);
    else if (startSwitches.startLean && !isMaster() && viewCount == 1)
      setrelpos(view, 30000, 0, 40000, kWhole);
    else
      setrelpos(view, p, 0, share, kWhole);
    p += share;
  }
  return 0;
}

int32_t MasterFrame::gapSize() const {
  // Gaps separate independent windows; inside the frame window the tiles touch.
  if (isMaster() || !KNConfig::getBool(ConfId::kUseGaps)) return 0;
  return std::atoi(KNConfig::getString(ConfId::kGapSize));
}

int MasterFrame::placeViews(bool move) { return placeViews(move, gapSize()); }

int MasterFrame::placeViews(bool move, int32_t gap) {
  if (viewCount < 1) return 1;
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    int64_t rx = view->relPos[0], ry = view->relPos[1];
    int64_t rw = view->relPos[2], rh = view->relPos[3];
    // The shares are stored for views side by side. Stacking swaps the axes, so x 35,000 with
    // width 65,000 becomes y 35,000 with height 65,000.
    if (stacked) {
      std::swap(rx, ry);
      std::swap(rw, rh);
    }
    int32_t px = scaleX(rx) + originX();
    int32_t py = scaleY(ry) + originY();
    int32_t pw = scaleX(rw);
    int32_t ph = scaleY(rh);
    // The gap is cut from the trailing edge of each tile but the last, along the tiling direction.
    // It is dropped where the tile is not larger than three gaps: with a gap of 10, a size of 30
    // stays and 31 becomes 21.
    if (!view->solo && i < viewCount - 1) {
      int32_t& size = stacked ? ph : pw;
      if (3 * gap < size) size -= gap;
    }
    // Callers pass false while windows are still to be created, and then create them from the
    // view's x, y, width and height.
    if (move)
      view->moveWindow(px, py, pw, ph);
    else
      view->setPixelRect(px, py, pw, ph);
  }
  return 0;
}

// Views in the list.

View* MasterFrame::insertView(int index) {
  if (viewCount >= kMaxViews) {
    logError(0, "no more than %d views", kMaxViews);
    return nullptr;
  }
  // An index outside the list appends the view at the end.
  if (index < 0 || index > viewCount) index = viewCount;
  // The frame window is created with the first view that needs it, because it must exist as the
  // parent of the view's window.
  if (isMaster() && !hwnd && createWindow() != 0) return nullptr;
  View* view = new (std::nothrow) View();
  if (!view) {
    reportOutOfMemory(kInsertSite, static_cast<int32_t>(sizeof(View)), -1);
    return nullptr;
  }
  view->setStoreInfo(textStore.blockCount() > 2, textStore.nameOnPrefixLine);
  // Shifting starts at the end, so no entry is overwritten before it has been copied.
  for (int i = viewCount; i > index; --i) {
    viewList[i] = viewList[i - 1];
    viewList[i]->index = i;
  }
  viewList[index] = view;
  view->index = index;
  ++viewCount;
  // The new view needs its rectangle before its window is created. The windows of the other views
  // are moved by the second placeViews, once creation has succeeded.
  computeShares();
  placeViews(false);
  if (view->createWindow(isMaster() ? hwnd : nullptr, view->x, view->y, view->width,
                         view->height) != 0) {
    showBox("cannot create window.", "error");
    // No later operation may meet a view without its window: it leaves the list again.
    removeFromList(index);
    delete view;
    // The remaining views take back the space that was set aside for the failed one.
    computeShares();
    placeViews(true);
    return nullptr;
  }
  placeViews(true);
  return view;
}

int MasterFrame::closeView(int index) {
  if (busyKind != 0) return logError(0, "close blocked, load ongoing") + 9;
  if (index < 0 || index >= viewCount) return logError(0, "int. #2154636") + 9;
  View* view = viewList[index];
  if (!view) return logError(0, "int. #2154637") + 9;
  // The view leaves the list before its window goes, so code that runs during the destruction no
  // longer finds it there.
  removeFromList(index);
  view->destroyWindow();
  delete view;
  // The focus goes to the view that moved into the freed place, or to the new last one: closing
  // index 2 of three views gives 1. After the last view is closed it is -1.
  int focusIndex = index < viewCount ? index : viewCount - 1;
  if (isMaster()) {
    // In the frame all remaining views are shown again, and exactly one of them is made active.
    for (int i = 0; i < viewCount && viewList[i]; ++i) {
      View* other = viewList[i];
      other->hidden = 0;
      if (i == focusIndex) {
        if (other->hwnd) {
          ShowWindow(other->hwnd, SW_SHOW);
          SetFocus(other->hwnd);
        }
        other->setActive(true);
      } else {
        other->setActive(false);
        if (other->hwnd) ShowWindow(other->hwnd, SW_SHOWNOACTIVATE);
      }
    }
  } else if (focusIndex >= 0 && viewList[focusIndex] && viewList[focusIndex]->hwnd) {
    SetFocus(viewList[focusIndex]->hwnd);
  }
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->clearPointerState();
  computeShares();
  placeViews(true);
  retitleAllViews();
  return 0;
}

// The frame window.

int MasterFrame::createWindow() {
  hwnd = CreateWindowA(kFrameClassName, "Kavrin",
                       WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h, nullptr,
                       nullptr, programModule.programInstance, nullptr);
  if (!hwnd) return logError(0, "cannot create the frame window (%lu)", GetLastError()) + 9;
  // placeViews scales by clientRect in master mode, so it is read as soon as the window exists.
  GetClientRect(hwnd, &clientRect);
  return 0;
}

int MasterFrame::updateMenuState() {
  if (!isMaster()) return 1;
  HMENU menu = hwnd ? GetMenu(hwnd) : nullptr;
  if (!menu) return 2;
  // The submenu and its two items are addressed by position, so reordering the menu requires a
  // change here.
  HMENU search = GetSubMenu(menu, 1);
  if (!search) return 3;
  UINT state = MF_BYPOSITION | (KNConfig::getBool(ConfId::kAssist) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(search, 0, state);
  EnableMenuItem(search, 1, state);
  DrawMenuBar(hwnd);
  return 0;
}

void MasterFrame::setTitleText(const char* text) {
  if (hwnd) SetWindowTextA(hwnd, text ? text : "");
}

void MasterFrame::onCommand(int commandId) {
  // Handled before the view check, so maximizing works with an empty list too; other commands need
  // a view.
  if (commandId == CMD_MAXIMIZE_FRAME) {
    toggleMaximized();
    return;
  }
  if (viewCount < 1) return;
  View* view = activeIndex >= 0 && activeIndex < viewCount ? viewList[activeIndex] : viewList[0];
  if (view) view->onCommand(commandId, 0, 0);
}

void MasterFrame::storeLocation() {
  int32_t top, right, bottom, left;
  int monitor = 0;
  if (marginsToDesktop(&top, &right, &bottom, &left, &monitor) != 0) {
    logMessage("[note] cannot store a location outside desktop.");
    return;
  }
  if (engine.traceMode)
    logMessage("[blue] space %d:%d:%d:%d@%d", static_cast<int>(top), static_cast<int>(right),
               static_cast<int>(bottom), static_cast<int>(left), monitor + 1);
  char text[40];
  // The order top, right, bottom, left and a monitor counted from 1 is the form parseSpace reads,
  // as in "20:30:40:10@2".
  std::snprintf(text, sizeof text, "%d:%d:%d:%d@%d", static_cast<int>(top),
                static_cast<int>(right), static_cast<int>(bottom), static_cast<int>(left),
                monitor + 1);
  std::snprintf(config.space, sizeof config.space, "%s", text);
  config.touch(kSpecialArea);
  config.touch(kSpecialSpace);
}

namespace {
// The frame moved or was resized: its new rectangle becomes the area, the views follow.
void takeFrameRect(MasterFrame& frame, HWND window, bool limited) {
  RECT rect;
  GetWindowRect(window, &rect);
  // Comes first, because the limits below and the margins stored at the end are measured against
  // desktopRect.
  frame.setDesktopArea(&rect, 0);
  int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  // WM_SIZE asks for the limits, since a maximized window's rectangle extends past the work area
  // by its borders. After a drag the rectangle is taken as it is, including negative coordinates.
  if (limited) {
    frame.x = atLeast(rect.left, 0);
    frame.y = atLeast(rect.top, 0);
    frame.w = atMost(rw, frame.desktopRect.right - frame.desktopRect.left);
    frame.h = atMost(rh, frame.desktopRect.bottom - frame.desktopRect.top);
  } else {
    frame.x = rect.left;
    frame.y = rect.top;
    frame.w = rw;
    frame.h = rh;
  }
  frame.setWidth(frame.w);
  frame.computeShares();
  frame.placeViews(true);
  frame.storeLocation();
}
}  // namespace

LRESULT MasterFrame::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // Minimizing is ignored; otherwise the views would be tiled into an empty client area and
      // that would be stored as the location.
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
        GetClientRect(window, &clientRect);
        takeFrameRect(*this, window, true);
      }
      return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP: {
      if (!isMaster() || viewCount < 1) break;
      View* target = lastActiveView();
      if (!target || !target->hwnd) break;
      // WM_ACTIVATE carries the state in the low word of wParam, while WM_ACTIVATEAPP uses the
      // whole of it as a yes or no.
      bool activated = message == WM_ACTIVATE ? LOWORD(wParam) != WA_INACTIVE : wParam != 0;
      if (activated) SetFocus(target->hwnd);
      return viewWindowProc(target->hwnd, message, wParam, lParam);
    }
    case WM_CLOSE:
      if (viewCount > 0 && viewList[0]) {
        inputState.shiftHeld = true;  // closing the frame closes every view
        requestCloseOrExit(viewList[0]);
      } else {
        DestroyWindow(window);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) >= 2000) onCommand(LOWORD(wParam));
      return 0;
    case WM_MENUSELECT:
      // The mouse surf reads this time and leaves the pointer where it is for 200 ms after a menu
      // selection.
      frameLayout.lastMenuSelectTick = getTickMs();
      break;
    case WM_EXITSIZEMOVE:
      takeFrameRect(*this, window, false);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return masterFrame.onMessage(window, message, wParam, lParam);
}

void centerDialogInArea(HWND dialog) {
  RECT rect;
  if (!dialog || !GetWindowRect(dialog, &rect)) return;
  int dialogWidth = rect.right - rect.left;
  int dialogHeight = rect.bottom - rect.top;
  int newX = rect.left;
  int newY = rect.top;
  bool move = false;
  // Each axis is centred separately and only where the dialog is smaller than the area; the other
  // keeps its position. With x = 100, width 1000 and a dialog of 400, newX is 100 + 300 = 400.
  if (dialogWidth < masterFrame.width) {
    newX = masterFrame.x + (masterFrame.width - dialogWidth) / 2;
    move = true;
  }
  if (dialogHeight < masterFrame.snappedHeight) {
    newY = masterFrame.y + (masterFrame.snappedHeight - dialogHeight) / 2;
    move = true;
  }
  if (move)
    SetWindowPos(dialog, nullptr, newX, newY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Covering windows and the frame mode.

namespace {

struct CoverSearch {
  bool seen[kMaxViews] = {};  // the view's own window came before any foreign one
};

// EnumWindows goes through the top-level windows from the top down, so a foreign window met before
// a view's own lies above that view.
BOOL CALLBACK coveringWindowProc(HWND window, LPARAM lParam) {
  CoverSearch* search = reinterpret_cast<CoverSearch*>(lParam);
  RECT rect;
  if (!IsWindowVisible(window) || !GetWindowRect(window, &rect) || rect.right <= rect.left ||
      rect.bottom <= rect.top)
    return TRUE;
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    // A window of one view does not count as covering another.
    if (viewList[i]->hwnd == window) {
      search->seen[i] = true;
      return TRUE;
    }
  }
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    const View* view = viewList[i];
    RECT viewRect = {view->x, view->y, view->x + view->width, view->y + view->height};
    RECT overlap;
    if (search->seen[i] || !IntersectRect(&overlap, &rect, &viewRect)) continue;
    frameLayout.coveringWindow.found = true;
    frameLayout.coveringWindow.viewIndex = i;
    GetWindowTextA(window, frameLayout.coveringWindow.title, 190);
    // FALSE ends the enumeration at the first hit, so findCoveringWindow relies on the found flag
    // rather than on the result of EnumWindows.
    return FALSE;
  }
  return TRUE;
}

// Destroys the view windows, the one to activate later last: the system activates another
// window each time the active one goes, and only one activation is left to happen.
void destroyViewWindows(View* keep) {
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i] != keep) viewList[i]->destroyWindow();
  if (keep) keep->destroyWindow();
}

// Creates the view windows inactive and activates one of them, once: windows activated one
// after the other faster than the window system reports each activation would take the focus
// from each other for good.
void createViewWindows(HWND parent, View* target) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    if (view->createWindow(parent, view->x, view->y, view->width, view->height, false) != 0)
      logError(0, "cannot create the window of view %d", i + 1);
  }
  if (!target || !target->hwnd) return;
  // A child window takes just the focus, whereas a separate window must also be brought to the
  // foreground.
  if (parent) {
    SetFocus(target->hwnd);
  } else {
    SetForegroundWindow(target->hwnd);
    SetFocus(target->hwnd);
  }
  target->activateOnly();
  masterFrame.setActiveView(target->index);
}

}  // namespace

bool MasterFrame::findCoveringWindow() {
  frameLayout.coveringWindow = CoveringWindow{};
  // In the frame the views are child windows, which EnumWindows does not list.
  if (isMaster()) return false;
  CoverSearch search;
  EnumWindows(coveringWindowProc, reinterpret_cast<LPARAM>(&search));
  return frameLayout.coveringWindow.found;
}

void MasterFrame::switchFrameMode(bool overscan) {
  // The view activated last keeps the activation.
  View* target = lastActiveView();
  if (isMaster()) {
    RECT rect = {x, y, x + w, y + h};
    if (hwnd) GetWindowRect(hwnd, &rect);
    RECT work;
    monitorList.workAreaOfRect(rect, &work);
    RECT clipped;
    // A frame lying wholly outside the work area keeps its own rectangle instead of becoming
    // empty.
    if (!IntersectRect(&clipped, &rect, &work)) clipped = rect;
    x = clipped.left;
    y = clipped.top;
    w = clipped.right - clipped.left;
    h = clipped.bottom - clipped.top;
    if (engine.traceMode)
      logMessage("area %d %d %d %d", static_cast<int>(x), static_cast<int>(y),
                 static_cast<int>(w), static_cast<int>(h));
    setWidth(w);
    // Stays set while the windows are destroyed and created again, and is cleared once the new
    // ones stand.
    relayout = 1;
    // The view windows go before the frame, since destroying a parent destroys its children along
    // with it and would defeat the order that keeps the target last.
    destroyViewWindows(target);
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
    // The mode decides which size the tiles scale by and whether gaps apply, so it changes before
    // placeViews runs.
    masterMode = 0;
    startSwitches.isolatedWindows = !overscan;
    placeViews(false);
    createViewWindows(nullptr, target);
  } else {
    relayout = 1;
    destroyViewWindows(target);
    masterMode = 1;
    frameLayout.borderAllowanceX = 0;
    frameLayout.borderAllowanceY = 0;
    // Has to precede placeViews, which needs the client rectangle of the new frame window.
    createWindow();
    placeViews(false);
    createViewWindows(hwnd, target);
    if (engine.traceMode)
      logMessage("area %d %d %d %d", static_cast<int>(x), static_cast<int>(y),
                 static_cast<int>(w), static_cast<int>(h));
  }
  relayout = 0;
  config.touch(kSpecialFrameMode);
  refreshAllViews(false);
}

bool View::startColumnResize(POINT point) { return bookmarkSession.startColumnResize(*this, point); }

void View::trackColumnResize(POINT point) { bookmarkSession.trackColumnResize(*this, point); }

void View::endColumnResize() { bookmarkSession.endColumnResize(*this); }
