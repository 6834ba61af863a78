// view/src/DrawCache.cpp - the draw cache of a view and the cached drawing of one text row.
#include "view/DrawCache.h"

#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "view/PaintHelpers.h"
#include "view/View.h"

// Keeps drawn text rows as horizontal bands of an off-screen bitmap, so that an unchanged row is
// copied instead of drawn again. prepareDisplayCache readies the bitmap and drops old pending
// copies, drawLineCached then gets a slot for each row, draws it on a miss and copies it to the
// back buffer. With deferred copies enabled, the copy may instead wait in the slot until
// flushDeferred joins neighbouring bands. The switches and counters are shared by all views, while
// slots and bitmap belong to one view.
DrawCacheState drawCacheState;

namespace {

bool sameRendering(const DrawCacheSlot& slot, int32_t columns, const char* text,
                   const char* colours) {
  // A row drawn with more columns also serves a narrower request. The comparison stops at the
  // length copyRow keeps, otherwise a longer row could never match its shortened copy.
  return slot.valid && slot.columns >= columns &&
         std::strncmp(slot.text, text, DrawCacheSlot::kRowChars - 1) == 0 &&
         std::strncmp(slot.colours, colours, DrawCacheSlot::kRowChars - 1) == 0;
}

void copyRow(char* target, const char* source) {
  size_t n = std::strlen(source);
  if (n > DrawCacheSlot::kRowChars - 1) n = DrawCacheSlot::kRowChars - 1;
  std::memcpy(target, source, n);
  target[n] = 0;
}

}  // namespace

DrawCache::DrawCache(View* owner) : view(owner) { clear(); }

void DrawCache::clear() {
  for (int i = 0; i < kSlots; ++i) slots[i] = DrawCacheSlot{};
  for (int i = kUsedSlots; i < kSlots; ++i) slots[i].lineKey = 0;
  useCounter = 1;
}

// Two bands are held back: a bitmap 1000 high with lines of 20 gives 50 rows and 48 slots, if that
// is below kUsedSlots. Fewer than 5 rows leave no slots and return 9.
int DrawCache::fitRows() {
  int32_t lineH = view ? view->lineHeight : 0;
  int32_t rows = lineH > 0 ? bitmapHeight / lineH : 0;
  if (lineH <= 0 || rows < 5) {
    usableSlots = 0;
    return 9;
  }
  rows -= 2;
  if (rows >= kUsedSlots) {
    logMessage("[note] drawcache.full: %d/%d", static_cast<int>(rows), kUsedSlots);
    rows = kFullSlots;
  }
  if (rows != usableSlots) {
    usableSlots = rows;
    clear();
  }
  return 0;
}

void DrawCache::clearDeferred() {
  for (int i = 0; i < kUsedSlots; ++i) slots[i].deferred = 0;
}

DrawCacheSlot* DrawCache::slotFor(int32_t line, int32_t columns, const char* text,
                                  const char* colours, int* index, bool* hit) {
  *hit = false;
  (void)fitRows();
  if (usableSlots <= 0) return nullptr;
  int32_t lineH = view ? view->lineHeight : 0;
  // Claims the slot for the line but leaves it invalid until drawLineCached has filled its band.
  // Slot 3 with lines of 20 starts at bitmap row 60.
  auto reuse = [&](int i) {
    DrawCacheSlot& slot = slots[i];
    slot.valid = 0;
    slot.useStamp = ++useCounter;
    slot.bandY = i * lineH;
    slot.width = 0;
    slot.lineKey = line;
  };
  if (drawCacheState.deferredCopiesEnabled) {
    int i = line % usableSlots;
    if (i < 0) return nullptr;
    *index = i;
    DrawCacheSlot& slot = slots[i];
    // Returned without a hit because the band still holds pixels waiting to be copied; the caller
    // must copy them before drawing over it.
    if (slot.deferred) return &slot;
    if (slot.lineKey == line && sameRendering(slot, columns, text, colours)) {
      slot.useStamp = ++useCounter;
      *hit = true;
      return &slot;
    }
    reuse(i);
    return &slot;
  }
  int oldest = -1;
  int32_t oldestAge = -1;
  int firstFree = -1;
  for (int i = 0; i < usableSlots; ++i) {
    DrawCacheSlot& slot = slots[i];
    if (!slot.valid) {
      // The first free slot is only noted, since a later slot may still hold this line.
      if (firstFree < 0 && slot.lineKey != line) firstFree = i;
      if (slot.lineKey != line) continue;
    }
    if (slot.lineKey == line) {
      *index = i;
      if (sameRendering(slot, columns, text, colours)) {
        slot.useStamp = ++useCounter;
        *hit = true;
      } else {
        reuse(i);
      }
      return &slot;
    }
    // The age is the number of stamps given since the slot was last used: counter 90 and stamp 70
    // give 20. The highest age is evicted when no slot is free.
    int32_t age = useCounter - slot.useStamp;
    if (age > oldestAge) {
      oldestAge = age;
      oldest = i;
    }
  }
  int i = firstFree >= 0 ? firstFree : oldest;
  if (i < 0) return nullptr;
  *index = i;
  reuse(i);
  return &slots[i];
}

