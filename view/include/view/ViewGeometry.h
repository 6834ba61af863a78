// view/ViewGeometry.h - process-wide answers about the views' layout: the view count groups and
// the visibility of the side bookmark list.
#pragma once

#include <cstdint>

// Visibility of the side bookmark list, shared by all views.
struct BookmarkListVisibility {
  int32_t hidden = 0;      // 0 shown, 1 hidden by the user, 2 hidden while a view moves
  int32_t keptWidth = 0;   // list width plus 50 pixels when it was hidden automatically
  int32_t keptBottom = 0;  // the list bottom then
};
extern BookmarkListVisibility bookmarkListVisibility;

// The view count is 2 or 3.
bool twoOrThreeViews();
// A bookmark set is open and the list is not hidden.
bool bookmarkListEnabled();
// The open bookmark set 1..9, or -1 when none is open.
int32_t openBookmarkSetNumber();
// Rebuilds the window title of every view.
void retitleAllViews();
// Some view monitors a file.
bool anyViewMonitoring();
