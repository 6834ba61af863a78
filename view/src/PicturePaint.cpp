// view/PicturePaint.cpp - copies the picture rows of the help text into a view's back buffer
// through the picture stage.
#include "view/Pictures.h"

#include "view/View.h"

namespace {

// An edge at or below the soft-scroll offset moves up by it.
int scrolled(int y, int offset) { return y >= offset ? y - offset : y; }

}  // namespace

bool drawPictureRows(View& view, HDC dc) {
  if (!pictureStage.exists || !pictureStage.bitmap || view.lineHeight <= 0 || !dc) return false;
  const int offset = view.flyOver.pixelOffset;
  const int lineHeight = view.lineHeight;
  bool drawn = false;
  for (int p = 0; p < view.pictureCount && p < 10; ++p) {
    const View::PicturePlacement& placed = view.pictures[p];
    if (placed.picture < 0 || placed.picture >= PictureTable::kRows) continue;
    const PictureRow& picture = pictureTable.rows[placed.picture];
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) continue;
    const int top = scrolled(view.textTop + placed.rect.top, offset);
    const int bottom = scrolled(view.textTop + placed.rect.bottom, offset);
    bool staged = false;
    for (int r = 0; r < view.rows - 2; ++r) {
      const int rowTop = scrolled(view.textTop + r * lineHeight, offset);
      const int rowBottom = scrolled(view.textTop + (r + 1) * lineHeight, offset);
      if (top > rowTop || rowBottom >= bottom) continue;
      if (!view.pictureDC) view.pictureDC = CreateCompatibleDC(dc);
      if (!view.pictureDC) return drawn;
      if (!staged) {
        // The bitmap takes the picture's rows while it is not selected into a context.
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = picture.width;
        info.bmiHeader.biHeight = -picture.height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBits(view.pictureDC, pictureStage.bitmap, 0, static_cast<UINT>(picture.height),
                  picture.pixels, &info, DIB_RGB_COLORS);
        staged = true;
      }
      HGDIOBJ replaced = SelectObject(view.pictureDC, pictureStage.bitmap);
      BitBlt(dc, view.textLeft + placed.rect.left, rowTop, picture.width, lineHeight,
             view.pictureDC, 0, rowTop - top, SRCCOPY);
      SelectObject(view.pictureDC, replaced);
      drawn = true;
    }
  }
  if (drawn) view.paintFlags |= 4;
  return drawn;
}
