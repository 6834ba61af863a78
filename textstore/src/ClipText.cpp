// textstore/ClipText.cpp - filling the clipboard text block from a clipboard text.
#include "textstore/ClipText.h"

#include <cstdio>
#include <cstring>

#include "base/MessageLog.h"
#include "base/ZMTMD5.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

constexpr const char* kClipName = "// clip";

// Drops a closing line of one blank of an open block (the pieces "... LF blank LF").
void dropClosingBlankLine(TextBlock* block) {
  // Example: "abc\n \n" has used 6; it drops to 4, the NUL goes to data[4], and "abc\n" is left. A
  // block ending otherwise stays as it is.
  int64_t n = block->used;
  if (n >= 3 && block->data[n - 1] == '\n' && block->data[n - 2] == ' ' && block->data[n - 3] == '\n') {
    block->used = n - 2;
    block->data[block->used] = 0;
    if (block->lineCount > 0) --block->lineCount;
  }
}

}  // namespace

// out must have room for 16 bytes; the digest is copied out because md5 ends with the call.
void md5Digest(const void* text, int64_t length, unsigned char out[16]) {
  ZMTMD5 md5;
  md5.update(text, length);
  std::memcpy(out, md5.digest(), 16);
}

// Without kAppend the block is reset and gets a record header first; with it the text continues
// the existing record. Both ways end with a one-blank line, which the next append removes again.
// When the block does not open, 9 is returned and lines and chars stay unset.
int fillClipBlock(TextBlock* block, int flags, const char* text, const ClipFill& fill,
                  int64_t* lines, int64_t* chars) {
  if (!block) return 9;
  bool append = (flags & clipfill::kAppend) != 0;
  const char* name = fill.name && fill.name[0] ? fill.name : kClipName;
  if (!append) block->reset(1);
  if (block->open() != 0) {
    logError(0, "failed to (re)load clip (2)");
    return 9;
  }
  FILE* scratch = nullptr;
  if ((flags & clipfill::kScratchFile) && fill.scratchPath) {
    scratch = std::fopen(fill.scratchPath, "wb");
    // A scratch file that cannot be created is only noted; the fill goes on and its result is
    // unaffected.
    if (!scratch) logMessage("[note] cannot create scratch file: %s", fill.scratchPath);
  }
  int rc = 0;
  if (append) {
    dropClosingBlankLine(block);
    // With prefix and name on lines of their own, more than two lines means there is already text
    // to separate from.
    if (fill.useSeparator && block->lineCount > 2) rc = block->addText(fill.separator ? fill.separator : "", true);
  } else {
    rc = block->setName(name);
    bool on = false, nameOnPrefix = false;
    const char* prefix = block->store ? block->store->linePrefix(&on, &nameOnPrefix) : ":file:";
    if (!prefix || !prefix[0]) prefix = ":file:";
    if (rc == 0 && nameOnPrefix) {
      char header[1200];
      std::snprintf(header, sizeof header, "%s %s", prefix, name);
      rc = block->addText(header, true);
    } else if (rc == 0) {
      rc = block->addText(prefix, true);
      if (rc == 0) rc = block->addText(name, true);
    }
  }
  int64_t taken = 0;
  int64_t length = text ? static_cast<int64_t>(std::strlen(text)) : 0;
  if (rc == 0 && !(flags & clipfill::kHeaderOnly) && text) {
    const char* p = text;
    const char* end = text + length;
    while (rc == 0 && p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* lineEnd = lf ? lf : end;
      int64_t n = lineEnd - p;
      if (n > kClipLineChars) n = kClipLineChars;
      // The CR search stays within the capped length. "ab\r\ncd" gives the lines "ab" and "cd", so
      // lines is 2 and chars, which counts line ends too, is 6.
      if (const void* cr = std::memchr(p, '\r', static_cast<size_t>(n))) n = static_cast<const char*>(cr) - p;
      rc = block->addText(p, true, n);
      ++taken;
      if (scratch) {
        bool written = std::fwrite(p, 1, static_cast<size_t>(n), scratch) == static_cast<size_t>(n) &&
                       std::fwrite("\r\n", 1, 2, scratch) == 2;
        if (!written) {
          logError(0, "disk full, cannot write output file");
          std::fclose(scratch);
          // The null pointer stops further writes and the closing messages, while the block still
          // receives the remaining lines.
          scratch = nullptr;
          std::remove(fill.scratchPath);
        }
      }
      p = lf ? lf + 1 : end;
    }
  }
  if (lines) *lines = taken;
  if (chars) *chars = length;
  if (rc == 0) rc = block->addText(" ", true);
  // Marked before closing, so that closing does not ask the file system for the pseudo name.
  if (fill.markClip) block->isClip = true;
  if (block->close() != 0) rc = 9;
  if (scratch) {
    std::fclose(scratch);
    logMessage("[blue] scratch file created:");
    logMessage("[blue] %s", fill.scratchPath);
  }
  // Line count and sizes have changed, even after a failed addText, so the store's numbering,
  // totals and address index are renewed.
  if (block->store) {
    block->store->freeSortedIndex();
    block->store->rebuildIndex();
  }
  return rc;
}
