// fileset/GeneralOptions.cpp - the general option table and its parser.
#include "fileset/GeneralOptions.h"

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"
#include "base/CodePageMap.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/FileStat.h"
#include "base/Numbers.h"
#include "base/SizeValue.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/TempFile.h"
#include "base/TimeTexts.h"
#include "base/ZMTMD5.h"
#include "base/ToolOptions.h"
#include "fileset/WalkState.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"
#include "vfs/DiskCache.h"
#include "vfs/HttpClient.h"
#include "vfs/TCPCore.h"

// Turns a command line token that starts with a dash into changed settings. parseGeneralOption
// goes through the table kRules from the top and calls the apply function of the first rule that
// fits, giving it an OptionContext with the token, its value or parameter and the chosen options
// record. Simple settings are lambdas made by the SET macro; helpers handle values that need
// checking and report a refusal themselves. Some rules write to shared objects such as walkState,
// engine or the code page maps, which the global and local flags do not redirect.
OptionSwitches optionSwitches;

namespace {
// Like the limits below, this counts characters without the terminator. Longer input is refused
// and not cut, because a cut name would still look valid.
constexpr int kMakeMaskMax = 189;   // characters of a "-tomake" mask
constexpr int kProxyTextMax = 189;  // characters of a "-proxy" parameter
// Smaller than the parameter limit and checked separately, once the port has been split off.
constexpr int kProxyHostMax = 89;   // characters of the proxy host the TCP core keeps

enum class Match : uint8_t { kExact, kPrefix };

// What one rule works with.
struct OptionContext {
  // Kept in full for messages and for rules that look at more than their own text, such as
  // "-htmlpage" under the "-html" rule.
  const char* token;  // the option as given
  // For an exact rule this is the empty text at the end of the token, so only prefix rules get
  // something useful from it.
  const char* value;  // the text behind the rule's text (for "=" options)
  // Null unless the rule has its next flag set, so an apply function may read it only when its
  // table row sets that flag.
  const char* param;  // the following token of a "next" option, else none
  // Rules that must reach the current record whatever the caller chose write to currentToolOptions
  // directly, for example "-to" and "-crc=".
  ToolOptions& o;     // the record the selectors chose
};

// 0 applied, 9 refused (reported), -1 the token is no option after all.
using Apply = int (*)(OptionContext& c);

// One row of the table. Rows hold only constants and a plain function pointer, so a lambda used
// here cannot capture anything.
struct OptionRule {
  const char* text;  // the spelling
  Match match;       // exact, or every token that begins with it
  // The parser checks that the parameter exists before apply runs and steps over it afterwards;
  // apply does neither.
  bool next;         // takes the following token as its parameter
  // For options that concern the whole run and not a single local record. The following parameter
  // of such an option is still skipped, so it is not taken for a file name.
  bool chainOnly;    // with the local flag: consumed without effect
  Apply apply;
};

constexpr int kApplied = 0;
// Makes the search go on behind the current rule, so a later rule can still match; if none does,
// the parser answers that the token is no option.
constexpr int kNotAnOption = -1;

// The format needs exactly one %s, for the text. Reporting and the error code fit one return
// statement this way.
int refuse(const char* format, const char* text) { return printError(format, text) + 9; }

// Both records written by "current and global" options.
void setInCurrentAndGlobal(uint8_t ToolOptions::*field) {
  // Takes a member pointer so that one function serves any flag of this type. The record chosen by
  // the caller is not consulted.
  currentToolOptions.*field = 1;
  globalToolOptions.*field = 1;
}

int applySize(OptionContext& c, int64_t ToolOptions::*field) {
  // The token goes along for the error message. A negative size marks a failed parse, so zero is a
  // valid limit.
  int64_t size = parseSizeValue(c.value, c.token, false);
  if (size < 0) return 9;
  c.o.*field = size;
  return kApplied;
}

// A relative time word or a date and time; 0 with the time, else 9 (reported).
int parseTimeValue(const char* text, bool utc, int64_t* out) {
  // Relative words are tried first because they would be errors for the date parser, which has the
  // last word and whose failure becomes the 9.
  if (parseRelativeTime(text, out)) return 0;
  return parseDateTime(text, out, false, utc) == 0 ? 0 : 9;
}

// Used for both ends of the window, so the options may come in either order and the second one is
// checked against the first.
int applyTimeWindow(OptionContext& c, bool since) {
  int64_t time = 0;
  if (parseTimeValue(c.param, c.o.utcTimes != 0, &time) != 0) return 9;
  (since ? c.o.sinceTime : c.o.beforeTime) = time;
  // Zero stands for an end not given, so the test waits until both are set. Equal times are
  // refused too: with "-since" at 10:00, "-before" must be later than 10:00.
  if (c.o.sinceTime != 0 && c.o.beforeTime != 0 && c.o.beforeTime <= c.o.sinceTime) {
    return printError(since ? "-before lower or equal than -since was specified.\n"
                            : "-since greater or equal than -before was specified.\n") + 9;
  }
  return kApplied;
}

// With replace the mode is set anew, as for "-sincedir". Without it the bits add up, so
// "-sinceadd" and "-sincedif" together select both kinds of difference.
int applyReferenceDir(OptionContext& c, int32_t mode, bool replace) {
  // Catches a forgotten folder name, where the next option would otherwise be taken as the folder.
  if (c.param[0] == '-') return refuse("need directory name, no option allowed after %s\n", c.token);
  // "-stest" switches this test off, so a reference folder that does not exist is accepted then.
  if (!simulateDirChecks && !isDir(c.param)) return refuse("no such directory: %s\n", c.param);
  if (walkState.setReferenceDir(c.param) != 0) return 9;
  // Comes after the folder has been accepted, so a refused one leaves the earlier mode in place.
  walkState.referenceMode = replace ? mode : (walkState.referenceMode | mode);
  return kApplied;
}

int applyWrap(OptionContext& c, int width) {
  // Zero comes from an unknown console width or from a value that is no number, and leaves both
  // settings as they are.
  if (width == 0) return kApplied;
  c.o.wrapWidth = width;
  // A limit of 80 is taken as not yet chosen and follows the width: "-wrap=120" sets both to 120,
  // but after "-wrapbin=60" the limit stays 60.
  if (c.o.wrapLimit == 80) c.o.wrapLimit = width;
  return kApplied;
}

// Reads a file of names, one per line, into the list of single files.
int applyFileList(OptionContext& c) {
  // The buffer belongs to this function and is freed on both ways out of the loop.
  char* text = loadFile(c.param, true);
  if (!text) return refuse("cannot read filename list file: %s\n", c.param);
  for (char* line = text; *line;) {
    // Stops at either line end character. With "\r\n" the "\n" then forms an empty line of its
    // own, which is skipped below, so both kinds of line end work.
    char* end = line + std::strcspn(line, "\r\n");
    // Remembers whether a line end or the end of the text was found, because the zero written next
    // hides the difference.
    char saved = *end;
    *end = '\0';
    if (line[0]) {
      if (currentToolOptions.debug) printMessage("] add2flist.1: %s\n", hideUrlSecrets(line));
      Coi entry(line);
      if (walkState.fileList.addEntry(entry) != 0) {
        std::free(text);
        return printError("out of memory: %s\n", c.param) + 9;
      }
    }
    // Steps over the line end, but stays on the terminator of the whole text so that the loop ends
    // there and does not read past it.
    line = saved ? end + 1 : end;
  }
  std::free(text);
  // Keeps processDirParms from adding "." or default masks to a selection that is already
  // complete. Set even when the file held no names.
  currentToolOptions.fileListGiven = 1;
  return kApplied;
}

// Accepts a full mask or just an extension. With "%" as the placeholder character, ".obj" becomes
// "%path\%base.obj", while "out.obj" is taken as it stands because it begins with a letter.
int applyMakeMask(OptionContext& c) {
  const char* token = c.param;
  char mask[kMakeMaskMax + 1];
  char placeholder = specialChars.placeholder;
  bool hasPlaceholder = std::strchr(token, placeholder) != nullptr;
  // All three conditions are needed: a placeholder or a backslash shows that the user wrote a full
  // mask, and a leading letter or digit shows a file name.
  bool extension = !hasPlaceholder && !isAlnumChar(static_cast<unsigned char>(token[0])) &&
                   std::strchr(token, '\\') == nullptr;
  int needed = extension ? std::snprintf(mask, sizeof mask, "%cpath%c%cbase%s", placeholder, '\\',
                                         placeholder, token)
                         : std::snprintf(mask, sizeof mask, "%s", token);
  // A cut mask would name other targets than the one asked for.
  if (needed < 0 || needed > kMakeMaskMax) {
    return printError("-tomake mask too long (at most %d characters): %.100s\n", kMakeMaskMax,
                      token) + 9;
  }
  // The length test above keeps the text within kMakeMaskMax, so only a complete mask gets here.
  copyString(currentToolOptions.makeMask, mask, sizeof currentToolOptions.makeMask);
  optionSwitches.makeMaskGiven = true;
  // Shown only when the text was extended, so that the user can see which target names will
  // result.
  if (extension && currentToolOptions.verbose) printMessage("[extended -tomake as %s]\n", mask);
  return kApplied;
}

int applyProxy(OptionContext& c) {
  // Tested before the copy, so the host buffer below takes the whole parameter.
  if (std::strlen(c.param) > static_cast<size_t>(kProxyTextMax)) {
    return refuse("proxy name too long: %.100s\n", c.param);
  }
  char host[kProxyTextMax + 1];
  // The colon is overwritten to split host and port, so this works on a copy and leaves the
  // caller's token unchanged.
  copyString(host, c.param, sizeof host);
  int port = 0;
  if (char* colon = std::strchr(host, ':')) {
    *colon = '\0';
    // A port that is missing or no number gives 0 and is replaced by 80 below: "box:8080" uses
    // 8080, "box" and "box:" use 80.
    port = std::atoi(colon + 1);
  }
  // The copied text may be within its own limit and the host part still be too long for the TCP
  // core.
  if (std::strlen(host) > static_cast<size_t>(kProxyHostMax)) {
    return refuse("proxy name too long: %.100s\n", c.param);
  }
  (void)setProxy(host, port == 0 ? 80 : port);
  return kApplied;
}

// "-user" and "-pw": refused, without showing either text, when they cannot be sent as they
// are given (a cut or changed pair would be other credentials).
int applyCredential(OptionContext& c, bool user, const char* value) {
  // The new half is checked together with the other half stored so far, since user and password
  // are sent as a pair. The check therefore runs again when the second one arrives.
  const char* fault = user ? HttpClient::credentialsFault(value, c.o.webPassword)
                           : HttpClient::credentialsFault(c.o.webUser, value);
  // Names only the option and the reason, so neither text gets into the output.
  if (fault) return printError("%s refused: %s\n", user ? "-user" : "-pw", fault) + 9;
  (user ? c.o.webUser : c.o.webPassword) = value;
  return kApplied;
}

// Tests support by converting one sample byte, 0xC4: a result of 0 means that there is no mapping
// for this page. Page 0 is ruled out first, which also covers a value that is no number.
bool ansiPageSupported(unsigned page) {
  return page > 0 && CodePageMap::charToUnicode(0xC4, page) != 0;
}

// The three excluded numbers are Windows ANSI pages. They would pass the byte test but cannot
// serve as the OEM page.
bool oemPageSupported(unsigned page) {
  return page > 0 && page != 1250 && page != 1251 && page != 1252 &&
         CodePageMap::charToUnicode(0xC4, page) != 0;
}

// Takes "ansi" or "ansi-oem": "-codepage=1252-850" sets both pages, "-codepage=1252" only the
// first and leaves the OEM page alone.
int applyCodePages(OptionContext& c) {
  char* end = nullptr;
  // The end pointer shows where the number stopped; a dash there announces the OEM page, and the
  // same test decides every later OEM step.
  long ansi = std::strtol(c.value, &end, 10);
  long oem = 0;
  if (*end == '-') oem = std::strtol(end + 1, nullptr, 10);
  if (!ansiPageSupported(static_cast<unsigned>(ansi))) {
    printError("unsupported ansi codepage: %d\n", static_cast<int>(ansi));
    // The message is already out, and the search then goes on in the table. No later rule fits
    // such a token, so the caller gets it back as no option.
    return kNotAnOption;
  }
  // Both pages are checked before the first one is set, so a bad OEM page does not leave the map
  // half changed.
  if (*end == '-' && !oemPageSupported(static_cast<unsigned>(oem))) {
    printError("unsupported OEM codepage: %d\n", static_cast<int>(oem));
    return kNotAnOption;
  }
  codePageMaps.engineCodePageMap.setAnsiPage(static_cast<unsigned>(ansi));
  if (*end == '-') (void)codePageMaps.engineCodePageMap.setOemPage(static_cast<unsigned>(oem));
  // The map is built at once in this case, before the pages in use are printed.
  if (c.o.traceCase) {
    (void)codePageMaps.engineCodePageMap.build();
    printMessage("[using Ansi codepage %u, OEM codepage %u]\n", codePageMaps.engineCodePageMap.ansiPage(),
                 codePageMaps.engineCodePageMap.oemPage());
  }
  return kApplied;
}

// Common part of the archive options. The "q" spellings pass quiet and not given; the "x"
// spellings pass probe.
int applyArchiveMode(OptionContext& c, bool probe, bool given, bool quiet) {
  c.o.archives = 1;
  // Assigned both ways, unlike the two flags below, so the last archive option on the line decides
  // about probing.
  c.o.probeArchives = probe;
  c.o.archiveRoots = 1;
  // This flag and the quiet flag are only raised here, not cleared, so "-qarc" followed by "-arc"
  // leaves both set.
  if (given) c.o.archivesGiven = 1;
  if (quiet) c.o.quietArchives = 1;
  return kApplied;
}

// Builds a captureless lambda that runs the statements and answers kApplied whatever they return.
// Statements are separated by semicolons; a comma outside parentheses would split the macro
// argument. A rule that can fail needs its own function or a written-out lambda.
#define SET(assignments) [](OptionContext& c) { (void)c; assignments; return kApplied; }

// Longer spellings come before the shorter ones they begin with; the first match wins.
const OptionRule kRules[] = {
    // Messages, traces and diagnostics.
    {"-stest", Match::kExact, false, false, SET(simulateDirChecks = true)},
    {"-debug", Match::kExact, false, false, SET(c.o.debug = 1; c.o.memCheck = 1)},
    {"-coi", Match::kPrefix, false, false, SET(coiTrace = true)},
    {"-noop", Match::kExact, false, false, SET((void)0)},
    {"-quiet", Match::kExact, false, false, SET(c.o.quiet = 1)},
    {"-quiet=2", Match::kExact, false, false, SET(c.o.quiet = 2)},
    {"-stat", Match::kExact, false, false, SET(c.o.showStat = 1)},
    {"-nostat", Match::kExact, false, false, SET(c.o.showStat = 0; c.o.noStat = 1)},
    {"-nohead", Match::kExact, false, false, SET(c.o.noHead = 1)},
    {"-nocheck", Match::kExact, false, false, SET(c.o.noCheck = 1)},
    {"-noinf", Match::kPrefix, false, false, SET(c.o.noInfo = 1)},
    {"-nofile", Match::kPrefix, false, false, SET(c.o.noFileNames = 1)},
    {"-noname", Match::kPrefix, false, false, SET(c.o.noFileNames = 1)},
    {"-noind", Match::kPrefix, false, false, SET(c.o.noIndent = 1)},
    {"-sim", Match::kExact, false, false, SET(c.o.simulate = 1)},
    {"-verbose", Match::kExact, false, false, SET(c.o.verbose = 1)},
    {"-verbose=0", Match::kExact, false, false, SET(c.o.verbose = 0)},
    {"-verbose=1", Match::kExact, false, false, SET(c.o.verbose = 1)},
    {"-verbose=2", Match::kExact, false, false, SET(c.o.verbose = 2)},
    {"-verbose=3", Match::kExact, false, false, SET(c.o.verbose = 3)},
    {"-verbose=4", Match::kExact, false, false, SET(c.o.verbose = 4)},
    {"-iotrace", Match::kExact, false, false, SET(c.o.ioTrace = 1)},
    {"-showip", Match::kExact, false, false, SET(c.o.showIp = 1)},
    {"-justrc", Match::kExact, false, false, SET(c.o.justResultCode = 1)},
    {"-yes", Match::kExact, false, false, SET(c.o.yes = 1)},
    {"-clog", Match::kExact, false, true, SET(setInCurrentAndGlobal(&ToolOptions::commandLog))},
    {"-yes+", Match::kExact, false, true,
     SET(c.o.yes = 1; setInCurrentAndGlobal(&ToolOptions::commandLog))},
    {"-showrc", Match::kExact, false, true, SET(globalToolOptions.showResultCode = 1)},
    {"-exectime", Match::kExact, false, true, SET(globalToolOptions.showRunTime = 1)},
    {"-nowarn", Match::kPrefix, false, false, SET(c.o.muteWarnings = 1)},
    {"-noerr", Match::kPrefix, false, false, SET(c.o.muteErrors = 1)},
    {"-errto", Match::kPrefix, false, false, SET(c.o.errorsToText = 1)},
    {"-nonote", Match::kPrefix, false, false, SET(c.o.muteNotes = 1)},
    {"-stoponerr", Match::kPrefix, false, false, SET(c.o.stopLevel = 9)},
    {"-echoonerr", Match::kExact, false, false, SET(c.o.echoOnError = 1)},
    {"-rcfromerr", Match::kPrefix, false, false, SET(c.o.resultFromErrors = 1)},
    {"-waitonerr", Match::kPrefix, false, false, SET(engine.waitOnError = true)},
    {"-wait", Match::kPrefix, false, false, SET(optionSwitches.waitAtEnd = true)},
    {"-exterr", Match::kPrefix, false, false, SET(engine.extendedErrors = true)},
    {"-detail", Match::kPrefix, false, false, SET(engine.extendedErrors = true)},
    {"-noprog", Match::kExact, false, false, SET(c.o.noProgress = 1)},
    {"-tracesel", Match::kPrefix, false, false, SET(walkState.selectionTrace |= 3)},
    {"-tracedir", Match::kPrefix, false, false, SET(walkState.selectionTrace |= 1)},
    {"-tracefile", Match::kPrefix, false, false, SET(walkState.selectionTrace |= 2)},
    {"-tracechain", Match::kExact, false, false, SET(c.o.chainTrace = 1)},
    {"-memcheck", Match::kExact, false, false, SET(c.o.memCheck = 1)},
    {"-tracecase", Match::kExact, false, false, SET(c.o.traceCase = 1)},
    {"-tracecase2", Match::kExact, false, false, SET(c.o.traceCase = 2)},
    {"-rawhelp", Match::kExact, false, false, SET(engine.rawHelp = true)},
    {"-noesckey", Match::kExact, false, false, SET(engine.noEscKey = true)},

    // Walk and selection.
    {"-norec", Match::kExact, false, false, SET(c.o.recursive = 0)},
    {"-nosub2", Match::kExact, false, false, SET(c.o.recursive = 0; c.o.noSubDirs = 1)},
    {"-nosub", Match::kPrefix, false, false, SET(c.o.recursive = 0)},
    {"-withsub", Match::kExact, false, false, SET(c.o.recursive = 1)},
    {"-hid", Match::kPrefix, false, false, SET(c.o.includeHidden = 1)},
    {"-nohid", Match::kPrefix, false, false, SET(c.o.includeHidden = 0)},
    {"-withdirs", Match::kExact, false, false, SET(c.o.withDirs = 1)},
    {"-wdir", Match::kPrefix, false, false, SET(c.o.withDirs = 1)},
    {"-justdirs", Match::kExact, false, false, SET(c.o.justDirs = 1)},
    {"-nofo", Match::kPrefix, false, false, SET(c.o.noFollowLinks = 1)},
    {"-showskip", Match::kExact, false, false, SET(c.o.showSkipped = 1)},
    {"-withbin", Match::kPrefix, false, false, SET(c.o.textFilesOnly = 0; c.o.binaryFilesOnly = 0)},
    {"-textandbin", Match::kPrefix, false, false,
     SET(c.o.textFilesOnly = 0; c.o.binaryFilesOnly = 0)},
    {"-text", Match::kPrefix, false, false, SET(c.o.textFilesOnly = 1)},
    {"-nobin", Match::kPrefix, false, false, SET(c.o.textFilesOnly = 1)},
    {"-binallchars", Match::kExact, false, false, SET(c.o.binAllChars = 1)},
    {"-bin", Match::kPrefix, false, false, SET(c.o.binaryFilesOnly = 1)},
    {"-minsize=", Match::kPrefix, false, false,
     [](OptionContext& c) { return applySize(c, &ToolOptions::minSize); }},
    {"-maxsize=", Match::kPrefix, false, false,
     [](OptionContext& c) { return applySize(c, &ToolOptions::maxSize); }},
    {"-fl", Match::kExact, true, true, applyFileList},
    {"-flist", Match::kExact, true, true, applyFileList},
    {"-dirdelay=", Match::kPrefix, false, false, SET(c.o.dirDelay = std::atoi(c.value))},
    {"-filedelay=", Match::kPrefix, false, false, SET(c.o.fileDelay = std::atoi(c.value))},
    {"-slow=3", Match::kExact, false, false, SET(c.o.dirDelay = 10; c.o.fileDelay = 10)},
    {"-slow=2", Match::kExact, false, false, SET(c.o.dirDelay = 100)},
    {"-slow", Match::kExact, false, false,
     SET(optionSwitches.belowNormal = true;
         ::SetPriorityClass(::GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS))},
    {"-broad", Match::kExact, false, false, SET(c.o.broadDirMasks = 1)},
    {"-firsthit", Match::kExact, false, false, SET(c.o.firstHit = 1)},

    // Binary files, wrapping and snapping.
    {"-allbin", Match::kExact, false, false, SET(c.o.includeAllBinaries = 1)},
    {"-include-all-binaries", Match::kExact, false, false, SET(c.o.includeAllBinaries = 1)},
    {"-xbin", Match::kExact, false, false, SET(c.o.binaryMaskLevel2 = 1)},
    {"-wlbin", Match::kExact, false, false, SET(c.o.binaryMaskLevel2 = 1)},
    {"-wrap", Match::kExact, false, false,
     [](OptionContext& c) { return applyWrap(c, getOutputColumns()); }},
    {"-rewrap", Match::kExact, false, false,
     [](OptionContext& c) {
       // Set before the width is known, so rewrapping is on even when the console width is 0 and
       // the wrap settings stay unchanged.
       c.o.rewrap = 1;
       return applyWrap(c, getOutputColumns());
     }},
    {"-wrap=", Match::kPrefix, false, false,
     [](OptionContext& c) { return applyWrap(c, std::atoi(c.value)); }},
    {"-rewrap=", Match::kPrefix, false, false,
     [](OptionContext& c) {
       // As above, the flag does not depend on the number: "-rewrap=0" turns rewrapping on and
       // keeps the width.
       c.o.rewrap = 1;
       return applyWrap(c, std::atoi(c.value));
     }},
    {"-wrapbin=", Match::kPrefix, false, false,
     SET(int width = std::atoi(c.value); if (width != 0) c.o.wrapLimit = width)},
    {"-wrapbin", Match::kPrefix, false, false,
     SET(int width = getOutputColumns(); if (width != 0) c.o.wrapLimit = width)},
    {"-snap", Match::kExact, false, false, SET(c.o.snapMode = 1)},
    {"-snapw", Match::kPrefix, false, false, SET(c.o.snapMode = 1; c.o.snapWide = 1)},
    {"-utf", Match::kPrefix, false, false, SET(c.o.utf16Detect = 1)},
    {"-noutf", Match::kPrefix, false, false, SET(c.o.utf16Detect = 0)},
    {"-wchar", Match::kPrefix, false, false, SET(c.o.utf16Detect = 1)},
    {"-nowchar", Match::kPrefix, false, false, SET(c.o.utf16Detect = 0)},

    // Archives, office documents and cache.
    {"-qarc", Match::kExact, false, false,
     [](OptionContext& c) { return applyArchiveMode(c, false, false, true); }},
    {"-qxarc", Match::kExact, false, false,
     [](OptionContext& c) { return applyArchiveMode(c, true, false, true); }},
    {"-zip", Match::kExact, false, false,
     [](OptionContext& c) {
       // Reached for a "-zip" before the folder part begins; in the long format parseLongFormat
       // takes the word first, as a command.
       printWarning("option -zip is deprecated, use -arc instead.");
       return applyArchiveMode(c, false, true, false);
     }},
    {"-arc", Match::kExact, false, false,
     [](OptionContext& c) { return applyArchiveMode(c, false, true, false); }},
    {"-xarc", Match::kExact, false, false,
     [](OptionContext& c) { return applyArchiveMode(c, true, true, false); }},
    {"-nozip", Match::kExact, false, false, SET(c.o.archives = 0)},
    {"-noarc", Match::kExact, false, false, SET(c.o.archives = 0)},
    {"-extdom", Match::kExact, false, false, SET(c.o.extDomains = 1)},
    {"-xd", Match::kExact, false, false, SET(c.o.archiveRoots = 1)},
    {"-cacheall", Match::kExact, false, false, SET(c.o.cacheAll = 1)},
    {"-cachestat", Match::kExact, false, true, SET(globalToolOptions.cacheStat = 1)},
    {"-nocache", Match::kExact, false, false, SET(setDiskCacheEnabled(false))},
    {"-notext", Match::kExact, false, false, SET((void)0)},
    {"-justoffice", Match::kExact, false, false, SET(c.o.officeOnly = 1)},
    {"-justdoc", Match::kExact, false, false, SET(c.o.officeOnly = 1)},
    {"-memlimit=", Match::kPrefix, false, false, SET((void)setMemLimit(std::atoi(c.value)))},

    // Times and the reference folder.
    {"-since", Match::kExact, true, true, [](OptionContext& c) { return applyTimeWindow(c, true); }},
    {"-before", Match::kExact, true, true,
     [](OptionContext& c) { return applyTimeWindow(c, false); }},
    {"-today", Match::kExact, false, false, SET(parseRelativeTime("today", &c.o.sinceTime))},
    {"-sincedir", Match::kExact, true, true,
     [](OptionContext& c) { return applyReferenceDir(c, 7, true); }},
    {"-sd", Match::kExact, true, true, [](OptionContext& c) { return applyReferenceDir(c, 7, true); }},
    {"-sinceadd", Match::kExact, true, true,
     [](OptionContext& c) { return applyReferenceDir(c, refmode::kAdded, false); }},
    {"-sincedif", Match::kPrefix, true, true,
     [](OptionContext& c) { return applyReferenceDir(c, refmode::kContent, false); }},
    {"-sincech", Match::kPrefix, true, true,
     [](OptionContext& c) { return applyReferenceDir(c, 3, false); }},
    {"-sc", Match::kExact, true, true, [](OptionContext& c) { return applyReferenceDir(c, 3, false); }},
    {"-ignoretime", Match::kPrefix, false, false, SET(walkState.ignoreTimeDiff = true)},
    {"-ignore3600", Match::kExact, false, false, SET(fileStatSwitches.ignoreHourDiff = true)},
    {"-noignore3600", Match::kExact, false, false, SET(fileStatSwitches.ignoreHourDiff = false)},
    {"-keepstale=", Match::kPrefix, false, false,
     SET(fileStatSwitches.keepStaleDays = std::atoi(c.value))},
    {"-usectime", Match::kExact, false, false, SET(c.o.useCtime = 1)},
    {"-utc", Match::kExact, false, false, SET(c.o.utcTimes = 1)},
    {"-gmt", Match::kExact, false, false, SET(c.o.utcTimes = 1)},
    {"-incref", Match::kExact, false, false, SET(walkState.referenceByName = true)},
    {"-keepdate", Match::kExact, false, false, SET(c.o.keepTime = 1)},
    {"-keeptime", Match::kExact, false, false, SET(c.o.keepTime = 1)},

    // Target names and output.
    {"-to", Match::kExact, true, true,
     SET(currentToolOptions.outMask = c.param; currentToolOptions.toFile = 0)},
    {"-tofile", Match::kExact, true, true,
     SET(currentToolOptions.outMask = c.param; currentToolOptions.toFile = 1)},
    {"-tomake", Match::kExact, true, true, applyMakeMask},
    {"-tmpdir", Match::kExact, true, true, SET(setTempDir(c.param))},
    {"-keeptmp", Match::kExact, false, false, SET(runOptions.keepTemp = true)},
    {"-showtmp", Match::kExact, false, false, SET(runOptions.showTemp = true)},
    {"-crlf", Match::kExact, false, false, SET(c.o.outLineEnd = "\r\n")},
    {"-lf", Match::kExact, false, false, SET(c.o.outLineEnd = "\n")},
    {"-html", Match::kPrefix, false, false,
     SET(engine.htmlMode = true;
         if (!std::getenv("ZMT_COLORS")) parseColorConfig("file:1,head:4,examp:8");
         if (strBegins(c.token, "-htmlpage"))
             printMessage("<font face=\"courier\" size=\"2\"><pre>\n"))},
    {"-nocol", Match::kExact, false, false, SET(c.o.colors = 0; c.o.colorsAuto = 0)},
    {"-col", Match::kExact, false, false, SET(c.o.colors = 1)},
    {"-bright", Match::kExact, false, false, SET(colorSettings.bright = 1)},
    {"-dark", Match::kExact, false, false, SET(colorSettings.bright = 0)},
    {"-nocconv", Match::kExact, false, false, SET(c.o.consoleConvert = 0)},
    {"-cconv", Match::kExact, false, false, SET(c.o.forceConvert = 1)},
    {"-more", Match::kExact, false, false, SET(c.o.pageLines = engine.consoleHeight)},
    {"-more", Match::kPrefix, false, false,
     [](OptionContext& c) {
       // The exact rule above has taken a plain "-more". This one accepts only a number directly
       // behind it, such as "-more50" for 50 lines, and lets other words beginning with "-more" go
       // as no option.
       if (!std::isdigit(static_cast<unsigned char>(c.value[0]))) return kNotAnOption;
       c.o.pageLines = std::atoi(c.value);
       return kApplied;
     }},

    // Network.
    {"-proxy", Match::kExact, true, true, applyProxy},
    {"-useragent=", Match::kPrefix, false, false, SET(setUserAgent(c.value))},
    {"-webtimeout=", Match::kPrefix, false, false, SET(c.o.webTimeout = std::atoi(c.value))},
    {"-ftptimeout=", Match::kPrefix, false, false, SET(c.o.ftpTimeout = std::atoi(c.value))},
    {"-weblimit=", Match::kPrefix, false, false,
     SET(c.o.webLimit = static_cast<int64_t>(std::atoi(c.value)) * 1000000)},
    {"-user=", Match::kPrefix, false, false, [](OptionContext& c) { return applyCredential(c, true, c.value); }},
    {"-pw=", Match::kPrefix, false, false, [](OptionContext& c) { return applyCredential(c, false, c.value); }},
    {"-user", Match::kExact, true, true, [](OptionContext& c) { return applyCredential(c, true, c.param); }},
    {"-pw", Match::kExact, true, true, [](OptionContext& c) { return applyCredential(c, false, c.param); }},
    {"-headers", Match::kExact, false, false, SET(c.o.headerFlags = 255)},
    {"-showreq", Match::kExact, false, false, SET(c.o.showRequest = 1)},
    {"-noipex", Match::kPrefix, false, false, SET(c.o.noIpExpansion = 1)},
    {"-fast", Match::kExact, false, false, SET(c.o.fastMode = 1)},
    {"-chainweb", Match::kExact, false, true, SET(globalToolOptions.chainWeb = 1)},
    {"-cweb", Match::kExact, false, true, SET(globalToolOptions.chainWeb = 1)},
    {"-nochainweb", Match::kExact, false, true, SET(globalToolOptions.chainWeb = 0)},
    {"-nocweb", Match::kExact, false, true, SET(globalToolOptions.chainWeb = 0)},

    // Names, patterns, case and code pages.
    {"-umlauts", Match::kExact, false, false, SET((void)0)},
    {"-nocasemin", Match::kExact, false, false, SET(c.o.noAccentFold = 1)},
    {"-noumlauts", Match::kExact, false, false, SET(c.o.noAccentFold = 1)},
    {"-noacc", Match::kPrefix, false, false, SET(c.o.noAccentFold = 1)},
    {"-case", Match::kExact, false, false, SET(c.o.caseSensitive = 1)},
    {"-nocase", Match::kExact, false, false, SET(c.o.caseSensitive = 0; c.o.noCaseGiven = 1)},
    {"-deacc", Match::kExact, false, false, SET(c.o.deaccent = 1)},
    {"-names", Match::kExact, false, false, SET(c.o.nameMode = 1)},
    {"-names2", Match::kExact, false, false, SET(c.o.nameMode = 2)},
    {"-rel", Match::kPrefix, false, false, SET(c.o.relNames = 1)},
    {"-absname", Match::kPrefix, false, false, SET(c.o.absNames = 1)},
    {"-quot", Match::kPrefix, false, false, SET(optionSwitches.quoteNames = true)},
    {"-lit", Match::kPrefix, false, false, SET(c.o.slashPatterns = 0; c.o.wildcards = 0)},
    {"-spats", Match::kExact, false, false, SET(c.o.slashPatterns = 2)},
    {"-spat", Match::kPrefix, false, false, SET(c.o.slashPatterns = 1)},
    {"-nospat", Match::kPrefix, false, false, SET(c.o.slashPatterns = 0)},
    {"-upat", Match::kExact, false, false, SET(setLinuxSyntax(1))},
    {"-upat2", Match::kExact, false, false, SET(setLinuxSyntax(2))},
    {"-upath", Match::kExact, false, false, SET(c.o.unixPaths = 1)},
    {"-uname", Match::kExact, false, false, SET(c.o.utf8Names = 1; c.o.consoleConvert = 0)},
    {"-tname", Match::kExact, false, false, SET(c.o.wideNames = 1; c.o.consoleConvert = 0)},
    {"-toiso=", Match::kPrefix, false, false, SET(c.o.toIso = 1; c.o.replaceChar = c.value[0])},
    {"-toiso", Match::kExact, false, false, SET(c.o.toIso = 1)},
    {"-iso", Match::kExact, false, false, SET(c.o.toIso = 1)},
    {"-toutf", Match::kExact, false, false, SET(c.o.toUtf = 1)},
    {"-toutfsafe", Match::kExact, false, false, SET(c.o.toUtf = 2)},
    {"-xchars", Match::kExact, false, false, SET(c.o.extraChars = 1)},
    {"-isochars", Match::kExact, false, false,
     SET(codePageMaps.engineCodePageMap.setAnsiPage(1252); (void)codePageMaps.engineCodePageMap.setOemPage(850))},
    {"-isoc", Match::kExact, false, false,
     SET(codePageMaps.engineCodePageMap.setAnsiPage(1252); (void)codePageMaps.engineCodePageMap.setOemPage(850))},
    {"-codepage=", Match::kPrefix, false, false, applyCodePages},
    {"-var", Match::kExact, false, false, SET(c.o.variables = 1)},
    {"-novar", Match::kExact, false, false, SET(c.o.variables = 0)},
    {"-strict", Match::kExact, false, false, SET(c.o.strict = 1)},
    {"-nostrict", Match::kExact, false, false, SET(c.o.strict = 0)},

    // Switches stored for the per-file commands.
    {"-force", Match::kExact, false, false, SET(c.o.force = 1)},
    {"-nochain", Match::kExact, false, false, SET(c.o.noChain = 1)},
    {"-keepchain", Match::kExact, false, false, SET(c.o.keepChain = 1)},
    {"-keepdata", Match::kExact, false, false, SET(c.o.keepData = 1)},
    {"-rawf", Match::kPrefix, false, false, SET(c.o.rawFlags = 1)},
    {"-ltarg", Match::kPrefix, false, false, SET(c.o.listTargets = 1)},
    {"-allowdup", Match::kPrefix, false, false, SET(c.o.dupCheck = 0)},
    {"-nover", Match::kPrefix, false, false, SET(c.o.verify = 0)},
    {"-verify", Match::kPrefix, false, false, SET(c.o.verify = 1)},
    {"-test", Match::kExact, false, false, SET(c.o.testMode = 1)},
    {"-oldmd5", Match::kExact, false, false, SET(md5Modes.md5ByteWise = 1)},
    {"-perf", Match::kExact, false, false, SET(c.o.perf = 1)},
    {"-pure", Match::kExact, false, false, SET(c.o.pure = 1)},
    {"-crcmd5", Match::kExact, false, false, SET(md5Modes.md5CrcMode = 1)},
    {"-crc=", Match::kPrefix, false, false,
     SET(currentToolOptions.crcFilter = 1;
         currentToolOptions.crcValue = static_cast<uint32_t>(std::strtoul(c.value, nullptr, 16)))},
};

#undef SET

// An exact rule compares the whole token, so "-quiet=2" does not match "-quiet". A prefix rule
// accepts any ending, which is why a short prefix placed too early would take over longer options.
bool ruleMatches(const OptionRule& rule, const char* token) {
  return rule.match == Match::kExact ? std::strcmp(token, rule.text) == 0 : strBegins(token, rule.text);
}

}  // namespace

