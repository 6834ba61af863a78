// view/src/ViewPaintChrome.h - the view chrome that the paint pass calls at its steps: named
// buttons from the skin sheet and the least forms of the bars, panels and the side bar.
#pragma once

#include <windows.h>

#include "view/ButtonRect.h"

class View;

// Sheet position of a named 40 x 15 button in its off or on state: 0, or 9 for a name that is
// not in the table.
int buttonSpritePos(const char* name, bool on, int* x, int* y);
// Draws the named button at (x, y), width x 15 (a narrower button takes the middle of its
// source), and records it: 0; 9 after "no button: %s".
int drawButton(View* view, const char* name, bool on, HDC dc, int x, int y, ButtonRect* rectSlot,
               int width);

// Least forms until the view chrome is drawn: nothing is drawn, nothing is recorded.
void drawBookmarkPanel(View* view, HDC dc, int width, int height);
void drawIntroPanel(View* view, HDC dc, int width, int height);
void drawButtonBars(View* view, HDC dc, int width, int height);
void drawSideBar(View* view, HDC dc, int width, int height);
