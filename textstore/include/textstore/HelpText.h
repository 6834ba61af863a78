// textstore/HelpText.h - the built-in help text: its packed form, the platform filter of its
// lines, the help block it builds with a chapter index, and the registered link targets.
#pragma once

#include <cstdint>

class TextBlock;
class TextStore;

namespace help {
constexpr int64_t kBufferChars = 269926;  // room of the unpacked help text
constexpr int kMaxLineChars = 4086;       // a help line of more characters ends a pass
constexpr int kMaxAnchorChars = 89;       // a link name is cut there
constexpr int kSampleScripts = 4;         // the sample scripts "{ploven1}" .. "{ploven4}"
}  // namespace help

// The packed help text and the sample scripts stored with the program (made at build time
// from the help source).
extern const uint8_t packedHelp[];
extern const int64_t packedHelpSize;
extern const char* const helpSampleScripts[help::kSampleScripts];

// Run-length unpacking: each control byte n below 64 copies the next n bytes; n of 64 or more
// writes the pattern of the next n / 64 bytes n % 64 times. The output is terminated. 0; 9 when
// a byte would be written at or beyond size - 1 (the output then holds what fitted), or when
// the packed data ends inside a control's bytes. written (when given) gets the count.
[[nodiscard]] int unpackRunLength(const uint8_t* packed, int64_t packedSize, char* output,
                                  int64_t size, int64_t* written = nullptr);
// Unpacks the stored help text into output: 0; 9 as unpackRunLength.
[[nodiscard]] int unpackHelp(char* output, int64_t size);
// The unpacked help text, unpacked on the first call and kept for the process run; an empty
// text after "failed to load help" (or "help buffer overflow") was reported.
const char* helpText();

// Platform lines: from text, skips the lines that begin with "x:" or with the other platform's
// prefix ("w:" in linux mode, "u:" otherwise); returns the next line behind its own prefix
// ("w:" or "u:" of this platform, "b:"), or as it is.
const char* skipPlatformLines(const char* text, bool linuxMode);

// Link targets of the help block: name (at most 89 characters of length) to a line of the
// block. A name registered again gets the new line.
void addHelpAnchor(const char* name, int length, int32_t line);
// The registered line of the link, or -1 after the error "broken help link: %s".
int32_t findHelpAnchor(const char* link);
// Forgets all link targets (tests).
void clearHelpAnchors();

struct HelpBuildOptions {
  bool linuxMode = false;       // show "u:" lines instead of "w:" lines
  bool portableMode = false;    // add the portable-mode line to the header
  const char* text = nullptr;   // the help source; none: helpText()
};

// Adds the help block to the store: named "// help", its record header, the product lines, then
// the help lines with the chapter index, the sample scripts and the link targets registered
// (every line stored with a blank end). The block is closed, marked as help, and its lines get
// syntax class 8 (the markup class) - the only block that gets it. Returns the block; none after
// the error was reported ("failed to open help (2)" or "(3)"); a line that cannot be added ends
// the text there.
TextBlock* buildHelpBlock(TextStore* store, const HelpBuildOptions& options);
// Adds a fixed text as a new closed block named name: a blank line, the store's prefix line and
// the name line, then the lines of text, each cut at its first CR (a line of more than 4086
// characters logs "text overflow" and ends the text). Returns the block; none after "failed to
// open text (2)" or "(3)".
TextBlock* addFixedTextBlock(TextStore* store, const char* name, const char* text);
// The help block of the store, or none.
TextBlock* findHelpBlock(TextStore* store);
