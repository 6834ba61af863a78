// view/ViewPaint.cpp - painting of a view window through the shared back buffer, and the
// view geometry that follows from the font.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "base/TransferStats.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/EventLogDisplay.h"
#include "textstore/LoadHooks.h"
#include "textstore/LoadThreads.h"
#include "view/BusyScope.h"
#include "view/DrawCache.h"
#include "view/FontSet.h"
#include "view/LoadProgress.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/Pictures.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/TestScreen.h"
#include "ViewPaintChrome.h"

namespace {

constexpr COLORREF kBand = RGB(0xFA, 0xFA, 0xFF);
constexpr COLORREF kBandLine = RGB(0xF0, 0xF0, 0xFF);
constexpr COLORREF kBandLine2 = RGB(0xFD, 0xFD, 0xFF);
constexpr COLORREF kSeparator = RGB(0xCA, 0xCA, 0xFF);
constexpr COLORREF kMarkedRow = RGB(0xFF, 0xFF, 0xBB);
constexpr COLORREF kFocusRow = RGB(0xFF, 0xFF, 0x50);
constexpr COLORREF kBoxFill = RGB(0xFF, 0xFF, 0xA0);
// Age in seconds at which a log line has faded out: 3 s gives 50 percent, 5 s gives 83, and at 6 s
// the line reaches 100 and is skipped.
constexpr int kMessageFadeSeconds = 6;

int headerRows(const View& view) { return view.headerRowCount(); }

bool twoThirdsWide(const View& view) { return view.isTwoThirdsWide(); }

// A rectangle with a 1-pixel frame around a box: 4 pixels wider on each side, 3 higher and 1
// lower than the box.
void framedBox(View& view, HDC dc, const RECT& box, COLORREF frame, COLORREF fill) {
  // The larger rectangle goes first; the fill then covers all but a 1-pixel rim of it, so swapping
  // the two calls would lose the fill.
  view.fillRect(dc, box.left - 4, box.top - 3, box.right + 4, box.bottom + 1, frame);
  view.fillRect(dc, box.left - 3, box.top - 2, box.right + 3, box.bottom, fill);
}

}  // namespace

// Derives the column count, row count, text width and focus heights from the client size and the
// font cell. Without a measured font it logs and keeps the earlier values, apart from the raised
// clientHeight.
void View::recalcGeometry() {
  if (clientHeight < 100) clientHeight = 100;
  if (charWidth <= 0 || lineHeight <= 0) {
    logMessage("recalc.y failed");
    return;
  }
  int w = clientWidth;
  int h = clientHeight;
  // 18 pixels of each dimension are kept out of the text grid. A width of 1000 with 8-pixel
  // characters gives 982 / 8 = 122 columns; the result is held within 0 to 790.
  int columns = (w - 18) / charWidth;
  visibleColumns = columns > 790 ? 790 : columns < 0 ? 0 : columns;
  int r = (h - 18) / lineHeight;
  if (r > 590) r = 590;
  // The division leaves less than one line over, so this adds a row only after the cap at 590 has
  // cut the count, making 591 the largest result.
  if (h - 18 - r * lineHeight >= lineHeight) ++r;
  // A very large font ends here: height 100 with 30-pixel lines gives 82 / 30 = 2 rows, which is
  // logged and replaced by 20.
  if (r < 3 || r > 700) {
    logError(2, "vertical size overflow");
    r = 20;
  }
  rows = r;
  // The text rows' width until a paint has laid out the chrome beside the status rows.
  int right = hasScrollbar() ? w - 34 : w - 8;
  textAreaWidth = right > textLeft ? right - textLeft : 0;
  // The three heights, in rows, that state.resultFocus selects by index. A height of 800 with
  // 16-pixel lines is 50 lines, giving 6, 24 and 40.
  focusRows[0] = 6;
  focusRows[1] = (h / lineHeight - 2) / 2;
  focusRows[2] = h / lineHeight - 10;
  int focus = state.resultFocus;
  if (focus >= 0 && focus <= 2) state.focusRows = focusRows[focus];
}

