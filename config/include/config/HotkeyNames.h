// config/HotkeyNames.h - the short forms of hotkey names: script names and button labels.
#pragma once

// Short form of a hotkey name: "ctrl+" "c", "shift+" "s", "alt+" "a", "num" "n", "up" dropped,
// "down" "d", "xbutton" "xb", "mbutton" "mb"; the output stops 20 characters before the end
// of the buffer.
void normalizeHotkeyName(const char* hotkey, char* buffer, int size);
// The label of a hotkey button: "ctrl+" dropped with modifier bit 1, "shift+" bit 2, "alt+"
// bit 4; "num" "n", "up" dropped, "down" "d", "xbutton" "x", "mbutton" "m"; the same reserve.
void hotkeyLabel(const char* hotkey, char* buffer, int size, int* modifiers);
