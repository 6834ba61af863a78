// probe/ui/ProbeFind.cpp - kvprobe find: a mask searched over a loaded file with a view's query
// preparation, path selection and line matcher.
#include <cstdio>
#include <memory>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchView.h"
#include "textstore/TextStore.h"
#include "view/View.h"

namespace {
// Searches a loaded file line by line with a view's own matcher and prints a row for each hit:
// line number, start, length and text. The query is prepared once before the loop, and a message
// left by that step ends the run with 9. Blocks whose name the path mask does not select are
// skipped whole.
int runFind(int argc, char** argv) {
  ProbeSearchOptions options;
  if (!parseProbeSearchOptions(argc, argv, false, &options)) {
    std::fprintf(stderr,
                 "usage: kvprobe find [--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE\n");
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  // A view is too large for the stack.
  auto owned = std::make_unique<View>();
  View& view = *owned;
  setUpProbeView(view, options);
  // Emptied first, so that any text found here afterwards must come from prepareQueries.
  view.messageLine[0] = 0;
  view.prepareQueries(false);
  if (view.messageLine[0]) {
    std::printf("%s\n", view.messageLine);
    return 9;
  }

  long hits = 0;
  for (int b = 1; b <= textStore.lastBlockIndex(); ++b) {
    TextBlock* block = textStore.blockAt(b);
    // A block without a name is tested as an empty path.
    if (!view.pathSelects(block->name ? block->name : "")) continue;
    for (uint32_t j = 0; j < block->lineCount; ++j) {
      uint32_t attr = 0;
      const char* text = block->lineWithAttr(static_cast<int32_t>(j), &attr);
      int32_t start = -1, length = -1;
      if (!view.matchLine(text, attr, &view.state.findQuery, &view.foldTables[0], &start, &length, 0)) continue;
      ++hits;
      // The line number counts across blocks: with firstLine 100, the line at j = 4 prints as 104.
      std::printf("%ld\t%ld\t%ld\t%s\n", static_cast<long>(block->firstLine + static_cast<int32_t>(j)),
                  static_cast<long>(start), static_cast<long>(length), text);
    }
  }
  std::printf("hits=%ld\n", hits);
  return 0;
}

ProbeRegistrar findCommand({"find", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE: the lines the mask selects, with their hit spans", runFind});
}  // namespace
