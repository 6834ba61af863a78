// base/EnginePrint.h - the engine's error, warning and note printers, plain and tagged colour
// output, and the colour model of the console.
#pragma once

#include "base/FormatAttr.h"

#include <cstdint>

// Console colour settings; defaults as constructed.
struct ColorSettings {
  int bold = 1;
  int bright = 0;
  int head = 5;
  int example = 11;
  int file = 12;
  int link = 12;
  int hit = 5;
  int replacement = 11;
  int error = 3;
  int warning = 11;
  int prefix = 12;
  int time = 12;
  int traceInclude = 12;
  int traceExclude = 11;
};
extern ColorSettings colorSettings;

// Guards the printers' buffers and the callback call. Taken before the message log's lock,
// never after it.
class EnginePrintLock {
public:
  EnginePrintLock();
  ~EnginePrintLock();
  EnginePrintLock(const EnginePrintLock&) = delete;
  EnginePrintLock& operator=(const EnginePrintLock&) = delete;
};

// Each printer returns 0, so that callers can return its result plus 9.
int printError(const char* format, ...) KV_PRINTF(1, 2);
int printWarning(const char* format, ...) KV_PRINTF(1, 2);
int printNote(const char* format, ...) KV_PRINTF(1, 2);
// An error on the console with system error details; never goes to the callback.
int printErrorDetail(const char* operation, const char* format, ...) KV_PRINTF(2, 3);
void printWriteFailHints(const char* operation);
// Reports an error (a warning when the text begins with "[warn] ") about a file and explains
// control characters in its name.
int warnFileName(const char* fileName, const char* format, ...) KV_PRINTF(2, 3);
int printUnexpectedParam(const char* command, const char* parameter);
int printChainConflict(const char* command, const char* parameter);
// The latest error or warning text once an error has been printed, else "". Copy it at once.
const char* lastErrorText();
// Copies lastErrorText into target under the print lock.
void copyLastErrorText(char* target, int size);
// "%d,%s" of a system error code (negative: the calling thread's last error); "" without text.
const char* systemErrorText(int code);
int printMessage(const char* format, ...) KV_PRINTF(1, 2);
// Tagged colour print: "<file>", "<head>", "$" lines, "#" lines, "[red]" and the rest.
int printx(const char* format, ...) KV_PRINTF(1, 2);
// Converts tagged text into text and attribute letters, as printx does before printing.
// Both buffers hold room characters plus a terminator.
void convertPrintTags(const char* input, char* text, char* attributes, int room);
void printColorText(const char* text, const char* attributes, bool newLine);
int colorOfLetter(char letter);
char colorLetterOfName(const char* name, char fallback);
void parseColorConfig(const char* text);
void setTextColor(int color);
void printHtmlEscaped(const char* text, int length);
int printHelpText(const char* format, ...) KV_PRINTF(1, 2);

// Resets the printer state that a run keeps (error-seen flag, warned-once flags, last colour).
// Only tests call it.
void resetEnginePrintState();
