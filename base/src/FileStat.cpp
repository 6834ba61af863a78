// base/src/FileStat.cpp - one file's status: read, compare, print and write back.
#include "base/FileStat.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <windows.h>

#include "CalendarText.h"
#include "FileCalls.h"
#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"

// compareTimes reads these at every call, so a change applies from the next comparison on.
FileStatSwitches fileStatSwitches;

// rawData and setRawData treat this range as one block. A new field or padding inside it stops the
// build, but swapping two fields of equal size would pass and still change what a stored block
// means.
static_assert(offsetof(FileStat, attributes) + sizeof(uint32_t) - offsetof(FileStat, isDir) ==
                  FileStat::kRawSize,
              "the status block runs from isDir through attributes");

namespace {
// A FILETIME counts steps of 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
// appendPiece assumes this size for the text it extends, so a buffer handed to it must be at least
// this large.
constexpr int kTimeTextRoom = 600;

uint64_t fileTimeBits(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME fileTimeOf(uint64_t bits) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(bits);
  time.dwHighDateTime = static_cast<DWORD>(bits >> 32);
  return time;
}

int64_t secondsOfFileTime(uint64_t bits) {
  return fileTimeToTime(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

// One time comparison (system times, or seconds): the code, and the detail in detail.
// traceNumber is that of the newer-mode trace; plain mode traces the next number.
int compareTimes(int64_t difference, int64_t ageDays, bool newerMode, int* older, int newerCode,
                 const char* newerText, int plainCode, const char* plainText, int traceNumber,
                 char* detail, int detailSize) {
  // The sign says which file is newer, while the tolerance and the daylight-saving test need the
  // distance.
  int64_t magnitude = difference < 0 ? -difference : difference;
  // Up to 2 seconds count as equal, which covers file systems such as FAT that keep write times in
  // 2-second steps.
  if (magnitude < 3) return statdiff::kNone;
  // With the switch on and keepStaleDays at 5, a 3600-second difference is ignored for a file 10
  // days old but still counts for one 5 days old.
  if (fileStatSwitches.ignoreHourDiff && isDstHourDiff(magnitude) &&
      ageDays > fileStatSwitches.keepStaleDays) {
    return statdiff::kNone;
  }
  if (newerMode) {
    if (currentToolOptions.verbose > 1) {
      printMessage("wft diff %d [%d]\n", static_cast<int>(difference), traceNumber);
    }
    if (difference > 0) {
      std::snprintf(detail, detailSize, "%s by %" PRId64 " sec", newerText, difference);
      return newerCode;
    }
    // In newer mode an older file is no difference and is told through older alone: -3600 gives 2,
    // a possible daylight-saving shift, and -500 gives 1. It is not reset otherwise, so the caller
    // presets it.
    if (older) *older = isDstHourDiff(magnitude) ? 2 : 1;
    return statdiff::kNone;
  }
  if (currentToolOptions.verbose > 1) {
    printMessage("wft diff %d [%d]\n", static_cast<int>(difference), traceNumber + 1);
  }
  // The sign stays in the text, so an older file reads like "time, wft by -120 sec".
  std::snprintf(detail, detailSize, "%s by %" PRId64 " sec", plainText, difference);
  if (difference < 0 && older) *older = 1;
  return plainCode;
}

// The root whose volume a name lies on: a drive root, the folder part of a network name, or
// "\" (the current drive).
void findVolumeRoot(const char* name, bool folder, char* root, int size) {
  // The two bytes beyond kNameSize leave room for the backslash appended to a folder name.
  char path[FileStat::kNameSize + 2];
  copyString(path, name, FileStat::kNameSize);
  if (folder && !endsWithPathChar(path, false)) appendFormat(path, sizeof path, "\\");
  if (hasDriveLetter(path)) {
    path[2] = '\\';
    path[3] = '\0';
  } else if (!isNetworkName(path)) {
    copyString(path, "\\", sizeof path);
  }
  char* last = std::strrchr(path, '\\');
  if (last) {
    last[1] = '\0';
  } else {
    copyString(path, "\\", sizeof path);
  }
  copyString(root, path, size);
}

// Puts the separator before every piece but the first. The first gets a tab when a label stands in
// front in tab mode. The caller's first flag carries the state from call to call.
void appendPiece(char* text, bool& first, bool labelInFront, const char* separator,
                 const char* piece) {
  if (!first) {
    appendFormat(text, kTimeTextRoom, "%s", separator);
  } else if (labelInFront && currentToolOptions.statTabMode) {
    appendFormat(text, kTimeTextRoom, "\t");
  }
  first = false;
  appendFormat(text, kTimeTextRoom, "%s", piece);
}
}  // namespace

// Clearing by memset is valid just while the members are plain data; a member such as std::string
// would be corrupted.
void FileStat::clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void FileStat::setName(const char* name) { copyString(fileName, name ? name : "", kNameSize); }

// Clears the object, then reads status, volume if asked, and attributes, and stops at the first
// failure with its own code. Fields read up to then remain, but timeSource becomes 2 at the very
// end, so compare and writeTo use the second counts of a partly read object.
int FileStat::readFrom(const char* name, bool withVolume, bool quiet) {
  clear();
  if (getFileStat(name, &isDir, &isReadable, &isWritable, &mtime, &size, &ctime, &atime) != 0) {
    return statread::kNoStatus;
  }
  setName(name);

  if (withVolume) {
    findVolumeRoot(name, isDir != 0, root, kNameSize);
    if (currentToolOptions.debug) printMessage("filestat: \"%s\" => \"%s\"\n", name, root);
    int64_t total = 0, available = 0;
    uint32_t serial = 0;
    // A root of a single backslash has no drive letter, so getPathVolumeInfo answers for the
    // current drive.
    if (getPathVolumeInfo(root, &total, &available, fileSystemName, kVolumeTextSize, volumeText,
                          kVolumeTextSize, &serial) != 0) {
      return statread::kNoVolume;
    }
    if (currentToolOptions.debug) printMessage("\"%s\" => %s, %s\n", root, fileSystemName, volumeText);
  }

  WIN32_FILE_ATTRIBUTE_DATA data;
  DWORD error = 0;
  // The first query gave whole seconds and access flags. This one adds the attribute bits and the
  // times in 100-nanosecond steps.
  if (!queryFileAttributes(name, &data, &error)) {
    attributes = 0;
    if (!quiet) printError("cannot read attributes: %s (rc %u)\n", name, static_cast<unsigned>(error));
    return statread::kNoAttributes;
  }
  attributes = data.dwFileAttributes;
  writeTime = fileTimeBits(data.ftLastWriteTime);
  creationTime = fileTimeBits(data.ftCreationTime);
  accessTime = fileTimeBits(data.ftLastAccessTime);
  // 2 tells writeTo that all three system times are usable; 1 would vouch for the write time
  // alone.
  timeSource = 2;
  return 0;
}

// Newer mode looks at times alone. Plain mode lets size, access flags and attributes, in that
// order, take the place of a time difference. Either way the detail text of this object is
// replaced, which differenceName reads later.
int FileStat::compare(const FileStat& other, bool newerMode, int* older) {
  differenceText[0] = '\0';
  int result = statdiff::kNone;
  int64_t now = getTimeNow();
  if (timeSource != 0 && other.timeSource != 0) {
    // The unsigned difference read as signed gives the right sign: 50000000 ticks older becomes -5
    // seconds. Division cuts toward zero, so 29999999 ticks are 2 seconds and count as equal.
    int64_t difference = static_cast<int64_t>(writeTime - other.writeTime) / kTicksPerSecond;
    int64_t ageDays = (now - secondsOfFileTime(writeTime)) / kSecondsPerDay;
    result = compareTimes(difference, ageDays, newerMode, older, statdiff::kNewerSystem,
                          "newer, wft", statdiff::kSystemTime, "time, wft", 1, differenceText,
                          sizeof differenceText);
  } else if (mtime != other.mtime) {
    // Second counts are compared when at least one side lacks system times, for example after a
    // partial read.
    int64_t ageDays = (now - mtime) / kSecondsPerDay;
    result = compareTimes(mtime - other.mtime, ageDays, newerMode, older, statdiff::kNewerSeconds,
                          "newer, uft", statdiff::kSeconds, "time, uft", 3, differenceText,
                          sizeof differenceText);
  }
  if (newerMode) return result;

  int found = statdiff::kNone;
  if (size != other.size) {
    found = statdiff::kSize;
  } else if (isReadable != other.isReadable) {
    found = statdiff::kReadable;
  } else if (isWritable != other.isWritable) {
    found = statdiff::kWritable;
  } else if ((attributes & 0x1F) != (other.attributes & 0x1F)) {
    // Just the low five bits are compared, among them read-only (1), hidden (2), system (4) and
    // directory (0x10). The archive bit (0x20), which Windows sets when a file is written, makes
    // no difference.
    found = statdiff::kAttributes;
    if (currentToolOptions.verbose > 1) {
      printMessage("[win_attributes differ, %x %x]\n", attributes, other.attributes);
    }
  } else if (currentToolOptions.verbose > 2) {
    printMessage("[win_attributes match, %x %x]\n", attributes, other.attributes);
  }
  if (found != statdiff::kNone) {
    // The time detail would misname the difference that replaced it.
    differenceText[0] = '\0';
    result = found;
  }
  return result;
}

const char* FileStat::differenceName(int code) const {
  // A detail left by the last compare wins over the code, so ask the same object that did the
  // comparing.
  if (differenceText[0]) return differenceText;
  switch (code) {
    case statdiff::kNone: return "none";
    case statdiff::kSize: return "size";
    case statdiff::kReadable: return "isreadable";
    case statdiff::kWritable: return "iswriteable";
    case statdiff::kAttributes: return "attributes";
    case statdiff::kSystemTime: return "time, wft";
    case statdiff::kNewerSystem: return "newer, wft";
    case statdiff::kNewerSeconds: return "newer, uft";
    case statdiff::kSeconds: return "time, uft";
    default: return "unknown";
  }
}

// Writes the times through an open handle, then, unless timesOnly is set, the attributes by name.
// A return of 9 can therefore follow times that were already written.
int FileStat::writeTo(const char* name, int traceNumber, bool timesOnly) {
  if (!name || !name[0]) {
    printError("missing stat filename, cannot write file time (%d)\n", traceNumber);
    return 9;
  }
  HANDLE file = openForAttributes(name, isDir != 0);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    printError("cannot set attributes (rc=%u): %s\n", static_cast<unsigned>(error), name);
    if (error == ERROR_ACCESS_DENIED) {
      printNote("make sure you have full access rights. maybe you have to be administrator.\n");
    }
    return 9;
  }

  // timeSource 2 supplies all three times and 1 the write time alone. With 0 the second counts are
  // converted, and a count of 0 is passed over.
  uint64_t write = 0, creation = 0, access = 0;
  if (timeSource != 0) {
    write = writeTime;
    if (timeSource > 1) {
      creation = creationTime;
      access = accessTime;
    }
  } else if ((mtime != 0 && makeFileTime(mtime, &write, mtimeIsUtc != 0) != 0) ||
             (ctime != 0 && makeFileTime(ctime, &creation, false) != 0) ||
             (atime != 0 && makeFileTime(atime, &access, false) != 0)) {
    // makeFileTime has printed the cause. Nothing has been written yet, so the file keeps all its
    // times.
    CloseHandle(file);
    return 9;
  }
  // A zero time leaves that time of the file as it is.
  FILETIME writeValue = fileTimeOf(write), creationValue = fileTimeOf(creation),
           accessValue = fileTimeOf(access);
  BOOL ok = SetFileTime(file, creation ? &creationValue : nullptr, access ? &accessValue : nullptr,
                        write ? &writeValue : nullptr);
  // Read before CloseHandle, which could replace it.
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!ok) {
    printError("cannot set file time (rc=%u): %s %" PRIX64 "\n", static_cast<unsigned>(error), name,
               static_cast<uint64_t>(mtime));
    return 9;
  }

