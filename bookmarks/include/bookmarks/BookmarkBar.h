// bookmarks/BookmarkBar.h - what the bookmark bar of a view does outside its drawing and clicks.
#pragma once

class View;

// Timer 6: the drag of the pressed row starts when the left button still holds it.
void onBookmarkPressTimer(View* view);
