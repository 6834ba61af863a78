// view/tests/wintool/WindowList.cpp - a console tool for the GUI tests: lists the windows of
// the wine desktop it runs on, one line each: depth, class, text (an edit box's content), the
// window rectangle and " disabled" for a window that takes no input.
//   WindowList.exe            every visible top-level window and its children
//   WindowList.exe close T    posts WM_CLOSE to the top-level window titled T
//   WindowList.exe answer C   sends every visible top-level window of class C a message that
//                             must be answered within 5 s; prints "answers" or "no answer"
//                             with the window's title, exits with 1 when one did not answer
//                             (2 when there is no such window)
//   WindowList.exe client C   the screen position of the client area of every visible
//                             top-level window of class C: "x,y title", one line each
#include <cstdio>
#include <cstring>

#include <windows.h>

namespace {

void printWindow(HWND window, int depth) {
  char className[256] = {};
  char text[1024] = {};
  GetClassNameA(window, className, sizeof className);
  // An edit box of another process keeps its text to itself: it is asked for it.
  DWORD_PTR copied = 0;
  if (std::strcmp(className, "Edit") != 0 ||
      !SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    GetWindowTextA(window, text, sizeof text);
  for (char* p = text; *p; ++p)
    if (*p == '\n' || *p == '\r') *p = '|';
  RECT rect = {};
  GetWindowRect(window, &rect);
  std::printf("%d class=%s text=%s rect=%ld,%ld,%ld,%ld%s\n", depth, className, text, rect.left,
              rect.top, rect.right - rect.left, rect.bottom - rect.top,
              IsWindowEnabled(window) ? "" : " disabled");
}

BOOL CALLBACK onChild(HWND window, LPARAM) {
  // Only direct children here; their own children follow below them.
  if (GetParent(window) == GetAncestor(window, GA_PARENT) && IsWindowVisible(window))
    printWindow(window, 1);
  return TRUE;
}

BOOL CALLBACK onTop(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  printWindow(window, 0);
  EnumChildWindows(window, onChild, 0);
  return TRUE;
}

struct AnswerCheck {
  const char* className;
  int windows;
  int silent;
};

BOOL CALLBACK onAnswerCheck(HWND window, LPARAM parameter) {
  auto* check = reinterpret_cast<AnswerCheck*>(parameter);
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  if (!IsWindowVisible(window) || std::strcmp(className, check->className) != 0) return TRUE;
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  DWORD_PTR result = 0;
  bool answered = SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000,
                                      &result) != 0;
  std::printf("%s %s\n", answered ? "answers" : "no answer", title);
  ++check->windows;
  if (!answered) ++check->silent;
  return TRUE;
}

BOOL CALLBACK onClientOrigin(HWND window, LPARAM parameter) {
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  if (!IsWindowVisible(window) || std::strcmp(className, reinterpret_cast<const char*>(parameter)) != 0)
    return TRUE;
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  std::printf("%ld,%ld %s\n", origin.x, origin.y, title);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    HWND window = FindWindowA(nullptr, argv[2]);
    if (!window) return 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "answer") == 0) {
    AnswerCheck check = {argv[2], 0, 0};
    EnumWindows(onAnswerCheck, reinterpret_cast<LPARAM>(&check));
    return check.windows == 0 ? 2 : (check.silent ? 1 : 0);
  }
  if (argc == 3 && std::strcmp(argv[1], "client") == 0) {
    EnumWindows(onClientOrigin, reinterpret_cast<LPARAM>(argv[2]));
    return 0;
  }
  EnumWindows(onTop, 0);
  return 0;
}
