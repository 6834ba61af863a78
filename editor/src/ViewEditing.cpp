// editor/ViewEditing.cpp - what the text store, the search and the loaders ask of the editor.
// Least forms until the editor exists: no view ever has an editor, so nothing is pending.
#include "editor/TextEditor.h"
#include "textstore/TextStore.h"
#include "view/View.h"

bool View::isEditing() const { return editor != nullptr; }

void View::commitEdit(int traceNumber) { (void)traceNumber; }

int View::commitAllEdits(int traceNumber) {
  (void)traceNumber;
  return 0;
}

int View::confirmUnsavedEdits() { return 0; }

int View::dropPausedEditor() { return 5; }

int View::dropTextEditors(TextBlock* block) {
  (void)block;
  return 0;
}

int View::saveOrRevertEdits(bool save, bool closeEditors, TextBlock* only) {
  (void)save, (void)closeEditors, (void)only;
  return 0;
}

int View::continueEdit() { return 9; }

int View::askSaveOnExit() { return 0; }

void View::editNextHit(bool jumpOnly) { (void)jumpOnly; }

LRESULT TextEditor::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* flags) {
  (void)window, (void)message, (void)wParam, (void)lParam;
  if (flags) *flags = 0;
  return 0;
}

bool TextEditor::onCommand(int commandId) {
  (void)commandId;
  return false;
}

const char* TextEditor::findText() const { return nullptr; }

int TextEditor::findPrevNext(bool backward, bool useSearchText) {
  (void)backward;
  (void)useSearchText;
  return 1;
}

void efc(View* view, bool wideMargin) {
  (void)view;
  (void)wideMargin;
}

int View::toggleEdit(int flags, const char* text, int traceNumber) {
  (void)flags, (void)text, (void)traceNumber;
  return 1;
}
