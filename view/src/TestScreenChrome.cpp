// view/src/TestScreenChrome.cpp - the lines of the test screen file that tell where the buttons
// were painted and which overlays are open: the chrome writes them, the view adds its side
// bookmark list between its buttons and its overlays.
#include "view/TestScreen.h"

#include <cstdio>

#include "view/View.h"

void writeChromeScreenLines(FILE* file, View* view) {
  view->chrome.writeTestScreenButtons(file, *view);
  // The side bookmark list as the paint placed it, its add buttons included.
  const RECT& list = view->bookmarkSession.listRect();
  if (view->showsBookmarkList() && list.bottom > 0)
    std::fprintf(file, "bookmarklist\t%ld\t%ld\t%ld\t%ld\n", static_cast<long>(list.left),
                 static_cast<long>(list.top), static_cast<long>(list.right),
                 static_cast<long>(list.bottom));
  view->chrome.writeTestScreenOverlays(file);
}
