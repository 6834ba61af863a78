// view/src/ViewPaintChrome.h - what the paint pass draws beside the text besides the view's
// chrome (controls/ViewChrome.h): the side bookmark panel and the scrollbar.
#pragma once

#include <cstddef>

#include <windows.h>

#include "controls/ChromePaint.h"
#include "view/ButtonRect.h"

class View;

// The side bookmark list: set selector, rows, adders and list toggle (its rows are the bookmark
// bar's). A toggle that stands neither in the selector row nor above the rows waits for
// drawDeferredBookmarkToggle.
void drawBookmarkPanel(View* view, HDC dc, int width, int height);
// The list toggle the bookmark panel of this pass left for after the text rows.
void drawDeferredBookmarkToggle(View* view, HDC dc);
// The bookmark rows the panel of this pass drew (the side bar keeps left of a long list).
int bookmarkPanelRowsDrawn(const View* view);
