// editor/TextEditor.h - the editor of a view over the shared edit buffer of the text it edits.
#pragma once

#include <windows.h>

class View;

class TextEditor {
public:
  // The editor's handler of a window message of its view: the result, with flags set to 0, to
  // 100 when the view goes on to the next hit (View::editNextHit), 101 when the search continues
  // in the next text, or with bit 2 when a click was taken. Least form until the editor
  // exists: 0 and no flags.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* flags);
  // The editor's look at a menu command: true when the view's dispatcher must not handle it
  // any further. Least form: false.
  bool onCommand(int commandId);
  // The text the editor searches for; none when it has no own (the view's find mask then).
  // Least form: none.
  const char* findText() const;
  // Moves to the previous or next occurrence of the editor's search text, the find mask or the
  // selection. 0 moved; 1 nothing found. Least form until the editor exists: 1.
  int findPrevNext(bool backward, bool useSearchText);
  // Forgets the composed lines so that the next paint reads them again. Least form: nothing.
  void clearLineCache();
};

// Keeps the editor cursor visible: scrolls the view when the cursor comes within rows / 5 (rows
// / 2 with wideMargin) of the top or bottom, else 4 rows. Least form: nothing.
void efc(View* view, bool wideMargin);
