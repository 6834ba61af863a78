// config/ConfigFileFormat.cpp - value escapes, script bodies, line writing and control type
// words of the configuration file.
#include "config/ConfigFile.h"

#include <cstring>

#include "base/MessageLog.h"

namespace {
constexpr int kEscapeReserve = 20; // output stops this many characters before the buffer end

struct ControlType {
  const char* number;
  const char* keyword;
  const char* title;
};
// The number is what a loaded control keeps in its type variable; the reader compares it with "3"
// to recognise hotkeys, so renumbering a row changes what it recognises.
constexpr ControlType kControlTypes[] = {
    {"1", "action", "action button"},
    {"2", "scope", "scope button"},
    {"3", "hotkey", "hotkey"},
    {"4", "book", "bookmark script"},
};

const ControlType* controlTypeOf(const char* number) {
  for (const ControlType& t : kControlTypes)
    if (number && std::strcmp(number, t.number) == 0) return &t;
  return nullptr;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

char* escapeConfigValue(const char* text, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  // The limit is tested only before each step, and a step adds up to 4 characters plus the final
  // zero, so the reserve keeps both inside the buffer. A size of 20 or less yields an empty
  // string.
  int limit = size - kEscapeReserve;
  int out = 0;
  for (const char* p = text ? text : ""; *p && out < limit; ++p) {
    // The reader splits a control line at every ';' before it unescapes the fields, so a ';'
    // inside a value must not appear as itself.
    if (*p == ';') {
      std::memcpy(buffer + out, "\\x3b", 4);
      out += 4;
    } else if (*p == '\\') {
      buffer[out++] = '\\';
      buffer[out++] = '\\';
    } else {
      buffer[out++] = *p;
    }
  }
  buffer[out > 0 ? out : 0] = 0;
  return buffer;
}

char* unescapeConfigValue(const char* text, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  int limit = size - kEscapeReserve;
  int out = 0;
  for (const char* p = text ? text : ""; *p && out < limit;) {
    // Taking both backslashes in one step keeps an escaped backslash followed by "x3b" as the
    // literal text \x3b instead of turning it into ';'. A backslash that starts neither escape is
    // copied unchanged.
    if (p[0] == '\\' && p[1] == '\\') {
      buffer[out++] = '\\';
      p += 2;
    } else if (p[0] == '\\' && (p[1] == 'x' || p[1] == 'X') && p[2] == '3' &&
               (p[3] == 'b' || p[3] == 'B')) {
      buffer[out++] = ';';
      p += 4;
    } else {
      buffer[out++] = *p++;
    }
  }
  buffer[out > 0 ? out : 0] = 0;
  return buffer;
}

// Works in place. The first line alone sets the width, and later lines lose at most that many
// blanks or TABs: indents of 3, 5 and 1 become 0, 2 and 0.
void stripCommonIndent(char* text) {
  if (!text) return;
  int indent = 0;
  while (text[indent] == ' ' || text[indent] == '\t') ++indent;
  if (!indent) return;
  char* out = text;
  const char* in = text;
  while (*in) {
    for (int i = 0; i < indent && (*in == ' ' || *in == '\t'); ++i) ++in;
    while (*in && !isLineEnd(*in)) *out++ = *in++;
    while (isLineEnd(*in)) *out++ = *in++;
  }
  *out = 0;
}

// The three-space indent also keeps a body line beginning with "script" from being read as the
// next script header; stripCommonIndent removes it on load.
bool writeScriptBody(const char* text, FILE* file) {
  const char* p = text ? text : "";
  bool lastPrintable = false;
  bool ok = true;
  while (*p) {
    const char* end = p;
    while (*end && !isLineEnd(*end)) ++end;
    lastPrintable = false;
    for (const char* c = p; c < end; ++c)
      if (static_cast<unsigned char>(*c) > ' ') lastPrintable = true;
    ok = ok && std::fputs("   ", file) >= 0;
    ok = ok && std::fwrite(p, 1, static_cast<size_t>(end - p), file) == static_cast<size_t>(end - p);
    ok = ok && std::fputs("\r\n", file) >= 0;
    if (end[0] == '\r' && end[1] == '\n')
      p = end + 2;
    else if (*end)
      p = end + 1;
    else
      p = end;
  }
  // A last line of blanks already serves as the separator, so the empty line is added only after
  // visible text or for an empty body.
  if (lastPrintable || !text || !text[0]) ok = ok && std::fputs("\r\n", file) >= 0;
  return ok;
}

// Stops at the first line end or zero within the length and returns the bytes written: "abc\n"
// with length 4 gives 5.
int writeConfigLine(const char* line, int length, FILE* file) {
  if (length < 0) {
    logError(0, "int. #211301");
    return 9;
  }
  int n = 0;
  while (n < length && line[n] && !isLineEnd(line[n])) ++n;
  size_t written = std::fwrite(line, 1, static_cast<size_t>(n), file);
  if (std::fputs("\r\n", file) >= 0) written += 2;
  return static_cast<int>(written);
}

const char* controlTypeNumber(const char* word) {
  for (const ControlType& t : kControlTypes)
    if (word && (std::strcmp(word, t.keyword) == 0 || std::strcmp(word, t.number) == 0))
      return t.number;
  return "";
}

const char* controlTypeKeyword(const char* number) {
  const ControlType* t = controlTypeOf(number);
  return t ? t->keyword : "";
}

const char* controlTypeTitle(const char* number) {
  const ControlType* t = controlTypeOf(number);
  return t ? t->title : "control";
}

// True only for pure whitespace: "\r\n\r\n" passes, "a\n\n" does not.
bool hasTwoLineBreaks(const char* text) {
  int lineFeeds = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n')
      ++lineFeeds;
    else if (*p != ' ' && *p != '\t' && *p != '\r')
      return false;
  }
  return lineFeeds >= 2;
}
