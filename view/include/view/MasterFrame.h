// view/MasterFrame.h - the single frame record: the area of all views, the layout, the frame
// mode and the frame window.
#pragma once

#include <cstdint>

#include <windows.h>

#include "config/StartMode.h"  // masterFrameMode, isolatedWindows, startLean

class View;

struct MasterFrame {
  int32_t areaWidth = 0;       // size of the desktop area
  int32_t areaHeight = 0;
  int32_t x = 20;              // the frame window in master frame mode, else the views' area
  int32_t y = 20;
  int32_t w = 800;
  int32_t h = 600;
  int32_t areaExtra = 20;      // a fifth value of the area, kept but not used
  uint8_t stacked = 0;         // 0 views side by side, 1 stacked
  uint8_t masterMode = 0;      // 1 in master frame mode
  HWND hwnd = nullptr;         // the frame window (master frame mode only)
  RECT clientRect = {};        // its client rectangle
  RECT desktopRect = {};       // the work area the frame lives on
  int32_t width = 760;         // frame width and its integer third and half
  int32_t widthThird = 200;
  int32_t widthHalf = 300;
  int32_t snappedHeight = 500; // height rounded to multiples of 15 plus 20, to centre dialogs
  int32_t activeIndex = 0;     // the view activated last
  uint8_t relayout = 0;        // set while the frame mode changes

  bool isMaster() const { return masterMode == 1; }
  void setActiveView(int index) { activeIndex = index; }

  // Area and layout.
  // desktopRect: the work area of monitor number - 1 above 0; else, with any coordinate above
  // 0, the work area of the monitor holding the rectangle; else the desktop narrowed to the
  // system work area.
  void setDesktopArea(const RECT* rect, int monitorNumber);
  // The frame on the start monitor's work area with margins of 20 (40 below).
  void defaultLayout();
  // "x:y:w:h" with an optional fifth field: 9 with fewer than four fields, else setArea.
  int parseArea(const char* text);
  // ["m" N ":"] one to four margins ("all", "v:h", "top:h:bottom", "top:right:bottom:left")
  // with an optional "@" monitor: 9 for margins that leave no room (width not above 99, height
  // not above 49), else setArea on that monitor's work area.
  int parseSpace(const char* text);
  // Stores the area; outside trace mode the width is kept in 450..areaWidth, the height in
  // 200..areaHeight, x and y at least 0 and (with one monitor) inside the area. 0.
  int setArea(int32_t newX, int32_t newY, int32_t newW, int32_t newH, int32_t extra,
              bool exactHeight);
  // Sets width with its third and half.
  void setWidth(int32_t value);
  // Origin of the view rectangles: 0 in master frame mode, else x and y.
  int32_t originX() const { return isMaster() ? 0 : x; }
  int32_t originY() const { return isMaster() ? 0 : y; }
  // Size of the tiled area: the client size in master frame mode, else w and h.
  int32_t tileWidth() const;
  int32_t tileHeight() const;
  // A share in 1/100,000 of the tiled width or height, in pixels.
  int32_t scaleX(int64_t share) const;
  int32_t scaleY(int64_t share) const;
  // The frame's margins to desktopRect and the monitor holding it: 5 when the right or bottom
  // margin is negative, else 0.
  int marginsToDesktop(int32_t* top, int32_t* right, int32_t* bottom, int32_t* left,
                       int* monitorIndex) const;
  // The first view whose active flag is set, or none.
  View* firstActiveView() const;
  // The view activated last (activeIndex), else the first active view, else view 0; none
  // without views.
  View* lastActiveView() const;
  // refreshByType on every view.
  void refreshViews(int type, int value1, int value2);
  // F2: views side by side or stacked.
  void toggleLayout();
  void toggleMinimized();
  void toggleMaximized();

  // Tiling.
  // Gives every view its relative rectangle by weight: 1 without views, else 0.
  int computeShares();
  // Puts every view at its rectangle, moving the windows with move: 1 without views, else 0.
  // Every view but a solo one and the last loses the gap from its width (its height when
  // stacked) when three gaps are less than that size.
  int placeViews(bool move);
  int placeViews(bool move, int32_t gap);
  // "gapsize" with "usegaps" on, outside master frame mode; else 0.
  int32_t gapSize() const;

  // Views in the list.
  // Creates a view at the index (the frame window first in master frame mode) with its window:
  // the view, or none when the list is full, memory runs out or the window cannot be created
  // (the view is removed again then, after the box "cannot create window.").
  View* insertView(int index);
  // Closes the view at the index: 9 while busy ("close blocked, load ongoing") or for a bad
  // index, else 0.
  int closeView(int index);

  // The frame window.
  // Creates the frame window "Kavrin" of the frame class at x, y, w, h: 0, 9 on failure.
  int createWindow();
  // Handles the frame window's messages.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // 2110 toggles the maximised frame; other ids go to the view activated last (view 0 when
  // that index is out of range).
  void onCommand(int commandId);
  // Writes the frame's margins into the "space" setting (not outside the desktop).
  void storeLocation();
  // Outside master frame mode: a foreign visible window over a view, kept in frameLayout.coveringWindow.
  bool findCoveringWindow();
  // Leaves master frame mode (isolated windows, or overscan popups with overscan) or enters
  // it; every view window is made anew.
  void switchFrameMode(bool overscan);
  // Enables or greys the first two items of the frame menu's second submenu by "assist":
  // 1 outside master frame mode, 2 without a menu, 3 without the submenu, else 0.
  int updateMenuState();
  // The frame window's title, when there is a frame window.
  void setTitleText(const char* text);
};

extern MasterFrame masterFrame;


// The foreign window found over a view.
struct CoveringWindow {
  bool found = false;
  int32_t viewIndex = -1;
  char title[200] = {};
};
// What the frame lends the views' layout, and what it found over them.
struct FrameLayout {
  int32_t borderAllowanceX = 0;  // view window border: 20 and 40 for isolated windows, else 0
  int32_t borderAllowanceY = 0;
  int32_t bookmarkColumnWide = 180;  // side bookmark column of wide views
  int32_t bookmarkColumnNarrow = 120;  // of the others
  CoveringWindow coveringWindow{};
  int64_t lastMenuSelectTick = 0;
};
extern FrameLayout frameLayout;

// Sets a view's relative rectangle in 1/100,000 of the area: 9 with the errors
// "setrelpos: wrong position ..." or "setrelpos: wrong size ..." (the old values stay), else 0.
int setrelpos(View* view, int64_t relX, int64_t relY, int64_t relW, int64_t relH);
// The frame window procedure: every message goes to masterFrame.onMessage.
LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Moves a dialog smaller than the frame area to its centre, in each dimension that fits,
// without resizing or activating it.
void centerDialogInArea(HWND dialog);

