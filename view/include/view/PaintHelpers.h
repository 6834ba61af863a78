// view/PaintHelpers.h - the painter's shared resources (one back buffer, brushes and pens by
// colour), sprite and icon drawing, colour helpers and small text helpers.
#pragma once

#include <cstdint>

#include <windows.h>

#include "view/ButtonRect.h"
#include "view/SkinSheet.h"
#include "textstore/HelpText.h"

// The one off-screen bitmap that every view paints into; painting is serial on the
// user-interface thread, so all views share it. It is as large as the largest monitor (or the
// virtual desktop) and at least as large as the window being painted; it only ever grows.
struct BackBuffer {
  HDC dc = nullptr;             // memory context holding the bitmap while a pass runs
  HDC cacheDc = nullptr;        // second memory context, for the display cache only
  HBITMAP bitmap = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t creations = 0;        // bitmaps created so far (tests read it)
};

extern BackBuffer backBuffer;

// Makes sure the back buffer exists with at least the given size, compatible with the paint
// context: 0; -1 when a context is missing ("device context failure, no drawing") or the
// bitmap cannot be created ("CreateBM failed (2)").
int prepareBackBuffer(HDC paintDc, int32_t width, int32_t height);
// Deletes the back buffer, its contexts and the cached brushes and pens (shutdown, tests).
void freePaintResources();
// The size the back buffer needs: the largest monitor, or the virtual desktop with "-vdesk".
void backBufferScreenSize(int32_t* width, int32_t* height);

// A solid brush and a 1-pixel solid pen of a colour, created once and kept; none when GDI
// refuses. At most kPaintCacheSlots of each are kept; the oldest is replaced.
constexpr int kPaintCacheSlots = 48;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

HBRUSH cachedBrush(COLORREF colour);
HPEN cachedPen(COLORREF colour);
int cachedBrushCount();
int cachedPenCount();

// A 1-pixel solid line from (x1, y1) to (x2, y2).
void drawPenLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// Copies a sheet rectangle unscaled to (x, y) with per-pixel alpha (transparency 0).
void drawSprite(HDC dc, int srcX, int srcY, int width, int height, int x, int y);
void drawSprite(HDC dc, const SkinRect& sprite, int x, int y);
// The sprite at (x, y), its place and sheet position recorded in the slot when one is given.
void drawRecorded(HDC dc, const SkinRect& sprite, int x, int y, struct ButtonRect* slot);
// The sheet rectangle stretched to width x height.
void drawSpriteStretched(HDC dc, const SkinRect& sprite, int x, int y, int width, int height);
// Plain copy of a sheet rectangle (no blending).
void copySprite(HDC dc, int srcX, int srcY, int width, int height, int x, int y);

// The skin icon of an index 0..71; none for any other index after "wrong resid %d".
const SkinRect* skinIcon(int index);
// Draws the skin icon at (x, y) at its width and at the given height (its own when 0 or
// less) and records the rectangle; false when the icon does not exist.
bool drawIcon(HDC dc, int x, int y, int icon, ButtonRect* rectSlot, int height);
// As drawIcon at its own size with a transparency, halved while the mouse is inside it.
bool drawIconHover(HDC dc, int x, int y, int icon, ButtonRect* rectSlot, int transparency,
                   int mouseX, int mouseY);

// Each channel c becomes c + (255 - c) x percent / 100.
COLORREF fadeToWhite(COLORREF colour, int percent);
// Visibility and transparency of an element at v in the band a < b <= c < d (see the
// painter): below a and from d on not visible; a..b fading in, b..c opaque, c..d fading out.
// Nothing is written when b - a or d - c is below 1.
void fadeRamp(int v, int a, int b, int c, int d, bool* visible, int* transparency);

// NUL, line feed, carriage return and blank.
inline bool isBlankCell(char c) { return c == 0 || c == '\n' || c == '\r' || c == ' '; }
// A rectangle of the source's width and height placed at (x, y); its size through the outs.
RECT placeRect(int x, int y, const RECT& source, int* width, int* height);

// Text and background colour of a row's attribute code (background only counts for title
// and text rows); syntax colours come from the configuration.
struct CellColours {
  COLORREF text;
  COLORREF background;
  bool transparent;  // the code draws its cell transparent (the cursor codes)
};
CellColours attributeColours(unsigned char code);

// skipPlatformLines, the platform filter of the help lines, lives with the help text.

