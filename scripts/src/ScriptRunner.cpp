// scripts/ScriptRunner.cpp - the script runner: indentation and joining of statement lines, the
// statement table and the report of a stopped script.
#include "scripts/ScriptRunner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/PlatformSeams.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/UserControl.h"
#include "controls/MessageBox.h"
#include "scripts/BusyGuard.h"
#include "scripts/UserControls.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

constexpr int kSleepNoticeMs = 5000;
constexpr int kSleepStepMs = 50;

enum class Outcome { kUnknown, kFailed, kDone };

// The key messages of the program's windows while a script sleeps. The thread handles no
// messages meanwhile, so its key state never changes: an Escape is found in the queue instead.
// The Escape press is taken away (it stopped the script and must not also close the view);
// every other key message is put back, in its order, when the wait ends.
class SleepKeys {
public:
  SleepKeys() = default;
  SleepKeys(const SleepKeys&) = delete;
  SleepKeys& operator=(const SleepKeys&) = delete;
  ~SleepKeys() {
    for (int i = 0; i < count_; ++i)
      PostMessageA(kept_[i].hwnd, kept_[i].message, kept_[i].wParam, kept_[i].lParam);
  }
  // True when Escape was pressed since the wait began.
  bool escapeTyped() {
    MSG message;
    while (count_ < kKept && PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return true;
      kept_[count_++] = message;
    }
    return false;
  }

private:
  static constexpr int kKept = 64;  // key messages put back at most; more wait in the queue
  MSG kept_[kKept] = {};
  int count_ = 0;
};

bool isWhite(char c) { return c == ' ' || c == '\t'; }

struct Selector {
  const char* word;
  int value;
};
constexpr Selector kSelectors[] = {{"own.", 0},   {"nearby.", 1}, {"right.", 1},
                                   {"left.", 2},  {"first.", 3},  {"second.", 4},
                                   {"third.", 5}, {"fourth.", 6}, {"fifth.", 7}};

// The selector written at the cursor, moved behind; 0 (own) when none is written, with
// *written false.
int takeSelector(const char** cursor, bool* written = nullptr) {
  if (written) *written = true;
  for (const Selector& s : kSelectors)
    if (consumePrefix(cursor, s.word)) return s.value;
  if (written) *written = false;
  return 0;
}

constexpr int kFirstViewSelector = 3;

struct Target {
  const char* name;
  int kind;
};
constexpr Target kTargets[] = {{"findmask", 0},  {"pathmask", 1}, {"filter", 17},
                               {"location", 18}, {"jumpmask", 21}, {"shift", 22},
                               {"tabsize", 23}};

struct NamedCommand {
  const char* name;
  int id;
};
constexpr NamedCommand kNamedCommands[] = {
    {"toggleFilterHighlight", 2171}, {"toggleFindHighlight", 2172}, {"dialogAddMark", 2070},
    {"toggleCaseSearch", 2176},      {"toggleFilterView", 2057},    {"toggleFileList", 2086},
    {"minimizeAll", 2087},           {"helpText", 2250}};

// The line from start to its line end, as "%.50s%s" shows it.
void logLine(const char* prefix, const char* start) {
  size_t length = std::strcspn(start, "\r\n");
  std::string line(start, length);
  logMessage("%s\"%.50s%s\"", prefix, line.c_str(), length > 50 ? "..." : "");
}

void indentationHint() { logMessage("[error] count spaces, and avoid TAB characters."); }

// One statement of a script, run by the view.
class Statement {
public:
  Statement(View* view, const char* text) : view_(view), text_(text) {}
  Outcome run();
  const char* extraError() const { return extra_; }
  bool otherSelector() const { return otherSelector_; }
  bool delayed() const { return delayed_ != 0; }

private:
  // A written selector other than own makes the script refresh all views at its end;
  // chosen false for a target the statement picks itself.
  Outcome exec(const char* text, int kind, int selector, int flags, const char* options,
               bool chosen = true) {
    if (selector != 0 && chosen) otherSelector_ = true;
    int delayed = 0;
    int result = view_->execUserCommand(text, kind, selector, &delayed, flags, options);
    if (delayed) delayed_ = 1;
    return result == 0 ? Outcome::kDone : Outcome::kFailed;
  }
  Outcome set(const char* p);
  Outcome sleep(const char* p);
  Outcome runRecent(const char* p);

