// scripts/UserControls.cpp - user controls, script slots and hotkeys.
#include "scripts/UserControls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/ControlScripts.h"
#include "config/Config.h"
#include "config/ConfigFile.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/MessageBox.h"
#include "scripts/ScriptRunner.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"

// Finds user controls and scripts in the configuration variables, checks hotkey texts and runs the
// script behind a pressed key. hotkeyEvent turns a key press into a text such as "ctrl+shift+1",
// findHotkeyControl looks for a control with exactly that title, and runHotkey starts its script.
// Titles therefore match only in the one spelling parseHotkeySpec accepts, whose key part, when
// there is one, must come from this table.
const char* const hotkeyKeyNames[84] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "f5", "f6", "f7", "f8", "f9", "f10", "f11",
    "f12", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z", "mbuttondown", "mbuttonup", "xbutton1down",
    "xbutton1up", "xbutton2down", "xbutton2up", "xbutton3down", "xbutton3up", "xbutton4down",
    "xbutton4up", "xbutton5down", "xbutton5up", "xbutton6down", "xbutton6up", "xbutton7down",
    "xbutton7up", "xbutton8down", "xbutton8up", "xbutton9down", "xbutton9up", "num0down",
    "num0up", "num1down", "num1up", "num2down", "num2up", "num3down", "num3up", "num4down",
    "num4up", "num5down", "num5up", "num6down", "num6up", "num7down", "num7up", "num8down",
    "num8up", "num9down", "num9up"};

namespace {

// An unset variable reads as empty text, so the comparisons below never get a null pointer.
const char* var(int id) {
  const char* text = KNConfig::getvar(id);
  return text ? text : "";
}

const char* controlField(int slot, int field) { return var(UserControl::varId(slot, field)); }

bool controlSlotValid(int slot) { return isControlId(UserControl::varId(slot, 0)); }

bool isKeyName(const char* text) {
  for (const char* name : hotkeyKeyNames)
    if (std::strcmp(name, text) == 0) return true;
  return false;
}

}  // namespace

// Returns the lowest matching slot, so a later control with the same type and title is not found;
// -1 means no match or a null argument.
int findUserControl(const char* type, const char* title) {
  if (!type || !title) return -1;
  for (int i = 0; i < UserControl::kSlots && controlSlotValid(i); ++i)
    if (std::strcmp(controlField(i, UserControl::kType), type) == 0 &&
        std::strcmp(controlField(i, UserControl::kTitle), title) == 0)
      return i;
  return -1;
}

// An empty id gives -1, so a slot whose id was emptied is never matched. An exceptSlot of -1
// leaves no slot out.
int findScriptById(const char* id, int exceptSlot) {
  if (!id || !id[0]) return -1;
  for (int j = 0; j < ScriptSlot::kSlots && isScriptId(ScriptSlot::varId(j, 0)); ++j)
    if (j != exceptSlot && std::strcmp(var(ScriptSlot::varId(j, ScriptSlot::kId)), id) == 0)
      return j;
  return -1;
}

// Returns 0 for a text in canonical form, otherwise 9 with the reason in message, which may be
// null. Modifiers are consumed into flags, the rest is checked as a key name, and the rebuilt text
// is compared with the input. An empty key part passes, so "ctrl+" gives 0.
int parseHotkeySpec(const char* text, char* message, int size) {
  if (message && size > 0) message[0] = 0;
  // Each format needs exactly one %s for detail; fixed texts pass an empty one.
  auto fail = [&](const char* format, const char* detail) {
    if (message && size > 0) std::snprintf(message, static_cast<size_t>(size), format, detail);
    return 9;
  };
  const char* p = text ? text : "";
  bool alt = false, ctrl = false, shift = false, any = false;
  for (;;) {
    if (strBegins(p, "alt+")) {
      if (any) return fail("%salt+ must be first modifier", "");
      alt = any = true;
      p += 4;
      continue;
    }
    const char* ctrlWord = strBegins(p, "ctrl+") ? "ctrl+" : strBegins(p, "control+") ? "control+"
                           : strBegins(p, "ctl+") ? "ctl+" : nullptr;
    if (ctrlWord) {
      if (shift) return fail("%sctrl+ must be typed before shift", "");
      ctrl = any = true;
      p += std::strlen(ctrlWord);
      continue;
    }
    if (strBegins(p, "shift+")) {
      shift = any = true;
      p += 6;
      continue;
    }
    break;
  }
  // A single character without a modifier is refused even though the table may hold it; "shift+a"
  // and "f9" pass.
  bool single = !any && p[0] && !p[1];
  if (single) return fail("unsupported hotkey: %s", "");
  if (*p && !isKeyName(p)) return fail("unsupported hotkey: %s", p);
  std::string canonical = std::string(alt ? "alt+" : "") + (ctrl ? "ctrl+" : "") +
                          (shift ? "shift+" : "") + p;
  // Catches synonyms and repeats: "control+a" and "ctrl+ctrl+a" both rebuild as "ctrl+a" and are
  // refused with that spelling as advice.
  if (canonical != (text ? text : "")) return fail("wrong syntax, please use: %s", canonical.c_str());
  return 0;
}

