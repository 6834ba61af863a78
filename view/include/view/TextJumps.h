// view/TextJumps.h - finding the loaded text that a reference names.
#pragma once

#include <cstdint>

class TextBlock;
class TextStore;
class View;

// The loaded text meant by a name: among the texts the view's path mask selects, else the one
// nearest to the source line's text, else any; none while busy or without a view. Least form
// until the text store exists: none.
TextBlock* findTextForJump(TextStore* store, View* view, const char* name, int64_t lineNumber,
                           int64_t sourceLine);
