// view/LoadProgress.h - what a view does for a running load: the sink the loaders hand the
// engine, and the progress rows it takes into its screen rows.
#pragma once

#include "textstore/LoadHooks.h"

class View;

// The sink of a load the view starts (none: the view that shows the busy state, else the first
// view): it lays the progress rows out for the view, takes them and repaints it, turns the
// figures of the start-up text and raw snapfile loaders into progress rows, dispatches waiting
// messages, and after the file loader waits while Escape is held ("release ESCAPE to
// continue"), so that the Escape that stopped the load does not act on the view as well.
LoadViewSink viewLoadSink(View* view);
// The rows the hooks wrote since the last call go into the view's screen rows. The painter calls
// it at the start of each paint.
void takeLoadProgressRows(View* view);
// Lays the progress rows out for the view's sizes and the frame's width; none: no view shows
// them.
void layoutLoadProgress(View* view);
