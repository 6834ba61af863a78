// fileset/FolderParams.cpp - folder texts into tokens, tokens into the file set.
#include "fileset/FolderParams.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "WalkTrace.h"
#include "base/Array.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/SpecialChars.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "fileset/CommandChain.h"
#include "fileset/FileSet.h"
#include "fileset/GeneralOptions.h"
#include "base/ToolOptions.h"
#include "fileset/WalkState.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "vfs/CoiPaths.h"
#include "vfs/CoiTable.h"
#include "vfs/FileCache.h"

// One parse's tokens: the owned texts and the argument vector over them.
struct FolderTokens {
  // The table holds the token texts and the vector holds pointers into it, so a set must stay
  // alive as long as someone still uses a token pointer from it.
  StringTable texts;
  std::vector<const char*> vector;

  // Pushes the pointer the table hands back, not the caller's own. readParameterFile frees its
  // text buffer before the tokens are parsed, so the vector must not point into that buffer.
  int add(const char* token) {
    const char* stored = nullptr;
    // Leaves before the push, so a failed store adds no entry to the vector.
    if (texts.addEntry(token, -1, &stored) != 0) return 9;
    vector.push_back(stored);
    return 0;
  }
};

FolderParams::FolderParams() : grepWords("grep"), binaryExtensions("incbin") {}
FolderParams::~FolderParams() = default;

// Shared by nested parses: the token sets, the nesting depth and the word lists live here and not
// in the parse calls, so they carry over from a parameter file to the text that named it.
FolderParams folderParams;

