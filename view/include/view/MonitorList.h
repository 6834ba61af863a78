// view/MonitorList.h - the display monitors, recorded once at start-up: their rectangles, work
// areas, the largest monitor size and the virtual screen size.
#pragma once

#include <cstdint>

#include <windows.h>

struct MonitorList {
  static constexpr int kMaxMonitors = 20; // monitors recorded at most
  static constexpr int kSlots = 24;       // entries of each array

  int32_t count = 0;          // monitors recorded, 0..20
  int32_t largestWidth = 0;   // the largest monitor width and height seen
  int32_t largestHeight = 0;
  int32_t virtualWidth = 0;   // size of the virtual screen
  int32_t virtualHeight = 0;
  int32_t x[kSlots] = {};     // monitor rectangles
  int32_t y[kSlots] = {};
  int32_t width[kSlots] = {};
  int32_t height[kSlots] = {};
  int32_t workX[kSlots] = {}; // their work areas
  int32_t workY[kSlots] = {};
  int32_t workWidth[kSlots] = {};
  int32_t workHeight[kSlots] = {};

  // Records the monitors anew (none with "-safe": then the desktop window's rectangle is
  // monitor 0, with an empty work area), then the virtual screen size (the largest monitor
  // when the system reports none).
  void enumerate();
  // Appends one monitor and its work area and raises the largest size: false when 20 are
  // recorded already (nothing changes then).
  bool add(const RECT& monitor, const RECT& work);
  // The first monitor whose rectangle contains the rectangle; 0 when none does.
  int indexOfRect(const RECT& rect) const;
  // The work area of a monitor as left, top, right, bottom; a bad index means monitor 0.
  // Always true.
  bool workArea(int index, RECT* area) const;
  // The work area of the monitor that contains the rectangle. Always true.
  bool workAreaOfRect(const RECT& rect, RECT* area) const;
  // In trace mode logs "[blue] monitor %d: %d %d %dx%d" per monitor and the virtual size.
  void logMonitors() const;
};

extern MonitorList monitorList;

// The enumeration callback: lParam is the MonitorList to fill. A call without rectangle goes
// on; a full list stops the enumeration.
BOOL CALLBACK monitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM lParam);
// The monitor's position and true; 0, 0 and false for a bad index.
bool monitorIndexPoint(int index, int32_t* x, int32_t* y);
// Enumerates the display monitors of the global list again.
void refreshMonitors();
