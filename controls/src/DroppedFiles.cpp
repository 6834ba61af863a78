// controls/DroppedFiles.cpp - the names dropped on a view window.
#include "view/View.h"

// Least form until drag and drop exists: nothing was dropped, so nothing is loaded.
void View::loadDroppedFiles() {}
