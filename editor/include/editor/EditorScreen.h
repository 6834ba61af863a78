// editor/EditorScreen.h - the editor's lines of the screen file the GUI tests read.
#pragma once

#include <cstdio>

class View;

// While the view edits: "editing<TAB>row<TAB>column<TAB>modified" (cursor row and column from
// 1, modified 0 or 1); nothing otherwise.
void writeEditorScreenLines(FILE* file, View* view);
