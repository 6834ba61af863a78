// view/TestScreen.h - what the GUI tests read of the screen: the rows of a view after a paint.
#pragma once

#include <cstdio>

class View;

// Set once at start-up when KAVRIN_TEST_LOG is set; every complete paint of a view then writes
// its screen for the GUI tests.
extern bool testScreenLog;

// With KAVRIN_TEST_LOG naming a file, writes the message log there (oldest line first) and a
// "[test]" line with the view class and the store's texts. Called once start-up is done and at
// exit; from the first call on, every screen write (writeTestScreen) writes it again, so that a
// message the status line shows only for a moment can be read from the log while the program
// runs. Written to a side file and renamed, so a reader never sees half of it.
void writeTestLog();

// Writes the view's composed rows and its message line to the KAVRIN_TEST_LOG name with
// ".screen" appended: "N<TAB>row text" lines, then "message<TAB>text", then "geometry<TAB>LEFT
// <TAB>TOP<TAB>LINEHEIGHT<TAB>CHARWIDTH<TAB>ROWS" (where text row 0 starts, client pixels),
// "top<TAB>N", "mode<TAB>normal|filtered|files", "selection<TAB>TEXT" while a selection exists
// and "highlights<TAB>WORD,...". Written to a side file and renamed, so a reader never sees
// half of it.
void writeTestScreen(View* view);

// The chrome's lines of the screen file: "button<TAB>NAME<TAB>X<TAB>Y<TAB>W<TAB>H" for every
// placed button, after it "sprite<TAB>NAME<TAB>SHEETX<TAB>SHEETY" when its sprite was recorded
// (and "label<TAB>NAME<TAB>TEXT" for an action or scope button), "panel<TAB>NAME<TAB>open|closed" for each overlay, "balloon<TAB>TEXT" while the
// balloon shows, "hovericon<TAB>CODE<TAB>ICON" for the buttons of an open hover bar.
void writeChromeScreenLines(FILE* file, View* view);
// The help lines of the screen file: "help" with the help block's first line and line count
// (none: "help\t-1\t0"), and "pictures" with the names of the pictures placed on the rows.
void writeHelpScreenLines(FILE* file, View* view);