  if (timesOnly) return 0;
  // Windows reports at least one bit even for a plain file (FILE_ATTRIBUTE_NORMAL), so 0 means the
  // attributes were not read.
  if (attributes == 0) {
    printError("no attributes to set for %s\n", name);
    return 9;
  }
  if (!setFileAttributesByName(name, attributes)) {
    error = GetLastError();
    printError("failed to set attributes (rc=%u): %s %X\n", static_cast<unsigned>(error), name,
               attributes);
    return 9;
  }
  return 0;
}

// Writes back to the stored name and asks for more than writeTo does: a missing name gives 9, and
// an mtime of 0 or below gives 10.
int FileStat::writeTimes(int traceNumber) {
  if (!fileName[0]) {
    printError("missing stat filename, cannot write filetime (%d)\n", traceNumber);
    return 9;
  }
  if (mtime <= 0) {
    printError("missing stat data, cannot write filetime (%d)\n", traceNumber);
    return 10;
  }
  return writeTo(fileName, traceNumber, false);
}

// The result points into this object and changes with the next call. A readable, writable, hidden
// file gives "awh--". The fifth character stays a blank when no attributes are known.
const char* FileStat::attributeText() {
  copyString(attributeLetters, "---- ", sizeof attributeLetters);
  if (isReadable) attributeLetters[0] = 'a';
  if (isWritable) attributeLetters[1] = 'w';
  if (attributes & FILE_ATTRIBUTE_HIDDEN) attributeLetters[2] = 'h';
  if (attributes & FILE_ATTRIBUTE_SYSTEM) attributeLetters[3] = 's';
  if (attributes != 0) attributeLetters[4] = '-';
  return attributeLetters;
}

