// view/GotoLine.cpp - going to a line number: the goto-line dialog and the move to a line.
#include "view/GotoLine.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "resources/ResourceIds.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

// Asks for a line number and moves the view to that line of the text under the mouse. openGotoLine
// checks the view and runs the dialog, whose procedure leaves the typed text in the shared
// gotoLineInput; gotoLineFromInput then turns it into a store line. gotoLine is the direct move
// for a known line.
char gotoLineInput[490] = {};

namespace {
// One less than the buffer, which leaves room for the terminating zero.
constexpr int kInputChars = 489;
}

INT_PTR CALLBACK gotoLineDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      centerDialogInArea(dialog);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id != GOTO_LINE_GO && id != GOTO_LINE_CANCEL && id != IDCANCEL) return FALSE;
      // The edit field is read before EndDialog, while the dialog still exists.
      GetDlgItemTextA(dialog, GOTO_LINE_EDIT, gotoLineInput, kInputChars + 1);
      EndDialog(dialog, id);
      return TRUE;
    }
    case WM_CLOSE:
      GetDlgItemTextA(dialog, GOTO_LINE_EDIT, gotoLineInput, kInputChars + 1);
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

int gotoLineFromInput(View* view, const char* input) {
  // Empty, null or non-numeric input gives 0, hence offset 1.
  long n = std::strtol(input ? input : "", nullptr, 10);
  uint8_t index = 0;
  TextBlock* text = view->textOfLine(view->mouseLine, nullptr, &index, 0);
  if (!text || index == 255) {
    logError(0, "unable to find text location");
    return 2;
  }
  // A negative number goes to the text's first line, one beyond its lines to its last line.
  int64_t count = text->lineCount;
  // In a text of 100 lines, 5 gives offset 6, while 200 gives 201 and is cut to 98.
  int64_t last = count >= 2 ? count - 2 : 0;
  int64_t offset = n < 0 ? 2 : static_cast<int64_t>(n) + 1;
  if (offset > last) offset = last;
  if (offset < 0) offset = 0;
  int64_t target = text->firstLine + offset;
  if (target >= view->lineCount(2)) {
    logError(0, "line outside range: %ld", static_cast<long>(target));
    return 5;
  }
  view->markedLine = target;
  int focus = view->focusOffset();
  view->state.topline = focus >= target ? 0 : static_cast<int32_t>(target - focus);
  view->refresh(0);
  return 0;
}

int View::openGotoLine() {
  if (filterMode(false) != 0) {
    msgf("close filtered view first.");
    return 1;
  }
  if (mouseLine < 0 || mouseLine >= lineCount(2)) {
    msgf("place mouse within visible text first.");
    return 1;
  }
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->stopFileMonitor();
  // Cleared so that no earlier input is left over.
  gotoLineInput[0] = 0;
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(GOTO_LINE_DIALOG),
                                   hwnd, gotoLineDialogProc, 0);
  if (hwnd) SetFocus(hwnd);
  if (result != GOTO_LINE_GO) return 1;
  return gotoLineFromInput(this, gotoLineInput);
}

// Puts the line at the top, without the focus offset or a mark.
void View::gotoLine(int64_t line) {
  state.topline = static_cast<int32_t>(clampLine(line));
  refresh(0);
}
