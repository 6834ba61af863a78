// vfs/ZipReader.h - the reader of zip containers through minizip: listing the parts of an
// office document and reading one part into memory.
#pragma once

#include <cstdint>

class Coi;

// What the office code sets around each readZipFile call.
struct ZipReaderState {
  Coi* current = nullptr;     // the object being listed or read
  bool readToMemory = false;  // read the entry into the current object's content
  bool offsetTime = false;    // an archive of the tool's own in offset-time mode was seen
  int32_t utf8LookingNames = 0; // names that looked like UTF-8 but were not taken so
};
extern ZipReaderState zipReader;

constexpr int kZipReadPiece = 8192;   // bytes per library read
constexpr int kZipNameSize = 512;     // converted entry names
constexpr int kZipExtraSize = 1024;   // extra field bytes read

// Walks the container's entries. With the current object set: lists the selected entries into
// its dirList (Coi entries "container\\part"), or with readToMemory reads the entry whose path
// is entryPath into its content (and the shared string table into sharedStrings when asked).
// 0 done; 1 stopped; 9 reported; 10 the library gave no directory information.
int readZipFile(const char* path, const char* entryPath, int selectionType, char** sharedStrings);
// Walks the blocks of an extra field: NTFS modification time (100-ns units since 1601, else 0),
// zip64 mark, Unicode path (into name, kZipNameSize bytes; empty when none). A block longer
// than the bytes that remain is cut to them.
void readZipExtraField(const unsigned char* field, int length, int64_t* ntfsTime, bool* zip64,
                       char* name);
// The 64-bit time of a DOS date and time in local time.
int64_t dosTimeToTime(uint64_t dosTime);
bool hasHighBytes(const char* text);
// Converts an OEM name to UTF-8, stopping 10 bytes before the end of target. Returns 0.
int oemNameToUtf8(char* target, int size, const char* name);

// Flags of a listing line of the archive commands.
namespace ziplist {
constexpr int kEvenQuiet = 1;   // printed also when the engine is quiet
constexpr int kNoSizes = 2;     // "---- " in place of the percentage
constexpr int kMarks = 8;       // the marks field
constexpr int kUtf8Flag = 16;   // mark "u": the name is stored with the UTF-8 flag
constexpr int kUtf8Found = 32;  // mark "*": the name was found to be UTF-8
constexpr int kFolder = 64;     // the entry is a folder
constexpr int kExecutable = 128; // mark "x" (not for folders): a Unix executable
}  // namespace ziplist
// One listing or progress line of the archive commands: the action ("replc" as a warning),
// a size field of four characters, the marks with ziplist::kMarks, the percentage of done in
// size when done is 0 or more, and the name (from UTF-8 to the code page in the UTF-8 name
// mode). Nothing while the engine is quiet, unless ziplist::kEvenQuiet.
void printZipListLine(const char* action, const char* name, int64_t size, int64_t done, int flags);
