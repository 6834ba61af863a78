// scripts/UserCommand.cpp - the user command executor: "$" variables, the target view and the
// operation of each kind.
#include "scripts/UserCommand.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/MessageLog.h"
#include "base/RelativePaths.h"
#include "base/Status.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "controls/MessageBox.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "scripts/NetlogFollow.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/HandlerNesting.h"
#include "view/InputState.h"
#include "view/TextJumps.h"
#include "view/View.h"
#include "view/ViewCompose.h"
#include "view/ViewList.h"

UserCommandRuns userCommandRuns;

namespace {

constexpr int kPathChars = 4096;
constexpr int kDirectoryChars = 4086;  // the working directory's characters at most
constexpr int kColourChars = 17;

// The current file name of the view: the text at its current line as the view keeps it, while
// the view edits the edited text's; the workspace path when that is empty; one trailing blank
// dropped; slashes in linux mode. False (and an empty name) when the edited text has no name.
bool currentFile(View* view, char* out, int size) {
  const char* name = view->currentFileName;
  if (view->editSession.active()) {
    const TextBlock* edited = view->editSession.active()->block();
    name = edited ? edited->name : nullptr;
    if (!name) {
      out[0] = 0;
      return false;
    }
  }
  if (!name[0] && KNConfig::hasWorkspacePath()) name = KNConfig::workspacePath();
  copyString(out, name, size);
  size_t length = std::strlen(out);
  if (length > 0 && out[length - 1] == ' ') out[length - 1] = 0;
  if (config.linuxMode)
    for (char* p = out; *p; ++p)
      if (*p == '\\') *p = '/';
  return true;
}

// The name behind its last '\', else behind its last ':', else the whole name.
const char* relativeName(const char* name) {
  const char* slash = std::strrchr(name, '\\');
  if (slash) return slash + 1;
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// The process's working directory (at most kDirectoryChars characters, else empty) with a '\'
// appended.
void workingDirectory(char* out, int size) {
  DWORD room = static_cast<DWORD>(size - 1 < kDirectoryChars + 1 ? size - 1 : kDirectoryChars + 1);
  DWORD length = GetCurrentDirectoryA(room, out);
  if (length == 0 || length >= room) out[0] = 0;
  size_t n = std::strlen(out);
  if (n > 0 && out[n - 1] != '\\') std::strcat(out, "\\");
}

// The name up to its last '\' (excluded), else up to and including its last ':', else ".".
void pathPart(const char* name, char* out, int size, bool* hasSeparator) {
  const char* slash = std::strrchr(name, '\\');
  const char* colon = std::strrchr(name, ':');
  *hasSeparator = true;
  if (slash) {
    copyString(out, name, static_cast<int>(slash - name) + 1 < size ? static_cast<int>(slash - name) + 1 : size);
  } else if (colon) {
    copyString(out, name, static_cast<int>(colon - name) + 2 < size ? static_cast<int>(colon - name) + 2 : size);
  } else {
    copyString(out, ".", size);
    *hasSeparator = false;
  }
}

// The first line of the clipboard text; empty when there is none.
void clipboardLine(char* out, int size) {
  out[0] = 0;
  int status = 0;
  char* text = clip.takeText(0, &status);
  if (!text) return;
  size_t length = std::strcspn(text, "\r\n");
  if (length >= static_cast<size_t>(size)) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = 0;
  std::free(text);
}

class Expansion {
public:
  Expansion(View* view, int kind, char* out, int* delayed)
      : view_(view), kind_(kind), out_(out), delayed_(delayed) {
    out_[0] = 0;
  }

  // Appends a value; false when it does not fit.
  bool put(const char* value, size_t length) {
    if (length_ + length > static_cast<size_t>(kUserCommandChars)) return false;
    std::memcpy(out_ + length_, value, length);
    length_ += length;
    out_[length_] = 0;
    return true;
  }
  bool put(const char* value) { return put(value, std::strlen(value)); }

  // Answer of variable: no variable at the position (its character is copied as it is).
  static constexpr int kNoVariable = 1;
  // Tries the variables at the position; *consumed gets the characters taken. 0 value added;
  // kNoVariable; 5 and 9 and status::kNothing as for expandUserCommand (with *stop set).
  int variable(const char* at, size_t* consumed, bool* overflow, int* stop);

  size_t length() const { return length_; }
  // A variable's value was missing inside the program (the edited text has no name).
  bool internalError() const { return internal_; }

private:
  // One lookup: the text at the position and where its results go.
  struct VariableCall {
    const char* at;
    size_t* consumed;
    bool* overflow;
    int* stop;
  };
  // The value of one variable; `which` tells the variables sharing a step apart.
  using VariableStep = int (Expansion::*)(VariableCall& call, int which);
  struct VariableEntry {
    const char* name;  // with its '$'; tried as a prefix in the table's order
    VariableStep step;
    int which;
  };

  // Runs the step of the first entry whose name is at the position; -1 when none is.
  template <size_t n>
  int runVariable(const VariableEntry (&entries)[n], VariableCall& call);
  int value(VariableCall& call, const char* text);
  int maskValue(VariableCall& call, int which);
  int fileBase(VariableCall& call, int which);
  int fileExtension(VariableCall& call, int which);
  int fileName(VariableCall& call, int which);
  int absoluteFile(VariableCall& call, int which);
  int archiveFile(VariableCall& call, int which);
  int webRoot(VariableCall& call, int which);
  int lineNumber(VariableCall& call, int which);
  int columnNumber(VariableCall& call, int which);
  int viewRectangle(VariableCall& call, int which);
  int filePath(VariableCall& call, int which);
  int replaceText(VariableCall& call, int which);
  int mouseVariable(VariableCall& call, int which);
  int clipLine(VariableCall& call, int which);
  int allParameters(VariableCall& call, int which);
  int parameter(VariableCall& call);
  int modifierKey(VariableCall& call, int which);
  int mouseText(bool wholeLine, bool* overflow);

  View* view_;
  int kind_;
  char* out_;
  int* delayed_;
  size_t length_ = 0;
  bool internal_ = false;
  // The current file name of the lookup, and room for building values from it.
  char currentName[kPathChars + 10] = {};
  char directory[kPathChars + 10] = {};
  char work[2 * kPathChars + 20] = {};
};

int Expansion::mouseText(bool wholeLine, bool* overflow) {
  int picked = view_->pickMouseText(wholeLine, false);
  if (picked == View::kNoTextThere) {
    view_->showCommandNote("cursor outside text");
    return 5;
  }
  if (picked == View::kBlankThere) {
    view_->showCommandNote("no word under cursor selected");
    return 5;
  }
  const char* text = view_->reselection.text;
  if (wholeLine && view_->store && view_->hasFilePrefix()) {
    const char* prefix = view_->store->prefixText();
    size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && std::strncmp(text, prefix, prefixLength) == 0) text += prefixLength;
  }
  if (!put(text)) *overflow = true;
  if (kind_ != 10 && kind_ != 11) {
    if (config.wordShowTime != 0) {
      view_->armTimer(9, config.wordShowTime);
      if (delayed_) *delayed_ = 1;
    } else {
      view_->clearReselection();
    }
  }
  return 0;
}

template <size_t n>
int Expansion::runVariable(const VariableEntry (&entries)[n], VariableCall& call) {
  for (const VariableEntry& entry : entries) {
    size_t length = std::strlen(entry.name);
    if (std::strncmp(call.at, entry.name, length) != 0) continue;
    *call.consumed = length;
    return (this->*entry.step)(call, entry.which);
  }
  return -1;
}

// Appends a value; an overflow is noted.
int Expansion::value(VariableCall& call, const char* text) {
  if (!put(text)) *call.overflow = true;
  return 0;
}

// $$, $findmask and $pathmask.
int Expansion::maskValue(VariableCall& call, int which) {
  return value(call, which == 0 ? "$" : which == 1 ? view_->state.findQuery.maskText
                                                   : view_->state.pathMask);
}

// $fnbase: the file's relative name without its extension.
int Expansion::fileBase(VariableCall& call, int) {
  const char* relative = relativeName(currentName);
  const char* dot = std::strrchr(relative, '.');
  if (!dot || dot == relative) return value(call, relative);
  if (!put(relative, static_cast<size_t>(dot - relative))) *call.overflow = true;
  return 0;
}

// $fnext: the file's extension.
int Expansion::fileExtension(VariableCall& call, int) {
  const char* dot = std::strrchr(relativeName(currentName), '.');
  return value(call, dot ? dot + 1 : "");
}

// $relfile (0) and $curfile (1): the file's relative or full name.
int Expansion::fileName(VariableCall& call, int which) {
  return value(call, which == 0 ? relativeName(currentName) : currentName);
}

// $absfile: the file's name made absolute with the working directory.
int Expansion::absoluteFile(VariableCall& call, int) {
  if (isAbsolutePath(currentName)) return value(call, currentName);
  workingDirectory(directory, sizeof directory);
  std::snprintf(work, sizeof work, "%s%s", directory, currentName);
  return value(call, work);
}

// $curextfile (0) and $absextfile (1): the file's name up to an archive member.
int Expansion::archiveFile(VariableCall& call, int which) {
  bool absExt = which == 1;
  copyString(work, currentName, sizeof work);
  bool cut = false;
  if (char* member = std::strstr(work, "\\\\")) {
    *member = 0;
    cut = true;
  }
  if (absExt && !isAbsolutePath(work)) {
    workingDirectory(directory, sizeof directory);
    std::snprintf(currentName, sizeof currentName, "%s%s", directory, work);
    copyString(work, currentName, sizeof work);
  }
  value(call, work);
  if (cut) logMessage("[blue] open %s", out_);
  return 0;
}

// $webroot: scheme and host of an http file.
int Expansion::webRoot(VariableCall& call, int) {
  const char* name = currentName;
  const char* scheme = strBegins(name, "http://") ? name + 7
                       : strBegins(name, "https://") ? name + 8 : nullptr;
  if (!scheme) {
    view_->msg("view an http file first.", true, false);
    *call.stop = status::kNothing;
    return status::kNothing;
  }
  const char* slash = std::strchr(scheme, '/');
  size_t length = slash ? static_cast<size_t>(slash - name) : std::strlen(name);
  if (!put(name, length)) *call.overflow = true;
  return 0;
}

// $linenum: the current line; while the view edits, the editor's cursor row (the text's
// first line is row 2).
int Expansion::lineNumber(VariableCall& call, int) {
  char number[40];
  int64_t currentLine = view_->state.spotline ? view_->state.spotline : view_->state.topline;
  const TextEditor* editor = view_->editSession.active();
  int64_t line = currentLine - 1;
  if (editor) line = editor->cursorRow() - 1 < 1 ? 1 : editor->cursorRow() - 1;
  std::snprintf(number, sizeof number, "%lld", static_cast<long long>(line));
  return value(call, number);
}

// $colnum (1) and $colraw (0): the selection's column; while the view edits, the editor's
// cursor column on the screen or in the text.
int Expansion::columnNumber(VariableCall& call, int which) {
  char number[40];
  const TextEditor* editor = view_->editSession.active();
  bool colnum = which == 1;
  int32_t column = view_->selection.startColumn < 0 ? 0 : view_->selection.startColumn;
  if (editor && colnum)
    column = editor->screenColumn(true, false) + view_->state.horizontalOffset + 1;
  else if (editor)
    column = editor->cursorColumn();
  std::snprintf(number, sizeof number, "%d", static_cast<int>(column));
  return value(call, number);
}

// $viewdeskx (0), $viewdesky (1), $viewwidth (2), $viewheight (3): the view's window.
int Expansion::viewRectangle(VariableCall& call, int which) {
  char number[40];
  RECT rect = {view_->x, view_->y, view_->x + view_->width, view_->y + view_->height};
  if (view_->windowHandle()) GetWindowRect(view_->windowHandle(), &rect);
  long v = which == 0 ? rect.left : which == 1 ? rect.top : which == 2 ? rect.right - rect.left
                                                                      : rect.bottom - rect.top;
  std::snprintf(number, sizeof number, "%ld", v);
  return value(call, number);
}

// $curpath (0) and $abspath (1): the file's folder.
int Expansion::filePath(VariableCall& call, int which) {
  bool absPath = which == 1;
  bool separator = false;
  if (absPath && !isAbsolutePath(currentName)) {
    workingDirectory(directory, sizeof directory);
    std::snprintf(work, sizeof work, "%s%s", directory, currentName);
    pathPart(work, currentName, sizeof currentName, &separator);
  } else {
    copyString(work, currentName, sizeof work);
    pathPart(work, currentName, sizeof currentName, &separator);
  }
  return value(call, currentName);
}

// $repsrc (0) and $repdst (1): the texts of the editor's find-and-replace record.
int Expansion::replaceText(VariableCall& call, int which) {
  if (which == 0) {
    if (findReplace.hasSearch()) return value(call, findReplace.searchText);
    view_->showCommandNote("no replace source is set");
  } else {
    if (findReplace.hasReplace()) return value(call, findReplace.replaceText);
    view_->showCommandNote("no replace destination is set");
  }
  *call.stop = 5;
  return 5;
}

// $mouseword (0) and $mouseline (1): the word or line under the mouse.
int Expansion::mouseVariable(VariableCall& call, int which) {
  int result = mouseText(which == 1, call.overflow);
  if (result != 0) *call.stop = result;
  return result;
}

// $clipline: the clipboard's first line.
int Expansion::clipLine(VariableCall& call, int) {
  clipboardLine(work, sizeof work);
  return value(call, work);
}

// $all: all script parameters.
int Expansion::allParameters(VariableCall& call, int) {
  return value(call, view_->scriptSession.parameterText());
}

// $1 .. $10: one script parameter; empty when it was not given.
int Expansion::parameter(VariableCall& call) {
  const char* at = call.at;
  size_t n = 1;
  long index = 0;
  while (std::isdigit(static_cast<unsigned char>(at[n])) && n < 12)
    index = index * 10 + (at[n++] - '0');
  *call.consumed = n;
  if (index > 10) {
    logError(2, "invalid script parameter $%ld", index);
    *call.stop = 9;
    return 9;
  }
  if (index < 1 || index > view_->scriptSession.parameterCount()) return 0;
  return value(call, view_->scriptSession.parameter(index));
}

// $shift (0), $ctrl (1), $alt (2): 1 while the key is held, else 0.
int Expansion::modifierKey(VariableCall& call, int which) {
  bool held = which == 0 ? inputState.shiftHeld : which == 1 ? (inputState.ctrlHeld && !inputState.altHeld) : inputState.altHeld;
  return value(call, held ? "1" : "0");
}

int Expansion::variable(const char* at, size_t* consumed, bool* overflow, int* stop) {
  VariableCall call{at, consumed, overflow, stop};
  static const VariableEntry kMaskVariables[] = {
      {"$$", &Expansion::maskValue, 0},
      {"$findmask", &Expansion::maskValue, 1},
      {"$pathmask", &Expansion::maskValue, 2},
  };
  static const VariableEntry kFileVariables[] = {
      {"$relfile", &Expansion::fileName, 0},        {"$fnbase", &Expansion::fileBase, 0},
      {"$fnext", &Expansion::fileExtension, 0},     {"$curfile", &Expansion::fileName, 1},
      {"$absfile", &Expansion::absoluteFile, 0},    {"$curextfile", &Expansion::archiveFile, 0},
      {"$absextfile", &Expansion::archiveFile, 1},  {"$webroot", &Expansion::webRoot, 0},
      {"$linenum", &Expansion::lineNumber, 0},      {"$colnum", &Expansion::columnNumber, 1},
      {"$colraw", &Expansion::columnNumber, 0},     {"$viewdeskx", &Expansion::viewRectangle, 0},
      {"$viewdesky", &Expansion::viewRectangle, 1}, {"$viewwidth", &Expansion::viewRectangle, 2},
      {"$viewheight", &Expansion::viewRectangle, 3}, {"$curpath", &Expansion::filePath, 0},
      {"$abspath", &Expansion::filePath, 1},        {"$repsrc", &Expansion::replaceText, 0},
      {"$repdst", &Expansion::replaceText, 1},      {"$mouseword", &Expansion::mouseVariable, 0},
      {"$mouseline", &Expansion::mouseVariable, 1}, {"$clipline", &Expansion::clipLine, 0},
      {"$all", &Expansion::allParameters, 0},
  };
  static const VariableEntry kKeyVariables[] = {
      {"$shift", &Expansion::modifierKey, 0},
      {"$ctrl", &Expansion::modifierKey, 1},
      {"$alt", &Expansion::modifierKey, 2},
  };

  int result = runVariable(kMaskVariables, call);
  if (result >= 0) return result;
  if (!currentFile(view_, currentName, sizeof currentName)) {
    static const char* const kNameVariables[] = {
        "$relfile", "$fnbase", "$fnext", "$curfile", "$absfile", "$curextfile",
        "$absextfile", "$webroot", "$curpath", "$abspath"};
    for (const char* v : kNameVariables) {
      size_t n = std::strlen(v);
      if (std::strncmp(at, v, n) != 0) continue;
      *consumed = n;
      internal_ = true;
      *stop = 9;
      return 9;
    }
  }
  result = runVariable(kFileVariables, call);
  if (result >= 0) return result;
  if (at[0] == '$' && std::isdigit(static_cast<unsigned char>(at[1]))) return parameter(call);
  result = runVariable(kKeyVariables, call);
  return result >= 0 ? result : kNoVariable;
}

// The target view of a selector: 0 own, 1 right neighbour or first, 2 left neighbour or last,
// 3..7 views 1..5; none otherwise.
View* targetOf(View* view, int selector) {
  switch (selector) {
    case 0: return view;
    case 1: {
      View* right = rview(view);
      return right ? right : viewByNumber(1);
    }
    case 2: {
      View* left = lview(view);
      return left ? left : viewByNumber(viewCount);
    }
    default:
      if (selector >= 3 && selector <= 7) return viewByNumber(selector - 2);
      return nullptr;
  }
}

void refreshAfterHighlight(View* target) {
  if (target->usesLocalHighlights())
    target->refresh(0);
  else
    refreshAllViews(false);
}

void delimiterNotes(char delimiter, const char* from) {
  logMessage("[note] if %c is not a delimiter, add \"\" quotes like:", delimiter);
  logMessage("[note] \"%s\"", from);
}

// "colour delimited-text": kind 10 adds, 11 toggles the highlight. 0 done; 9 refused.
int markCommand(View* target, const char* text, int kind) {
  const char* end = text;
  while (*end && *end != ' ' && *end != '\t') ++end;
  size_t colourLength = static_cast<size_t>(end - text);
  if (!*end || colourLength > kColourChars) {
    logError(2, "wrong mark syntax: %s", text);
    return 9;
  }
  char colour[kColourChars + 1];
  std::memcpy(colour, text, colourLength);
  colour[colourLength] = 0;
  const char* p = end;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return 9;
  char delimiter = *p;
  const char* close = std::strrchr(p + 1, delimiter);
  if (!close) {
    logError(2, "missing \"%c\" delimiter after: %s", delimiter, p);
    delimiterNotes(delimiter, p);
    return 9;
  }
  for (const char* q = close + 1; *q; ++q) {
    if (*q != ' ' && *q != '\t') {
      logError(2, "unexpected text after \"%c\" delimiter: %s", delimiter, close + 1);
      delimiterNotes(delimiter, p);
      return 9;
    }
  }
  if (std::strcmp(colour, "any") != 0 && colorCodeOfName(colour) == 0) {
    logError(2, "no such color: \"%s\"", colour);
    return 9;
  }
  char word[201];
  size_t wordLength = static_cast<size_t>(close - p - 1);
  if (wordLength > 200) wordLength = 200;
  std::memcpy(word, p + 1, wordLength);
  word[wordLength] = 0;
  target->addHighlight(word, colour, kind == 11, false);
  refreshAfterHighlight(target);
  return 0;
}

// A number of a "set" value within low..high: true with the value.
bool numberValue(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  *value = n;
  return end != text && n >= low && n <= high;
}

void sendCommand(View* target, int id) {
  UserCommandTrace& trace = userCommandRuns.trace;
  if (trace.recording && trace.count < UserCommandTrace::kEntries) {
    trace.view[trace.count] = target->index + 1;
    trace.id[trace.count] = id;
    ++trace.count;
  }
  target->onCommand(id, 0, 0);
}

int netlogCommand(View* target, const char* text) {
  if (strBegins(text, "netlog ")) text += 7;
  netlogFollow.paused = 0;
  if (!netTextReceiver.enabled()) {
    logError(2, "network text is disabled.");
    logMessage("enable it under setup/general.");
    return 0;
  }
  static const struct {
    const char* word;
    int id;
  } kWords[] = {{"show", CMD_NET_SHOW},
                {"clear", CMD_NET_CLEAR},
                {"follow", CMD_NET_FOLLOW},
                {"nofollow", CMD_NET_UNFOLLOW},
                {"pause", CMD_NET_PAUSE}};
  for (const auto& w : kWords) {
    if (strBegins(text, w.word)) {
      sendCommand(target, w.id);
      return 0;
    }
  }
  logError(2, "netlog: wrong command \"%s\"", text);
  logMessage("[blue] use show, clear, follow etc.");
  return 0;
}

}  // namespace

