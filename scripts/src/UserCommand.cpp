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

UserCommandTrace userCommandTrace;

namespace {

constexpr int kPathChars = 4096;
constexpr int kDirectoryChars = 4086;  // the working directory's characters at most
constexpr int kColourChars = 17;

// The current file name of the view: the text at its current line as the view keeps it, while
// the view edits the edited text's; the workspace path when that is empty; one trailing blank
// dropped; slashes in linux mode. False (and an empty name) when the edited text has no name.
bool currentFile(View* view, char* out, int size) {
  const char* name = view->currentFileName;
  if (view->editor) {
    const TextBlock* edited = view->editor->block();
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

  // Tries the variables at the position; *consumed gets the characters taken. 0 value added; 1
  // no variable there; 5 and 9 and 1 as for expandUserCommand (with *stop set).
  int variable(const char* at, size_t* consumed, bool* overflow, int* stop);

  size_t length() const { return length_; }
  // A variable's value was missing inside the program (the edited text has no name).
  bool internalError() const { return internal_; }

private:
  int mouseText(bool wholeLine, bool* overflow);

  View* view_;
  int kind_;
  char* out_;
  int* delayed_;
  size_t length_ = 0;
  bool internal_ = false;
};

int Expansion::mouseText(bool wholeLine, bool* overflow) {
  int picked = view_->pickMouseText(wholeLine, false);
  if (picked == 1) {
    view_->showCommandNote("cursor outside text");
    return 5;
  }
  if (picked == 2) {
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

int Expansion::variable(const char* at, size_t* consumed, bool* overflow, int* stop) {
  auto is = [&](const char* name) {
    size_t n = std::strlen(name);
    if (std::strncmp(at, name, n) != 0) return false;
    *consumed = n;
    return true;
  };
  auto value = [&](const char* text) {
    if (!put(text)) *overflow = true;
    return 0;
  };
  static char name[kPathChars + 10];
  static char directory[kPathChars + 10];
  static char work[2 * kPathChars + 20];

  if (is("$$")) return value("$");
  if (is("$findmask")) return value(view_->state.findQuery.maskText);
  if (is("$pathmask")) return value(view_->state.pathMask);
  if (!currentFile(view_, name, sizeof name)) {
    static const char* const kNameVariables[] = {
        "$relfile", "$fnbase", "$fnext", "$curfile", "$absfile", "$curextfile",
        "$absextfile", "$webroot", "$curpath", "$abspath"};
    for (const char* v : kNameVariables) {
      if (is(v)) {
        internal_ = true;
        *stop = 9;
        return 9;
      }
    }
  }
  const char* relative = relativeName(name);
  if (is("$relfile")) return value(relative);
  if (is("$fnbase")) {
    const char* dot = std::strrchr(relative, '.');
    if (!dot || dot == relative) return value(relative);
    if (!put(relative, static_cast<size_t>(dot - relative))) *overflow = true;
    return 0;
  }
  if (is("$fnext")) {
    const char* dot = std::strrchr(relative, '.');
    return value(dot ? dot + 1 : "");
  }
  if (is("$curfile")) return value(name);
  if (is("$absfile")) {
    if (isAbsolutePath(name)) return value(name);
    workingDirectory(directory, sizeof directory);
    std::snprintf(work, sizeof work, "%s%s", directory, name);
    return value(work);
  }
  bool ext = is("$curextfile");
  bool absExt = !ext && is("$absextfile");
  if (ext || absExt) {
    copyString(work, name, sizeof work);
    bool cut = false;
    if (char* member = std::strstr(work, "\\\\")) {
      *member = 0;
      cut = true;
    }
    if (absExt && !isAbsolutePath(work)) {
      workingDirectory(directory, sizeof directory);
      std::snprintf(name, sizeof name, "%s%s", directory, work);
      copyString(work, name, sizeof work);
    }
    value(work);
    if (cut) logMessage("[blue] open %s", out_);
    return 0;
  }
  if (is("$webroot")) {
    const char* scheme = strBegins(name, "http://") ? name + 7
                         : strBegins(name, "https://") ? name + 8 : nullptr;
    if (!scheme) {
      view_->msg("view an http file first.", true, false);
      *stop = 1;
      return 1;
    }
    const char* slash = std::strchr(scheme, '/');
    size_t length = slash ? static_cast<size_t>(slash - name) : std::strlen(name);
    if (!put(name, length)) *overflow = true;
    return 0;
  }
  char number[40];
  int64_t currentLine = view_->state.spotline ? view_->state.spotline : view_->state.topline;
  // While the view edits, the editor's cursor: its row (the text's first line is row 2) and
  // its column on the screen and in the text.
  const TextEditor* editor = view_->editor;
  if (is("$linenum")) {
    int64_t line = currentLine - 1;
    if (editor) line = editor->cursorRow() - 1 < 1 ? 1 : editor->cursorRow() - 1;
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(line));
    return value(number);
  }
  bool colnum = is("$colnum");
  if (colnum || is("$colraw")) {
    int32_t column = view_->selection.startColumn < 0 ? 0 : view_->selection.startColumn;
    if (editor && colnum)
      column = editor->screenColumn(true, false) + view_->state.horizontalOffset + 1;
    else if (editor)
      column = editor->cursorColumn();
    std::snprintf(number, sizeof number, "%d", static_cast<int>(column));
    return value(number);
  }
  bool dx = is("$viewdeskx"), dy = !dx && is("$viewdesky"), dw = !dx && !dy && is("$viewwidth"),
       dh = !dx && !dy && !dw && is("$viewheight");
  if (dx || dy || dw || dh) {
    RECT rect = {view_->x, view_->y, view_->x + view_->width, view_->y + view_->height};
    if (view_->windowHandle()) GetWindowRect(view_->windowHandle(), &rect);
    long v = dx ? rect.left : dy ? rect.top : dw ? rect.right - rect.left : rect.bottom - rect.top;
    std::snprintf(number, sizeof number, "%ld", v);
    return value(number);
  }
  bool curPath = is("$curpath");
  bool absPath = !curPath && is("$abspath");
  if (curPath || absPath) {
    bool separator = false;
    if (absPath && !isAbsolutePath(name)) {
      workingDirectory(directory, sizeof directory);
      std::snprintf(work, sizeof work, "%s%s", directory, name);
      pathPart(work, name, sizeof name, &separator);
    } else {
      copyString(work, name, sizeof work);
      pathPart(work, name, sizeof name, &separator);
    }
    return value(name);
  }
  // The texts of the editor's find-and-replace record.
  if (is("$repsrc")) {
    if (findReplace.hasSearch()) return value(findReplace.searchText);
    view_->showCommandNote("no replace source is set");
    *stop = 5;
    return 5;
  }
  if (is("$repdst")) {
    if (findReplace.hasReplace()) return value(findReplace.replaceText);
    view_->showCommandNote("no replace destination is set");
    *stop = 5;
    return 5;
  }
  bool word = is("$mouseword");
  bool line = !word && is("$mouseline");
  if (word || line) {
    int result = mouseText(line, overflow);
    if (result != 0) *stop = result;
    return result;
  }
  if (is("$clipline")) {
    clipboardLine(work, sizeof work);
    return value(work);
  }
  if (is("$all")) return value(view_->scriptParamText);
  if (at[0] == '$' && std::isdigit(static_cast<unsigned char>(at[1]))) {
    size_t n = 1;
    long index = 0;
    while (std::isdigit(static_cast<unsigned char>(at[n])) && n < 12) index = index * 10 + (at[n++] - '0');
    *consumed = n;
    if (index > 10) {
      logError(2, "invalid script parameter $%ld", index);
      *stop = 9;
      return 9;
    }
    if (index < 1 || index > view_->scriptParamCount) return 0;
    return value(view_->scriptParams[index - 1]);
  }
  bool shift = is("$shift"), ctrl = !shift && is("$ctrl"), alt = !shift && !ctrl && is("$alt");
  if (shift || ctrl || alt) {
    bool held = shift ? shiftHeld : ctrl ? (ctrlHeld && !altHeld) : altHeld;
    return value(held ? "1" : "0");
  }
  return 1;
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
  UserCommandTrace& trace = userCommandTrace;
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
  } kWords[] = {{"show", CMD_NET_SHOW}, {"clear", CMD_NET_CLEAR}, {"follow", CMD_NET_FOLLOW}, {"nofollow", CMD_NET_UNFOLLOW}, {"pause", CMD_NET_PAUSE}};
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
    int result = *p == '$' ? expansion.variable(p, &consumed, &overflow, &stop) : 1;
    if (stop) {
      if (expansion.internalError()) logError(2, "internal error in user command:");
      if (stop == 9) logMessage("[note] %s", text);
      return stop;
    }
    if (overflow) break;
    if (result == 1) {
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
  if (expanded == 1) return 0;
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
