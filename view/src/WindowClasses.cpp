// view/WindowClasses.cpp - the two window classes and the view window procedure.
#include "view/WindowClasses.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "resources/ResourceIds.h"
#include "view/BusyScope.h"
#include "view/ClipWatcher.h"
#include "view/MasterFrame.h"
#include "view/View.h"

// Registers the view and frame window classes and routes each message of a view window to the View
// stored in its user data. viewWindowProc first takes out close requests, then keeps the clipboard
// viewer chain in order, and last passes the message to the View, or to DefWindowProcA while none
// is attached. The chain functions share clipViewerWindow and nextClipViewer. setViewClassName has
// to run before registerViewClass, which registers whatever name programModule then holds. One
// message table serves lookups by number and by name.
ProgramModule programModule;

namespace {

// Narrows the handle to 32 bits for the %lx format; window handles carry no more significant bits
// than that, even in 64-bit processes.
unsigned long handleValue(HWND window) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
}

ATOM registerClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon,
                   const char* menu) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = 16;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The API expects the system colour index plus one here, so that index 0 cannot be mistaken for
  // a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  return RegisterClassA(&wc);
}

// The view window leaves the clipboard viewer chain as it is destroyed.
void leaveClipChain(HWND window) {
  // Only the window that joined the chain may unlink it; other view windows close without touching
  // the shared state.
  if (window != clipViewerWindow) return;
  // A successor that has already been destroyed must not be handed on to the chain, so null ends
  // the chain instead.
  if (nextClipViewer && !IsWindow(nextClipViewer)) nextClipViewer = nullptr;
  // Needs the successor's handle, so both globals are cleared only afterwards.
  ChangeClipboardChain(window, nextClipViewer);
  clipViewerWindow = nullptr;
  nextClipViewer = nullptr;
  config.clip.clear();
  logMessage("[note] clipboard automation deactivated");
  logMessage("event receiver view was closed.");
}

// With a chain of this window, B, C: when B leaves, C becomes the successor and the message stops
// here; when C leaves, the message goes on to B, which has to relink itself.
void onClipChainChange(HWND removed, HWND next, UINT message, WPARAM wParam, LPARAM lParam) {
  if (removed == nextClipViewer) {
    nextClipViewer = next;
    if (engine.traceMode) logMessage("[blue] clip chain changed, next=%lxh", handleValue(next));
  } else if (nextClipViewer && IsWindow(nextClipViewer)) {
    if (engine.traceMode) logMessage("[blue] clip chain changed, forwarding message");
    SendMessageA(nextClipViewer, message, wParam, lParam);
  } else if (nextClipViewer) {
    nextClipViewer = nullptr;
    if (engine.traceMode) logMessage("[blue] clip chain changed, next window was closed");
  }
}

struct MessageName {
  UINT number;
  const char* name;
};

// Searched from the top, first match wins. WM_USER stands for its base number alone, so WM_USER +
// 1 has no name.
const MessageName kMessageNames[] = {
    {WM_NULL, "WM_NULL"}, {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"}, {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"}, {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"}, {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"}, {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"}, {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_SIZING, "WM_SIZING"}, {WM_MOVING, "WM_MOVING"},
    {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
    {WM_DROPFILES, "WM_DROPFILES"}, {WM_DRAWCLIPBOARD, "WM_DRAWCLIPBOARD"},
    {WM_CHANGECBCHAIN, "WM_CHANGECBCHAIN"}, {WM_USER, "WM_USER"},
};

}  // namespace

// "two" gives "Kavrin_two"; null or an empty name gives plain "Kavrin". A long name is cut to the
// buffer size.
void setViewClassName(const char* instanceName) {
  if (instanceName && *instanceName)
    std::snprintf(programModule.viewClassName, sizeof programModule.viewClassName, "Kavrin_%s", instanceName);
  else
    copyString(programModule.viewClassName, "Kavrin", sizeof programModule.viewClassName);
}

ATOM registerViewClass(HINSTANCE instance) {
  return registerClass(instance, programModule.viewClassName, viewWindowProc, nullptr, nullptr);
}

ATOM registerFrameClass(HINSTANCE instance) {
  HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(KAVRIN_ICON));
  return registerClass(instance, kFrameClassName, frameWindowProc, icon, KAVRIN_MENU_NAME);
}

int setInstance(HINSTANCE instance, int showCommand) {
  programModule.programInstance = instance;
  programModule.programShowCommand = showCommand;
  return 1;
}

void requestCloseOrExit(View* view) {
  if (view) {
    view->closeOrExit(true);
    return;
  }
  // Without a view nothing can be asked: while a text operation runs only the stop request is
  // set; otherwise the loop ends.
  engine.stopRequest = 1;
  if (busyKind != 0) return;
  // Only posts WM_QUIT; the function returns normally and the loop ends once it fetches that
  // message.
  PostQuitMessage(0);
}

LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Zero until a View has been stored, so the earliest messages of window creation can arrive
  // without one.
  View* view = reinterpret_cast<View*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // A view window's own close box and command 105 must not destroy the window and so end the
  // loop behind the view's back: the view decides, with its questions.
  if (view && (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == 105))) {
    requestCloseOrExit(view);
    return 0;
  }
  // The chain is handled before the null test, so it is repaired even without a View. Neither step
  // returns, and the View still sees both messages.
  if (message == WM_DESTROY) leaveClipChain(window);
  if (message == WM_CHANGECBCHAIN)
    onClipChainChange(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam), message,
                      wParam, lParam);
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  return view->onMessage(window, message, wParam, lParam);
}

const char* windowMessageName(UINT message) {
  for (const MessageName& m : kMessageNames)
    if (m.number == message) return m.name;
  return "?";
}

// Exact, case-sensitive match: "WM_PAINT" gives 15. Failure is -1 because 0 is the valid number of
// WM_NULL.
int windowMessageNumber(const char* name) {
  if (!name) return -1;
  for (const MessageName& m : kMessageNames)
    if (std::strcmp(m.name, name) == 0) return static_cast<int>(m.number);
  return -1;
}
