// toolcmds/ToolCommands.h - the tool engine's per-file and per-folder command handlers behind
// the walk's command switch, and the services the engine shutdown calls.
#pragma once

#include <cstdint>
#include <cstdio>

class Coi;
class FileStat;
class SortedFileList;
class StringPipe;

// Per-file and per-folder handlers. Each answers a per-file result that the walk folds with
// ToolOptions::checkStop. Counters are the walk's in-out file, folder and byte counts.

int execMd5Gento(Coi* file);                                          // type 1: MD5 list line
int execDetab(const char* name, const char* target);                  // type 4: TABs to blanks
int execEntab(const char* name, const char* target);                  // type 5: blanks to TABs
// Type 8: lists the file (with archive contents in archive mode).
int execList(Coi* file, int level, int32_t* files, int32_t* folders, int64_t* bytes, int64_t spare,
             int64_t* newestTime, int flags);
// Type 8, folder step: the folder's size line.
int execListDir(Coi* folder, int level, int32_t* files, int32_t* folders, int64_t* bytes,
                int64_t* newestTime, int64_t* spareOut, SortedFileList* list);
// Type 9: prints the file's times (FileStat::printTimes); "cannot read: %s" and 9.
int execStat(const char* name);
int execStatDir(const char* name);                                    // type 9, folder step
// Type 10: rewrites the chosen times of the file; "cannot read: %s" when it cannot be read. Set
// mode: the switched-on times become the reference time (now when none). Copy mode
// (toolRun.settings.touchCopyFrom): one time of the reference record (toolRun.touchReference,
// or the file's own with touchFromFile) goes into the chosen time of the file.
int execTouch(const char* name, int folder);
int execFind(Coi* file);                                              // type 11: 0; 9 when the chain's list fails
// Type 13: renders the run command mask for the file and runs it.
int execRun(Coi* file, const char* target, int level, int32_t* files, int32_t* folders,
            int64_t* bytes);
int execRunDir(Coi* folder, int level, int32_t* files, int32_t* folders, int64_t* bytes);
int execRefSource(const char* name);                                  // type 16: 0
int execRefTarget(Coi* file);                                         // type 17: 0
int execDeblank(const char* name);                                    // type 18, also folders
// Type 22 (the walk passes the file alone): a hex dump of the file or of a memory block.
int execHexDump(Coi* file, const unsigned char* block = nullptr, int64_t blockLength = 0,
                int32_t highlightStart = -1, int32_t highlightLength = 0, FILE* output = nullptr,
                int64_t baseOffset = 0);
int execAliasInfo(const char* name, int* isAlias = nullptr);          // type 25
int execReplaceFix(Coi* file);                                        // type 26: same lengths
int execReplaceVar(Coi* file);                                        // type 27: other lengths
int execScanTab(const char* name);                                    // type 30
// Type 31 (the walk passes the file, none, none, -1 and the rendered target).
int execFilter(Coi* file, FILE* input, StringPipe* inputLines, int64_t maxLine,
               const char* target);
int execPrintFile(Coi* file);                                         // type 32
int execDeleteFile(const char* name);                                 // type 33
// Type 33, folder step: "dir not empty, cannot delete" for a folder that is not empty.
int execDeleteDir(const char* name, int level, int32_t* files, int32_t* folders, int64_t* bytes,
                  SortedFileList* list);
int execVersion(Coi* file);                                           // type 35: "$version:"
int execListSum(Coi* file, int level, int32_t* files, int32_t* folders, int64_t* bytes,
                int64_t* newestTime); // 43

// Copies the text with every TAB turned into blanks up to the next multiple of the tab size,
// never past the capacity (the result is terminated).
void expandTabs(const char* text, char* destination, int capacity, int tabSize);
// Hex rows of a memory block on the console, offsets from 0, CR and LF marked "e".
void hexDumpBlock(const unsigned char* data, int64_t length);

// Checks files against MD5 list lines as execMd5Gento writes them.
int execMd5Check(const char* listText, const char* baseFolder);
// Joins part files into one, asking at the console.
int execJoinFiles(const char* firstPart, const char* outputName, bool test,
                  const char* expectedMd5);

// Services of the engine shutdown.

// The MD5 of a file read without file-system buffering through one aligned block of 128,000
// bytes reserved once for the process. 0; 8 stopped (with stopCheck, by the stop request);
// 9 cannot open; 10 read error; 11 no block. Where unbuffered reading is not possible (the
// system answers "invalid parameter") the buffered md5OfFile answers instead.
[[nodiscard]] int md5OfFileUnbuffered(const char* name, unsigned char out[16], bool stopCheck);
// Decommits the unbuffered read block when it exists; a later digest commits it again.
void releaseUnbufferedBlock();
// Frees the value block of every engine variable and empties the variable map. Cannot fail.
void freeAllVars();
