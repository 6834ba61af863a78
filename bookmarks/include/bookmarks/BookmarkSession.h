// bookmarks/BookmarkSession.h - what a view keeps of its bookmarks and history: the bookmark bar
// and the side list as painting placed them, their drag and hover state, and the history ring.
#pragma once

#include <cstdint>

#include <windows.h>

class HistoryRing;  // back and forward steps of a view

struct BookmarkSession {
  // Geometry of the bookmark bar as the painter last placed it, and its drag state.
  struct BookmarkBar {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;          // where the row text ends
    int32_t rowHeight = 0;
    int32_t lowerLimit = 0;     // 0: no limit
    int32_t firstShown = 0;     // entry shown in the top row
    int32_t tabsLeft = 0;       // set tabs; 0 when none are drawn
    int32_t tabsTop = 0;
    uint32_t shownSets = 0;     // bit k - 1 for set k
    uint8_t dragging = 0;
    int32_t dragX = 0;          // last mouse position of the drag
    int32_t dragY = 0;
    int32_t dragSteps = 0;      // horizontal step counter
    uint8_t dragToView = 0;     // a bookmark is dragged to another view
    int32_t draggedEntry = -1;
    int32_t dragStartX = 0;
    int32_t pressedEntry = -1;  // row pressed last; timer 6 starts its drag
  };

  HistoryRing* history = nullptr;
  BookmarkBar bookmarkBar;
  int32_t bookmarkScroll = 0;
  int32_t hoveredItem = -1;         // bookmark row under the pointer
  // The side bookmarks under the text: 0 text may overlap them (they hide under it), 1 shown
  // while the pointer is over them, 2 kept shown (text may not overlap).
  uint8_t bookmarkTextMode = 2;
  uint8_t sidebarBesideBookmarks = 0;
  RECT bookmarkListRect = {-1, -1, -1, -1}; // the side bookmark list as painting placed it
  uint8_t bookmarkListAtBottom = 0; // the list is anchored at the bottom edge
  uint8_t columnDrag = 0;           // the side bookmark column is being resized
  uint8_t spotMarked = 0;           // the bookmark spot line is marked
  int32_t maskOriginKind = 0;       // how the masks were last set: 1 search, 2 bookmark or step
  uint8_t stateRestored = 0;        // a bookmark or history step was applied since the last
                                    // status composition
};
