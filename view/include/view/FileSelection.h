// view/FileSelection.h - stepping through the texts that a view's path mask selects.
#pragma once

#include <cstdint>

class TextBlock;
class View;

// The next selected text index after the given one (bit 0x80: start before the first), 255
// when none; 0xFA..0xFD report a missing, stale or invalid map. Least form until the map
// exists: 0xFB, no map.
uint8_t fsmnext(View* view, uint8_t textIndex);
// The previous one, 255 when none. Least form until the map exists: 0xFB.
uint8_t fsmprev(View* view, uint8_t textIndex);
// The block has data and is neither loading, nor interleaved colour text, nor the help text.
// Least form until text blocks exist: false.
bool textCanWrap(TextBlock* block);
