// vfs/src/ZipReader.cpp - walks a zip container's central directory through minizip: entry
// names, times and selection, listing entries as Coi objects and reading one into memory.
#include "vfs/ZipReader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include <minizip/unzip.h>
// iowin32.h still spells its prototypes with zlib's OF, which newer zlib no longer defines.
#ifndef OF
#define OF(args) args
#endif
#include <minizip/iowin32.h>

#include "base/Clock.h"
#include "base/CodePageMap.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/Progress.h"
#include "base/RelativePaths.h"
#include "base/SmallHelpers.h"
#include "base/Strings.h"
#include "base/Utf8Reader.h"
#include "base/WideName.h"
#include "base/ToolOptions.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/CoiTable.h"
#include "vfs/FileCache.h"
#include "vfs/OfficeText.h"

// Walks the central directory of a zip container and hands the selected entries to a target
// object, either as listed child objects or as content read into memory. readZipFile drives the
// walk: for each entry the extra field is parsed first, because it can supply both the UTF-8 name
// and the time, and the engine name built from these decides the selection. The shared zipReader
// must be prepared beforehand, with current as the target and readToMemory choosing between
// reading and listing. Its offsetTime is set from the archive comment before the first entry,
// since it shifts entry times. Formatting a listing line stands apart from the walk.
ZipReaderState zipReader;

namespace {
constexpr int kRawNameSize = 4096;          // raw entry names
constexpr int kCommentSize = 200;           // archive comment bytes read
constexpr int kEntryCommentSize = 300;      // entry comment bytes read
// The spare 16 bytes matter because oemNameToUtf8 stops 10 bytes before the end of its target:
// 4096 ASCII bytes still fit, while a name that grows beyond that in UTF-8 is cut.
constexpr int kWorkNameSize = kRawNameSize + 16;
constexpr int64_t kNtfsEpochOffset = 116444736000000000LL;  // 1601 to 1970 in 100 ns
constexpr int kCrcError = -105;             // UNZ_CRCERROR
constexpr int kBadContent = -103;           // UNZ_BADZIPFILE

enum class ZipMode { kList = 0, kRead = 2 };

uint64_t readLE64(const unsigned char* bytes) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  return static_cast<uint64_t>(readLE32(bytes)) | static_cast<uint64_t>(readLE32(bytes + 4)) << 32;
}

// Returns null both when minizip finds no central directory and when the name has no wide form;
// readZipFile reports the two alike. The function table can be local because minizip copies it
// into its handle.
unzFile openContainer(const char* path) {
  if (!useWideFileNames()) return unzOpen64(path);
  WideName wide;
  wide.fromNarrow(path);
  const wchar_t* name = wide.wide();
  if (!name) return nullptr;
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  return unzOpen2_64(name, &functions);
}

// Reads the tool's own offset-time marker from the archive comment.
void readOffsetTimeMarker(const char* comment) {
  // Without the agent mark neither form counts. The plain " offtime; " wins over the numbered one,
  // where number[9] is the first character after the nine of " offtime=". The number itself only
  // appears in the debug note.
  if (!std::strstr(comment, "; agent=zmt ")) return;
  const char* number = std::strstr(comment, " offtime=");
  if (std::strstr(comment, " offtime; ")) {
    zipReader.offsetTime = true;
    if (currentToolOptions.debug) printNote("zip file uses offtime mode.");
  } else if (number && std::isdigit(static_cast<unsigned char>(number[9]))) {
    zipReader.offsetTime = true;
    if (currentToolOptions.debug) printNote("zip file uses offtime mode %u.", static_cast<unsigned>(std::atoi(number + 9)));
  }
}

