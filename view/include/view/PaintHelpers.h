// view/PaintHelpers.h - small text helpers of the painter.
#pragma once

// Skips whole lines beginning with "w:" in linux mode, "u:" outside it and "x:" always; then
// returns the next line behind its "w:" (outside linux mode), "u:" (in linux mode) or "b:"
// prefix, else the line itself.
const char* skipPlatformLines(const char* text, bool linuxMode);
// Short form of a hotkey name: "ctrl+" "c", "shift+" "s", "alt+" "a", "num" "n", "up" dropped,
// "down" "d", "xbutton" "xb", "mbutton" "mb"; the output stops 20 characters before the end
// of the buffer.
void normalizeHotkeyName(const char* hotkey, char* buffer, int size);
