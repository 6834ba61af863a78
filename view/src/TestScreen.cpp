// view/TestScreen.cpp - the screen of a view written for the GUI tests.
#include "view/TestScreen.h"

#include <cstdio>

#include <windows.h>

#include "view/View.h"

bool testScreenLog = false;

namespace {

// Where the text of the view lies on the screen, its top line and marked line, and the info box
// topic: the GUI tests point the mouse at text and check jumps and how-to entries with these.
void writeCommandLines(FILE* file, View* view) {
  POINT origin = {view->textLeft, view->textTop};
  if (view->windowHandle()) ClientToScreen(view->windowHandle(), &origin);
  std::fprintf(file, "text\t%ld %ld %d %d\n", static_cast<long>(origin.x),
               static_cast<long>(origin.y), view->charWidth, view->lineHeight);
  std::fprintf(file, "top\t%ld marked %ld\n", static_cast<long>(view->state.topline),
               static_cast<long>(view->markedLine));
  std::fprintf(file, "info\t%s\n", view->infoBox.topic);
}

}  // namespace

void writeTestScreen(View* view) {
  char path[MAX_PATH - 20];
  DWORD length = GetEnvironmentVariableA("KAVRIN_TEST_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char screen[MAX_PATH], side[MAX_PATH];
  std::snprintf(screen, sizeof screen, "%s.screen", path);
  std::snprintf(side, sizeof side, "%s.screen.new", path);
  FILE* file = std::fopen(side, "wb");
  if (!file) return;
  std::fprintf(file, "view\t%d\n", view->index + 1);
  for (int row = 0; row < view->rows && row < View::kScreenRows; ++row)
    std::fprintf(file, "%d\t%s\n", row, view->screenRows[row] + 1);
  std::fprintf(file, "message\t%s\n", view->messageLine);
  writeCommandLines(file, view);
  std::fclose(file);
  MoveFileExA(side, screen, MOVEFILE_REPLACE_EXISTING);
}

