// view/HandlerNesting.h - how many message handlers of each view are running, and the message
// pump used while waiting.
#pragma once

class View;
struct tagMSG;  // MSG of windows.h

// Counts one more running handler of the view.
void enterHandler(const View* view);
// Counts one less; a count of 1 removes the view's entry; a view without entry logs
// "int. #2156606" and nothing changes.
void leaveHandler(const View* view);
// Views that have a running handler.
int handlerNestingEntries();
// Running handlers of one view.
int handlerNestingDepth(const View* view);

// Counts a handler for its lifetime.
class HandlerScope {
public:
  explicit HandlerScope(const View* view) : view_(view) { enterHandler(view_); }
  ~HandlerScope() { leaveHandler(view_); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

private:
  const View* view_;
};

// Dispatches every waiting window message through the key translation; nothing while a loader
// worker runs. A quit message met here is posted again, so that the main loop still sees it,
// and sets the stop request, so that the operation that pumps ends.
void pumpMessages();
// The same without the loader test, for the loader's own wait loop while its worker runs.
void dispatchPendingMessages();

// Forgets every count (at exit).
void resetHandlerNesting();

// TranslateMessage, except that the keypad digit keys (virtual keys 96..105) of WM_KEYDOWN and
// WM_KEYUP are not translated while the keypad is in use for user functions: then 0.
int translateKeyMessage(const tagMSG* message);
