// controls/SetupDialog.cpp - the setup dialog.
#include "controls/SetupDialog.h"

bool isSetupDialogOpen() { return false; }

#include "view/View.h"

// Least forms until the dialog exists: nothing opens.
void View::openSetup() {}
void View::openSetupPage(int page) { (void)page; }
