// base/EnginePrint.cpp - the engine's printers, tagged colour output and the console colours.
#include "base/EnginePrint.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <windows.h>

#include "base/CaseMap.h"
#include "base/ChainOutput.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/FileHelpers.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

// Prints errors, warnings, notes and tagged colour text. Each message printer formats into a
// shared buffer under EnginePrintLock, then hands the text to the installed callback or, without
// one, writes it to stderr in colour; errors may go to the command chain instead. printx turns
// tags into plain text plus a parallel string of attribute letters, which printColorText prints in
// runs of one colour. Every colour change passes through setTextColor, which writes HTML tags or
// console attributes and remembers the last colour.
ColorSettings colorSettings;

namespace {
constexpr int kBufferSize = 4096;

struct PrintState {
  char errorBuffer[kBufferSize + 1];   // printError and printWarning; lastErrorText
  char noteBuffer[kBufferSize + 1];    // printNote and printx
  bool errorSeen = false;              // an error was printed
  bool chainGuard = false;             // an error is being routed into the chain
  char tagText[kBufferSize + 1];       // printx's converted text
  char tagAttributes[kBufferSize + 1]; // one attribute letter per text character
  int lastColor = -1;                  // last colour given to setTextColor
  bool fontOpen = false;               // HTML: a <font> tag is open
  bool boldOpen = false;               // HTML: a <b> tag is open
  bool colorNameWarned = false;        // the unsupported-colour warning was given
};
// The printers fill these buffers only while holding EnginePrintLock, since two threads would
// otherwise mix their texts.
PrintState state;

// Recursive because printers nest on one thread: printErrorDetail holds the lock while
// printWriteFailHints calls printNote, which takes it again.
std::recursive_mutex& printMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

bool hasLineFeed(const char* text) { return std::strchr(text, '\n') != nullptr; }

// A line feed anywhere in the text counts, so a message with one in the middle gets none at its
// end.
void appendNewLineIfNone(char* buffer) {
  if (!hasLineFeed(buffer)) appendFormat(buffer, kBufferSize + 1, "\n");
}

// Console output of a printer when no callback is installed.
void printToStderr(int color, const char* format, const char* text) {
  // Removes the status line first, otherwise the message would be written over it and leave its
  // tail visible.
  consoleStatus.clear();
  setTextColor(color);
  // The format comes from the caller and must hold exactly one %s.
  std::fprintf(stderr, format, text);
  std::fflush(stderr);
  setTextColor(-1);
}

}  // namespace

EnginePrintLock::EnginePrintLock() { printMutex().lock(); }
EnginePrintLock::~EnginePrintLock() { printMutex().unlock(); }

int printError(const char* format, ...) {
  if (currentToolOptions.muteErrors) return 0;
  EnginePrintLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.errorBuffer, sizeof state.errorBuffer, format, args);
  va_end(args);

  // chainGuard covers errors raised inside addLine: such an error skips this branch and goes to
  // the callback or stderr instead of back into the chain without end.
  if (currentToolOptions.errorsToText && !state.chainGuard) {
    state.chainGuard = true;
    char line[kBufferSize + 1];
    copyString(line, state.errorBuffer, sizeof line);
    removeLineEnd(line);
    // The 16 extra bytes hold "error: ", the line feed and the terminator, 9 in all.
    char text[kBufferSize + 16];
    std::snprintf(text, sizeof text, "error: %s\n", line);
    char attributes[kBufferSize + 16];
    size_t n = std::strlen(text);
    // The chain takes one attribute letter per character; 'e' marks the whole line as error text.
    std::memset(attributes, 'e', n);
    attributes[n] = '\0';
    (void)chainOutput.addLine(text, attributes, 1);
    state.chainGuard = false;
    return 0;
  }

  if (engine.MessageCallback) {
    // Callbacks get the text without line end or "error: " prefix; the first argument gives the
    // kind: 1 error, 2 warning, 3 note.
    removeLineEnd(state.errorBuffer);
    engine.MessageCallback(1, state.errorBuffer);
  } else {
    appendNewLineIfNone(state.errorBuffer);
    printToStderr(colorSettings.error, "error: %s", state.errorBuffer);
  }
  state.errorSeen = true;
  // The lock is still held here, so printers on other threads wait until the user has pressed
  // ENTER.
  afterErrorPause();
  return 0;
}