int expandUserCommand(View* view, const char* text, int kind, int flags, char* out, int* delayed) {
  Expansion expansion(view, kind, out, delayed);
  const char* p = text ? text : "";
  bool quoted = (flags & 4) && *p == '"';
  if (quoted) ++p;
  int stop = 0;
  bool overflow = false;
  while (*p) {
    if (quoted) {
      if (p[0] == '\\' && p[1] == '"') {
        if (kUserCommandChars - static_cast<int>(expansion.length()) < 10 || !expansion.put("\"", 1)) {
          overflow = true;
          break;
        }
        p += 2;
        continue;
      }
      if (*p == '"') break;
    }
    if (kUserCommandChars - static_cast<int>(expansion.length()) < 10) {
      overflow = true;
      break;
    }
    size_t consumed = 0;
    int result = *p == '$' ? expansion.variable(p, &consumed, &overflow, &stop)
                           : Expansion::kNoVariable;
    if (stop) {
      if (expansion.internalError()) logError(2, "internal error in user command:");
      if (stop == 9) logMessage("[note] %s", text);
      return stop;
    }
    if (overflow) break;
    if (result == Expansion::kNoVariable) {
      expansion.put(p, 1);
      consumed = 1;
    }
    p += consumed;
  }
  if (overflow) {
    logError(2, "buffer overflow in user command:");
    logMessage("[note] %s", text);
    return 9;
  }
  return 0;
}