// Narrows the text width to the nearest obstacle on the right: window edge or scrollbar, option
// bar, or bookmark list. Paint calls it after the panel and button bars and before the text rows,
// so recomposed status lines are drawn in the same paint.
void View::layoutTextArea(int width) {
  if (charWidth <= 0 || lineHeight <= 0) return;
  int right = hasScrollbar() ? width - 34 : width - 8;
  if (chrome.optionBarLeft > textLeft && chrome.optionBarLeft < right) right = chrome.optionBarLeft;
  // Top of the two status rows, with the same 4-pixel gap that drawTextRows inserts. With textTop
  // 6, 40 rows and 16-pixel lines it is 6 + 4 + 608 = 618; a bookmark list ending at or above that
  // does not narrow them.
  int statusTop = textTop + 4 + (rows - 2) * lineHeight;
  const RECT& list = bookmarkSession.listRect();
  if (bookmarkSession.listPlaced(*this) && list.bottom > statusTop &&
      list.left - charWidth < right)
    right = list.left - charWidth;
  int area = right > textLeft ? right - textLeft : 0;
  // An unchanged width ends here, which spares most repaints the recomposition.
  if (area == textAreaWidth) return;
  textAreaWidth = area;
  // While a load runs the store belongs to the loader: the next composition after it takes
  // the width.
  if (busyKind == 0) composeStatusLines();
}

void View::resetButtonRects() {
  chrome.hideButtons();
  scrollbarThumb.hide();
}

