// search/QueryPreparation.h - the switches of a search, and its find and path masks parsed into
// queries with the fold tables of those switches.
#pragma once

#include "search/LineMatcher.h"
#include "search/SearchQuery.h"

struct FoldTable;

// The switches a search is parsed and matched with.
struct SearchSwitches {
  bool caseSensitive = false;  // case counts in the find mask (never in the path mask)
  bool accents = false;        // accents count
  bool punctuation = false;    // punctuation variants count
  bool operators = false;      // AND, OR, NOT and the keywords are operators
  bool sequence = false;       // must-terms follow each other; WORD terms match whole words
};

// Builds the find fold table (with the case switch) and the path fold table (case folded), then
// parses findMask into find and, when pathMask is not empty, pathMask into path; path is cleared
// first. find's case flag and mask text are left alone, so findMask may be find's own text. A
// syntax error of either mask is handed to report (when given) with context. work holds at least
// kParseBufferChars + 1 characters.
void prepareSearchQueries(const SearchSwitches& switches, const char* findMask, SearchQuery* find,
                          const char* pathMask, SearchQuery* path, FoldTable* findFold,
                          FoldTable* pathFold, char* work,
                          void (*report)(void* context, const MaskError& error), void* context);

// A syntax error of a mask in the message log: the error, the rest of the mask that is ignored,
// and the message once more as the line shown to the user.
void logMaskError(const char* message, const char* rest);

// Whether a text name passes a parsed path query; a query without terms passes every name. A
// broken term kind goes to match as with matchQuery.
bool pathQuerySelects(MatchContext& match, const SearchQuery& path, const FoldTable& pathFold,
                      const char* name);
