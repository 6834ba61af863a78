// view/ViewWindow.cpp - a view's window and rectangle, solo and weights, activation, position
// keeping, refresh by type, and the moving of contents between views.
#include "view/View.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"
#include "view/WindowClasses.h"

// Keeps a view's stored rectangle in step with its window and handles what several views share:
// who is active, who is solo, how width is divided and which contents each one shows. Rectangles
// pass through storeRect, which derives the client size from the outer size. Changes to solo or
// weights take effect through masterFrame, where computeShares is followed by placeViews. Loops
// over the views walk viewList up to viewCount. Contents change places through a temporary
// Contents record, filled by moveContentsOut and emptied by moveContentsIn, so that the filter
// arrays have one owner at a time.
View* newestView = nullptr;
// The value -1 stands for no view, since isBookmarkDropTarget compares it with a view's index.
int32_t bookmarkDragViewIndex = -1;

namespace {
int32_t atLeast(int32_t value, int32_t limit) { return value < limit ? limit : value; }

// The window rectangle (at least 100 x 100), the client size without the border allowance (at
// least 10 x 10), and the text rows once the font is measured.
void storeRect(View& view, int32_t x, int32_t y, int32_t width, int32_t height) {
  view.x = x;
  view.y = y;
  view.width = atLeast(width, 100);
  view.height = atLeast(height, 100);
  // The allowance is taken from the limited width, not from the argument: a requested width of 60
  // with an allowance of 20 gives a width of 100 and a client width of 80.
  view.clientWidth = atLeast(view.width - frameLayout.borderAllowanceX, 10);
  view.clientHeight = atLeast(view.height - frameLayout.borderAllowanceY, 10);
  // Rows and columns follow the painter's one rule once a font is measured.
  if (view.lineHeight > 0 && view.charWidth > 0) view.recalcGeometry();
}
}  // namespace

