// probe/ui/ProbeSearchView.cpp - the view of the probe's view-driven search subcommands.
#include "ProbeSearchView.h"

#include "base/Strings.h"
#include "textstore/TextStore.h"
#include "view/View.h"

// Points a view at the global text store and copies the probe's search switches and masks into it.
// The store must be loaded beforehand, since its block count is read here. Path selection is
// switched on only when a path mask was given.
void setUpProbeView(View& view, const ProbeSearchOptions& options) {
  view.store = &textStore;
  view.setStoreInfo(textStore.blockCount() > 2, textStore.nameOnPrefixLine);
  SearchSwitches switches = probeSearchSwitches(options);
  view.state.findQuery.caseSensitive = switches.caseSensitive ? 1 : 0;
  view.accentSearch = switches.accents;
  view.punctSearch = switches.punctuation;
  view.allowOps = switches.operators;
  view.searchSeq = switches.sequence;
  copyString(view.state.findQuery.maskText, options.mask, sizeof view.state.findQuery.maskText);
  if (options.path) {
    copyString(view.state.pathMask, options.path, sizeof view.state.pathMask);
    view.pathSelection = 1;
  }
}
