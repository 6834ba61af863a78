// view/GotoLine.h - the goto-line dialog of a view and the move it asks for.
#pragma once

#include <windows.h>

class View;

// The input text of the goto-line dialog (490 characters).
extern char gotoLineInput[490];

// Moves the view to line n (the input as a number) of the text under the mouse: the text's
// first line + n + 1, its last text line when n is beyond it, its first text line for a negative
// n. 0 moved; 2 no text under the mouse ("unable to find text location"); 5 the target lies
// beyond the view's lines ("line outside range: %ld").
int gotoLineFromInput(View* view, const char* input);

// The procedure of dialog 630: its buttons and the close command copy the edit field into
// gotoLineInput and end the dialog with their id.
INT_PTR CALLBACK gotoLineDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