int printWarning(const char* format, ...) {
  if (currentToolOptions.muteWarnings) return 0;
  EnginePrintLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.errorBuffer, sizeof state.errorBuffer, format, args);
  va_end(args);
  // A message can start with "[nopre] " to appear without "warn : "; the 8 characters of the mark
  // are skipped.
  bool noPrefix = strBegins(state.errorBuffer, "[nopre] ");
  char* text = noPrefix ? state.errorBuffer + 8 : state.errorBuffer;
  if (engine.MessageCallback) {
    removeLineEnd(text);
    engine.MessageCallback(2, text);
  } else {
    appendNewLineIfNone(state.errorBuffer);
    printToStderr(colorSettings.warning, noPrefix ? "%s" : "warn : %s", text);
  }
  return 0;
}

// No line feed is added for the console, so the caller's text has to bring its own.
int printNote(const char* format, ...) {
  if (currentToolOptions.muteNotes) return 0;
  EnginePrintLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.noteBuffer, sizeof state.noteBuffer, format, args);
  va_end(args);
  if (engine.MessageCallback) {
    removeLineEnd(state.noteBuffer);
    engine.MessageCallback(3, state.noteBuffer);
  } else {
    bool noPrefix = strBegins(state.noteBuffer, "[nopre] ");
    printToStderr(colorSettings.time, noPrefix ? "%s" : "note : %s",
                  noPrefix ? state.noteBuffer + 8 : state.noteBuffer);
  }
  return 0;
}

// Writes to stderr even when a callback or the error chain is active. operation names the failed
// call and selects the hints, for example "fwrite" for those about a full volume.
int printErrorDetail(const char* operation, const char* format, ...) {
  if (currentToolOptions.muteErrors) return 0;
  EnginePrintLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.errorBuffer, sizeof state.errorBuffer, format, args);
  va_end(args);
  appendNewLineIfNone(state.errorBuffer);
  printToStderr(colorSettings.error, "error: %s", state.errorBuffer);
  state.errorSeen = true;
  if (engine.extendedErrors) printWriteFailHints(operation);
  afterErrorPause();
  return 0;
}

void printWriteFailHints(const char* operation) {
  // Both codes are read before anything else, because printNote and FormatMessageA may replace
  // them.
  int cError = errno;
  DWORD systemError = GetLastError();
  if (operation && std::strcmp(operation, "fwrite") == 0) {
    printNote("the target volume may have no space left on the device.\n");
    printNote("if the target is a network drive, a file size limit may apply.\n");
  }
  char systemText[256] = "";
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     systemError, 0, systemText, sizeof systemText, nullptr) == 0) {
    systemText[0] = '\0';
  }
  removeLineEnd(systemText);
  setTextColor(colorSettings.warning);
  std::printf("cerno: %d,%s\n", cError, std::strerror(cError));
  std::printf("werno: %u,%s\n", static_cast<unsigned>(systemError), systemText);
  setTextColor(-1);
}

