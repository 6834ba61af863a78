// view/src/ViewPaintChrome.h - what the paint pass draws beside the text besides the view's
// chrome (controls/ViewChrome.h): the side bookmark panel and the scrollbar.
#pragma once

#include <cstddef>

#include <windows.h>

#include "controls/ChromePaint.h"
#include "view/ButtonRect.h"

class View;