int View::createWindow(HWND parent, int32_t newX, int32_t newY, int32_t newWidth,
                       int32_t newHeight, bool activate) {
  // The first view gets the plain title, as does any view while a window id is set; otherwise the
  // number counts from one, so index 1 becomes kavrin_2.
  if (index == 0 || startSwitches.windowId[0])
    setTitle(false, "kavrin");
  else
    setTitle(false, "kavrin_%lu", static_cast<unsigned long>(index + 1));
  // Attaching resets the top line, so a view that already uses the shared store is left alone.
  if (store != &textStore) attachStore(&textStore);
  storeRect(*this, newX, newY, newWidth, newHeight);
  std::snprintf(numberText, sizeof numberText, "%u", static_cast<unsigned>(index + 1));
  DWORD style;
  if (parent) {
    style = WS_CHILD | WS_CLIPSIBLINGS;
  } else if (startSwitches.isolatedWindows) {
    frameLayout.borderAllowanceX = 20;
    frameLayout.borderAllowanceY = 40;
    style = WS_OVERLAPPEDWINDOW;
  } else {
    frameLayout.borderAllowanceX = 0;
    frameLayout.borderAllowanceY = 0;
    style = WS_POPUP;
  }
  hwnd = CreateWindowA(programModule.viewClassName, title, style, x, y, width, height, parent, nullptr,
                       programModule.programInstance, nullptr);
  if (!hwnd) return 9;
  // Messages sent while CreateWindowA runs arrive before this pointer is set, so a window
  // procedure cannot find the view through the user data until creation has returned.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  measureFont(nullptr, "create");
  if (activate) {
    ShowWindow(hwnd, programModule.programShowCommand);
    // Showing a child window does not give it the keyboard focus, so it is set explicitly.
    if (parent) SetFocus(hwnd);
  } else {
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  setActive(activate);
  newestView = this;
  repaint(0);
  return 0;
}

void View::attachStore(TextStore* newStore) {
  store = newStore;
  // An existing filter record starts with the full line count of the new text. A null store is
  // accepted and leaves that count as it was.
  if (filter && store) filter->rowCount = store->lineCount();
  state.topline = 0;
}

// Changes only the stored rectangle; moveWindow calls this first and then moves the real window to
// the limited values.
void View::setPixelRect(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) {
  storeRect(*this, newX, newY, newWidth, newHeight);
  state.hitBarSize = 0;
  scrollMasks();
}

void View::moveWindow(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) {
  if (!hwnd) return;
  setPixelRect(newX, newY, newWidth, newHeight);
  // Moving a window sends its position and size messages before the call returns, so the flag is
  // up exactly while those messages are handled.
  selfMoving = 1;
  if (masterFrame.isMaster())
    MoveWindow(hwnd, x, y, width, height, TRUE);
  else
    SetWindowPos(hwnd, solo ? HWND_TOP : HWND_NOTOPMOST, x, y, width, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  selfMoving = 0;
  scrollMasks();
  recompose(0);
  repaint(0);
}

// Returns 1 only when the rectangle was also handed to the frame as its new area. A result of 0
// covers both a refused rectangle and one that was merely stored.
int View::storeWindowRect(bool takeArea) {
  RECT rect;
  if (!hwnd || !GetWindowRect(hwnd, &rect)) return 0;
  int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  // A minimized window reports large negative coordinates, which must not replace the last usable
  // rectangle. The size must also hold without the border: a width of 310 with an allowance of 20
  // leaves 290 and is refused.
  if (rect.left < 0 || rect.top < 0 || w < 300 || h < 300 || w - frameLayout.borderAllowanceX < 300 ||
      h - frameLayout.borderAllowanceY < 300)
    return 0;
  storeRect(*this, rect.left, rect.top, w, h);
  if (takeArea && solo && viewCount == 1 && w >= 400 && h >= 300) {
    masterFrame.setArea(x, y, w, h, masterFrame.areaExtra, true);
    return 1;
  }
  return 0;
}

void View::toggleSolo(bool off) {
  // With off set the result is 0 whatever the state was; otherwise the state flips.
  solo = off ? 0 : (solo ? 0 : 1);
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* other = viewList[i];
    // Other windows are hidden or shown again only under a master frame, while the pointer state
    // is cleared for each view in the list, this one included.
    if (masterFrame.isMaster() && other != this) {
      other->hidden = solo ? 1 : 0;
      if (other->hwnd) ShowWindow(other->hwnd, solo ? SW_HIDE : SW_SHOWNOACTIVATE);
    }
    other->clearPointerState();
  }
  // This view may have been hidden by another view's solo, so its own mark is dropped before the
  // views are placed.
  hidden = 0;
  masterFrame.computeShares();
  masterFrame.placeViews(true);
}

// Makes this view relatively wider, either by raising its own weight or by lowering that of the
// view rview returns. Returns 0 after a change and 1 when nothing was done, which includes a
// missing neighbour and a direction of 0.
int View::adjustWeight(int direction) {
  if (direction < 0 && lview(this)) {
    logMessage("[note] %d: inc own weight", index);
    // The limit is tested before the step, so a weight of 1900 still grows to 2100 and only the
    // next call is refused.
    if (weight >= 2000) return 1;
    weight += 200;
  } else if (direction > 0) {
    View* right = rview(this);
    // A weight must be above 200 to give up 200, which keeps it positive: 300 becomes 100, while
    // 200 is refused.
    if (!right || right->weight <= 200) return 1;
    right->weight -= 200;
  } else {
    return 1;
  }
  masterFrame.computeShares();
  masterFrame.placeViews(true);
  return 0;
}

// Activation.

void View::setActive(bool on) {
  // The time is taken only on the change from inactive to active; activating an active view again
  // keeps the earlier time.
  if (on && !active) activatedAt = getTickMs();
  active = on ? 1 : 0;
  if (on) {
    masterFrame.setActiveView(index);
  } else {
    closeHoverBar(0, false);
    bookmarkSession.setHoveredItem(-1);
  }
}

void View::activateOnly() {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    bool on = view == this;
    // Views already in the wanted state are skipped, so only those that change are repainted.
    if ((view->active != 0) == on) continue;
    view->setActive(on);
    view->repaint(0);
  }
}

