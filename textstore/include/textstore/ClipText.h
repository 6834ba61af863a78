// textstore/ClipText.h - the clipboard text as a text of the store: filling "// clip" from a
// clipboard text, and the digest the clipboard monitor compares texts with.
#pragma once

#include <cstdint>

class TextBlock;

// Flags of fillClipBlock.
namespace clipfill {
constexpr int kAppend = 1;      // behind the text already there
constexpr int kHeaderOnly = 2;  // the clipboard text is not taken: only the header lines
constexpr int kScratchFile = 4; // the text is also written to a scratch file with CRLF line ends
}  // namespace clipfill

constexpr int kClipLineChars = 4086;  // longest clipboard line kept

// How the block is filled besides the flags.
struct ClipFill {
  const char* name = nullptr;       // the text's name; none: "// clip"
  bool useSeparator = false;        // "clipAppendUseSeparator": the separator between appends
  const char* separator = "";       // the separator line
  const char* scratchPath = nullptr; // the scratch file of kScratchFile
  bool markClip = true;             // the block becomes the clipboard text
};

// Fills the block from the text (the caller holds the store busy). Loading resets the block
// (name and wrap settings kept), names it and writes the record header; appending drops a
// closing empty line and, with the separator on and more than 2 lines, adds the separator.
// Every line of the text (up to an LF, cut at its first CR and at 4,086 characters) is added
// with a blank end; a line of one blank closes the record. lines and chars (may be none) get
// the lines taken and the text's length. 0; 9 after a logged failure ("failed to (re)load clip
// (2)" when the block cannot be opened).
int fillClipBlock(TextBlock* block, int flags, const char* text, const ClipFill& fill,
                  int64_t* lines, int64_t* chars);
// The MD5 digest of the bytes.
void md5Digest(const void* text, int64_t length, unsigned char out[16]);
// Backslash and slash.
inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }
