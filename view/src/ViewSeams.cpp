// view/ViewSeams.cpp - the operations of the upper libraries, unset until start-up, and the
// default clock, input and timer services.
#include "view/ViewSeams.h"

#include "base/Clock.h"
#include "view/View.h"

namespace {

// The high word tells what is in the queue now, the low word only what arrived since the last
// call, so input noticed earlier but not yet handled still counts.
bool queuedInput() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

// The top bit means the key is down, which makes the SHORT negative.
bool shiftKeyDown() { return GetKeyState(VK_SHIFT) < 0; }

void setViewTimer(View* view, UINT_PTR id, UINT milliseconds) {
  if (view && view->hwnd) SetTimer(view->hwnd, id, milliseconds, nullptr);
}

void killViewTimer(View* view, UINT_PTR id) {
  if (view && view->hwnd) KillTimer(view->hwnd, id);
}

constexpr ViewSeams defaultSeams() {
  ViewSeams seams;
  seams.now = getTickMs;
  seams.inputPending = queuedInput;
  seams.shiftHeld = shiftKeyDown;
  seams.setTimer = setViewTimer;
  seams.killTimer = killViewTimer;
  return seams;
}

}  // namespace

ViewSeams viewSeams = defaultSeams();

// Puts back just these five services; other members of viewSeams keep what was set at start-up.
void resetViewTimingSeams() {
  ViewSeams defaults = defaultSeams();
  viewSeams.now = defaults.now;
  viewSeams.inputPending = defaults.inputPending;
  viewSeams.shiftHeld = defaults.shiftHeld;
  viewSeams.setTimer = defaults.setTimer;
  viewSeams.killTimer = defaults.killTimer;
}
