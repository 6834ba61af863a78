// controls/ChromePaint.h - the pieces of a view's chrome painting that the paint pass and the
// test screen share: named skin buttons, the history icon states, the edit button caption, the
// load gauge row and the user-control labels.
#pragma once

#include <cstddef>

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
// Whether the history icons show a step back (the history has an earlier step, or the view shows
// a filtered result view or the file list) and a step forward (it has a later step).
bool historyCanGoBack(View* view);
bool historyCanGoForward(View* view);
// The caption under the save and revert buttons: "1 file" in the editing view, else in the
// active view "%ld file%s" with the count of edited texts, in trace mode "%ld chg, %ld edit"
// with the open edit buffers too; empty when no text is edited or the view shows no buttons.
void editButtonsCaption(View* view, char* caption, size_t size);
// Sheet row of the load-option gauge for the option sum n (0..15).
int loadGaugeRow(int n);

// The label of an action or scope button: the control's title, or for a title beginning with
// "$1" and a script found, the script after its first word; cut at the first comma or line
// break and to size - 1 characters. The label's length.
size_t actionButtonLabel(int slot, char* label, size_t size);

