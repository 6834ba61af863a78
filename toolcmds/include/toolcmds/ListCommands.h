// toolcmds/ListCommands.h - the list line's size column and the zip central directory reader of
// the listings (the list, stat and touch handlers are in ToolCommands.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/StringTable.h"

class SortedFileList;

// The sorted listing's table and count are toolRun.listOutput and toolRun.listedFiles.
// Prints the sorted table's lines (columns and name) in order to the chain's text or the
// console; returns the number printed.
int printListOutput();
// Empties the sorted table and its count.
void releaseListOutput();

// Little-endian reads at offset.
uint32_t readLe32(const unsigned char* bytes, int offset);
uint16_t readLe16(const unsigned char* bytes, int offset);

// The size column in the configured unit and width; "[dir]" for a folder (line flag 0x20).
std::string formatSizeColumn(int64_t size, int lineFlags);

// Reads the archive's central directory (without decompressing) into list: names (slashes as
// backslashes), times and sizes; folder entries only with "-wdir". Every offset and length is
// checked against the file size: a damaged directory ends the reading with the entries found
// before it. 0; 9 when the archive cannot be opened ("unable to open: %s") or memory runs out.
[[nodiscard]] int listZipDir(const char* path, SortedFileList& list);

class ZMTMD5;

// Walks the local headers of the zip file from its start, feeding every byte to digest. In add
// mode each entry goes into list; else each entry is checked against list (markDone): a newer
// listed file gives an "outdated file" line and remembers the archive, a size mismatch a "size
// mismatch" line (both through printAndCollect). 0 at the central directory or the end; 8 at
// bytes that are no header (not a zip file as expected); 9 a short header or a too long name.
[[nodiscard]] int zipScanWithDigest(const char* zipPath, ZMTMD5& digest, SortedFileList& list,
                                    bool addMode);
// Prints the line and keeps it in archiveFindings.lines.
void printAndCollect(const char* format, ...);
// Adds the name (without a leading ".\") to archiveFindings.staleArchives unless it is there.
void addUniqueName(const char* name);
// What the archive checks of the listings found, kept for the process (the engine shutdown
// empties it).
struct ArchiveFindings {
  StringTable lines;          // the lines of printAndCollect
  StringTable staleArchives;  // archives holding outdated entries
};
extern ArchiveFindings archiveFindings;
