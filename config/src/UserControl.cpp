// config/UserControl.cpp - lookups over user controls and script slots.
#include "config/UserControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"

// Finds which scripts the user controls refer to, and picks the slot and id for a script. The
// allocator looks up the wanted id first, surveys the slots, and only then fills or recycles one.
// Controls and slots live in configuration variables, and each allocator run also rewrites this
// list text.
char scriptIdLists[2100];

namespace {

constexpr int kListSize = 1024;

const char* var(int id) {
  const char* text = KNConfig::getvar(id);
  return text ? text : "";
}

void setVar(int id, const char* text) { (void)KNConfig::setvar(id, text); }

// Adds an id and a blank to a list that keeps within its size.
void addToList(char* list, const char* id) {
  size_t length = std::strlen(list);
  size_t add = std::strlen(id) + 1;
  // An id that does not fit is dropped whole, not cut: with 1019 characters in the list, "1234"
  // and its blank make 1024 and are refused.
  if (length + add >= kListSize) return;
  std::snprintf(list + length, kListSize - length, "%s ", id);
}

}  // namespace

bool isScriptReferenced(const char* scriptId) {
  if (!scriptId || !scriptId[0]) return false;
  for (int i = 0; i < UserControl::kSlots; ++i) {
    int id = UserControl::varId(i, UserControl::kType);
    if (!isControlId(id)) break;
    // A control with an empty type counts as absent, so a script id left in it does not keep that
    // script in use.
    if (!var(id)[0]) continue;
    if (std::strcmp(var(UserControl::varId(i, UserControl::kScript)), scriptId) == 0) return true;
  }
  return false;
}

int findScriptSlot(const char* scriptId) {
  if (!scriptId || !scriptId[0]) return -1;
  for (int j = 0; j < ScriptSlot::kSlots; ++j) {
    int idVar = ScriptSlot::varId(j, ScriptSlot::kId);
    if (!isScriptId(idVar)) break;
    if (std::strcmp(var(idVar), scriptId) == 0) return j;
  }
  return -1;
}

// The returned text stays valid until the next call on the same thread. When the id is unknown and
// allocate is false, it is empty and *slot is untouched.
const char* allocScriptId(const char* wantedId, int* slot, bool allocate, const char* purpose) {
  (void)purpose;
  static thread_local char result[32];
  result[0] = 0;
  char used[kListSize] = "Used script IDs: ";
  char unused[kListSize] = "Unused script IDs: ";

  long highest = 0;
  int firstFree = -1;
  int lowestUnused = -1;
  long lowestCnt = 0;
  int unusedCount = 0;
  int found = findScriptSlot(wantedId);
  for (int j = 0; j < ScriptSlot::kSlots; ++j) {
    int idVar = ScriptSlot::varId(j, ScriptSlot::kId);
    if (!isScriptId(idVar)) break;
    const char* id = var(idVar);
    if (!id[0]) {
      if (firstFree < 0) firstFree = j;
      continue;
    }
    long number = std::atol(id);
    // Used and unused ids both count, so highest + 1 cannot repeat a number already held by a
    // slot.
    if (number > highest) highest = number;
    if (isScriptReferenced(id)) {
      addToList(used, id);
      continue;
    }
    addToList(unused, id);
    ++unusedCount;
    long cnt = std::atol(var(ScriptSlot::varId(j, ScriptSlot::kCnt)));
    // The strict comparison keeps the earliest slot when counts are equal.
    if (lowestUnused < 0 || cnt < lowestCnt) {
      lowestUnused = j;
      lowestCnt = cnt;
    }
  }

  int chosen = found;
  if (found >= 0) {
    copyString(result, var(ScriptSlot::varId(found, ScriptSlot::kId)), sizeof result);
  } else if (allocate) {
    char newId[24];
    std::snprintf(newId, sizeof newId, "%ld", highest + 1);
    // Empty slots are preferred while at most four scripts are unreferenced. With five, or with no
    // empty slot, the one with the lowest count is recycled and its code cleared, so the new id
    // does not inherit it.
    if (lowestUnused >= 0 && (unusedCount > 4 || firstFree < 0)) {
      chosen = lowestUnused;
      setVar(ScriptSlot::varId(chosen, ScriptSlot::kCode), "");
    } else if (firstFree >= 0) {
      chosen = firstFree;
    }
    if (chosen >= 0) {
      setVar(ScriptSlot::varId(chosen, ScriptSlot::kId), newId);
      copyString(result, newId, sizeof result);
    } else {
      logMessage("[error] no free script slots left, using first");
      chosen = 0;
    }
  }
  if (slot && chosen >= 0) *slot = chosen;

  copyString(scriptIdLists, used, sizeof scriptIdLists);
  if (unusedCount > 0 && std::strlen(used) + std::strlen(unused) < 1014)
    std::snprintf(scriptIdLists, sizeof scriptIdLists, "%s\n%s", used, unused);
  return result;
}
