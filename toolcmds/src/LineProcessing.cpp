// toolcmds/src/LineProcessing.cpp - the filter's processing of one selected line.
#include "toolcmds/LineProcessing.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CodePageMap.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/Utf8Reader.h"
#include "base/WildcardMatch.h"
#include "fileset/CommandMask.h"
#include "toolcmds/ToolOutput.h"


namespace {
// Applies the chosen options to the line held in toolOutput.line, with toolOutput.attr beside it
// as one mark per character. applyLineProcessing walks the arguments in order, so an option works
// on the text that the options before it left. Searches strip their pattern with
// copyPatternEscaped and step through the line with findHit; -within cuts the line down to one hit
// and runs replaceInLine on that. Forms split the line at the separators kept in LineForms and
// build it anew. Steps that change the length must bring the attributes back in step, or later
// marks land on the wrong characters.
int matchFlags(int extra) {
  return (currentToolOptions.caseSensitive ? matchflag::kCaseSensitive : 0) | extra;
}

int lineLength() { return static_cast<int>(std::strlen(toolOutput.line)); }

// Makes the attribute line as long as the text: cut, or padded with blanks.
void fitAttributes() {
  int n = lineLength();
  // The bound keeps the count inside the array even where the attributes have no terminator yet.
  int a = static_cast<int>(strnlen(toolOutput.attr, kOutputLineSize - 1));
  for (int i = a; i < n; ++i) toolOutput.attr[i] = ' ';
  // Cuts a longer attribute line and ends a padded one: with 5 characters of text and 3
  // attributes, places 3 and 4 become blanks and the terminator goes to 5.
  toolOutput.attr[n] = '\0';
}

// Finds the next hit of pattern in toolOutput.line from position on; start and end receive the hit
// extended by the wildcard edges (fromLeft reaches back to the search position). atStart and
// atEnd restrict the hit to the line start / end.
bool findHit(const char* pattern, int position, bool fromLeft, bool toRight, bool atStart,
             bool atEnd, int* start, int* end) {
  int n = lineLength();
  // An anchored search makes sense from position 0 only: matchstr is handed the tail of the line,
  // whose first character would otherwise pass for the line start.
  if (position > n || (atStart && position > 0)) return false;
  int offset = 0, length = 0;
  int flags = matchFlags((atStart ? matchflag::kAtStart : 0) | (atEnd ? matchflag::kAtEnd : 0));
  // The offset comes back relative to the tail, so position is added again: "c" in "abcabc" from
  // position 3 gives offset 2 and length 1, hence start 5 and end 6.
  if (!matchstr(toolOutput.line + position, pattern, flags, &offset, &length)) return false;
  *start = fromLeft ? position : position + offset;
  *end = toRight ? n : position + offset + length;
  return true;
}

// Marks every hit of the (edge-stripped) pattern with the letter; true when one was found.
bool markHits(const char* rawPattern, bool atStart, bool atEnd, char letter, bool mark) {
  char pattern[kLineMax + 1];
  // A negative length asks copyPatternEscaped to measure the pattern itself.
  int length = -1;
  bool fromLeft = false, toRight = false, wildcard = false;
  if (copyPatternEscaped(pattern, sizeof pattern, rawPattern, &length, &fromLeft, &toRight,
                         &wildcard) != 0) {
    // A pattern that cannot be copied counts as not found, so a -where with it drops the line from
    // further processing.
    return false;
  }
  fitAttributes();
  bool found = false;
  int position = 0, start = 0, end = 0;
  // With the left edge open, each hit begins where the last one ended: "*b" in "aab ab" marks 0 to
  // 3, then 3 to 6.
  while (findHit(pattern, position, fromLeft, toRight, atStart, atEnd, &start, &end)) {
    found = true;
    // Without mark the search still runs and only its answer counts, which is what -where needs in
    // its silent form.
    if (mark) {
      for (int i = start; i < end; ++i) toolOutput.attr[i] = letter;
    }
    // An empty hit would leave position unchanged and loop forever, so it moves on by one; findHit
    // ends the loop once position passes the line end.
    position = end > position ? end : position + 1;
    // An anchored pattern can hit only once, and a hit open to the right has already taken the
    // rest of the line.
    if (atStart || atEnd || toRight) break;
  }
  return found;
}

// "-sep" parameters with the slash escapes decoded.
int setSeparators(LineForms& forms, const char* text) {
  bool escapes = currentToolOptions.slashPatterns != 0;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    // The test of p[1] keeps a backslash at the very end as a plain separator. An unknown escape
    // is not consumed either: "\;" yields both the backslash and the semicolon.
    if (escapes && c == '\\' && p[1]) {
      char e = p[1];
      if (e == '\\') {
        c = '\\';
        ++p;
      } else if (e == 't') {
        c = '\t';
        ++p;
      } else if (e == 'q') {
        c = '"';
        ++p;
      } else if (e == 'x') {
        // The second digit is read only if the first is there, so a text that ends after "\x" is
        // not read past its terminator.
        char digits[3] = {p[2], p[2] ? p[3] : '\0', '\0'};
        char* stop = nullptr;
        long v = std::strtol(digits, &stop, 16);
        // strtol alone would accept a sign, a blank or a single digit, so both characters are
        // tested. Zero is refused because it would end the separator string.
        if (!std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[1])) || v < 1 || v > 255) {
          return printError("illegal value for \\xnn in -sep. use 01 to FF, e.g. \\x09\n") + 9;
        }
        c = static_cast<char>(v);
        // Together with the step of the loop this passes the four characters of the escape: "\x3b"
        // gives 59, the semicolon.
        p += 3;
      }
    }
    // Separators beyond kSeparatorMax are dropped without a message, which leaves n at most
    // kSeparatorMax for the terminator.
    if (n < kSeparatorMax) forms.separators[n++] = c;
  }
  forms.separators[n] = '\0';
  return 0;
}

