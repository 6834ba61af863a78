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
  if (displayCacheEnabled && drawCache && cacheDc && !(flags & 1))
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
  const int charW = charWidth;
  const int lineH = lineHeight;
  int textMode = OPAQUE;
  int fillOffset = 0;
  int32_t spacing = KNConfig::getInt(fontSwitches.mainFont2Selected && fontSet.mainfont2
                                         ? ConfId::kMainFont2Spacing
                                         : ConfId::kMainFontSpacing);
  if (spacing < 0) {
    fillOffset = -spacing;
    if (!config.backgroundPicture) textMode = TRANSPARENT;
  }
  Run run;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, run.text);
  SetBkColor(dc, run.background);
  bool inBlankRun = true;
  COLORREF previousBackground = kWhite;
  int clipLimit = clip ? *clip : 0;
  int drawnEnd = x;
  bool editing = editor != nullptr;
  bool statusRow = kind == 3 || kind == 4;
  int rangeStart = -1;
  int rangeEnd = -1;
  if (statusRow) {
    // The find line is row kind 3 and the path line kind 4.
    rangeStart = maskColumns[kind - 3][0];
    rangeEnd = maskColumns[kind - 3][1];
  }

  auto finishRun = [&](int currentColumn, bool last) {
    if (run.length == 0) return;
    int runX = x + run.start * charW;
    int runEnd = runX + run.length * charW;
    bool cursorRun = run.code == 'e' || run.code == 'E';
    if (run.mode == OPAQUE && !cursorRun && fillOffset > 0 && fillOffset < lineH)
      fillRect(dc, runX, y + fillOffset, runEnd, y + lineH, run.background);
    RECT r = {runX, y, x + (currentColumn + 2) * charW, y + 2 * lineH};
    drawTextCodepage(dc, runBuffer, run.length, &r, DT_SINGLELINE | DT_NOPREFIX);
    if (run.code == 'l' || run.code == 'L')
      fillRect(dc, runX, y + lineH - 1, runEnd, y + lineH, kLinkLine);
    if (last && run.code == 'H' && runX < buttonBarLeft &&
        selection.startLine != state.topline + 1)
      fillRect(dc, runX, y + lineH - 1, buttonBarLeft, y + lineH, kHeaderRule);
    drawnEnd = runEnd;
  };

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

    if (a == 'e' || a == 'E') {
      int bottom = y + lineH;
      if (editing && kind < 3) {
        int width = charW;
        if (a == 'E') {
          fillRect(dc, cellX, y, cellX + charW, bottom, kEditCell);
          width = charW / 2;
        }
        // The cursor blinks with the editor's last activity; overwrite mode draws a block.
        bool overwrite = editor->isOverwrite();
        if (editor->cursorVisible())
          fillRect(dc, cellX, y, cellX + (overwrite ? width : 2), bottom, kCursor);
      } else {
        if (!outside) fillRect(dc, cellX, y, cellX + charW, bottom - 2, previousBackground);
        if (press.maskInsertMode)
          fillRect(dc, cellX, bottom - lineH, cellX + 2, bottom, kCursor);
        else
          fillRect(dc, cellX, bottom - 2, cellX + charW, bottom, kCursor);
      }
    }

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
      finishRun(j, false);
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
  finishRun(j < columns ? j : columns, true);
  if (clip && drawnEnd >= x) *clip = drawnEnd - x;
  SetBkColor(dc, kWhite);
  return 0;
}
