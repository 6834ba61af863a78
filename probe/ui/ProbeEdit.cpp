// probe/ui/ProbeEdit.cpp - kvprobe edit: a file loaded as a single text, edited in a window-less
// view by a script of editor actions, and the buffer printed afterwards.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "editor/EditBuffer.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "textstore/TextStore.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Runs a script of editor actions against one loaded text and prints the resulting buffer. The
// view is set up by hand and entered in the global view list, then an editor is opened on the
// first text block. Each script line becomes a direct editor call or a window message, followed by
// an integrity check. The key modifiers and the find and replace texts live in globals shared with
// the editor, and the editors must be deleted and the view list cleared before the view goes away.
constexpr const char* kUsage = "usage: kvprobe edit FILE SCRIPT\n";

struct KeyName {
  const char* name;
  int key;
};
// The names must be in lower case, because pressKey lowers its input before comparing.
const KeyName kKeys[] = {
    {"enter", VK_RETURN}, {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"tab", VK_TAB},
    {"home", VK_HOME},    {"end", VK_END},        {"left", VK_LEFT},     {"right", VK_RIGHT},
    {"up", VK_UP},        {"down", VK_DOWN},      {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
    {"insert", VK_INSERT}, {"f3", VK_F3},
};

// The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
// which a signed char above 0x7F would give.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One key with its modifiers ("ctrl+shift+End"): false for an unknown name.
bool pressKey(TextEditor& e, std::string name) {
  name = lower(name);
  // The modifiers are global state, so they start cleared here and are cleared again on each way
  // out; otherwise one key would leak its ctrl or shift into the next action.
  inputState.ctrlHeld = inputState.shiftHeld = false;
  // Strips prefixes in either order: "ctrl+shift+end" sets both flags and leaves "end" for the
  // table.
  for (;;) {
    if (name.rfind("ctrl+", 0) == 0) {
      inputState.ctrlHeld = true;
      name = name.substr(5);
    } else if (name.rfind("shift+", 0) == 0) {
      inputState.shiftHeld = true;
      name = name.substr(6);
    } else {
      break;
    }
  }
  int key = 0;
  for (const KeyName& k : kKeys)
    if (name == k.name) key = k.key;
  // A letter with ctrl is sent as its control character, so ctrl+d becomes 4 and ctrl+z becomes
  // 26. A letter without ctrl, or a digit, is not in the table and ends as an unknown key.
  if (name.size() == 1 && inputState.ctrlHeld) {
    // A control character such as ctrl+D or ctrl+Z.
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') {
      int flags = 0;
      e.onMessage(nullptr, WM_CHAR, static_cast<WPARAM>(c - 'A' + 1), 0, &flags);
      inputState.ctrlHeld = inputState.shiftHeld = false;
      return true;
    }
  }
  if (!key) {
    inputState.ctrlHeld = inputState.shiftHeld = false;
    return false;
  }
  int flags = 0;
  // Plain Enter goes in as the character '\r', while Enter with a modifier goes in as a key-down
  // like the other named keys.
  if (key == VK_RETURN && !inputState.ctrlHeld && !inputState.shiftHeld)
    e.onMessage(nullptr, WM_CHAR, '\r', 0, &flags);
  else
    e.onMessage(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key), 0, &flags);
  inputState.ctrlHeld = inputState.shiftHeld = false;
  return true;
}

// The rest of the line after the first word, escapes decoded.
std::string argumentOf(const std::string& line, size_t word) {
  // Here word is the index of the blank, and exactly one blank is dropped: "type  x" keeps its
  // second blank as part of the argument.
  size_t at = word < line.size() ? word + 1 : line.size();
  return decodeProbeEscapes(line.substr(at));
}

