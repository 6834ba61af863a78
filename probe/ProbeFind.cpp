// probe/ProbeFind.cpp - kvprobe find: a mask searched over a loaded file with the switches a new
// view starts with, its path selection and the line matcher.
#include <cstdio>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchOptions.h"
#include "base/Strings.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchQuery.h"
#include "textstore/FoldTable.h"
#include "textstore/TextStore.h"

namespace {

// The parsed masks of one search; too large for the stack.
struct FindQueries {
  SearchQuery find;
  SearchQuery path;
  FoldTable folds[2];
  char work[kParseBufferChars + 1];
};
FindQueries queries;

// The last syntax error of the masks, as a view's message line would show it.
void keepMessage(void* context, const MaskError& error) {
  *static_cast<const char**>(context) = error.message;
}

int runFind(int argc, char** argv) {
  ProbeSearchOptions options;
  if (!parseProbeSearchOptions(argc, argv, false, &options)) {
    std::fprintf(stderr,
                 "usage: kvprobe find [--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE\n");
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  SearchSwitches switches = probeSearchSwitches(options);
  queries.find.caseSensitive = switches.caseSensitive ? 1 : 0;
  copyString(queries.find.maskText, options.mask, sizeof queries.find.maskText);
  const char* message = nullptr;
  prepareSearchQueries(switches, queries.find.maskText, &queries.find,
                       options.path ? options.path : "", &queries.path, &queries.folds[0],
                       &queries.folds[1], queries.work, keepMessage, &message);
  if (message && message[0]) {
    std::printf("%s\n", message);
    return 9;
  }

  MatchContext match;
  match.sequenceMode = switches.sequence;
  long hits = 0;
  for (int b = 1; b <= textStore.lastBlockIndex(); ++b) {
    TextBlock* block = textStore.blockAt(b);
    const char* name = block->name ? block->name : "";
    if (!pathQuerySelects(match, queries.path, queries.folds[1], name)) continue;
    for (uint32_t j = 0; j < block->lineCount; ++j) {
      uint32_t attr = 0;
      const char* text = block->lineWithAttr(static_cast<int32_t>(j), &attr);
      int32_t start = -1, length = -1;
      if (!matchQuery(match, text, attr, queries.find, queries.folds[0], &start, &length, 0))
        continue;
      ++hits;
      std::printf("%ld\t%ld\t%ld\t%s\n", static_cast<long>(block->firstLine + static_cast<int32_t>(j)),
                  static_cast<long>(start), static_cast<long>(length), text);
    }
  }
  std::printf("hits=%ld\n", hits);
  return 0;
}

const ProbeRegistrar findCommand({"find", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE: the lines the mask selects, with their hit spans", runFind});
}  // namespace
