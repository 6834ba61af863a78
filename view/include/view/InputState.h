// view/InputState.h - the keyboard and mouse state shared by all views, read at every view
// message.
#pragma once

#include <cstdint>

// Modifier keys as the last message of a view found them; ctrlHeld is false while Alt is held
// (AltGr arrives as Ctrl+Alt). The button handlers overwrite ctrlHeld and shiftHeld from their
// own message.
extern bool shiftHeld;
extern bool ctrlHeld;
extern bool altHeld;
// Set by the button-down handlers of any view, cleared by the button-up handlers.
extern bool leftButtonHeld;
extern bool rightButtonHeld;
extern bool middleButtonHeld;
// Virtual key of the last WM_KEYDOWN, also while an editor takes the key.
extern int32_t lastKeyDown;
// True while a clipboard change notice is handled.
extern bool clipChangeGuard;
// The configuration file was opened for editing with "autoloadconfig": timer 5 checks it.
extern bool configCheckPending;
// The word under the mouse is highlighted while Alt is held (set by timer 10).
extern bool wordDisplayActive;
// The ceiling of the search delay that Ctrl+P cycles to is config's extendedSearchDelay.

// Reads the three modifier flags from the key state (platformSeams.keyDown).
void readModifierKeys();
// Puts every value above back to its start value.
void resetInputState();

class View;
// Switches automatic reload and shows "auto reload on" or "auto reload off".
void toggleAutoReload(View* view);

// Length of a line as it is copied: with "trimoncopy" a lone blank counts 0 and trailing
// blanks (TAB, CR, LF included) go, down to 1 character with "trimkeepfirst", else to 0;
// without "trimoncopy" one trailing blank goes. 0 for none.
int trimmedLength(const char* text);
// The view that received the last mouse message; none before one came.
extern View* viewUnderMouse;
// The word under the mouse while Alt is held, and its value before the last move (500
// characters each).
extern char altOverWord[501];
extern char previousAltOverWord[501];
// Every solo view is made not solo.
void unsoloAllViews();