// Returns a view into the object, not a copy: it follows later changes and ends with the object.
const void* FileStat::rawData(int* blockSize) const {
  if (blockSize) *blockSize = kRawSize;
  return &isDir;
}

// The size must match exactly, as a block from another layout would fill the wrong fields. Members
// outside the block keep their values.
int FileStat::setRawData(const void* block, int blockSize) {
  if (!block || blockSize != kRawSize) {
    printError("internal 612112005\n");
    return 9;
  }
  std::memcpy(static_cast<void*>(&isDir), block, kRawSize);
  return 0;
}

// Bits 0x10 to 0x80 choose date with clock, UTC clock, seconds and system time. 0x08 adds a label,
// 0x100 the name, and 0x400 shows the date in UTC. 0x200 fills buffer instead of printing.
int FileStat::timeText(int which, int flags, char* buffer, int bufferSize) const {
  static const char* const kLabels[] = {"mtime", "atime", "ctime"};
  if (which < 0 || which > 2) which = 0;
  int64_t seconds = which == 0 ? mtime : which == 1 ? atime : ctime;
  uint64_t systemTime = which == 0 ? writeTime : which == 1 ? accessTime : creationTime;
  bool tab = currentToolOptions.statTabMode != 0;
  int compact = currentToolOptions.statCompact;

  struct tm fields = {};
  // A time that cannot be converted is formatted from zeroed fields instead of failing the whole
  // text.
  if (!((flags & 0x400) ? utcTime64(seconds, &fields) : localTime64(seconds, &fields))) fields = {};
  struct tm utcFields = {};
  if (!utcTime64(seconds, &utcFields)) utcFields = {};

  int selected = 0;
  // Counts the chosen time forms: 0x50 selects two and separates them by a comma, while 0x40 alone
  // leaves a blank before the file name.
  for (int bit = 0x10; bit <= 0x80; bit <<= 1) selected += (flags & bit) ? 1 : 0;
  const char* separator = tab ? "\t" : selected > 1 ? ", " : " ";

  char text[kTimeTextRoom] = "";
  bool label = (flags & 0x08) != 0;
  if (label) appendFormat(text, sizeof text, "%s%s", kLabels[which], tab ? "" : ": ");
  bool first = true;
  char piece[200];
  if (flags & 0x10) {
    char date[40], clock[40];
    formatCalendarDate(fields, compact != 0, date, sizeof date);
    formatCalendarClock(fields, compact != 0, clock, sizeof clock);
    // From compact level 2 on, date and clock are joined without a gap, even in tab mode.
    std::snprintf(piece, sizeof piece, "%s%s%s", date, compact >= 2 ? "" : tab ? "\t" : " ", clock);
    appendPiece(text, first, label, separator, piece);
  }
  if (flags & 0x20) {
    char clock[40];
    formatCalendarClock(utcFields, compact != 0, clock, sizeof clock);
    std::snprintf(piece, sizeof piece, "%s%s", clock, tab ? "" : " utc");
    appendPiece(text, first, label, separator, piece);
  }
  if (flags & 0x40) {
    std::snprintf(piece, sizeof piece, "%" PRId64 "%s", seconds, tab ? "" : " sec");
    appendPiece(text, first, label, separator, piece);
  }
  if (flags & 0x80) {
    std::snprintf(piece, sizeof piece, "%" PRIu64 "%s", systemTime, tab ? "" : " wft");
    appendPiece(text, first, label, separator, piece);
  }
  if (flags & 0x100) appendPiece(text, first, label, separator, fileName);

  if (!(flags & 0x200)) {
    printMessage("%s\n", text);
    return 0;
  }
  if (!buffer) return 9;
  // Ten bytes of the buffer stay unused, so bufferSize has to be well above 10. The 610 bytes
  // passed for single lines leave room for a full text of 600.
  copyString(buffer, text, bufferSize - 10);
  return 0;
}

