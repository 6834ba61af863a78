// probe/ProbeSearchOptions.h - the options of the probe's search subcommands and the search
// switches they give.
#pragma once

#include "search/QueryPreparation.h"

struct ProbeSearchOptions {
  bool caseSignificant = false;  // --case
  bool noAccent = false;         // --noaccent: accents do not count
  bool noPunct = false;          // --nopunct: punctuation variants do not count
  bool noOps = false;            // --noops: the mask is one term
  bool noSeq = false;            // --noseq: must-terms in any order
  bool files = false;            // --files (only where allowed)
  const char* path = nullptr;    // --path PATHMASK
  const char* mask = nullptr;
  const char* file = nullptr;
};

// The switches and the two arguments MASK FILE; false on anything else (--files only when
// allowed).
bool parseProbeSearchOptions(int argc, char** argv, bool allowFiles, ProbeSearchOptions* options);
// The switches a new view starts with from the configuration, with the options over them.
SearchSwitches probeSearchSwitches(const ProbeSearchOptions& options);