// The time of an entry by its first source: NTFS time, the broken-down DOS date, else 0.
int64_t entryTime(const unz_file_info64& info, int64_t ntfsTime, const char* name) {
  int64_t time = 0;
  if (ntfsTime) {
    // NTFS counts 100 ns steps, so 116444736010000000 minus the offset is 10000000, which gives
    // second 1.
    time = (ntfsTime - kNtfsEpochOffset) / 10000000;
  } else if (info.dosDate) {
    const tm_unz& date = info.tmu_date;
    // The year may come as 2024, as 124 or already counted from 1980; each gives 44. The month
    // counts from 0 here but from 1 in the DOS format. Midnight of 1 January 2024 packs to
    // 0x58210000, which dosTimeToTime takes apart again.
    uint64_t year = date.tm_year >= 1980 ? date.tm_year - 1980 : date.tm_year >= 80 ? date.tm_year - 80 : date.tm_year;
    uint64_t dos = (year << 25) | (static_cast<uint64_t>(date.tm_mon + 1) << 21) |
                   (static_cast<uint64_t>(date.tm_mday) << 16) | (static_cast<uint64_t>(date.tm_hour) << 11) |
                   (static_cast<uint64_t>(date.tm_min) << 5) | (date.tm_sec / 2);
    time = dosTimeToTime(dos);
  }
  // In offset mode the entry is shifted by an hour when its date and today differ in daylight
  // saving. Read in summer, a winter time of 1704067200 becomes 1704070800; read in winter, a
  // summer time loses 3600. An unknown time of 0 stays 0, and the 3600 bound keeps the result from
  // going negative.
  if (zipReader.offsetTime && time > 0) {
    struct tm now, then;
    if (localTime64(getTimeNow(), &now) && localTime64(time, &then)) {
      if (now.tm_isdst > 0 && then.tm_isdst <= 0) {
        time += 3600;
        if (currentToolOptions.debug) printNote("adjusted time +1h : %s", name);
      } else if (now.tm_isdst <= 0 && then.tm_isdst > 0 && time >= 3600) {
        time -= 3600;
        if (currentToolOptions.debug) printNote("adjusted time -1h : %s", name);
      }
    }
  }
  return time;
}

// The entry's name as UTF-8 from the raw name, its flags and its extra field.
void entryNameUtf8(const char* raw, const unz_file_info64& info, const char* unicodePath, char* name) {
  // The Unicode path from the extra field beats everything else. After it come flag bit 11, which
  // marks the raw name as UTF-8, and the utf8Names option. A name that merely looks like UTF-8 is
  // taken as such only with acceptUtf8Names; otherwise it is counted and converted from the OEM
  // code page.
  if (unicodePath[0]) {
    copyString(name, unicodePath, kWorkNameSize);
    return;
  }
  bool utf8 = (info.flag & 0x800) != 0 || currentToolOptions.utf8Names;
  if (!utf8 && isUtf8Text(raw)) {
    if (currentToolOptions.acceptUtf8Names) {
      utf8 = true;
    } else {
      ++zipReader.utf8LookingNames;
    }
  }
  if (utf8) {
    copyString(name, raw, kWorkNameSize);
  } else {
    oemNameToUtf8(name, kWorkNameSize, raw);
  }
}

// The name the engine lists and reads the entry under: '\' between folders, '_' for ':', in
// the code page (UTF-8 in the UTF-8 name mode). folder is set for a trailing separator.
void engineEntryName(const char* utf8Name, char* name, bool* folder) {
  char converted[kWorkNameSize];
  copyString(converted, utf8Name, sizeof converted);
  for (char* p = converted; *p; ++p) {
    if (*p == '/') *p = '\\';
    if (*p == ':') *p = '_';
  }
  // Only one trailing separator is removed: "docs/a:b/" becomes "docs\a_b" with folder set. The
  // length test keeps an empty name from indexing before the buffer.
  size_t length = std::strlen(converted);
  *folder = length > 0 && converted[length - 1] == '\\';
  if (*folder) converted[length - 1] = '\0';
  if (currentToolOptions.utf8Names) {
    copyString(name, converted, kWorkNameSize);
  } else {
    utf8ToAnsi(name, kWorkNameSize, converted);
  }
}