// "-within": every hit of the pattern gets the replacement applied to it alone.
int applyWithin(const char* option, const char* rawPattern, const char* replacement,
                bool atStart, bool atEnd, int32_t* changes) {
  if (!*rawPattern) return printError("empty pattern after %s\n", option) + 9;
  char pattern[kLineMax + 1];
  int length = -1;
  bool fromLeft = false, toRight = false, wildcard = false;
  if (copyPatternEscaped(pattern, sizeof pattern, rawPattern, &length, &fromLeft, &toRight,
                         &wildcard) != 0) {
    return 9;
  }
  // A pattern of nothing but edge stars, such as "*" with wildcards on, passes the first test and
  // is empty only after the stripping.
  if (!*pattern) return printError("empty pattern after %s\n", option) + 9;
  fitAttributes();
  int position = 0, start = 0, end = 0;
  while (findHit(pattern, position, fromLeft, toRight, atStart, atEnd, &start, &end)) {
    // replaceInLine knows only the global line, so the text around the hit is set aside with its
    // attributes while the line holds the hit alone. With "foo" and "/o/0/", "foo bar foo" becomes
    // "f00 bar f00" in two rounds of two replacements.
    std::string prefix(toolOutput.line, start), prefixAttr(toolOutput.attr, start);
    std::string rest(toolOutput.line + end), restAttr(toolOutput.attr + end);
    // The hit slides to the front of the same buffer, where source and target may overlap; hence
    // memmove.
    std::memmove(toolOutput.line, toolOutput.line + start, end - start);
    toolOutput.line[end - start] = '\0';
    // The whole hit is marked 't' first; the replacement then writes 'a' over what it changes, so
    // the two stay distinguishable.
    std::memset(toolOutput.attr, 't', end - start);
    toolOutput.attr[end - start] = '\0';
    int32_t replaced = 0;
    // The anchors restrict where the hit may lie, not the replacement inside it, so both are off
    // here.
    if (replaceInLine(replacement, &replaced, false, false) != 0) return 9;
    *changes += replaced;
    std::string part(toolOutput.line), partAttr(toolOutput.attr);
    // Checked before the parts are joined in the buffer, since the replaced part may have grown.
    if (prefix.size() + part.size() + rest.size() > kLineMax - 10) {
      // Put the line back whole so that nothing past the buffer is ever written.
      std::string whole = prefix + part + rest;
      copyString(toolOutput.line, whole.c_str(), kLineMax + 1);
      fitAttributes();
      return printError("buffer overflow on %s ...\n", option) + 9;
    }
    std::string line = prefix + part + rest, attr = prefixAttr + partAttr + restAttr;
    std::memcpy(toolOutput.line, line.c_str(), line.size() + 1);
    std::memcpy(toolOutput.attr, attr.c_str(), attr.size() + 1);
    // The search goes on behind the changed part, so replaced text is not searched again, whatever
    // its new length.
    position = static_cast<int>(prefix.size() + part.size());
    if (atStart || atEnd || toRight || end == start) break;
  }
  return 0;
}