int View::execUserCommand(const char* text, int kind, int selector, int* delayed, int flags,
                          const char* options) {
  if (delayed) *delayed = 0;
  int expanded = expandUserCommand(this, text, kind, flags, commandOutput, delayed);
  if (expanded == status::kNothing) return 0;
  if (expanded != 0) return expanded;
  const char* value = commandOutput;

  if (selector != 0 && viewCount > 1)
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->solo = 0;
  View* target = targetOf(this, selector);
  if (!target) {
    logMessage("[error] no target window available to execute command.");
    return 9;
  }
  if (target->windowHandle()) ShowWindow(target->windowHandle(), SW_SHOWNA);

  switch (kind) {
    case 0:
      target->setFindMask(value, false, 0);
      return 0;
    case 1:
      target->setPathMask(value, false);
      return 0;
    case 4:
      messageBox(target->windowHandle(), value, "info", MB_OK);
      return 0;
    case 5:
      target->blueMsg(value, true, false);
      return 0;
    case 8:
      pumpMessages();
      target->activate(true);
      if (target->windowHandle()) SetFocus(target->windowHandle());
      return 0;
    case 9:
      return clip.setText(value, 0) == 0 ? 0 : 9;
    case 10:
    case 11:
      return markCommand(target, value, kind);
    case 12:
      if (StringTable* list = target->highlightList()) list->resetEntries();
      refreshAfterHighlight(target);
      return 0;
    case 17:
      if (std::strcmp(value, "on") == 0) {
        if (target->filterMode(false) == 0) target->toggleFilterView();
      } else if (target->filterMode(false) != 0) {
        // Closed quietly, so the target's rows are composed and painted here.
        target->setFilter(1, true, 0);
        target->refresh(0);
      }
      return 0;
    case 18: {
      TextBlock* found = findTextForJump(target->store, target, value, -1, -1);
      if (!found) {
        msgf("no matching file: \"%s\"", value);
        return 9;
      }
      int64_t top;
      if (options && strBegins(options, "-bottom")) {
        top = static_cast<int64_t>(found->endLine) - 1 - target->rows + 5;
        if (top < found->firstLine) top = found->firstLine;
      } else {
        top = found->firstLine - target->focusOffset();
      }
      target->state.topline = static_cast<int32_t>(target->clampLine(top));
      target->refresh(0);
      return 0;
    }
    case 21:
      target->setJumpMask(value);
      return 0;
    case 22: {
      long shift = 0;
      if (!numberValue(value, 0, 4096, &shift)) {
        logError(2, "wrong shift value: %ld (%s)", shift, value);
        return 9;
      }
      if (target->state.horizontalOffset != shift) {
        target->state.horizontalOffset = static_cast<int32_t>(shift);
        target->refresh(0);
      }
      return 0;
    }
    case 23: {
      long size = 0;
      if (!numberValue(value, 2, 200, &size)) {
        logError(2, "wrong tab size value: %ld (%s)", size, value);
        return 9;
      }
      if (target->state.tabSize != size) {
        target->state.tabSize = static_cast<int32_t>(size);
        target->refresh(0);
      }
      return 0;
    }
    case 51:
      return netlogCommand(target, value);
    default:
      if (kind >= 2000) {
        sendCommand(target, kind);
        return 0;
      }
      // A kind without an operation does nothing.
      return 0;
  }
}

void View::showCommandNote(const char* text) {
  logError(2, "%s", text);
  setMessageText(text, 1000);
}
