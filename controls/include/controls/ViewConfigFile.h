// controls/ViewConfigFile.h - what a configuration read while the program runs feeds beyond
// its items.
#pragma once

class View;

// The block-context matchers are compiled and the scan of the timed statements starts again.
void applyReadConfig(View* view);
