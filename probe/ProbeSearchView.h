// probe/ProbeSearchView.h - the view the probe's view-driven search subcommands search with.
#pragma once

#include "ProbeSearchOptions.h"

class View;

// A view over textStore whose switches start from the configuration as a new view's do, with
// the options over them; the masks are set, path selection is on with a path mask.
void setUpProbeView(View& view, const ProbeSearchOptions& options);
