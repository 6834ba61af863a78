// editor/EditCommands.cpp - the dispatcher's editing commands.
#include "editor/EditCommands.h"

#include "resources/CommandIds.h"
#include "view/View.h"

// Maps a command id to one call on the view and returns true if the id belongs to this group, so a
// caller can try elsewhere on false; cases that break reach the shared refresh with the id, while
// cases that return skip it.
bool runEditCommand(View* view, int commandId) {
  switch (commandId) {
    case CMD_NEW_TEXT: view->newUntitledText(); return true;
    case CMD_SAVE_ALL: view->saveOrRevertEdits(0, false, nullptr); break;
    case CMD_SAVE_AND_END_EDIT:
    case CMD_SAVE_ALL_END_EDIT: view->saveOrRevertEdits(0, true, nullptr); break;
    case CMD_DISCARD_ALL_END_EDIT: view->saveOrRevertEdits(1, true, nullptr); break;
    case CMD_SAVE_AS: view->saveTextAs(); break;
    case CMD_EDIT_FIRST_CHANGED: view->editFirstChangedText(); return true;
    case CMD_EDIT_NEXT_CHANGED: view->editNextChangedText(); return true;
    case CMD_END_EDIT: view->endEdit(); return true;
    case CMD_REVERT_EDIT: view->revertEdit(); return true;
    default: return false;
  }
  view->refresh(commandId);
  return true;
}