void View::activate(bool force) {
  if (hwnd && (masterFrame.isMaster() || force)) {
    // A disabled window cannot receive the keyboard focus, so enabling comes before SetFocus.
    EnableWindow(hwnd, TRUE);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
  } else if (hwnd) {
    SetActiveWindow(hwnd);
  }
  if (masterFrame.isMaster()) activateOnly();
}

bool View::isHiddenBySolo() const {
  if (!masterFrame.isMaster()) return false;
  // The view's own solo outranks its hidden mark. The loop below also catches a view that was
  // never marked hidden while another one is solo.
  if (solo) return false;
  if (hidden) return true;
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i] != this && viewList[i]->solo) return true;
  return false;
}

bool View::isBookmarkDropTarget() const { return index == bookmarkDragViewIndex; }

// Position keeping.

void View::saveTopPosition() {
  int64_t line = state.topline + focusOffset();
  if (line >= lineCount(2)) line = state.topline;
  savedTop.line = line;
  savedTop.filterOffset = filterLeadRows;
}

void View::restoreTopPosition() {
  // A result smaller than the screen is laid out again for the rows it has now.
  if (filterMode(false) != 0 && state.hitCount < static_cast<uint32_t>(rows > 0 ? rows : 0))
    (void)fvupdate(this, true, true, 2201);
  int64_t top = clampLine(savedTop.line) - focusOffset();
  if (filterMode(false) != 0)
    top = clampLine(savedTop.line + filterLeadRows - focusOffset() - savedTop.filterOffset);
  state.topline = static_cast<int32_t>(top < 0 ? 0 : top);
  setTitle(true);
  recompose(0);
  repaint(0);
}

// Types 1 and 2 belong together: save before the text changes, restore afterwards. Unknown types
// do nothing.
void View::refreshByType(int type, int traceValue) {
  switch (type) {
    case 1: saveTopPosition(); break;
    case 2: restoreTopPosition(); break;
    case 3: repaint(traceValue); break;
    case 4: composeStatusLines(); break;
    case 5: recompose(traceValue); repaint(traceValue); break;
    case 6: recompose(traceValue); break;
    default: break;
  }
}

void View::refreshOtherViews(int type) {
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i] != this) viewList[i]->refreshByType(type, 0);
}

void View::repaintOtherViews() { refreshOtherViews(3); }

void View::keyHeld(int bit) {
  // The argument is a bit position from 0 to 31, not a mask: 3 sets the value 8.
  heldKeys |= 1u << bit;
  heldKeysChanged = getTickMs();
}

void View::keyReleased(int bit) {
  heldKeys &= ~(1u << bit);
  heldKeysChanged = getTickMs();
}

void View::releaseMouseButtons() {
  inputState.leftButtonHeld = inputState.rightButtonHeld = inputState.middleButtonHeld = false;
  buttonsHeld = 0;
}

// Contents.

void View::copySearchStateFrom(View* source, bool whole) {
  multiText = source->multiText;
  commonPrefix = source->commonPrefix;
  if (whole) {
    for (int i = 0; i < 3; ++i) focusRows[i] = source->focusRows[i];
    // The filter mode and the own top line are read before the state is overwritten. A filtered
    // view keeps its own top line and starts with no hits, because the source's values belong to
    // other rows.
    bool filtered = filterMode(false) != 0;
    int32_t ownTop = state.topline;
    state = source->state;
    // The pointer is dropped so that two views do not refer to the same text through their states.
    state.spottext = nullptr;
    if (filtered) {
      state.topline = ownTop;
      state.hitCount = 0;
      state.noHitSuppressed = 1;
    } else {
      state.noHitSuppressed = 0;
    }
    showFileNames = source->showFileNames;
    autoFilter = source->autoFilter;
  }
  markFilterDirty();
  contentsChanged = 1;
}