namespace {

// The window frame, tiled from the sheet by plain copies.
void drawSkinFrame(View& view, HDC dc, int w, int h) {
  // The active and inactive frames are two nested squares on the sheet, so the same pair of
  // coordinates serves for both x and y. The tile length keeps each strip clear of the square's
  // corners: 231 to 551 lies inside 221 to 579.
  bool highlighted = view.active != 0;
  int left = highlighted ? 221 : 200;
  int right = highlighted ? 579 : 600;
  int tile = highlighted ? 320 : 380;
  int top = left;
  int bottom = right;
  for (int x = 6; x < w; x += tile) {
    copySprite(dc, left + 10, top, tile, 6, x, 0);
    copySprite(dc, left + 10, bottom - 6, tile, 6, x, h - 6);
  }
  for (int y = 6; y < h; y += tile) {
    copySprite(dc, left, top + 10, 6, tile, 0, y);
    copySprite(dc, right - 6, top + 10, 6, tile, w - 6, y);
  }
  // The corners come last because the edge strips start at 6 but may run on into the far corners,
  // where these copies cover them.
  copySprite(dc, left, top, 6, 6, 0, 0);
  copySprite(dc, right - 6, top, 6, 6, w - 6, 0);
  copySprite(dc, left, bottom - 6, 6, 6, 0, h - 6);
  copySprite(dc, right - 6, bottom - 6, 6, 6, w - 6, h - 6);
}

// The header band (and its icons with "assist").
void drawHeaderBand(View& view, HDC dc, int w, bool findActive) {
  int y0 = view.textTop;
  int lineH = view.lineHeight;
  // Without "assist" the band is a single text row less 2 pixels, and no icons are painted.
  if (!KNConfig::getBool(ConfId::kAssist)) {
    if (lineH > 2) {
      view.fillRect(dc, 0, y0, w, y0 + lineH - 2, kBand);
      drawPenLine(dc, 0, y0 + lineH - 2, w, y0 + lineH - 2, kBandLine);
    }
    return;
  }
  int header = headerRows(view);
  int band = header == 2 ? 28 : 20;
  int iconHeight = header == 2 ? 25 : 18;
  int gap = w < 330 ? 0 : 5;
  view.fillRect(dc, 0, y0, w, y0 + band - 1, kBand);
  drawPenLine(dc, 0, y0 + band - 1, w, y0 + band - 1, kBandLine);
  drawPenLine(dc, 0, y0 + band, w, y0 + band, kBandLine2);
  bool filtered = view.filterMode(true) != 0;
  // With a filter or a scrolled view the band grows to the header rows plus one, painting over the
  // smaller band: two header rows of 16-pixel lines give 48 - 2 = 46 pixels. The icons are painted
  // afterwards, or this fill would hide them.
  if (filtered || view.state.topline != 0) {
    int bottom = y0 + (header + 1) * lineH - 2;
    view.fillRect(dc, 0, y0, w, bottom, kBand);
    drawPenLine(dc, 0, bottom, w, bottom, kBandLine);
  }
  view.chrome.paintHeaderIcons(view, dc, findActive, iconHeight, gap);
}

// The newest log lines at the bottom right, fading by age.
void drawMessageLines(View& view, HDC dc, int w) {
  HFONT font = activeBookFont();
  int hs = view.bookFontMetrics[1].height;
  if (!font || hs <= 0) return;
  int y0 = view.textTop;
  int a = w - 40;
  bool eventLogShown = eventLogDisplay.shown;
  // Left edge used only if measuring the text fails. For a window 1000 wide, a is 960 and the edge
  // is 560, which leaves 400 pixels; with the event log shown it is 50.
  int defaultLeft = eventLogShown ? (a <= 50 ? a / 2 : 50) : (a <= 400 ? a / 2 : w - 440);
  int y1 = y0 + (view.rows - 3) * view.lineHeight - 15;
  view.chrome.placeEventLogButton(w - 46, y0 + (view.rows - 3) * view.lineHeight);
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, kWhite);
  int64_t now = getTickMs();
  // Stays in force until the function returns, since the text pointers taken from the log are
  // still read by the drawing calls below.
  MessageLogLock lock;
  for (int i = 0; i < MessageLog::kSlots; ++i) {
    const char* line = messageLogLine(i);
    // An empty slot ends the list, whereas a faded line is only skipped and still takes up its
    // place in the stack.
    if (!line[0]) break;
    int64_t age = (now - messageLogStamp(i)) / 1000;
    // Lines do not fade while the event log is shown. A stamp later than now would give a negative
    // value, so it is held at 0.
    int64_t fade = eventLogShown ? 0 : age * 100 / kMessageFadeSeconds;
    if (fade < 0) fade = 0;
    if (fade >= 100) continue;
    int top = y1 - hs * i;
    // Slot 0 is the lowest line and each further slot sits one line higher; stacking stops before
    // it enters the top four line heights.
    if (top < 4 * hs) break;
    COLORREF colour = RGB(0x90, 0x90, 0x90);
    const char* text = line;
    // The prefix picks the colour and is not drawn. All four are 7 characters long, the last three
    // counting their trailing blank, so the skip is the same.
    if (std::strncmp(line, "[error]", 7) == 0) {
      colour = RGB(0xFF, 0, 0);
      text += 7;
    } else if (std::strncmp(line, "[note] ", 7) == 0) {
      colour = RGB(0xFF, 0x80, 0x40);
      text += 7;
    } else if (std::strncmp(line, "[blue] ", 7) == 0) {
      colour = RGB(0, 0, 0xFF);
      text += 7;
    } else if (std::strncmp(line, "[info] ", 7) == 0) {
      colour = RGB(0x90, 0x90, 0x90);
      text += 7;
    }
    SetTextColor(dc, fadeToWhite(colour, static_cast<int>(fade)));
    int length = static_cast<int>(std::strlen(text));
    RECT r = {defaultLeft, top, a, top + 2 * hs};
    SIZE extent;
    if (GetTextExtentPoint32A(dc, text, length, &extent)) {
      int width = extent.cx;
      bool capped = !eventLogShown && width > 400;
      if (capped) width = 400;
      // Aligns the text to end at a. Text at least as wide as a starts at 10 instead and runs over
      // the right side.
      r.left = width < a ? a - width : 10;
      // Only a capped line is cut at a: the measured extent of small fonts comes out a few
      // pixels short of the drawn text, which would lose the last characters of a line that
      // fits.
      DrawTextA(dc, text, length, &r, DT_SINGLELINE | DT_NOPREFIX | (capped ? 0 : DT_NOCLIP));
    } else {
      DrawTextA(dc, text, length, &r, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT);
    }
    // Collects the top left corner of all lines drawn. Zero means nothing drawn yet, which is why
    // paint clears both fields beforehand.
    if (view.messageTop == 0 || r.top < view.messageTop) view.messageTop = r.top;
    if (view.messageLeft == 0 || r.left < view.messageLeft) view.messageLeft = r.left;
  }
  SelectObject(dc, previous);
}

