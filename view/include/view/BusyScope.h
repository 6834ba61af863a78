// view/BusyScope.h - the mark of a text operation in progress (load, reload, clipboard, edit).
#pragma once

#include "textstore/BusyState.h"  // busyKind: 0 none, 1 load, 2 reload, clipboard or edit

class View;

extern View* busyView; // the view that owns the operation
extern int busyFlag;   // the lowest bit of the flag given
extern int busyDepth;  // scopes alive; 0 when no operation runs

// While set, views ignore input except Escape, the stop button, painting and activation, and
// text-changing commands refuse. Only the user-interface thread sets and clears it. Scopes
// nest: an inner scope's end gives back the values of the scope around it, the outermost end
// clears them and checks for a change of the working directory.
class BusyScope {
public:
  BusyScope(int kind, View* view, int flag);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  int previousKind_;
  View* previousView_;
  int previousFlag_;
};
