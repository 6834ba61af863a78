// view/MouseSurf.h - the mouse surf record of a view: dragging the text along with the mouse.
#pragma once

#include <cstdint>

class View;
struct ViewState;

// How much of a view a mouse or fly step changed.
namespace redraw {
constexpr int kRepaint = 1;    // repaint only
constexpr int kRecompose = 2;  // the top line or horizontal offset changed: recompose, repaint
}  // namespace redraw

struct MouseSurf {
  // Motion filter of one axis: the last one-pixel move.
  struct AxisMove {
    int64_t time = 0;       // tick of the move
    int32_t difference = 0; // its difference
  };

  int32_t state = 0;             // 0 idle, 10 armed, 1 vertical surf, 2 horizontal surf
  int32_t startX = 0;            // start point of the current drag evaluation
  int32_t startY = 0;
  int32_t sumX = 0;              // accumulated differences while surfing
  int32_t sumY = 0;
  int64_t lastMoveTime = 0;      // tick of the last effective surf movement
  int32_t horizontalDirection = 0; // -1 left, 0 none, 1 right
  double horizontalSpeed = 0;
  int32_t verticalDirection = 0; // -1 up, 0 none, 1 down
  double verticalSpeed = 0;      // lines per step
  double verticalIncrement = 0.02;
  AxisMove filterX;              // motion filter record
  AxisMove filterY;
  int64_t lastFilteredMove = 0;  // tick of the last filtered move
  View* boundView = nullptr;     // the view whose top line and offset the surf changes

  // State 0, no directions, no speeds, vertical increment 0.02; the start point and the
  // last-move time stay.
  void reset();
  // One surf step of a left drag from the previous to the current pointer position (client
  // pixels): 0 nothing changed, redraw::kRepaint, redraw::kRecompose. The top line stays within
  // 0 .. the last page; nothing happens before binding.
  int onMouseMove(int32_t x, int32_t y, int32_t previousX, int32_t previousY);

  void bind(View* owner) { boundView = owner; }
  View* view() const { return boundView; }
  // The bound view's state; none before binding.
  ViewState* viewState() const;
};
