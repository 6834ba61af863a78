// base/ConsoleStatus.cpp - console status line, pager, pause after errors, chunked transfers.
#include "base/ConsoleStatus.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/Clock.h"
#include "base/CodePageMap.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/PlatformSeams.h"
#include "base/StringPipe.h"
#include "base/Strings.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"

// Keeps a one-line status at the console that is overwritten in place, and also holds the pager,
// the pause after errors, chunked file transfers and the help example collector. The setters store
// the parts of the line, and draw() joins them, prints them with a closing carriage return and
// records the length in printedLength_. The next draw or erase() relies on that length to blank
// out what is left over. transferChunks feeds setProgress between chunks, while printPaged counts
// lines in engine.pagerLines and calls morePrompt when a page is full.
ConsoleStatus consoleStatus;
HelpExampleCollector helpExamples;

namespace {
// Stop requests and progress are handled between calls, so this bounds how long one call can go on
// without either. A transfer of 25,000,000 bytes takes pieces of 10, 10 and 5 million.
constexpr int64_t kChunk = 10000000;
constexpr int kRedrawMs = 500;

bool statusOff() { return currentToolOptions.quiet != 0 || currentToolOptions.noProgress != 0; }

// Console writes have no effect without a console.
void consoleWrite(const char* text) {
  if (!engine.consolePresent) return;
  std::fputs(text, stdout);
}
}  // namespace

// The widths equal setColumns(80): 80 - 3 = 77 and 80 - 23 = 57. lastDraw_ starts at the current
// time, so redrawIfDue stays silent for the first 500 ms.
ConsoleStatus::ConsoleStatus()
    : width_(77), nameWidth_(57), infoLength_(0), lastDraw_(getTickMs()), infoAlways_(true),
      extraWidth_(0), drawCount_(0), printedLength_(0) {
  action_[0] = name_[0] = info_[0] = percent_[0] = message_[0] = line_[0] = '\0';
}

void ConsoleStatus::setColumns(int columns) {
  width_ = columns - 3;
  nameWidth_ = columns - 23;
}

// Gives the info text its columns at the expense of the name, but only while the name keeps more
// than 30. With width_ 77, a length of 30 leaves 77 - 30 - 10 = 37 for the name; a length of 37 or
// more leaves nameWidth_ as it was.
void ConsoleStatus::reserveInfo(int length) {
  infoLength_ = length;
  if (length + 40 < width_) nameWidth_ = width_ - length - 10;
}

// Grows the reserved room but does not shrink it, so the columns stay put when a shorter info text
// follows a longer one.
void ConsoleStatus::fitInfo() {
  int length = static_cast<int>(std::strlen(info_));
  if (length > infoLength_) reserveInfo(length);
}

// Splits the line about evenly and lets long names push the info text out. With width_ 77, info
// gets (77 - 10) / 2 = 33 columns and the name 34; draw() adds the 33 back when a name does not
// fit.
void ConsoleStatus::setWidths() {
  infoLength_ = extraWidth_ = (width_ - 10) / 2;
  nameWidth_ = width_ - infoLength_ - 10;
  infoAlways_ = false;
}

// The flag bits are: 1 empties the percentage, 2 keeps the old info when info is null, 4 stores
// without drawing, and 0x10 restarts the redraw timer. A null action or name is stored as empty
// text, and an empty name makes draw() show nothing.
void ConsoleStatus::setStatus(const char* action, const char* name, const char* info, int flags) {
  copyString(action_, action ? action : "", kText);
  copyString(name_, name ? name : "", kText);
  if (flags & 1) percent_[0] = '\0';
  // The info text "00" is a signal and is not shown: it puts dots in place of the percentage.
  if (info && std::strcmp(info, "00") == 0) {
    copyString(percent_, "... ", sizeof percent_);
    info_[0] = '\0';
  } else if (info) {
    copyString(info_, info, kText);
  } else if (!(flags & 2)) {
    info_[0] = '\0';
  }
  fitInfo();
  // Must come before redrawIfDue, which then finds too little time passed and leaves the screen
  // alone.
  if (flags & 0x10) lastDraw_ = getTickMs();
  if (flags & 4) return;
  redrawIfDue();
}

