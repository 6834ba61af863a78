// controls/ChromeOverlays.h - the popup menus, switch panel, hover bar and balloon of a view:
// creating, closing and freeing them, and closing them when the mouse leaves.
#pragma once

#include <cstdint>

class View;

// Creates the view's popup menus, switch panel, hover bar and balloon (creation); frees them.
void createOverlays(View* view);
void freeOverlays(View* view);
// Hides the popup menus, closes the switch panel and the hover bar and clears the balloon,
// without repainting (the window goes away).
void closeOverlays(View* view);