namespace {
// Counts without the terminator; addConvPathMask has a buffer one larger and refuses a longer mask
// instead of cutting it.
constexpr int kConvMaskMax = 90;  // characters of a converted path mask

using TokenSet = FolderTokens;

// Each set is its own heap object, so its address stays valid when a nested parameter file appends
// another set while the outer one is still being parsed. The sets live on until
// deleteParameterTokens.
TokenSet* newTokenSet() {
  folderParams.tokenSets.push_back(std::make_unique<TokenSet>());
  return folderParams.tokenSets.back().get();
}

// The terminating zero is not a token end here, so loops using this test must check for it
// themselves.
bool isTokenEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the work text (changed in place) into tokens of the set; counts the absolute ones.
int cutTokens(char* text, TokenSet* set, int* absolute) {
  char* p = text;
  for (;;) {
    // Comments are looked for only where a token could begin, so "a#b" stays one token while "a
    // #b" is "a" followed by a comment.
    p = const_cast<char*>(skipBlanksAndComments(p));
    if (!*p) break;
    char* start = p;
    // A quoted part may hold blanks: the cursor jumps behind the closing quote first and only then
    // looks for the next blank.
    if (*p == '"') {
      char* quote = std::strchr(p + 1, '"');
      // Without a closing quote the rest of the text becomes one token.
      p = quote ? quote + 1 : p + std::strlen(p);
    }
    while (*p && !isTokenEnd(*p)) ++p;
    // Ends the token in place and steps over the blank. At the end of the text the cursor stays on
    // the zero, which ends the loop in the next round.
    if (*p) *p++ = '\0';
    char* token = start;
    // Strips the surrounding quotes: "my dir" in quotes becomes my dir. A single quote character
    // with nothing behind it is kept as it is.
    if (token[0] == '"' && token[1]) {
      ++token;
      size_t length = std::strlen(token);
      if (length > 0 && token[length - 1] == '"') token[length - 1] = '\0';
    }
    // A pair of quotes with nothing between them is empty by now and is dropped, so no empty token
    // gets into the set.
    if (!token[0]) continue;
    if (walkTraceOn()) {
      const char* previous = set->vector.empty() ? nullptr : set->vector.back();
      // The password may stand in the token after "-pw" or behind "-pw=", so the previous token
      // has to be looked at before this one is printed.
      const char* shown = previous && std::strcmp(previous, "-pw") == 0 ? "***"
                          : strBegins(token, "-pw=")                    ? "-pw=***"
                                                                        : hideUrlSecrets(token);
      walkTrace("token: <<%s>>\n", shown);
    }
    if (set->add(token) != 0) return printError("out of memory: tokens\n") + 9;
    // The counter is null for parameter files, so their tokens do not change allTokensAbsolute,
    // which stays as the outer text set it.
    if (absolute && isAbsolutePath(token)) ++*absolute;
    // Works while the text is still being cut, so the archive options are on before the first
    // token of this set is parsed.
    if (isArchiveMask(token, 4)) setArchiveOptions(true, true, 2);
  }
  return 0;
}

// A token that would start a command chain is refused: chains are not run from folder text.
int refuseChainStart(const char* command, const char* const* tokens, int count, int i) {
  int stop = 0;
  int answer = isChainStart(command, tokens, count, i, &stop, false);
  // Zero means the token starts no chain. Any other answer ends the parse with 9, but only
  // kChainStarts is reported here.
  if (answer == 0) return 0;
  if (answer == kChainStarts) printError("unknown dir or file parameter: %s\n", tokenForTrace(tokens, i));
  return 9;
}

// A Coi for the name from the file cache or made new, with one reference the caller drops.
Coi* lookUpCoi(const char* name, const char* root) {
  // The callers pass the result to CoiAutoRelease whichever way it was found, so the new object
  // gets its reference below to match a cached one.
  if (Coi* cached = fileCache.get(name)) return cached;
  Coi* made = new Coi(name, root);
  made->incRef();
  return made;
}

// traceText is used as the format of the trace call, so it needs exactly one %s, for the name.
void addToFileList(Coi& coi, const char* traceText) {
  walkTrace(traceText, hideUrlSecrets(coi.name()));
  if (walkState.fileList.addEntry(coi) != 0) printError("out of memory: %s\n", hideUrlSecrets(coi.name()));
}

int readParameterFile(const char* command, const char* name, int flags) {
  // The depth counts the parameter files being parsed right now, so a file that names itself ends
  // here with an error instead of recursing without end.
  if (folderParams.parameterFileDepth >= kParameterFileDepth) {
    return printError("parameter files nested too deeply (more than %d levels): %s\n",
                      kParameterFileDepth, name) + 9;
  }
  char* text = loadFile(name, false);
  if (!text) return 9;
  TokenSet* set = newTokenSet();
  int rc = cutTokens(text, set, nullptr);
  // The tokens are in the set by now, so the raw text can go before they are parsed, and it goes
  // on the error path too.
  std::free(text);
  if (rc != 0) return rc;
  // Raised only around the nested call, with no return in between, so each exit leaves the depth
  // as it was found.
  ++folderParams.parameterFileDepth;
  // With no stop position to fill, an unknown option inside a parameter file is an error and is
  // not handed back to a caller.
  rc = processDirParms(command, static_cast<int>(set->vector.size()), set->vector.data(), 0, flags,
                       nullptr, nullptr);
  --folderParams.parameterFileDepth;
  return rc;
}

// The parse state of the long format.
struct LongFormat {
  // Indexed by state number as well, so it needs room for 0 to 6.
  bool seen[7] = {};           // keywords and states met: 1 -dir, 2 -file, 3 -pat, 4 -addbin, 6 -sub
  int state = 0;               // what the next plain token is: 1 root, 2 file mask, 3 pattern word,
                               // 4 binary extension, 5 any name, 6 folder mask
  bool earlyFile = false;      // "-file" came before its "-dir"
  // Keeps the closing check from asking for file masks when the names after "-file" went into the
  // path masks instead.
  bool converted = false;      // the layer's masks were converted to path masks
  // Stays set for the whole parse, as does fileGiven, while seen[2] is cleared by each "-dir" and
  // so speaks only of what followed the last one.
  bool dirGiven = false;       // "-dir" occurred
  bool fileGiven = false;      // "-file" occurred
};

int addDefaultRootIfNone() {
  // A folder mask needs a root to apply to, so "." is added, but only when no layer has one yet.
  return fileSet.hasAnyRoot() ? 0 : fileSet.addRootDir(".", 21, true, false);
}

// The long format from tokens[i] on; 0, or 9 reported. errors collects mask errors.
int parseLongFormat(const char* command, int count, const char* const* tokens, int i, int flags,
                    int* stopOut, bool* added, int* errors, LongFormat& f) {
  walkTrace("process long format\n");
  // In command mode "-copy", "-zip", "-pat", "-addbin" and the general options are not taken here,
  // while "-yes" and "-justrc" are.
  bool commandMode = (flags & dirparms::kCommandMode) != 0;
  for (; i < count; ++i) {
    const char* token = tokens[i];
    if (!token) continue;
    // The stop position is the token behind "-enddir", which is why it must not be the last one.
    if (std::strcmp(token, "-enddir") == 0) {
      if (i + 1 >= count) return printError("-enddir is not allowed as last option") + 9;
      if (stopOut) *stopOut = i + 1;
      return 0;
    }
    if (refuseChainStart(command, tokens, count, i) != 0) return 9;
    // Marks the state left by the previous token, before this one can change it.
    f.seen[f.state] = true;
    walkTrace("] \"%s\" [\n", tokenForTrace(tokens, i));
    ToolOptions& o = currentToolOptions;
    bool negative = isNotChar(static_cast<unsigned char>(token[0]));

    // Handled here and not left to parseGeneralOption, because that is not called in command mode.
    if (std::strcmp(token, "-debug") == 0) {
      o.debug = 1;
    } else if (std::strcmp(token, "-dir") == 0) {
      f.seen[1] = true;
      f.dirGiven = true;
      bool layerHasRoot = fileSet.layerHasRoot(fileSet.layerIndex());
      // A "-dir" after file masks opens the next layer, as in "-dir a -file .c -dir b". When
      // "-file" came first, the folder belongs to the masks already given, so the layer stays.
      if (f.state == 2 && layerHasRoot && !f.earlyFile) {
        walkTrace("] -dir: begin layer\n");
        if (fileSet.newLayer(false) != 0) return 9;
      } else if (f.state == 6) {
        walkTrace("] -dir: begin layer.3\n");
        if (fileSet.newLayer(false) != 0) return 9;
      } else if (f.state == 1 && layerHasRoot && !f.earlyFile) {
        // In "-dir a -dir b" the first folder got no masks of its own, so its layer is closed with
        // "*" before b starts a new one.
        walkTrace("] -dir: begin layer.2\n");
        *errors |= fileSet.addFileMask("*");
        if (fileSet.newLayer(false) != 0) return 9;
      } else {
        walkTrace("] -dir: no begin layer\n");
      }
      // Set only after the layer decision above, which depends on the old state.
      f.state = 1;
      f.seen[2] = false;
    } else if (std::strcmp(token, "-sub") == 0 || std::strcmp(token, "-subdir") == 0) {
      f.seen[6] = true;
      // Folder masks refine a root, so a "-dir" must have come earlier in this parse.
      if (!f.dirGiven) return printError("-sub[dir] is allowed only after -dir") + 9;
      f.state = 6;
    } else if (std::strcmp(token, "-any") == 0) {
      o.anyLayerZero = 1;
      f.state = 5;
    } else if (negative && f.state != 6) {
      *errors |= f.state == 1 ? fileSet.addDirMask(token) : fileSet.addFileMask(token);
      *added = true;
    } else if (f.state == 1 && token[0] == '+') {
      // Behind "-dir", a "+" token is a folder mask and not a root, so a parse without a root gets
      // "." first.
      if (addDefaultRootIfNone() != 0) return 9;
      folderParams.skipRootFiles = true;
      *errors |= fileSet.addDirMask(token);
      *added = true;
    } else if (f.state == 1 && hasWildcard(token)) {
      // A name with wildcards cannot be a root folder, so it is taken as a folder mask below the
      // existing roots or ".".
      if (addDefaultRootIfNone() != 0) return 9;
      *errors |= fileSet.addDirMask(token);
      *added = true;
    } else if (!commandMode && std::strcmp(token, "-copy") == 0) {
      if (fileSet.setCommand(1) != 0) return 9;
    } else if (!commandMode && std::strcmp(token, "-zip") == 0) {
      // Has to come before the general options, whose table has a "-zip" with another effect, the
      // archive mode.
      if (fileSet.setCommand(2) != 0) return 9;
    } else if (std::strcmp(token, "-file") == 0) {
      f.seen[2] = true;
      f.fileGiven = true;
      if (strBegins(command, "freezeto=")) {
        return printError("no -file masks supported with freezeto command.\n") + 9;
      }
      // When masks lead, each later "-file" after a "-dir" opens a layer: "-file .c -dir src -file
      // .h -dir inc" gives .c in src and .h in inc.
      if (f.state != 1) {
        f.earlyFile = true;
      } else if (f.earlyFile) {
        if (fileSet.newLayer(false) != 0) return 9;
      }
      f.converted = false;
      f.state = 2;
    } else if (!commandMode && std::strcmp(token, "-pat") == 0) {
      f.seen[3] = true;
      f.state = 3;
    } else if ((!commandMode && std::strcmp(token, "-addbin") == 0) ||
               std::strcmp(token, "-include-binary-files") == 0) {
      f.seen[4] = true;
      f.state = 4;
    } else if (commandMode && std::strcmp(token, "-yes") == 0) {
      o.yes = 1;
    } else if (commandMode && std::strcmp(token, "-justrc") == 0) {
      o.justResultCode = 1;
    } else if (int answer = commandMode ? 0 : parseGeneralOption(tokens, count, &i, false, false)) {
      // A consumed option may have moved i onto its parameter; the loop's own step then passes it.
      if (answer != optionparse::kConsumed) return 9;
    } else if (std::strcmp(token, "-all") == 0 && f.state != 2) {
      // Within "-file", "-all" gets past this and the next test and is added as a file mask.
      return printError("wrong context for -all. use within -file.\n") + 9;
    } else if (token[0] == '-' && std::strcmp(token, "-all") != 0) {
      // A caller that wants a stop position gets the unknown option back as the start of its own
      // part, with success; without one, the option is an error.
      if (stopOut) {
        *stopOut = i;
        return 0;
      }
      printError("unknown dir or file parameter: %s\n", tokenForTrace(tokens, i));
      printNote("try to specify %s before -dir ... -file\n", tokenForTrace(tokens, i));
      return 9;
    } else if (f.state == 1) {
      if (fileSet.addRootDir(token, 22, true, true) != 0) return 9;
      *added = true;
    } else if (f.state == 2) {
      // With an archive level set, office document names become path masks, so the layer may end
      // up without file masks; the flag below records that.
      if (o.archiveLevel && isOfficeByExt(token)) {
        (void)addConvPathMask(token, errors, 2);
        f.converted = true;
      } else {
        *errors |= fileSet.addFileMask(token);
      }
    } else if (f.state == 3) {
      const char* word = token;
      // A leading backslash lets a pattern word begin with a character that has a meaning here:
      // "\-x" is stored as "-x" and "\\x" as "\x".
      if (word[0] == '\\' && (word[1] == '\\' || word[1] == '+' || word[1] == '-')) ++word;
      if (folderParams.grepWords.addString(word) != 0) return 9;
    } else if (f.state == 4) {
      if (folderParams.binaryExtensions.addString(token) != 0) return 9;
    } else if (f.state == 5) {
      Coi* coi = lookUpCoi(token, nullptr);
      CoiAutoRelease release(coi, true);
      // Behind "-any" the kind of each name is looked up: folders become roots, other names go to
      // the list of single files.
      if (coi->isDirectory(false)) {
        if (fileSet.addRootDir(token, 23, true, true) != 0) return 9;
      } else {
        addToFileList(*coi, "add2flist.2: %s\n");
      }
      *added = true;
    } else if (f.state == 6) {
      int rc = !o.archiveLevel || !isOfficeByExt(token) ? fileSet.addDirMask(token)
                                                        : addConvPathMask(token, errors, 1);
      if (rc != 0) return 9;
      *added = true;
    }
  }
  // Zero tells the caller that the tokens were used up.
  if (stopOut) *stopOut = 0;
  return 0;
}

// The short format: a folder and file masks, or a list of files. 0, or 9 reported.
int parseShortFormat(const char* command, int count, const char* const* tokens, int i, int* flags,
                     bool* added) {
  walkTrace("process short format\n");
  if (refuseChainStart(command, tokens, count, i) != 0) return 9;
  const char* first = tokens[i];
  Coi* coi = lookUpCoi(first, nullptr);
  CoiAutoRelease release(coi, true);
  const ToolOptions& o = currentToolOptions;

  // If all tokens are absolute paths, a second path cannot be a mask below the first, so "C:\a
  // C:\b" takes the list branch and gives two roots.
  if (!folderParams.allTokensAbsolute && coi->isDirectory(false)) {
    if (fileSet.addRootDir(first, 24, false, true) != 0) return 9;
    *added = true;
    for (++i; i < count; ++i) {
      const char* token = tokens[i];
      if (!token) continue;
      if (refuseChainStart(command, tokens, count, i) != 0) return 9;
      int answer = parseGeneralOption(tokens, count, &i, false, false);
      if (answer == optionparse::kRefused) return 9;
      if (answer == optionparse::kConsumed) continue;
      if (std::strcmp(token, "-file") == 0) {
        return printError("mixing of short and long syntax not allowed. you may try -dir %s -file ...\n",
                          first) + 9;
      }
      if (std::strcmp(token, "-dir") == 0) {
        return printError("mixing of short and long syntax not allowed. you may try -dir %s ...\n",
                          first) + 9;
      }
      // "-all" is let through because it is valid as a file mask.
      if (token[0] == '-' && std::strcmp(token, "-all") != 0) {
        printError("unexpected option in short filename list: %s\n", tokenForTrace(tokens, i));
        printNote("try specifying %s directly after %s\n", tokenForTrace(tokens, i), first);
        return 9;
      }
      int errors = 0;
      // An archive name behind the folder is matched as a path mask when archive roots are in use
      // and quiet mode is off.
      if (o.archives && o.archiveRoots && !o.quietArchives && isArchiveFile(token)) {
        (void)addConvPathMask(token, &errors, 4);
      } else {
        errors = fileSet.addFileMask(token);
      }
      if (errors) return 9;
      *added = true;
    }
    return 0;
  }

  for (; i < count; ++i) {
    const char* token = tokens[i];
    if (!token) continue;
    if (refuseChainStart(command, tokens, count, i) != 0) return 9;
    if (token[0] == '-') {
      int answer = parseGeneralOption(tokens, count, &i, false, false);
      if (answer == optionparse::kConsumed) continue;
      // A refused option has already been reported, so only an unknown one needs a message here.
      if (answer == optionparse::kNoOption) {
        printError("wrong context or unknown option: %s\n", tokenForTrace(tokens, i));
      }
      return 9;
    }
    Coi* entry = lookUpCoi(token, pathRootOf(token));
    CoiAutoRelease entryRelease(entry, true);
    if (folderParams.allTokensAbsolute && entry->isDirectory(false)) {
      if (fileSet.addRootDir(token, 25, false, true) != 0) return 9;
    } else {
      addToFileList(*entry, "add2flist.3: %s\n");
    }
    *added = true;
  }
  // The named files are the whole selection, so the defaults for masks and the "." root are taken
  // back before processDirParms completes the file set. A list of absolute paths may hold roots
  // and keeps them.
  if (!folderParams.allTokensAbsolute) *flags &= ~(dirparms::kStarMasks | dirparms::kDotRoot);
  return 0;
}
}  // namespace

