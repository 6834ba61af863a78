// base/ToolOptions.h - the tool engine's option record, its four process-wide instances and
// the viewer's setters.
#pragma once

#include <cstdint>

// One flat record of every switch and limit of an engine run, plus the walk's counters.
// Text pointers are not owned: they point into a parsed argument vector or at constant texts.
struct ToolOptions {
  // Diagnostics and messages
  int32_t debug;              // trace mode: "] ..." trace lines
  int32_t memCheck;           // memory checks
  int32_t verbose;            // verbosity 0..4
  int32_t ioTrace;            // I/O trace
  int32_t chainTrace;         // command-chain trace
  int32_t quiet;              // 1 or 2 suppress notes and progress
  uint8_t muteWarnings;       // engine warnings are dropped
  uint8_t muteErrors;         // engine errors are dropped
  uint8_t muteNotes;          // engine notes are dropped
  uint8_t noInfo;             // informational notes off
  uint8_t errorsToText;       // errors go into the command chain's text
  uint8_t echoOnError;        // after an error print the command line
  uint8_t noProgress;         // no console progress
  uint8_t colors;             // console colours
  uint8_t colorsAuto;         // colour for help output is allowed
  uint8_t consoleConvert;     // ANSI to OEM conversion of console output
  uint8_t forceConvert;       // convert even without a console
  int32_t pageLines;          // page stop after this many console lines, 0 = none

  // Walk and selection
  uint8_t dirItemsAfterFiles; // folder-handling commands see a folder after its contents
  uint8_t dirItemsFirst;      // ... before its contents
  uint8_t withDirs;           // folders named in a file list go to the folder step
  uint8_t justDirs;           // only folders are processed
  uint8_t includeHidden;      // hidden and system entries are walked
  uint8_t recursive;          // descend into sub-folders
  uint8_t noSubDirs;          // sub-folders are not even visited for the folder step
  uint8_t noFollowLinks;      // reparse-point folders are not descended
  uint8_t broadDirMasks;      // folder masks match the whole file path
  uint8_t allFileMasks;       // every positive file mask must match
  uint8_t allDirMasks;        // every positive folder mask must match
  uint8_t noSortedList;       // processed files are not recorded per folder
  uint8_t textFilesOnly;      // binary files are skipped
  uint8_t binaryFilesOnly;    // text files are skipped
  int64_t minSize;            // size window in bytes, 0 = no bound
  int64_t maxSize;
  int64_t sinceTime;          // modification-time window, 0 = no bound
  int64_t beforeTime;
  int64_t newestTime;         // newest modification time met by the window checks
  uint8_t useCtime;           // creation time stands in for modification time
  uint8_t utcTimes;           // times are shown as UTC
  int32_t dirDelay;           // ms to sleep before each folder step
  int32_t fileDelay;          // ms to sleep before each file
  int32_t fileIndex;          // running number of files that passed the selection
  int32_t skipFiles;          // window of file numbers to process, 0 = none
  int32_t maxFiles;
  uint8_t fileLimitReached;   // the window is passed: checkStop stops as a user stop
  int32_t stopLevel;          // a per-file result at or above this ends the walk
  uint8_t stopReached;        // a result reached stopLevel
  uint8_t resultFromErrors;   // results below stopLevel raise the run's result, capped at 7
  uint8_t keepChain;          // an empty chained file list is no error
  uint8_t crcFilter;          // "-crc=": only office entries, only with archiveLevel
  uint32_t crcValue;          // the value of "-crc="
  uint8_t anyLayerZero;       // layer 0 of the file set may lack a root
  uint8_t yes;                // "-yes"
  uint8_t justResultCode;     // "-justrc"
  int32_t hiddenFilesSkipped; // hidden files passed over
  int32_t hiddenDirsSkipped;  // hidden folders passed over
  int32_t addedFilesExcluded; // files excluded because the reference folder lacks them
  int32_t scanFiles;          // files counted by the find command
  int32_t scanDirs;           // folders counted by the find command
  uint8_t sumTotals;          // per-tree totals go into the total fields below
  int32_t totalDirs;
  int32_t totalFiles;
  int64_t totalBytes;
  const char* outMask;        // target-name mask of "-to" / "-tofile"
  uint8_t toFile;             // 1 for "-tofile", 0 for "-to"
  char makeMask[190];         // target-name mask of "-tomake"
  char lastTarget[1024];      // the last rendered target name

