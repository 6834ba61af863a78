// view/PaintHelpers.cpp - the painter's shared resources, sprite and colour helpers and small
// text helpers.
#include "view/PaintHelpers.h"

#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "view/ButtonRect.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "view/ViewList.h"

// Keeps the GDI objects that painting reuses between calls and draws rectangles, lines and skin
// sprites with them. prepareBackBuffer makes the off-screen bitmap held in this shared backBuffer,
// while fillRect and drawPenLine take their brush or pen from a cache keyed by colour. The sprite
// helpers draw from skinBitmap, and some also record the drawn area in a ButtonRect so that the
// record matches the picture. The remaining functions are arithmetic on colours, fades and
// rectangles. freePaintResources releases the buffer and both caches, and the next use builds them
// again.
BackBuffer backBuffer;

namespace {

// Colours written #RRGGBB as COLORREF.
constexpr COLORREF hex(uint32_t rgb) {
  // COLORREF keeps red in the lowest byte, so red and blue change places and green stays: 0xF06000
  // becomes 0x0060F0.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// GDI objects by colour; replaced round-robin once all slots are taken.
template <typename Handle>
struct ColourCache {
  // Only the first used entries count. Unused slots hold colour 0, which is also black, so a
  // search beyond used would return a null handle for black.
  COLORREF colours[kPaintCacheSlots] = {};
  Handle handles[kPaintCacheSlots] = {};
  int used = 0;
  int next = 0;  // slot replaced next when full

  Handle find(COLORREF colour) const {
    for (int i = 0; i < used; ++i)
      if (colours[i] == colour) return handles[i];
    return nullptr;
  }
  // The cache owns the handle from here on and deletes it on replacement or in clear. Once full,
  // slots are replaced in the order 0, 1, 2 and so on, however recently they were used, so a
  // handle given out earlier stays valid only until its slot comes round.
  Handle add(COLORREF colour, Handle handle) {
    int slot;
    if (used < kPaintCacheSlots) {
      slot = used++;
    } else {
      slot = next;
      DeleteObject(handles[slot]);
      next = (next + 1) % kPaintCacheSlots;
    }
    colours[slot] = colour;
    handles[slot] = handle;
    return handle;
  }
  void clear() {
    for (int i = 0; i < used; ++i) DeleteObject(handles[i]);
    used = next = 0;
  }
};

// Brushes and pens made once per colour.
struct ColourCaches {
  ColourCache<HBRUSH> brushes{};
  ColourCache<HPEN> pens{};
} colourCaches;

// Width and height are maximised separately: monitors of 1920x1080 and 1080x1920 give 1920x1920,
// enough for a window filling either one. A monitor whose data cannot be read is passed over, and
// TRUE keeps the enumeration going.
BOOL CALLBACK largestMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    auto* size = reinterpret_cast<SIZE*>(data);
    LONG w = info.rcMonitor.right - info.rcMonitor.left;
    LONG h = info.rcMonitor.bottom - info.rcMonitor.top;
    if (w > size->cx) size->cx = w;
    if (h > size->cy) size->cy = h;
  }
  return TRUE;
}

}  // namespace

// The brush belongs to the cache, so callers must not delete it. A failed creation is not stored,
// so the next call for that colour tries again.
HBRUSH cachedBrush(COLORREF colour) {
  if (HBRUSH brush = colourCaches.brushes.find(colour)) return brush;
  HBRUSH brush = CreateSolidBrush(colour);
  return brush ? colourCaches.brushes.add(colour, brush) : nullptr;
}

// All pens are solid and one pixel wide, which is why the colour alone is enough as a key.
// Ownership and failure work as in cachedBrush.
HPEN cachedPen(COLORREF colour) {
  if (HPEN pen = colourCaches.pens.find(colour)) return pen;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  return pen ? colourCaches.pens.add(colour, pen) : nullptr;
}

int cachedBrushCount() { return colourCaches.brushes.used; }
int cachedPenCount() { return colourCaches.pens.used; }

// The virtual desktop size spans all monitors together; the other branch gives the largest single
// width and height. If neither yields a positive size, the primary screen is used.
void backBufferScreenSize(int32_t* width, int32_t* height) {
  SIZE size = {0, 0};
  if (config.virtualDesktop) {
    size.cx = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    size.cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  } else {
    EnumDisplayMonitors(nullptr, nullptr, largestMonitor, reinterpret_cast<LPARAM>(&size));
  }
  if (size.cx <= 0 || size.cy <= 0) {
    size.cx = GetSystemMetrics(SM_CXSCREEN);
    size.cy = GetSystemMetrics(SM_CYSCREEN);
  }
  *width = size.cx;
  *height = size.cy;
}