  View* view_;
  const char* text_;
  const char* extra_ = nullptr;
  bool otherSelector_ = false;
  int delayed_ = 0;
};

Outcome Statement::set(const char* p) {
  int selector = takeSelector(&p);
  if (selector != 0) otherSelector_ = true;
  int kind = -1;
  for (const Target& t : kTargets) {
    if (consumePrefix(&p, t.name)) {
      kind = t.kind;
      break;
    }
  }
  if (kind < 0) return Outcome::kUnknown;
  while (isWhite(*p)) ++p;
  if (*p != '=') {
    extra_ = "missing '=' on 'set value = \"text\"' command";
    return Outcome::kFailed;
  }
  while (*p && !isWhite(*p)) ++p;
  while (isWhite(*p)) ++p;
  if (!*p) {
    extra_ = "missing text after 'set' command";
    return Outcome::kFailed;
  }
  char delimiter = *p;
  const char* close = std::strrchr(p + 1, delimiter);
  if (!close) {
    logError(2, "missing %c delimiter after: %s", delimiter, p);
    logMessage("[note] if %c is not a delimiter, add \"\" quotes like:", delimiter);
    logMessage("[note] \"%s\"", p);
    return Outcome::kFailed;
  }
  std::string value(p + 1, static_cast<size_t>(close - p - 1));
  const char* options = close + 1;
  while (isWhite(*options)) ++options;
  return exec(value.c_str(), kind, selector, 0, options);
}

Outcome Statement::sleep(const char* p) {
  bool quiet = consumePrefix(&p, "-quiet ");
  while (isWhite(*p)) ++p;
  long ms = std::strtol(p, nullptr, 10);
  if (ms < 0) {
    logError(2, "sleep: illegal msec value: %ld", ms);
    return Outcome::kFailed;
  }
  if (ms > kSleepNoticeMs && !quiet) {
    logMessage("sleeping %ld msec", ms);
    view_->composeStatusLines();
    view_->repaint(0);
  }
  // Nothing else of the program runs meanwhile; Escape typed into a window of the program still
  // ends the wait and the script.
  SleepKeys keys;
  int64_t end = platformSeams.now() + ms;
  for (;;) {
    int64_t left = end - platformSeams.now();
    if (left <= 0) break;
    if (keys.escapeTyped() || engine.stopRequest) {
      extra_ = "sleep stopped by Escape";
      return Outcome::kFailed;
    }
    sleepMs(static_cast<int>(left < kSleepStepMs ? left : kSleepStepMs));
  }
  return Outcome::kDone;
}

Outcome Statement::runRecent(const char* p) {
  controlRuns.usedRunRecent = true;
  // The recent records: 0 any type but hotkey, 1 action button, 3 hotkey, 4 bookmark script.
  int record = -1;
  if (consumePrefix(&p, "key"))
    record = 3;
  else if (consumePrefix(&p, "bmscript"))
    record = 4;
  else if (consumePrefix(&p, "userbutton"))
    record = 1;
  else if (consumePrefix(&p, "action"))
    record = 0;
  const char* failure = nullptr;
  int slot = -1;
  if (record < 0) {
    failure = "invalid run-recent command";
  } else if (controlRuns.runningRecent) {
    failure = "nested run-recent call";
  } else if (!controlRuns.recent[record].used) {
    failure = "no recent command to run";
  } else {
    slot = findUserControl(controlRuns.recent[record].type, controlRuns.recent[record].title);
    if (slot < 0) failure = "no recent command to run (2)";
  }
  if (failure) {
    logError(2, "%s", failure);
    return Outcome::kFailed;
  }
  controlRuns.runningRecent = true;
  // A click that follows is a click of its own, not the second half of a double click on the
  // bookmark entry or button that ran the script.
  view_->press.leftUpTime = -1;
  bookmarkTable.lastClickTick = 0;
  logMessage("run recent control %d", slot);
  (void)runscript(view_, slot, nullptr, nullptr);
  controlRuns.runningRecent = false;
  return Outcome::kDone;
}

