// base/Strings.cpp - bounded copies, prefix tests, scanning, renderings and text transforms.
#include "base/Strings.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/SpecialChars.h"
#include "base/Utf8Reader.h"
#include "base/ToolOptions.h"

namespace {
constexpr int kFormatLimit = 4096;
constexpr int kRenderRoom = 300;

bool isPrintableAscii(unsigned c) { return c >= 0x20 && c <= 0x7E; }
}  // namespace

// size counts the terminator: "abcdef" with size 4 gives "abc". A null source gives an empty text.
char* copyString(char* target, const char* source, int size) {
  if (size <= 0 || !target) return target;
  int n = 0;
  if (source) {
    while (n < size - 1 && source[n]) {
      target[n] = source[n];
      ++n;
    }
  }
  target[n] = '\0';
  return target;
}

// count includes the terminator, so a count of 5 writes four characters and the zero, and a count
// of 0 leaves an empty text.
char* fillChars(char* target, char c, int count, int size) {
  int n = count < size ? count : size;
  if (n <= 0) {
    if (size > 0) target[0] = '\0';
    return target;
  }
  std::memset(target, c, n - 1);
  target[n - 1] = '\0';
  return target;
}

bool strBegins(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool textBegins(const char* text, const char* prefix) { return strBegins(text, prefix); }
bool optBegins(const char* text, const char* prefix) { return strBegins(text, prefix); }

bool strBeginsNocase(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  return compareNocaseN(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

// Null equals nothing, not even another null.
bool stringsEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool equalsNocase(const char* a, const char* b) { return a && b && _stricmp(a, b) == 0; }

bool endsWith(const char* text, const char* tail) {
  if (!text || !tail) return false;
  size_t t = std::strlen(text), n = std::strlen(tail);
  return t >= n && std::memcmp(text + t - n, tail, n) == 0;
}

bool endsWithChar(const char* text, char c) {
  if (!text || !*text) return false;
  return text[std::strlen(text) - 1] == c;
}

char lastChar(const char* text) {
  if (!text || !*text) return 0;
  return text[std::strlen(text) - 1];
}

// Returns -1 for a text that is empty or all blanks and tabs, to tell it from 0, a text that
// starts at once.
int leadingBlankCount(const char* text) {
  for (int i = 0; text[i]; ++i) {
    if (!isBlankOrTab(text[i])) return i;
  }
  return -1;
}

int64_t lookupLineNumber(const char* word) {
  const char* text = engine.numberText;
  if (!text || !word) return 0;
  size_t n = std::strlen(word);
  for (const char* p = std::strchr(text, ' '); p; p = std::strchr(p + 1, ' ')) {
    // The word must stand behind a blank and reach up to the CR, so a word that merely begins a
    // longer one is not taken. The number is then read from the start of that line.
    if (std::strncmp(p + 1, word, n) == 0 && p[1 + n] == '\r') {
      const char* line = p;
      while (line > text && line[-1] != '\n') --line;
      return std::strtoll(line, nullptr, 10);
    }
  }
  return 0;
}

const char* findLast(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  size_t t = std::strlen(text), n = std::strlen(part);
  if (n > t) return nullptr;
  // Starts at the last place where part still fits: for "abcabc" and "bc" that is 4, which matches
  // at once. The test before the decrement keeps the unsigned i from running below 0. An empty
  // part is found at the end of text.
  for (size_t i = t - n + 1; i-- > 0;) {
    if (std::memcmp(text + i, part, n) == 0) return text + i;
  }
  return nullptr;
}

const char* findLastNocase(const char* text, const char* part) {
  if (!text || !part) return nullptr;
  size_t t = std::strlen(text), n = std::strlen(part);
  if (n > t) return nullptr;
  for (size_t i = t - n + 1; i-- > 0;) {
    if (compareNocaseN(text + i, part, static_cast<int>(n)) == 0) return text + i;
  }
  return nullptr;
}

void trimRightBlanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void trimRightChars(char* text, const char* set) {
  size_t n = std::strlen(text);
  while (n > 0 && std::strchr(set, text[n - 1])) text[--n] = '\0';
}

// The test for the end must stand beside strchr, which also finds the terminator of set.
const char* skipUntilChars(const char* cursor, const char* set) {
  while (*cursor && !std::strchr(set, *cursor)) ++cursor;
  return cursor;
}

const char* skipOverChars(const char* cursor, const char* set) {
  while (*cursor && std::strchr(set, *cursor)) ++cursor;
  return cursor;
}

const char* skipToWhite(const char* cursor) { return skipUntilChars(cursor, " \t\r\n"); }
const char* skipWhite(const char* cursor) { return skipOverChars(cursor, " \t\r\n"); }

// Returns 1 and leaves the cursor alone when no line end follows. Otherwise the whole run of
// line-end characters is zeroed, so empty lines are swallowed and the cursor stands on the next
// text.
int cutLineEnd(char** cursor) {
  char* p = *cursor;
  while (*p && !isLineEndChar(*p)) ++p;
  if (!*p) return 1;
  while (isLineEndChar(*p)) *p++ = '\0';
  *cursor = p;
  return 0;
}

// Returns 0 when a delimiter ended the token, which is stepped over and given in found, 1 when the
// text ended, and 2 when room ran out; in that case the cursor does not move and target is empty.
int nextToken(const char** cursor, char* target, int room, const char* delimiters, char* found) {
  const char* c = *cursor;
  int n = 0;
  if (found) *found = '\0';
  while (*c) {
    if (std::strchr(delimiters, *c)) {
      target[n] = '\0';
      if (found) *found = *c;
      *cursor = c + 1;
      return 0;
    }
    // Keeps a reserve of nine bytes: a room of 12 holds three characters, and a fourth gives 2.
    if (room - n < 10) {
      target[0] = '\0';
      return 2;
    }
    target[n++] = *c++;
  }
  target[n] = '\0';
  *cursor = c;
  return 1;
}

void reverseBytes(char* bytes, int length) {
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

bool isAllDigits(const char* text) {
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

bool isHexChar(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isIdentChar(int c) {
  // isalnum is defined for unsigned char values and EOF, so a negative char must be converted
  // first.
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u == '_';
}

bool isVarNameChar(int c, bool noDot) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u == '_' || (u == '.' && !noDot);
}

const char* skipDotBackslash(const char* path) { return strBegins(path, ".\\") ? path + 2 : path; }

bool endsWithPathChar(const char* path, bool slashAllowed) {
  return endsWithChar(path, '\\') || (slashAllowed && endsWithChar(path, '/'));
}

bool endsWithColon(const char* path) { return endsWithChar(path, ':'); }

void slashesToBackslashes(char* text) {
  for (; *text; ++text) {
    if (*text == '/') *text = '\\';
  }
}

void backslashesToSlashes(char* text) {
  for (; *text; ++text) {
    if (*text == '\\') *text = '/';
  }
}

// Without a target the result lies in a buffer of this thread that the next such call overwrites,
// so two results cannot be used in one print call.
const char* bytesAsHex(const void* bytes, int length, char* target, int room, bool lowerCase) {
  thread_local char renderBuffer[kRenderRoom + 1];
  if (!target) {
    target = renderBuffer;
    room = kRenderRoom;
  }
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  int pos = 0;
  // Stops quietly when fewer than 20 bytes are left. With the own buffer of 300 that is after 141
  // bytes, or 282 digits; a target with less room than 20 gets an empty text.
  for (int i = 0; i < length && room - pos >= 20; ++i) {
    target[pos++] = digits[b[i] >> 4];
    target[pos++] = digits[b[i] & 15];
  }
  target[pos] = '\0';
  return target;
}

// Shows unprintable bytes as hex in braces, so 'a' and a line feed give "a{0A}". A negative length
// means that bytes is zero-terminated. The thread's buffer is reused as in bytesAsHex.
const char* dataAsTrace(const void* bytes, int length, char* target, int room) {
  thread_local char traceBuffer[kRenderRoom + 1];
  if (!target) {
    target = traceBuffer;
    room = kRenderRoom;
  }
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  if (length < 0) length = static_cast<int>(std::strlen(static_cast<const char*>(bytes)));
  int pos = 0;
  for (int i = 0; i < length && room - pos >= 20; ++i) {
    if (isPrintableAscii(b[i])) {
      target[pos++] = static_cast<char>(b[i]);
    } else {
      pos += std::snprintf(target + pos, room - pos, "{%02X}", b[i]);
    }
  }
  target[pos] = '\0';
  return target;
}

const char* wideAsTrace(const uint16_t* text) {
  thread_local char wideTraceBuffer[kRenderRoom + 1];
  char* target = wideTraceBuffer;
  int pos = 0;
  for (; *text; ++text) {
    if (*text < 256 && isPrintableAscii(*text)) {
      if (pos + 1 > kRenderRoom) break;
      target[pos++] = static_cast<char>(*text);
    } else {
      // A unit shown as hex takes six characters, such as "{20AC}"; it is left out whole rather
      // than cut.
      if (pos + 6 > kRenderRoom) break;
      pos += std::snprintf(target + pos, kRenderRoom + 1 - pos, "{%04X}", *text);
    }
  }
  target[pos] = '\0';
  return target;
}

bool isSnapfileHeader(const char* text) {
  return strBegins(text, ":snapfile zmt,") || strBegins(text, ":cluster zmt,");
}

namespace {
// An option value of a header: from behind key to the next comma, CR, LF or end. False when the
// key is not there.
bool snapHeaderOption(const char* header, const char* key, char* value, int size) {
  // The keys begin with a comma, so ",prefix=" does not match inside ",lprefix=".
  const char* at = std::strstr(header, key);
  if (!at) return false;
  at += std::strlen(key);
  int n = 0;
  // Both the option limit and the size of value bound the copy, the latter with one byte kept for
  // the zero. A longer value is cut.
  while (at[n] && at[n] != ',' && at[n] != '\r' && at[n] != '\n' && n < kSnapOptionChars && n < size - 1) {
    value[n] = at[n];
    ++n;
  }
  value[n] = 0;
  return true;
}
}  // namespace

void snapHeaderPrefix(const char* header, char* prefix, int size, bool* nameOnPrefixLine) {
  *nameOnPrefixLine = false;
  if (size <= 0) return;
  char value[kSnapOptionChars + 1];
  bool cluster = strBegins(header, ":cluster zmt,");
  // ",lprefix=" wins over ",prefix=" but is not looked for in a cluster header, whose prefix is
  // extended by "create " below.
  if (!cluster && snapHeaderOption(header, ",lprefix=", value, sizeof value)) {
    copyString(prefix, value, size);
  } else if (snapHeaderOption(header, ",prefix=", value, sizeof value)) {
    copyString(prefix, value, size);
    if (cluster) std::strncat(prefix, "create ", static_cast<size_t>(size) - std::strlen(prefix) - 1);
    *nameOnPrefixLine = true;
  } else {
    // A header that names no prefix: records begin with ":file:" and a name line.
    copyString(prefix, ":file:", size);
  }
}

bool isAttributeText(const char* text) {
  return strBegins(text, "<interleaved-attributes-text version=\"1.0\" prefix=\"\">");
}

int wideLength(const uint16_t* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

uint16_t* copyWide(uint16_t* target, const uint16_t* source, int size) {
  if (size <= 0) return target;
  int n = 0;
  while (n < size - 1 && source[n]) {
    target[n] = source[n];
    ++n;
  }
  target[n] = 0;
  return target;
}

// Ends the copy with two zero units, while length counts neither. The caller owns the memory and
// releases it with free.
uint16_t* dupWide(const uint16_t* text, int* length) {
  int n = wideLength(text);
  uint16_t* copy = static_cast<uint16_t*>(std::malloc((n + 2) * sizeof(uint16_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n * sizeof(uint16_t));
  copy[n] = copy[n + 1] = 0;
  if (length) *length = n;
  return copy;
}

// The added zero lets the copy be used as text; bytes themselves need no terminator and may
// contain zeros.
char* dupBytes(const void* bytes, int count) {
  char* copy = static_cast<char*>(std::malloc(count + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, bytes, count);
  copy[count] = '\0';
  return copy;
}

// Maps 1 to 255 straight to the same byte and both curly single quotes to the plain one; the rest,
// 0 included, becomes the replacement character of the options.
unsigned char toAnsiChar(uint32_t codePoint) {
  if (codePoint >= 1 && codePoint <= 255) return static_cast<unsigned char>(codePoint);
  if (codePoint == 0x2018 || codePoint == 0x2019) return '\'';
  return static_cast<unsigned char>(currentToolOptions.replaceChar);
}

void utf8ToAnsiInPlace(char* text, int* counter) {
  int original = static_cast<int>(std::strlen(text));
  Utf8Reader reader(text, original);
  int out = 0;
  // The output never overtakes the reader: every code point takes at least one input byte.
  while (reader.hasMore()) {
    uint32_t cp = reader.nextChar();
    if (cp == 0) break;
    text[out++] = static_cast<char>(toAnsiChar(cp));
  }
  // A text of the same length still has its terminator in place. The counter goes up by one per
  // shortened text, not per character: C3 A9 becomes the single byte E9 and counts once.
  if (out < original) {
    text[out] = '\0';
    if (counter) ++*counter;
  }
}

void convertCaseInPlace(char* text, int mode, int* counter) {
  // 1 means upper case and 2 lower case; other modes leave the text as it is. The counter goes up
  // by one per changed character.
  if (mode != 1 && mode != 2) return;
  for (; *text; ++text) {
    unsigned char c = static_cast<unsigned char>(*text);
    int converted = mode == 1 ? upperChar(c) : lowerChar(c);
    if (converted != c) {
      *text = static_cast<char>(converted);
      if (counter) ++*counter;
    }
  }
}

// Bit 1 of mode trims the left side and bit 2 the right, so 3 trims both. An all-blank text is
// used up by the left pass, and start < end keeps that pass within the text.
void trimBlanksInPlace(char* text, int mode, int* counter) {
  size_t len = std::strlen(text);
  size_t start = 0, end = len;
  if (mode & 1) {
    while (start < end && isBlankOrTab(text[start])) ++start;
  }
  if (mode & 2) {
    while (end > start && isBlankOrTab(text[end - 1])) --end;
  }
  int removed = static_cast<int>(len - (end - start));
  if (removed == 0) return;
  // memmove, because source and target overlap.
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
  if (counter) *counter = removed;
}

void appendFormat(char* target, int size, const char* format, ...) {
  char buffer[kFormatLimit + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Size 0 stands for the format limit of 4096. In either case size is that of the whole target,
  // with the text already there and the terminator included.
  if (size == 0) size = kFormatLimit;
  int len = static_cast<int>(std::strlen(target));
  int room = size - len - 1;
  if (room <= 0) return;
  copyString(target + len, buffer, room + 1);
}

void formatField(char* target, int width, const char* format, ...) {
  char buffer[kFormatLimit + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  int len = static_cast<int>(std::strlen(buffer));
  // Writes neither padding nor a terminator, so the field is set into a line that exists already:
  // width 5 with "abc" changes three characters, and a longer text is cut at width.
  std::memcpy(target, buffer, width < len ? width : len);
}

const char* engineVersion() { return "1.9.5"; }
const char* platformName() { return "win"; }

void setToEight(int* a, int* b, int* c) { *a = *b = *c = 8; }

const char* hideUrlSecrets(const char* text) {
  thread_local char shown[1100];
  if (!text) return "";
  // Without a scheme the text is taken as a host part ("user@host:port/path"), as the socket
  // layer's messages show it.
  const char* scheme = std::strstr(text, "://");
  const char* host = scheme ? scheme + 3 : text;
  {
    // The host part ends at the first '/', '?' or '#', so an '@' in a path or query does not
    // count.
    const char* end = host + std::strcspn(host, "/?#");
    const char* at = nullptr;
    for (const char* p = host; p < end; ++p) {
      // The last '@' is kept, so one inside the password is hidden with it.
      if (*p == '@') at = p;
    }
    if (at) {
      std::snprintf(shown, sizeof shown, "%.*s***%.900s",
                    static_cast<int>(host - text), text, at);
      return shown;
    }
  }
  return text;
}
