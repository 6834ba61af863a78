// toolcmds/CommandSettings.h - the settings of the per-file commands that only the tool's own
// command parsers set, and the counters those commands keep during a walk.
#pragma once

#include <cstdint>

// Settings of one command run. The general switches ("-sim", "-yes", "-quiet", ...) stay in the
// current ToolOptions; this record holds what each command's own option scan sets.
struct CommandSettings {
  // detab, entab
  int32_t tabSize = 4;            // tab stop distance; 0 is refused before a run
  bool detabScanOnly = false;     // detab only lists files that contain TABs
  // deblank
  bool deblankLower = false;      // lower-case mode: keep only ".", digits, "\" and a-z
  // scantab
  bool indentAnalysis = false;    // vote for the indent width of each file
  int32_t indentFilter = 0;       // print only files of this winning width, 0 = all
  // version
  bool versionShort = false;      // name, os, version, date, info
  bool versionNumberOnly = false; // only the version number
  // hexdump
  int32_t hexStyle = 0;           // 0 hex rows, 1..6 the plain styles
  int64_t hexStart = 0;           // start offset, from the end when negative
  int64_t hexLength = 0;          // bytes to dump, 0 = to the end
  bool hexWide = false;           // 32 bytes per row (16 per side-by-side row)
  int32_t hexRowWidth = 0;        // row width of the plain styles, 0 = default
  bool hexNoLineBreak = false;    // styles 1..3 write no line ends
  int32_t hexTrailingComma = 0;   // bit 1: no comma at the end of the dump, bit 2: of any row
  bool hexShortHeading = false;   // "%s :" instead of ":file %s"
  char lineEndLetter = 0;         // attribute letter of CR and LF bytes, 0 = none
  bool lineEndForText = false;    // text files get the letter "e" for their line ends
  // replace
  int32_t contextWidth = 0;       // extra bytes shown around a hit
  bool showAllHits = false;       // show the hex context of every hit
  bool decimalOffsets = false;    // headings give the offset in decimal and hex
  bool relativeDistance = false;  // headings give the distance from the previous shown hit
  bool noResultDump = false;      // unequal lengths: no dump of the result
  bool changesHeader = false;     // unequal lengths: the before dump and " ----- changes to -----"
  bool compactRows = false;       // side-by-side rows end at the after-characters column
  int64_t replaceEnd = 0;         // streamed replace stops at this offset, 0 = whole file
  // run
  const char* runMask = nullptr;  // the command mask, not owned
  bool printCommand = false;      // print each command before it runs
  bool rerun = false;             // run through the external program runner, reading its output
  bool openWithShell = false;     // open the rendered text with the shell's "open" action
  int32_t stopReturnCode = 0;     // a return code at or above this stops the walk, 0 = never
  // md5gento and the digest list check
  bool md5Short = false;          // 8 digits (the first 4 bytes) instead of 32
  bool md5Tab = false;            // a TAB instead of " *" between digest and name
  int32_t md5SpotStep = 0;        // check every n + 1-th file, 0 = all
  // context dump
  int32_t contextLines = 1;       // lines before and after a hit
  int32_t contextCharLimit = 2000;// characters taken from each side
  int32_t contextIndent = 0;      // 1..19 blanks before each line, other values none
  char contextReplaceChar = '.';  // stands for NUL and control characters, 0 = drop them
  bool contextRaw = false;        // control characters are kept
  int32_t contextWorkSize = 65536;// characters of one composition (text and attributes each)
  // list, stat, touch
  int32_t listMode = 2;           // 1 size listing, 2 normal listing
  int32_t listColumns = 0x102;    // column set: 0 name, 1 size, 2 time, 0x102 size and time, ...
  bool listTab = false;           // TAB instead of a blank between columns
  bool listFlagsColumn = false;   // the four-letter flags column
  bool listSeconds = true;        // seconds in times
  char sizeUnit = 'b';            // 'b' bytes, 'k' 'm' 'g' with a unit text, 'K' 'M' 'G' plain
  int32_t sizeWidth = 12;         // size column width, 1..190
  int64_t listMinSize = 0;        // smallest size the size listing shows
  int32_t listColorDepth = 0;     // size listing: folder lines down to this depth are coloured
  bool listNoFolderLines = false; // size listing: no folder lines (the folder step is skipped)
  bool listArchives = false;      // "-zip": list the entries of zip archives
  char listSortKey = 0;           // sorted table by 'T'/'t' time, 'S'/'s' size, 'N'/'n' name
                                  // (lower case descending); 0 = lines go out at once
  bool listQuote = false;         // names in double quotes
  bool listChainText = false;     // list lines go to the chain as text (chainPrintf)
  bool touchModification = true;  // touch sets the modification time
  bool touchCreation = false;     // ... the creation time
  bool touchAccess = false;       // ... the access time
  int64_t touchTime = 0;          // the reference time of touch, 0 = now
  // zipto
  bool zipUtf8Names = false;      // store UTF-8 names with the UTF-8 flag instead of OEM names
  int32_t zipTimeAdjust = 0;      // shift by an hour across daylight saving: 1 DOS time, 2 Unix
                                  // time field, 4 NTFS times
  bool zipForce64 = false;        // every entry with the 64-bit extensions
  bool zipSortBySize = false;     // a listing run keeps its files sorted by size
  bool zipSortByTime = false;     // ... and by time
  bool zipListOnly = false;       // a listing run adds no folder entries and prints no lines
  bool zipMaxCompression = false; // entries asked for with method 12 at level 9
  // pack
  bool packFast = false;          // "-fast": deflate at level 1 instead of the default level
  int32_t touchCopyFrom = 0;      // copy mode: 1 modification, 2 creation, 3 access time of the
                                  // reference record; 0 set mode
  int32_t touchCopyTo = 1;        // the time copy mode writes: 1 modification, 2 creation, 3 access
  bool touchRaw = false;          // the file system's raw time values instead of seconds
  bool touchFromFile = false;     // copy mode takes the reference record from each file itself
};

// Counters of a walk; a new walk's front resets them.
struct CommandCounters {
  int32_t filesChecked = 0;       // files whose content a command read
  int32_t filesChanged = 0;       // files a command changed (or would change with "-sim")
  int32_t filesWithTabs = 0;      // detab, entab, scantab
  int64_t tabsTotal = 0;          // TABs found or inserted
  int32_t filesVisited = 0;       // delete
  int32_t foldersVisited = 0;
  int32_t filesDeleted = 0;
  int32_t foldersDeleted = 0;
  int32_t deleteFailures = 0;
  int32_t writeProtected = 0;
  int32_t indentHistogram[10] = {};  // winning indent widths of scantab, by width
  bool tabListShown = false;      // "list of files containing tabs:" was printed
  bool skippedTooLarge = false;   // a file was skipped as larger than the memory limit
  int64_t hitsTotal = 0;          // replace: hits of the walk
  int64_t linesRead = 0;          // find: text lines read
  bool anyHit = false;            // find: a line of some file matched
  int32_t hiddenFiles = 0;        // list: hidden files listed
  int32_t hiddenFolders = 0;      // list: hidden folders walked by the size listing
};

// Puts both records of toolRun (settings and counters) back to their defaults.
void resetCommandState();
