// view/ClipWatcher.h - membership of the first view in the clipboard viewer chain.
#pragma once

#include <windows.h>

extern HWND clipViewerWindow; // the view window in the chain, or none
extern HWND nextClipViewer;   // the next window of the chain

// Joins the chain with the first view's window; nothing when a window already joined. Without
// views logs "int. #161291", without a first view "int. #161292", without its window
// "int. #161293", each with 9; else 0.
int installClipWatcher();
// Forgets the digest of the last clipboard text handled, so that the next change is taken even
// when it brings the same text again (every write of our own calls this).
void forgetClipDigests();
