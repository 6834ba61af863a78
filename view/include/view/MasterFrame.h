// view/MasterFrame.h - the single frame record: the area of all views, the layout, the frame
// mode and the frame window.
#pragma once

#include <cstdint>

#include <windows.h>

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
  // Enables or greys the first two items of the frame menu's second submenu by "assist":
  // 1 outside master frame mode, 2 without a menu, 3 without the submenu, else 0. Least form
  // until the configuration exists: the items keep their state.
  int updateMenuState();
  // The frame window's title, when there is a frame window.
  void setTitleText(const char* text);
};

extern MasterFrame masterFrame;

extern bool masterFrameMode;   // start in master frame mode
extern bool isolatedWindows;   // outside it: isolated windows when on, overscan popups when off
extern int32_t borderAllowanceX; // view window border: 20 and 40 for isolated windows, else 0
extern int32_t borderAllowanceY;
extern bool startLean;         // a single view starts centred
extern int32_t bookmarkColumnWide;   // side bookmark column of wide views
extern int32_t bookmarkColumnNarrow; // of the others

// The foreign window found over a view.
struct CoveringWindow {
  bool found = false;
  int32_t viewIndex = -1;
  char title[200] = {};
};
extern CoveringWindow coveringWindow;
extern int64_t lastMenuSelectTick;

// Moves a dialog smaller than the frame area to its centre, in each dimension that fits,
// without resizing or activating it.
void centerDialogInArea(HWND dialog);
