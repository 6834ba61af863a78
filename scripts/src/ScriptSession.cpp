// scripts/ScriptSession.cpp - the parameters of a view's running control script.
#include "scripts/ScriptSession.h"

#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"

namespace {

bool isParameterBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void ScriptSession::clearParameters() {
  count = 0;
  for (auto& p : params) p[0] = 0;
  text[0] = 0;
}

// Splits at blanks, where a quoted part keeps its blanks and loses its quotes: a "b c" gives a and
// b c. An unclosed quote returns 9, with the parameters before it already stored.
int ScriptSession::setParameters(const char* given) {
  char all[kParameterChars + 1];
  // Parsing works on a copy, so given may point into text or params, which are overwritten below.
  copyString(all, given ? given : "", sizeof all);
  copyString(text, all, sizeof text);
  count = 0;
  for (auto& p : params) p[0] = 0;
  const char* p = all;
  while (*p && count < kMaxParameters) {
    while (isParameterBlank(*p)) ++p;
    // Without this, trailing blanks would add an empty parameter.
    if (!*p) break;
    const char* start = p;
    const char* end = nullptr;
    if (*p == '"') {
      start = ++p;
      end = std::strchr(p, '"');
      if (!end) {
        logError(0, "unclosed quote in parameter");
        return 9;
      }
      p = end + 1;
    } else {
      while (*p && !isParameterBlank(*p)) ++p;
      end = p;
    }
    size_t n = static_cast<size_t>(end - start);
    if (n > kParameterChars) n = kParameterChars;
    char* target = params[count++];
    std::memcpy(target, start, n);
    target[n] = 0;
  }
  return 0;
}
