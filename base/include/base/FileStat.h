// base/FileStat.h - the full status of one file (portable and system times, attributes, name,
// volume): read, compared, printed and written back; and the file-time conversions it uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Switches of the time comparison, set by the option parser.
struct FileStatSwitches {
  bool ignoreHourDiff = false;  // "-ignore3600": one hour off counts as equal for stale files
  int keepStaleDays = 30;       // "-keepstale=": age in days above which a file is stale
};
extern FileStatSwitches fileStatSwitches;

// Codes of FileStat::compare.
namespace statdiff {
constexpr int kNone = 0;
constexpr int kSize = 1;
constexpr int kReadable = 3;
constexpr int kWritable = 4;
constexpr int kAttributes = 5;
constexpr int kSystemTime = 7;      // system write times differ
constexpr int kNewerSystem = 8;     // this file is newer by system write time
constexpr int kNewerSeconds = 9;    // this file is newer by mtime
constexpr int kSeconds = 10;        // mtimes differ
}  // namespace statdiff

// Failures of FileStat::readFrom.
namespace statread {
constexpr int kNoStatus = 10;      // the status is not readable (no message)
constexpr int kNoVolume = 11;      // the volume is not readable
constexpr int kNoAttributes = 12;  // the attributes are not readable
}  // namespace statread

// One file's status. Times in seconds are since 1970-01-01 UTC; system file times are in
// 100-ns units since 1601-01-01 UTC. Records belong to their caller.
class FileStat {
public:
  static constexpr int kNameSize = 512;
  static constexpr int kVolumeTextSize = 190;
  static constexpr int kRawSize = 88;  // bytes of the status block, isDir through attributes

  // The status block, in this order (rawData hands it out as one piece).
  int32_t isDir;            // the name is a folder
  int32_t isReadable;
  int32_t isWritable;
  int64_t mtime;            // last modification
  int64_t ctime;            // creation
  int64_t atime;            // last access
  uint64_t writeTime;       // system last-write time
  uint64_t creationTime;    // system creation time
  uint64_t accessTime;      // system last-access time
  int32_t timeSource;       // 0 only seconds valid; 1 writeTime valid; 2 all system times valid
  int64_t size;             // bytes
  int32_t mtimeIsUtc;       // mtime goes to a system time through UTC, not local time
  uint32_t attributes;      // Windows attribute word, 0 = none read

  char fileName[kNameSize];                     // read from, or set by setName
  char root[kNameSize];                         // volume root, when volume data was asked for
  char fileSystemName[kVolumeTextSize];         // the volume's file system
  char volumeText[kVolumeTextSize];             // "%08lX %s": serial number and label
  char attributeLetters[50];                    // filled by attributeText
  char differenceText[100];                     // detail of the last compare, or empty

  FileStat() { clear(); }
  void clear();  // every field zero

  // 0, or a statread failure (kNoAttributes with "cannot read attributes: %s (rc %u)" unless
  // quiet). On failure the record holds what was read before the failing step.
  [[nodiscard]] int readFrom(const char* name, bool withVolume, bool quiet);
  // This record against other; a statdiff code. In newer mode only times count; older (when
  // given) receives 1 when this file is older, 2 when older by about one hour.
  int compare(const FileStat& other, bool newerMode, int* older = nullptr);
  // The detail text of the last compare when there is one, else the code's name.
  const char* differenceName(int code) const;
  // Writes the times, and unless timesOnly the attributes, onto the named file: 0; 9 reported.
  [[nodiscard]] int writeTo(const char* name, int traceNumber, bool timesOnly);
  // writeTo of the own name: 0; 9 without a name; 10 without an mtime.
  [[nodiscard]] int writeTimes(int traceNumber);
  void copyFrom(const FileStat& other) { *this = other; }
  void setName(const char* name);  // at most 511 characters
  const char* name() const { return fileName; }
  uint64_t rawWriteTime() const { return writeTime; }
  // Five characters from "---- ": 'a' readable, 'w' writable, 'h' hidden, 's' system; the
  // fifth becomes '-' when an attribute word was read.
  const char* attributeText();
  // The status block and its size (kRawSize).
  const void* rawData(int* size) const;
  // Takes a status block back: 0; 9 "internal 612112005" for a block of another size.
  [[nodiscard]] int setRawData(const void* block, int size);
  // Formats one time (0 mtime, 1 atime, 2 ctime) as the stat command's flags select (see
  // statFlags in ToolOptions; 0x400 breaks down in UTC). Without flag 0x200 the text is printed
  // as a line on the console; with it, copied into buffer (at most size - 10 bytes), or 9
  // without a buffer.
  int timeText(int which, int flags, char* buffer = nullptr, int size = 0) const;
  // The lines of the times selected by the stat command's flags, without their line ends: a
  // line each, or one line (0x200). The stat command prints them through its command chain.
  std::vector<std::string> timeLines() const;
  // Prints timeLines on the console.
  void printTimes() const;
  // Prints the mtime and ctime differences against other.
  void dumpTimeDiff(const FileStat& other) const;
};

// The system file time of a time in seconds. Both paths give the exact instant; the time must
// still break down into calendar fields (local time, or UTC with throughUtc): otherwise 9,
// "cannot convert time %s (%u)".
[[nodiscard]] int makeFileTime(int64_t seconds, uint64_t* out, bool throughUtc);
// True for differences of 3598..3602 seconds.
bool isDstHourDiff(int64_t difference);
// The time plus offset when it falls in daylight-saving time; with a label it prints whether
// the time was adapted.
int64_t adaptDstTime(int64_t seconds, int offset, const char* label = nullptr);