// Reports the message and then explains a name that would be hard to read on screen. A message
// starting with "[warn] " becomes a warning, any other an error; a null fileName gets the message
// only.
int warnFileName(const char* fileName, const char* format, ...) {
  char buffer[kBufferSize + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (strBegins(buffer, "[warn] ")) {
    printWarning("%s", buffer + 7);
  } else {
    printError("%s", buffer);
  }
  if (!fileName) return 0;
  bool lineEnd = std::strpbrk(fileName, "\r\n") != nullptr;
  bool control = false;
  // Read as unsigned, because bytes from 128 up could be negative as plain char and would pass for
  // control characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(fileName); *p; ++p) {
    if (*p < 32) control = true;
  }
  // Comes first because CR and LF are below 32 too and would otherwise get the general hint.
  if (lineEnd) {
    printNote("filename contains CR or LF line end characters:\n");
    printNote("  %s\n", dataAsTrace(fileName, -1));
    printNote("  use echo -pure or +xed \"/[eol]//\" in previous commands.\n");
  } else if (control) {
    printNote("filename contains invalid characters. look for {nn} codes in the following dump:\n");
    printNote("  %s\n", dataAsTrace(fileName, -1));
  }
  return 0;
}

int printUnexpectedParam(const char* command, const char* parameter) {
  return printError("unexpected parameter \"%s\". (zmt %s)\n", parameter, command);
}

int printChainConflict(const char* command, const char* parameter) {
  (void)command;
  printError("conflicting input from previous command and parameter: %s", parameter);
  printNote("use \"+then %s\" to ignore command chain input text.\n", parameter);
  return 0;
}

const char* lastErrorText() { return state.errorSeen ? state.errorBuffer : ""; }

// Copies under the lock, whereas the pointer from lastErrorText leads into the shared buffer and
// changes with the next message.
void copyLastErrorText(char* target, int size) {
  EnginePrintLock lock;
  copyString(target, lastErrorText(), size);
}

// A negative code means the calling thread's last system error. The result has the form "5,text",
// is cut to 90 characters and is overwritten by the thread's next call; it is empty if the system
// has no text for the code.
const char* systemErrorText(int code) {
  thread_local char text[91];
  DWORD error = code < 0 ? GetLastError() : static_cast<DWORD>(code);
  char message[512];
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     0, message, sizeof message, nullptr) == 0) {
    text[0] = '\0';
    return text;
  }
  removeLineEnd(message);
  std::snprintf(text, sizeof text, "%d,%s", static_cast<int>(error), message);
  return text;
}

int printMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  return 0;
}

