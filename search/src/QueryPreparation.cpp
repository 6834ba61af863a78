// search/QueryPreparation.cpp - fold tables and queries of a search from its masks.
#include "search/QueryPreparation.h"

#include "base/MessageLog.h"
#include "textstore/FoldTable.h"

// Builds both fold tables before the parses that read them. The two parses share the work buffer,
// so report must use error.rest at once: it points into work, which the path parse overwrites.
void prepareSearchQueries(const SearchSwitches& switches, const char* findMask, SearchQuery* find,
                          const char* pathMask, SearchQuery* path, FoldTable* findFold,
                          FoldTable* pathFold, char* work,
                          void (*report)(void* context, const MaskError& error), void* context) {
  buildFoldTable(*findFold, switches.caseSensitive, switches.accents, switches.punctuation);
  // Paths are folded without regard to case, whatever switches.caseSensitive says.
  buildFoldTable(*pathFold, false, switches.accents, switches.punctuation);
  MaskError error;
  if (parseSearchMask(findMask, false, find, *findFold, switches.operators, work, &error) != 0 &&
      report)
    report(context, error);
  *path = SearchQuery{};
  // The path query is left without terms here, so pathQuerySelects accepts whatever name it is
  // given.
  if (!pathMask || !pathMask[0]) return;
  error = MaskError{};
  if (parseSearchMask(pathMask, true, path, *pathFold, switches.operators, work, &error) != 0 &&
      report)
    report(context, error);
}

bool pathQuerySelects(MatchContext& match, const SearchQuery& path, const FoldTable& pathFold,
                      const char* name) {
  // A query without terms means no path restriction, so the matcher is not asked.
  if (path.termCount == 0) return true;
  return matchQuery(match, name, 0, path, pathFold, nullptr, nullptr, 0);
}

void logMaskError(const char* message, const char* rest) {
  logError(0, "%s", message);
  logMessage("[error] ignoring: \"%s\"", rest ? rest : "");
  logMessage("%s", message);
}