int processFlatDirParms(const char* chainText, const char* text, int flags) {
  walkTrace("processFlatDirParms\n");
  if (!text) text = "";
  size_t length = std::strlen(text);
  // A cut text would be another folder text than the one given.
  if (length > static_cast<size_t>(kFolderTextMax)) {
    return printError("folder text too long (%d characters, at most %d): %.100s...\n",
                      static_cast<int>(length), kFolderTextMax, hideUrlSecrets(text)) + 9;
  }
  // Frees the tokens of the previous parse, so pointers into them must no longer be in use; it
  // comes before the new set is made because it clears the whole list.
  deleteParameterTokens();
  TokenSet* set = newTokenSet();
  // Added whole and not cut, so blanks inside the chain text do not split it.
  if (chainText && set->add(chainText) != 0) return printError("out of memory: tokens\n") + 9;
  // cutTokens writes zeros into its text, so it gets a copy, including the terminator.
  std::vector<char> work(text, text + length + 1);
  int absolute = 0;
  // Leaves the chain text out of the count, so that only the folder tokens decide
  // allTokensAbsolute.
  size_t before = set->vector.size();
  if (cutTokens(work.data(), set, &absolute) != 0) return 9;
  int count = static_cast<int>(set->vector.size() - before);
  // The first test keeps an empty text, with 0 of 0 tokens absolute, from counting as a list of
  // absolute paths.
  folderParams.allTokensAbsolute = count > 0 && absolute == count;
  folderParams.parameterFileDepth = 0;
  return processDirParms("", static_cast<int>(set->vector.size()), set->vector.data(), 0, flags,
                         nullptr, nullptr);
}

