// view/LoadCommands.h - the flags of the load commands, the dialogs 600 and 601 and the
// helpers of the pickers.
#pragma once

#include <windows.h>

#include <cstdint>

#include "textstore/LoadThreads.h"

class TextStore;
class View;

// Flags of View::loadPath and View::loadDialog.
namespace loadflag {
constexpr int kAppend = 0x01;       // append to the loaded texts
constexpr int kAskName = 0x02;      // (loadDialog) dialog 600 or 601
constexpr int kPrepareOnly = 0x04;  // everything but the loader run
constexpr int kFilePicker = 0x08;   // (loadDialog) the file picker instead of the folder picker
constexpr int kNoLoad = 0x10;       // only histories and the selected bookmark are reset
constexpr int kHookFlag = 0x20;     // passed on to loadPathHook
constexpr int kNoRefresh = 0x40;    // the views are not refreshed at the end
constexpr int kPrepared = 0x80;     // (loadPath) the caller has run prepareFreshLoad already
}  // namespace loadflag

// Dialog 600 "Open files or URLs by name", 601 "Append files or URLs by name"; their template
// text is in resources/LoadDialogs.rc.inc.
constexpr int kOpenUrlDialog = 600;
constexpr int kAppendUrlDialog = 601;
constexpr int kUrlEditField = 610;
constexpr int kUrlButtonGo = 615;     // "Open" or "Append"
constexpr int kUrlButtonApply = 616;
constexpr int kUrlButtonCancel = 617;
constexpr int kUrlTextChars = 489;    // characters the dialog hands back

INT_PTR CALLBACK openUrlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK appendUrlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The text the last dialog 600 or 601 ended with.
const char* urlDialogResult();
// The typed text of dialog 600/601 as a load path: "http://" in front only of a text that has
// no scheme ("name://") and is not a local path (a drive, "\\", "\", "." or a name that exists).
// Writes at most size - 1 characters.
void urlDialogPath(const char* typed, char* out, int size);

// With "loadrelnames" on: the current folder itself becomes ".", a path inside it loses the
// folder and its backslash. Changes the path in place.
void makePathRelative(char* path);

// Says that a load brought no text: kNoTextLoaded on the view's message line (none: only the
// log), then the log lines of logNoTextLoaded.
void reportNoTextLoaded(View* view, const char* path);
// After a load that filled the text store: the view's message line says how many texts were
// kept and that loading stopped there.
void reportStoreFull(View* view, const TextStore& store);
// The path the folder browser ends with. typed: the edit box's text when OK was pressed;
// shownName: the text the browser itself put there for the highlighted entry; selected: the
// highlighted entry's path. A text the user typed wins: a full path ("X:..." or "\\...") as it
// is, a relative one below the highlighted folder; blanks and enclosing double quotes are taken
// off; a full path typed behind the browser's own text counts alone. An empty text, or the
// browser's own, gives the highlighted path. Writes at most size - 1
// characters; false when the result does not fit (out is then empty).
bool browsedPath(const char* typed, const char* shownName, const char* selected, char* out, int size);