// Bits 1, 2 and 4 of the option flags pick mtime, atime and ctime. Without 0x200 each picked time
// becomes a line; with it they share one line, which is returned even when no time is picked.
std::vector<std::string> FileStat::timeLines() const {
  static const char* const kLabels[] = {"mtime", "atime", "ctime"};
  std::vector<std::string> lines;
  int flags = currentToolOptions.statFlags;
  if (!(flags & 0x200)) {
    for (int which = 0; which < 3; ++which) {
      char text[kTimeTextRoom + 10];
      // 0x200 is added for this call so that timeText fills the buffer instead of printing.
      if ((flags & (1 << which)) && timeText(which, flags | 0x200, text, sizeof text) == 0)
        lines.emplace_back(text);
    }
    return lines;
  }
  bool tab = currentToolOptions.statTabMode != 0;
  bool labels = (flags & 0x08) != 0;
  char line[3 * kTimeTextRoom + FileStat::kNameSize] = "";
  bool first = true;
  for (int which = 0; which < 3; ++which) {
    if (!(flags & (1 << which))) continue;
    char text[kTimeTextRoom];
    // Label and name are masked out of the single texts, because this loop writes the labels
    // itself and the name follows once at the end.
    if (timeText(which, (flags & ~0x108) | 0x200, text, sizeof text) != 0) continue;
    const char* separator = first ? "" : tab ? "\t" : ", ";
    if (labels) {
      appendFormat(line, sizeof line, "%s%s%s%s", separator, kLabels[which], tab ? "\t" : " ", text);
    } else {
      appendFormat(line, sizeof line, "%s%s", separator, text);
    }
    first = false;
  }
  if (flags & 0x100) appendFormat(line, sizeof line, "%s%s", tab ? "\t" : ", ", fileName);
  lines.emplace_back(line);
  return lines;
}

