// view/BusyScope.h - the mark of a text operation in progress (load, reload, clipboard, edit).
#pragma once

#include "textstore/BusyState.h"  // busyKind: 0 none, 1 load, 2 reload, clipboard or edit

class View;

// The busy cursor's nesting and the view it shows in.
struct ViewBusy {
  int busyDepth = 0;  // scopes alive; 0 when no operation runs
  int busyFlag = 0;  // the lowest bit of the flag given
  View* busyView = nullptr;  // the view that owns the operation
};
extern ViewBusy viewBusy;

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