  // Snapshot producer
  int32_t snapLines;          // lines produced by the current load
  int64_t bytesDone;          // bytes produced by the current load
  int32_t snapRaw;            // 0 text records, 1 raw with NUL/0x1A as '.', 2 raw as is
  const char* lineEnd;        // line end appended by the snap output sink
  int32_t snapHeaderFlags;    // header attributes: 1 mtime, 2 size, 4 UTF-16 code
  uint8_t includeBinary;      // binary files are snapped as extracted text
  uint8_t includeAllBinaries; // the same, set by options
  uint8_t binaryMaskLevel2;   // a plain file mask also makes a binary file wanted
  int32_t wrapWidth;          // wrap width of snapped lines, 0 = none
  int32_t wrapLimit;          // width of lines extracted from binary files
  uint8_t rewrap;             // text files are re-flowed through the extractor
  uint8_t binAllChars;        // 128..255 count as text in binary extraction
  const char* extraBreakChars;// further characters after which words may break
  int32_t maxExtractLines;    // extraction stops after this many lines, 0 = none
  uint8_t utf16Detect;        // UTF-16 files are recognised and read as text
  char replaceChar;           // replacement for characters without an 8-bit form
  int32_t utf16FilesSeen;     // counters of the UTF-16 probe (global record)
  int32_t utf16Reads;

  // Archives and office documents
  uint8_t archives;           // archives and office documents open as folders
  int32_t archiveLevel;       // office documents are read as text through their parts
  int32_t officeOnly;         // only office documents are taken
  uint8_t probeArchives;      // archives are also recognised by content
  uint8_t quietArchives;      // no hints about archive masks
  uint8_t archivesGiven;      // archive mode was asked for explicitly
  uint8_t archiveRoots;       // archives given as roots are walked as folders
  uint8_t extDomains;         // "-extdom"
  uint8_t cacheAll;           // "-cacheall"
  uint8_t cacheStat;          // "-cachestat"
  uint8_t force;              // "-force": archive entries with unsafe names are read too
  uint8_t acceptUtf8Names;    // archive entry names that look like UTF-8 are taken as UTF-8

  // Network
  int32_t webTimeout;         // HTTP time-out unit
  int32_t ftpTimeout;         // FTP time-out
  const char* webUser;        // HTTP Basic credentials
  const char* webPassword;
  int32_t headerFlags;        // show HTTP headers
  uint8_t showRequest;        // show HTTP requests
  int64_t webLimit;           // largest download held in memory, bytes
  uint8_t showIp;             // show resolved addresses
  uint8_t noIpExpansion;      // a short numeric host is not completed
  int32_t fastMode;           // read-ahead mode of the ZKX block reader
  uint8_t httpCapable;        // per-file commands accept http names
  uint8_t chainWeb;           // "-cweb" / "-nocweb"

  // Names and text conversion
  uint8_t wildcards;          // '*' and '?' are wildcards
  uint8_t slashPatterns;      // backslash escapes: 1 normal, 2 strict
  uint8_t caseSensitive;      // "-case"
  uint8_t deaccent;           // accents are folded
  uint8_t noAccentFold;       // "-nocasemin", "-noacc"
  uint8_t relNames;           // "-rel"
  uint8_t absNames;           // "-absname"
  uint8_t unixPaths;          // rendered target names use '/'
  uint8_t utf8Names;          // file names pass the wide-character interface
  uint8_t wideNames;
  uint8_t ansiWideNames;      // 8-bit names pass the wide interface in the ANSI page (zip writer)
  int32_t traceCase;          // case-map trace: 1 "-tracecase", 2 "-tracecase2"
  uint8_t variables;          // variables in command masks
  int32_t strict;             // strict command masks

