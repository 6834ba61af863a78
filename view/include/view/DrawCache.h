// view/DrawCache.h - rendered text rows of a view kept as bands of one extra bitmap, so that an
// unchanged row is copied instead of drawn again. No setting of the program switches it on.
#pragma once

#include <cstdint>

#include <windows.h>

class View;

// The cache's switches and counters, one set for the process.
struct DrawCacheState {
  // Process-wide switches, off from the start; nothing in the program sets them.
  bool displayCacheEnabled = false;
  bool deferredCopiesEnabled = false;
  // Counted by cached drawing; read by the statistics.
  int32_t drawCacheHits = 0;
  int32_t drawCacheMisses = 0;
  int32_t drawCacheCopies = 0;
};
extern DrawCacheState drawCacheState;

struct DrawCacheSlot {
  static constexpr int kRowChars = 810;
  int32_t lineKey = -1;          // global line held; -1 free
  int32_t useStamp = 0;          // use counter at the last use
  int32_t bandY = 0;             // top of the band: slot index x line height
  int32_t width = 0;             // pixel width of the rendered row
  int32_t columns = 0;           // columns the row was rendered with
  uint8_t valid = 0;             // the band holds the rendered row
  uint8_t deferred = 0;          // a copy of this band is pending
  int32_t copy[6] = {};          // source band y, destination x, destination y, width, height, clip x
  char text[kRowChars] = {};     // the text row the band was rendered from
  char colours[kRowChars] = {};  // its colour row
};

class DrawCache {
public:
  static constexpr int kSlots = 210;
  static constexpr int kUsedSlots = 200;
  static constexpr int kFullSlots = 190;

  // Everything zero, bound to the view, cleared.
  explicit DrawCache(View* view);
  // All slots zero, line key -1 for the used ones, use counter 1.
  void clear();
  // Usable rows from the display cache height and the view's line height: 0; 9 without a line
  // height or with fewer than 5 rows (then none are usable). 200 or more log
  // "[note] drawcache.full: %d/%d" and use 190. A changed count clears the cache.
  int fitRows();
  // Clears every pending copy mark (start of a paint).
  void clearDeferred();
  // The slot for a line rendered from the text and colour rows with the columns; none when no
  // slot can be had. *hit tells whether the slot already holds that rendering.
  DrawCacheSlot* slotFor(int32_t line, int32_t columns, const char* text, const char* colours,
                         int* index, bool* hit);
  // Performs the pending copies, merging runs of adjacent bands into one copy each.
  void flushDeferred(HDC dc, HDC cacheDc);

  DrawCacheSlot slots[kSlots];
  int32_t useCounter = 1;
  int32_t usableSlots = 0;
  int32_t bitmapHeight = 0;      // height of the display cache bitmap; set with the bitmap
  View* view = nullptr;
};

// A bitmap copy; in trace mode the destination's corners get 5-pixel red ticks.
void blitWithDebugFrame(HDC dc, int x, int y, int width, int height, HDC sourceDc, int sourceX,
                        int sourceY, DWORD operation);

// Makes the view's display cache bitmap (back buffer size, 800 pixels higher) and clears the
// pending copies at the start of a paint: 0; 1 while the cache is off; 9 after "cannot create
// display cache (%d,%d)" or "missing display cache context", which switch the cache off.
int prepareDisplayCache(View* view, HDC windowDc);
