// bookmarks/BookmarkTestScreen.h - the bookmark lines of the screen file the GUI tests read.
#pragma once

#include <cstdio>

class View;

// "bmset TAB n", one "bookmark TAB index TAB title" line per listed entry (lost ones end in
// " (lost)") and "place TAB top line TAB find mask" of the view.
void writeBookmarkScreenLines(FILE* file, View* view);