// printError's own return value is added to 9, so the result is exactly 9 when that value is 0.
int reportEntryFailure(int rc, const char* name) {
  if (rc == kCrcError) return printError("checksum mismatch: %s", name) + 9;
  if (rc == kBadContent) return printError("bad content or crc: %s", name) + 9;
  return printError("cannot read subfile (rc=%d): %s", rc, name) + 9;
}

// Lists one entry into the current object's dirList.
void listEntry(const char* name, const unz_file_info64& info, int64_t time) {
  Coi* current = zipReader.current;
  std::string full = std::string(current->name()) + kOfficeSeparator + name;
  Coi* entry = new (std::nothrow) Coi(full.c_str(), current->root(true));
  if (!entry) {
    printError("out of memory: %s", full.c_str());
    return;
  }
  // This reference is held while the entry is filled and added. If decRef then reaches 0, nothing
  // else kept the entry, as when there is no list table, and it is deleted here.
  entry->incRef();
  FsFindRecord record;
  std::memset(&record, 0, sizeof record);
  record.size = static_cast<int64_t>(info.uncompressed_size);
  record.time_write = time;
  entry->setFromFindData(record);
  entry->setCrc(static_cast<uint32_t>(info.crc));
  if (CoiTable* list = current->data()->listTable()) list->addEntry(*entry);
  if (entry->decRef() == 0) delete entry;
  currentToolOptions.bytesDone += static_cast<int64_t>(info.uncompressed_size);
}

// Reads the current entry whole: 0 with the buffer and its length, 1 stopped, 9 reported.
int readEntry(unzFile zip, const char* name, const unz_file_info64& info, char** data, int64_t* length) {
  *data = nullptr;
  *length = 0;
  // A declared size above the signed range turns negative in this cast and is refused by the test
  // below.
  int64_t size = static_cast<int64_t>(info.uncompressed_size);
  // The declared size is refused before anything is allocated for it.
  if (size < 0 || size > fileCacheLimit()) {
    return printError("zip entry too large for the memory limit: %s", name) + 9;
  }
  int rc = unzOpenCurrentFilePassword(zip, nullptr);
  if (rc != UNZ_OK) return reportEntryFailure(rc, name);
  // The 100 zeroed bytes behind the content leave room for the terminator even when the entry
  // fills its size: 10 bytes get 110, and buffer[10] is still valid. An empty entry also gets a
  // real buffer.
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 100));
  if (!buffer) {
    unzCloseCurrentFile(zip);
    return printError("out of memory: cannot read %s", name) + 9;
  }
  std::memset(buffer + size, 0, 100);
  char piece[kZipReadPiece];
  int64_t done = 0;
  int result = 0;
  for (;;) {
    // Asked before each piece, so a long entry can be stopped midway; the partial buffer is then
    // freed and 1 returned.
    if (userInterrupted(false, false)) {
      result = 1;
      break;
    }
    int got = unzReadCurrentFile(zip, piece, sizeof piece);
    if (got == 0) break;
    if (got < 0) {
      result = printError("cannot read subfile (rc=%d): %s", got, name) + 9;
      break;
    }
    if (done + got > size) {
      printError("invalid size while reading");
      break;
    }
    std::memcpy(buffer + done, piece, static_cast<size_t>(got));
    done += got;
    currentToolOptions.bytesDone += got;
  }
  // minizip compares the checksum on closing, once all bytes were read, so the content can't be
  // accepted before this call. A failure found earlier keeps its own result and isn't reported
  // twice.
  rc = unzCloseCurrentFile(zip);
  if (rc != UNZ_OK && result == 0) result = reportEntryFailure(rc, name);
  if (result != 0) {
    std::free(buffer);
    return result;
  }
  buffer[done] = '\0';
  *data = buffer;
  *length = done;
  return 0;
}
}  // namespace

