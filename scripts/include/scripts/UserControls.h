// scripts/UserControls.h - lookups over user controls and script slots, the hotkey syntax and
// the hotkeys registered with the system.
#pragma once

#include <windows.h>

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

// Registers every hotkey control with the system for the window (the previous ones are
// released first). A combination the system refuses is reported once; the others still work.
// Returns the number registered.
int registerUserHotkeys(HWND window);
void unregisterUserHotkeys(HWND window);
// WM_HOTKEY: runs the control behind the hotkey id for the view of the window.
void onUserHotkey(HWND window, WPARAM hotkeyId);
