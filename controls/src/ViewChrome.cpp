// controls/ViewChrome.cpp - the view's button rectangles hidden before the next paint places them.
#include "controls/ViewChrome.h"

#include <cstddef>

void ViewChrome::hideButtons() {
  // The single buttons are declared in one row, closeButton first and lineEndButton last.
  static_assert(offsetof(ViewChrome, lineEndButton) - offsetof(ViewChrome, closeButton) ==
                78 * sizeof(ButtonRect));
  ButtonRect* first = &closeButton;
  ButtonRect* end = &lineEndButton + 1;
  for (ButtonRect* r = first; r < end; ++r) r->hide();
  for (ButtonRect& r : spareButtons) r.hide();
  for (ButtonRect& r : controlButtons) r.hide();
  for (ButtonRect& r : panelRects) r.hide();
  infoRect.hide();
}