// Unpacks year, month, day, hour, minute and two-second steps as local time. DOS years count from
// 1980 and tm_year from 1900, hence the 80: 0x58210000 gives year 124, month 0, day 1. The -1 in
// tm_isdst leaves daylight saving to the runtime.
int64_t dosTimeToTime(uint64_t dosTime) {
  struct tm fields;
  std::memset(&fields, 0, sizeof fields);
  fields.tm_year = 80 + static_cast<int>((dosTime >> 25) & 0x7F);
  fields.tm_mon = static_cast<int>((dosTime >> 21) & 0xF) - 1;
  fields.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
  fields.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
  fields.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
  fields.tm_sec = 2 * static_cast<int>(dosTime & 0x1F);
  fields.tm_isdst = -1;
  int64_t time = _mktime64(&fields);
  // This test has to come first, because a failed conversion gives -1, which the next test would
  // also catch. Dates from 18 January 2038 on that come out too small become 4294967295; other
  // negative results become 2147483647.
  if (dosTime >= 0x74320000 && time < 0x70000000) return 4294967295LL;
  if (time < 0) return 2147483647LL;
  return time;
}

bool hasHighBytes(const char* text) {
  // Bytes are read as unsigned, since with a signed char no value would reach 0x80.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 0x80) return true;
  }
  return false;
}

int oemNameToUtf8(char* target, int size, const char* name) {
  if (size <= 0) return 0;
  int length = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    // Stopping 10 bytes early leaves room for a whole UTF-8 sequence and the terminator, so a long
    // name is cut between characters. With a size of 10 or less the result is empty.
    if (length >= size - 10) break;
    // A byte the map has no code for, marked by 0, is encoded as its own value instead of ending
    // the name.
    uint16_t code = codePageMaps.zipNameCodePageMap.oemToUnicode(*p);
    length += encodeUtf8(target + length, size - length, code ? code : *p);
  }
  target[length] = '\0';
  return 0;
}

// Steps through blocks made of a two-byte tag, a two-byte length and the data. The outputs are
// reset first, so a missing block leaves 0, false or an empty name, and entryNameUtf8 relies on
// that empty name to fall back to the raw one. A zero tag ends the walk.
void readZipExtraField(const unsigned char* field, int length, int64_t* ntfsTime, bool* zip64,
                       char* name) {
  *ntfsTime = 0;
  *zip64 = false;
  name[0] = '\0';
  int pos = 0;
  while (pos + 4 <= length) {
    int tag = readLE16(field + pos);
    int blockLength = readLE16(field + pos + 2);
    if (tag == 0) break;
    const unsigned char* block = field + pos + 4;
    // A block never reaches past the end of the field.
    if (blockLength > length - pos - 4) blockLength = length - pos - 4;
    if (currentToolOptions.verbose > 2) {
      printMessage("  ziptag: 0x%04x len=%02u %s\n", static_cast<unsigned>(tag),
                   static_cast<unsigned>(blockLength), bytesAsHex(block, blockLength));
    }
    if (tag == 0x0001) {
      *zip64 = true;
    } else if (tag == 0x000a) {
      // The 32 bytes are 4 reserved, 2 of attribute tag, 2 of attribute size and 24 for three
      // times; the modification time comes first, at offset 8.
      if (blockLength < 32 || readLE16(block + 4) != 0x0001 || readLE16(block + 6) < 24) break;
      *ntfsTime = static_cast<int64_t>(readLE64(block + 8));
    } else if (tag == 0x7075) {
      // A version byte and a four-byte checksum precede the name. A name too long for the target
      // with its terminator is ignored, not cut.
      int nameLength = blockLength - 5;
      if (nameLength >= 1 && nameLength <= kZipNameSize - 1) {
        std::memcpy(name, block + 5, static_cast<size_t>(nameLength));
        name[nameLength] = '\0';
      }
    }
    pos += 4 + blockLength;
  }
}