namespace {
// Stand-ins in the tag table for the engine's special characters.
constexpr char kNegationCode = 1;
constexpr char kPlaceholderCode = 2;
constexpr char kWildcardCode = 3;

enum class TagAction : char {
  kAttribute,      // the current attribute becomes value
  kLineAttribute,  // value until the next line feed
  kLiteral,        // value is copied as a character
  kColorName,      // attribute = the letter after "[" as written; matched in any case
  kSet,            // the three characters "set"
  kRemove,         // the tag is dropped
  kNoMoreTags,     // everything after it is copied unchanged
  kHelp,           // colour output on when allowed for help
};

struct TagRule {
  const char* tag;
  TagAction action;
  char value;
};

// Tested in this order at every position.
const TagRule kTagRules[] = {
    {"<nocol>", TagAction::kNoMoreTags, 0}, {"\\<", TagAction::kLiteral, '<'},
    {"<help>", TagAction::kHelp, 0},        {"<file>", TagAction::kAttribute, 'f'},
    {"<head>", TagAction::kAttribute, 'h'}, {"<prefix>", TagAction::kAttribute, 'p'},
    {"<examp>", TagAction::kAttribute, 'x'}, {"$$", TagAction::kLiteral, '$'},
    {"$", TagAction::kLineAttribute, 'h'},  {"##", TagAction::kLiteral, '#'},
    {"\\*", TagAction::kLiteral, '*'},     {"\\\x03", TagAction::kLiteral, kWildcardCode},
    {"#", TagAction::kLineAttribute, 'x'},  {"<hit>", TagAction::kAttribute, 'i'},
    {"<rep>", TagAction::kAttribute, 'a'},  {"<err>", TagAction::kAttribute, 'e'},
    {"<warn>", TagAction::kAttribute, 'w'}, {"<time>", TagAction::kAttribute, 't'},
    {"<def>", TagAction::kAttribute, ' '},  {"[[", TagAction::kLiteral, '['},
    {"]]", TagAction::kLiteral, ']'},       {"[red]", TagAction::kColorName, 0},
    {"[green]", TagAction::kColorName, 0},  {"[blue]", TagAction::kColorName, 0},
    {"[yellow]", TagAction::kColorName, 0}, {"[cyan]", TagAction::kColorName, 0},
    {"[magenta]", TagAction::kColorName, 0}, {"[def]", TagAction::kAttribute, ' '},
    {"[CR]", TagAction::kLiteral, '\r'},    {"[LF]", TagAction::kLiteral, '\n'},
    {"<not>", TagAction::kLiteral, kNegationCode}, {"<run>", TagAction::kLiteral, kPlaceholderCode},
    {"<wild>", TagAction::kLiteral, kWildcardCode}, {"<sla>", TagAction::kLiteral, '\\'},
    {"<exp>", TagAction::kSet, 0},          {"<nofo>", TagAction::kRemove, 0},
};

// Resolving at the time of use lets the tag table stay constant while the special characters are
// run-time values.
char resolveSpecial(char c) {
  switch (c) {
    case kNegationCode: return specialChars.negation;
    case kPlaceholderCode: return specialChars.placeholder;
    case kWildcardCode: return specialChars.wildcard;
    default: return c;
  }
}

// The length of the tag when it stands at p, else 0.
int matchTag(const char* p, const TagRule& rule) {
  int n = 0;
  for (const char* t = rule.tag; *t; ++t, ++n) {
    char want = resolveSpecial(*t);
    char have = p[n];
    if (!have) return 0;
    if (rule.action == TagAction::kColorName) {
      // Colour names match in any case, so that convertPrintTags can take the case of the first
      // letter as a choice of its own.
      if (lowerChar(static_cast<unsigned char>(have)) != lowerChar(static_cast<unsigned char>(want))) return 0;
    } else if (have != want) {
      return 0;
    }
  }
  return n;
}
}  // namespace

void convertPrintTags(const char* input, char* text, char* attributes, int room) {
  const char* p = input;
  int n = 0;
  char current = ' ';
  bool lineTag = false;  // a "$" or "#" line is open
  bool noTags = false;
  auto emit = [&](char c) {
    if (n < room) {
      text[n] = c;
      attributes[n] = current;
      ++n;
    }
  };
  while (*p && n < room) {
    const TagRule* rule = nullptr;
    int length = 0;
    if (!noTags) {
      // The first match wins, so longer tags stand before their own beginnings: "$$" gives a
      // dollar sign only because it is tested before "$", which would colour the line.
      for (const TagRule& r : kTagRules) {
        length = matchTag(p, r);
        if (length) {
          rule = &r;
          break;
        }
      }
    }
    if (!rule) {
      // The line attribute ends before the line feed is stored, so the line feed itself carries
      // the default attribute.
      if (*p == '\n' && lineTag) {
        current = ' ';
        lineTag = false;
      }
      emit(*p++);
      continue;
    }
    switch (rule->action) {
      case TagAction::kAttribute: current = rule->value; break;
      case TagAction::kLineAttribute:
        current = rule->value;
        lineTag = true;
        break;
      case TagAction::kLiteral: emit(resolveSpecial(rule->value)); break;
      // Keeps the letter as written: "[red]" gives 'r' and "[Red]" gives 'R', which colorOfLetter
      // maps to the bright and the bold setting.
      case TagAction::kColorName: current = p[1]; break;
      case TagAction::kSet:
        emit('s');
        emit('e');
        emit('t');
        break;
      case TagAction::kRemove: break;
      case TagAction::kNoMoreTags: noTags = true; break;
      case TagAction::kHelp:
        if (currentToolOptions.colorsAuto) currentToolOptions.colors = 1;
        break;
    }
    p += length;
  }
  text[n] = '\0';
  attributes[n] = '\0';
}