void ConsoleStatus::setStatusParts(const char* action, const char* name, int64_t total,
                                   int64_t done, const char* unit) {
  copyString(action_, action ? action : "", kText);
  copyString(name_, name ? name : "", kText);
  info_[0] = '\0';
  setProgress(total, done, unit, false);
}

// Stores the percentage as text and redraws if due. 50 of 200 gives "25% ", or "025% " in the long
// form. 1 of 200 rounds down to 0 and shows dots, and values above 100 are shown as 100. A total
// of zero or less becomes 1 to avoid a division by zero.
void ConsoleStatus::setProgress(int64_t total, int64_t done, const char* unit, bool longForm) {
  (void)unit;
  if (total <= 0) total = 1;
  int64_t percent = done * 100 / total;
  if (percent >= 1 && percent <= 100) {
    std::snprintf(percent_, sizeof percent_, longForm ? "%03d%% " : "%02d%% ", static_cast<int>(percent));
  } else if (percent > 100) {
    copyString(percent_, "100% ", sizeof percent_);
  } else {
    copyString(percent_, longForm ? ".... " : "... ", sizeof percent_);
  }
  if (engine.debugProgress && (percent < 1 || percent > 100)) {
    printMessage("[progress: cur=%d max=%d perc=%d]\n", static_cast<int>(done),
                 static_cast<int>(total), static_cast<int>(percent));
  }
  redrawIfDue();
}

void ConsoleStatus::redrawIfDue() {
  if (!engine.consolePresent || statusOff()) return;
  if (getTickMs() - lastDraw_ < kRedrawMs) return;
  draw();
}

// Unlike setStatus alone, this draws without waiting for the timer, unless flag 0x20 is set.
void ConsoleStatus::show(const char* action, const char* name, const char* info, int flags) {
  setStatus(action, name, info, flags);
  if (!(flags & 0x20)) redraw();
}

void ConsoleStatus::redraw() {
  if (statusOff()) return;
  draw();
}

// Ends the status line. Flag 2 replaces it with the bare name as normal paged output; otherwise
// the line is drawn a last time and left standing by a line feed. printedLength_ goes back to 0
// because the cursor is now on a new line with nothing to blank out.
void ConsoleStatus::finish(int flags) {
  if (statusOff()) return;
  if (flags & 2) {
    erase();
    printPaged("%s\n", name_);
  } else {
    // A single blank counts as a percentage that is present but empty: draw() prints neither a
    // number nor the alternating dot.
    if (flags & 4) copyString(percent_, " ", sizeof percent_);
    draw();
    consoleWrite("\n");
  }
  printedLength_ = 0;
}

void ConsoleStatus::printLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message_, sizeof message_, format, args);
  va_end(args);
  erase();
  printPaged("%s", message_);
}

// Only stores the text and widens its room; it appears with the next draw.
void ConsoleStatus::setInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(info_, kText, format, args);
  va_end(args);
  fitInfo();
}

void ConsoleStatus::clear() {
  erase();
  action_[0] = name_[0] = info_[0] = percent_[0] = '\0';
}

// Overwrites the line with blanks and returns to its start. This works because draw() leaves the
// cursor in the first column.
void ConsoleStatus::erase() {
  if (printedLength_ < 1 || printedLength_ > 395) return;
  if (engine.consolePresent) {
    std::printf("%*s\r", printedLength_, "");
    std::fflush(stdout);
  }
  printedLength_ = 0;
}

