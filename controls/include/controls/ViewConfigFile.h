// controls/ViewConfigFile.h - what a configuration read while the program runs feeds beyond
// its items.
#pragma once

class View;

// The block-context matchers are compiled and the scan of the timed statements starts again.
void applyReadConfig(View* view);

// The result of a configuration save (Config::save, Config::saveIfTouched) for the user: a
// failure's status text goes to the view's message line as an error (the save logged it
// already); 0 and 1 (nothing to save) show nothing.
void showConfigSaveResult(View* view, int result);
