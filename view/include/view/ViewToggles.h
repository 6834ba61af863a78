// view/ViewToggles.h - process-wide switches of the view commands: the unique line match, the
// views minimised together and the hidden bookmark list.
#pragma once

#include <cstdint>

extern bool lineMatchOn;          // the unique line match compares two views
extern int32_t lineMatchLeft;     // the pair of view indexes it compares
extern int32_t lineMatchRight;
extern bool viewsMinimized;       // every view window was minimised by toggleMinimizeAllViews
extern int32_t bookmarkListHidden; // 1: the bookmark list is hidden

// Minimises every view window, or restores them all when they were minimised together.
void toggleMinimizeAllViews();
