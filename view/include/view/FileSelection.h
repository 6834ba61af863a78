// view/FileSelection.h - stepping through the texts that a view's path mask selects.
#pragma once

#include <cstdint>

class TextBlock;
class View;

// Text indexes are ints (the store holds up to 252 blocks); stepping answers below 0 say why
// no text came.
constexpr int kBeforeFirstText = -1;  // start index: the first selected text comes next
constexpr int kNoMoreTexts = -2;      // no further selected text
constexpr int kFileMapInvalid = -3;   // the map does not match the path mask (trace "fsn-3")
constexpr int kFileMapStale = -4;     // the store's text count changed since it was built
constexpr int kNoFileMap = -5;        // no map was built (trace "fsn-5")
constexpr int kTextBeyondMap = -6;    // the index lies at or beyond the map (trace "fsn-6")

// The next selected text after the given index (any negative index starts before the first),
// or one of the negative answers above. A stale map logs "fsmnext: fnum difference %ld %ld".
int fsmnext(View* view, int textIndex);
// The previous selected text before the index; kNoMoreTexts when none, also for an index below
// 1. Errors as for fsmnext, with the traces "fsp-3", "fsp-5", "fsp-6" and the error log
// "fsmprev: fnum difference %ld %ld".
int fsmprev(View* view, int textIndex);
// The block has data and is neither loading, nor interleaved colour text, nor the help text.
bool textCanWrap(TextBlock* block);
