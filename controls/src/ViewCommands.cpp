// controls/ViewCommands.cpp - the menu command dispatcher of a view.
#include "controls/ControlSeams.h"

#include "view/View.h"
#include "view/ViewSeams.h"

// Least form until the command dispatcher exists: commands have no effect.
void View::onCommand(int commandId, int detail, int value) {
  (void)commandId;
  (void)detail;
  (void)value;
}

void installControlSeams() {
  viewSeams.onCommand = [](View* view, int commandId, int detail, int value) {
    view->onCommand(commandId, detail, value);
  };
}
