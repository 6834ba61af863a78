// scripts/UserControls.h - lookups over user controls and script slots, the hotkey syntax and
// the texts of the keys the views report.
#pragma once

#include <string>

// The 84 key names a hotkey may end in.
extern const char* const hotkeyKeyNames[84];

// Index of the first control (up to the first invalid id) with that type and title; -1 none.
int findUserControl(const char* type, const char* title);
// Another script slot than the given one whose id equals id: its index, else -1.
int findScriptById(const char* id, int exceptSlot);
// "alt+", "ctrl+", "shift+" in this order and a key name: 0; 9 with the reason in message.
int parseHotkeySpec(const char* text, char* message, int size);
bool isValidHotkey(const char* text);
// "used by %s \"%s\"" (and " and %d more") for the first other control calling the script;
// empty when none. The text lives until the next call.
const char* describeScriptUsers(const char* scriptId, int exceptControl);
// A short button title from a mask, into out (300 characters).
void titleFromSearchMask(const char* mask, char* out, int size);

// The hotkey text of a key name with the modifiers held now ("alt+", "ctrl+" unless Alt is
// held, "shift+", then the name).
std::string hotkeyEvent(const char* keyName);
// The control slot of the hotkey whose title is the hotkey text (for instance "ctrl+shift+q"),
// as the configuration holds it now; -1 when "userkeys" is off, the text is no valid hotkey or
// no hotkey control has it.
int findHotkeyControl(const char* event);
class View;
// Offers a key name with the modifiers held now to the hotkeys, ahead of what the key does
// otherwise: runs the hotkey's control in the view (View::runHotkey) and gives true; false, and
// nothing changes, when no hotkey has that text.
bool offerHotkey(View* view, const char* keyName);
