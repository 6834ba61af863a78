// scripts/ExternalCommands.h - helpers around external commands and configuration reloads.
#pragma once

class View;

// Answers of compareOptionalText besides 0, both absent or equal.
namespace optionaltext {
constexpr int kDiffers = 1;     // only a present, or they differ
constexpr int kOnlySecond = 2;  // only b present
}  // namespace optionaltext

// Compares two texts that may be absent: 0, optionaltext::kDiffers or kOnlySecond.
int compareOptionalText(const char* a, const char* b);
// Writes one text line to the message log: the engine's trace receiver while trace mode is on.
void logLineCallback(const char* text);
// Opens the file in the system folder's Notepad, the path as one quoted argument; a path
// holding a double quote is refused (logged). True when Notepad started.
bool openInNotepad(View* view, const char* path);
