// view/tests/wintool/WindowList.cpp - a console tool for the GUI tests: lists the windows of
// the wine desktop it runs on, one line each: depth, class, text (an edit box's content), the
// window rectangle and " disabled" for a window that takes no input.
//   WindowList.exe            every visible top-level window and its children
//   WindowList.exe close T    posts WM_CLOSE to the top-level window titled T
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    HWND window = FindWindowA(nullptr, argv[2]);
    if (!window) return 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  EnumWindows(onTop, 0);
  return 0;
}