// entryPath is compared with the engine's form of the name, so it needs '\' between folders and no
// trailing separator. When sharedStrings is given, *sharedStrings must be null or a malloc buffer,
// as it is freed on replacement; the caller owns what it holds afterwards. Failures return 9 after
// a message or 10 when the archive's global data can't be read; an interrupted read returns 1.
int readZipFile(const char* path, const char* entryPath, int selectionType, char** sharedStrings) {
  if (!fileExists(path, false)) return printError("cannot read: %s", path) + 9;
  if (currentToolOptions.verbose) consoleStatus.setStatus("read", path, "", 0);
  // Only the office reading of this program is served: listing into an object and reading
  // into one. The archive commands' test, extract and print modes are not part of it.
  if (!zipReader.current) return printError("zip reading needs a target object: %s", path) + 9;
  ZipMode mode = zipReader.readToMemory ? ZipMode::kRead : ZipMode::kList;

  // From here on the handle has to be closed on every way out, which is why the entry loop leaves
  // by break and not by return.
  unzFile zip = openContainer(path);
  if (!zip) {
    printWarning("invalid zip file: %s", path);
    printNote("[nopre] the central directory was not found. the file may be incomplete,");
    printNote("[nopre] part of a multi part archive (which is not supported by zmt),");
    printNote("[nopre] or no zip file at all.");
    return 9;
  }
  unz_global_info global;
  if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
    unzClose(zip);
    return 10;
  }
  char comment[kCommentSize + 1] = {};
  if (global.size_comment > 0) {
    int got = unzGetGlobalComment(zip, comment, sizeof comment);
    if (got > 0) {
      // minizip may fill the whole buffer without a terminator: a 500-byte comment gives got =
      // 201, and the end is set at index 200.
      comment[got < kCommentSize ? got : kCommentSize] = '\0';
      readOffsetTimeMarker(comment);
    }
  }

  int result = 0;
  // Opening already placed minizip on the first entry, so the loop only steps forward at its end.
  for (uLong number = 0; number < global.number_entry; ++number) {
    unz_file_info64 info;
    char raw[kRawNameSize + 1];
    unsigned char extra[kZipExtraSize];
    char entryComment[kEntryCommentSize + 1];
    std::memset(extra, 0, sizeof extra);
    int rc = unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, extra, sizeof extra, entryComment,
                                     sizeof entryComment);
    if (rc != UNZ_OK) {
      result = printError("zip format error, cannot get fileinfo (rc=%d)", rc) + 9;
      break;
    }
    // minizip adds no terminator when the name fills the buffer, so the last byte is forced to
    // zero.
    raw[kRawNameSize] = '\0';
    int64_t ntfsTime = 0;
    bool zip64 = false;
    char unicodePath[kZipNameSize];
    // info holds the full length of the extra field even when only part of it fitted, so the
    // parser gets no more than the buffer holds.
    int extraLength = info.size_file_extra < sizeof extra ? static_cast<int>(info.size_file_extra) : kZipExtraSize;
    readZipExtraField(extra, extraLength, &ntfsTime, &zip64, unicodePath);
    char utf8Name[kWorkNameSize];
    entryNameUtf8(raw, info, unicodePath, utf8Name);
    // A ':' inside the name becomes '_' in the engine's name, so only a drive's colon counts.
    char checked[kWorkNameSize];
    copyString(checked, utf8Name, sizeof checked);
    // Starting at index 2 leaves "C:\x" as it is for the check, while "doc:1.txt" becomes
    // "doc_1.txt". Only this copy changes.
    for (size_t i = 2, n = std::strlen(checked); i < n; ++i) {
      if (checked[i] == ':') checked[i] = '_';
    }
    // One refused name ends the whole walk with 9, not just this entry; entries handled before it
    // stay listed or read.
    if (!currentToolOptions.force && isUnsafeRelPath(checked, true)) {
      printError("invalid path start of zip entry: %s", utf8Name);
      printNote("use option -force if you really want to extract this.");
      result = 9;
      break;
    }
    int64_t time = entryTime(info, ntfsTime, utf8Name);
    char name[kWorkNameSize];
    bool folder = false;
    engineEntryName(utf8Name, name, &folder);

    bool wanted = true, isSharedStrings = false;
    // An explicit path outranks the checksum filter, which outranks the office selection; with
    // none of them every entry is wanted. If the path itself names the shared strings, they go to
    // the object as content, not to sharedStrings.
    if (entryPath) {
      if (std::strcmp(name, entryPath) != 0) {
        isSharedStrings = sharedStrings && matchPartName(name, "/sharedStrings.xml");
        wanted = isSharedStrings;
      }
    } else if (currentToolOptions.crcFilter) {
      wanted = !folder && info.crc == currentToolOptions.crcValue;
    } else if (selectionType == 1 || selectionType == 2) {
      wanted = selectOfficeParts(path, name);
    }

    if (wanted && mode == ZipMode::kList) {
      listEntry(name, info, time);
    } else if (wanted && mode == ZipMode::kRead && !folder) {
      char* bytes = nullptr;
      int64_t length = 0;
      // Reads whatever entry minizip currently stands on, so this must happen before the step to
      // the next one.
      result = readEntry(zip, name, info, &bytes, &length);
      if (result != 0) break;
      if (isSharedStrings) {
        // The walk goes on after a match, so a later matching part replaces an earlier one, whose
        // buffer is released here.
        std::free(*sharedStrings);
        *sharedStrings = bytes;
      } else {
        zipReader.current->setContent(bytes, length, time);
      }
    }
    // Stepping past the last entry would return an end-of-list code and be reported as a failure.
    if (number + 1 < global.number_entry) {
      rc = unzGoToNextFile(zip);
      if (rc != UNZ_OK) {
        printError("failed to skip in file (%d)", rc);
        break;
      }
    }
  }
  unzClose(zip);
  return result;
}