void View::moveContentsOut(Contents* out) {
  out->multiText = multiText;
  out->commonPrefix = commonPrefix;
  for (int i = 0; i < 3; ++i) out->focusRows[i] = focusRows[i];
  out->state = state;
  out->state.spottext = nullptr;
  out->savedState = savedState;
  savedState = ViewState{};
  out->showFileNames = showFileNames;
  out->autoFilter = autoFilter;
  out->active = active;
  // The filter record itself stays with this view, but its arrays and counts move out. Exchanging
  // leaves null pointers and zeros behind, so the arrays are not reachable from two owners.
  if (filter) {
    out->rows = std::exchange(filter->rows, nullptr);
    out->flags = std::exchange(filter->flags, nullptr);
    out->rowCount = std::exchange(filter->rowCount, 0);
    out->capacity = std::exchange(filter->capacity, 0);
    out->savedLineCount = std::exchange(filter->savedLineCount, 0);
    out->savedHasPrefix = std::exchange(filter->savedHasPrefix, uint8_t{0});
    out->savedNamesOnPrefix = std::exchange(filter->savedNamesOnPrefix, uint8_t{0});
    out->mode = std::exchange(filter->mode, 0);
  }
  markFilterDirty();
}

void View::moveContentsIn(Contents* in) {
  multiText = in->multiText;
  commonPrefix = in->commonPrefix;
  for (int i = 0; i < 3; ++i) focusRows[i] = in->focusRows[i];
  state = in->state;
  state.noHitSuppressed = 0;
  savedState = in->savedState;
  showFileNames = in->showFileNames;
  autoFilter = in->autoFilter;
  // The active mark is only carried here, not applied; rotateViews acts on it once all contents
  // have arrived.
  activeCarry = in->active;
  // A mode without rows still needs a record. Contents with neither leave the receiver's filter
  // untouched, which suits rotateViews because each receiver there has just been emptied by
  // moveContentsOut.
  if (in->rows || in->mode) {
    FilterView* target = filterRecord();
    if (target) {
      target->closeRows();
      target->rows = std::exchange(in->rows, nullptr);
      target->flags = std::exchange(in->flags, nullptr);
      target->rowCount = in->rowCount;
      target->capacity = in->capacity;
      target->savedLineCount = in->savedLineCount;
      target->savedHasPrefix = in->savedHasPrefix;
      target->savedNamesOnPrefix = in->savedNamesOnPrefix;
      target->mode = in->mode;
    }
  }
  // Rows that found no record are freed here rather than lost.
  std::free(const_cast<char**>(in->rows));
  // After a successful handover both pointers are already null and freeing them does nothing. The
  // arrays must come from the malloc family.
  std::free(in->flags);
  in->rows = nullptr;
  in->flags = nullptr;
  markFilterDirty();
  contentsChanged = 1;
}

void View::takeContentsFrom(View* source) {
  Contents moved;
  source->moveContentsOut(&moved);
  moveContentsIn(&moved);
}

void View::rotateViews(int direction) {
  if (viewCount < 2) {
    msg("need more than one window to cycle", true, false);
    return;
  }
  // One end is held aside so that each view is emptied before it receives. Contents A B C become B
  // C A for a negative direction and C A B for any other.
  Contents held;
  int last = viewCount - 1;
  View* receiver;
  if (direction < 0) {
    viewList[0]->moveContentsOut(&held);
    for (int i = 0; i < last; ++i) viewList[i]->takeContentsFrom(viewList[i + 1]);
    receiver = viewList[last];
  } else {
    viewList[last]->moveContentsOut(&held);
    for (int i = last; i > 0; --i) viewList[i]->takeContentsFrom(viewList[i - 1]);
    receiver = viewList[0];
  }
  receiver->moveContentsIn(&held);
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    // The activation follows the contents: the view that received those of the formerly active
    // view is activated.
    if (!view->activeCarry) continue;
    view->activeCarry = 0;
    view->activate(false);
    break;
  }
  refreshAllViews(false);
}

