// probe/ProbeSearchOptions.cpp - options of the probe's search subcommands.
#include "ProbeSearchOptions.h"

#include <cstring>

#include "config/KNConfig.h"

namespace {
}  // namespace

// Turns the command line of a search subcommand into options, and the options into the switches a
// search runs with. Flags are matched against a table of member pointers, --path takes the word
// after it, and the remaining words fill the mask and then the file; parsing succeeds with exactly
// these two. The options keep pointers into argv, so argv must outlive them. The second function
// then lays the options over the configured defaults.
bool parseProbeSearchOptions(int argc, char** argv, bool allowFiles, ProbeSearchOptions* options) {
  struct Switch {
    const char* name;
    bool ProbeSearchOptions::*field;
  } switches[] = {
      {"--case", &ProbeSearchOptions::caseSignificant}, {"--noaccent", &ProbeSearchOptions::noAccent},
      {"--nopunct", &ProbeSearchOptions::noPunct},      {"--noops", &ProbeSearchOptions::noOps},
      {"--noseq", &ProbeSearchOptions::noSeq},          {"--files", &ProbeSearchOptions::files},
  };
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    bool matched = false;
    for (const Switch& s : switches) {
      if (std::strcmp(arg, s.name) == 0 && (allowFiles || s.field != &ProbeSearchOptions::files)) {
        options->*s.field = true;
        matched = true;
      }
    }
    if (matched) continue;
    if (std::strcmp(arg, "--path") == 0) {
      // The next word is taken as it stands, even if it looks like a switch; a --path at the very
      // end fails.
      if (++i >= argc) return false;
      options->path = argv[i];
    } else if (positional == 0) {
      options->mask = arg;
      ++positional;
    } else if (positional == 1) {
      options->file = arg;
      ++positional;
    } else {
      return false;
    }
  }
  return positional == 2;
}

SearchSwitches probeSearchSwitches(const ProbeSearchOptions& options) {
  SearchSwitches switches;
  // Case can only be turned on by its option, while the four below can only be turned off: with
  // --noaccent accents are off whatever the configuration says, and without it the configured
  // value holds.
  switches.caseSensitive = options.caseSignificant || KNConfig::getBool(ConfId::kCaseSearch);
  switches.accents = !options.noAccent && KNConfig::getBool(ConfId::kAccentSearch);
  switches.punctuation = !options.noPunct && KNConfig::getBool(ConfId::kPunctSearch);
  switches.operators = !options.noOps && KNConfig::getBool(ConfId::kAllowOps);
  switches.sequence = !options.noSeq && KNConfig::getBool(ConfId::kSearchSeq);
  return switches;
}
