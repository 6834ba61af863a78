// view/RowDrawing.cpp - drawing of one composed row: attribute codes to colours, runs of equal
// appearance, cursors, underlines and header rules.
#include "view/View.h"
#include "view/DrawCache.h"

#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "editor/TextEditor.h"
#include "textstore/Utf8Decoder.h"
#include "view/FontSet.h"
#include "view/PaintHelpers.h"

namespace {

constexpr int kRunLimit = 798;
constexpr COLORREF kCursor = RGB(0xFF, 0x90, 0x00);
constexpr COLORREF kEditCell = RGB(0xFF, 0xFF, 0x50);
constexpr COLORREF kLinkLine = RGB(0x00, 0x00, 0xFF);
constexpr COLORREF kHeaderRule = RGB(0xBB, 0xBB, 0xBB);
constexpr COLORREF kTitleName = RGB(0x00, 0x00, 0xBB);

// The appearance of the run being collected.
struct Run {
  int mode = TRANSPARENT;
  COLORREF text = kBlack;
  COLORREF background = kWhite;
  int start = 0;
  int length = 0;
  int code = -1;  // attribute of its first cell; -1 none yet
};


// One row while it is drawn: its place, the cell size and the run being collected.
struct RowPaint {
  HDC dc = nullptr;
  int x = 0;
  int y = 0;
  int charW = 0;
  int lineH = 0;
  int fillOffset = 0;                // blank pixels above the text of a negative spacing
  int drawnEnd = 0;                  // right end of the last drawn run
  Run run;
};

// The text mode of the main font's spacing: a negative spacing leaves that many blank pixels
// above the text (the fill offset) and, without a background picture, draws text transparent.
int spacingTextMode(RowPaint& p) {
  int textMode = OPAQUE;
  int32_t spacing =
      KNConfig::getInt(serviceSettings.fontSwitches.mainFont2Selected && fontSet.mainfont2
                           ? ConfId::kMainFont2Spacing
                           : ConfId::kMainFontSpacing);
  if (spacing < 0) {
    p.fillOffset = -spacing;
    if (!config.backgroundPicture) textMode = TRANSPARENT;
  }
  return textMode;
}

// Draws the collected run up to currentColumn: its background below the spacing, its text,
// a link's underline and, for the last run of a block-context row, the header rule.
void finishRun(View& v, RowPaint& p, int currentColumn, bool last) {
  const Run& run = p.run;
  if (run.length == 0) return;
  HDC dc = p.dc;
  const int x = p.x, y = p.y, charW = p.charW, lineH = p.lineH;
  int runX = x + run.start * charW;
  int runEnd = runX + run.length * charW;
  bool cursorRun = run.code == 'e' || run.code == 'E';
  if (run.mode == OPAQUE && !cursorRun && p.fillOffset > 0 && p.fillOffset < lineH)
    v.fillRect(dc, runX, y + p.fillOffset, runEnd, y + lineH, run.background);
  RECT r = {runX, y, x + (currentColumn + 2) * charW, y + 2 * lineH};
  v.drawTextCodepage(dc, v.runBuffer, run.length, &r, DT_SINGLELINE | DT_NOPREFIX);
  if (run.code == 'l' || run.code == 'L')
    v.fillRect(dc, runX, y + lineH - 1, runEnd, y + lineH, kLinkLine);
  if (last && run.code == 'H' && runX < v.chrome.buttonBarLeft &&
      v.selection.startLine != v.state.topline + 1)
    v.fillRect(dc, runX, y + lineH - 1, v.chrome.buttonBarLeft, y + lineH, kHeaderRule);
  p.drawnEnd = runEnd;
}

// The cursor of cell code a ('e', or 'E' on a selection): the editor's cursor in a text row,
// else the mask cursor of a status line over the cell's background.
void drawCursorCell(View& v, const RowPaint& p, unsigned char a, int cellX, int kind,
                    bool outside, COLORREF previousBackground) {
  HDC dc = p.dc;
  const int y = p.y, charW = p.charW, lineH = p.lineH;
  int bottom = y + lineH;
  if (v.isEditing() && kind < 3) {
    int width = charW;
    if (a == 'E') {
      v.fillRect(dc, cellX, y, cellX + charW, bottom, kEditCell);
      width = charW / 2;
    }
    // The cursor blinks with the editor's last activity; overwrite mode draws a block.
    bool overwrite = false;
    if (v.editSession.cursorShown(&overwrite))
      v.fillRect(dc, cellX, y, cellX + (overwrite ? width : 2), bottom, kCursor);
  } else {
    if (!outside) v.fillRect(dc, cellX, y, cellX + charW, bottom - 2, previousBackground);
    if (v.press.maskInsertMode)
      v.fillRect(dc, cellX, bottom - lineH, cellX + 2, bottom, kCursor);
    else
      v.fillRect(dc, cellX, bottom - 2, cellX + charW, bottom, kCursor);
  }
}

}  // namespace