Outcome Statement::run() {
  const char* p = text_;
  if (strBegins(p, "//")) return Outcome::kDone;
  if (strBegins(p, "/*")) {
    logError(2, "/* */ remark block not allowed here.");
    return Outcome::kUnknown;
  }
  if (consumePrefix(&p, "set ")) return set(p);
  bool selectorWritten = false;
  int selector = takeSelector(&p, &selectorWritten);
  if (consumePrefix(&p, "run-recent-")) return runRecent(p);
  if (consumePrefix(&p, "msgbox ")) return exec(p, 4, selector, 4, "");
  if (consumePrefix(&p, "echo ")) return exec(p, 5, selector, 4, "");
  if (consumePrefix(&p, "activate")) return exec("", 8, selector, 0, "");
  if (consumePrefix(&p, "sleep ")) return sleep(p);
  const char* netlog = p;
  if (consumePrefix(&p, "netlog")) {
    const char* word = p + 1;
    if (*p != ' ' || !*word || isWhite(*word)) {
      logError(2, "missing parameter on netlog command.");
      return Outcome::kUnknown;
    }
    // The network text commands go to the first view unless a selector names another.
    if (!selectorWritten) return exec(netlog, 51, kFirstViewSelector, 0, "", false);
    return exec(netlog, 51, selector, 0, "");
  }
  Outcome outcome = Outcome::kUnknown;
  bool mark = true;
  if (consumePrefix(&p, "mark reset"))
    outcome = exec("", 12, selector, 0, "");
  else if (consumePrefix(&p, "mark add "))
    outcome = exec(p, 10, selector, 0, "");
  else if (consumePrefix(&p, "mark toggle "))
    outcome = exec(p, 11, selector, 0, "");
  else
    mark = false;
  if (mark) return outcome == Outcome::kDone ? outcome : Outcome::kUnknown;
  for (const NamedCommand& c : kNamedCommands) {
    if (consumePrefix(&p, c.name)) {
      (void)exec("", c.id, selector, 0, "");
      return Outcome::kDone;
    }
  }
  return Outcome::kUnknown;
}

void reportStop(View* view, Outcome outcome, const char* statement, const char* extra) {
  logError(2, outcome == Outcome::kFailed ? "script stopped at:" : "syntax error in script:");
  view->msgfNoLog("error at: %s - see message log", statement);
  logMessage("[blue] \"%s\"", statement);
  if (extra) logMessage("[error] ... %s", extra);
  if (outcome == Outcome::kUnknown) logMessage("[note] unsupported command, or wrong spelling.");
}

// The code of the first "on" statement that begins with the event name and white space.
const char* eventCode(const char* event) {
  StringTable* list = config.onStatements;
  size_t length = std::strlen(event);
  for (int i = 0; list && i < list->numberOfEntries(); ++i) {
    const char* entry = list->getEntry(i, 0);
    if (entry && std::strncmp(entry, event, length) == 0 && isWhite(entry[length]))
      return entry + length;
  }
  return nullptr;
}

// A line of blanks or TABs alone is an empty statement whose indentation runs on to the
// next text (up to `rest`): the checks of the continuations compare it with the line that
// follows.
void addBlankLineIndent(char* p, const char* rest, int* indent, bool* tab) {
  char* lineText = p;
  while (isWhite(*lineText)) ++lineText;
  if (*lineText == '\r' || *lineText == '\n') {
    for (char* q = lineText; q < rest; ++q) {
      if (*q == '\t') {
        *indent += 8;
        *tab = true;
      } else if (*q == ' ') {
        ++*indent;
      }
    }
  }
}

