// controls/SetupDialog.cpp - the setup dialog.
#include "controls/SetupDialog.h"

bool isSetupDialogOpen() { return false; }
