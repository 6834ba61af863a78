// view/TestScreen.cpp - the screen of a view written for the GUI tests.
#include "view/TestScreen.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "view/BusyScope.h"
#include "bookmarks/BookmarkTestScreen.h"
#include "editor/EditorScreen.h"
#include "view/View.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/ViewCompose.h"
#include "view/ViewList.h"
#include "view/WindowClasses.h"

bool testScreenLog = false;

namespace {
bool testLogWritten = false;  // start-up wrote the log: each screen write renews it

// The runs of cells of one colour code on the screen as "row:column+count", after the label.
void writeCodeRuns(FILE* file, View* view, const char* label, char code) {
  std::fprintf(file, "%s\t", label);
  const char* separator = "";
  for (int row = 0; row < view->rows && row < View::kScreenRows; ++row) {
    const char* codes = view->colorRows[row];
    for (int column = 0; column < View::kRowBytes && codes[column];) {
      if (codes[column] != code) {
        ++column;
        continue;
      }
      int start = column;
      while (column < View::kRowBytes && codes[column] == code) ++column;
      std::fprintf(file, "%s%d:%d+%d", separator, row, start, column - start);
      separator = ",";
    }
  }
  std::fputs("\n", file);
}

// Where the text rows lie, the top line, the mode, the selection and the highlights: what a
// check from outside needs to know where to click and what a click did.
void writeMouseLines(FILE* file, View* view) {
  std::fprintf(file, "geometry\t%d\t%d\t%d\t%d\t%d\n", static_cast<int>(view->textLeft),
               static_cast<int>(view->textTop), static_cast<int>(view->lineHeight),
               static_cast<int>(view->charWidth), static_cast<int>(view->rows));
  std::fprintf(file, "top\t%ld\n", static_cast<long>(view->state.topline));
  int mode = view->filterMode(false);
  std::fprintf(file, "mode\t%s\n", mode == 2 ? "files" : (mode == 1 ? "filtered" : "normal"));
  const View::Selection& selection = view->selection;
  // While a load runs the store belongs to the loader: no line is read.
  if (busyKind != 0) {
    if (selection.startLine >= 0) std::fputs("selection\t\n", file);
  } else if (selection.startLine >= 0 && selection.endLine < 0 && selection.startColumn >= 0 &&
      selection.endColumn >= selection.startColumn) {
    View::Selection kept = selection;
    // Extracting leaves the record as it is and fills the phrase buffer only.
    if (view->applySelection(false, false, 'x', 4) == View::kExtracted)
      std::fprintf(file, "selection\t%s\n", view->selectedWord);
    view->selection = kept;
  } else if (selection.startLine >= 0 && selection.endLine >= 0) {
    std::fprintf(file, "selection\tlines %ld..%ld\n", static_cast<long>(selection.startLine),
                 static_cast<long>(selection.endLine));
  }
  std::fputs("highlights\t", file);
  if (StringTable* list = view->highlightList()) {
    for (int i = 0; i < list->numberOfEntries(); ++i) {
      const char* entry = list->getEntry(i, 0);
      if (!entry) continue;
      // An entry is "kind word".
      const char* word = std::strchr(entry, ' ');
      std::fprintf(file, "%s%s", i > 0 ? "," : "", word ? word + 1 : entry);
    }
  }
  std::fputs("\n", file);
  // Whether the text may stand over the side bookmarks (0), they show while the pointer is over
  // them (1), or they are kept shown (2).
  std::fprintf(file, "booktext\t%d\n", static_cast<int>(view->bookmarkSession.textMode()));
  // The cells painted as the temporary word, and those painted as selected: "row:column+count"
  // for each run.
  writeCodeRuns(file, view, "wordmarks", ColorCode::kWord);
  writeCodeRuns(file, view, "selectmarks", ColorCode::kSelection);
}

// Where the text of the view lies on the screen, its marked line, and the info box
// topic: the GUI tests point the mouse at text and check jumps and how-to entries with these.
void writeCommandLines(FILE* file, View* view) {
  POINT origin = {view->textLeft, view->textTop};
  if (view->windowHandle()) ClientToScreen(view->windowHandle(), &origin);
  std::fprintf(file, "text\t%ld %ld %d %d\n", static_cast<long>(origin.x),
               static_cast<long>(origin.y), view->charWidth, view->lineHeight);
  std::fprintf(file, "marked\t%ld\n", static_cast<long>(view->markedLine));
  std::fprintf(file, "info\t%s\n", view->chrome.infoBoxTopic());
  // The text under the pointer, the focus row, and how often each view was composed: a check
  // sees which views a step recomposed.
  std::fprintf(file, "current\t%s\n", view->currentFileName);
  std::fprintf(file, "focus\t%d\n", view->focusOffset());
  std::fputs("composed", file);
  for (int i = 0; i < viewCount; ++i)
    std::fprintf(file, "\t%lu", viewList[i] ? static_cast<unsigned long>(viewList[i]->recomposeCount) : 0ul);
  std::fputs("\n", file);
}

}  // namespace

void writeTestLog() {
  char path[MAX_PATH - 20];
  DWORD length = GetEnvironmentVariableA("KAVRIN_TEST_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char side[MAX_PATH];
  std::snprintf(side, sizeof side, "%s.new", path);
  FILE* file = std::fopen(side, "wb");
  if (!file) return;
  {
    MessageLogLock lock;
    for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot) {
      const char* line = messageLogLine(slot);
      if (line[0]) std::fprintf(file, "%s\n", line);
    }
  }
  TextBlock* first = textStore.blockCount() > 1 ? textStore.blockAt(1) : nullptr;
  std::fprintf(file, "[test] viewclass=%s texts=%d lines=%d first=%s\n", programModule.viewClassName,
               textStore.blockCount() - 1, static_cast<int>(textStore.lineCount()),
               first && first->name ? first->name : "");
  std::fclose(file);
  MoveFileExA(side, path, MOVEFILE_REPLACE_EXISTING);
  testLogWritten = true;
}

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
  writeMouseLines(file, view);
  writeBookmarkScreenLines(file, view);
  writeChromeScreenLines(file, view);
  writeHelpScreenLines(file, view);
  writeEditorScreenLines(file, view);
  writeCommandLines(file, view);
  std::fprintf(file, "ontime\t%s\n", view->onTimeValue);
  std::fclose(file);
  // Each view's last screen also stays in a file of its own ("log.txt.screen2" for view 2): the
  // shared file holds the view painted last, and a check of one view must not depend on when
  // another one paints after it.
  char own[MAX_PATH], ownSide[MAX_PATH];
  std::snprintf(own, sizeof own, "%s%d", screen, view->index + 1);
  std::snprintf(ownSide, sizeof ownSide, "%s.new", own);
  if (CopyFileA(side, ownSide, FALSE)) MoveFileExA(ownSide, own, MOVEFILE_REPLACE_EXISTING);
  MoveFileExA(side, screen, MOVEFILE_REPLACE_EXISTING);
  // While a load runs the store belongs to the loader; the log is renewed at the next paint.
  if (testLogWritten && busyKind == 0) writeTestLog();
}

