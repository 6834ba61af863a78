// controls/SetupDialog.h - the setup dialog.
#pragma once

// A setup dialog is open (the program does not exit meanwhile). Least form until the dialog
// exists: false.
bool isSetupDialogOpen();