// Reports a continuation whose indentation differs from the continuations before it.
void reportContinuationIndent(const char* nextText, const char* previousContinuation) {
  logMessage("[error] error: wrong indentation in script:");
  logLine("[blue] ", nextText);
  if (previousContinuation) {
    logMessage("[error] joined line MUST have same indent as:");
    logLine("[blue] ", previousContinuation);
  } else {
    logMessage("[error] joined line MUST have same indent as previous line.");
  }
  indentationHint();
}

// Joins the more indented lines behind the statement to it, each line end and the
// continuation's indentation becoming one blank; *end is left at the statement's end. False
// (reported) when the indentation mixes TABs and blanks or does not fit.
bool joinContinuations(char* statement, int indent, bool tab, char** endOut) {
  int continuation = -1;
  char* previousContinuation = nullptr;
  char* end = statement + std::strcspn(statement, "\r\n");
  for (;;) {
    char* next = end;
    if (*next == '\r') ++next;
    if (*next == '\n') ++next;
    char* nextText = next;
    while (isWhite(*nextText)) ++nextText;
    if (!*nextText || *nextText == '\r' || *nextText == '\n') break;
    bool nextTab = false;
    int nextIndent = countIndent(next, nullptr, &nextTab);
    if (nextTab != tab) {
      logMessage("[error] error: mixing of TAB and BLANK indentation in config:");
      logLine("[blue] ", nextText);
      logMessage("[error] previous line uses %s for indent, so this one must too.",
                 tab ? "TABs" : "BLANKs");
      logMessage("[error] if in any doubt, replace all TAB characters by BLANKs.");
      return false;
    }
    if (nextIndent > indent) {
      if (continuation >= 0 && nextIndent != continuation) {
        reportContinuationIndent(nextText, previousContinuation);
        return false;
      }
      continuation = nextIndent;
      if (engine.traceMode)
        logMessage("cind %ld nind %ld, join", static_cast<long>(indent),
                   static_cast<long>(nextIndent));
      // The line end and the continuation's indentation become one blank.
      *end = ' ';
      size_t restLength = std::strlen(nextText);
      std::memmove(end + 1, nextText, restLength + 1);
      previousContinuation = end + 1;
      end = end + 1 + std::strcspn(end + 1, "\r\n");
      continue;
    }
    if (nextIndent < indent) {
      logMessage("[error] error: wrong indentation in script:");
      logLine("[blue] ", nextText);
      logMessage("[error] MUST have same indent as previous statement:");
      logLine("[blue] ", statement);
      indentationHint();
      return false;
    }
    if (engine.traceMode)
      logMessage("cind %ld nind %ld, stop", static_cast<long>(indent),
                 static_cast<long>(nextIndent));
    break;
  }
  *endOut = end;
  return true;
}

// Runs one statement; false (reported) when it stopped the script.
bool runStatement(View* view, const char* statement, bool* otherSelector, bool* delayed) {
  if (engine.traceMode) {
    std::string box = "\"" + std::string(statement) + "\"";
    messageBox(view->hwnd, box.c_str(), "exec script block", MB_OK);
  }
  Statement run(view, statement);
  Outcome outcome = run.run();
  if (run.otherSelector()) *otherSelector = true;
  if (run.delayed()) *delayed = true;
  if (outcome != Outcome::kDone) {
    reportStop(view, outcome, statement, run.extraError());
    return false;
  }
  return true;
}