// The number of parameters that a selection option takes from the arguments behind it.
int selectionParameters(const char* a) {
  // These options are handled elsewhere, but their parameters must be known here: a pattern that
  // looks like "-rep" would otherwise be run as an option. Names are compared in full; an unlisted
  // one counts as having no parameters.
  if (!std::strcmp(a, "-inc") || !std::strcmp(a, "-inc-") || !std::strcmp(a, "-cut") ||
      !std::strcmp(a, "-cut-") || !std::strcmp(a, "-ex")) {
    return 3;
  }
  if (!std::strcmp(a, "-keep") || !std::strcmp(a, "-pat") || !std::strcmp(a, "-notpat") ||
      !std::strcmp(a, "-addmark")) {
    return 1;
  }
  return 0;
}

bool spelled(const char* a, const char* name) { return isOption(a, name); }
}  // namespace

// strchr also finds the terminator of its string, so without the test for zero the end of a line
// would count as a separator.
bool isFilterSeparator(const LineForms& forms, char c) {
  return c != '\0' && std::strchr(forms.separators, c) != nullptr;
}

// Copies a pattern without its open edges and tells the caller which were there. length goes in as
// the size to use, or negative for the whole string, and comes back as the size copied.
// Backslashes stay in the copy. A result of 0 may still mean an empty pattern, which callers test
// themselves.
int copyPatternEscaped(char* destination, int capacity, const char* pattern, int* length,
                       bool* fromLeft, bool* toRight, bool* wildcard) {
  int n = *length < 0 ? static_cast<int>(std::strlen(pattern)) : *length;
  *fromLeft = *toRight = *wildcard = false;
  bool wild = currentToolOptions.wildcards != 0;
  int begin = 0, end = n;
  if (wild && n > 0 && pattern[0] == '*') {
    *fromLeft = true;
    begin = 1;
  }
  // The test of end against begin keeps a lone "*" from being taken off twice.
  if (wild && end > begin && pattern[end - 1] == '*') {
    int backslashes = 0;
    if (currentToolOptions.slashPatterns) {
      for (int i = end - 2; i >= begin && pattern[i] == '\\'; --i) ++backslashes;
    }
    // An even number of backslashes escape each other and leave the star open; an odd one escapes
    // it. So "a\\*" loses its star and reaches to the right, while "a\*" keeps it as a character
    // to find.
    if (backslashes % 2 == 0) {
      *toRight = true;
      --end;
    }
  }
  int rest = end - begin;
  if (rest > capacity - 1) {
    // The pattern may be a piece of a longer string, so the message prints by length, and at most
    // 200 characters.
    return printError("buffer overflow: pattern too large: \"%.*s\"\n", n > 200 ? 200 : n, pattern) +
           9;
  }
  std::memcpy(destination, pattern + begin, rest);
  destination[rest] = '\0';
  *length = rest;
  if (wild) *wildcard = std::strpbrk(destination, "*?") != nullptr;
  return 0;
}

