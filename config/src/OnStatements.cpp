// config/OnStatements.cpp - "on key" statements: their check, lookup, listing and take-over into
// hotkey controls with scripts.
#include "config/Config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/ConfigFile.h"
#include "config/HotkeyNames.h"
#include "config/UserControl.h"

namespace {
constexpr int kWordLimit = 81;        // longer words are not accepted
// takeOverOnKey refuses longer names, which lets its name buffers have a constant size.
constexpr int kKeyNameLimit = 190;
constexpr int kCommandLimit = 98999;  // longer commands are copied without the header remarks
constexpr int kStatementTrace = 21081;
// Variable of the first script's ID. A script takes 3 variables, with its body in the second.
constexpr int kFirstScriptId = 1265;

// Counts the closing zero as an end, unlike isWhite, which callers use where something must follow
// the word.
bool isWordEnd(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The 84 key names of statements and hotkeys.
bool isKeyName(const std::string& name) {
  if (name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z')))
    return true;
  for (int f = 5; f <= 12; ++f)
    if (name == "f" + std::to_string(f)) return true;
  if (name == "mbuttondown" || name == "mbuttonup") return true;
  for (int i = 1; i <= 9; ++i) {
    std::string x = "xbutton" + std::to_string(i);
    if (name == x + "down" || name == x + "up") return true;
  }
  for (int i = 0; i <= 9; ++i) {
    std::string n = "num" + std::to_string(i);
    if (name == n + "down" || name == n + "up") return true;
  }
  return false;
}
}  // namespace

// Checks the part of a statement after "on ": "key", a blank, modifiers joined by '+', then the
// key name. Wrong forms are logged and give false. When flags is given, bit 0 is set for a key of
// the number pad and the other bits stay.
bool Config::parseOnKey(const char* statement, int* flags) {
  const char* text = statement ? statement : "";
  const char* p = text;
  const char* wordEnd = std::strchr(p, ' ');
  if (!wordEnd || wordEnd == p) {
    logError(0, "wrong command syntax: %s", text);
    return false;
  }
  std::string first(p, static_cast<size_t>(wordEnd - p));
  // A timed statement ("time HH:MM background VALUE") is checked by the views' scan of the
  // timed statements, which reports its wrong forms itself.
  if (first == "time") return true;
  if (first != "key") {
    logError(0, "invalid command: \"on %s\"", first.c_str());
    logMessage("[blue] use on key instead");
    return false;
  }
  p = wordEnd;
  while (*p == ' ') ++p;
  std::string previous;
  bool modifiers = false;
  // Each round takes one word. A '+' behind it makes it a modifier and the loop goes on; anything
  // else makes it the key name and settles the result.
  for (;;) {
    const char* start = p;
    while (*p && *p != '+' && !isWhite(*p)) ++p;
    std::string word(start, static_cast<size_t>(p - start));
    if (word.size() > kWordLimit) {
      logError(0, "wrong command syntax: %s", text);
      return false;
    }
    if (*p != '+') {
      // After modifiers the key name must be followed by white space, so "key ctrl+a" with nothing
      // behind it is refused, while a plain "key f5" may end there.
      if (modifiers && !isWhite(*p)) {
        logError(0, "wrong command syntax: %s", text);
        return false;
      }
      if (!isKeyName(word)) {
        logMessage("[note] unsupported key: \"%.*s\"", static_cast<int>(p - text), text);
        return false;
      }
      if (flags && strBegins(word.c_str(), "num")) *flags |= 1;
      return true;
    }
    // Comparing first letters is enough, as alt, ctrl and shift begin differently: "ctrl+alt+" is
    // refused because 'a' is below 'c'. One fixed order gives a combination a single spelling,
    // which the text comparison in findOnKey needs. The key name itself is not part of this check.
    if (!previous.empty() && !word.empty() && word[0] < previous[0]) {
      logError(0, "wrong modifier sequence: %s+%s", previous.c_str(), word.c_str());
      logMessage("[note] ... use %s+%s instead (alphabetical).", word.c_str(), previous.c_str());
      return false;
    }
    if (word != "alt" && word != "ctrl" && word != "shift") {
      logError(0, "unknown modifier: \"%s\"", word.c_str());
      logError(0, "within \"%s\"", text);
      logMessage("[note] ... use ctrl or shift.");
      return false;
    }
    previous = word;
    modifiers = true;
    ++p;  // over the '+'
  }
}

// The text has to match from the start of a statement and end at white space there, so "key
// ctrl+a" does not find "key ctrl+alt+x ...".
bool Config::findOnKey(const char* text) const {
  if (!onStatements || !text) return false;
  size_t length = std::strlen(text);
  for (int i = 0; i < onStatements->numberOfEntries(); ++i) {
    const char* statement = onStatements->getEntry(i, kStatementTrace);
    if (statement && std::strncmp(statement, text, length) == 0 && isWhite(statement[length]))
      return true;
  }
  return false;
}

void Config::listOnKeyCommands() const {
  int count = onStatements ? onStatements->numberOfEntries() : 0;
  if (!count) {
    logMessage("[note] no on key commands found.");
    return;
  }
  logMessage(" ");
  logMessage("[note] list of on key commands:");
  for (int i = 0; i < count; ++i)
    if (const char* statement = onStatements->getEntry(i, kStatementTrace))
      logCollapsed(statement, "![blue] on ");
  logMessage(" ");
}

// Turns one statement into a hotkey control plus a script. Returns 0 when done, 1 when a hotkey
// control has this key already, 2 without a free control, 3 without a script slot, 9 for text that
// is no key statement and 10 for a name too long. All these checks come before the first setvar,
// so a refused statement leaves the control variables unchanged.
int Config::takeOverOnKey(const char* statement) {
  if (!statement || !strBegins(statement, "key ")) return 9;
  const char* p = statement + 4;
  while (*p == ' ') ++p;
  const char* nameEnd = p;
  while (!isWordEnd(*nameEnd)) ++nameEnd;
  if (nameEnd - p > kKeyNameLimit) return 10;
  const std::string keyName(p, static_cast<size_t>(nameEnd - p));
  char shortName[kKeyNameLimit + 10];
  normalizeHotkeyName(keyName.c_str(), shortName, sizeof shortName);
  char scriptName[290];
  std::snprintf(scriptName, sizeof scriptName, "key-%s", shortName);

  // Blanks after the name and then line ends are skipped, but not the indent of the first command
  // line, as stripCommonIndent needs to see it.
  const char* command = nameEnd;
  while (*command == ' ' || *command == '\t') ++command;
  while (*command == '\r' || *command == '\n') ++command;

  int freeControl = -1;
  // Five variables belong to a control: the type first, the script ID fourth and the key name
  // fifth. The loop runs over all controls even after a free one was seen, because a later one may
  // already hold the key.
  for (int i = 0; i < kControls; ++i) {
    const int first = kFirstVariableId + 5 * i;
    const char* type = getvar(first);
    if (std::strcmp(type, "3") == 0 && keyName == getvar(first + 4)) return 1;
    if (!type[0] && freeControl < 0) freeControl = i;
  }
  if (freeControl < 0) return 2;
  // The taken-over script keeps the decimal ID the allocation gives it, as every other script
  // has one (new IDs count on from the highest number); the "key-" name only finds a slot
  // that already carries it.
  int slot = -1;
  const char* scriptId = allocScriptId(scriptName, &slot, true, "onkey");
  if (!scriptId || !scriptId[0] || slot < 0 || slot >= kScripts) return 3;
  // Copied so that the ID does not depend on the returned pointer during the setvar calls below.
  const std::string id = scriptId;

  // The heading is logged once per configuration object, before the first script taken over.
  if (!takeOverNoted) {
    logMessage("[blue] taking over \"on key\" scripts:");
    takeOverNoted = 1;
  }
  logMessage("[blue] %s (%d/%d)", id.c_str(), freeControl, slot);
  const int first = kFirstVariableId + 5 * freeControl;
  setvar(first, "3");
  setvar(first + 1, "");
  setvar(first + 2, "");
  setvar(first + 3, id.c_str());
  setvar(first + 4, keyName.c_str());

  std::string body = command;
  stripCommonIndent(body.data());
  // The indent is removed in place, which moves the closing zero forward but not the string's own
  // size; without this the old tail would be stored in the count.
  body.resize(std::strlen(body.c_str()));
  if (body.size() <= kCommandLimit)
    body = "// script was copied from \"on key " + keyName + "\" in the config file.\r\n" +
           "// please remove or out-comment \"on key " + keyName + "\" in the config.\r\n" + body;
  // Slot 4, for example, has its ID in variable 1277 and its body in 1278.
  const int script = kFirstScriptId + 3 * slot;
  setvar(script, id.c_str());
  setvar(script + 1, body.c_str());
  return 0;
}

// Returns the number of statements, not of those taken over. A statement that cannot be taken over
// does not stop the ones after it.
int Config::takeOverAllOnKeys() {
  int count = onStatements ? onStatements->numberOfEntries() : 0;
  for (int i = 0; i < count; ++i) {
    // a copy: taking over changes the variables, never the statements, but stays safe
    const char* statement = onStatements->getEntry(i, kStatementTrace);
    if (statement) takeOverOnKey(std::string(statement).c_str());
  }
  return count;
}
