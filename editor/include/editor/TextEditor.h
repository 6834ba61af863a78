// editor/TextEditor.h - the editor of a view over the shared edit buffer of the text it edits.
#pragma once

class View;

class TextEditor {
public:
  // Moves to the previous or next occurrence of the editor's search text, the find mask or the
  // selection. 0 moved; 1 nothing found. Least form until the editor exists: 1.
  int findPrevNext(bool backward, bool useSearchText);
};

// Keeps the editor cursor visible: scrolls the view when the cursor comes within rows / 5 (rows
// / 2 with wideMargin) of the top or bottom, else 4 rows. Least form: nothing.
void efc(View* view, bool wideMargin);
