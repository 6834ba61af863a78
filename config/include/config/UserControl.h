// config/UserControl.h - user controls and script slots as configuration strings, and the
// choice of script ids.
#pragma once

#include "config/KNConfig.h"  // isControlId, isScriptId

// Control i: five strings at ids 1000 + 5i: type ("1" action button, "2" scope button, "3"
// hotkey, "4" bookmark script; empty: free), parms, views, script id, title.
struct UserControl {
  static constexpr int kFirstId = 1000;
  static constexpr int kSlots = 50;
  enum Field { kType, kParms, kViews, kScript, kTitle, kFields };
  static constexpr int varId(int slot, int field) { return kFirstId + kFields * slot + field; }
};

// Script slot j: three strings at ids 1265 + 3j: id (a decimal number; empty: free), code
// (lines joined by CR LF), cnt (the edit counter).
struct ScriptSlot {
  static constexpr int kFirstId = 1265;
  static constexpr int kSlots = 50;
  enum Field { kId, kCode, kCnt, kFields };
  static constexpr int varId(int slot, int field) { return kFirstId + kFields * slot + field; }
};


// A control in use calls the script id.
bool isScriptReferenced(const char* scriptId);

// The slot holding the script id, or -1 when no slot holds it (an empty id included). Reads
// only: the id lists of the script dialog stay as they are.
int findScriptSlot(const char* scriptId);

// The script id to use: the slot holding the wanted id, or with allocate a slot chosen for a
// new script (an unused one with the lowest cnt, its code emptied, when more than 4 scripts are
// unused or no slot is free; else the first free one). Empty when nothing is found without
// allocate, and when no slot can be had ("[error] no free script slots left, using first",
// slot 0). The slot index goes to slot when given. The purpose names the caller.
const char* allocScriptId(const char* wantedId, int* slot, bool allocate, const char* purpose);

// "Used script IDs: " and "Unused script IDs: " with the ids of the last allocScriptId, for
// the script dialog.
extern char scriptIdLists[2100];
