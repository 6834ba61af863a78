// view/WindowClasses.h - the view and frame window classes, the instance and show command of
// the program, and the view window procedure.
#pragma once

#include <windows.h>

constexpr const char* kFrameClassName = "KavrinMasterFrame";
constexpr int kViewClassNameSize = 120;

// The program's instance, how it was asked to show, and the view class.
struct ProgramModule {
  HINSTANCE programInstance = nullptr;  // given to WinMain
  int programShowCommand = SW_SHOWNORMAL;  // the show command given to WinMain
  // "Kavrin", or "Kavrin_" and the instance name given with "-id ".
  char viewClassName[kViewClassNameSize] = "Kavrin";
};
extern ProgramModule programModule;

// Builds programModule.viewClassName from the instance name (none or empty: "Kavrin").
void setViewClassName(const char* instanceName);
// Registers the view class: the class atom, 0 on failure.
ATOM registerViewClass(HINSTANCE instance);
// Registers "KavrinMasterFrame" with icon 500 and the menu "KavrinMenu": the atom, 0 on
// failure.
ATOM registerFrameClass(HINSTANCE instance);
// Stores the instance and the show command: 1.
int setInstance(HINSTANCE instance, int showCommand);

class View;

// The close box of a view window, command 105 and the frame's close: the view closes, or the
// program ends; while a text operation runs only the stop request is set.
void requestCloseOrExit(View* view);

// Keeps the clipboard viewer chain intact, takes the close box and command 105 to
// requestCloseOrExit, and hands every other message to the view's handler; a window that
// carries no view (during creation, after destroyWindow) gets the default procedure.
LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The name of a standard window message, or "?"; the number of a name, or -1.
const char* windowMessageName(UINT message);
int windowMessageNumber(const char* name);
