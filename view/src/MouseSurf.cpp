// view/MouseSurf.cpp - the mouse surf record.
#include "view/MouseSurf.h"

#include "view/View.h"

ViewState* MouseSurf::viewState() const { return boundView ? &boundView->state : nullptr; }