int runEdit(int argc, char** argv) {
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::ifstream script(argv[2], std::ios::binary);
  if (!script) {
    std::fprintf(stderr, "cannot read script: %s\n", argv[2]);
    return 9;
  }
  int loadResult = 0;
  if (loadProbeFile(argv[1], &loadResult) != 0) return 9;
  auto view = std::make_unique<View>();
  View& v = *view;
  v.store = &textStore;
  v.charWidth = 8;
  v.lineHeight = 16;
  v.rows = 20;
  v.visibleColumns = 80;
  v.textAreaWidth = 80 * 8;
  v.clientWidth = v.textAreaWidth + v.textLeft + 30;
  v.width = v.clientWidth;
  v.clientHeight = 21 * 16 + v.textTop;
  v.height = v.clientHeight;
  masterFrame.width = v.width;
  // The list holds a plain pointer to a view owned by this function, so every return below this
  // point clears it first.
  viewList[0] = &v;
  viewCount = 1;
  TextBlock* block = textStore.blockCount() > 1 ? textStore.blockAt(1) : nullptr;
  if (!block || v.toggleEdit(4, block, 0) != 0 || !v.editSession.active()) {
    std::fprintf(stderr, "cannot edit: %s\n", argv[1]);
    printProbeLog();
    viewList[0] = nullptr;
    viewCount = 0;
    return 9;
  }
  int status = 0;
  bool badAction = false;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    // The script is opened in binary mode, so the CR of a CR LF line end has to be removed by
    // hand.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Fetched anew for every action; once no editor is active, the rest of the script is not run.
    TextEditor* e = v.editSession.active();
    if (!e) break;
    size_t space = line.find(' ');
    std::string word = lower(line.substr(0, space));
    std::string rest = space == std::string::npos ? std::string() : argumentOf(line, space);
    bool known = true;
    if (word == "goto") {
      long r = 1, c = 1;
      std::sscanf(rest.c_str(), "%ld %ld", &r, &c);
      // Text row 1 is buffer row 2 and columns count from 0, so "goto 3 5" places the cursor at
      // row 4, column 4. Numbers missing from the script stay at 1.
      e->placeCursor(r + 1, static_cast<int32_t>(c - 1), false, false);
      v.resetSelection(0);
    } else if (word == "type") {
      for (char c : rest) {
        int flags = 0;
        // A decoded newline is typed as '\r', as Enter would be, and the unsigned char cast keeps
        // bytes above 0x7F from being sign-extended in the WPARAM.
        e->onMessage(nullptr, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c == '\n' ? '\r' : c)), 0, &flags);
      }
    } else if (word == "key") {
      known = pressKey(*e, rest);
    } else if (word == "paste") {
      e->pasteText(rest.c_str(), false);
    } else if (word == "wrappaste") {
      e->pasteText(rest.c_str(), true);
    } else if (word == "undo") {
      e->undo();
    } else if (word == "select") {
      long r1 = 1, c1 = 1, r2 = 1, c2 = 1;
      std::sscanf(rest.c_str(), "%ld %ld %ld %ld", &r1, &c1, &r2, &c2);
      View::Selection& s = v.selection;
      s = View::Selection{};
      s.editor = 1;
      s.startLine = e->firstLine() + r1 + 1;
      // A selection within one row is marked by an end line of -1 instead of repeating the start
      // line.
      s.endLine = r2 == r1 ? -1 : e->firstLine() + r2 + 1;
      s.startColumn = static_cast<int32_t>(c1 - 1);
      s.endColumn = static_cast<int32_t>(c2 - 1);
      s.endExclusive = 1;
    } else if (word == "cut") {
      if (e->hasSelection()) e->dblock(1);
    } else if (word == "replace") {
      // Splits at the first blank after escapes are decoded, so an escaped blank splits too.
      // Without a blank the replacement is empty.
      size_t split = rest.find(' ');
      std::string source = rest.substr(0, split);
      std::string with = split == std::string::npos ? std::string() : rest.substr(split + 1);
      findReplace.reset();
      // These texts stay in findReplace after the action, which is what a later "repeat" works
      // from.
      findReplace.setSearch(source.c_str(), -1);
      findReplace.setReplace(with.c_str(), -1);
      v.resetSelection(0);
      e->repeatEdit(false, true, false);
    } else if (word == "repeat") {
      e->repeatEdit(false, true, false);
    } else if (word == "save") {
      // Holds the result of the latest save only; a second save overwrites the first.
      status = e->save();
    } else if (word == "revert") {
      e->revert();
    } else {
      known = false;
    }
    if (!known) {
      std::fprintf(stderr, "line %d: unknown action: %s\n", number, line.c_str());
      badAction = true;
      // An unknown action skips the check but not the rest of the script; the exit code becomes 1
      // at the end.
      continue;
    }
    if (v.editSession.active()) {
      int check = v.editSession.active()->checkIntegrity("probe", 2);
      if (check != 0) std::printf("check=%d\n", check);
    }
  }
  TextEditor* e = v.editSession.active();
  if (e && e->buffer()) {
    EditBuffer* b = e->buffer();
    // The first two buffer rows and the last one are left out: a lineCount of 6 prints rows 2 to 4
    // as 1 to 3.
    for (int32_t r = 2; r <= b->lineCount - 2; ++r) {
      const char* at = b->text + e->rowOffset(r);
      std::printf("%d\t%.*s\n", r - 1, static_cast<int>(TextEditor::lineLength(at)), at);
    }
    std::printf("modified=%d\nlineend=%d\n", b->modified ? 1 : 0, static_cast<int>(b->lineEndMode));
  }
  printProbeLog();
  // The editors are deleted here by hand, and the session's pointers are reset so that the view's
  // destructor does not meet stale ones.
  delete v.editSession.active();
  v.editSession.setActive(nullptr);
  delete v.editSession.paused();
  v.editSession.setPaused(nullptr);
  viewList[0] = nullptr;
  viewCount = 0;
  if (badAction) return 1;
  // The local variable does not hide the namespace, because a name before :: is looked up without
  // regard to variables.
  return status == status::kFailed ? status::kFailed : 0;
}

const ProbeRegistrar editCommand(
    {"edit",
     "FILE SCRIPT: FILE as a single text, edited by the SCRIPT's actions, one a line (rows and "
     "columns from 1): goto ROW COL, type TEXT, key [ctrl+][shift+]NAME (Enter, Backspace, "
     "Delete, Tab, Home, End, Left, Right, Up, Down, PageUp, PageDown, Insert, F3, or a letter "
     "with ctrl+), paste TEXT, wrappaste TEXT (re-wrapped to the view's text columns), undo, "
     "select R1 C1 R2 C2 (end exclusive), cut, replace SOURCE WITH, repeat, save, revert; "
     "prints check=N after an action whose integrity check fails, then every buffer line as "
     "N<TAB>text, modified=0/1 and lineend=MODE (the line-end mode: 2 LF, 3 CR LF, 1 CR, 0 none)",
     runEdit});

}  // namespace
