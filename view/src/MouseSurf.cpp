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
  int64_t pageRows = v->lineHeight > 0 ? (static_cast<int64_t>(v->clientHeight) - v->textTop) /
                                                 v->lineHeight - v->bottomRows - 1
                                       : 600;
  if (pageRows < 1) pageRows = 1;
  bool horizontalOn = KNConfig::getBool(ConfId::kHorizontalSurf);
  int64_t now = platformSeams.now();

  bool filtered = false;
  if (KNConfig::getInt(ConfId::kMotionFilter) != 0) {
    filtered = isJitter(filterY, dy, now, lastFilteredMove);
    // Both axes keep their one-pixel record, also when the other one was jitter.
    if (horizontalOn && isJitter(filterX, dx, now, lastFilteredMove)) filtered = true;
  }

  if (horizontalOn && !filtered) {
    bool evaluate = false;
    if (state == 0) {
      state = 10;
      startX = x;
      startY = y;
      sumX = sumY = 0;
    } else if (state == 10) {
      evaluate = true;
    } else if (lastMoveTime == 0 || now - lastMoveTime > kPauseMs) {
      startX = x;
      startY = y;
      sumX = sumY = 0;
      lastMoveTime = now;
    } else {
      evaluate = startX != 0 && startY != 0;
    }
    if (evaluate) {
      int32_t ax = std::abs(x - startX);
      int32_t ay = std::abs(y - startY);
      if (state == 1 || state == 2) {
        sumX += dx;
        sumY += dy;
        ax = std::abs(sumX);
        ay = std::abs(sumY);
      }
      if (ay >= static_cast<int32_t>(config.vSurfSensitivity)) {
        if (state != 1) {
          verticalDirection = 0;
          verticalSpeed = 0;
          verticalIncrement = kStartIncrement;
        }
        state = 1;
        startX = startY = 0;
      } else if (ax >= static_cast<int32_t>(config.hSurfSensitivity)) {
        if (state != 2) {
          horizontalDirection = 0;
          horizontalSpeed = 0;
        }
        state = 2;
        startX = startY = 0;
      }
      lastMoveTime = now;
    }
  } else if (!horizontalOn && dy != 0) {
    state = 1;
  }

  int result = 0;
  long wholeVertical = static_cast<long>(verticalSpeed);
  long wholeHorizontal = static_cast<long>(horizontalSpeed);
  ViewState& view = v->state;
  if (state == 1) {
    v->wheelUnits = 0;
    if (!filtered && dy != 0) {
      int direction = dy < 0 ? -1 : 1;
      lastMoveTime = now;
      if (direction != verticalDirection) {
        verticalSpeed = 0;
        verticalIncrement = kStartIncrement;
        verticalDirection = direction;
      }
      auto grow = [&]() {
        if (verticalSpeed < pageRows) {
          verticalSpeed += verticalIncrement;
          verticalIncrement += 0.001;
        } else {
          verticalSpeed = static_cast<double>(pageRows);
        }
      };
      int64_t whole = static_cast<int64_t>(verticalSpeed);
      int64_t n = static_cast<int64_t>(verticalSpeed + 1);
      if (direction < 0) {
        if (view.topline > whole) {
          view.topline = static_cast<int32_t>(view.topline - n);
          if (shiftHeld) v->scrollPartnerView(-n, false);
          grow();
        } else if (view.topline != 0) {
          view.topline = 0;
          verticalSpeed = 0;
          verticalIncrement = kStartIncrement;
        }
        result = 2;
      } else {
        int64_t end = v->lineCount(2) + v->bottomRows;
        if (view.topline + pageRows + whole < end) {
          view.topline = static_cast<int32_t>(view.topline + n);
          if (shiftHeld) v->scrollPartnerView(n, false);
          grow();
        } else {
          int64_t last = end - pageRows;
          if (last < 0) last = 0;
          if (view.topline != last) view.topline = static_cast<int32_t>(last);
          verticalSpeed = 0;
          verticalIncrement = kStartIncrement;
        }
        result = 2;
      }
    }
  } else if (state == 2 && !filtered && dx != 0) {
    int direction = dx < 0 ? -1 : 1;
    lastMoveTime = now;
    if (direction != horizontalDirection) {
      horizontalSpeed = 0;
      horizontalDirection = direction;
    }
    int32_t step = static_cast<int32_t>(horizontalSpeed) + 1;
    if (direction < 0) {
      if (view.horizontalOffset > static_cast<int32_t>(horizontalSpeed)) {
        view.horizontalOffset -= step;
        horizontalSpeed += 0.05;
      } else {
        view.horizontalOffset = 0;
        horizontalSpeed = 0;
        reset();
      }
    } else if (view.horizontalOffset < kMaxHorizontalOffset) {
      view.horizontalOffset += step;
      horizontalSpeed += 0.05;
    }
    result = 2;
  }

  if (traceMode && (static_cast<long>(verticalSpeed) != wholeVertical ||
                    static_cast<long>(horizontalSpeed) != wholeHorizontal))
    logMessage("speed %ld", static_cast<long>(state == 2 ? horizontalSpeed : verticalSpeed));

  if (state == 1 || state == 2) {
    HCURSOR cursor = state == 1 ? programCursors.sizeNorthSouth : programCursors.sizeWestEast;
    if (cursor) SetCursor(cursor);
    bool moved = dy != 0 || (horizontalOn && dx != 0);
    if (moved && now - lastMenuSelectTick > kMenuQuietMs && v->hwnd) {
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
    if (v->chrome.hoverBar) v->closeHoverBar(0, false);
  }
  if (state == 1 && verticalDirection < 0 && verticalSpeed > 0.1)
    v->stopNetTextFollow("mouse surf up");
  return result;
}
