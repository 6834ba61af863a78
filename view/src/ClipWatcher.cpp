// view/ClipWatcher.cpp - joining the clipboard viewer chain.
#include "view/ClipWatcher.h"

#include <cstdint>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "view/View.h"
#include "view/ViewList.h"

HWND clipViewerWindow = nullptr;
HWND nextClipViewer = nullptr;

int installClipWatcher() {
  if (clipViewerWindow) return 0;
  if (viewCount < 1) return logError(0, "int. #161291") + 9;
  View* first = viewList[0];
  if (!first) return logError(0, "int. #161292") + 9;
  if (!first->hwnd) return logError(0, "int. #161293") + 9;
  clipViewerWindow = first->hwnd;
  nextClipViewer = SetClipboardViewer(first->hwnd);
  if (traceMode)
    logMessage("[blue] clipviewer set, next=%lxh, own=%lxh",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(nextClipViewer)),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(first->hwnd)));
  else
    logMessage("listening for clipboard changes.");
  return 0;
}

// Least form until the clipboard automation exists: a change is not looked at.
void View::onClipboardChange() {}