// The text rows of the screen buffer.
void drawTextRows(View& view, HDC dc, int w, HFONT font) {
  if (view.charWidth <= 0 || view.lineHeight <= 0 || !font) return;
  HGDIOBJ previous = SelectObject(dc, font);
  int charW = view.charWidth;
  int lineH = view.lineHeight;
  int x0 = view.textLeft;
  int y0 = view.textTop;
  int p = view.flyOver.pixelOffset;
  int n = view.rows > 599 ? 599 : view.rows;
  // With a pixel offset the text area shows parts of two rows at its ends, so one more row is
  // needed.
  if (p > 0) ++n;
  int full = (w - x0 - 8) / charW;
  int narrow = twoThirdsWide(view) ? (w - x0 - 24) / charW : full;
  if (full > 799) full = 799;
  if (narrow > 799) narrow = 799;
  int header = headerRows(view);
  int firstRow = KNConfig::getBool(ConfId::kAssist) ? header : 0;
  // Rows above this one keep their place during smooth scrolling: the header, the row after it
  // and, if shown, the context row.
  int scrollFrom = header + 1 + (view.contextRowShown ? 1 : 0);
  bool loadShowing = KNConfig::getBool(ConfId::kLoadShow) && busyKind != 0;
  // The side bookmark list as this paint placed it: rows beside it end left of its text unless
  // the text may stand over it.
  bool listShown = view.bookmarkSession.listPlaced(view);
  const RECT& list = view.bookmarkSession.listRect();
  for (int r = firstRow; r < n; ++r) {
    int bufferRow = r;
    // Kind 1 is the first row drawn, 2 a text row, 3 and 4 the two status rows; the later tests
    // win if they overlap.
    int kind = r == firstRow ? 1 : 2;
    if (r == n - 2) kind = 3;
    if (r == n - 1) kind = 4;
    // The extra row is stored behind the two status rows but drawn ahead of them. With 40 rows n
    // is 41, so r 38 reads buffer row 40, r 39 reads 38 and r 40 reads 39.
    if (p > 0) {
      if (r == n - 3) bufferRow = n - 1;
      else if (r == n - 2) bufferRow = n - 3;
      else if (r == n - 1) bufferRow = n - 2;
    }
    // Changing y0 itself carries the 4-pixel gap on to the last row too.
    if (r == n - 2) y0 += 4;
    int y = y0 + r * lineH;
    int bandOffset = 0;
    int bandHeight = lineH;
    // Status rows take their position from the buffer row, so the extra row does not push them
    // down.
    if (kind >= 3 && p > 0) {
      y = y0 + bufferRow * lineH;
    } else if (p > 0 && r >= scrollFrom) {
      // The first scrolling row stays in place but loses its top p pixels, the rows after it move
      // up by p, and the extra row shows only p pixels. With 16-pixel lines and p 5 that is 11 and
      // 5, together one full row, so nothing spills into the header or status rows.
      if (r == scrollFrom) {
        bandOffset = p;
        bandHeight = lineH - p;
      } else if (r == n - 3) {
        y -= p;
        bandHeight = p;
      } else {
        y -= p;
      }
    }
    int limit = (r == 0 || kind >= 3) ? full : narrow;
    int clipX = (r == 0 && view.chrome.buttonBarLeft > 0) ? view.chrome.buttonBarLeft : -1;
    int flags = view.rowKinds[bufferRow];  // the composition's row flag byte
    // This replaces the composed flags, so it has to come before the bits for the list and for
    // paintFlags are added.
    if (kind >= 3 || loadShowing) flags = 1;
    bool besideList = listShown && kind < 3 && y < list.bottom + p;
    if (besideList && view.bookmarkSession.textMode() == 0) {
      flags |= 2;
    } else if (besideList) {
      // Text stops one character short of the list. If the button bar already clips the row, the
      // smaller limit applies.
      int listClip = list.left - charW;
      if (clipX <= 0 || listClip < clipX) clipX = listClip;
    }
    flags |= view.paintFlags & 4;
    view.drawLine(dc, view.cacheDC, font, view.state.topline + r, x0, y, bandOffset,
                  bandHeight, limit, clipX, view.screenRows[bufferRow] + 1,
                  view.colorRows[bufferRow], flags, kind);
  }
  SelectObject(dc, previous);
}

