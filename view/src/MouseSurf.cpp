// view/MouseSurf.cpp - the mouse surf: dragging the text of a view line by line, faster while
// the drag goes on in one direction, or sideways when horizontal surfing is on.
#include "view/MouseSurf.h"

#include <cstdlib>

#include "base/PlatformSeams.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/StartupSteps.h"
#include "view/View.h"

namespace {

constexpr int64_t kJitterMs = 40;
constexpr int64_t kPauseMs = 200;         // a longer pause re-arms the evaluation
constexpr int64_t kMenuQuietMs = 200;     // no pointer warp right after a menu selection
constexpr int32_t kMaxHorizontalOffset = 4096;
constexpr int32_t kClickTolerance = 3;
constexpr int64_t kClickMs = 500;
constexpr double kStartIncrement = 0.02;

// One axis of the motion filter: true when the one-pixel move reverses the previous one
// within 40 ms (jitter).
bool isJitter(MouseSurf::AxisMove& axis, int32_t difference, int64_t now, int64_t& filteredAt) {
  if (difference != 1 && difference != -1) return false;
  if (axis.time != 0 && now - axis.time < kJitterMs && difference == -axis.difference) {
    filteredAt = now;
    axis = MouseSurf::AxisMove{};
    return true;
  }
  axis.time = now;
  axis.difference = difference;
  return false;
}

// The rows of a page of the view as the surf steps them (at least one).
int64_t surfPageRows(const View* v) {
  int64_t pageRows = v->lineHeight > 0 ? (static_cast<int64_t>(v->clientHeight) - v->textTop) /
                                                 v->lineHeight - v->bottomRows - 1
                                       : 600;
  if (pageRows < 1) pageRows = 1;
  return pageRows;
}

// With horizontal surfing on, the first moves of a drag decide whether it surfs up or sideways.
void chooseSurfAxis(MouseSurf& surf, int32_t x, int32_t y, int32_t dx, int32_t dy, int64_t now) {
  bool evaluate = false;
  if (surf.state == 0) {
    surf.state = 10;
    surf.startX = x;
    surf.startY = y;
    surf.sumX = surf.sumY = 0;
  } else if (surf.state == 10) {
    evaluate = true;
  } else if (surf.lastMoveTime == 0 || now - surf.lastMoveTime > kPauseMs) {
    surf.startX = x;
    surf.startY = y;
    surf.sumX = surf.sumY = 0;
    surf.lastMoveTime = now;
  } else {
    evaluate = surf.startX != 0 && surf.startY != 0;
  }
  if (!evaluate) return;
  int32_t ax = std::abs(x - surf.startX);
  int32_t ay = std::abs(y - surf.startY);
  if (surf.state == 1 || surf.state == 2) {
    surf.sumX += dx;
    surf.sumY += dy;
    ax = std::abs(surf.sumX);
    ay = std::abs(surf.sumY);
  }
  if (ay >= static_cast<int32_t>(config.vSurfSensitivity)) {
    if (surf.state != 1) {
      surf.verticalDirection = 0;
      surf.verticalSpeed = 0;
      surf.verticalIncrement = kStartIncrement;
    }
    surf.state = 1;
    surf.startX = surf.startY = 0;
  } else if (ax >= static_cast<int32_t>(config.hSurfSensitivity)) {
    if (surf.state != 2) {
      surf.horizontalDirection = 0;
      surf.horizontalSpeed = 0;
    }
    surf.state = 2;
    surf.startX = surf.startY = 0;
  }
  surf.lastMoveTime = now;
}

// The vertical speed grows with each step in one direction, up to a page.
void growVerticalSpeed(MouseSurf& surf, int64_t pageRows) {
  if (surf.verticalSpeed < pageRows) {
    surf.verticalSpeed += surf.verticalIncrement;
    surf.verticalIncrement += 0.001;
  } else {
    surf.verticalSpeed = static_cast<double>(pageRows);
  }
}

// One vertical surf step: the top line moves by the speed, within the first and the last page.
void surfVertically(MouseSurf& surf, View* v, int32_t dy, int64_t now, int64_t pageRows) {
  ViewState& view = v->state;
  int direction = dy < 0 ? -1 : 1;
  surf.lastMoveTime = now;
  if (direction != surf.verticalDirection) {
    surf.verticalSpeed = 0;
    surf.verticalIncrement = kStartIncrement;
    surf.verticalDirection = direction;
  }
  int64_t whole = static_cast<int64_t>(surf.verticalSpeed);
  int64_t n = static_cast<int64_t>(surf.verticalSpeed + 1);
  if (direction < 0) {
    if (view.topline > whole) {
      view.topline = static_cast<int32_t>(view.topline - n);
      if (inputState.shiftHeld) v->scrollPartnerView(-n, false);
      growVerticalSpeed(surf, pageRows);
    } else if (view.topline != 0) {
      view.topline = 0;
      surf.verticalSpeed = 0;
      surf.verticalIncrement = kStartIncrement;
    }
  } else {
    int64_t end = v->lineCount(2) + v->bottomRows;
    if (view.topline + pageRows + whole < end) {
      view.topline = static_cast<int32_t>(view.topline + n);
      if (inputState.shiftHeld) v->scrollPartnerView(n, false);
      growVerticalSpeed(surf, pageRows);
    } else {
      int64_t last = end - pageRows;
      if (last < 0) last = 0;
      if (view.topline != last) view.topline = static_cast<int32_t>(last);
      surf.verticalSpeed = 0;
      surf.verticalIncrement = kStartIncrement;
    }
  }
}

// One horizontal surf step: the offset moves by the speed; at the left edge the surf ends.
void surfHorizontally(MouseSurf& surf, ViewState& view, int32_t dx, int64_t now) {
  int direction = dx < 0 ? -1 : 1;
  surf.lastMoveTime = now;
  if (direction != surf.horizontalDirection) {
    surf.horizontalSpeed = 0;
    surf.horizontalDirection = direction;
  }
  int32_t step = static_cast<int32_t>(surf.horizontalSpeed) + 1;
  if (direction < 0) {
    if (view.horizontalOffset > static_cast<int32_t>(surf.horizontalSpeed)) {
      view.horizontalOffset -= step;
      surf.horizontalSpeed += 0.05;
    } else {
      view.horizontalOffset = 0;
      surf.horizontalSpeed = 0;
      surf.reset();
    }
  } else if (view.horizontalOffset < kMaxHorizontalOffset) {
    view.horizontalOffset += step;
    surf.horizontalSpeed += 0.05;
  }
}

// While surfing the pointer shows the axis and stays put, and the press stops being a click.
void holdPointerWhileSurfing(const MouseSurf& surf, View* v, int32_t x, int32_t y,
                             int32_t previousX, int32_t previousY, bool moved, int64_t now) {
  HCURSOR cursor = surf.state == 1 ? programCursors.sizeNorthSouth : programCursors.sizeWestEast;
  if (cursor) SetCursor(cursor);
  if (moved && now - frameLayout.lastMenuSelectTick > kMenuQuietMs && v->hwnd) {
    POINT back{previousX, previousY};
    if (ClientToScreen(v->hwnd, &back)) SetCursorPos(back.x, back.y);
    v->mouseX = previousX;
    v->mouseY = previousY;
  }
  View::PressRecord& press = v->press;
  if (std::abs(x - press.left.x) > kClickTolerance + 1 ||
      std::abs(y - press.left.y) > kClickTolerance + 1 || now - press.leftTime > kClickMs) {
    press.left = POINT{0, 0};
    press.leftTime = -1;
    press.leftTopLine = -1;
  }
  v->closeHoverBar(0, false);
}

}  // namespace

