// probe/ui/ProbeFilter.cpp - kvprobe filter: a file read into the text store and shown through a
// view's filtered result view or list of files.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchView.h"
#include "view/View.h"
#include "view/ViewFilter.h"

namespace {

constexpr const char* kUsage =
    "usage: kvprobe filter [--case] [--noaccent] [--nopunct] [--noops] [--noseq] "
    "[--path PATHMASK] [--files] MASK FILE\n";

int runFilter(int argc, char** argv) {
  ProbeSearchOptions options;
  if (!parseProbeSearchOptions(argc, argv, true, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  // A view is too large for the stack.
  auto view = std::make_unique<View>();
  setUpProbeView(*view, options);
  int rc = view->openFilter(options.files ? 2 : 1, true);
  if (rc == 0) rc = fvupdate(view.get(), true, false, 0);
  for (int64_t row = 0; row < view->lineCount(0); ++row) std::printf("%s\n", view->lineText(row, 0));
  printProbeLog();
  return rc != 0 ? rc : loadResult;
}

ProbeRegistrar filterCommand({"filter", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] [--files] MASK FILE: FILE in the text store, the rows of the filtered result view for MASK (with --files the list of files), one per line", runFilter});

}  // namespace