// The box with the loader's activity while a load runs.
void drawLoadingBox(View& view, HDC dc, int w, int h) {
  HFONT font = activeBookFont();
  if (!font || view.bookFontMetrics[0].height <= 0 || busyKind == 0) return;
  // Painting copies the activity under the record's lock; the worker may change it meanwhile.
  char activity[90];
  int64_t elapsed = 0;
  uint64_t bytes = 0;
  uint64_t expected = 0;
  // Without statistics or a named activity no box is drawn at all.
  if (!getTransferStats(activity, sizeof activity, &elapsed, &bytes, &expected) || !activity[0])
    return;
  int progress = loaderWorker.spinnerTick.load();
  char spinner = "\\|/-"[progress % 4];
  // The dot alternates every 500 units of elapsed time: 700 shows it, 1300 shows a blank.
  char blink = " ."[(elapsed / 500) % 2];
  auto scaled = [](uint64_t count, const char** unit) {
    *unit = count > 1000000 ? "mb" : "bytes";
    // Whole units only: 2500000 becomes 2 mb, while exactly 1000000 is still given in bytes.
    return static_cast<long>(count > 1000000 ? count / 1000000 : count);
  };
  const char* unit = nullptr;
  const char* expectedUnit = nullptr;
  long shown = scaled(bytes, &unit);
  char text[90];
  if (expected > 0) {
    long whole = scaled(expected, &expectedUnit);
    std::snprintf(text, sizeof text, "loading ...\n%c\n%s %c %ld %s / %ld %s", spinner, activity,
                  blink, shown, unit, whole, expectedUnit);
  } else {
    std::snprintf(text, sizeof text, "loading ...\n%c\n%s %c %ld %s", spinner, activity, blink,
                  shown, unit);
  }
  HGDIOBJ previous = SelectObject(dc, font);
  RECT measure = {0, 0, 0, 0};
  DrawTextA(dc, text, -1, &measure, DT_CALCRECT | DT_NOPREFIX);
  SIZE one;
  GetTextExtentPoint32A(dc, "X", 1, &one);
  // The box is at least 360 wide and five lines high: three lines of text, with one line left free
  // above by textRect and one below.
  int boxW = measure.right < 360 ? 360 : measure.right;
  int boxH = 5 * one.cy < 40 ? 40 : 5 * one.cy;
  // Centred across the window, with its middle 100 pixels above the bottom edge. A height of 800
  // and a box of 80 give 660 to 740.
  RECT box = {(w - boxW) / 2, h - 100 - boxH / 2, (w - boxW) / 2 + boxW, h - 100 - boxH / 2 + boxH};
  framedBox(view, dc, box, RGB(0, 0, 0), kBoxFill);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kBoxFill);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT textRect = {box.left, box.top + one.cy, box.right, box.bottom};
  DrawTextA(dc, text, -1, &textRect, DT_CENTER | DT_NOPREFIX);
  SelectObject(dc, previous);
}