ViewState* MouseSurf::viewState() const { return boundView ? &boundView->state : nullptr; }

void MouseSurf::reset() {
  state = 0;
  horizontalDirection = 0;
  verticalDirection = 0;
  horizontalSpeed = 0;
  verticalSpeed = 0;
  verticalIncrement = kStartIncrement;
}

int MouseSurf::onMouseMove(int32_t x, int32_t y, int32_t previousX, int32_t previousY) {
  View* v = boundView;
  if (!v) return 0;
  int32_t dx = x - previousX;
  int32_t dy = y - previousY;
  int64_t pageRows = surfPageRows(v);
  bool horizontalOn = KNConfig::getBool(ConfId::kHorizontalSurf);
  int64_t now = platformSeams.now();

  bool filtered = false;
  if (KNConfig::getInt(ConfId::kMotionFilter) != 0) {
    filtered = isJitter(filterY, dy, now, lastFilteredMove);
    // Both axes keep their one-pixel record, also when the other one was jitter.
    if (horizontalOn && isJitter(filterX, dx, now, lastFilteredMove)) filtered = true;
  }

  if (horizontalOn && !filtered) {
    chooseSurfAxis(*this, x, y, dx, dy, now);
  } else if (!horizontalOn && dy != 0) {
    state = 1;
  }

  int result = 0;
  long wholeVertical = static_cast<long>(verticalSpeed);
  long wholeHorizontal = static_cast<long>(horizontalSpeed);
  if (state == 1) {
    v->wheelUnits = 0;
    if (!filtered && dy != 0) {
      surfVertically(*this, v, dy, now, pageRows);
      result = redraw::kRecompose;
    }
  } else if (state == 2 && !filtered && dx != 0) {
    surfHorizontally(*this, v->state, dx, now);
    result = redraw::kRecompose;
  }

  if (engine.traceMode && (static_cast<long>(verticalSpeed) != wholeVertical ||
                    static_cast<long>(horizontalSpeed) != wholeHorizontal))
    logMessage("speed %ld", static_cast<long>(state == 2 ? horizontalSpeed : verticalSpeed));

  if (state == 1 || state == 2)
    holdPointerWhileSurfing(*this, v, x, y, previousX, previousY,
                            dy != 0 || (horizontalOn && dx != 0), now);
  if (state == 1 && verticalDirection < 0 && verticalSpeed > 0.1)
    v->stopNetTextFollow("mouse surf up");
  return result;
}
