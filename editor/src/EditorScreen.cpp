// editor/EditorScreen.cpp - the editor's lines of the screen file the GUI tests read.
#include "editor/EditorScreen.h"

#include "editor/TextEditor.h"
#include "textstore/TextBlock.h"
#include "view/View.h"

void writeEditorScreenLines(FILE* file, View* view) {
  TextEditor* e = view ? view->editSession.active() : nullptr;
  if (!e || !e->buffer()) return;
  std::fprintf(file, "editing\t%d\t%d\t%d\n", static_cast<int>(e->cursorRow() - 1),
               static_cast<int>(e->cursorColumn() + 1), e->isModified() ? 1 : 0);
  // The edited text: a check sees which of several texts the editor took.
  TextBlock* text = e->block();
  std::fprintf(file, "edited\t%s\n", text && text->name ? text->name : "");
}
