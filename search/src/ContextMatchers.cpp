// search/ContextMatchers.cpp - compiling the block-context patterns of the configuration.
#include "search/ContextMatchers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"

// Each matcher has its own context, so rendering one slot leaves the output of the others intact.
// An empty or refused slot stays uncompiled, which findBlockContext tests before it runs a
// matcher.
ZMTMatch contextMatchers[kContextMatchers];

namespace {

const char* explanationOf(int result) {
  switch (result) {
    case contextpattern::kNoDelimiter:
      return "The search text must end with the same delimiter character as it was started. You "
             "may surround it with / or _ or any other character that is not part of the searched "
             "text.";
    case contextpattern::kNoEndDelimiter:
      return "The optional display text follows directly after the search text and must end with "
             "the same delimiter character.";
    case contextpattern::kTrailingChars:
      return "No extra characters are allowed after the display text.";
    case contextpattern::kRefused:
      return "The search or display text does not contain a valid ZMT Expressions syntax.";
    default: return nullptr;
  }
}

// Shows message in the report target (first ": " becomes ":" and a line feed, the explanation
// after an empty line), or logs it as an error without one.
void report(ContextReport* target, int result, const char* message) {
  if (!target || !target->text || target->size <= 0) {
    logError(0, "%s", message);
    return;
  }
  std::string text = message;
  // "missing '/' delimiter: /abc" is shown as "missing '/' delimiter:" with "/abc" on the next
  // line.
  size_t colon = text.find(": ");
  if (colon != std::string::npos) text.replace(colon, 2, ":\n");
  if (const char* explanation = explanationOf(result)) {
    text += "\n\n";
    text += explanation;
  }
  copyString(target->text, text.c_str(), target->size);
}

}  // namespace

// Returns 0 also for a slot that is not in use or has an empty setting; the matcher is then left
// empty, so 0 alone does not mean that a pattern was compiled.
int compileContextPattern(int slot, ContextReport* target) {
  if (!isContextSlot(slot)) return 0;
  ZMTMatch& matcher = contextMatchers[slot];
  matcher.reset();
  // The settings of neighbouring slots lie two ids apart: slot 3 reads kContextMatch1 + 6.
  const char* item = KNConfig::getString(ConfId::kContextMatch1 + 2 * slot);
  if (!item) {
    logError(0, "int. #214511");
    return 9;
  }
  if (!item[0]) return 0;
  std::string copy = item;
  // Filled only where result becomes non-zero, so it may be read only after a failure.
  char message[kContextReportChars + 1];
  int result = 0;
  const char delimiter = copy[0];
  // The first character is the delimiter. "/abc/[part1]/" has searchEnd 4 and displayEnd 12, which
  // gives the search text "abc" and the display text "[part1]". "/abc/" ends at searchEnd and
  // keeps the display text "[all]".
  size_t searchEnd = copy.find(delimiter, 1);
  std::string search, display = "[all]";
  if (searchEnd == std::string::npos) {
    std::snprintf(message, sizeof message, "missing '%c' delimiter: %s", delimiter, item);
    result = contextpattern::kNoDelimiter;
  } else {
    search = copy.substr(1, searchEnd - 1);
    if (searchEnd + 1 < copy.size()) {
      size_t displayEnd = copy.find(delimiter, searchEnd + 1);
      if (displayEnd == std::string::npos) {
        std::snprintf(message, sizeof message, "missing '%c' end delimiter: %s", delimiter, item);
        result = contextpattern::kNoEndDelimiter;
      } else if (displayEnd + 1 < copy.size()) {
        std::snprintf(message, sizeof message, "trailing chars: \"%s\"", item);
        result = contextpattern::kTrailingChars;
      } else {
        display = copy.substr(searchEnd + 1, displayEnd - searchEnd - 1);
      }
    }
  }
  if (result == 0) {
    // The context outlives the reset above, so options set for an earlier pattern would otherwise
    // still apply to this one.
    matcher.context().clearOptions();
    int rc = matcher.compile(search.c_str(), display.c_str(), 0);
    if (rc != 0) {
      std::snprintf(message, sizeof message, "wrong syntax (%d): \"%s\"", rc, item);
      result = contextpattern::kRefused;
    }
  }
  if (result == 0) {
    // Must follow the compile, which raises the largest output size that the buffers are made for.
    int rc = matcher.context().provideBuffer();
    if (rc != 0) {
      std::snprintf(message, sizeof message, "context buffer error %d", rc);
      result = contextpattern::kNoBuffer;
    }
  }
  if (result != 0) {
    // The compile may have succeeded before the buffer failed; the reset keeps such a matcher from
    // being run without a buffer to render into.
    matcher.reset();
    report(target, result, message);
    return result;
  }
  if (target && target->text && target->size > 0)
    std::snprintf(target->text, static_cast<size_t>(target->size), "OK %d parts", matcher.partCount());
  return 0;
}

int compileContextPatterns() {
  int compiled = 0;
  for (int slot = 0; slot < kContextMatchers; ++slot) {
    contextMatchers[slot].reset();
    // An empty setting is passed over here because compileContextPattern returns 0 for it and it
    // would be counted as compiled.
    if (!isContextSlot(slot) || !KNConfig::getString(ConfId::kContextMatch1 + 2 * slot)[0])
      continue;
    if (compileContextPattern(slot, nullptr) == 0) ++compiled;
  }
  if (engine.traceMode) logMessage("%d context lines init'ed", compiled);
  return compiled;
}

void resetContextMatchers() {
  // reset empties the patterns but leaves the context alone; release then frees its output buffers
  // and defined names. A slot needs compileContextPattern again before it can be used.
  for (ZMTMatch& matcher : contextMatchers) {
    matcher.reset();
    matcher.context().release();
  }
}