// Handles the single token at *index. kConsumed means done, with *index on the last token used;
// kRefused means that the error was reported; kNoOption leaves the token to the caller. Apart from
// a consumed parameter, *index is not changed.
int parseGeneralOption(const char* const* tokens, int count, int* index, bool global, bool local) {
  // Missing arguments or an index outside the tokens count as no option, not as an error, so
  // callers need no check of their own.
  if (!tokens || !index || *index < 0 || *index >= count) return optionparse::kNoOption;
  const char* token = tokens[*index];
  if (!token || token[0] != '-') return optionparse::kNoOption;
  // local wins when both flags are set. The choice reaches only rules that write through c.o.
  ToolOptions& record = local ? localToolOptions : global ? globalToolOptions : currentToolOptions;
  for (const OptionRule& rule : kRules) {
    if (!ruleMatches(rule, token)) continue;
    const char* param = nullptr;
    if (rule.next) {
      // Checked before the local case below, so a missing parameter is refused there as well. A
      // null entry counts as missing.
      if (*index + 1 >= count || !tokens[*index + 1]) {
        printError("missing parameter after %s\n", token);
        return optionparse::kRefused;
      }
      param = tokens[*index + 1];
    }
    // Skips the apply function but still steps over the parameter, so the option has no effect and
    // its parameter is not read as the next token.
    if (local && rule.chainOnly) {
      if (rule.next) ++*index;
      return optionparse::kConsumed;
    }
    // The value starts right behind the rule's text: for "-minsize=10" and the rule "-minsize=" it
    // is "10". The match above guarantees that the token is at least that long.
    OptionContext context{token, token + std::strlen(rule.text), param, record};
    int rc = rule.apply(context);
    // The only way to get past a matching rule; a refusal or a success ends the search.
    if (rc == kNotAnOption) continue;
    if (rc != kApplied) return optionparse::kRefused;
    // Moves onto the parameter, not behind it, because the callers' loops add one themselves. On a
    // refusal the index still points to the option.
    if (rule.next) ++*index;
    return optionparse::kConsumed;
  }
  return optionparse::kNoOption;
}

// For messages as well as traces, so a password given on the command line is not printed back. The
// index must be within the tokens.
const char* tokenForTrace(const char* const* tokens, int index) {
  const char* token = tokens[index];
  if (!token) return "<null>";
  // In "-pw secret" the secret is a token of its own and can be recognised only by the one before
  // it. The index test keeps the first token from looking in front of the array.
  if (index > 0 && tokens[index - 1] && std::strcmp(tokens[index - 1], "-pw") == 0) return "***";
  if (strBegins(token, "-pw=")) return "-pw=***";
  // Other tokens may still be addresses with credentials inside, so they go through the same
  // filter as file names.
  return hideUrlSecrets(token);
}