void DrawCache::flushDeferred(HDC dc, HDC cacheDc) {
  int32_t merged[6] = {};
  bool open = false;
  auto make = [&]() {
    blitWithDebugFrame(dc, merged[1], merged[2], merged[3], merged[4], cacheDc, 0, merged[0],
                       SRCCOPY);
    ++drawCacheState.drawCacheCopies;
  };
  for (int i = 0; i < kUsedSlots; ++i) {
    DrawCacheSlot& slot = slots[i];
    if (!slot.deferred) continue;
    slot.deferred = 0;
    const int32_t* c = slot.copy;
    // Joins copies that continue both in the cache and on the target, with the same x and clip.
    // Source 40 to y 100 and source 60 to y 120, each 20 high, become one copy 40 high. The equal
    // clip keeps the widest row's width valid for the whole block.
    if (open && c[0] == merged[0] + merged[4] && c[2] == merged[2] + merged[4] &&
        c[1] == merged[1] && c[5] == merged[5]) {
      merged[4] += c[4];
      if (c[3] > merged[3]) merged[3] = c[3];
      continue;
    }
    if (open) make();
    std::memcpy(merged, c, sizeof merged);
    open = true;
  }
  if (open) make();
}

void blitWithDebugFrame(HDC dc, int x, int y, int width, int height, HDC sourceDc, int sourceX,
                        int sourceY, DWORD operation) {
  BitBlt(dc, x, y, width, height, sourceDc, sourceX, sourceY, operation);
  if (!engine.traceMode) return;
  const COLORREF red = RGB(0xFF, 0, 0);
  int right = x + width - 1;
  int bottom = y + height - 1;
  for (int i = 0; i < 5; ++i) {
    SetPixel(dc, x + i, y, red);
    SetPixel(dc, x, y + i, red);
    SetPixel(dc, right - i, y, red);
    SetPixel(dc, right, y + i, red);
    SetPixel(dc, x + i, bottom, red);
    SetPixel(dc, x, bottom - i, red);
    SetPixel(dc, right - i, bottom, red);
    SetPixel(dc, right, bottom - i, red);
  }
}

