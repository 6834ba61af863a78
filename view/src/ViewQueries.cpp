// view/ViewQueries.cpp - a view's masks parsed into queries, and lines matched against them,
// with the view's switches, fold tables and buffers.
#include <cstdio>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "search/LineMatcher.h"
#include "search/QueryPreparation.h"
#include "search/SearchQuery.h"
#include "view/View.h"

namespace {

// Turns a view's search mask and path mask into prepared queries and matches lines and names
// against them. The view holds the shared state: the queries, the two fold tables and the parse
// buffer. Preparation must come before pathSelects, which reads the path query and its fold table.
// Parse errors come back through this callback, whose context is the view itself.
void reportMaskError(void* context, const MaskError& error) {
  static_cast<View*>(context)->reportSearchError(error.message, error.rest);
}

SearchSwitches switchesOf(const View& view) {
  SearchSwitches switches;
  switches.caseSensitive = view.state.findQuery.caseSensitive != 0;
  switches.accents = view.accentSearch != 0;
  switches.punctuation = view.punctSearch != 0;
  switches.operators = view.allowOps != 0;
  switches.sequence = view.searchSeq != 0;
  return switches;
}

}  // namespace

void View::prepareQueries(bool trace) {
  // Composition asks at every redraw: unchanged masks and switches keep their queries, and a
  // bad mask is reported once, not at every redraw.
  char key[sizeof preparedQueryKey];
  // The \x01 keeps the two masks apart: without it "ab" with "c" and "a" with "bc" would give the
  // same key.
  std::snprintf(key, sizeof key, "%d%d%d%d%s\x01%s", state.findQuery.caseSensitive != 0,
                accentSearch != 0, punctSearch != 0, allowOps != 0, state.findQuery.maskText,
                state.pathMask);
  if (!trace && std::strcmp(key, preparedQueryKey) == 0) return;
  // The key is stored before parsing and whatever the outcome, so a mask that fails is not parsed
  // again at the next redraw.
  std::memcpy(preparedQueryKey, key, sizeof key);
  prepareSearchQueries(switchesOf(*this), state.findQuery.maskText, &state.findQuery, state.pathMask,
                       &pathQuery, &foldTables[0], &foldTables[1], parseBuffer, reportMaskError,
                       this);
  if (!trace || !engine.traceMode) return;
  char line[501] = {};
  size_t used = 0;
  const SearchQuery& q = state.findQuery;
  for (uint32_t i = 0; i < q.termCount; ++i) {
    if (sizeof line - 1 - used < 10) break;
    uint8_t kind = q.kinds[i];
    const char* op = kind == SearchQuery::kMust ? "AND"
                     : kind == SearchQuery::kAlternative ? "OR"
                     : kind == SearchQuery::kExcluded ? "NOT" : "";
    int n = std::snprintf(line + used, sizeof line - used, "%s %s\"%s\" ", op, "", q.terms[i]);
    if (n < 0) break;
    used += static_cast<size_t>(n);
    // snprintf returns the length it wanted, not what fitted. With used at 480 and a term needing
    // 30, used becomes 510 and is pulled back to 500, the last index of line.
    if (used >= sizeof line - 1) {
      used = sizeof line - 1;
      break;
    }
  }
  line[used] = 0;
  logMessage("[blue] using: %s", line);
}

// Parses at each call, without the key check of prepareQueries. The fold table is dereferenced, so
// it must not be null.
void View::parseQuery(const char* mask, bool pathMask, SearchQuery* query, const FoldTable* fold) {
  MaskError error;
  if (parseSearchMask(mask, pathMask, query, *fold, allowOps != 0, parseBuffer, &error) != 0)
    reportSearchError(error.message, error.rest);
}

void View::reportSearchError(const char* message, const char* rest) {
  logMaskError(message, rest);
  msg(message, true, true);
  setMessageExpiry(1500);
}

bool View::matchLine(const char* line, uint32_t attr, const SearchQuery* query, const FoldTable* fold,
                     int32_t* hitStart, int32_t* hitLength, int32_t startOffset) {
  MatchContext context;
  context.sequenceMode = searchSeq != 0;
  bool matched = matchQuery(context, line, attr, *query, *fold, hitStart, hitLength, startOffset);
  char report[64];
  // The report on a bad term kind does not change the result of the match.
  if (logBadTermKind(context, report, sizeof report)) msg(report, true, true);
  return matched;
}

bool View::pathSelects(const char* name) {
  // Without an active path selection or any path terms, every name passes.
  if (!pathSelection || pathQuery.termCount == 0) return true;
  return matchLine(name, 0, &pathQuery, &foldTables[1], nullptr, nullptr, 0);
}