void ConsoleStatus::draw() {
  if (statusOff()) return;
  if (!name_[0]) {
    if (printedLength_ > 0) erase();
    return;
  }
  // A percentage such as "25% " takes four characters in the head, the alternating dot and its
  // blank only two, so the name gains the other two.
  int room = nameWidth_ + (percent_[0] ? 0 : 2);
  int nameLength = static_cast<int>(std::strlen(name_));
  bool showInfo = true;
  if (nameLength > room && !infoAlways_) {
    room += extraWidth_;
    showInfo = false;
  }
  // The shortened form needs three dots and at least one character of the name, so room - 3 below
  // must not drop under 1.
  if (room < 4) room = 4;
  char shownName[sizeof line_];
  if (nameLength > room) {
    // Keeps the end of a long name. With room 10 and a name of 25 characters, the dots are
    // followed by its last 7.
    std::snprintf(shownName, sizeof shownName, "...%s", name_ + nameLength - (room - 3));
  } else {
    // Padding to the full room makes the info text start at the same column for short names too.
    std::snprintf(shownName, sizeof shownName, "%-*.*s", room, room, name_);
  }
  ++drawCount_;

  // The composed line without colours, kept for readers; the console gets it in colour.
  char head[64] = "";
  if (action_[0]) {
    // The action is cut to 5 characters, and trailing blanks are dropped down to a width of 3, so
    // "copy " takes 4.
    int actionWidth = static_cast<int>(std::strlen(action_));
    if (actionWidth > 5) actionWidth = 5;
    while (actionWidth > 3 && action_[actionWidth - 1] == ' ') --actionWidth;
    if (percent_[0]) {
      const char* shown = std::strcmp(percent_, " ") == 0 ? "" : percent_;
      std::snprintf(head, sizeof head, "%-*.*s %s", actionWidth, actionWidth, action_, shown);
    } else {
      // The dot shows on odd draws and a blank on even ones, a sign of life when no percentage is
      // known.
      std::snprintf(head, sizeof head, "%-*.*s %c ", actionWidth, actionWidth, action_,
                    (drawCount_ & 1) ? '.' : ' ');
    }
  }
  const char* info = (showInfo && info_[0]) ? info_ : "";
  std::snprintf(line_, sizeof line_, "%s%s %s", head, shownName, info);
  int printed = static_cast<int>(std::strlen(line_));

  if (engine.consolePresent) {
    setTextColor(colorSettings.head);
    std::fputs(head, stdout);
    setTextColor(-1);
    std::printf("%s ", shownName);
    if (info[0]) {
      setTextColor(colorSettings.time);
      std::fputs(info, stdout);
      setTextColor(-1);
    }
    // Covers the tail of a longer previous line: after 60 characters, a line of 52 is followed by
    // 8 blanks.
    if (printed < printedLength_) std::printf("%*s", printedLength_ - printed, "");
    std::fputs("\r", stdout);
    std::fflush(stdout);
  }
  printedLength_ = printed;
  lastDraw_ = getTickMs();
}

// Settings from the environment are read first and win over what the console reports: a width from
// ZMT_CONFIG sets consoleWidthKnown, and ZMT_COLORS prevents the choice of a theme by background.
void initConsole() {
  const char* config = std::getenv("ZMT_CONFIG");
  if (config) {
    const char* p = std::strstr(config, "columns:");
    if (p) {
      // Skips the 8 characters of "columns:"; atoi stops at the first character that is not a
      // digit. Widths under 40 are ignored.
      int columns = std::atoi(p + 8);
      if (columns >= 40) {
        engine.consoleWidth = columns;
        engine.consoleWidthKnown = true;
      }
    }
  }
  const char* colors = std::getenv("ZMT_COLORS");
  if (colors) parseColorConfig(colors);

  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  // The query fails when standard output goes to a file or pipe, and colours are then switched off
  // in both option sets.
  if (output != INVALID_HANDLE_VALUE && output && GetConsoleScreenBufferInfo(output, &info)) {
    engine.consolePresent = true;
    engine.consoleOutput = output;
    engine.cursorAtTopLeft = info.dwCursorPosition.X == 0 && info.dwCursorPosition.Y == 0;
    engine.consoleAttributes = info.wAttributes;
    // Both window edges are inclusive, hence the + 1: columns 0 to 119 make 120.
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (!engine.consoleWidthKnown && columns >= 60) {
      engine.consoleWidth = columns;
      engine.consoleWidthKnown = true;
    }
    if (engine.consoleHeight == 0 && rows > 9) engine.consoleHeight = rows;
    if (!colors) {
      WORD background = info.wAttributes & (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE);
      if (background == 0) {
        parseColorConfig("theme:black");
      } else if (background == (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE)) {
        parseColorConfig("theme:white");
      }
    }
    if (currentToolOptions.colors) SetConsoleCtrlHandler(onConsoleBreak, TRUE);
  } else {
    for (ToolOptions* o : {&globalToolOptions, &currentToolOptions}) {
      o->colors = 0;
      o->colorsAuto = 0;
    }
  }
}