// Returns 0 once the context and a bitmap of at least the requested size exist, or -1 after a
// logged failure. The bitmap is not selected into the context here. It is made from paintDc
// because a bitmap compatible with a fresh memory context would be monochrome.
int prepareBackBuffer(HDC paintDc, int32_t width, int32_t height) {
  if (!backBuffer.dc) backBuffer.dc = CreateCompatibleDC(paintDc);
  if (!backBuffer.cacheDc) backBuffer.cacheDc = CreateCompatibleDC(paintDc);
  if (!backBuffer.dc) {
    logError(2, "device context failure, no drawing");
    return -1;
  }
  // The buffer only grows: one that fits needs no look at the monitors.
  if (backBuffer.bitmap && backBuffer.width >= width && backBuffer.height >= height) return 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  backBufferScreenSize(&screenWidth, &screenHeight);
  // A window larger than every monitor would otherwise show stale pixels beyond the buffer.
  if (width < screenWidth) width = screenWidth;
  // Rounding up to the screen size lets later window growth within it take the early return above.
  // A 2000x500 window on a 1920x1080 screen gets a 2000x1080 buffer.
  if (height < screenHeight) height = screenHeight;
  if (backBuffer.bitmap && (backBuffer.width < width || backBuffer.height < height)) {
    DeleteObject(backBuffer.bitmap);
    // Cleared at once so that a failed creation below leaves no handle to a deleted bitmap. The
    // stored width and height are consulted only while bitmap is set.
    backBuffer.bitmap = nullptr;
  }
  if (!backBuffer.bitmap) {
    backBuffer.bitmap = CreateCompatibleBitmap(paintDc, width, height);
    if (!backBuffer.bitmap) {
      logError(2, "CreateBM failed (2)");
      return -1;
    }
    backBuffer.width = width;
    backBuffer.height = height;
    ++backBuffer.creations;
  }
  return 0;
}

// Assigning an empty BackBuffer clears the handles, so a second call deletes nothing twice. The
// creations count is carried over and keeps counting across releases. No cached brush or pen may
// still be selected into a context, since DeleteObject fails on those.
void freePaintResources() {
  if (backBuffer.bitmap) DeleteObject(backBuffer.bitmap);
  if (backBuffer.dc) DeleteDC(backBuffer.dc);
  if (backBuffer.cacheDc) DeleteDC(backBuffer.cacheDc);
  int creations = backBuffer.creations;
  backBuffer = BackBuffer{};
  backBuffer.creations = creations;
  colourCaches.brushes.clear();
  colourCaches.pens.clear();
}

// Returns 0, or 9 when no brush could be made. FillRect leaves out the right and bottom edges:
// left 10 and right 20 paint columns 10 to 19.
int View::fillRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = cachedBrush(colour);
  if (!brush) {
    logError(2, "CreateSB failed (4)");
    return 9;
  }
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
  return 0;
}

void drawPenLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = cachedPen(colour);
  if (!pen) return;
  // The old pen has to come back afterwards: the cache deletes pens when it replaces a slot, and
  // DeleteObject fails on a pen that is still selected.
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  // LineTo stops short of its end point, so a horizontal line from 0 to 10 covers pixels 0 to 9.
  LineTo(dc, x2, y2);
  SelectObject(dc, previous);
}

// Source and destination sizes are equal, so nothing is scaled; the final 0 means no added
// transparency.
void drawSprite(HDC dc, int srcX, int srcY, int width, int height, int x, int y) {
  skinBitmap.blendTo(dc, x, y, width, height, srcX, srcY, width, height, 0);
}

void drawSprite(HDC dc, const SkinRect& sprite, int x, int y) {
  drawSprite(dc, sprite.x, sprite.y, sprite.width, sprite.height, x, y);
}

// With a slot, both the drawn area and the sprite's position on the sheet are stored; null just
// draws.
void drawRecorded(HDC dc, const SkinRect& sprite, int x, int y, ButtonRect* slot) {
  drawSprite(dc, sprite, x, y);
  if (slot) {
    slot->set(x, y, sprite.width, sprite.height);
    slot->setSprite(sprite.x, sprite.y);
  }
}

