// bookmarks/BookmarkCommands.cpp - the bookmark commands of the menu: the
// list exported as text.
#include "view/View.h"

// Least form until the list can be written as text: nothing is exported.
void View::exportBookmarks() {}