// Runs the statements of the code with the command-running counter raised; the status of
// the script, -1 when no working copy could be made.
int runStatements(View* view, const char* code, bool* otherSelectorOut, bool* delayedOut) {
  BusyGuard guard;
  size_t codeLength = std::strlen(code);
  char* work = static_cast<char*>(std::malloc(codeLength + 100));
  if (!work) {
    reportOutOfMemory(2711, static_cast<int32_t>(codeLength + 100), 0);
    return -1;
  }
  std::memcpy(work, code, codeLength);
  std::memcpy(work + codeLength, "\r\n", 3);

  bool otherSelector = false;
  bool delayed = false;
  int status = 0;
  char* p = work;
  for (;;) {
    // An empty line is skipped; the script ends where only white space remains.
    while (*p == '\r' || *p == '\n') ++p;
    char* rest = p;
    while (isWhite(*rest) || *rest == '\r' || *rest == '\n') ++rest;
    if (!*rest) break;
    bool tab = false;
    int indent = countIndent(p, nullptr, &tab);
    char* statement = p;
    addBlankLineIndent(p, rest, &indent, &tab);
    while (isWhite(*statement)) ++statement;
    char* end = nullptr;
    if (!joinContinuations(statement, indent, tab, &end)) {
      status = 9;
      break;
    }
    char* after = end;
    if (*after == '\r') ++after;
    if (*after == '\n') ++after;
    *end = 0;
    if (std::strchr(statement, '\r')) logMessage("CR in command near \"%.50s\"", statement);
    if (std::strchr(statement, '\n')) logMessage("LF in command near \"%.50s\"", statement);
    if (*statement && !runStatement(view, statement, &otherSelector, &delayed)) {
      status = 9;
      break;
    }
    p = after;
  }
  std::free(work);
  *otherSelectorOut = otherSelector;
  *delayedOut = delayed;
  return status;
}

}  // namespace

int countIndent(const char* start, const char* end, bool* tabSeen) {
  int width = 0;
  for (const char* p = start; (!end || p < end) && isWhite(*p); ++p) {
    if (*p == '\t') {
      width += 8;
      if (tabSeen) *tabSeen = true;
    } else {
      ++width;
    }
  }
  return width;
}

bool skipSpaceCursor(const char** cursor) {
  const char* p = *cursor;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  *cursor = p;
  return *p != 0;
}

bool consumePrefix(const char** cursor, const char* word) {
  size_t length = std::strlen(word);
  if (std::strncmp(*cursor, word, length) != 0) return false;
  *cursor += length;
  return true;
}

int View::runScript(const char* code, bool codeGiven) {
  if (!code) code = "";
  if (!codeGiven) {
    const char* found = eventCode(code);
    if (!found) {
      logMessage("[blue] need config entry like:");
      logMessage("[blue] on %s ...", code);
      return 0;
    }
    code = found;
  }
  if (isMonitoring()) stopFileMonitor();
  if (userCommandRuns.running > 0 && !controlRuns.runningRecent) {
    msg("#another command is still running.", true, true);
    logMessage("[error] stop the other command first.");
    return 9;
  }
  bool otherSelector = false;
  bool delayed = false;
  int status = runStatements(this, code, &otherSelector, &delayed);
  if (status < 0) return 9;
  // The counter is down again, so that the status lines no longer show a running command.
  if (otherSelector) {
    if (delayed)
      refreshAllViews(false);
    else
      repaintAllStatusLines();
  } else {
    if (delayed)
      recompose(0);
    else
      composeStatusLines();
    repaint(0);
  }
  return status;
}

int parseCommandParameter(const char* text, const char* commandName, char* parameter, int size,
                          const char** rest) {
  const char* p = text ? text : "";
  const char* start = p;
  const char* end;
  const char* after;
  if (*p == '"') {
    start = p + 1;
    end = std::strchr(start, '"');
    if (!end) {
      logError(2, "missing closing quote on %s command.", commandName);
      return 9;
    }
    after = end + 1;
  } else {
    end = p;
    while (*end && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n') ++end;
    after = end;
  }
  if (end == start) {
    logError(2, "missing parameter after %s command.", commandName);
    return 9;
  }
  size_t length = static_cast<size_t>(end - start);
  if (size > 0) {
    if (length >= static_cast<size_t>(size)) length = static_cast<size_t>(size) - 1;
    std::memcpy(parameter, start, length);
    parameter[length] = 0;
  }
  (void)skipSpaceCursor(&after);
  if (rest) *rest = after;
  return 0;
}