void FileStat::printTimes() const {
  for (const std::string& line : timeLines()) printMessage("%s\n", line.c_str());
}

// Prints this file's times minus the other's, so a positive number means this one is later. Hours
// are cut toward zero: 5400 seconds show as 1 hour.
void FileStat::dumpTimeDiff(const FileStat& other) const {
  struct Pair {
    const char* head;
    const char* systemHead;
    int64_t seconds;
    int64_t ticks;
  } pairs[] = {
      {"diff: mtime", ", wft mtime", mtime - other.mtime,
       static_cast<int64_t>(writeTime - other.writeTime)},
      {"      ctime", ", wft ctime", ctime - other.ctime,
       static_cast<int64_t>(creationTime - other.creationTime)},
  };
  for (const Pair& p : pairs) {
    printMessage("%s %" PRId64 " sec ", p.head, p.seconds);
    printMessage("(= %" PRId64 " hours)", p.seconds / 3600);
    printMessage("%s %" PRId64 " usec*10 ", p.systemHead, p.ticks);
    printMessage(" (= %" PRId64 " sec, ", p.ticks / kTicksPerSecond);
    printMessage("or %" PRId64 " hours)", p.ticks / kTicksPerSecond / 3600);
    printMessage("\n");
  }
}

// The calendar fields serve just to test that the time can be represented. throughUtc picks which
// conversion does the test and does not alter the result. On failure out is untouched and 9
// returned.
int makeFileTime(int64_t seconds, uint64_t* out, bool throughUtc) {
  struct tm fields;
  if (!(throughUtc ? utcTime64(seconds, &fields) : localTime64(seconds, &fields))) {
    printError("cannot convert time %" PRId64 " (%u)\n", seconds, static_cast<unsigned>(GetLastError()));
    return 9;
  }
  // The seconds count from 1970 in UTC already: converting them directly keeps the instant in
  // either season (local fields turned back with the offset in force now would miss it by an
  // hour for dates on the other side of a daylight-saving change).
  FILETIME time;
  timeToFileTime(seconds, &time);
  *out = fileTimeBits(time);
  return 0;
}

// One hour with 2 seconds of tolerance either way. A negative difference gives false, so
// compareTimes passes the magnitude.
bool isDstHourDiff(int64_t difference) { return difference >= 3598 && difference <= 3602; }

// Adds offset just when daylight saving was in force at that time by local rules: with 3600, a
// summer time of 1000000000 becomes 1000003600. A null label keeps it silent.
int64_t adaptDstTime(int64_t seconds, int offset, const char* label) {
  struct tm fields = {};
  // A negative tm_isdst means unknown and, like a failed conversion, leaves the time unchanged.
  bool summer = localTime64(seconds, &fields) && fields.tm_isdst > 0;
  if (label) {
    printMessage(summer ? "%s time adapted, %02d.%02d., %d\n" : "%s time not adapted, %02d.%02d., %d\n",
                 label, fields.tm_mday, fields.tm_mon + 1, offset);
  }
  return summer ? seconds + offset : seconds;
}