// Takes leading general options, then either hands over to a parameter file or opens a layer and
// parses the rest in long or short format. Afterwards it checks the result, completes the file set
// and rewinds it. Returns 0, or 9 after an error.
int processDirParms(const char* command, int count, const char* const* tokens, int start, int flags,
                    int* stopOut, bool* addedOut) {
  walkTrace("process dir parms\n");
  if (!command) command = "";
  int i = start;
  for (; i < count; ++i) {
    if (!tokens[i] || !tokens[i][0]) continue;
    int answer = parseGeneralOption(tokens, count, &i, false, false);
    if (answer == optionparse::kRefused) return 9;
    if (answer == optionparse::kNoOption) break;
  }

  bool added = false;
  int errors = 0;
  bool failed = false;
  LongFormat f;
  if (i >= count) {
    // Only options were given, so "." becomes the root, unless a file list names the files or the
    // caller did not ask for that default.
    if (!currentToolOptions.fileListGiven && (flags & dirparms::kDotRoot)) {
      if (fileSet.addRootDir(".", 26, false, false) != 0) return 9;
      added = true;
    }
  } else {
    const char* token = tokens[i];
    // The nested parse runs its own closing checks and rewind, so its result is returned as it is.
    if (strBegins(token, "-from=")) return readParameterFile(command, token + 6, flags);
    if (std::strcmp(token, "-fileset") == 0 || std::strcmp(token, "-view") == 0) {
      if (i + 1 >= count || !tokens[i + 1]) return printError("missing filename after %s\n", token) + 9;
      return readParameterFile(command, tokens[i + 1], flags);
    }
    if (fileSet.newLayer(false) != 0) return 9;
    for (; i < count && tokens[i] && tokens[i][0] == '-'; ++i) {
      int answer = parseGeneralOption(tokens, count, &i, false, false);
      if (answer == optionparse::kRefused) return 9;
      if (answer == optionparse::kNoOption) break;
    }
    // What is left starts the file part: a dash selects the long format, a plain name the short
    // one.
    if (i < count && tokens[i] && tokens[i][0] == '-') {
      if (parseLongFormat(command, count, tokens, i, flags, stopOut, &added, &errors, f) != 0) return 9;
    } else if (i < count && tokens[i] && tokens[i][0]) {
      if (parseShortFormat(command, count, tokens, i, &flags, &added) != 0) return 9;
    }
  }

  int layer = fileSet.layerIndex();
  // These checks report one after the other and only note the failure, so a user sees several
  // missing lists in one run.
  if (f.seen[4] && folderParams.binaryExtensions.numberOfEntriesInRow(0) == 0) {
    printError("please supply a list of file extensions after -addbin or -include-binary-files.\n");
    failed = true;
  }
  if (f.seen[3] && folderParams.grepWords.numberOfEntriesInRow(0) == 0) {
    printError("please supply some pattern words after option -pat.\n");
    failed = true;
  }
  // Looks at the current layer only, and not when its masks were converted to path masks.
  if (f.seen[2] && !f.converted && fileSet.fileMaskCount(layer) == 0) {
    printError("please supply some file extensions after option -file.\n");
    failed = true;
  }
  if (f.seen[1] && !fileSet.hasAnyRoot()) {
    printError("please supply some directory names after option -dir.\n");
    failed = true;
  }
  if (errors) failed = true;
  // A file list is a full selection by itself, so no defaults are added to it. The short format
  // may have cleared bits in flags by now.
  if (!currentToolOptions.fileListGiven) fileSet.autoComplete(flags & 3);
  // Skipped after an earlier failure, so the layer check adds no follow-up messages to it.
  if ((f.dirGiven || f.fileGiven) && !failed && fileSet.checkLayers() != 0) failed = true;
  if (currentToolOptions.debug) fileSet.dump();
  fileSet.rewind();
  // A comparison with a reference folder needs a root as its other side.
  if (walkState.referenceDir() && !fileSet.hasAnyRoot()) {
    printError("-sincedir/add/diff requires two directories.\n");
    failed = true;
  }
  if (addedOut) *addedOut = added;
  return failed ? 9 : 0;
}