// The excerpt of the loaded text behind the progress rows, brightest in the middle, fading in
// during the first three seconds of a load.
void drawLoadShow(View& view, HDC dc, int w, int h) {
  HFONT font = activeMainFont();
  // The lock taken below covers the whole drawing loop, because the row texts come from the shared
  // load display.
  if (!loadShowActive() || busyKind == 0 || !font || view.lineHeight <= 0) return;
  bool full = KNConfig::getBool(ConfId::kLoadShowFull);
  std::lock_guard<std::mutex> hold(loadDisplay.lock);
  const LoadShow& loadShow = loadDisplay.show;
  double t = static_cast<double>(loadShow.elapsedMs());
  double k = full ? 0.3 : 0.35;
  double a = k;
  // Strength of the text colour: zero for the first 500 ms, then a straight rise to k at 3000. At
  // 1750 ms with k 0.35 it is 0.175.
  if (t < 500) a = 0;
  else if (t < 3000) a = k * (t - 500) / 2500;
  double b = 1 - a;
  int width = view.charWidth > 0 ? w / view.charWidth : 80;
  double middle = h / 2.0;
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  int n = 0;
  for (int y = (view.headerRowCount() + 2) * view.lineHeight; y < h - 4 * view.lineHeight;
       y += view.lineHeight, ++n) {
    double s = middle > 0 ? std::fabs(middle - y) * 1.57 / middle : 0;
    if (s > 1.57) s = 1.57;
    // s runs from 0 at mid-height to about a quarter turn at the edges. In mode 2 the middle rows
    // get the strongest blue; otherwise the middle is white and the edges are strongest, with grey
    // 165 at full strength. The full setting ignores v and colours all rows alike.
    double v = loadShow.mode == 2 ? std::sin(s) : std::sin(1.57 - s);
    double grey = full ? b * 255 : (a * v + b) * 255;
    int g = grey > 255 ? 255 : static_cast<int>(grey);
    SetTextColor(dc, RGB(g, g, 255));
    int row = n;
    const char* text = loadShow.rowText(width, &row);
    RECT box = {0, y, w, y + 2 * view.lineHeight};
    // The count passed is width rather than the string length, so rowText must supply at least
    // that many readable characters.
    DrawTextA(dc, text, width, &box, DT_SINGLELINE | DT_NOPREFIX);
  }
  loadDisplay.show.restart();
  SelectObject(dc, previous);
}

}  // namespace

