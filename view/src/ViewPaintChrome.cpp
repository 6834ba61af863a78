// view/src/ViewPaintChrome.cpp - the scrollbar of a view; the bookmark panel
// (bookmarks/BookmarkSession.h) and the buttons, bars and overlays around the text
// (controls/ViewChrome.h) paint themselves.
#include "ViewPaintChrome.h"

#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "bookmarks/BookmarkTable.h"
#include "textstore/BusyState.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextStore.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

namespace {
// Draws a view's scrollbar from blended skin pieces and puts the thumb where the view's top line
// falls within the text. The track's limits and the thumb's rectangle are stored in the view while
// drawing, so they describe the last scrollbar drawn; an early return leaves them as they were.
bool assistMode() { return KNConfig::getBool(ConfId::kAssist); }
}  // namespace

void View::drawScrollbar(HDC dc, int height) {
  if (lineHeight <= 0 || !hasScrollbar()) return;
  int a = (KNConfig::getBool(ConfId::kUseContext) ? 1 : 0) +
          (assistMode() ? headerRowCount() : 0);
  int top = a * lineHeight + 25;
  int end = height - 3 * lineHeight - 28;
  int x = clientWidth - 34;
  scrollbarLeft = x;
  scrollbarTop = top + 12;
  scrollbarBottom = end + 2;
  auto blend = [&](const SkinRect& sprite, int sy, int h, int atY) {
    skinBitmap.blendTo(dc, x, atY, sprite.width, h, sprite.x, sy, sprite.width, h, 128);
  };
  blend(kSkinScrollTop, kSkinScrollTop.y, kSkinScrollTop.height, top);
  int y = top + 20;
  // Whole tiles of 90 go down first and the rest is filled with a cut tile. With top 25 and end
  // 512, tiles start at 45, 135, 225, 315 and 405, leaving 17 pixels from 495.
  while (y < end - 90) {
    blend(kSkinScrollMiddle, kSkinScrollMiddle.y, 90, y);
    y += 90;
  }
  if (end > y) blend(kSkinScrollMiddle, kSkinScrollMiddle.y, end - y, y);
  blend(kSkinScrollBottom, kSkinScrollBottom.y, kSkinScrollBottom.height, end);
  int range = scrollbarBottom - scrollbarTop - 15;
  // Ten rows less than a full view are subtracted, so the thumb reaches the bottom only once the
  // text is scrolled past its end. With 1000 lines and 40 rows the divisor is 970; the floor of 1
  // prevents a division by zero.
  int64_t lines = lineCount(0) - (rows - 10);
  if (lines < 1) lines = 1;
  int64_t position = state.topline < lines ? state.topline : lines;
  int thumbY = scrollbarTop + static_cast<int>(position * range / lines);
  const SkinRect& thumb = press.scrollbarDrag ? kSkinScrollThumbDragged : kSkinScrollThumb;
  skinBitmap.blendTo(dc, x, thumbY, thumb.width, thumb.height, thumb.x, thumb.y, thumb.width,
                     thumb.height, 128);
  scrollbarThumb.set(x, thumbY, thumb.width, thumb.height);
}
