// editor/EditCommands.cpp - the editing commands of the button bar: edit the first or the next
// text with unsaved changes, end editing, revert the edited text.
#include "view/View.h"

// Least forms until edit buffers exist: no text has unsaved changes and none is edited (5).
int View::editFirstChangedText() { return 5; }
int View::editNextChangedText() { return 5; }
int View::endEdit() { return 5; }
int View::revertEdit() { return 5; }

#include "editor/TextEditor.h"

void TextEditor::clearLineCache() {}