// Without a known console width, the columns are estimated from the desktop at ten pixels each,
// with a minimum of 80: 1920 pixels give 192 - 2 = 190, and 640 give 80 - 2 = 78.
int getOutputColumns() {
  if (engine.consoleWidthKnown) {
    int columns = engine.consoleWidth - 2;
    if (currentToolOptions.verbose >= 2) printMessage("ConsoleColumns=%d\n", columns);
    return columns;
  }
  int desktop = GetSystemMetrics(SM_CXSCREEN);
  if (desktop <= 0) return 78;
  int calculated = desktop / 10;
  int used = (calculated < 80 ? 80 : calculated) - 2;
  if (currentToolOptions.verbose >= 2) printMessage("wdesk %d col.calc %d used %d\n", desktop, calculated, used);
  return used;
}

namespace {
// One loop for all chunked transfers: at most kChunk bytes per call, stops on a stop request.
int64_t transferChunks(void* buffer, int64_t count, FILE* file, int64_t total, int64_t offset,
                       ZMTMD5* digest, bool writing) {
  char* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count && !engine.stopRequest.load()) {
    int64_t piece = count - done < kChunk ? count - done : kChunk;
    size_t moved = writing ? std::fwrite(bytes + done, 1, static_cast<size_t>(piece), file)
                           : std::fread(bytes + done, 1, static_cast<size_t>(piece), file);
    done += static_cast<int64_t>(moved);
    if (writing && static_cast<int64_t>(moved) < piece) return done;
    // A short read goes on with the rest; only a read of nothing, at the end of the file or on an
    // error, ends the loop.
    if (!writing && moved == 0) break;
    if (total > 0) consoleStatus.setProgress(total, offset + done, "bytes", false);
  }
  // The digest takes the whole moved part in one step after the loop, including what was read
  // before a stop request.
  if (done > 0 && digest) digest->update(buffer, done);
  return done;
}
}  // namespace

// offset is what was transferred before this call. With total 40,000,000 and offset 20,000,000, a
// finished piece of 10,000,000 shows 75%.
int64_t freadProgress(void* buffer, int64_t count, FILE* file, int64_t total, int64_t offset,
                      ZMTMD5* digest) {
  return transferChunks(buffer, count, file, total, offset, digest, false);
}

int64_t fwriteProgress(const void* buffer, int64_t count, FILE* file, int64_t total,
                       int64_t offset, ZMTMD5* digest) {
  return transferChunks(const_cast<void*>(buffer), count, file, total, offset, digest, true);
}

// A total of 0 turns progress off. A result below count means end of file, an error or a stop
// request.
int64_t freadAll(void* buffer, int64_t count, FILE* file) {
  return transferChunks(buffer, count, file, 0, 0, nullptr, false);
}

int64_t fwriteAll(const void* buffer, int64_t count, FILE* file) {
  return transferChunks(const_cast<void*>(buffer), count, file, 0, 0, nullptr, true);
}

void afterErrorPause() {
  if (currentToolOptions.echoOnError) {
    if (engine.argCount > 0 && engine.args) {
      std::fputs("[cmd]: ", stderr);
      for (int i = 0; i < engine.argCount; ++i) std::fprintf(stderr, "%s ", engine.args[i]);
      std::fputs("\n", stderr);
    } else {
      std::fputs("cmd  : [none]\n", stdout);
    }
  }
  if (engine.waitOnError) {
    std::fputs("Press ENTER to continue.\n", stdout);
    std::fflush(stdout);
    int c;
    // Reads up to the line end so that other typed characters do not answer the next prompt; end
    // of input also ends the wait.
    do {
      c = std::getchar();
    } while (c != '\n' && c != EOF);
  }
}

void morePrompt() {
  if (currentToolOptions.pageLines <= 0) return;
  // Leaves one line for the prompt itself: with pageLines 25 it appears once 24 lines are counted.
  if (engine.pagerLines + 1 < currentToolOptions.pageLines) return;
  ++engine.pageNumber;
  setTextColor(colorSettings.time);
  std::printf("--- %03u [enter/c/x] ---\r", engine.pageNumber);
  std::fflush(stdout);
  int c = std::getchar();
  setTextColor(-1);
  engine.pagerLines = 0;
  if (c == 'c') {
    // Turns paging off from here on, as printPaged and this method both test for a value above 0.
    currentToolOptions.pageLines = 0;
  } else if (c == 'x' || c == 'q') {
    engine.stopRequest.store(1);
  }
}

