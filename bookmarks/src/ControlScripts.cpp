// bookmarks/ControlScripts.cpp - the script of a user control run for a view, with its
// parameters, and the recent-control records.
#include "bookmarks/ControlScripts.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "view/View.h"

RecentControl recentControls[kRecentKinds];
bool runningRecent = false;
bool usedRunRecent = false;

namespace {

const char* var(int id) {
  const char* text = KNConfig::getvar(id);
  return text ? text : "";
}

bool hasVisible(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (static_cast<unsigned char>(*p) > ' ') return true;
  return false;
}

// Splits the parameter text into at most 10 parameters: 0; 9 an unclosed quote.
int splitParameters(View* view, const char* text) {
  view->scriptParamCount = 0;
  for (auto& p : view->scriptParams) p[0] = 0;
  copyString(view->scriptParamText, text, sizeof view->scriptParamText);
  const char* p = view->scriptParamText;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (view->scriptParamCount < 10) {
    while (separator(*p)) ++p;
    if (!*p) break;
    const char* start = p;
    const char* end;
    if (*p == '"') {
      start = p + 1;
      end = std::strchr(start, '"');
      if (!end) {
        logError(2, "unclosed quote in parameter");
        return 9;
      }
      p = end + 1;
    } else {
      while (*p && !separator(*p)) ++p;
      end = p;
    }
    size_t length = static_cast<size_t>(end - start);
    char* out = view->scriptParams[view->scriptParamCount++];
    if (length > 190) length = 190;
    std::memcpy(out, start, length);
    out[length] = 0;
  }
  return 0;
}

}  // namespace

int runscript(View* view, int controlSlot, const char* code, const char* parameters) {
  if (!view) return 9;
  RecentControl record;
  std::string script;
  std::string parms;
  int type = 0;
  if (controlSlot == -1) {
    if (!code || !parameters) {
      logError(2, "invalid parms on runscript");
      return 9;
    }
    script = code;
    parms = parameters;
  } else if (controlSlot >= 0 && controlSlot < UserControl::kSlots) {
    int first = UserControl::varId(controlSlot, 0);
    if (!isControlId(first)) {
      logError(2, "invalid control %d", controlSlot);
      return 9;
    }
    const char* typeText = var(UserControl::varId(controlSlot, UserControl::kType));
    if (!typeText[0]) {
      logError(2, "undefined control %d", controlSlot);
      return 9;
    }
    type = std::atoi(typeText);
    if (type < 0 || type > 4) {
      logError(2, "wrong control type \"%s\"", typeText);
      return 9;
    }
    const char* scriptId = var(UserControl::varId(controlSlot, UserControl::kScript));
    if (!scriptId[0]) {
      logError(2, "missing script call in control %d", controlSlot);
      return 9;
    }
    int slot = -1;
    const char* found = allocScriptId(scriptId, &slot, false, "run");
    if (!found[0] || slot < 0) {
      logError(2, "invalid action id \"%s\"", scriptId);
      return 9;
    }
    script = var(ScriptSlot::varId(slot, ScriptSlot::kCode));
    const char* title = var(UserControl::varId(controlSlot, UserControl::kTitle));
    parms = var(UserControl::varId(controlSlot, UserControl::kParms));
    if (!hasVisible(parms.c_str()) && type != 3) parms = title;
    record.used = 1;
    copyString(record.type, typeText, sizeof record.type);
    copyString(record.title, title, sizeof record.title);
    copyString(record.parms, parms.c_str(), sizeof record.parms);
  }
  if ((controlSlot < -1 || controlSlot >= UserControl::kSlots) || !hasVisible(script.c_str())) {
    logError(2, "empty script");
    return 9;
  }
  if (splitParameters(view, parms.c_str()) != 0) return 9;
  bool wasRecent = runningRecent;
  if (!runningRecent) usedRunRecent = false;
  (void)view->runScript(script.c_str(), true);
  if (wasRecent || usedRunRecent || !record.used) return 1;
  if (type >= 1 && type <= 4) recentControls[type] = record;
  if (type != 3) recentControls[kRecentAnyButHotkey] = record;
  return 1;
}