// Converted text goes to one place only: the command chain if it waits for text, else the example
// collector if active, else the console. With rawHelp the tags are printed as they stand.
int printx(const char* format, ...) {
  EnginePrintLock lock;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.noteBuffer, sizeof state.noteBuffer, format, args);
  va_end(args);
  if (engine.rawHelp) {
    printMessage("%s", state.noteBuffer);
    return 0;
  }
  convertPrintTags(state.noteBuffer, state.tagText, state.tagAttributes, kBufferSize);
  if (chainOutput.nextGetsText) {
    (void)chainOutput.addLine(state.tagText, state.tagAttributes, 0);
  } else if (helpExamples.active) {
    // The collector needs the unconverted text as well, since the "#" that marks examples is gone
    // after conversion.
    collectHelpExamples(state.noteBuffer, state.tagText);
  } else {
    printColorText(state.tagText, state.tagAttributes, false);
  }
  return 0;
}

void printColorText(const char* text, const char* attributes, bool newLine) {
  size_t length = std::strlen(text);
  // Without an attribute for every character the runs below would read past the end, so the text
  // is printed uncoloured.
  if (std::strlen(attributes) < length) {
    printPaged("%s%s", text, newLine ? "\n" : "");
    return;
  }
  size_t i = 0;
  while (i < length) {
    // Finds the end of the run with equal attributes; the attributes "fffff   " make two runs and
    // so only two colour changes.
    size_t j = i + 1;
    while (j < length && attributes[j] == attributes[i]) ++j;
    setTextColor(colorOfLetter(attributes[i]));
    if (engine.htmlMode) {
      printHtmlEscaped(text + i, static_cast<int>(j - i));
    } else {
      printPaged("%.*s", static_cast<int>(j - i), text + i);
    }
    i = j;
  }
  setTextColor(-1);
  if (newLine) printPaged("\n");
}

// Colours are sums of bits: 2 red, 4 green, 8 blue, and 1 for intensity. Yellow is 2 + 4 = 6, and
// with bright at 1 it becomes 7. Lower-case letters add bright, upper-case ones bold; -1 stands
// for the default colour.
int colorOfLetter(char letter) {
  const ColorSettings& c = colorSettings;
  switch (letter) {
    case 'r': return 2 + c.bright;
    case 'R': return 2 + c.bold;
    case 'g': return 4 + c.bright;
    case 'G': return 4 + c.bold;
    case 'b': return 8 + c.bright;
    case 'B': return 8 + c.bold;
    case 'y': return 6 + c.bright;
    case 'Y': return 6 + c.bold;
    case 'c': return 12 + c.bright;
    case 'C': return 12 + c.bold;
    case 'm': return 10 + c.bright;
    case 'M': return 10 + c.bold;
    case 'v': return 14 + c.bright;
    case 'V': return 14 + c.bold;
    case 'h': return c.head;
    case 'x': return c.example;
    case 'f': return c.file;
    case 'l': return c.link;
    case 'i': return c.hit;
    case 'a': return c.replacement;
    case 'e': return c.error;
    case 'w': return c.warning;
    case 'p': return c.prefix;
    case 't': return c.time;
    default: return -1;
  }
}

