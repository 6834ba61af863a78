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

// Length of the text without its trailing blanks, TABs, CR and LF.
int trimmedLength(const char* text);