// Runs one replacement over the line. The first character of t is the delimiter and must occur
// exactly three times: "/abc/x/" has its delimiters at 0, 4 and 6, giving a source of 3 characters
// and a destination of 1. An empty destination deletes the hits. lineStart and lineEnd tie the hit
// to that edge, and replacements is added to, not reset.
int replaceInLine(const char* t, int32_t* replacements, bool lineStart, bool lineEnd) {
  char d = t[0];
  const char* second = d ? std::strchr(t + 1, d) : nullptr;
  const char* third = second ? std::strchr(second + 1, d) : nullptr;
  if (!second || !third) return printError("illegal replacement string \"%s\"\n", t) + 9;
  int sourceLength = static_cast<int>(second - t - 1);
  int destinationLength = static_cast<int>(third - second - 1);
  if (sourceLength == 0) return printError("source pattern is empty\n") + 9;
  if (sourceLength > kPatternMax) {
    return printError("source pattern too large \"%.*s\"\n", sourceLength, t + 1) + 9;
  }
  if (destinationLength > kPatternMax) {
    return printError("destination pattern too large \"%.*s\"\n", destinationLength, second + 1) +
           9;
  }
  // In "/a/b/c/" the third delimiter is followed by "c/", which shows that the delimiter also
  // occurs inside a pattern.
  if (third[1]) {
    printError("wrong replacement string syntax \"%s\"\n", t);
    printNote("if \"%c\" is the delimiter then \"%s\" is unexpected.\n", d, third + 1);
    return 9;
  }
  char source[kPatternMax + 1];
  // The length is given because the source is not terminated: behind it come the delimiter and the
  // destination.
  int length = sourceLength;
  bool fromLeft = false, toRight = false, wildcard = false;
  if (copyPatternEscaped(source, sizeof source, t + 1, &length, &fromLeft, &toRight, &wildcard) !=
      0) {
    return 9;
  }
  if (!*source) return printError("wrong source pattern. try \\%c or option -literal to replace %c\n", '*', '*') + 9;
  char destination[kPatternMax + 1];
  std::memset(destination, 0, sizeof destination);
  if (parseFormatString(destination, sizeof destination, second + 1, destinationLength, 0) != 0) {
    return 9;
  }
  // Measured on the parsed text, as destinationLength counts the characters before the parsing.
  int destinationBytes = static_cast<int>(std::strlen(destination));
  if (currentToolOptions.debug) {
    printMessage("aprep: input src %.*s\n", sourceLength, t + 1);
    printMessage("aprep: fromleft %d toright %d szsrc %s\n", fromLeft, toRight, source);
  }
  fitAttributes();
  int position = 0, start = 0, end = 0;
  while (findHit(source, position, fromLeft, toRight, lineStart, lineEnd, &start, &end)) {
    // Measured anew on each round, since the last replacement may have changed the length.
    int n = lineLength();
    // The length after the replacement: "abcabc" with "/b/xyz/" has start 1, end 2 and n 6, so 1 +
    // 3 + 4 = 8. It is checked before a byte moves, so a refused change leaves the line as it was.
    int result = start + destinationBytes + (n - end);
    if (result >= kLineMax) {
      printError("buffer overflow during replace\n");
      printNote("input lines might be too long, or too many changes per line.\n");
      printNote("if input is stream text, you may try filter -wrap +filter ...\n");
      return 9;
    }
    if (currentToolOptions.debug) {
      printMessage("rleft \"%.*s\" ifirst %d\n", start, toolOutput.line, start);
      printMessage("rmid  \"%.*s\"\n", end - start, toolOutput.line + start);
      printMessage("rrite \"%s\"\n", toolOutput.line + end);
    }
    // The tail must move before the destination is copied in, or a longer destination would
    // overwrite it. The extra byte carries the terminator along.
    std::memmove(toolOutput.line + start + destinationBytes, toolOutput.line + end, n - end + 1);
    std::memmove(toolOutput.attr + start + destinationBytes, toolOutput.attr + end, n - end + 1);
    std::memcpy(toolOutput.line + start, destination, destinationBytes);
    std::memset(toolOutput.attr + start, 'a', destinationBytes);
    ++*replacements;
    if (currentToolOptions.debug) printMessage("rout: \"%s\"\n", toolOutput.line);
    if (lineStart || lineEnd || toRight) break;
    // Continuing behind the inserted text lets a destination contain its source: "/a/aa/" turns
    // "aa" into "aaaa" and stops.
    position = start + destinationBytes;
    if (end == start) ++position;  // never loop on an empty hit
  }
  return 0;
}

