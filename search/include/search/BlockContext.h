// search/BlockContext.h - the block-context search: the enclosing class, function or chapter of
// a line, found upwards by the compiled block-context patterns.
#pragma once

#include <cstdint>

#include "search/ContextMatchers.h"

class TextBlock;

constexpr int kBlockContextChars = 800;  // longest block-context text

// What the search found.
struct BlockContextHit {
  char text[kBlockContextChars + 1] = {};  // display text; empty without a hit
  int32_t line = -1;                       // global line the hit begins on; -1 without a hit
};

// Searches upwards from the text's line (an index into the block) over at most maxLines lines,
// not reaching the text's first line, trying every slot for which takesPart[slot] is set in
// slot order (a pattern beginning with "[start]" only once, at the text's third line). The first
// hit's display text goes to hit with NUL bytes dropped, TABs as blanks and runs of blanks after
// the first non-blank collapsed. True with a hit. Runs on the user-interface thread: the shared
// render buffer is copied at once.
bool findBlockContext(const TextBlock& block, int32_t line, int maxLines,
                      const bool takesPart[kContextMatchers], BlockContextHit* hit);
