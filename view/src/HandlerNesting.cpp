// view/HandlerNesting.cpp - the count of running message handlers per view, and the pump.
#include "view/HandlerNesting.h"
#include "textstore/LoadThreads.h"

#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"

namespace {

struct Entry {
  const View* view;
  int count;
};

// One entry per view with a running handler; a few views at most.
std::vector<Entry>& handlerNesting() {
  static std::vector<Entry> entries;
  return entries;
}

Entry* find(const View* view) {
  for (Entry& e : handlerNesting())
    if (e.view == view) return &e;
  return nullptr;
}

}  // namespace

void enterHandler(const View* view) {
  if (Entry* e = find(view))
    ++e->count;
  else
    handlerNesting().push_back({view, 1});
}

void leaveHandler(const View* view) {
  Entry* e = find(view);
  if (!e) {
    logError(0, "int. #2156606");
    return;
  }
  if (e->count > 1) {
    --e->count;
    return;
  }
  std::vector<Entry>& entries = handlerNesting();
  entries.erase(entries.begin() + (e - entries.data()));
}

int handlerNestingEntries() { return static_cast<int>(handlerNesting().size()); }

int handlerNestingDepth(const View* view) {
  Entry* e = find(view);
  return e ? e->count : 0;
}

void pumpMessages() {
  // Handlers must never see a half-built store; the loader's own wait loop dispatches.
  if (loaderThreadActive()) return;
  dispatchPendingMessages();
}

void dispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The main loop must still end, and the operation that pumps must stop: the quit is
      // posted again and the stop request set.
      engine.stopRequest = 1;
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    translateKeyMessage(&message);
    DispatchMessageA(&message);
  }
}

void resetHandlerNesting() { handlerNesting().clear(); }

int translateKeyMessage(const MSG* message) {
  if (!message) return FALSE;
  if ((message->message == WM_KEYDOWN || message->message == WM_KEYUP) && config.keypadInUse &&
      message->wParam >= 96 && message->wParam <= 105)
    return 0;
  return TranslateMessage(message);
}
