// view/BusyScope.h - the mark of a text operation in progress (load, reload, clipboard, edit).
#pragma once

class View;

// One set of busy values, not a stack: ending any scope clears them as a whole.
extern int busyKind;   // 0 none, 1 load, 2 reload, clipboard or edit
extern View* busyView; // the view that owns the operation
extern int busyFlag;   // the lowest bit of the flag given

// While set, views ignore input except Escape, the stop button, painting and activation, and
// text-changing commands refuse. Only the user-interface thread sets and clears it.
class BusyScope {
public:
  BusyScope(int kind, View* view, int flag);
  // Clears all three values, then checks for a change of the working directory.
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};
