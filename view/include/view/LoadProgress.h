// view/LoadProgress.h - what a view does for a running load: the sink the loaders hand the
// engine, and the progress rows it takes into its screen rows.
#pragma once

#include "textstore/LoadHooks.h"

class View;

// The sink of a load the view starts (none: the view that shows the busy state, else the first
// view): it takes the view's sizes for the walk's progress rows, lays the walk's figures out as
// rows and repaints the view, turns the figures of the start-up text and raw snapfile loaders
// into progress rows, dispatches waiting messages, and after the file loader waits while Escape
// is held ("release ESCAPE to continue"), so that the Escape that stopped the load does not act
// on the view as well.
LoadViewSink viewLoadSink(View* view);
// The walk's figures the hooks kept since the last call become the view's progress rows. The
// painter calls it at the start of each paint.
void takeLoadProgressRows(View* view);
// Lays the walk's figures out as progress rows in the view's screen rows, for the sizes
// layoutLoadProgress took.
void showWalkFigures(View* view, const LoadFigures& figures);
// Takes the view's sizes and the frame's width for the walk's progress rows; none: no view shows
// them (the hooks keep no figures).
void layoutLoadProgress(View* view);