char colorLetterOfName(const char* name, char fallback) {
  static const char* const kFirstLetterNames[] = {"red", "green", "blue", "yellow", "cyan", "magenta"};
  for (const char* n : kFirstLetterNames) {
    // Returns the letter in the caller's own case, so "Red" selects the bold form.
    if (equalsNocase(name, n)) return name[0];
  }
  if (equalsNocase(name, "def") || equalsNocase(name, "default")) return ' ';
  if (equalsNocase(name, "white")) return name[0] == 'W' ? 'V' : 'v';
  struct Role {
    const char* name;
    char letter;
  };
  static const Role kRoles[] = {{"err", 'e'},  {"warn", 'w'}, {"head", 'h'}, {"examp", 'x'}, {"file", 'f'},
                                {"hit", 'i'},  {"rep", 'a'},  {"pre", 'p'},  {"time", 't'}};
  for (const Role& r : kRoles) {
    if (equalsNocase(name, r.name)) return r.letter;
  }
  EnginePrintLock lock;
  // Only the first unknown name is reported until resetEnginePrintState; later ones quietly get
  // the fallback.
  if (!state.colorNameWarned) {
    state.colorNameWarned = true;
    printWarning("unsupported color name: %s (try \"zmt help color\")\n", name);
  }
  return fallback;
}

// Finds its words anywhere in the text and applies them in a fixed order, whatever their order in
// it: theme, then bold, then single items. "hit:3,theme:black" therefore ends with hit at 3,
// although the theme sets 11.
void parseColorConfig(const char* text) {
  ColorSettings& c = colorSettings;
  if (strBegins(text, "off")) {
    for (ToolOptions* o : {&globalToolOptions, &currentToolOptions}) {
      o->colors = 0;
      o->colorsAuto = 0;
    }
  } else if (strBegins(text, "on")) {
    globalToolOptions.colors = currentToolOptions.colors = 1;
  }
  bool found = false;
  auto has = [&](const char* word) { return std::strstr(text, word) != nullptr; };
  if (has("bright")) {
    c.bright = 1;
    found = true;
  }
  if (has("dark")) {
    c.bold = 0;
    found = true;
  }
  if (has("theme:black")) {
    c.bright = 1;
    c.example = 7;
    c.head = 5;
    c.file = 5;
    c.hit = 11;
    c.replacement = 7;
    c.link = 13;
    c.warning = 7;
    found = true;
  }
  if (has("theme:white")) {
    c.head = 4;
    c.example = 11;
    c.file = 4;
    c.hit = 11;
    c.replacement = 3;
    c.link = 12;
    c.error = 3;
    c.warning = 11;
    c.prefix = 8;
    c.time = 8;
    c.traceInclude = 12;
    c.traceExclude = 11;
    found = true;
  }
  if (has(",nobold")) {
    c.bright = c.bold = 0;
    found = true;
  } else if (has(",bold")) {
    c.bright = c.bold = 1;
    found = true;
  }
  struct Item {
    const char* key;
    int* value;
  };
  const Item items[] = {{"head:", &c.head},     {"examp:", &c.example},  {"file:", &c.file},
                        {"link:", &c.link},     {"hit:", &c.hit},        {"rep:", &c.replacement},
                        {"err:", &c.error},     {"warn:", &c.warning},   {"pre:", &c.prefix},
                        {"time:", &c.time},     {"traceinc:", &c.traceInclude},
                        {"traceexc:", &c.traceExclude}};
  for (const Item& item : items) {
    const char* p = std::strstr(text, item.key);
    if (p) {
      *item.value = std::atoi(p + std::strlen(item.key));
      found = true;
    }
  }
  // Naming a theme, a brightness or an item switches colours on, so no separate "on" is needed.
  if (found) globalToolOptions.colors = currentToolOptions.colors = 1;
}