void drawSpriteStretched(HDC dc, const SkinRect& sprite, int x, int y, int width, int height) {
  skinBitmap.blendTo(dc, x, y, width, height, sprite.x, sprite.y, sprite.width, sprite.height,
                     0);
}

// SRCCOPY ignores alpha, unlike drawSprite. Nothing is drawn while the sheet has no device
// context.
void copySprite(HDC dc, int srcX, int srcY, int width, int height, int x, int y) {
  if (skinBitmap.memoryDc())
    BitBlt(dc, x, y, width, height, skinBitmap.memoryDc(), srcX, srcY, SRCCOPY);
}

// The sheet has no icon 35 (its row is empty): asking for it is a wrong id like any other, where
// an empty row would place a button of no size.
const SkinRect* skinIcon(int index) {
  if (index < 0 || index >= kSkinIconCount || kSkinIcons[index].width == 0) {
    logError(2, "wrong resid %d", index);
    return nullptr;
  }
  return &kSkinIcons[index];
}

// A positive height stretches the icon vertically only; zero or less keeps the sprite's own
// height. The slot records the height actually drawn, and stays untouched when skinIcon rejects
// the id.
bool drawIcon(HDC dc, int x, int y, int icon, ButtonRect* rectSlot, int height) {
  const SkinRect* sprite = skinIcon(icon);
  if (!sprite) return false;
  int h = height > 0 ? height : sprite->height;
  skinBitmap.blendTo(dc, x, y, sprite->width, h, sprite->x, sprite->y, sprite->width,
                     sprite->height, 0);
  if (rectSlot) {
    rectSlot->set(x, y, sprite->width, h);
    rectSlot->setSprite(sprite->x, sprite->y);
  }
  return true;
}

bool drawIconHover(HDC dc, int x, int y, int icon, ButtonRect* rectSlot, int transparency,
                   int mouseX, int mouseY) {
  const SkinRect* sprite = skinIcon(icon);
  if (!sprite) return false;
  // Right and bottom edges are outside, so icons placed edge to edge are never both under the
  // mouse.
  bool inside = mouseX >= x && mouseX < x + sprite->width && mouseY >= y &&
                mouseY < y + sprite->height;
  // Hovering makes the icon more opaque: transparency 200 becomes 100. Inputs up to 255 halve to
  // 127 at most, so the cap matters only for larger ones such as 300.
  if (inside) {
    transparency >>= 1;
    if (transparency > 127) transparency = 127;
  }
  skinBitmap.blendTo(dc, x, y, sprite->width, sprite->height, sprite->x, sprite->y,
                     sprite->width, sprite->height, transparency);
  if (rectSlot) {
    rectSlot->set(x, y, sprite->width, sprite->height);
    rectSlot->setSprite(sprite->x, sprite->y);
  }
  return true;
}

// Each channel moves by percent of its distance to 255: 100 at 50 percent gains 155 * 50 / 100 =
// 77 and becomes 177. Percent 0 changes nothing and 100 gives white; the range is not checked.
COLORREF fadeToWhite(COLORREF colour, int percent) {
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  r += (255 - r) * percent / 100;
  g += (255 - g) * percent / 100;
  b += (255 - b) * percent / 100;
  return RGB(r, g, b);
}

// Fades in from a to b, stays opaque to c and fades out until d. With 0, 10, 20, 30, a v of 5
// gives 127, 15 gives 0 and 25 gives 128. Outside the range visible becomes false and transparency
// is not written. Nothing here sets visible to true, so the caller must initialise it.
void fadeRamp(int v, int a, int b, int c, int d, bool* visible, int* transparency) {
  // A ramp without length would divide by zero; both outputs then keep the caller's values.
  if (b - a < 1 || d - c < 1) return;
  if (v < a || v >= d) {
    *visible = false;
    return;
  }
  if (v < b)
    *transparency = (b - v) * 255 / (b - a);
  else if (v <= c)
    *transparency = 0;
  else
    *transparency = 255 - (d - v) * 255 / (d - c);
}

// Only the size of source is used, its position is dropped. The two size outputs may be null.
RECT placeRect(int x, int y, const RECT& source, int* width, int* height) {
  int w = rectWidth(source);
  int h = rectHeight(source);
  if (width) *width = w;
  if (height) *height = h;
  return RECT{x, y, x + w, y + h};
}