// Border clicks and the layout reset.

int View::onBorderClick(UINT message, int32_t clickX, int32_t clickY, int row, int column,
                        int visibleColumnCount) {
  (void)clickY;
  // Returns 9 for a click outside the accepted cells, kViewEnlarged when a weight changed and 0
  // otherwise. Press and release messages both qualify, so each message passed in counts as its
  // own step.
  if (row > rows + 10 || column > visibleColumnCount) return 9;
  if (masterFrame.stacked || solo) return 0;
  // Without one-click resizing only the bottom rows react: with 40 rows, clicks from row 38 on are
  // accepted.
  if (!KNConfig::getBool(ConfId::kOneClickResize) && row < rows - 2) return 0;
  bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
  bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  if (right && clickX >= scrollbarLeft + 10) return adjustWeight(1) == 0 ? kViewEnlarged : 0;
  if (!left) return 0;
  if (column < 2) {
    // While editing the click stays with the editor unless no word lies there.
    if (isEditing() && wordBounds(row, column) < kBoundsBeyondText) return 0;
    return adjustWeight(-1) == 0 ? kViewEnlarged : 0;
  }
  if (column >= visibleColumnCount - 2) return adjustWeight(1) == 0 ? kViewEnlarged : 0;
  return 0;
}

void View::resetViewLayout(bool noRaise) {
  bool expand = config.doubleClickExpand != 0;
  // The covering window is looked for before any view is raised, since raising changes the
  // stacking order being tested.
  bool covered = expand && masterFrame.findCoveringWindow();
  bool unsoloed = false;
  // A lone view keeps its solo state. Otherwise toggleSolo has already placed the views again, and
  // a call that ended a solo changes no weights.
  if (viewCount > 1) {
    for (int i = 0; i < viewCount && viewList[i]; ++i) {
      if (!viewList[i]->solo) continue;
      viewList[i]->toggleSolo(true);
      unsoloed = true;
    }
  }
  if (!noRaise) {
    auto raise = [](View* view) {
      if (view->hwnd)
        SetWindowPos(view->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    // This view is raised last so that it ends up above the others.
    for (int i = 0; i < viewCount && viewList[i]; ++i)
      if (viewList[i] != this) raise(viewList[i]);
    raise(this);
  }
  if (!expand) return;
  if (covered) {
    if (engine.traceMode)
      logMessage("[blue] view %d is covered by: %.20s", frameLayout.coveringWindow.viewIndex + 1,
                 frameLayout.coveringWindow.title);
    return;
  }
  // Expanding is meant for a view with neighbours on both sides, so it needs at least three views
  // and skips the first and the last.
  if (unsoloed || viewCount <= 2 || index == 0 || index == viewCount - 1) return;
  bool differ = false;
  for (int i = 1; i < viewCount && viewList[i]; ++i)
    if (viewList[i]->weight != viewList[0]->weight) differ = true;
  // Repeated calls alternate: unequal weights all return to 1000, equal ones let this view grow.
  // With a step of 300, weights of 1000 become 1300 here and 700 on the right, leaving the sum
  // unchanged.
  if (differ) {
    for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->weight = 1000;
  } else if (weight < 2000) {
    int64_t step = config.expandWeight;
    weight += step;
    View* right = rview(this);
    // The neighbour gives up the step only if something positive remains; otherwise this view
    // grows alone.
    if (right && right->weight > step) right->weight -= step;
  }
  masterFrame.computeShares();
  masterFrame.placeViews(true);
}
