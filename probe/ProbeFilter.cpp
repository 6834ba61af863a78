// probe/ProbeFilter.cpp - kvprobe filter: a file read into the text store and the rows of a
// filtered result view or list of files built over it by a filter record, as a new view with
// the switches of the options would show them.
#include <cstdio>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchOptions.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "search/FilterView.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchQuery.h"
#include "textstore/FoldTable.h"
#include "textstore/TextStore.h"

namespace {

constexpr const char* kUsage =
    "usage: kvprobe filter [--case] [--noaccent] [--nopunct] [--noops] [--noseq] "
    "[--path PATHMASK] [--files] MASK FILE\n";

// The masks of one build and how they match; too large for the stack.
struct FilterSearch {
  SearchSwitches switches;
  const char* pathMask = "";
  SearchQuery find;
  SearchQuery path;
  FoldTable folds[2];
  char work[kParseBufferChars + 1];
};
FilterSearch search;

// A line or name matched as a view matches it: a broken term kind is reported.
bool matchReporting(const char* text, uint32_t attr, const SearchQuery& query,
                    const FoldTable& fold) {
  MatchContext match;
  match.sequenceMode = search.switches.sequence;
  bool matched = matchQuery(match, text, attr, query, fold, nullptr, nullptr, 0);
  char report[64];
  logBadTermKind(match, report, sizeof report);
  return matched;
}

void reportMaskError(void*, const MaskError& error) { logMaskError(error.message, error.rest); }

bool pathSelects(void*, const char* name) {
  if (search.path.termCount == 0) return true;
  return matchReporting(name, 0, search.path, search.folds[1]);
}

// The masks parsed and the selection map made for the path mask.
bool selectTexts(void* context) {
  prepareSearchQueries(search.switches, search.find.maskText, &search.find, search.pathMask,
                       &search.path, &search.folds[0], &search.folds[1], search.work,
                       reportMaskError, nullptr);
  auto* record = static_cast<FilterView*>(context);
  return record->buildSelectionMap(textStore, search.pathMask, pathSelects, nullptr, nullptr) == 0;
}

int runFilter(int argc, char** argv) {
  ProbeSearchOptions options;
  if (!parseProbeSearchOptions(argc, argv, true, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  search.switches = probeSearchSwitches(options);
  search.find.caseSensitive = search.switches.caseSensitive ? 1 : 0;
  copyString(search.find.maskText, options.mask, sizeof search.find.maskText);
  search.pathMask = options.path ? options.path : "";

  FilterView record;
  int rc = record.openFor(textStore.lineCount(), textStore.blockCount() > 2,
                          textStore.nameOnPrefixLine);
  if (rc == 0) {
    record.mode = options.files ? 2 : 1;
    FilterBuildRequest request;
    request.assist = KNConfig::getBool(ConfId::kAssist);
    FilterBuildSink sink;
    MatchContext match;
    match.sequenceMode = search.switches.sequence;
    sink.mark.query = &search.find;
    sink.mark.fold = &search.folds[0];
    sink.mark.match = &match;
    sink.mark.context = &record;
    sink.select = selectTexts;
    rc = record.build(textStore, request, sink, nullptr);
    char report[64];
    logBadTermKind(match, report, sizeof report);
    if (rc == FilterView::kGaveWay) rc = 1;
    for (int32_t row = 0; row < record.rowCount; ++row) std::printf("%s\n", record.rows[row]);
  } else {
    // A filter that did not open leaves the normal view, whose lines are the store's.
    for (int32_t line = 0; line < textStore.lineCount(); ++line)
      std::printf("%s\n", textStore.lineText(line));
  }
  printProbeLog();
  return rc != 0 ? rc : loadResult;
}

const ProbeRegistrar filterCommand({"filter", "[--case] [--noaccent] [--nopunct] [--noops] [--noseq] [--path PATHMASK] [--files] MASK FILE: FILE in the text store, the rows of the filtered result view for MASK (with --files the list of files), one per line", runFilter});

}  // namespace