void setTextColor(int color) {
  // Repeated requests cost nothing, which matters because every run and message sets its colour
  // and resets it.
  if (color == state.lastColor) return;
  state.lastColor = color;
  if (engine.htmlMode) {
    // The font tag was opened after the bold tag, so it is closed first to keep the nesting
    // correct.
    if (state.fontOpen) {
      std::fputs("</font>", stdout);
      state.fontOpen = false;
    }
    if (state.boldOpen) {
      std::fputs("</b>", stdout);
      state.boldOpen = false;
    }
    if (color == -1) return;
    state.fontOpen = true;
    if (color == 1 || (color & 16)) {
      std::fputs("<b>", stdout);
      state.boldOpen = true;
    }
    // The intensity bit picks the strength of each part: 7 (red, green, intensity) gives FFFF00, 6
    // gives 999900.
    unsigned component = (color & 1) ? 0xFF : 0x99;
    unsigned rgb = ((color & 2) ? component << 16 : 0) | ((color & 4) ? component << 8 : 0) |
                   ((color & 8) ? component : 0);
    std::printf("<font color=\"%06X\">", rgb);
    return;
  }
  if (!currentToolOptions.colors || !engine.consolePresent || !engine.consoleOutput) return;
  // A console attribute applies to text written after it is set, so buffered text has to go out
  // first to keep its old colour.
  std::fflush(stdout);
  std::fflush(stderr);
  WORD attributes;
  if (color == -1) {
    attributes = engine.consoleAttributes;
  } else {
    if (color == 0) color = 14;
    // Keeps the background bits the console had at the start and replaces only the foreground.
    attributes = static_cast<WORD>(engine.consoleAttributes & 0xF0);
    if (color & 1) attributes |= FOREGROUND_INTENSITY;
    if (color & 2) attributes |= FOREGROUND_RED;
    if (color & 4) attributes |= FOREGROUND_GREEN;
    if (color & 8) attributes |= FOREGROUND_BLUE;
  }
  SetConsoleTextAttribute(static_cast<HANDLE>(engine.consoleOutput), attributes);
}

void printHtmlEscaped(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    switch (text[i]) {
      case '&': std::fputs("&amp;", stdout); break;
      case '<': std::fputs("&lt;", stdout); break;
      case '>': std::fputs("&gt;", stdout); break;
      default: std::fputc(text[i], stdout); break;
    }
  }
}

// Colours help text by its indentation: no leading blanks makes a heading in the file colour, one
// to three an example or a sub-heading, more than three plain text. The pieces go through printx,
// so tags inside the text work too. Text beyond 100,000 characters is cut.
int printHelpText(const char* format, ...) {
  constexpr int kHelpLimit = 100000;
  char* text = static_cast<char*>(std::malloc(kHelpLimit + 1));
  if (!text) return 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, kHelpLimit + 1, format, args);
  va_end(args);
  const char* indent = "   ";
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
    int blanks = 0;
    while (blanks < length && line[blanks] == ' ') ++blanks;
    if (blanks == 0) {
      printx("%s<file>%.*s<def>\n", indent, length, line);
    } else if (blanks == length) {
      printx("\n");
    } else if (blanks > 3) {
      printx("%s%.*s\n", indent, length, line);
    } else {
      const char* dash = nullptr;
      // Looks for the first "- ", which separates an example from its description.
      for (int i = blanks; i + 1 < length; ++i) {
        if (line[i] == '-' && line[i + 1] == ' ') {
          dash = line + i;
          break;
        }
      }
      if (dash) {
        // Moves back over the blanks before the dash so they are not coloured: "  zmt dir - list"
        // gives the example "zmt dir" of 7 characters and the rest " - list".
        const char* split = dash;
        while (split > line + blanks && split[-1] == ' ') --split;
        int exampleLength = static_cast<int>(split - (line + blanks));
        printx("%s   #%.*s<def>%.*s\n", indent, exampleLength, line + blanks,
               static_cast<int>(line + length - split), split);
      } else {
        printx("%s$%.*s<def>\n", indent, length - blanks, line + blanks);
      }
    }
    line = end ? end + 1 : line + length;
  }
  std::free(text);
  return 0;
}

// Only forgets the recorded state: open HTML tags are not closed and the console colour is not
// changed.
void resetEnginePrintState() {
  EnginePrintLock lock;
  state.errorSeen = false;
  state.chainGuard = false;
  state.errorBuffer[0] = '\0';
  state.lastColor = -1;
  state.fontOpen = state.boldOpen = false;
  state.colorNameWarned = false;
}
