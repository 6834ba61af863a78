// probe/ProbeFilter.cpp - kvprobe filter: a file read into the text store and shown through a
// view's filtered result view or list of files.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "textstore/TextStore.h"
#include "view/View.h"
#include "view/ViewFilter.h"

namespace {

constexpr int kCaseSearchItem = 242;
constexpr int kSearchSeqItem = 243;
constexpr int kAccentSearchItem = 245;
constexpr int kAllowOpsItem = 246;
constexpr int kPunctSearchItem = 247;

constexpr const char* kUsage =
    "usage: kvprobe filter [--case] [--noaccent] [--nopunct] [--noops] [--noseq] "
    "[--path PATHMASK] [--files] MASK FILE\n";

struct FilterOptions {
  bool caseSignificant = false;
  bool noAccent = false;
  bool noPunct = false;
  bool noOps = false;
  bool noSeq = false;
  bool files = false;
  const char* path = nullptr;
  const char* mask = nullptr;
  const char* file = nullptr;
};

bool parseFilterOptions(int argc, char** argv, FilterOptions* options) {
  struct Switch {
    const char* name;
    bool FilterOptions::*field;
  } switches[] = {
      {"--case", &FilterOptions::caseSignificant}, {"--noaccent", &FilterOptions::noAccent},
      {"--nopunct", &FilterOptions::noPunct},      {"--noops", &FilterOptions::noOps},
      {"--noseq", &FilterOptions::noSeq},          {"--files", &FilterOptions::files},
  };
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    bool matched = false;
    for (const Switch& s : switches) {
      if (std::strcmp(arg, s.name) == 0) {
        options->*s.field = true;
        matched = true;
      }
    }
    if (matched) continue;
    if (std::strcmp(arg, "--path") == 0) {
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

// The switches as a view takes them from the configuration, then the options over them.
void setUpView(View& view, const FilterOptions& options) {
  view.store = &textStore;
  view.setStoreInfo(textStore.blockCount() > 2, textStore.nameOnPrefixLine);
  view.state.findQuery.caseSensitive =
      options.caseSignificant || KNConfig::getBool(kCaseSearchItem) ? 1 : 0;
  view.accentSearch = !options.noAccent && KNConfig::getBool(kAccentSearchItem);
  view.punctSearch = !options.noPunct && KNConfig::getBool(kPunctSearchItem);
  view.allowOps = !options.noOps && KNConfig::getBool(kAllowOpsItem);
  view.searchSeq = !options.noSeq && KNConfig::getBool(kSearchSeqItem);
  copyString(view.state.findQuery.maskText, options.mask, sizeof view.state.findQuery.maskText);
  if (options.path) {
    copyString(view.state.pathMask, options.path, sizeof view.state.pathMask);
    view.pathSelection = 1;
  }
}

int runFilter(int argc, char** argv) {
  FilterOptions options;
  if (!parseFilterOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  // A view is too large for the stack.
  auto view = std::make_unique<View>();
  setUpView(*view, options);
  int rc = view->openFilter(options.files ? 2 : 1, true);
  if (rc == 0) rc = fvupdate(view.get(), true, false, 0);
  for (int64_t row = 0; row < view->lineCount(0); ++row) std::printf("%s\n", view->lineText(row, 0));
  printProbeLog();
  return rc != 0 ? rc : loadResult;
}

ProbeRegistrar filterCommand({"filter", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] [--files] MASK FILE: FILE in the text store, the rows of the filtered result view for MASK (with --files the list of files), one per line", runFilter});

}  // namespace