int setSingleRootDir(const char* dir) {
  bool network = strBegins(dir, "http://") || strBegins(dir, "https://") || strBegins(dir, "ftp://");
  // Only local names are tested for being a folder, and before the file set is touched, so a wrong
  // name leaves it unchanged.
  if (!network) {
    Coi coi(dir);
    if (!coi.isDirectory(false)) return printError("directory not found: %s\n", dir) + 9;
  }
  if (fileSet.newLayer(true) != 0) return 9;
  if (fileSet.addRootDir(dir, 27, false, false) != 0) return 9;
  fileSet.autoComplete(3);
  if (currentToolOptions.debug) fileSet.dump();
  fileSet.rewind();
  return 0;
}

// Turns a name into a path mask that matches at the end of a path: "x.docx" becomes "*x.docx".
// Errors are added to the caller's collection, so the result is also 9 when that held one before.
int addConvPathMask(const char* name, int* errors, int origin) {
  walkTrace("] addConvPathMask for %s (from=%d)\n", name, origin);
  char mask[kConvMaskMax + 1];
  int needed;
  if (hasWildcard(name)) {
    needed = std::snprintf(mask, sizeof mask, "%s", name);
  } else if (isNotChar(static_cast<unsigned char>(name[0]))) {
    // The sign is taken off, put back as the standard negation character, and the star goes behind
    // it, so the mask stays negative.
    needed = std::snprintf(mask, sizeof mask, "%c*%s", specialChars.negation, name + 1);
  } else {
    needed = std::snprintf(mask, sizeof mask, "*%s", name);
  }
  int rc;
  // snprintf answers the full length even when it had to cut, so 90 characters pass and 91 are
  // refused.
  if (needed < 0 || needed > kConvMaskMax) {
    rc = printError("path mask too long (at most %d characters): %.100s\n", kConvMaskMax, name) + 9;
  } else {
    if (currentToolOptions.verbose > 1) printNote("auto-converting %s to path mask %s\n", name, mask);
    rc = fileSet.addDirMask(mask);
  }
  *errors |= rc;
  return *errors ? 9 : 0;
}

