// editor/EditCommands.cpp - the dispatcher's editing commands.
#include "editor/EditCommands.h"

#include "view/View.h"

bool runEditCommand(View* view, int commandId) {
  switch (commandId) {
    case 2000: view->newUntitledText(); return true;
    case 2003: view->saveOrRevertEdits(0, false, nullptr); break;
    case 2004:
    case 2151: view->saveOrRevertEdits(0, true, nullptr); break;
    case 2152: view->saveOrRevertEdits(1, true, nullptr); break;
    case 2006: view->saveTextAs(); break;
    case 2012: view->editFirstChangedText(); return true;
    case 2013: view->editNextChangedText(); return true;
    case 2014: view->endEdit(); return true;
    case 2015: view->revertEdit(); return true;
    default: return false;
  }
  view->refresh(commandId);
  return true;
}
