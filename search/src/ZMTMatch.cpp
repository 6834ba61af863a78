// search/ZMTMatch.cpp - the expression matcher's pattern languages and compiler.
#include "search/ZMTMatch.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/CaseMap.h"
#include "base/MessageLog.h"
#include "base/Strings.h"

namespace {

constexpr int kLineSize = 4096;  // formatting buffer of the matcher's log lines

// The built-in kClasses.
struct BuiltInClasses {
  uint8_t text[256] = {};      // every byte except NUL, CR and LF
  uint8_t bytes[256] = {};     // all 256
  uint8_t white[256] = {};     // blank and TAB
  uint8_t xwhite[256] = {};    // blank, TAB, CR and LF
  uint8_t letters[256] = {};   // a..z
  uint8_t alnum[256] = {};     // a..z and 0..9
  uint8_t digits[256] = {};    // 0..9
  uint8_t hexdigits[256] = {}; // 0..9 and a..f
};

// Works out the membership tables at compile time. For each c, white has to be set before xwhite,
// and letters and digits before alnum and hexdigits, because the later entries read the earlier
// ones.
constexpr BuiltInClasses buildClasses() {
  BuiltInClasses classes;
  for (int c = 0; c < 256; ++c) {
    classes.text[c] = c != 0 && c != '\r' && c != '\n';
    classes.bytes[c] = 1;
    classes.white[c] = c == ' ' || c == '\t';
    classes.xwhite[c] = classes.white[c] || c == '\r' || c == '\n';
    classes.letters[c] = c >= 'a' && c <= 'z';
    classes.digits[c] = c >= '0' && c <= '9';
    classes.alnum[c] = classes.letters[c] || classes.digits[c];
    classes.hexdigits[c] = classes.digits[c] || (c >= 'a' && c <= 'f');
  }
  return classes;
}

constexpr BuiltInClasses kClasses = buildClasses();

// Index into options_; a value above 0 there makes addDefine print each entry it stores.
constexpr int kTraceOption = 5;

bool startsWith(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The test against 128 comes first, so letters that a locale has in the upper half do not count.
// In parseEnumeration such bytes need an escape to serve as a range bound.
bool isAsciiAlnum(int c) { return c < 128 && std::isalnum(c); }

// The decimal number at text[*i] (saturating above 100000); the index moves behind it. False
// when no digit is there.
bool readNumber(const char* text, int* i, int* value) {
  if (text[*i] < '0' || text[*i] > '9') return false;
  long v = 0;
  while (text[*i] >= '0' && text[*i] <= '9') {
    // Once v has reached 100000, further digits are read but dropped, so a long number cannot
    // overflow: "1234567" yields 123456 and the index still ends behind the 7.
    if (v < 100000) v = v * 10 + (text[*i] - '0');
    ++*i;
  }
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

void logBlueLine(const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The formatted line is passed through "%s", so a percent sign that came from a pattern is not
  // read as a format a second time.
  logMessage("[blue] %s", line);
}

// Decodes one character into *value (0 to 255) and returns how many characters it took, or -1 for
// an unknown or incomplete escape. A plain character takes 1, "\n" takes 2, "\x41" takes 4 and
// "\d065" takes 5, the last two both giving 65. The terminator would count as a plain character
// too, so callers test for it first.
int parseMatchEscape(const char* text, int* value, bool bracketsAllowed) {
  if (text[0] != '\\') {
    *value = static_cast<unsigned char>(text[0]);
    return 1;
  }
  switch (text[1]) {
    case ' ': case '*': case '-': case '?': case '[': case '\\': case ']':
      *value = static_cast<unsigned char>(text[1]);
      return 2;
    case '0': *value = 0; return 2;
    case 'n': *value = '\n'; return 2;
    case 'r': *value = '\r'; return 2;
    case 't': *value = '\t'; return 2;
    case 'q': *value = '"'; return 2;
    case '(': case ')':
      // parseSearch and parseDisplay pass false, as round brackets are plain characters in their
      // literals. parseEnumeration passes true, because there they open and close a list.
      if (!bracketsAllowed) return -1;
      *value = text[1];
      return 2;
    case 'x': {
      int high = hexValue(static_cast<unsigned char>(text[2]));
      // The fourth character is read only when the third was a hex digit, so a text that ends
      // behind "\x" is not read past its terminator.
      int low = high < 0 ? -1 : hexValue(static_cast<unsigned char>(text[3]));
      if (low < 0) return -1;
      *value = high * 16 + low;
      return 4;
    }
    case 'd': {
      int v = 0;
      // Exactly three digits belong to the escape: "\d65" fails, while in "\d0651" the final 1 is
      // a character of its own.
      for (int k = 2; k < 5; ++k) {
        if (text[k] < '0' || text[k] > '9') return -1;
        v = v * 10 + (text[k] - '0');
      }
      if (v > 255) return -1;
      *value = v;
      return 5;
    }
    default: return -1;
  }
}

// Duplicate names are not refused: a second entry is appended, and preparePattern uses the last
// one that fits, so the newer text wins. An empty text is accepted and makes the name vanish from
// commands; a null text or a null or empty name gives 9.
int ZMTMatchContext::addDefine(const char* name, const char* text) {
  if (!name || !name[0] || !text) return 9;
  if (defines_.size() == defines_.capacity()) defines_.reserve(defines_.size() * 2 + 10);
  defines_.emplace_back(name, text);
  if (options_[kTraceOption] > 0)
    std::printf("define: %d \"%s\" -> \"%s\"\n", static_cast<int>(defines_.size() - 1), name, text);
  return 0;
}

void ZMTMatchContext::clearOptions() {
  for (int& value : options_) value = 0;
}

// parseFunctionCommand calls this function during compile, so it has to be set by then. Without
// one, a function command in the display text is refused as unknown.
void ZMTMatchContext::setCallback(ZMTOutputFunction function) { outputFunction_ = function; }

int ZMTMatchContext::setOption(int option, int value) {
  // Options count from 1, so options_ needs kMaxOptions + 1 slots.
  if (option < 1 || option > kMaxOptions) return 9;
  options_[option] = value;
  return 0;
}

// Empties what a compile builds, so the object can be compiled again. tracePattern_ and
// traceParts_ are not touched: compile also calls this after a failed parse, and traceMap can
// still show how far the parse came.
void ZMTMatch::reset() {
  pattern_.clear();
  parts_.clear();
  outputItems_.clear();
  pendingAlternatives_.clear();
  pendingExact_.clear();
  std::memset(firstByteTable_, 0, sizeof firstByteTable_);
  outputSize_ = 0;
  compiled_ = false;
  allOutput_ = false;
  attributeStreams_ = false;
  passed_ = false;
  partAttributes_.clear();
}

// Notes the part number, counted from 1, for the characters from .. to - 1 of the prepared
// pattern. Positions behind the end of traceParts_, which compile limits to 502 entries, are
// skipped.
void ZMTMatch::noteTrace(int from, int to, int part) {
  for (int k = from; k < to && k < static_cast<int>(traceParts_.size()); ++k)
    traceParts_[static_cast<size_t>(k)] = static_cast<int16_t>(part);
}

// Builds three lines: the prepared pattern, the part number below each character, and the rank of
// that part. Parts 10 to 35 show as a to z, higher ones as "+", and characters without a part as a
// dot. For "ab[digits]" the second line reads 1122222222. The returned length is that of the text
// as stored.
int ZMTMatch::traceMap(char* text, int size) const {
  if (!text || size <= 0) return 0;
  constexpr int kMapChars = 502;
  char pattern[kMapChars + 1];
  copyString(pattern, tracePattern_.c_str(), sizeof pattern);
  int n = static_cast<int>(std::strlen(pattern));
  std::string map = pattern;
  map += '\n';
  for (int k = 0; k < n; ++k) {
    int number = k < static_cast<int>(traceParts_.size()) ? traceParts_[static_cast<size_t>(k)] : 0;
    map += number <= 0 ? '.' : number <= 9 ? static_cast<char>('0' + number)
           : number <= 35 ? static_cast<char>('a' + number - 10) : '+';
  }
  map += '\n';
  for (int k = 0; k < n; ++k) {
    int number = k < static_cast<int>(traceParts_.size()) ? traceParts_[static_cast<size_t>(k)] : 0;
    map += number <= 0 || number > partCount() ? '.' : static_cast<char>('0' + part(number).rank());
  }
  map += '\n';
  copyString(text, map.c_str(), size);
  return static_cast<int>(std::strlen(text));
}

// Takes over the part and gives it a collect buffer for its longest text plus 4. For
// "ab[ortext]cde" the maximum is 2, but the longer alternative makes the buffer 3 + 4 = 7.
// sumOutputSize and maximumLengthSum subtract the same 4, so the three places must change
// together.
int ZMTMatch::addPart(ZMTPart&& part, bool* keepNext) {
  if (*keepNext) {
    // This bit records a [keep] that stood before the part. Clearing the flag limits the effect to
    // this one part, be it a class, a position or a literal.
    part.priority |= 0x80;
    *keepNext = false;
  }
  int length = part.maximum;
  for (const std::string& alternative : part.alternatives)
    if (static_cast<int>(alternative.size()) > length) length = static_cast<int>(alternative.size());
  part.collectBuffer.assign(static_cast<size_t>(length) + 4, 0);
  parts_.push_back(std::move(part));
  return 0;
}

// Turns the pending literal with its [ortext] alternatives into one part. parseSearch calls it
// before it adds another kind of part and once at the end; otherwise the literal would get a
// number behind parts that follow it in the pattern.
void ZMTMatch::flushLiteral(bool* keepNext) {
  if (pendingAlternatives_.empty()) return;
  ZMTPart part;
  part.kind = ZMTPartKind::Literal;
  // Minimum and maximum come from the first alternative only; addPart looks at the others when it
  // sizes the buffer.
  part.minimum = part.maximum = static_cast<int>(pendingAlternatives_[0].size());
  part.alternatives = std::move(pendingAlternatives_);
  part.exact = std::move(pendingExact_);
  part.priority = 4;
  // The content of a moved-from vector is not something to rely on, so both are cleared before the
  // next literal starts.
  pendingAlternatives_.clear();
  pendingExact_.clear();
  addPart(std::move(part), keepNext);
}

// Reads the members behind " of " or " not " into list and moves *at only on success. A list in
// round brackets ends behind its ")", so a comma and another command may follow. A bare list runs
// up to the "]", which stays for the caller, and a comma inside it is a member: "bytes of a,b"
// holds a, the comma and b.
int ZMTMatch::parseEnumeration(const char* text, int* at, uint8_t* list) {
  int i = *at;
  bool parenthesised = text[i] == '(';
  if (parenthesised) {
    ++i;
    if (text[i] == ')') {
      logErrorLine("empty character list not allowed: %s", text);
      logBlueLine("use \\(\\) or )( to select brackets as literals\n");
      return 9;
    }
  }
  int previous = -1;          // the last single item, a possible range start
  bool previousRangeable = false;
  bool previousEscaped = false;
  for (;;) {
    int c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      logErrorLine("missing or wrong placed \"]\": %s", text);
      return 9;
    }
    if (parenthesised && c == ')') {
      ++i;
      break;
    }
    if (!parenthesised && c == ']') break;
    if (c == '[') {
      logErrorLine("invalid \"[\" within enumeration: %s", text);
      logBlueLine("use \"\\[\" instead.\n");
      return 9;
    }
    if (c == ']') {
      logErrorLine("invalid \"]\" within enumeration: %s", text);
      logBlueLine("use \"\\]\" instead.\n");
      return 9;
    }
    if (c == '(') {
      logErrorLine("invalid \"(\" within enumeration: %s", text);
      logBlueLine("use \"\\(\" instead.\n");
      return 9;
    }
    if (c == '-') {
      if (previous < 0) {
        logErrorLine("bad sequence: %s", text);
        return 9;
      }
      // A range may start with an ASCII letter, a digit or an escaped character: "a-f" and
      // "\x2b-\x2f" pass, "+-z" does not.
      if (!previousRangeable) {
        logErrorLine("bad range start: %s", text);
        logBlueLine("use \\x%02x- to start a range with non-alphanumeric character\n", previous);
        logBlueLine("use \\- to use literal '-' in this enumeration\n");
        return 9;
      }
      ++i;
      int last = 0;
      int d = static_cast<unsigned char>(text[i]);
      if (d == '\\') {
        int length = parseMatchEscape(text + i, &last, true);
        if (length < 0) {
          logErrorLine("syntax error within enumeration: %s", text);
          return 9;
        }
        i += length;
      } else if (isAsciiAlnum(d)) {
        last = d;
        ++i;
      } else {
        logErrorLine("bad range end: %s", text);
        logBlueLine("use \\x%02x-\\x%02x for a range with non-alphanumeric characters\n", previous,
                    d);
        logBlueLine("use \\- to use literal '-' in this enumeration\n");
        return 9;
      }
      if (last < previous) {
        logErrorLine("range end lower than start: %s (%X-%X)", text, previous, last);
        return 9;
      }
      // Both bounds lie in 0 to 255, so v can index list, and being an int it can step past 255 to
      // end the loop. The unescaped start in "a-c" enters a to c and A to C, while "\x61-c" enters
      // just the three lower-case bytes.
      for (int v = previous; v <= last; ++v) {
        list[v] = 1;
        if (!previousEscaped) {
          list[plainCaseMap.lower(v) & 0xFF] = 1;
          list[plainCaseMap.upper(v) & 0xFF] = 1;
        }
      }
      // A finished range cannot start another one: "a-c-e" ends in the bad sequence error at its
      // second dash.
      previous = -1;
      continue;
    }
    int value = c;
    int length = parseMatchEscape(text + i, &value, true);
    if (length < 0) {
      logErrorLine("syntax error within enumeration: %s", text);
      return 9;
    }
    list[value] = 1;
    previous = value;
    previousEscaped = length > 1;
    previousRangeable = previousEscaped || isAsciiAlnum(c);
    i += length;
  }
  *at = i;
  return 0;
}

// Parses one command: an optional count, a word and, for some classes, a list. It leaves *at on
// the character behind the command, which parseSearch checks. The count "3" means 3 to 3, "1.5"
// means 1 to 5, ".5" means 0 to 5 and "2.*" means 2 up to kUnlimited; without a count the range is
// 0 to kUnlimited. [skip] adds no part, and [keep] only sets the flag for the next one.
int ZMTMatch::parseCommand(const char* text, int* at, bool firstWord, bool* keepNext) {
  int i = *at;
  while (text[i] == ' ') ++i;
  int minimum = 0, maximum = kUnlimited;
  bool counted = false, zero = false;
  // Saturates as readNumber does, but moves the local index, so *at keeps its old value when the
  // command fails.
  auto number = [&](int* value) {
    if (text[i] < '0' || text[i] > '9') return false;
    long v = 0;
    while (text[i] >= '0' && text[i] <= '9') {
      if (v < 100000) v = v * 10 + (text[i] - '0');
      ++i;
    }
    *value = static_cast<int>(v);
    return true;
  };
  if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.') {
    counted = true;
    if (text[i] == '.') {
      ++i;
      minimum = 0;
      if (!number(&maximum)) {
        logErrorLine("syntax error in pattern: %s", text);
        return 9;
      }
    } else {
      number(&minimum);
      maximum = minimum;
      if (text[i] == '.') {
        ++i;
        if (text[i] == '*') {
          ++i;
          maximum = kUnlimited;
        } else if (!number(&maximum)) {
          logErrorLine("syntax error in pattern: %s", text);
          return 9;
        }
      }
    }
    zero = maximum == 0;
    // Only the maximum is lowered. An upper bound above kUnlimited is therefore cut, but a fixed
    // count above it is refused below, since its minimum stays larger than the maximum.
    if (maximum > kUnlimited) maximum = kUnlimited;
    if (minimum > maximum) {
      logErrorLine("syntax error in pattern: %s", text);
      return 9;
    }
    if (text[i] != ' ') {
      logErrorLine("missing blank: %s", text);
      return 9;
    }
    ++i;
  }
  int wordStart = i;
  while (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '*') ++i;
  // Stars count as word characters, so "*" and "**" can be looked up among the class names below.
  std::string word(text + wordStart, static_cast<size_t>(i - wordStart));

  ZMTPart part;
  // Position commands.
  struct Position { const char* name; ZMTPartKind kind; uint8_t priority; };
  static const Position positions[] = {
      {"start", ZMTPartKind::Start, 5}, {"lstart", ZMTPartKind::LineStart, 5},
      {"end", ZMTPartKind::End, 5},     {"eol", ZMTPartKind::Eol, 4},
      {"lend", ZMTPartKind::LineEnd, 5},
  };
  for (const Position& position : positions) {
    if (word != position.name) continue;
    if (counted) {
      logErrorLine("syntax error in pattern: %s", text);
      return 9;
    }
    // parseSearch flushes the pending literal before it reads a bracket, so parts_ is filled even
    // when only plain text stands in front.
    if (position.kind == ZMTPartKind::Start && !parts_.empty()) {
      logErrorLine("[start] is allowed only as first token.");
      return 9;
    }
    part.kind = position.kind;
    // Positions have length 0 except Eol, whose 2 gives its collect buffer room for CR and LF.
    part.minimum = part.maximum = position.kind == ZMTPartKind::Eol ? 2 : 0;
    part.priority = position.priority;
    *at = i;
    return addPart(std::move(part), keepNext);
  }
  if (word == "skip" || word == "keep") {
    if (counted) {
      logErrorLine("syntax error in pattern: %s", text);
      return 9;
    }
    if (word == "skip" && !firstWord) {
      logErrorLine("[skip] is allowed only as first word.");
      return 9;
    }
    if (word == "keep") *keepNext = true;
    *at = i;
    return 0;
  }

  // Class commands.
  struct Type { const char* name; const uint8_t* members; bool single; bool enumerable; uint8_t priority; };
  const Type types[] = {
      {"chars", kClasses.text, false, true, 0x41},     {"bytes", kClasses.bytes, false, true, 0x41},
      {"*", kClasses.text, false, true, 0x41},         {"**", kClasses.bytes, false, true, 0x41},
      {"white", kClasses.white, false, false, 3},      {"xwhite", kClasses.xwhite, false, false, 3},
      {"digits", kClasses.digits, false, false, 3},    {"hexdigits", kClasses.hexdigits, false, false, 3},
      {"char", kClasses.text, true, true, 0x41},       {"byte", kClasses.bytes, true, true, 0x41},
      {"digit", kClasses.digits, true, false, 3},      {"hexdigit", kClasses.hexdigits, true, false, 3},
  };
  const Type* type = nullptr;
  for (const Type& candidate : types)
    if (word == candidate.name) type = &candidate;
  if (!type) {
    int end = wordStart;
    while (text[end] && text[end] != ']' && text[end] != ',') ++end;
    logErrorLine("unknown command: \"%.*s\"", end - wordStart, text + wordStart);
    return 9;
  }
  // A singular word takes one character whatever count was given, or none when the maximum of the
  // count is 0.
  if (type->single) minimum = maximum = zero ? 0 : 1;
  std::memcpy(part.members, type->members, 256);
  part.priority = type->priority;
  bool of = startsWith(text + i, " of "), excluding = startsWith(text + i, " not ");
  if (of || excluding) {
    if (!type->enumerable) {
      logErrorLine("syntax error in pattern: %s", text);
      return 9;
    }
    i += of ? 4 : 5;
    uint8_t list[256] = {};
    int rc = parseEnumeration(text, &i, list);
    if (rc != 0) return rc;
    // With "of" the list replaces the class; with "not" the listed bytes are taken out of it.
    // "chars not x" therefore still leaves out NUL, CR and LF, which the class never had.
    for (int c = 0; c < 256; ++c)
      part.members[c] = of ? list[c] : static_cast<uint8_t>(type->members[c] && !list[c]);
    part.priority = of ? 3 : 2;
  }
  part.minimum = minimum;
  part.maximum = maximum;
  // Equal bounds make a fixed class: "[3 digits]" is a FixClass, "[1.3 digits]" a VarClass.
  // checkBlockedParts looks at variable classes only.
  part.kind = minimum == maximum ? ZMTPartKind::FixClass : ZMTPartKind::VarClass;
  *at = i;
  return addPart(std::move(part), keepNext);
}

// Walks the prepared pattern once and adds its parts in order. Plain and escaped characters gather
// in the pending literal, and a command, "*" or "?" flushes it first, so "ab*c" gives a literal, a
// variable class and a literal as parts 1 to 3. On an error the parts found so far remain, and
// compile drops them.
int ZMTMatch::parseSearch(const char* text) {
  bool keepNext = false;
  // Adds one byte to the newest alternative and its exact flag at the same index, so the two
  // vectors must grow together. The flag is 1 only for bytes written as \x or \d. The length limit
  // applies to each alternative by itself.
  auto appendLiteral = [&](int value, bool exact) {
    if (pendingAlternatives_.empty()) {
      pendingAlternatives_.emplace_back();
      pendingExact_.emplace_back();
    }
    if (pendingAlternatives_.back().size() >= static_cast<size_t>(kMaxLiteral)) {
      logErrorLine("literal too long: %s", text);
      return 9;
    }
    pendingAlternatives_.back().push_back(static_cast<char>(value));
    pendingExact_.back().push_back(exact ? 1 : 0);
    return 0;
  };
  int i = 0;
  // The characters read since the last note belong to the pending literal or to the last part.
  int traced = 0;
  // A pending literal has no entry in parts_ yet but becomes the next part when flushed, hence the
  // added 1.
  auto traceTo = [&](int to) {
    noteTrace(traced, to, static_cast<int>(parts_.size()) + (pendingAlternatives_.empty() ? 0 : 1));
    traced = to;
  };
  while (text[i]) {
    char c = text[i];
    traceTo(i);
    if (c == '\\') {
      int value = 0;
      int length = parseMatchEscape(text + i, &value, false);
      if (length < 0) {
        logErrorLine("syntax error: %s", text);
        return 9;
      }
      if (appendLiteral(value, text[i + 1] == 'x' || text[i + 1] == 'd') != 0) return 9;
      i += length;
    } else if (c == '[') {
      // Has to be tested before the flush below, because it keeps the pending literal open and
      // starts another alternative: "ab[ortext]cd" is one part with two texts. Without a literal
      // directly in front there is nothing to extend, which is an error.
      if (startsWith(text + i, "[ortext]")) {
        if (pendingAlternatives_.empty()) {
          logErrorLine("syntax error in pattern: %s", text);
          return 9;
        }
        pendingAlternatives_.emplace_back();
        pendingExact_.emplace_back();
        i += 8;
        continue;
      }
      flushLiteral(&keepNext);
      ++i;
      // True only for a bracket that opens the pattern, as i already stands behind the "[";
      // parseCommand accepts [skip] nowhere else.
      bool firstWord = parts_.empty() && i == 1;
      for (;;) {
        // The noted range includes the "[" or "," in front of the command and the separator behind
        // it.
        int commandFrom = i - 1;
        int rc = parseCommand(text, &i, firstWord, &keepNext);
        if (rc != 0) return rc;
        noteTrace(commandFrom, i + 1, static_cast<int>(parts_.size()));
        traced = i + 1;
        firstWord = false;
        if (text[i] == ',') {
          ++i;
          continue;
        }
        if (text[i] == ']') {
          ++i;
          break;
        }
        if (!text[i]) {
          logErrorLine("missing or wrong placed \"]\": %s", text);
        } else {
          logErrorLine("syntax error in pattern: %s", text);
        }
        return 9;
      }
    } else if (c == ']') {
      logErrorLine("found ] without [: %s", text);
      return 9;
    } else if (c == '*') {
      flushLiteral(&keepNext);
      ZMTPart part;
      // A second star widens the class to all bytes, so "**" can run across line ends, while the
      // members of "*" leave out NUL, CR and LF.
      bool bytes = text[i + 1] == '*';
      std::memcpy(part.members, bytes ? kClasses.bytes : kClasses.text, 256);
      part.kind = ZMTPartKind::VarClass;
      part.minimum = 0;
      part.maximum = kUnlimited;
      part.priority = 0x41;
      addPart(std::move(part), &keepNext);
      i += bytes ? 2 : 1;
    } else if (c == '?') {
      flushLiteral(&keepNext);
      int n = 0;
      while (text[i] == '?') ++n, ++i;
      ZMTPart part;
      std::memcpy(part.members, kClasses.text, 256);
      part.kind = ZMTPartKind::FixClass;
      part.minimum = part.maximum = n > kUnlimited ? kUnlimited : n;
      part.priority = 0x41;
      addPart(std::move(part), &keepNext);
    } else {
      if (appendLiteral(static_cast<unsigned char>(c), false) != 0) return 9;
      ++i;
    }
  }
  // The loop notes characters only on the round after they were read, so the last ones need this
  // call.
  traceTo(i);
  flushLiteral(&keepNext);
  return 0;
}

void ZMTMatch::addReference(int number, ZMTOutputItem::Kind kind) {
  ZMTOutputItem item;
  item.kind = kind;
  item.part = number;
  outputItems_.push_back(std::move(item));
}

// Adds one output item for each part named: "1,3-5" gives items for 1, 3, 4 and 5. The numbers are
// checked against the parts of the search pattern, which must have been parsed before. A malformed
// list returns 9, a number without a part 5.
int ZMTMatch::parsePartList(const char* text, int* at) {
  int& i = *at;
  const int count = partCount();
  for (;;) {
    int first = 0, last = 0;
    if (!readNumber(text, &i, &first)) {
      logErrorLine("syntax error: %s", text);
      return 9;
    }
    last = first;
    if (text[i] == '-') {
      ++i;
      if (!readNumber(text, &i, &last)) {
        logErrorLine("syntax error: %s", text);
        return 9;
      }
      if (last < first) {
        logErrorLine("invalid part range end: %s", text);
        return 9;
      }
    }
    for (int k = first; k <= last; ++k) {
      // Testing inside the loop ends a range such as 1-999999 at the first number without a part,
      // before items for the rest are added.
      if (k < 1 || k > count) {
        logErrorLine("invalid part range: %d", k);
        return 5;
      }
      addReference(k, ZMTOutputItem::Part);
    }
    // A comma continues the list only when a digit follows. In "parts 1,2,part4" the second comma
    // is left for parseDisplayCommands, which then reads a new command.
    if (text[i] == ',' && text[i + 1] >= '0' && text[i + 1] <= '9') {
      ++i;
      continue;
    }
    return 0;
  }
}

// Hands the text up to the next "," or "]" to the output function to learn whether it knows the
// command and how large the result can get, so an unknown command fails at compile time. The
// separator itself is left unread.
int ZMTMatch::parseFunctionCommand(const char* text, int* at) {
  int& i = *at;
  int end = i;
  while (text[end] && text[end] != ']' && text[end] != ',') ++end;
  std::string command(text + i, static_cast<size_t>(end - i));
  int largest = 0, error = 0;
  ZMTOutputFunction outputFunction = context_->outputFunction_;
  if (!outputFunction || !outputFunction(command.c_str(), nullptr, &largest, &error) ||
      error != 0 || largest < 0) {
    logErrorLine("unknown command in totext: \"%.*s\"", end - i, text + i);
    return 9;
  }
  ZMTOutputItem item;
  item.kind = ZMTOutputItem::Function;
  item.text = std::move(command);
  // In a Function item this field holds the reported size, not a part number, so readers of
  // outputItems_ must look at the kind first.
  item.part = largest;
  outputItems_.push_back(std::move(item));
  i = end;
  return 0;
}

int ZMTMatch::parseDisplayCommand(const char* text, int* at) {
  int& i = *at;
  if (text[i] >= '0' && text[i] <= '9') {
    logErrorLine("unexpected number: %s", text);
    return 9;
  }
  int n = 0;
  // Tested before "part", which is its prefix. A blank or a digit has to follow, so "parts 1-3"
  // and "parts1-3" both work.
  if (startsWith(text + i, "parts") && (text[i + 5] == ' ' || (text[i + 5] >= '0' && text[i + 5] <= '9'))) {
    i += 5;
    if (text[i] == ' ') ++i;
    return parsePartList(text, &i);
  }
  if (startsWith(text + i, "part")) {
    i += 4;
    if (text[i] == ' ') ++i;
    if (!readNumber(text, &i, &n)) {
      logErrorLine("syntax error: %s", text);
      return 9;
    }
    // The number is taken unchecked here; sumOutputSize refuses it with 5 when there is no such
    // part.
    addReference(n, ZMTOutputItem::Part);
    return 0;
  }
  if (startsWith(text + i, "strip(part")) {
    i += 10;
    // The one accepted form is "strip(part2,\0)" with any number in place of the 2. The backslash
    // and the zero are two characters of the text, so the step below is 4.
    if (!readNumber(text, &i, &n) || !startsWith(text + i, ",\\0)")) {
      logErrorLine("strip(... accepts only ,\\0) to strip null bytes");
      return 9;
    }
    i += 4;
    addReference(n, ZMTOutputItem::StrippedPart);
    return 0;
  }
  if (startsWith(text + i, "all") && (text[i + 3] == ']' || text[i + 3] == ',')) {
    i += 3;
    const int count = partCount();
    // A leading LineStart and a closing LineEnd are left out: of four parts with both of them,
    // items for 2 and 3 are added. If nothing is left, first exceeds last and no item is added.
    int first = 1, last = count;
    if (count > 0 && parts_[0].kind == ZMTPartKind::LineStart) first = 2;
    if (count > 0 && parts_[static_cast<size_t>(count - 1)].kind == ZMTPartKind::LineEnd) --last;
    for (int k = first; k <= last; ++k) addReference(k, ZMTOutputItem::Part);
    return 0;
  }
  return parseFunctionCommand(text, &i);
}

int ZMTMatch::parseDisplayCommands(const char* text, int* at) {
  int& i = *at;
  for (;;) {
    int rc = parseDisplayCommand(text, &i);
    if (rc != 0) return rc;
    if (text[i] == ',') {
      ++i;
      continue;
    }
    if (text[i] == ']') {
      ++i;
      return 0;
    }
    if (!text[i]) {
      logErrorLine("missing or wrong placed \"]\": %s", text);
      return 9;
    }
    int end = i;
    while (text[end] && text[end] != ']' && text[end] != ',') ++end;
    logErrorLine("unknown command in totext: \"%.*s\"", end - i, text + i);
    return 9;
  }
}

// Splits the display text into output items in their order: runs of plain or escaped characters
// become Text items, and each bracket adds the items of its commands. Part lists and [all] read
// parts_, so the search pattern has to be parsed first. An empty text gives no items and is not an
// error.
int ZMTMatch::parseDisplay(const char* text) {
  std::string literal;
  auto flush = [&]() {
    if (literal.empty()) return;
    ZMTOutputItem item;
    item.kind = ZMTOutputItem::Text;
    item.text = std::move(literal);
    outputItems_.push_back(std::move(item));
    literal.clear();
  };
  int i = 0;
  while (text[i]) {
    char c = text[i];
    if (c == ']') {
      logErrorLine("found ] without [: %s", text);
      return 9;
    }
    if (c == '[') {
      flush();
      ++i;
      int rc = parseDisplayCommands(text, &i);
      if (rc != 0) return rc;
      continue;
    }
    int value = static_cast<unsigned char>(c);
    int length = 1;
    if (c == '\\') {
      length = parseMatchEscape(text + i, &value, false);
      if (length < 0) {
        logErrorLine("syntax error: %s", text);
        return 9;
      }
    }
    if (literal.size() >= static_cast<size_t>(kMaxLiteral)) {
      logErrorLine("literal too long: %s", text);
      return 9;
    }
    literal.push_back(static_cast<char>(value));
    i += length;
  }
  flush();
  // Set only when the display text is exactly "[all]"; any character around it leaves the flag
  // false.
  allOutput_ = std::strcmp(text, "[all]") == 0;
  return 0;
}

// Checks escapes and closing brackets and replaces defined names inside commands. Escapes are
// copied undecoded, because parseSearch decodes them later and a bare "*" from "\*" would become a
// wildcard there. With nl defined as "bytes of \n", "[nl]" turns into "[bytes of \n]". A "["
// without its "]" passes here and is refused by the parse that follows.
int ZMTMatch::preparePattern(const char* from, std::string* prepared) const {
  prepared->reserve(std::strlen(from) + 100);
  const std::vector<std::pair<std::string, std::string>>& defines = context_->defines_;
  bool inCommand = false, inList = false;  // a "(" list inside a command may hold "]"
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (int i = 0; from[i];) {
    if (from[i] == '\\') {
      int value = 0;
      int length = parseMatchEscape(from + i, &value, inCommand);
      if (length < 0) {
        logErrorLine("syntax error while preparing: %s", from);
        return 9;
      }
      prepared->append(from + i, static_cast<size_t>(length));
      i += length;
      continue;
    }
    // Digits cannot begin a name, so counts pass through unchanged. Lists in round brackets are
    // left alone too, but a bare list is not: in "[bytes of abc]" a define named abc would be
    // replaced.
    if (inCommand && !inList && !defines.empty() && isWordChar(from[i]) &&
        !std::isdigit(static_cast<unsigned char>(from[i]))) {
      int end = i;
      while (isWordChar(from[end])) ++end;
      std::string word(from + i, static_cast<size_t>(end - i));
      const std::string* replacement = nullptr;
      // The search does not stop at the first hit, so the latest define of a name counts. Its text
      // is appended as it stands and not scanned for further names.
      for (const auto& define : defines)
        if (define.first == word) replacement = &define.second;
      *prepared += replacement ? *replacement : word;
      i = end;
      continue;
    }
    if (inCommand && from[i] == '(') inList = true;
    if (inList && from[i] == ')') inList = false;
    if (from[i] == '[') inCommand = true;
    if (from[i] == ']' && !inList) {
      if (!inCommand) {
        logErrorLine("found ] without [: %s", from);
        return 9;
      }
      inCommand = false;
    }
    prepared->push_back(from[i]);
    ++i;
  }
  return 0;
}

int ZMTMatch::checkPartOrder(const char* from) const {
  if (!parts_.empty() && parts_[0].kind == ZMTPartKind::LineEnd) {
    logErrorLine("[lend] must be preceeded by another command like [1 byte].");
    logBlueLine("use [eol] to process (CR)LF line endings.");
    logBlueLine("use [lstart] to search from line starts.");
    return 9;
  }
  // Written as k + 1 < size() because size() - 1 would wrap for an empty list, which is tested
  // only after this loop.
  for (size_t k = 0; k + 1 < parts_.size(); ++k) {
    if (parts_[k].kind == ZMTPartKind::LineEnd) {
      logErrorLine("lend must be last token");
      return 9;
    }
  }
  if (parts_.empty()) {
    logErrorLine("syntax error in pattern: %s", from);
    return 9;
  }
  return 0;
}

// Marks the bytes with which the first part can begin. A class with minimum 0 leaves the whole
// table set, since the text may then begin with whatever follows it. parts_[0] must exist, which
// checkPartOrder ensures when compile calls it first.
void ZMTMatch::buildFirstByteTable() {
  std::memset(firstByteTable_, 1, sizeof firstByteTable_);
  const ZMTPart& first = parts_[0];
  if (first.kind == ZMTPartKind::Literal) {
    std::memset(firstByteTable_, 0, sizeof firstByteTable_);
    for (const std::string& alternative : first.alternatives) {
      // An empty alternative, as in "ab[ortext]", needs no byte of its own, so no first byte can
      // be ruled out.
      if (alternative.empty()) {
        std::memset(firstByteTable_, 1, sizeof firstByteTable_);
        break;
      }
      int c = static_cast<unsigned char>(alternative[0]);
      firstByteTable_[c] = 1;
      firstByteTable_[plainCaseMap.lower(c) & 0xFF] = 1;
      firstByteTable_[plainCaseMap.upper(c) & 0xFF] = 1;
    }
  } else if ((first.kind == ZMTPartKind::VarClass || first.kind == ZMTPartKind::FixClass) &&
             first.minimum > 0) {
    std::memcpy(firstByteTable_, first.members, 256);
  } else if (first.kind == ZMTPartKind::Start) {
    std::memset(firstByteTable_, 0, sizeof firstByteTable_);
  } else if (first.kind == ZMTPartKind::Eol) {
    std::memset(firstByteTable_, 0, sizeof firstByteTable_);
    firstByteTable_['\r'] = firstByteTable_['\n'] = 1;
  }
}

// Adds up the largest output the items can produce: texts at their length, functions at their
// reported size plus 10, parts at their buffer size without the extra 4. For "ab[1.3 digits]"
// shown as "<[part2]>" this is 1 + 3 + 1 = 5. Part numbers that parseDisplayCommand took unchecked
// are tested here.
int ZMTMatch::sumOutputSize() {
  int size = 0;
  for (const ZMTOutputItem& item : outputItems_) {
    if (item.kind == ZMTOutputItem::Text) {
      size += static_cast<int>(item.text.size());
      continue;
    }
    if (item.kind == ZMTOutputItem::Function) {
      size += item.part + 10;
      continue;
    }
    if (item.part < 1 || item.part > partCount()) {
      logErrorLine("invalid part number: %d", item.part);
      return 5;
    }
    size += static_cast<int>(part(item.part).collectBuffer.size()) - 4;
  }
  outputSize_ = size;
  context_->noteOutputSize(size);
  return 0;
}

// Guards the parsers themselves, not the user's text: whoever adds a new kind of part has to give
// it a priority, or the compile ends here with 9.
int ZMTMatch::checkPriorities() const {
  for (size_t k = 0; k < parts_.size(); ++k) {
    if (parts_[k].rank() == 0) {
      logErrorLine("internal: missing token prio for part %d", static_cast<int>(k + 1));
      return 9;
    }
  }
  return 0;
}

// A variable class directly before another one that holds all its members and ranks at least
// as high would never collect anything: the second takes every character first.
int ZMTMatch::checkBlockedParts(const char* from) const {
  for (size_t k = 0; k + 1 < parts_.size(); ++k) {
    const ZMTPart& a = parts_[k];
    const ZMTPart& b = parts_[k + 1];
    if (a.kind != ZMTPartKind::VarClass || b.kind != ZMTPartKind::VarClass) continue;
    // Equal rank is enough to block. "****" makes two classes of all bytes with the same priority
    // and is refused with 10, while "***" passes because its second class lacks NUL, CR and LF.
    if (b.rank() < a.rank()) continue;
    bool covered = true;
    for (int c = 0; c < 256 && covered; ++c)
      if (a.members[c] && !b.members[c]) covered = false;
    if (!covered) continue;
    int na = static_cast<int>(k + 1), nb = static_cast<int>(k + 2);
    logErrorLine("part %d is always empty as part %d will block it: %s", na, nb, from);
    logBlueLine("part %d includes all characters of part %d and has same or higher priority.\n", nb, na);
    logBlueLine("because part %d is of variable length this means it will not collect anything.\n", na);
    logBlueLine("you may rewrite part(s) as [bytes of ...] or [bytes not ...] without overlaps.\n");
    logBlueLine("you may insert literals or other commands to search more precisely.\n");
    return 10;
  }
  return 0;
}

// Compiles a search pattern and its display text; 0 means ready, 5 a bad part number, 9 a syntax
// error and 10 a blocked part. The steps build on each other: preparePattern yields the text that
// parseSearch splits into parts, parseDisplay refers to those parts by number, and the table and
// size steps need both results. Any failure from parseSearch on empties the object again, so no
// half-built parts remain.
int ZMTMatch::compile(const char* from, const char* to, int options) {
  reset();
  if (!from) from = "";
  if (!to) to = "";
  pattern_ = from;
  tracePattern_.clear();
  traceParts_.clear();
  attributeStreams_ = (options & 1) != 0;
  for (int c = 0; c < 256; ++c) fold_[c] = static_cast<uint8_t>(plainCaseMap.lower(c));

  // Escapes and brackets first, so that the parsers see well-formed commands; defined names
  // inside commands are replaced by their texts on the way.
  std::string prepared;
  if (preparePattern(from, &prepared) != 0) return 9;
  tracePattern_ = prepared;
  traceParts_.assign(prepared.size() < 502 ? prepared.size() : 502, 0);
  int rc = parseSearch(prepared.c_str());
  if (rc == 0) rc = checkPartOrder(from);
  if (rc == 0) rc = parseDisplay(to);
  if (rc == 0) {
    buildFirstByteTable();  // quick reject by the first part
    rc = sumOutputSize();
  }
  if (rc == 0) rc = checkPriorities();
  if (rc == 0) rc = checkBlockedParts(from);
  if (rc != 0) {
    reset();
    return rc;
  }
  // Each attribute buffer gets the size of its part's collect buffer, so the same index is valid
  // in both. This must wait until parts_ is complete.
  if (attributeStreams_) {
    partAttributes_.resize(parts_.size());
    for (size_t k = 0; k < parts_.size(); ++k)
      partAttributes_[k].assign(parts_[k].collectBuffer.size(), ' ');
  }
  compiled_ = true;
  return 0;
}

// An estimate: containers count with their capacity, not their filled length, as that is the
// memory they hold.
size_t ZMTMatch::memoryUsed() const {
  size_t total = sizeof *this + pattern_.capacity() + outputItems_.capacity() * sizeof(ZMTOutputItem);
  for (const ZMTPart& part : parts_) {
    total += sizeof part + part.collectBuffer.capacity();
    for (const std::string& alternative : part.alternatives) total += alternative.capacity();
    for (const std::vector<uint8_t>& exact : part.exact) total += exact.capacity();
  }
  for (const ZMTOutputItem& item : outputItems_) total += item.text.capacity();
  return total;
}

// The sum over all parts of the longest text each can collect, whether or not the output uses the
// part; the 4 is the extra space from addPart.
int ZMTMatch::maximumLengthSum() const {
  int sum = 0;
  for (const ZMTPart& part : parts_) sum += static_cast<int>(part.collectBuffer.size()) - 4;
  return sum;
}

// Counts the Eol parts that no output item refers to and logs a hint for each. The kind has to be
// compared along with the number, because a Function item keeps a size in the same field.
int ZMTMatch::warnUnusedLineEnds(unsigned patternNumber) const {
  int unused = 0;
  for (int n = 1; n <= partCount(); ++n) {
    if (part(n).kind != ZMTPartKind::Eol) continue;
    bool referenced = false;
    for (const ZMTOutputItem& item : outputItems_)
      if ((item.kind == ZMTOutputItem::Part || item.kind == ZMTOutputItem::StrippedPart) &&
          item.part == n)
        referenced = true;
    if (referenced) continue;
    logBlueLine("pattern %u: [part%u] is not used in output, may loose line endings.\n",
                patternNumber, static_cast<unsigned>(n));
    ++unused;
  }
  return unused;
}

// One character per byte value, "+" for a member and "." for others; the caller's 257 characters
// leave room for the terminator.
void ZMTMatch::classText(const uint8_t members[256], char text[257]) {
  for (int c = 0; c < 256; ++c) text[c] = members[c] ? '+' : '.';
  text[256] = 0;
}