int View::drawTextCodepage(HDC dc, const char* text, int length, RECT* rect, UINT format) {
  if (length > kRowChars) length = kRowChars;
  if (KNConfig::getBool(ConfId::kUtf8Decode) && utfdec.table) {
    for (int i = 0; i < length; ++i) {
      uint16_t unit = utfdec.table[static_cast<unsigned char>(text[i])];
      wideBuffer[i] = unit ? static_cast<wchar_t>(unit) : static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    DrawTextW(dc, wideBuffer, length, rect, format);
  } else {
    DrawTextA(dc, text, length, rect, format);
  }
  return 0;
}

int View::drawLine(HDC backDc, HDC cacheDc, HFONT font, int64_t lineNumber, int x, int y,
                   int bandOffset, int bandHeight, int maxColumns, int clipX, const char* text,
                   const char* attrs, int flags, int kind) {
  if (drawCacheState.displayCacheEnabled && drawCache && cacheDc && !(flags & 1))
    return drawLineCached(backDc, cacheDc, font, lineNumber, x, y, bandOffset, bandHeight,
                          maxColumns, clipX, text, attrs, flags, kind);
  int clip = clipX;
  drawLineChars(backDc, x, y, maxColumns, &clip, text, attrs, kind);
  return 0;
}

int View::drawLineChars(HDC dc, int x, int y, int columns, int* clip, const char* text,
                        const char* attrs, int kind) {
  if (columns > kRowChars) {
    logError(2, "int. #2191101");
    return 9;
  }
  RowPaint p;
  p.dc = dc;
  p.x = x;
  p.y = y;
  p.charW = charWidth;
  p.lineH = lineHeight;
  const int charW = p.charW;
  int textMode = spacingTextMode(p);
  const int fillOffset = p.fillOffset;
  Run& run = p.run;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, run.text);
  SetBkColor(dc, run.background);
  bool inBlankRun = true;
  COLORREF previousBackground = kWhite;
  int clipLimit = clip ? *clip : 0;
  p.drawnEnd = x;
  bool statusRow = kind == 3 || kind == 4;
  int rangeStart = -1;
  int rangeEnd = -1;
  if (statusRow) {
    // The find line is row kind 3 and the path line kind 4.
    rangeStart = maskColumns[kind - 3][0];
    rangeEnd = maskColumns[kind - 3][1];
  }

  int j = 0;
  for (; j < columns; ++j) {
    int cellX = x + j * charW;
    if (clipLimit > 0 && cellX > clipLimit) break;
    bool outside = statusRow && rangeStart >= 0 && (j < rangeStart || j >= rangeEnd);
    char c = text[j];
    // The row ends at its terminator: the row setter does not clear what a longer row left
    // behind it, so cells past the terminator are never drawn.
    if (c == 0) break;
    char c1 = j + 1 < kRowChars ? text[j + 1] : 0;
    char c2 = j + 2 < kRowChars ? text[j + 2] : 0;
    unsigned char a = static_cast<unsigned char>(attrs[j]);

    int mode;
    if (previousBackground != kWhite) {
      mode = OPAQUE;
    } else if (c != ' ') {
      mode = textMode;
      inBlankRun = false;
    } else if (inBlankRun) {
      mode = TRANSPARENT;
    } else if (c1 == ' ' && c2 == ' ') {
      mode = TRANSPARENT;
      inBlankRun = true;
    } else {
      mode = textMode;
    }

    if (a == 'e' || a == 'E')
      drawCursorCell(*this, p, a, cellX, kind, outside, previousBackground);

    CellColours colours = attributeColours(a);
    COLORREF textColour = colours.text;
    if (kind == 1 && currentFileName[0]) {
      textColour = kTitleName;
      mode = TRANSPARENT;
    } else if (colours.transparent) {
      mode = TRANSPARENT;
    }
    COLORREF background = kWhite;
    if (kind == 1 || kind == 2) {
      background = colours.background;
      if (background != kWhite && mode == TRANSPARENT) mode = OPAQUE;
    }
    if (statusRow && outside) mode = TRANSPARENT;

    if (mode != run.mode || textColour != run.text || background != run.background ||
        run.length >= kRunLimit) {
      finishRun(*this, p, j, false);
      run.start = j;
      run.length = 0;
      run.code = a;
      int dcMode = fillOffset > 0 ? TRANSPARENT : mode;
      if (mode != run.mode) SetBkMode(dc, dcMode);
      if (textColour != run.text) SetTextColor(dc, textColour);
      if (background != run.background) SetBkColor(dc, background);
      run.mode = mode;
      run.text = textColour;
      run.background = background;
    } else if (run.code < 0) {
      run.code = a;
    }
    runBuffer[run.length++] = c;
    previousBackground = background;
  }
  finishRun(*this, p, j < columns ? j : columns, true);
  if (clip && p.drawnEnd >= x) *clip = p.drawnEnd - x;
  SetBkColor(dc, kWhite);
  return 0;
}
