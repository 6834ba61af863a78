// toolcmds/ZipCommands.h - the zip writer (through minizip), the gzip pack and unpack (through
// zlib's gzip stream), the join of split files and the image page writer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

#include "vfs/CoiTable.h"

class Coi;

// The archive that zipto writes into.
struct ZipArchiveState {
  zipFile handle = nullptr;        // open archive, none when closed
  std::set<std::string> names;     // entry names the archive holds, UTF-8 form
  std::set<std::string> oemNames;  // the same names, OEM form
  std::set<std::string> folders;   // folder entries added in this run (UTF-8 form)
  int64_t compressedTotal = 0;     // compressed bytes of the added files
  int32_t filesAdded = 0;          // files added
  int32_t existingRefused = 0;     // names refused as already in the archive
  int32_t unicodeNames = 0;        // names that needed a Unicode form
  int64_t bytesWritten = 0;        // bytes minizip has written into the archive file
  int64_t entryBytes = 0;          // compressed bytes of the open entry
  bool seekSinceEntry = true;      // minizip moved in the file since the entry was opened
  std::vector<bool> zip64Entries;  // per entry in writing order: written with the 64-bit extensions
  std::string path;                // the archive file
  zlib_filefunc64_def baseIo = {}; // minizip's own file functions, which the counting ones call
};

// What zipto and pack keep over a command: the archive with its sorted listing tables, and the
// bytes pack has read.
struct ZipRun {
  ZipArchiveState archive;  // opened by openZipArchive, closed by closeZipArchive
  // A listing zipto run (without "-yes") with a sort setting keeps its files here, each with
  // its entry name as info text: by size, largest first, and by time, newest first. Emptied
  // when the next archive is opened.
  CoiTable bySize;
  CoiTable byTime;
  int64_t packBytesRead = 0;  // bytes pack and unpak have read in this process: the console
                              // status names them as its action
};

// The gzip stream over zlib (window bits 31).
class PackStream {
public:
  bool compress = true;        // deflate, else inflate
  bool fast = false;           // level 1 instead of the default level
  const unsigned char* input = nullptr;  // next input bytes
  unsigned inputCount = 0;     // input bytes left
  unsigned char* output = nullptr;       // output room
  unsigned outputRoom = 0;     // room for output bytes; after a step the bytes produced
  char lastMessage[71] = {};   // zlib's last message

  // A fresh stream. The zlib result.
  int init();
  // One step: deflate (Z_FINISH with finish, else Z_PARTIAL_FLUSH) or inflate (Z_NO_FLUSH;
  // new input only when the previous step did not fill the output). outputCount receives the
  // bytes produced, inputCount what is left; outputFull tells that the output room was used
  // up. The zlib result.
  int step(bool finish, bool* outputFull);
  int end();

private:
  z_stream stream_ = {};
  bool open_ = false;
};

// Opens a new entry with the 64-bit extensions through minizip; a password or a method other
// than 0 (stored) and 8 (deflate) gives -102 (ZIP_PARAMERROR).
int zipOpenNewEntry(zipFile archive, const char* name, const zip_fileinfo* info,
                    const void* localExtra, unsigned localExtraSize, const void* centralExtra,
                    unsigned centralExtraSize, const char* comment, int method, int level, int raw,
                    int windowBits, int memoryLevel, int strategy, const char* password,
                    unsigned long crcForCrypting, unsigned long versionMadeBy,
                    unsigned long flagBase, int zip64);

// The compressed bytes written so far for the entry open in the archive that zipto writes
// (0 when that archive is not the one given). 0; 9 without a count to fill.
int zipEntryCompressedTotal(zipFile archive, int64_t* count);

// The OEM form of a UTF-8 name into destination (capacity bytes, terminated): a character the
// OEM code page cannot hold becomes "#U%04x" with its code point. 0; 9 when it does not fit.
int utf8ToOemName(char* destination, int capacity, const char* utf8);

// A backslash or a slash.
bool isSlash(char c);
// The path behind a drive ("X:") and the slashes that follow it or begin it.
const char* stripDriveAndSlashes(const char* path);
// Backslashes turned into slashes, in place.
void toForwardSlashes(std::string& text);
// Sets the file's modification time from a DOS date and time (local time), keeping its creation
// and access times. 0; 9 reported ("cannot change time: %s").
[[nodiscard]] int setFileTimeFromDos(const char* name, uint16_t dosDate, uint16_t dosTime);

// The size of the file, -1 when it does not exist.
int64_t fileSize64(const char* path);

// Opens the zip archive that zipto writes into (toolRun.zip.archive) and empties the sorted
// tables of a listing run. 0; 9 reported.
[[nodiscard]] int openZipArchive(const char* path);
// Closes the archive: 0; 9 reported when it cannot be closed (it is then removed, as it has no
// directory) or its directory cannot be updated.
[[nodiscard]] int closeZipArchive();

// Adds the file (kind 0) or folder (1; above 1 without parent handling) to the open archive:
// folder entries for its parents first; "../" names are refused. Without "-yes" only lists.
// depth is that of the parent step's recursion (0 from the walk): it indents the "-debug" traces.
// 0; 9 refused or failed; 19 cannot open the entry / stopped; 20 write failed; 21 close failed.
int execZipFile(Coi* file, int kind, int depth);

// Compresses source into the gzip target, or expands it (compress false); the target is written
// beside and moved into place when complete. Without "-yes" only lists. 0, 9, zlib's error, or
// 2 when the user stopped it (nothing of the target is written).
int execPackFile(const char* source, const char* target, bool compress);

// The digits of a ".partN" suffix (none when the name has no such suffix).
int partSuffixDigits(const char* name);

// Writes an HTML page of the image names (one per line): kind 1 the slide viewer, else a plain
// list. Every name is escaped for HTML and for script text. 0; 9 "cannot write: %s".
[[nodiscard]] int writeImagePage(int kind, bool fullWidth, const char* names,
                                 const char* outputPath);

// The text escaped for HTML attribute text and for a JavaScript string in double quotes.
std::string escapeForPage(const std::string& text);
