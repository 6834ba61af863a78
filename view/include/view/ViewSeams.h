// view/ViewSeams.h - operations of the libraries above this one that the view library calls,
// set at start-up by those libraries.
#pragma once

class View;

struct ViewSeams {
  // The menu command dispatcher; unset: commands reach nothing.
  void (*onCommand)(View* view, int commandId, int detail, int value) = nullptr;
};

extern ViewSeams viewSeams;
