// fileset/FolderParams.h - the folder syntax of the tool engine: a folder text cut into tokens
// and turned into the file set, the list of single files and a few switches.
#pragma once

#include <memory>
#include <vector>

#include "base/Array.h"

// Bits of the parsers' flags.
namespace dirparms {
constexpr int kStarMasks = 1;    // every layer without file masks gets "*"
constexpr int kDotRoot = 2;      // without a root, the root "."
constexpr int kCommandMode = 4;  // command mode: "-yes" and "-justrc" are keywords
}  // namespace dirparms

constexpr int kFolderTextMax = 4096;      // characters of a folder text
constexpr int kParameterFileDepth = 8;    // parameter files that may name further ones

struct FolderTokens;

// What the folder parser keeps beside the file set and the walk state: the tokens of the last
// parse and the switches and word lists it reads from them. Filled by a parse, read by the walks
// and commands after it, reset with the walk input.
class FolderParams {
public:
  FolderParams();
  ~FolderParams();
  FolderParams(const FolderParams&) = delete;
  FolderParams& operator=(const FolderParams&) = delete;

  bool allTokensAbsolute = false;  // every token of the last flat parse was an absolute name
  bool skipRootFiles = false;      // a "+" folder mask: files directly in a root are skipped
  Array grepWords;                 // Array "grep": words given after "-pat"
  Array binaryExtensions;          // Array "incbin": extensions after "-addbin"
  // The tokens of the folder text and of every parameter file it named, kept until the next
  // parse (the token vectors point into them).
  std::vector<std::unique_ptr<FolderTokens>> tokenSets;
  int parameterFileDepth = 0;      // parameter files being read, one inside the other
};

// The tool engine's folder parameters, filled by the parsers below.
extern FolderParams folderParams;

// Cuts the folder text (at most kFolderTextMax characters) into tokens: blanks, TABs and line
// ends separate, a token that begins with a double quote runs to the next one, '#' or ';' where
// a token would begin starts a comment line. A chain text, when given, becomes token 0. The
// tokens are kept until the next parse. Then processDirParms. 0; 9 on a parameter error
// (reported), also for a longer text.
[[nodiscard]] int processFlatDirParms(const char* chainText, const char* text, int flags);
// Turns tokens[start..] into the file set: the long format ("-dir" roots, "-file" masks, "-sub"
// folder masks, ...) or the short format (a folder followed by file masks, or a list of files).
// "-from=", "-fileset" and "-view" read the tokens from a file, nested at most
// kParameterFileDepth deep. With stopOut an unknown option ends the parse there (its index, or 0
// when all tokens were used); addedOut receives whether anything was added. 0 or 9 (reported).
[[nodiscard]] int processDirParms(const char* command, int count, const char* const* tokens,
                                  int start, int flags, int* stopOut, bool* addedOut);
// One folder or URL as the only root, with the file mask "*". 0; 9 "directory not found: %s"
// for a local name that is no folder.
[[nodiscard]] int setSingleRootDir(const char* dir);
// A container named among the file masks as a folder mask: "*" and the name (the negation kept
// in front), unchanged with a wildcard; the mask's error is or-ed into errors. 0, or 9 when
// errors is non-zero.
[[nodiscard]] int addConvPathMask(const char* name, int* errors, int origin);

void resetFileSet();
// Resets the file set, the chain's has-files flag and the list of single files.
void resetWalkInput();
// Frees the token tables of the last parse (engine shutdown).
void deleteParameterTokens();

bool isDirParmKeyword(const char* text);  // "-dir", "-file", "-from=...", "-fileset", "-view"
bool hasWildcard(const char* text);       // the wildcard character, '*' or '?'
bool endsWithBackslash(const char* text); // non-empty and ends with '\'
void stripTrailingBackslashes(char* text);
bool isHttpUrl(const char* text);         // "http://" or "https://"
// Moves over blanks, TABs, line ends and comment lines ('#' or ';' where a token would begin).
const char* skipBlanksAndComments(const char* cursor);