void printPaged(const char* format, ...) {
  char buffer[4097];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (currentToolOptions.consoleConvert && (engine.consolePresent || currentToolOptions.forceConvert)) {
    codePageMaps.engineCodePageMap.ansiToOem(buffer);
  }
  std::fputs(buffer, stdout);
  std::fflush(stdout);
  if (currentToolOptions.pageLines > 0) {
    for (const char* p = buffer; *p; ++p) {
      if (*p == '\n') ++engine.pagerLines;
    }
    // Prompts only after a complete line, so that the prompt does not land in the middle of one
    // built from several calls.
    if (endsWithChar(buffer, '\n')) morePrompt();
  }
}

// Pipe entries are lines without their line feed, so one trailing line feed is removed. A null
// pipe sends the text to the console.
void printPagedToPipe(StringPipe* pipe, const char* format, ...) {
  char buffer[4097];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (!pipe) {
    printPaged("%s", buffer);
    return;
  }
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = '\0';
  (void)pipe->addEntry(buffer, "");
}

// Walks the tagged and the rendered text in step, line by line, because the tags show which lines
// are examples and the rendered text is what gets stored. If one text has fewer lines, it supplies
// empty ones.
void collectHelpExamples(const char* formatText, const char* renderedText) {
  const char* f = formatText;
  const char* r = renderedText;
  char formatLine[1001], renderedLine[1001];
  while (*f || *r) {
    const char* fe = std::strchr(f, '\n');
    const char* re = std::strchr(r, '\n');
    size_t fl = fe ? static_cast<size_t>(fe - f) : std::strlen(f);
    size_t rl = re ? static_cast<size_t>(re - r) : std::strlen(r);
    if (fl > 1000) {
      printMessage("help.overflow.1 %.60s\n", f);
      return;
    }
    if (rl > 1000) {
      printMessage("help.overflow.2 %.60s\n", r);
      return;
    }
    std::memcpy(formatLine, f, fl);
    formatLine[fl] = '\0';
    std::memcpy(renderedLine, r, rl);
    renderedLine[rl] = '\0';
    collectHelpExample(formatLine, renderedLine);
    f = fe ? fe + 1 : f + fl;
    r = re ? re + 1 : r + rl;
  }
}

// An example starts with "#zmt" after blanks. Later lines with "#" in the same column, or one
// further right, also count, so after "   #zmt" in column 3 a "#" in column 3 or 4 continues it.
void collectHelpExample(const char* formatLine, const char* renderedLine) {
  HelpExampleCollector& c = helpExamples;
  if (!c.active || c.done) return;
  const char* p = formatLine;
  while (*p == ' ') ++p;
  int column = static_cast<int>(p - formatLine);
  bool isExample = false;
  if (strBegins(p, "#zmt")) {
    c.exampleColumn = column;
    isExample = true;
  } else if (*p == '#' && c.exampleColumn >= 0 && (column == c.exampleColumn || column == c.exampleColumn + 1)) {
    isExample = true;
  }
  if (isExample) {
    const char* text = renderedLine;
    while (*text == ' ') ++text;
    int quotes = 0;
    for (const char* q = c.examples; *q; ++q) quotes += *q == '"';
    size_t used = std::strlen(c.examples);
    size_t needed = std::strlen(text) + (used ? 1 : 0);
    if (used + needed >= sizeof c.examples) {
      printMessage("example overflow: %s\n", text);
    } else {
      // An odd number of quotes so far means a quoted argument is still open, and a blank added
      // there would become part of it.
      if (used && quotes % 2 == 0) std::strcat(c.examples, " ");
      std::strcat(c.examples, text);
    }
  }
  size_t rl = std::strlen(renderedLine);
  // Tested after the line was collected, so an example that closes the search is still included.
  if (rl && renderedLine[rl - 1] == ']' && c.searchPattern[0] && std::strstr(renderedLine, c.searchPattern)) {
    c.done = true;
  }
}