// Evaluates the text between start and end, an optional width and then operands, into
// forms.result. Columns are joined as text until a number, "line" or "count" appears; from there
// on the operands are summed with their signs. 0 means done, other values tell the caller which
// check failed, and the result is then not set.
int parseFormSpec(LineForms& forms, const char* start, const char* end,
                  const StringTable& columns, int32_t lineNumber, int32_t hitCount) {
  const char* p = start;
  std::string width;
  bool quote = false;
  // An optional width; a sign right at the start is an operator, not a width.
  if (p < end && *p != '+' && !(*p == '-' && p + 1 < end && !std::isdigit(static_cast<unsigned char>(p[1])))) {
    const char* w = p;
    // A minus belongs to the width only as its first character, where it asks for left alignment:
    // "-10:col1" ends up as the format "%-10s".
    while (w < end && (std::isdigit(static_cast<unsigned char>(*w)) || *w == '.' || *w == 'q' ||
                       (*w == '-' && w == p))) {
      ++w;
    }
    if (w < end && (*w == '+' || *w == '-')) w = p;  // "-3+col1" is an expression
    if (w - p > 90) {
      printError("format overflow: %.*s\n", static_cast<int>(end - start), start);
      return 11;
    }
    width.assign(p, w - p);
    // The q must come off before the width is put into the printf format, where it would break the
    // conversion.
    if (!width.empty() && width.back() == 'q') {
      quote = true;
      width.pop_back();
    }
    p = w;
    if (p < end && *p == ':') ++p;
  }
  std::string text;
  bool numeric = false;
  long long sum = 0;
  int sign = 1;
  while (p < end) {
    char c = *p;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      const char* w = p;
      while (w < end && std::isalnum(static_cast<unsigned char>(*w))) ++w;
      std::string word(p, w - p);
      p = w;
      if (word.size() > 90) {
        printError("format overflow: %.*s\n", 90, word.c_str());
        return 8;
      }
      if (word.compare(0, 3, "col") == 0 && word.size() > 3 &&
          std::isdigit(static_cast<unsigned char>(word[3]))) {
        int index = std::atoi(word.c_str() + 3);
        const char* value =
            index >= 1 && index <= columns.numberOfEntries() ? columns.getEntry(index - 1, 0) : "";
        if (!value) value = "";
        // A missing column counts as empty text and is noted in forms for the caller; it is not an
        // error in itself.
        if (index < 1 || index > columns.numberOfEntries()) forms.columnMissing = true;
        if (numeric) {
          char* stop = nullptr;
          long long v = std::strtoll(value, &stop, 10);
          // In a sum the column must be a number to its last character; an empty or missing column
          // fails here too.
          if (stop == value || *stop) {
            printError("not a number: %s\n", value);
            return 12;
          }
          sum += sign * v;
          sign = 1;
        } else {
          if (text.size() + std::strlen(value) > kFormResultSize) {
            printError("string buffer overflow\n");
            return 10;
          }
          text += value;
        }
      } else if (word == "line" || word == "count" || std::isdigit(static_cast<unsigned char>(word[0]))) {
        long long v = word == "line" ? lineNumber : word == "count" ? hitCount
                                                                      : std::atoll(word.c_str());
        if (!numeric) {
          // The text taken so far turns into the first number.
          numeric = true;
          // With "col1+3" and a first column of "12", the text "12" becomes the sum 12 and the 3
          // makes it 15.
          sum = text.empty() ? 0 : std::atoll(text.c_str());
        }
        sum += sign * v;
        sign = 1;
      }
      // Words of other kinds are passed over without effect.
      continue;
    }
    if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      ++p;
      continue;
    }
    if (c == ' ') {
      ++p;
      continue;
    }
    printError("unexpected: %.*s\n", static_cast<int>(end - p), p);
    return 6;
  }
  std::string value = numeric ? std::to_string(sum) : text;
  // The quotes go on before the padding, so they count towards the width.
  if (quote) value = "\"" + value + "\"";
  std::string format = "%" + width + "s";
  std::snprintf(forms.result, sizeof forms.result, format.c_str(), value.c_str());
  return 0;
}

