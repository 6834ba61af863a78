// bookmarks/ControlScripts.cpp - the control script runner.
#include "bookmarks/ControlScripts.h"

#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "view/View.h"

// Runs the script behind a control slot, or a script text handed in directly, and notes when it
// ran and with what. runscript checks the control's variables in KNConfig, resolves the script id,
// splits the parameters into the view's script session and then runs the code there. controlRuns
// is the state these functions share: click ticks by slot, the last run, and a record of the
// latest control of a type.
ControlRunState controlRuns;

namespace {

bool hasVisible(const char* text) {
  for (const char* p = text; p && *p; ++p) {
    if (static_cast<unsigned char>(*p) > ' ') return true;
  }
  return false;
}

}  // namespace

void stampControlClick(int slot) {
  if (slot >= 0 && slot < UserControl::kSlots) controlRuns.clickTicks[slot] = getTickMs();
}

// A negative slot asks about any control. A click or a run counts while it is less than 500 ms
// old: at 499 the answer is true, at 500 false. A click tick of 0 stands for no click.
bool controlRanRecently(int slot) {
  constexpr int64_t kRecentMs = 500;
  int64_t now = getTickMs();
  for (int i = 0; i < UserControl::kSlots; ++i) {
    if (slot >= 0 && i != slot) continue;
    if (controlRuns.clickTicks[i] != 0 && now - controlRuns.clickTicks[i] < kRecentMs) return true;
  }
  if (controlRuns.last.slot < 0 || (slot >= 0 && controlRuns.last.slot != slot)) return false;
  return now - controlRuns.last.tick < kRecentMs;
}

int splitScriptParameters(View* view, const char* text) {
  return view->scriptSession.setParameters(text);
}

// Returns 1 once the script was handed to the view and 9 when it is refused; the script's own
// result is dropped. Slot -1 uses the caller's code and parameters, a valid slot ignores both and
// reads the configuration.
int runscript(View* view, int slot, const char* code, const char* parameters) {
  RecentControl record;
  int type = 0;
  const char* script = code;
  const char* params = parameters;
  if (slot == -1) {
    if (!code || !parameters) {
      logError(0, "invalid parms on runscript");
      return 9;
    }
  } else if (slot >= 0 && slot < UserControl::kSlots) {
    int id = UserControl::varId(slot, UserControl::kType);
    if (!isControlId(id)) {
      logError(0, "invalid control %d", slot);
      return 9;
    }
    const char* typeText = KNConfig::getvar(UserControl::varId(slot, UserControl::kType));
    const char* parms = KNConfig::getvar(UserControl::varId(slot, UserControl::kParms));
    const char* scriptId = KNConfig::getvar(UserControl::varId(slot, UserControl::kScript));
    const char* title = KNConfig::getvar(UserControl::varId(slot, UserControl::kTitle));
    if (!typeText[0]) {
      logError(0, "undefined control %d", slot);
      return 9;
    }
    // The type later indexes controlRuns.recent, so the range check below must stay ahead of that
    // use.
    type = std::atoi(typeText);
    if (type < 0 || type > 4) {
      logError(0, "wrong control type \"%s\"", typeText);
      return 9;
    }
    if (!scriptId[0]) {
      logError(0, "missing script call in control %d", slot);
      return 9;
    }
    // Looked up without allocating, which also renews the script dialog's id lists.
    int scriptSlot = -1;
    if (!allocScriptId(scriptId, &scriptSlot, false, "run")[0] || scriptSlot < 0) {
      logError(0, "invalid action id \"%s\"", scriptId);
      return 9;
    }
    script = KNConfig::getvar(ScriptSlot::varId(scriptSlot, ScriptSlot::kCode));
    // Blank parameters are replaced by the control's title, except for type 3, which keeps them
    // blank.
    params = (!hasVisible(parms) && type != 3) ? title : parms;
    record.used = 1;
    copyString(record.type, typeText, sizeof record.type);
    copyString(record.title, title, sizeof record.title);
    copyString(record.parameters, params, sizeof record.parameters);
  } else {
    // Slots outside the valid range end in the "empty script" refusal, because hasVisible(nullptr)
    // is false.
    script = nullptr;
  }
  if (!hasVisible(script)) {
    logError(0, "empty script");
    return 9;
  }
  if (splitScriptParameters(view, params) != 0) return 9;
  // Read before the run, so that a change the script makes to the flag cannot alter the decision
  // about the records below.
  bool wasRunningRecent = controlRuns.runningRecent;
  if (!controlRuns.runningRecent) controlRuns.usedRunRecent = false;
  (void)view->runScript(script, true);
  // Stamped after runScript returns, so the 500 ms of controlRanRecently count from the end of the
  // run.
  if (slot >= 0) controlRuns.last = {slot, getTickMs()};
  if (slot >= 0 && !wasRunningRecent && !controlRuns.usedRunRecent && record.used) {
    // Type 0 has no record of its own; every type but hotkeys also fills the "any" record.
    if (type >= 1) controlRuns.recent[type] = record;
    // Type 3 lands in recent[3] alone, type 2 in recent[2] and recent[0], type 0 in recent[0]
    // alone.
    if (type != 3) controlRuns.recent[0] = record;
  }
  return 1;
}