bool isValidHotkey(const char* text) { return parseHotkeySpec(text, nullptr, 0) == 0; }

// The result lies in a static buffer that the next call overwrites, and is empty when no other
// control calls the script. With three callers it names the first "and 2 more".
const char* describeScriptUsers(const char* scriptId, int exceptControl) {
  static char text[191];
  text[0] = 0;
  if (!scriptId || !scriptId[0]) return text;
  int first = -1;
  int more = 0;
  for (int i = 0; i < UserControl::kSlots && controlSlotValid(i); ++i) {
    if (i == exceptControl || !controlField(i, UserControl::kType)[0]) continue;
    if (std::strcmp(controlField(i, UserControl::kScript), scriptId) != 0) continue;
    if (first < 0)
      first = i;
    else
      ++more;
  }
  if (first < 0) return text;
  const char* type = controlTypeTitle(controlField(first, UserControl::kType));
  const char* title = controlField(first, UserControl::kTitle);
  if (more)
    std::snprintf(text, sizeof text, "used by %s \"%s\" and %d more", type, title, more);
  else
    std::snprintf(text, sizeof text, "used by %s \"%s\"", type, title);
  return text;
}

void titleFromSearchMask(const char* mask, char* out, int size) {
  std::string text = mask ? mask : "";
  for (const char* op : {" AND ", " OR ", " NOT "}) {
    size_t at = text.find(op);
    // "foo AND bar" has its operator at 3 and becomes "foo"; "a AND b" has it at 1 and stays
    // whole.
    if (at != std::string::npos && at >= 3) text.resize(at);
  }
  for (char separator : {'\\', '/'}) {
    size_t last = text.rfind(separator);
    // The difference counts the separator too, so at least three characters must follow it:
    // "src/lib/module" gives "module", but "x\ab" has only 3 here and is kept.
    if (last != std::string::npos && text.size() - last > 3) {
      copyString(out, text.c_str() + last + 1, size);
      return;
    }
  }
  const char* p = text.c_str();
  // Strips leading operator words until a pass finds none: "NOT TAB x" becomes "x".
  for (;;) {
    bool moved = false;
    for (const char* word : {"NOT ", "TAB ", "LS ", "LSTART ", "LEND ", "WORD "})
      if (strBegins(p, word)) {
        p += std::strlen(word);
        moved = true;
        break;
      }
    for (const char* word : {" AND ", " OR ", " NOT ", " TAB ", " LS ", " LSTART ", " LEND ", " WORD "})
      if (strBegins(p, word)) {
        p += std::strlen(word);
        moved = true;
        break;
      }
    if (!moved) break;
  }
  // A mask of operator words alone would leave nothing, so its text is used unstripped.
  copyString(out, *p ? p : text.c_str(), size);
}

// Adds modifiers in the order parseHotkeySpec demands. ALT suppresses CTRL, so both held with f7
// give "alt+f7".
std::string hotkeyEvent(const char* keyName) {
  std::string event;
  if (inputState.altHeld) event += "alt+";
  if (inputState.ctrlHeld && !inputState.altHeld) event += "ctrl+";
  if (inputState.shiftHeld) event += "shift+";
  event += keyName ? keyName : "";
  return event;
}

int findHotkeyControl(const char* event) {
  // A hotkey text the syntax refuses (a plain letter, say) never takes a key from typing.
  if (!config.userKeys || !event || !isValidHotkey(event)) return -1;
  return findUserControl("3", event);
}

// The parameters, and with CTRL held the selection, are cleared before the lookup, so also when
// false is returned. True means a hotkey was found, whatever its script's result.
bool View::runHotkey(const char* keyName, const char* eventName) {
  scriptSession.clearParameters();
  if (inputState.ctrlHeld) {
    selection = Selection();
  }
  if (!config.userKeys || !keyName) return false;
  // A given event takes the place of the held modifiers: "key ctrl+f8" is looked up as "ctrl+f8".
  std::string event = eventName && strBegins(eventName, "key ") ? std::string(eventName + 4)
                                                                : hotkeyEvent(keyName);
  // The configuration as it stands now: a reload that renamed a hotkey takes effect at once.
  int slot = findHotkeyControl(event.c_str());
  if (slot < 0) return false;
  (void)runscript(this, slot, nullptr, nullptr);
  return true;
}

// Looks the key up first because runHotkey would clear parameters and perhaps the selection even
// for a key no hotkey claims.
bool offerHotkey(View* view, const char* keyName) {
  if (!view || findHotkeyControl(hotkeyEvent(keyName).c_str()) < 0) return false;
  return view->runHotkey(keyName, nullptr);
}

void View::importOnKeyStatements() {
  int answer = messageBox(hwnd,
                          "Do you want to import 'on key' statements\nfrom your config file as "
                          "hotkey definitions?",
                          "Import old 'on key' as hotkeys?", MB_YESNO);
  if (answer != IDYES) return;
  (void)config.takeOverAllOnKeys();
  refreshAllViews(false);
}
