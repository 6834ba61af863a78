// bookmarks/ErrorDetails.h - the list of recent bookmark load and import messages, shown
// together in one box.
#pragma once

#include "base/FormatAttr.h"

// Formats the message (at most 4,096 characters), appends it and logs it as "[blue] %s".
// 0; 9 when the list cannot be created (the lack of memory is reported).
int addErrorDetail(const char* format, ...) KV_PRINTF(1, 2);
// The same without logging.
int addErrorDetailQuiet(const char* format, ...) KV_PRINTF(1, 2);
// All messages in one box captioned "last error details", each with its line ends turned into
// blanks and followed by an empty line, stopping before 99,979 characters; "there are no
// messages." without any.
void showErrorDetails();
// The text showErrorDetails shows.
const char* errorDetailsText();
bool hasErrorDetails();
int errorDetailCount();
// Message i; "" outside the list.
const char* errorDetailAt(int i);
void clearErrorDetails();
// Frees the list at exit.
void freeErrorDetails();
