// probe/ProbeFind.cpp - kvprobe find: a mask searched over a loaded file with a view's query
// preparation, path selection and line matcher.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "textstore/TextStore.h"
#include "view/View.h"

namespace {
constexpr int kItemCaseSearch = 242;
constexpr int kItemSearchSeq = 243;
constexpr int kItemAccentSearch = 245;
constexpr int kItemAllowOps = 246;
constexpr int kItemPunctSearch = 247;

int usage() {
  std::fprintf(stderr,
               "usage: kvprobe find [--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE\n");
  return 1;
}

int runFind(int argc, char** argv) {
  bool caseSignificant = false, noAccent = false, noPunct = false, noOps = false, noSeq = false;
  const char* path = nullptr;
  const char* positional[2] = {};
  int positionals = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--case") == 0) {
      caseSignificant = true;
    } else if (std::strcmp(a, "--noaccent") == 0) {
      noAccent = true;
    } else if (std::strcmp(a, "--nopunct") == 0) {
      noPunct = true;
    } else if (std::strcmp(a, "--noops") == 0) {
      noOps = true;
    } else if (std::strcmp(a, "--noseq") == 0) {
      noSeq = true;
    } else if (std::strcmp(a, "--path") == 0 && i + 1 < argc) {
      path = argv[++i];
    } else if (positionals < 2) {
      positional[positionals++] = a;
    } else {
      return usage();
    }
  }
  if (positionals != 2) return usage();
  int loadResult = 0;
  if (loadProbeFile(positional[1], &loadResult) != 0) return 9;

  // A view as a new one starts from the configuration, then the switches asked for.
  static View view;
  view.store = &textStore;
  view.state.findQuery.caseSensitive = caseSignificant ? 1 : KNConfig::getBool(kItemCaseSearch);
  view.accentSearch = noAccent ? 0 : KNConfig::getBool(kItemAccentSearch);
  view.punctSearch = noPunct ? 0 : KNConfig::getBool(kItemPunctSearch);
  view.allowOps = noOps ? 0 : KNConfig::getBool(kItemAllowOps);
  view.searchSeq = noSeq ? 0 : KNConfig::getBool(kItemSearchSeq);
  copyString(view.state.findQuery.maskText, positional[0], SearchQuery::kMaskChars);
  if (path) {
    copyString(view.state.pathMask, path, ViewState::kPathMaskChars);
    view.pathSelection = 1;
  }
  view.messageLine[0] = 0;
  view.prepareQueries(false);
  if (view.messageLine[0]) {
    std::printf("%s\n", view.messageLine);
    return 9;
  }

  long hits = 0;
  for (int b = 1; b <= textStore.lastBlockIndex(); ++b) {
    TextBlock* block = textStore.blockAt(b);
    if (!view.pathSelects(block->name ? block->name : "")) continue;
    for (uint32_t j = 0; j < block->lineCount; ++j) {
      uint32_t attr = 0;
      const char* text = block->lineWithAttr(static_cast<int32_t>(j), &attr);
      int32_t start = -1, length = -1;
      if (!view.matchLine(text, attr, &view.state.findQuery, &view.foldTables[0], &start, &length, 0)) continue;
      ++hits;
      std::printf("%ld\t%ld\t%ld\t%s\n", static_cast<long>(block->firstLine + static_cast<int32_t>(j)),
                  static_cast<long>(start), static_cast<long>(length), text);
    }
  }
  std::printf("hits=%ld\n", hits);
  return 0;
}

ProbeRegistrar findCommand({"find", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] MASK FILE: the lines the mask selects, with their hit spans", runFind});
}  // namespace
