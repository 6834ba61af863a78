// view/InputState.h - the keyboard and mouse state shared by all views, read at every view
// message.
#pragma once

#include <cstdint>

class View;

// The keyboard and mouse state shared by all views, read at every view message.
struct InputState {
  // Modifier keys as the last message of a view found them; ctrlHeld is false while Alt is held
  // (AltGr arrives as Ctrl+Alt). The button handlers overwrite ctrlHeld and shiftHeld from their
  // own message.
  bool shiftHeld = false;
  bool ctrlHeld = false;
  bool altHeld = false;
  // Set by the button-down handlers of any view, cleared by the button-up handlers.
  bool leftButtonHeld = false;
  bool rightButtonHeld = false;
  bool middleButtonHeld = false;
  // Virtual key of the last WM_KEYDOWN, also while an editor takes the key.
  int32_t lastKeyDown = 0;
  // True while a clipboard change notice is handled.
  bool clipChangeGuard = false;
  // The configuration file was opened for editing with "autoloadconfig": timer 5 checks it.
  bool configCheckPending = false;
  // The word under the mouse is highlighted while Alt is held (set by timer 10).
  bool wordDisplayActive = false;
  // The view that received the last mouse message; none before one came.
  View* viewUnderMouse = nullptr;
  // The word under the mouse while Alt is held, and its value before the last move (500
  // characters each).
  char altOverWord[501] = {};
  char previousAltOverWord[501] = {};
};
extern InputState inputState;
// The ceiling of the search delay that Ctrl+P cycles to is the service settings' extendedSearchDelay.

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
// Every solo view is made not solo.
void unsoloAllViews();
