// toolcmds/src/CommandFront.cpp - the walk's command switch for the tool commands and the
// command-line front that runs one of them over a folder text.
#include "toolcmds/CommandFront.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Array.h"
#include "base/ConsoleStatus.h"
#include "base/FileStat.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Progress.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/FolderParams.h"
#include "fileset/GeneralOptions.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/FilterCommand.h"
#include "toolcmds/FindCommand.h"
#include "toolcmds/ListCommands.h"
#include "toolcmds/RefScan.h"
#include "toolcmds/ReplaceCommand.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "toolcmds/ZipCommands.h"
#include "vfs/Coi.h"

namespace {
// Command types of the front's own drivers: zip writing, pack and unpack.
constexpr int kZipToType = 50;
constexpr int kPackType = 51;
constexpr int kUnpackType = 52;


int fileStep(void*, Coi* file, const char* target, int level, WalkCounters& c) {
  const char* name = skipDotBackslash(file->name());
  switch (walkState.commandType) {
    case walkcmd::kMd5Gento: return execMd5Gento(file);
    case walkcmd::kDetab: return execDetab(name, target);
    case walkcmd::kEntab: return execEntab(name, target);
    case walkcmd::kList:
      return execList(file, level, &c.files, &c.folders, &c.bytes, c.spare, &c.newestTime, 0);
    case walkcmd::kStat: return execStat(name);
    case walkcmd::kTouch: return execTouch(name, 0);
    case walkcmd::kFind: return execFind(file);
    case walkcmd::kRun: return execRun(file, target, level, &c.files, &c.folders, &c.bytes);
    case walkcmd::kRefSource: return execRefSource(name);
    case walkcmd::kRefTarget: return execRefTarget(file);
    case walkcmd::kDeblank: return execDeblank(name);
    case walkcmd::kHexDump: return execHexDump(file);
    case walkcmd::kAlias: return execAliasInfo(name);
    case walkcmd::kReplace: return execReplaceFix(file);
    case walkcmd::kReplaceInMemory: return execReplaceVar(file);
    case walkcmd::kScanTab: return execScanTab(name);
    case walkcmd::kFilter: return execFilter(file, nullptr, nullptr, -1, target);
    case walkcmd::kPrint: return execPrintFile(file);
    case walkcmd::kDelete: return execDeleteFile(name);
    case walkcmd::kVersion: return execVersion(file);
    case walkcmd::kListSum: return execListSum(file, level, &c.files, &c.folders, &c.bytes, &c.newestTime);
    case kZipToType: return execZipFile(file, 0, 0);
    case kPackType:
    case kUnpackType: {
      bool compress = walkState.commandType == kPackType;
      std::string out = target ? target : name;
      if (!target) {
        if (compress) {
          out += ".gz";
        } else if (out.size() > 3 && equalsNocase(out.c_str() + out.size() - 3, ".gz")) {
          out.resize(out.size() - 3);
        } else {
          return printError("not a .gz file: %s\n", name) + 9;
        }
      }
      return execPackFile(file->name(), out.c_str(), compress);
    }
    default: return 0;
  }
}

int folderStep(void*, Coi* folder, int level, WalkCounters& c, SortedFileList* list) {
  const char* name = skipDotBackslash(folder->name());
  switch (walkState.commandType) {
    case walkcmd::kList:
      return execListDir(folder, level, &c.files, &c.folders, &c.bytes, &c.newestTime,
                              &c.spare, list);
    case walkcmd::kStat: return execStatDir(name);
    case walkcmd::kFind: {
      // find counts the folder and shows the counts it shows for files.
      ToolOptions& o = currentToolOptions;
      ++o.scanDirs;
      char info[60];
      std::snprintf(info, sizeof info, "%u files, %u dirs", static_cast<unsigned>(o.scanFiles),
                    static_cast<unsigned>(o.scanDirs));
      consoleStatus.setStatus("scan ", name, info, 0);
      return 0;
    }
    case walkcmd::kRun: return execRunDir(folder, level, &c.files, &c.folders, &c.bytes);
    case walkcmd::kDeblank: return execDeblank(name);
    case walkcmd::kDelete: return execDeleteDir(name, level, &c.files, &c.folders, &c.bytes, list);
    case kZipToType:
      // The walk's roots are not entries of their own; their contents are. Under a "-tofile"
      // mask the entries are named by the mask, so the walked folders are none of them.
      if (currentToolOptions.toFile && currentToolOptions.outMask && currentToolOptions.outMask[0]) return 0;
      return level > 0 ? execZipFile(folder, 1, 0) : 0;
    default: return 0;
  }
}

WalkSink makeSink() {
  WalkSink sink;
  sink.fileCommand = fileStep;
  sink.folderCommand = folderStep;
  return sink;
}

struct NamedType {
  const char* name;
  int type;
};
constexpr NamedType kCommandNames[] = {
    {"md5gento", walkcmd::kMd5Gento}, {"detab", walkcmd::kDetab},     {"entab", walkcmd::kEntab},
    {"list", walkcmd::kList},         {"stat", walkcmd::kStat},       {"touch", walkcmd::kTouch},
    {"find", walkcmd::kFind},         {"run", walkcmd::kRun},         {"deblank", walkcmd::kDeblank},
    {"hexdump", walkcmd::kHexDump},   {"alias", walkcmd::kAlias},     {"replace", walkcmd::kReplace},
    {"scantab", walkcmd::kScanTab},   {"filter", walkcmd::kFilter},   {"print", walkcmd::kPrint},
    {"delete", walkcmd::kDelete},     {"version", walkcmd::kVersion}, {"listsum", walkcmd::kListSum},
    {"zipto", kZipToType},            {"pack", kPackType},            {"unpak", kUnpackType},
    {"refs", walkcmd::kRefTarget},
};

// Reads a number option "-name=N": true with *value; a bad number is reported (*bad set).
bool numberOption(const char* arg, const char* name, int64_t* value, bool* bad) {
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  char* end = nullptr;
  const char* text = arg + n + 1;
  long long v = std::strtoll(text, &end, 0);
  if (end == text || *end) {
    printError("invalid number for option %s: %s\n", name, text);
    *bad = true;
    return true;
  }
  *value = v;
  return true;
}

// What the command front's option scan decides besides the command settings.
struct FrontChoices {
  int type = 0;                     // the command type
  bool binaryPatterns = false;      // replace: the patterns that follow are hex ("-binary")
  bool inMemory = false;            // replace "-inmem"
  bool streamed = false;            // replace "-stream"
  bool selfTest = false;            // replace "-selftest"
  bool dumpResults = false;         // replace "-dump": every pattern shows the result of a change
  bool maskTaken = false;           // run: the command mask was given
  const char* zipArchivePath = nullptr;  // "zipto -out=": the archive written
};

using optionparse::kConsumed;

// An option that is the name alone: *target is set.
bool takeFlag(const char* arg, const char* name, bool* target) {
  if (std::strcmp(arg, name) != 0) return false;
  *target = true;
  return true;
}

// Each command's own options, answered as the general ones: optionparse::kConsumed, 0 (not an
// own option) or 9 refused.

// The own options of detab, entab.
int tabOption(const char* arg, CommandSettings& s, FrontChoices& c) {
  bool bad = false;
  int64_t v = 0;
  if (numberOption(arg, "-tab", &v, &bad)) {
    s.tabSize = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (c.type == walkcmd::kDetab && takeFlag(arg, "-scan", &s.detabScanOnly)) return kConsumed;
  return 0;
}

// The own options of deblank.
int deblankOption(const char* arg, CommandSettings& s, FrontChoices&) {
  return takeFlag(arg, "-lower", &s.deblankLower) ? kConsumed : 0;
}

// The own options of scantab.
int scanTabOption(const char* arg, CommandSettings& s, FrontChoices&) {
  bool bad = false;
  int64_t v = 0;
  if (takeFlag(arg, "-indent", &s.indentAnalysis)) return kConsumed;
  if (numberOption(arg, "-indent", &v, &bad)) {
    s.indentAnalysis = true;
    s.indentFilter = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  return 0;
}

// The own options of version.
int versionOption(const char* arg, CommandSettings& s, FrontChoices&) {
  if (takeFlag(arg, "-short", &s.versionShort)) return kConsumed;
  return takeFlag(arg, "-num", &s.versionNumberOnly) ? kConsumed : 0;
}

// The own options of hexdump.
int hexDumpOption(const char* arg, CommandSettings& s, FrontChoices&) {
  bool bad = false;
  int64_t v = 0;
  if (numberOption(arg, "-style", &v, &bad)) {
    s.hexStyle = static_cast<int32_t>(v);
    return bad || v < 0 || v > 6 ? 9 : kConsumed;
  }
  if (numberOption(arg, "-start", &v, &bad)) {
    s.hexStart = v;
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-len", &v, &bad)) {
    s.hexLength = v;
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-width", &v, &bad)) {
    s.hexRowWidth = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-comma", &v, &bad)) {
    s.hexTrailingComma = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (std::strncmp(arg, "-eol=", 5) == 0 && arg[5]) {
    s.lineEndLetter = arg[5];
    return kConsumed;
  }
  if (takeFlag(arg, "-wide", &s.hexWide) || takeFlag(arg, "-nolf", &s.hexNoLineBreak) ||
      takeFlag(arg, "-short", &s.hexShortHeading) || takeFlag(arg, "-texteol", &s.lineEndForText)) {
    return kConsumed;
  }
  return 0;
}

// The own options of run.
int runOption(const char* arg, CommandSettings& s, FrontChoices& c) {
  bool bad = false;
  int64_t v = 0;
  if (takeFlag(arg, "-rerun", &s.rerun) || takeFlag(arg, "-open", &s.openWithShell) ||
      takeFlag(arg, "-print", &s.printCommand)) {
    return kConsumed;
  }
  if (numberOption(arg, "-stoprc", &v, &bad)) {
    s.stopReturnCode = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (!c.maskTaken && arg[0] != '-') {
    s.runMask = arg;
    c.maskTaken = true;
    return kConsumed;
  }
  return 0;
}

// The own options of replace.
int replaceOption(const char* arg, CommandSettings& s, FrontChoices& c) {
  bool bad = false;
  int64_t v = 0;
  if (std::strcmp(arg, "-text") == 0) {
    c.binaryPatterns = false;
    return kConsumed;
  }
  if (std::strcmp(arg, "-binary") == 0) {
    c.binaryPatterns = true;
    return kConsumed;
  }
  if (takeFlag(arg, "-inmem", &c.inMemory) || takeFlag(arg, "-stream", &c.streamed) ||
      takeFlag(arg, "-selftest", &c.selfTest) || takeFlag(arg, "-show", &s.showAllHits) ||
      takeFlag(arg, "-dec", &s.decimalOffsets) || takeFlag(arg, "-reldist", &s.relativeDistance) ||
      takeFlag(arg, "-wide", &s.hexWide) || takeFlag(arg, "-chdr", &s.changesHeader) ||
      takeFlag(arg, "-noresult", &s.noResultDump) || takeFlag(arg, "-compact", &s.compactRows)) {
    return kConsumed;
  }
  if (numberOption(arg, "-context", &v, &bad)) {
    s.contextWidth = static_cast<int32_t>(v < 0 ? 0 : v > 1000 ? 1000 : v);
    s.showAllHits = true;
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-end", &v, &bad)) {
    s.replaceEnd = v;
    return bad ? 9 : kConsumed;
  }
  if (std::strncmp(arg, "-patfile=", 9) == 0) {
    return loadReplacePatternFile(arg + 9) == 0 ? kConsumed : 9;
  }
  if (std::strcmp(arg, "-dump") == 0) {
    c.dumpResults = true;
    s.showAllHits = true;
    return kConsumed;
  }
  if ((arg[0] == '/' || arg[0] == '_') && std::strlen(arg) >= 3) {
    return parseReplacePattern(arg, c.binaryPatterns, nullptr, 0) == 0 ? kConsumed : 9;
  }
  return 0;
}

// The own options of list.
int listOption(const char* arg, CommandSettings& s, FrontChoices&) {
  bool bad = false;
  int64_t v = 0;
  if (takeFlag(arg, "-zip", &s.listArchives) || takeFlag(arg, "-tab", &s.listTab) ||
      takeFlag(arg, "-flags", &s.listFlagsColumn)) {
    return kConsumed;
  }
  if (std::strcmp(arg, "-sizes") == 0) {
    s.listMode = 1;
    return kConsumed;
  }
  if (std::strcmp(arg, "-nosec") == 0) {
    s.listSeconds = false;
    return kConsumed;
  }
  if (std::strncmp(arg, "-unit=", 6) == 0 && arg[6]) {
    s.sizeUnit = arg[6];
    return kConsumed;
  }
  if (numberOption(arg, "-cols", &v, &bad)) {
    s.listColumns = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-width", &v, &bad)) {
    s.sizeWidth = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-minsize", &v, &bad)) {
    s.listMinSize = v;
    return bad ? 9 : kConsumed;
  }
  if (numberOption(arg, "-coldepth", &v, &bad)) {
    s.listColorDepth = static_cast<int32_t>(v);
    return bad ? 9 : kConsumed;
  }
  if (takeFlag(arg, "-nodirlines", &s.listNoFolderLines)) return kConsumed;
  if (std::strncmp(arg, "-sort=", 6) == 0) {
    if (!arg[6] || arg[7] || !std::strchr("tTsSnN", arg[6]))
      return printError("-sort= takes one of t T s S n N: %s\n", arg) + 9;
    s.listSortKey = arg[6];
    return kConsumed;
  }
  if (takeFlag(arg, "-quote", &s.listQuote)) return kConsumed;
  return 0;
}

// The own options of touch.
int touchOption(const char* arg, CommandSettings& s, FrontChoices&) {
  bool bad = false;
  int64_t v = 0;
  if (takeFlag(arg, "-ctime", &s.touchCreation) || takeFlag(arg, "-atime", &s.touchAccess)) {
    return kConsumed;
  }
  if (std::strcmp(arg, "-nomtime") == 0) {
    s.touchModification = false;
    return kConsumed;
  }
  if (std::strncmp(arg, "-time=", 6) == 0) {
    return parseDateTime(arg + 6, &s.touchTime, false, false) == 0 ? kConsumed : 9;
  }
  // Copy mode: "-copy=N" takes time N (1 modification, 2 creation, 3 access) of the
  // reference file "-from=FILE" (or of each file itself with "-self") into time "-into=N".
  if (numberOption(arg, "-copy", &v, &bad)) {
    if (bad || v < 1 || v > 3) return printError("-copy= takes 1, 2 or 3\n") + 9;
    s.touchCopyFrom = static_cast<int32_t>(v);
    return kConsumed;
  }
  if (numberOption(arg, "-into", &v, &bad)) {
    if (bad || v < 1 || v > 3) return printError("-into= takes 1, 2 or 3\n") + 9;
    s.touchCopyTo = static_cast<int32_t>(v);
    return kConsumed;
  }
  if (std::strncmp(arg, "-from=", 6) == 0 && arg[6]) {
    if (toolRun.touchReference.readFrom(arg + 6, false, true) != 0)
      return printError("cannot read: %s\n", arg + 6) + 9;
    return kConsumed;
  }
  if (takeFlag(arg, "-self", &s.touchFromFile) || takeFlag(arg, "-raw", &s.touchRaw)) {
    return kConsumed;
  }
  return 0;
}

// The own options of find.
int findOption(const char* arg, CommandSettings&, FrontChoices&) {
  FindSettings& f = toolRun.find;
  bool bad = false;
  int64_t v = 0;
  if (std::strncmp(arg, "-w=", 3) == 0 && arg[3]) {
    // The find words are the engine's "grep" words, as "-pat" gives them in a folder set.
    return folderParams.grepWords.addString(arg + 3) == 0 ? kConsumed : 9;
  }
  if (takeFlag(arg, "-lnum", &f.lineNumbers) || takeFlag(arg, "-all", &f.countAll) ||
      takeFlag(arg, "-unique", &f.uniqueFiles) || takeFlag(arg, "-binary", &f.binary)) {
    return kConsumed;
  }
  if (std::strcmp(arg, "-nobindetect") == 0) {
    f.binaryDetect = false;
    return kConsumed;
  }
  if (numberOption(arg, "-maxlines", &v, &bad)) {
    f.maxLines = static_cast<int>(v);
    return bad ? 9 : kConsumed;
  }
  return 0;
}

// The own options of refs.
int refsOption(const char* arg, CommandSettings&, FrontChoices&) {
  RefScanState& r = toolRun.refs;
  if (takeFlag(arg, "-compact", &r.compact) || takeFlag(arg, "-basename", &r.baseName) ||
      takeFlag(arg, "-record", &r.recordMode) || takeFlag(arg, "-tabtree", &r.tab)) {
    return kConsumed;
  }
  if (std::strcmp(arg, "-fullname") == 0) {
    r.nameOnly = false;
    return kConsumed;
  }
  return 0;
}

// The own options of zipto.
int zipToOption(const char* arg, CommandSettings& s, FrontChoices& c) {
  bool bad = false;
  int64_t v = 0;
  if (std::strncmp(arg, "-out=", 5) == 0 && arg[5]) {
    c.zipArchivePath = arg + 5;
    return kConsumed;
  }
  if (takeFlag(arg, "-utfnames", &s.zipUtf8Names) || takeFlag(arg, "-zip64", &s.zipForce64) ||
      takeFlag(arg, "-sortsize", &s.zipSortBySize) || takeFlag(arg, "-sorttime", &s.zipSortByTime) ||
      takeFlag(arg, "-listonly", &s.zipListOnly) || takeFlag(arg, "-maxcomp", &s.zipMaxCompression))
    return kConsumed;
  if (numberOption(arg, "-adjust", &v, &bad)) {
    s.zipTimeAdjust = static_cast<int32_t>(v & 7);
    return bad ? 9 : kConsumed;
  }
  // Entry names matching a mask (a leading "!" excludes) are stored as executable.
  if (std::strncmp(arg, "-exec=", 6) == 0 && arg[6]) {
    return folderParams.grepWords.addString(arg + 6) == 0 ? kConsumed : 9;
  }
  return 0;
}

// The own options of pack.
int packOption(const char* arg, CommandSettings& s, FrontChoices&) {
  return takeFlag(arg, "-fast", &s.packFast) ? kConsumed : 0;
}

// The own options of md5gento.
int md5GentoOption(const char* arg, CommandSettings& s, FrontChoices&) {
  if (takeFlag(arg, "-short", &s.md5Short) || takeFlag(arg, "-tab", &s.md5Tab)) return kConsumed;
  if (std::strncmp(arg, "-list=", 6) == 0 && arg[6]) {
    return openOutputFile(arg + 6) == 0 ? kConsumed : 9;
  }
  return 0;
}

using OwnOptionScan = int (*)(const char* arg, CommandSettings& settings, FrontChoices& choices);
struct OwnOptions {
  int type;            // the command type
  OwnOptionScan scan;  // its own options
};
constexpr OwnOptions kOwnOptions[] = {
    {walkcmd::kDetab, tabOption},
    {walkcmd::kEntab, tabOption},
    {walkcmd::kDeblank, deblankOption},
    {walkcmd::kScanTab, scanTabOption},
    {walkcmd::kVersion, versionOption},
    {walkcmd::kHexDump, hexDumpOption},
    {walkcmd::kRun, runOption},
    {walkcmd::kReplace, replaceOption},
    {walkcmd::kList, listOption},
    {walkcmd::kTouch, touchOption},
    {walkcmd::kFind, findOption},
    {walkcmd::kRefTarget, refsOption},
    {kZipToType, zipToOption},
    {kPackType, packOption},
    {walkcmd::kMd5Gento, md5GentoOption},
};

// The command's own options: optionparse::kConsumed, kNoOption (not an own option) or 9.
int ownOption(const char* arg, FrontChoices& choices) {
  for (const OwnOptions& entry : kOwnOptions) {
    if (entry.type == choices.type) return entry.scan(arg, toolRun.settings, choices);
  }
  return 0;
}

// "md5check [-step=N] [-short] [OPTION...] LISTFILE [BASEFOLDER]": checks the files of a digest
// list; OPTION is one of the engine's general options ("-quiet", "-quiet=2").
int runMd5Check(int count, char** args) {
  const char* list = nullptr;
  const char* base = nullptr;
  int answer = 0;  // of the general option parser
  for (int i = 1; i < count; ++i) {
    const char* a = args[i];
    if (std::strncmp(a, "-step=", 6) == 0) {
      toolRun.settings.md5SpotStep = std::atoi(a + 6);
    } else if (std::strcmp(a, "-short") == 0) {
      toolRun.settings.md5Short = true;
    } else if (a[0] == '-' &&
               (answer = parseGeneralOption(args, count, &i, false, false)) != optionparse::kNoOption) {
      // The engine's general options, "-quiet" and "-quiet=2" among them.
      if (answer == optionparse::kRefused) return status::kFailed;
    } else if (!list) {
      list = a;
    } else if (!base) {
      base = a;
    } else {
      return printError("unexpected parameter: %s\n", a) + 9;
    }
  }
  if (!list) return printError("missing digest list\n") + 9;
  FILE* in = std::fopen(list, "rb");
  if (!in) return printError("cannot read: %s\n", list) + 9;
  std::string text;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
  std::fclose(in);
  return execMd5Check(text.c_str(), base);
}
}  // namespace

static void appendFolderArgument(std::string& folderText, const char* argument) {
  if (!folderText.empty()) folderText += ' ';
  bool quote = std::strpbrk(argument, " \t") != nullptr;
  folderText += quote ? "\"" + std::string(argument) + "\"" : std::string(argument);
}

const WalkSink& toolCommandSink() {
  static const WalkSink sink = makeSink();
  return sink;
}

int commandTypeOfName(const char* name) {
  for (const NamedType& entry : kCommandNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.type;
  }
  return -1;
}

const char* toolCommandUsage() {
  return "replace [-text|-binary] /from/to/... [-patfile=F] [-inmem|-stream] [-show] [-context=N] [-dump]"
         " [-chdr] [-noresult] [-dec] [-reldist] [-wide] [-compact] [-end=N];"
         " replace -selftest FOLDER\n"
         "run [-rerun] [-open] [-print] [-stoprc=N] MASK (programs start without a shell: a mask's own"
         " redirection, such as \" 2>\", works only in a \"cmd /c\" or .bat mask)\n"
         "detab|entab [-tab=N] [-scan]; deblank [-lower]; scantab [-indent[=N]];"
         " version [-short] [-num]\n"
         "hexdump [-style=N] [-start=N] [-len=N] [-width=N] [-comma=N] [-eol=X] [-wide] [-nolf]"
         " [-short] [-texteol]; delete\n"
         "filter [SELECTION...] [PROCESSING...] [-lnum] [-count] [-context=N] [-write] FILE|-dir ...;"
         " print\n"
         "list [-zip] [-sizes [-coldepth=N] [-nodirlines]] [-cols=N] [-unit=X] [-width=N] [-minsize=N] [-tab]"
         " [-flags] [-nosec];"
         " [-sort=X] [-quote]; stat; touch [-time=T] [-ctime] [-atime] [-nomtime]"
         " [-copy=N -into=N -from=FILE|-self] [-raw]\n"
         "find -w=WORD... [-lnum] [-all] [-maxlines=N] [-unique] [-binary] [-nobindetect] (or -pat WORD... after -dir; with -names, -firsthit, -pure); alias\n"
         "refs [-compact] [-fullname] [-basename] [-record] [-tabtree]\n"
         "zipto -out=ARCHIVE [-yes] [-rel] [-utfnames] [-zip64] [-adjust=BITS] [-exec=MASK]..."
         " [-sortsize] [-sorttime] [-listonly] [-maxcomp (method 12, which the writer refuses)];"
         " pack [-yes] [-fast]; unpak [-yes]; join [-out=NAME] [-md5=HEX] [-test] [-yes] FIRSTPART\n"
         "md5gento [-list=FILE] [-short] [-tab]; md5check [-step=N] [-short] [-quiet|-quiet=2] LISTFILE [BASEFOLDER]\n"
         "chains: COMMAND ... +NEXT ... hands the files or the text of one command to the next"
         " (after find: +to NEXT); +ftt NEXT and +ttf NEXT turn file names into text and back;"
         " +then NEXT starts afresh\n";
}

namespace {
// A command's options start from their defaults; the viewer's reading of office documents (its
// setters write both records) stays, as the walk reads office documents under it.
void resetCommandOptions() {
  currentToolOptions.reset();
  currentToolOptions.archiveLevel = globalToolOptions.archiveLevel;
  currentToolOptions.officeOnly = globalToolOptions.officeOnly;
}

// "join [-out=NAME] [-md5=HEX] [-test] [-yes] [-force] FIRSTPART".
int runJoinCommand(int count, char** args) {
  resetCommandOptions();
  const char* first = nullptr;
  const char* output = nullptr;
  const char* md5 = nullptr;
  bool test = false;
  for (int i = 1; i < count; ++i) {
    const char* a = args[i];
    if (std::strncmp(a, "-out=", 5) == 0) output = a + 5;
    else if (std::strncmp(a, "-md5=", 5) == 0) md5 = a + 5;
    else if (std::strcmp(a, "-test") == 0) test = true;
    else if (std::strcmp(a, "-yes") == 0) currentToolOptions.yes = 1;
    else if (std::strcmp(a, "-force") == 0) currentToolOptions.force = 1;
    else if (!first) first = a;
    else return printError("unexpected parameter: %s\n", a) + 9;
  }
  if (!first) return printError("missing first part\n") + 9;
  return execJoinFiles(first, output, test, md5);
}

// A walk command starts from its defaults: results, settings, the tool run's parts, the output
// file, the options and the walk input (but the files a previous command of the chain handed
// on).
void resetForCommand() {
  walkState.walkRefused = 0;
  worstResult = 0;
  resetCommandState();
  toolRun.touchReference.clear();
  releaseListOutput();
  toolRun.replace.clear();
  dropOutputFile();
  resetCommandOptions();
  // The files a previous command of the chain handed on stay this command's input.
  const uint8_t chainedFiles = commandChain.hasFiles;
  resetWalkInput();
  commandChain.hasFiles = chainedFiles;
  resetScanStat();
  resetRefScan();
  resetFindSettings();
  folderParams.grepWords.resetRows();
}

// The command's arguments: its own options (the filter's through its scan) go to the tool run
// and the choices, every other argument into the folder text (*firstFolder: the first of them).
// 0 or 9.
int takeCommandArguments(int count, char** args, bool chainToken, FrontChoices& choices,
                         std::string* folderText, const char** firstFolder) {
  int ownEnd = count;
  if (choices.type == walkcmd::kFilter) {
    // The filter scans its own arguments; the input name and what follows the first folder
    // keyword form the folder text.
    toolRun.filter.reset();
    int filterCount = 0, folderIndex = count, chainPosition = -1;
    const char* input = nullptr;
    if (scanFilterOptions(args, count, 1, &filterCount, toolRun.filter.settings, &input,
                          &folderIndex, &chainPosition) != 0) {
      return 9;
    }
    if (input) appendFolderArgument(*folderText, input);
    // The token of the next command, which ended the scan, is no folder argument.
    const int folderEnd = chainToken ? count - 1 : count;
    for (int i = folderIndex; i < folderEnd; ++i) appendFolderArgument(*folderText, args[i]);
    ownEnd = 1;
  }
  for (int i = 1; i < ownEnd; ++i) {
    int answer = ownOption(args[i], choices);
    if (answer == status::kFailed) return status::kFailed;
    if (answer == optionparse::kConsumed) continue;
    if (!*firstFolder) *firstFolder = args[i];
    appendFolderArgument(*folderText, args[i]);
  }
  if (choices.dumpResults) {
    for (ReplacePattern& p : toolRun.replace.patterns) p.flags |= patternflag::kShowResult;
  }
  return 0;
}

// Answer of a step of runOneCommand that lets the command go on.
constexpr int kCommandGoesOn = -1;

// What the command needs before its walk: replace's patterns (and its variant, *type), run's
// mask, a tab size, an input. kCommandGoesOn, else the command's result.
int checkCommandInput(int* type, const FrontChoices& choices, const std::string& folderText,
                      const char* firstFolder) {
  if (*type == walkcmd::kReplace && choices.selfTest) {
    return replaceSelfTest(firstFolder ? firstFolder : ".");
  }
  if (*type == walkcmd::kReplace) {
    if (toolRun.replace.count() == 0) return printError("no replacement patterns given\n") + 9;
    // Streamed unless asked otherwise or a pattern changes the length; "-stream" keeps the
    // streamed variant, which takes other lengths only in a simulation.
    if (!choices.streamed && (choices.inMemory || !toolRun.replace.allEqualLengths())) {
      *type = walkcmd::kReplaceInMemory;
    }
  }
  if (*type == walkcmd::kRun && !toolRun.settings.runMask) {
    return printError("no valid token in run command. type \"zmt run\" for help.\n") + 9;
  }
  if ((*type == walkcmd::kDetab || *type == walkcmd::kEntab) && toolRun.settings.tabSize <= 0) {
    return printError("tab size must be above 0\n") + 9;
  }
  if (folderText.empty() && !commandChain.hasInput()) {
    return printError("missing folder or file parameters\n") + 9;
  }
  return kCommandGoesOn;
}

// refs after its target walk: the same files are the sources; each is scanned, then the tree
// is printed. 0 or the first failure.
int scanAndPrintRefs(WalkRun& run) {
  run.counters = WalkCounters{};
  int rc = walkFileSet(run, walkcmd::kRefSource);
  const RefScanState& refs = toolRun.refs;
  int count = static_cast<int>(refs.sources.size());
  for (int i = 0; rc == 0 && i < count; ++i) {
    rc = scanRefSource(refs.sources[i].c_str(), "", i, count);
  }
  std::vector<std::string> printed;
  bool separatorPending = false;
  for (int i = 0; rc == 0 && i < count; ++i) {
    std::string own = refs.sources[i];
    // With "-rel" the tree holds the root-relative names.
    const std::string& key = currentToolOptions.relNames &&
                                     i < static_cast<int>(refs.relativeSources.size())
                                 ? refs.relativeSources[static_cast<size_t>(i)]
                                 : own;
    if (!refsHasEntry(printed, key.c_str()))
      rc = printRefTree(printed, own, 0, true, &separatorPending);
  }
  return rc;
}

// After the walk: the sorted listing, the output file and the zip archive; then the command's
// result from the walk's, the run's worst and the worst file result.
int finishCommand(int type, int rc) {
  if (type == walkcmd::kList && toolRun.settings.listSortKey) {
    if (rc == 0) (void)printListOutput();
    releaseListOutput();
  }
  // Output that never reached the disk whole is no success.
  if (finishOutputFile() != 0 && rc == 0) rc = 9;
  if (type == kZipToType && closeZipArchive() != 0 && rc == 0) rc = 9;
  std::fflush(stdout);
  if (rc != 0) return rc;
  if (worstResult != 0) return worstResult;
  // A file that failed (1), a stop (2) or an error (9 and above) is never a success of the
  // run; a skipped file (5) is.
  const int32_t worst = walkState.worstFileResult;
  if (worst == 1 || worst == 2 || worst >= 9) return worst;
  return 0;
}

// One command of the front over its own arguments: args[0] is its name. The chain's flags say
// whether it receives file names or text and whether it passes its output on. With chainToken
// (for the filter) the last argument is the token that starts the next command.
int runOneCommand(int count, char** args, bool chainToken = false) {
  if (std::strcmp(args[0], "join") == 0) return runJoinCommand(count, args);
  if (std::strcmp(args[0], "md5check") == 0) {
    resetCommandState();
    resetCommandOptions();
    int rc = runMd5Check(count, args);
    // A check the user stopped has not shown that the files are good: cancelled.
    return rc == 0 && engine.stopRequest.load() ? 1 : rc;
  }
  int type = commandTypeOfName(args[0]);
  if (type < 0) return printError("unknown command: %s\n", args[0]) + 9;
  resetForCommand();
  FrontChoices choices;
  choices.type = type;
  std::string folderText;
  const char* firstFolder = nullptr;
  if (takeCommandArguments(count, args, chainToken, choices, &folderText, &firstFolder) != 0) {
    return 9;
  }
  int rc = checkCommandInput(&type, choices, folderText, firstFolder);
  if (rc != kCommandGoesOn) return rc;
  rc = processFlatDirParms(nullptr, folderText.c_str(), 1);
  if (rc != 0) return rc;
  if (type == walkcmd::kFilter && commandChain.hasText) {
    // The text of the previous command is filtered as one input without a name.
    rc = execFilter(nullptr, nullptr, commandChain.textIn, -1, nullptr);
    std::fflush(stdout);
    return rc;
  }
  // stat without an output choice shows the modification date and time with its label and the name.
  if (type == walkcmd::kStat && currentToolOptions.statFlags == 0) currentToolOptions.statFlags = 0x119;
  if (type == kZipToType) {
    if (!choices.zipArchivePath) return printError("zipto needs -out=ARCHIVE\n") + 9;
    rc = openZipArchive(choices.zipArchivePath);
    if (rc != 0) return rc;
  }
  {
    WalkRun run(toolCommandSink(), fileSet, walkState, currentToolOptions, commandChain);
    rc = walkFileSet(run, type);
    if (type == walkcmd::kRefTarget && rc == 0) rc = scanAndPrintRefs(run);
  }
  return finishCommand(type, rc);
}

// The name and input type of the command that a chain token starts: "+name", or the token
// after "+then", "+to", "+ftt" and "+ttf" (with or without its plus sign). The type is that of
// the chain command table; of this engine's commands only the filter reads chained text, so the
// others that the table lets take text get file names. *next is the index of the command name.
void chainedCommand(char** args, int count, int at, const char** name, int* type, bool* binary,
                    int* next) {
  const char* token = args[at];
  bool word = std::strcmp(token, "+then") == 0 || std::strcmp(token, "+to") == 0 ||
              std::strcmp(token, "+ftt") == 0 || std::strcmp(token, "+filenamestotext") == 0 ||
              std::strcmp(token, "+ttf") == 0 || std::strcmp(token, "+texttofilenames") == 0;
  *next = word ? at + 1 : at;
  const char* command = *next < count ? args[*next] : "";
  if (command[0] == '+') ++command;
  *name = command;
  *binary = false;
  if (std::strcmp(token, "+then") == 0) {
    *type = chaintype::kControl;  // the next command starts afresh
    return;
  }
  std::string plus = std::string("+") + command;
  const char* probe[] = {plus.c_str()};
  int row = chainTypeOf(probe, 1, 0, type, binary);
  if (row <= 0) *type = chaintype::kNone;
  if ((*type & chaintype::kText) && commandTypeOfName(command) != walkcmd::kFilter) *type = chaintype::kFiles;
}
}  // namespace

int runToolCommand(int count, char** args) {
  // The command line that "-echoonerr" shows with an error, for the run's length.
  struct CommandLineScope {
    int count;
    char** args;
    CommandLineScope(int n, char** a) : count(engine.argCount), args(engine.args) {
      engine.argCount = n;
      engine.args = a;
    }
    ~CommandLineScope() {
      engine.argCount = count;
      engine.args = args;
    }
  } commandLine(count, args);
  if (count < 1) return printError("missing command\n") + 9;
  // A fresh run, as the viewer prepares a walk.
  engine.stopRequest.store(0);
  walkState.worstFileResult = 0;
  // The chain tokens cut the arguments into commands, each passing its output to the next.
  std::vector<int> starts{0};
  {
    resetCommandOptions();
    for (int i = 1; i < count; ++i) {
      if (std::strcmp(args[i], "-nochain") == 0) currentToolOptions.noChain = 1;
    }
    const char* command = args[0];
    for (int i = 1; i < count; ++i) {
      int stop = 0;
      int answer = isChainStart(command, args, count, i, &stop, false);
      if (answer == status::kFailed) return status::kFailed;
      if (answer != kChainStarts) continue;
      starts.push_back(i);
      const char* name = nullptr;
      int type = 0, next = 0;
      bool binary = false;
      chainedCommand(args, count, i, &name, &type, &binary, &next);
      if (!*name) return printError("missing +command after %s\n", args[i]) + 9;
      command = name;
      i = next;
    }
  }
  if (starts.size() == 1) return runOneCommand(count, args);
  if (commandChain.init() != 0) return 9;
  int rc = 0;
  for (size_t k = 0; k < starts.size(); ++k) {
    int first = starts[k];
    int end = k + 1 < starts.size() ? starts[k + 1] : count;
    if (k > 0) {
      const char* token = args[first];
      const char* name = nullptr;
      int type = 0, next = 0;
      bool binary = false;
      chainedCommand(args, count, first, &name, &type, &binary, &next);
      commandChain.filesToText = std::strcmp(token, "+ftt") == 0 || std::strcmp(token, "+filenamestotext") == 0;
      commandChain.textToFiles = std::strcmp(token, "+ttf") == 0 || std::strcmp(token, "+texttofilenames") == 0;
      rc = commandChain.moveOutToIn(name, type);
      if (rc != 0) break;
      first = next;
    }
    // What the command hands on is what the next one takes.
    commandChain.nextGetsFiles = 0;
    chainOutput.nextGetsText = 0;
    commandChain.binaryData = 0;
    if (k + 1 < starts.size()) {
      const char* token = args[starts[k + 1]];
      const char* name = nullptr;
      int type = 0, next = 0;
      bool binary = false;
      chainedCommand(args, count, starts[k + 1], &name, &type, &binary, &next);
      bool filesToText = std::strcmp(token, "+ftt") == 0 || std::strcmp(token, "+filenamestotext") == 0;
      bool textToFiles = std::strcmp(token, "+ttf") == 0 || std::strcmp(token, "+texttofilenames") == 0;
      if (filesToText || (!textToFiles && (type & chaintype::kFiles))) {
        commandChain.nextGetsFiles = 1;
      } else if (textToFiles || (type & chaintype::kText)) {
        chainOutput.nextGetsText = 1;
        commandChain.binaryData = binary ? 1 : 0;
      }
    }
    std::string name = args[first][0] == '+' ? args[first] + 1 : args[first];
    std::vector<char*> own{name.data()};
    for (int i = first + 1; i < end; ++i) own.push_back(args[i]);
    // The filter's scan of its arguments ends at the token of the next command.
    const bool chainToken = k + 1 < starts.size() && commandTypeOfName(name.c_str()) == walkcmd::kFilter;
    if (chainToken) own.push_back(args[end]);
    rc = runOneCommand(static_cast<int>(own.size()), own.data(), chainToken);
    if (rc != 0) break;
  }
  commandChain.reset();
  commandChain.freeAll();
  return rc;
}
