// fileset/CommandMask.h - command masks with placeholder tokens (#file, $base, ...) rendered
// per file, and the backslash escapes of format strings.
#pragma once

class Coi;

constexpr int kRenderedMaskSize = 4096;  // the output buffer of renderCommandMask

// Token rows of the command-mask table.
namespace masktoken {
constexpr int kPath = 0;
constexpr int kFile = 1;
constexpr int kUpath = 2;
constexpr int kUfile = 3;
constexpr int kRelfile = 4;
constexpr int kBase = 5;
constexpr int kExt = 6;
constexpr int kSince = 7;
constexpr int kText = 8;
constexpr int kTarg = 9;
}  // namespace masktoken

// 10 rows of 7 token words: plain, short, pure, pure short, quoted, quoted short, quoted other;
// an empty word is no token.
extern const char* const maskTokens[10][7];

// The row of the first token at the text ('#' or '$' and a token word, in table order; the targ
// row only after "-tomake"), with its length (placeholder included), whether it is a quoted form
// and whether its word holds "text"; -1 when there is none.
int findMaskToken(const char* text, int* length, bool* quoted, bool* textToken);
// Answers of renderCommandMask besides 0 and 9.
namespace maskrender {
constexpr int kNoToken = 1;        // the mask held no token: it renders the same for every file
constexpr int kUnknownToken = 10;  // an unknown token under "-strict" (reported)
}  // namespace maskrender

// Renders the mask for the file into out (kRenderedMaskSize characters): every token becomes its
// value, quoted forms in double quotes; with "-upath" or forceSlashes '/' stands for '\'.
// 0 when a token was replaced; maskrender::kNoToken when the mask held none; 9 a missing
// reference name or a format error; maskrender::kUnknownToken (all reported).
[[nodiscard]] int renderCommandMask(char* out, Coi* file, const char* mask, const char* lastTarget,
                                    bool forceSlashes);
// '"', '\'', '`' and the typographic quotes 0x91 to 0x94.
bool isQuoteChar(int c);
// Copies the text (length characters) into out, decoding backslash escapes when flags bit 1 is
// set or slash patterns are on ("\x" two hex digits, "\d" three decimal digits in strict mode,
// "\\", "\t", "\q", "\n", "\r", with flags bit 0 "\,"); with flags bit 1 any other escape is an
// error. 0; 9 after a reported error ("format string too long", a bad escape).
[[nodiscard]] int parseFormatString(char* out, int size, const char* text, int length, int flags);
