// view/InputSeams.h - what the message handler, the keys and the timers of a view need of the
// libraries above the view library (editor, bookmarks, scripts, controls) and of the loaders,
// set at start-up by their owners; the key state that tests replace.
#pragma once

#include <cstdint>

#include <windows.h>

class View;

// Every pointer except keyDown starts unset; an unset service is skipped with the least
// behaviour written beside it.
struct InputSeams {
  // True while the virtual key is down. Default: the thread's key state.
  bool (*keyDown)(int virtualKey) = nullptr;

  // Editor. The editor's message handler gives the result and sets its flags word; unset: the
  // view has no editor to offer messages to.
  LRESULT (*editorMessage)(View* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           int* flags) = nullptr;
  void (*editNextHit)(View* view, int mode) = nullptr;
  // The editor's look at a command: non-zero when it took it. Unset: 0.
  int (*editorCommand)(View* view, int commandId, int detail, int value) = nullptr;
  // Writes every edit back: 0; non-zero when it failed (reported). Unset: 0.
  int (*commitAllEdits)(View* view) = nullptr;
  // Saves (or reverts) every edited text, closing the editors or keeping them: 0 done.
  // Unset: 0, nothing to save.
  int (*saveOrRevertEdits)(View* view, bool save, bool close) = nullptr;
  void (*continueEdit)(View* view) = nullptr;
  int (*dropPausedEditor)(View* view) = nullptr;
  // Asks about unsaved edits before the exit: 1 cancelled, else 0. Unset: 0.
  int (*askSaveOnExit)(View* view) = nullptr;
  void (*openFindDialog)(View* view, int flags) = nullptr;
  // Closes the view's Find dialog: true when one was open. Unset: false.
  bool (*closeFindDialog)(View* view) = nullptr;

  // Bookmarks and history.
  void (*stepBack)(View* view) = nullptr;     // one history step back
  void (*stepForward)(View* view) = nullptr;  // one history step forward
  int (*openBookmarkSet)(View* view, int setNumber) = nullptr;
  int (*saveBookmarksNow)(View* view) = nullptr;
  void (*moveBookmark)(View* view, char direction, bool selectOnly) = nullptr;

  // Scripts and automation. runHotkey: true when a user hotkey ran for the key name (the
  // event name is "key " and the modifiers and the key). Unset: none ran.
  bool (*runHotkey)(View* view, const char* keyName, const char* eventName) = nullptr;
  bool (*closeScriptDialog)(View* view) = nullptr;  // true when one was open
  bool (*userCommandRunning)() = nullptr;
  void (*applyOnTimeStatements)(View* view) = nullptr;
  // One poll of the network-log follow: true when it did work.
  bool (*pollNetlogFollow)(View* view) = nullptr;
  // The clipboard automation's handling of one change.
  void (*onClipboardChange)(View* view) = nullptr;

  // Controls.
  bool (*setupDialogOpen)() = nullptr;
  bool (*clipboardHasContent)() = nullptr;        // unset: false
  int32_t (*clipboardBusyCount)() = nullptr;      // unset: 0
  int64_t (*clipboardOwnWriteUntil)() = nullptr;  // unset: 0
  // Ctrl+C and Ctrl+Insert: the whole text with Shift, else the screen.
  void (*copyToClipboardCmd)(View* view, bool shift) = nullptr;
  void (*pasteOrImportBookmarks)(View* view, int ask) = nullptr;
  void (*pickHoverHelp)(View* view, int32_t x, int32_t y) = nullptr;
  void (*hoverBarMouseMove)(View* view, int32_t x, int32_t y) = nullptr;
  void (*loadDroppedFiles)(View* view) = nullptr;

  // Loading. waitNotBusy: 0, or non-zero on a busy time-out (reported). Unset: 0.
  int (*waitNotBusy)(View* view, const char* operation) = nullptr;
  // The reload scan (flags 1 no time limit, 2 automatic) or, with a wrap width, the wrap
  // toggle of the named text.
  int (*reloadTexts)(View* view, int flags, const char* name, int wrapWidth, bool stream) = nullptr;
  // Reloads the loaded text of that name; nothing when none is loaded.
  int (*reloadNamedText)(View* view, const char* name) = nullptr;
  void (*fileMonitorTick)(View* view) = nullptr;
  // 0 reloaded or unchanged; 9 and more when the file is not usable.
  int (*reloadConfigIfChanged)(View* view, bool force) = nullptr;
};

extern InputSeams inputSeams;

// Puts every pointer back to its start value.
void resetInputSeams();