void printZipListLine(const char* action, const char* name, int64_t size, int64_t done, int flags) {
  const ToolOptions& o = currentToolOptions;
  if (o.quiet && !(flags & ziplist::kEvenQuiet)) return;
  std::string line;
  if (std::strcmp(action, "replc") == 0) line += "<warn>";
  line += action;
  line += ' ';
  char field[40];
  // Each size form fills four characters plus its markup: 999 shows as "999 ", 1500 as "001k"
  // because thousands are cut, and 2600000 as "003m" because millions are rounded.
  if (size <= 0) {
    std::snprintf(field, sizeof field, "<time>----");
  } else if (size < 1000) {
    std::snprintf(field, sizeof field, "<time>%03u ", static_cast<unsigned>(size));
  } else if (size < 1000000) {
    std::snprintf(field, sizeof field, "$%03uk", static_cast<unsigned>(size / 1000));
  } else {
    std::snprintf(field, sizeof field, "#%03.0fm", static_cast<double>(size) / 1e6);
  }
  line += field;
  if (flags & ziplist::kMarks) {
    line += " $";
    if (flags & ziplist::kUtf8Flag) line += 'u';
    else if (flags & ziplist::kUtf8Found) line += '*';
    if ((flags & ziplist::kExecutable) && !(flags & ziplist::kFolder)) line += 'x';
  }
  line += "<def><nocol> ";
  if (flags & ziplist::kNoSizes) {
    line += "---- ";
  } else if (done >= 0) {
    // 50 of 200 gives "025% ". An empty entry shows 0 instead of dividing by zero, and a negative
    // done leaves the column out.
    std::snprintf(field, sizeof field, "%03d%% ", size > 0 ? static_cast<int>(done * 100 / size) : 0);
    line += field;
  }
  if (o.utf8Names) {
    // The conversion keeps 10 bytes of its target free: room for them, or the name is cut.
    std::string shown(std::strlen(name) + 11, '\0');
    utf8ToAnsi(&shown[0], static_cast<int>(shown.size()), name);
    line += shown.c_str();
  } else {
    line += name;
  }
  // The name is printed as it stands: no tag is read behind "<nocol>".
  printx("%s\n", line.c_str());
}