// Splits the line into columns, then replaces it by the form with its "$" fields filled in. The
// line is overwritten only at the end, so an error on the way leaves the text unchanged.
int renderFormLine(LineForms& forms, const char* form, bool blockSeparators,
                   int32_t lineNumber, int32_t hitCount) {
  StringTable columns;
  {
    const char* p = toolOutput.line;
    if (blockSeparators) {
      while (*p && isFilterSeparator(forms, *p)) ++p;
    }
    // With block separators a line of nothing but separators has no columns; without them even an
    // empty line has one, empty column.
    if (*p || !blockSeparators) {
      std::string column;
      for (;; ++p) {
        if (*p == '\0' || isFilterSeparator(forms, *p)) {
          if (columns.addEntry(column.c_str()) != 0) return 9;
          column.clear();
          if (*p == '\0') break;
          // A run of separators counts as one, and a run at the line end opens no further column:
          // "a;;b" gives two columns here, but three with plain separators.
          if (blockSeparators) {
            while (p[1] && isFilterSeparator(forms, p[1])) ++p;
            if (p[1] == '\0') break;
          }
          continue;
        }
        column += *p;
      }
    }
  }
  bool escapes = currentToolOptions.slashPatterns != 0;
  bool caseSensitive = currentToolOptions.caseSensitive != 0;
  std::string out;
  for (const char* p = form; *p; ++p) {
    char c = *p;
    if (c == '$') {
      const char* w = p + 1;
      while (*w && (std::isdigit(static_cast<unsigned char>(*w)) || *w == '-' || *w == '.' ||
                    *w == 'q')) {
        ++w;
      }
      bool isCol = std::strncmp(w, "col", 3) == 0, isLine = std::strncmp(w, "line", 4) == 0;
      bool isCount = std::strncmp(w, "count", 5) == 0, isExpr = *w == '(';
      if (isCol || isLine || isCount || isExpr) {
        std::string width(p + 1, w - p - 1);
        bool quote = !width.empty() && width.back() == 'q';
        if (quote) width.pop_back();
        std::string value;
        const char* next = w;
        if (isExpr) {
          // The first closing bracket ends the expression, so brackets cannot be nested.
          const char* close = std::strchr(w, ')');
          if (!close) return printError("missing ')' on expression: %s\n", w) + 9;
          int rc = parseFormSpec(forms, w + 1, close, columns, lineNumber, hitCount);
          if (rc != 0) return printError("cannot evaluate: %s (rc=%d)\n", w, rc) + 9;
          value = forms.result;
          next = close + 1;
        } else if (isLine || isCount) {
          value = std::to_string(isLine ? lineNumber : hitCount);
          next = w + (isLine ? 4 : 5);
        } else if (std::strncmp(w, "col(start:", 10) == 0) {
          const char* close = std::strchr(w + 10, ')');
          if (!close) return printError("missing ')' on expression: %s\n", w) + 9;
          std::string lead(w + 10, close - w - 10);
          // Takes the first column that begins with the given text; when none does, the field
          // stays empty and columnMissing is not set.
          for (int i = 0; i < columns.numberOfEntries(); ++i) {
            const char* column = columns.getEntry(i, 0);
            if (!column) continue;
            bool same = caseSensitive ? std::strncmp(column, lead.c_str(), lead.size()) == 0
                                      : strnicmp(column, lead.c_str(), lead.size()) == 0;
            if (same) {
              value = column;
              break;
            }
          }
          next = close + 1;
        } else {
          const char* digits = w + 3;
          const char* stop = digits;
          while (std::isdigit(static_cast<unsigned char>(*stop))) ++stop;
          if (stop == digits) {
            // Only the dollar sign is put out; the loop then copies the characters behind it one
            // by one.
            out += c;  // "$col" without a number is plain text
            continue;
          }
          int index = std::atoi(digits);
          if (index >= 1 && index <= columns.numberOfEntries()) {
            const char* column = columns.getEntry(index - 1, 0);
            value = column ? column : "";
          } else {
            forms.columnMissing = true;
          }
          next = stop;
        }
        if (quote) value = "\"" + value + "\"";
        if (!width.empty()) {
          char buffer[kLineMax + 1];
          std::string format = "%" + width + "s";
          std::snprintf(buffer, sizeof buffer, format.c_str(), value.c_str());
          value = buffer;
        }
        out += value;
        // One short of the next character, because the loop itself steps on.
        p = next - 1;
        continue;
      }
      out += c;
      continue;
    }
    if (escapes && c == '\\' && p[1]) {
      char e = p[1];
      const char* map = std::strchr("\\\\t\tq\"n\nr\r", e);
      if (e != 'x' && map && (map - "\\\\t\tq\"n\nr\r") % 2 == 0) {
        out += map[1];
        ++p;
        continue;
      }
      if (e == 'x') {
        char digits[3] = {p[2], p[2] ? p[3] : '\0', '\0'};
        long v = std::strtol(digits, nullptr, 16);
        if (!std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[1])) || v == 0) {
          return printError("wrong syntax or not supported: %s\n", p) + 9;
        }
        out += static_cast<char>(v);
        p += 3;
        continue;
      }
    }
    out += c;
  }
  if (out.size() > static_cast<size_t>(kLineMax)) {
    printWarning("form result of line %d cut at %d characters\n", static_cast<int>(lineNumber),
                 kLineMax);
    out.resize(kLineMax);
  }
  std::memcpy(toolOutput.line, out.c_str(), out.size() + 1);
  // The text is new, so marks set by earlier options no longer fit and are cleared.
  std::memset(toolOutput.attr, ' ', out.size());
  toolOutput.attr[out.size()] = '\0';
  return 0;
}