int View::drawLineCached(HDC backDc, HDC cacheDc, HFONT font, int64_t lineNumber, int x, int y,
                         int bandOffset, int bandHeight, int maxColumns, int clipX,
                         const char* text, const char* attrs, int flags, int kind) {
  int index = 0;
  bool hit = false;
  DrawCacheSlot* slot =
      drawCache->slotFor(static_cast<int32_t>(lineNumber), maxColumns, text, attrs, &index, &hit);
  if (!slot) {
    logError(2, "int. #21111101");
    return 9;
  }
  // Carries out the copy still waiting on this band first; otherwise the earlier row would show
  // the new row's text.
  if (drawCacheState.deferredCopiesEnabled && slot->deferred) {
    const int32_t* c = slot->copy;
    blitWithDebugFrame(backDc, c[1], c[2], c[3], c[4], cacheDc, 0, c[0], SRCCOPY);
    ++drawCacheState.drawCacheCopies;
    slot->deferred = 0;
    slot->valid = 0;
    hit = false;
  }
  if (hit) {
    ++drawCacheState.drawCacheHits;
  } else {
    ++drawCacheState.drawCacheMisses;
    HGDIOBJ previous = SelectObject(cacheDc, font);
    // White across the client width removes the previous row's pixels, which would show beyond a
    // shorter text, also when a merged copy is wider than this row.
    fillRect(cacheDc, 0, slot->bandY, clientWidth, slot->bandY + lineHeight, kWhite);
    int drawn = 0;
    drawLineChars(cacheDc, 0, slot->bandY, maxColumns, &drawn, text, attrs, kind);
    SelectObject(cacheDc, previous);
    copyRow(slot->text, text);
    copyRow(slot->colours, attrs);
    slot->width = drawn;
    slot->columns = maxColumns;
    slot->valid = 1;
  }
  int width = slot->width;
  int height = bandHeight;
  int clip = clipX > 0 ? clipX : 0;
  bool defer = drawCacheState.deferredCopiesEnabled && !(flags & 4);
  if ((flags & 2) && showsBookmarkList() && bookmarkSession.bar().left > 0) {
    int limit = bookmarkSession.bar().left - charWidth;
    // With the list at 800 and characters 8 wide the limit is 792: a row reaching past it is
    // copied at once, a shorter one stays deferrable with its clip lowered to the limit.
    if (x + width > limit) defer = false;
    else clip = clip > 0 && clip < limit ? clip : limit;
  }
  if (messageTop > 0 && y + height >= messageTop && x + width >= messageLeft) defer = false;
  if (lineNumber == markedLine) defer = false;
  if (hasScrollbar() && scrollbarLeft - 2 >= clientWidth / 2 &&
      (clip <= 0 || scrollbarLeft - 2 < clip))
    clip = scrollbarLeft - 2;
  // The clip is an x position, not a width: clip 600 and x 40 cut a row of 700 to 560.
  if (clip > 0 && width > clip - x) width = clip - x;
  if (maxColumns * charWidth > 0 && width > maxColumns * charWidth) width = maxColumns * charWidth;
  if (width <= 0) return 0;
  int sourceY = slot->bandY + bandOffset;
  if (defer) {
    int32_t* c = slot->copy;
    c[0] = sourceY;
    c[1] = x;
    c[2] = y;
    c[3] = width;
    c[4] = height;
    c[5] = clip;
    slot->deferred = 1;
  } else {
    blitWithDebugFrame(backDc, x, y, width, height, cacheDc, 0, sourceY, SRCCOPY);
    ++drawCacheState.drawCacheCopies;
  }
  return 0;
}

// Returns 0 when the cache is ready, 1 when it is switched off or the view has none, and 9 when a
// context or bitmap cannot be created, which also switches caching off for every view.
int prepareDisplayCache(View* view, HDC windowDc) {
  if (!drawCacheState.displayCacheEnabled || !view->drawCache) return 1;
  int32_t width = backBuffer.width;
  int32_t height = backBuffer.height + 800;
  if (!view->cacheDC) view->cacheDC = CreateCompatibleDC(windowDc);
  if (!view->cacheDC) {
    logMessage("missing display cache context");
    drawCacheState.displayCacheEnabled = false;
    return 9;
  }
  if (!view->displayCacheBitmap || view->drawCache->bitmapHeight != height) {
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    if (!bitmap) {
      logMessage("cannot create display cache (%d,%d)", static_cast<int>(width),
                 static_cast<int>(height));
      drawCacheState.displayCacheEnabled = false;
      return 9;
    }
    // The new bitmap is selected before the old one is deleted, as a bitmap still selected into a
    // context cannot be deleted. The context's first object is kept apart in displayCacheReplaced.
    HGDIOBJ replaced = SelectObject(view->cacheDC, bitmap);
    if (view->displayCacheBitmap)
      DeleteObject(view->displayCacheBitmap);
    else
      view->displayCacheReplaced = replaced;
    view->displayCacheBitmap = bitmap;
    view->drawCache->bitmapHeight = height;
    // The new bitmap holds none of the drawn bands, so no slot may report a hit.
    view->drawCache->clear();
  }
  view->drawCache->clearDeferred();
  return 0;
}