// Low codes are plain numbers and the others are characters, so case 9 and case '9' (57) are
// separate entries, and upper and lower case may differ. Only 'e' and 'E' set the third member to
// true. Unlisted codes fall back to black on white.
CellColours attributeColours(unsigned char code) {
  const COLORREF black = hex(0x000000);
  const COLORREF white = hex(0xFFFFFF);
  // Literals pass through hex, but syntax colours are stored just as config returns them and so
  // must already be COLORREF values.
  auto pair = [](uint32_t text, uint32_t back) { return CellColours{hex(text), hex(back), false}; };
  auto syntax = [](int n) { return config.syntaxColour(n); };
  switch (code) {
    case 9: return pair(0xCCCCCC, 0xFFFFFF);
    case 16: return pair(0xFFFFFF, 0xFF0000);
    case 17: return pair(0xFFFFFF, 0x00CC00);
    case 18: return pair(0xFFFFFF, 0x0000FF);
    case 19: return pair(0xFFFFFF, 0xBBBB00);
    case 20: return pair(0xFFFFFF, 0x00CCCC);
    case 21: return pair(0xFFFFFF, 0xEE00EE);
    case 22: return pair(0x000000, 0xFF9999);
    case 23: return pair(0x000000, 0x77FF77);
    case 24: return pair(0x000000, 0xBBBBFF);
    case 25: return pair(0x000000, 0xFAFA00);
    case 26: return pair(0x000000, 0x00FFFF);
    case 27: return pair(0x000000, 0xFF90FF);
    case 28: return CellColours{black, syntax(9), false};
    case 29: return CellColours{black, syntax(10), false};
    case 31: return pair(0x000000, 0xFFFF50);
    case '0': return pair(0xAA0000, 0xFFFFFF);
    case '1': return pair(0x00AA00, 0xFFFFFF);
    case '2': return pair(0x0000AA, 0xFFFFFF);
    case '3': return pair(0xAAAA00, 0xFFFFFF);
    case '4': return pair(0x00AAAA, 0xFFFFFF);
    case '5': return pair(0xAA00AA, 0xFFFFFF);
    case '6': return pair(0xFF0000, 0xFFFFFF);
    case '7': return pair(0x00FF00, 0xFFFFFF);
    case '8': return pair(0x0000FF, 0xFFFFFF);
    case '9': return pair(0xFFFF00, 0xFFFFFF);
    case 'a': return pair(0x00FFFF, 0xFFFFFF);
    case 'A': return pair(0xFF00FF, 0xFFFFFF);
    case ':': return pair(0x000000, 0x00FFFF);
    case ';': return pair(0x000000, 0x77FF77);
    case '<': return pair(0x000000, 0xFFE050);
    case '=': return pair(0x000000, 0xFF9999);
    case '>': return pair(0x000000, 0xFF90FF);
    case '@': return pair(0x000000, 0xB0FFFF);
    case 'e':
    case 'E': return CellColours{hex(0xAA0000), white, true};
    case 'f': return pair(0x0000B0, 0xFFFFFF);
    case 'F': return pair(0x0000B0, 0xFFF5B3);
    case 'g': return pair(0xAAAAAA, 0xFFFFFF);
    case 'G': return CellColours{syntax(8), white, false};
    case 'h': return pair(0x0000BB, 0xFFFFFF);
    case 'H': return pair(0x888888, 0xFFFFFF);
    case 'i': return CellColours{syntax(1), white, false};
    case 'I': return CellColours{syntax(2), white, false};
    case 'k': return CellColours{syntax(3), white, false};
    case 'K': return CellColours{syntax(4), white, false};
    case 'b': return CellColours{syntax(5), white, false};
    case 'c': return CellColours{syntax(6), white, false};
    case 'r': return CellColours{syntax(7), white, false};
    case 'l': return pair(0x0000AA, 0xFFFFFF);
    case 'L': return pair(0x00AA00, 0xFFFFFF);
    case 'm': return pair(0xF06000, 0xFFFFD0);
    case 'n': return pair(0x000000, 0xFFFFC0);
    case 'p': return pair(0xAAAADD, 0xFFFFFF);
    case 's': return pair(0x0000FF, 0xFFFF50);
    case 't': return pair(0x000000, 0xDDDDFF);
    case 'T': return pair(0x000000, 0xBBBBFF);
    case 'u': return pair(0x000000, 0xFFFFAA);
    case 'w': return pair(0x000000, 0xCCCCCC);
    case 'x': return pair(0xAA0000, 0xFFFFA0);
    case '_': return pair(0x999999, 0xFFFFFF);
    default: return CellColours{black, white, false};
  }
}