void resetFileSet() { fileSet.reset(); }

// Clears what a walk reads, but not the pattern words, the binary extensions or the token sets.
void resetWalkInput() {
  resetFileSet();
  commandChain.hasFiles = 0;
  walkState.fileList.reset();
  folderParams.skipRootFiles = false;
}

// Invalidates the token pointers handed out so far.
void deleteParameterTokens() { folderParams.tokenSets.clear(); }

bool isDirParmKeyword(const char* text) {
  return std::strcmp(text, "-dir") == 0 || std::strcmp(text, "-file") == 0 ||
         strBegins(text, "-from=") || std::strcmp(text, "-fileset") == 0 ||
         std::strcmp(text, "-view") == 0;
}

// Besides "*" and "?" the configurable wildcard character counts too.
bool hasWildcard(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '*' || *p == '?' || *p == specialChars.wildcard) return true;
  }
  return false;
}

bool endsWithBackslash(const char* text) { return endsWithChar(text, '\\'); }

// Removes the whole run: "a\\" becomes "a", and a text of backslashes alone becomes empty.
void stripTrailingBackslashes(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '\\') text[--length] = '\0';
}

bool isHttpUrl(const char* text) { return strBegins(text, "http://") || strBegins(text, "https://"); }

// Loops because a comment can be followed by blanks and further comments. The line end that closes
// a comment is skipped as a blank in the next round; at the end of the text the result points to
// the zero.
const char* skipBlanksAndComments(const char* cursor) {
  for (;;) {
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
    if (*cursor != '#' && *cursor != ';') return cursor;
    while (*cursor && *cursor != '\n') ++cursor;
  }
}