  // Per-file commands
  const char* outLineEnd;     // output line end of the per-file commands
  char quoteMode;             // quote mode of parameters: 'f', or 'r' for "-qraw"
  int32_t statFlags;          // stat command output: 1 mtime, 2 atime, 4 ctime, 0x08 labels, 0x10 date,
                              // 0x20 utc, 0x40 seconds, 0x80 system time, 0x100 name, 0x200 one line
  uint8_t statTabMode;        // stat command: TAB-separated pieces without unit words
  int32_t statCompact;        // stat command: 1 compact dates and times, 2 also date and time joined
  uint8_t showStat;           // "-stat": statistics after the command
  uint8_t noStat;             // "-nostat": no statistics
  uint8_t noHead;             // "-nohead": no heading lines
  uint8_t noCheck;            // "-nocheck"
  uint8_t noFileNames;        // "-nofile", "-noname": no file names in command output
  uint8_t noIndent;           // "-noind"
  uint8_t simulate;           // "-sim": commands only say what they would do
  uint8_t showSkipped;        // "-showskip"
  uint8_t firstHit;           // "-firsthit": a file ends at its first hit
  uint8_t snapMode;           // "-snap", "-snapw"
  uint8_t snapWide;           // "-snapw"
  uint8_t keepTime;           // "-keeptime", "-keepdate": written files keep their time
  uint8_t noCaseGiven;        // "-nocase" was given
  int32_t nameMode;           // "-names" 1, "-names2" 2
  uint8_t toIso;              // "-toiso", "-iso", "-toiso="
  int32_t toUtf;              // "-toutf" 1, "-toutfsafe" 2
  uint8_t extraChars;         // "-xchars"
  uint8_t noChain;            // "-nochain": no token starts a command chain
  uint8_t keepData;           // "-keepdata"
  uint8_t rawFlags;           // "-rawflags"
  uint8_t listTargets;        // "-ltarg"
  uint8_t dupCheck;           // cleared by "-allowdup"
  uint8_t verify;             // "-verify" 1, "-nover" 0
  uint8_t testMode;           // "-test"
  uint8_t perf;               // "-perf"
  uint8_t pure;               // "-pure"
  uint8_t fileListGiven;      // "-fl" / "-flist" named a file of names
  uint8_t commandLog;         // "-clog", "-yes+": command log on
  uint8_t showResultCode;     // "-showrc" (global record)
  uint8_t showRunTime;        // "-exectime" (global record)
  int32_t blankNameCount;     // rendered command-mask names that hold a blank
  int32_t slashNameCount;     // rendered command-mask names that hold '/'
  int32_t nameHintBits;       // 1 a blank name without quotes, 2 a '/' name without "-upath"

  // Zero-fills the record and applies the defaults; the current record also gets chainWeb.
  // Touches no other record, so the process-wide records can be built in any order.
  ToolOptions();

  // Zero-fills the record and applies the defaults. Also empties lastTarget and sets chainWeb in
  // the current record, whichever record is reset.
  void reset();

  // Folds a per-file, per-folder or per-tree result into the run's worst result. Returns true when
  // the walk must stop; userStop (when given) receives 1 when the file window was passed.
  bool checkStop(int result, int* userStop = nullptr);

private:
  // The zero-fill and the defaults of this record alone.
  void applyDefaults();
};

extern ToolOptions globalToolOptions;  // values for every command of a run
extern ToolOptions currentToolOptions; // the record all engine code reads
extern ToolOptions localToolOptions;   // options local to one chained command; nobody reads it
extern ToolOptions spareToolOptions;   // only ever reset; its keepChain is read by the walk

extern int32_t worstResult; // the run's worst result, read after the walk

// Setters of the viewer; each writes the global and the current record unless said otherwise.
void setArchiveOptions(bool archives, bool given, int probe); // probe 2 leaves probeArchives
bool isArchiveOptionSet();                                    // archives of the current record
void setArchiveLevel(int level);                              // level 0 also clears officeOnly
void setOfficeOnly(int value);
void setRecursion(bool recursive);
void setIncludeHidden(bool include);
void setIncludeAllBinaries(bool include);
void setUtf16Detection(bool detect);
int getWrapSettings(bool* rewrap);                            // wrapWidth of the current record
void setWrapSettings(int width, bool rewrap);
void setIncludeBinary(bool include);                          // current record only
void setSnapHeaderFlags(int bits);                            // current record only