// Draws everything into the back buffer in layers, later calls covering earlier ones, then copies
// it to the window in one step. Returns 0 when painted or hidden, and -1 if no device context,
// skin or back buffer is available.
int View::paint(HWND window, int originX, int originY) {
  takeLoadProgressRows(this);
  PAINTSTRUCT ps;
  if (hidden) {
    // Hidden behind a solo view: the paint cycle is only acknowledged.
    BeginPaint(window, &ps);
    // The BeginPaint and EndPaint pair validates the update region; without it Windows would keep
    // sending WM_PAINT.
    EndPaint(window, &ps);
    return 0;
  }
  PixelBitmap::plainCopy = config.linuxMode != 0;
  int64_t counter = perfCounter();
  msBetweenPaints = paintStart ? perfElapsedMs(paintStart) : 0;
  paintStart = counter;
  textLeft = originX;
  textTop = originY;
  bool findActive = state.findQuery.maskText[0] != 0;

  HDC windowDc = BeginPaint(window, &ps);
  if (!windowDc) return -1;
  if (charWidth == 0 || bookFontMetrics[0].width == 0) measureFont(windowDc, "paint");
  RECT client;
  GetClientRect(window, &client);
  int w = client.right - client.left;
  int h = client.bottom - client.top;
  // BeginPaint has succeeded by now, so this way out must still call EndPaint.
  if (!skinBitmap.memoryDc() || prepareBackBuffer(windowDc, w, h) != 0) {
    if (!skinBitmap.memoryDc()) logError(2, "device context failure, no drawing");
    EndPaint(window, &ps);
    return -1;
  }
  HDC dc = backBuffer.dc;
  // The previous bitmap and font are kept so that both can be put back after the copy; a bitmap
  // left selected in a device context cannot be deleted.
  HGDIOBJ replacedBitmap = SelectObject(dc, backBuffer.bitmap);
  HGDIOBJ replacedFont = GetCurrentObject(dc, OBJ_FONT);

  resetButtonRects();
  (void)prepareDisplayCache(this, windowDc);
  hideBookmarksWhileMoving(false);
  messageTop = messageLeft = 0;
  sideIconsBottom = 0;
  bookmarkSession.clearBarGeometry();
  paintFlags = 0;
  fillRect(dc, 0, 0, w, h, kWhite);
  // drawTextRows clips row 0 only for a positive value, so without a button bar the row keeps its
  // full width.
  chrome.buttonBarLeft = 0;

  drawHeaderBand(*this, dc, w, findActive);
  if (lineHeight > 0) {
    int sy = textTop + (rows - 2) * lineHeight;
    drawPenLine(dc, 0, sy, w - textLeft, sy, kSeparator);
    int p = flyOver.pixelOffset;
    auto highlightRow = [&](int64_t line, COLORREF colour) {
      // Only lines within the text rows are coloured, not those under the two status rows. During
      // smooth scrolling the bar moves up by p like the text, and is dropped if it would start
      // above the window.
      if (line < 0 || line < state.topline || line - state.topline >= rows - 2) return;
      int top = textTop + static_cast<int>(line - state.topline) * lineHeight;
      if (top < p) return;
      fillRect(dc, 0, top - p, w, top - p + lineHeight, colour);
    };
    // The focus colour is painted second and so wins when both marks are on the same line.
    highlightRow(markedLine, kMarkedRow);
    highlightRow(focusMarkLine, kFocusRow);
  }
  drawLoadShow(*this, dc, w, h);
  drawPictureRows(*this, dc);
  drawSkinFrame(*this, dc, w, h);
  bookmarkSession.paintPanel(*this, dc, w, h);
  // The scrollbar is drawn before the rows unless it is dragged.
  if (lineHeight > 0 && hasScrollbar() && !press.scrollbarDrag) drawScrollbar(dc, h);
  if (isWide() && introOnly()) chrome.paintIntroPanel(dc, w, h);
  if (lineHeight > 0 && twoThirdsWide(*this)) drawMessageLines(*this, dc, w);
  chrome.paintButtonBars(*this, dc, w);
  layoutTextArea(w);
  drawTextRows(*this, dc, w, activeMainFont());
  if (drawCache && cacheDC) drawCache->flushDeferred(dc, cacheDC);
  POINT lineEnd;
  if (editSession.lineEndButtonAt(headerRows(*this), kScreenRows,
                                  POINT{textLeft, textTop}, charWidth, lineHeight, &lineEnd)) {
    chrome.paintLineEndButton(dc, lineEnd.x, lineEnd.y);
  }
  bookmarkSession.paintDeferredToggle(*this, dc);
  chrome.paintEventLogIcon(dc);
  // While being dragged the scrollbar is drawn here, on top of the rows, instead of before them.
  if (lineHeight > 0 && press.scrollbarDrag) drawScrollbar(dc, h);
  chrome.paintSideBar(*this, dc, w);
  chrome.paintUserControls(*this, dc, w);
  chrome.paintInfoBox(*this, dc, w);
  chrome.paintOverlays(*this, dc, w, h);
  // The line and column box would come here; no setting switches its display on.
  drawLoadingBox(*this, dc, w, h);
  // One reading serves both the stop button and the paint statistics below.
  int64_t now = getTickMs();
  chrome.paintStopButton(*this, dc, w, h, now);
  if (allBlankRowsShown && state.horizontalOffset > 0) {
    int mx = textLeft + w / 2 - 22;
    int my = textTop + h / 4 - 25;
    chrome.paintStopShiftButton(dc, mx, my);
  }

  // Must come before the old bitmap is selected back, since dc would otherwise no longer hold the
  // finished picture.
  BitBlt(windowDc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(dc, replacedFont);
  SelectObject(dc, replacedBitmap);
  EndPaint(window, &ps);
  contentsChanged = 0;

  paintDurationMs = perfElapsedMs(paintStart);
  // Shifts the stamps by one place and drops the oldest; the ranges overlap, hence memmove.
  std::memmove(paintStamps + 1, paintStamps, sizeof paintStamps - sizeof paintStamps[0]);
  paintStamps[0] = now;
  paintsLastSecond = 0;
  // Zero stamps are unused slots. The count includes this paint and cannot exceed the number of
  // slots.
  for (int64_t stamp : paintStamps)
    if (stamp != 0 && now - stamp < 1000) ++paintsLastSecond;
  // A message is on screen from the first paint that shows it.
  if (messageShownSince == 0 && (messageLine[0] || expiredMessageShown)) messageShownSince = getTickMs();
  if (testScreenLog) writeTestScreen(this);
  return 0;
}