// Runs the options of args from first on, count of them, over the current line. changes is added
// to and colour is only ever set, so the caller initialises both. The answer is 0, or 9 after a
// reported error.
int applyLineProcessing(LineForms& forms, char** args, int first, int count,
                        int32_t* changes, bool* colour, int32_t lineNumber, int32_t hitCount) {
  ToolOptions& o = currentToolOptions;
  // Separators hold for one line only and are set again by the options of the next pass.
  forms.separators[0] = '\0';
  bool skip = false, blockSeparators = false;
  int converted = 0;
  fitAttributes();
  int last = first + count;
  for (int i = first; i < last; ++i) {
    const char* a = args[i];
    int remaining = last - i - 1;
    if (int n = selectionParameters(a)) {
      // Lands on the last parameter; the loop then steps to the next option.
      i += n;
      continue;
    }
    bool ls = std::strncmp(a, "-ls", 3) == 0, le = std::strncmp(a, "-le", 3) == 0;
    if (spelled(a, "-within") || spelled(a, "-lswithin") || spelled(a, "-lewithin")) {
      if (remaining < 3) return printError("missing arguments after %s\n", a) + 9;
      if (std::strncmp(args[i + 2], "-rep", 4) != 0) {
        return printError("missing -replace after %s\n", a) + 9;
      }
      if (std::strlen(args[i + 1]) >= kLineMax) {
        return printError("pattern after %s too large\n", a) + 9;
      }
      // After a failed -where the arguments are still checked and passed over, so that the walk
      // stays in step, but the work is not done.
      if (!skip && applyWithin(a, args[i + 1], args[i + 3], ls, le, changes) != 0) return 9;
      i += 3;
    } else if (spelled(a, "-where") || spelled(a, "-lswhere") || spelled(a, "-lewhere")) {
      if (remaining < 1) return printError("missing argument after %s\n", a) + 9;
      const char* p = args[++i];
      if (!*p) return printError("empty pattern after %s\n", a) + 9;
      if (std::strlen(p) >= kLineMax) return printError("pattern after %s too large\n", a) + 9;
      bool show = std::strstr(a, "-noshow") == nullptr;
      if (markHits(p, ls, le, 'i', show)) {
        if (show) *colour = true;
      } else {
        skip = true;
      }
    } else if (spelled(a, "-rep") || spelled(a, "-lsrep") || spelled(a, "-lerep")) {
      if (remaining < 1) return printError("-rep must be followed by a pattern\n") + 9;
      const char* t = args[++i];
      if (!skip && replaceInLine(t, changes, ls, le) != 0) return 9;
    } else if (spelled(a, "-noop")) {
      if (remaining < 1) {
        return printError("-noop must be followed by a parameter (which is ignored)\n") + 9;
      }
      ++i;
    } else if (spelled(a, "-high") || spelled(a, "-lshigh") || spelled(a, "-lehigh")) {
      if (remaining < 2) return printError("missing argument after %s\n", a) + 9;
      const char* name = args[i + 1];
      const char* p = args[i + 2];
      i += 2;
      if (!skip && *p) {
        char letter = colorLetterOfName(name, 'i');
        if (markHits(p, ls, le, letter, true)) *colour = true;
      }
    } else if (spelled(a, "-sep") || spelled(a, "-blocksep")) {
      if (remaining < 1) return printError("-sep must be followed by separators, e.g. -sep ;\n") + 9;
      const char* p = args[++i];
      if (!skip) {
        if (setSeparators(forms, p) != 0) return 9;
        blockSeparators = std::strncmp(a, "-blocksep", 9) == 0;
      }
    } else if (spelled(a, "-form") || spelled(a, "-tabform")) {
      if (remaining < 1) {
        return printError("-form must be followed by %ccol1 etc., e.g. -form \"%ccol2 %ccol5\"\n",
                          '$', '$', '$') + 9;
      }
      const char* f = args[++i];
      if (std::strncmp(a, "-tabform", 8) == 0) {
        forms.separators[0] = '\t';
        forms.separators[1] = '\0';
      }
      if (!skip) {
        if (renderFormLine(forms, f, blockSeparators, lineNumber, hitCount) != 0) return 9;
        ++*changes;
      }
    } else if (!std::strcmp(a, "-ansitodos") || !std::strcmp(a, "-todos")) {
      codePageMaps.engineCodePageMap.ansiToOem(toolOutput.line, &converted);
    } else if (!std::strcmp(a, "-dostoansi")) {
      codePageMaps.engineCodePageMap.oemToAnsi(toolOutput.line, &converted);
    } else if (!std::strcmp(a, "-toupper") || !std::strcmp(a, "-tolower")) {
      convertCaseInPlace(toolOutput.line, a[3] == 'u' ? 1 : 2, &converted);
    } else if (!std::strncmp(a, "-toiso=", 7) || !std::strcmp(a, "-toiso") ||
               !std::strcmp(a, "-iso")) {
      if (a[6] == '=' && a[7]) o.replaceChar = a[7];
      int before = lineLength();
      utf8ToAnsiInPlace(toolOutput.line, &converted);
      if (lineLength() != before && converted == 0) converted = 1;
      fitAttributes();
    } else if (!std::strcmp(a, "-toutf") || !std::strcmp(a, "-utf") ||
               !std::strcmp(a, "-toutfsafe")) {
      char buffer[kLineMax * 3 + 16];
      int before = lineLength();
      int n = bytesToUtf8(buffer, sizeof buffer, toolOutput.line,
                          std::strcmp(a, "-toutfsafe") == 0);
      if (n < 0) n = 0;
      if (n > kLineMax) {
        printWarning("utf-8 form of line %d cut at %d characters\n", static_cast<int>(lineNumber),
                     kLineMax);
        n = kLineMax;
        // Never end inside a sequence.
        while (n > 0 && (static_cast<unsigned char>(buffer[n]) & 0xC0) == 0x80) --n;
      }
      buffer[n] = '\0';
      std::memcpy(toolOutput.line, buffer, n + 1);
      if (n != before) ++converted;
      fitAttributes();
    } else if (!std::strcmp(a, "-ltrim") || !std::strcmp(a, "-rtrim") ||
               !std::strcmp(a, "-trim")) {
      int mode = a[1] == 'l' ? 1 : a[1] == 'r' ? 2 : 3;
      int leading = 0;
      if (mode & 1) {
        while (toolOutput.line[leading] == ' ' || toolOutput.line[leading] == '\t') ++leading;
      }
      trimBlanksInPlace(toolOutput.line, mode, &converted);
      if (leading) {
        // The attributes lose as many places at the front as the text did. The number had to be
        // counted before the trimming, which removes the blanks it counts.
        std::memmove(toolOutput.attr, toolOutput.attr + leading,
                     std::strlen(toolOutput.attr + leading) + 1);
      }
      fitAttributes();
    }
  }
  // However many conversions took effect, they count as a single change of the line.
  if (converted) ++*changes;
  fitAttributes();
  return 0;
}
