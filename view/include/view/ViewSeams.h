// view/ViewSeams.h - operations of the libraries above this one that the view library calls,
// set at start-up by those libraries, and the clock, input and timer services that tests
// replace.
#pragma once

#include <cstdint>

#include <windows.h>

class View;

// What the Find dialog holds for its view, compared with the view's masks.
struct FindDialogCopies {
  HWND dialog = nullptr;          // the dialog window
  const char* findText = "";      // its copy of the find text
  const char* pathText = "";      // its copy of the path text
  bool filtered = false;          // its check box 805 "Filtered View"
};

// The services with a default work in a view without window; the others are unset (none)
// until the library that owns them installs them, and are skipped while unset.
struct ViewSeams {
  // The menu command dispatcher; unset: commands reach nothing.
  void (*onCommand)(View* view, int commandId, int detail, int value) = nullptr;

  // The millisecond clock of the search timing. Default: getTickMs.
  int64_t (*now)() = nullptr;
  // Keyboard or mouse input waits for the thread. Default: the thread's input queue status.
  bool (*inputPending)() = nullptr;
  // Shift is held. Default: the keyboard state of the thread.
  bool (*shiftHeld)() = nullptr;
  // Arms and kills a window timer of the view. Default: SetTimer and KillTimer on the view's
  // window; nothing for a view without window.
  void (*setTimer)(View* view, UINT_PTR id, UINT milliseconds) = nullptr;
  void (*killTimer)(View* view, UINT_PTR id) = nullptr;

  // Stores the view's current state as a history step (bookmarks). Unset: nothing is stored.
  void (*historyStep)(View* view, const char* reason) = nullptr;
  // Remembers how the masks were last set (bookmarks). Unset: nothing is remembered.
  void (*setMaskOrigin)(View* view, int32_t origin) = nullptr;
  // The Find dialog when it exists and belongs to the view (controls): true and its copies.
  // Unset: no dialog.
  bool (*findDialogFor)(const View* view, FindDialogCopies* copies) = nullptr;
  // The editor's search text, and its step to the next or previous occurrence that keeps the
  // editor cursor visible (editor). Unset: the find mask, and no step.
  const char* (*editorFindText)(View* view) = nullptr;
  void (*editorFindStep)(View* view, bool backward) = nullptr;
  // The open bookmark set 1..9 (bookmarks). Unset: none is open.
  int32_t (*openBookmarkSet)() = nullptr;
  // A built-in picture by exact name (pictures): its table index and size, complete false for
  // a row without data or decoded pixels; false when no loaded row has the name. Unset: none.
  bool (*findPicture)(const char* name, int32_t* index, int32_t* width, int32_t* height,
                      bool* complete) = nullptr;
  // Called after every complete paint of a view (the GUI tests read the screen through it).
  // Unset: nothing.
  void (*paintDone)(View* view) = nullptr;
};

extern ViewSeams viewSeams;

// Puts the clock, input and timer services back to their defaults; the others are left alone.
void resetViewTimingSeams();
