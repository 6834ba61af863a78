// scripts/ClipDialog.h - the clipboard control dialog (View::openClipDialog).
#pragma once

// The clipboard control dialog is open in some view.
bool isClipDialogOpen();
