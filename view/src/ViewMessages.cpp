// view/ViewMessages.cpp - the message handler of a view window.
#include "view/View.h"

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(window, textLeft, textTop);
      return 0;
    case WM_TIMER:
      onTimer(wParam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
