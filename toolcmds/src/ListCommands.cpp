// toolcmds/src/ListCommands.cpp - the list, list sum, folder size, stat and touch commands, and
// the zip central directory reader of the listings.
#include "toolcmds/ListCommands.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/ChainOutput.h"
#include "base/Clock.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileStat.h"
#include "base/RelativePaths.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ZMTMD5.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "fileset/CommandChain.h"
#include "fileset/SortedFileList.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiNames.h"
#include "vfs/CoiTable.h"
#include "vfs/ZipReader.h"

#include <windows.h>


namespace {
// Lists files, folders and archive contents, and shows or sets file times. The exec handlers
// gather an item's data; printListEntry turns it into columns and emitListEntry sends the line to
// the sorted table, the next command or the console. Settings, counters and the sorted table are
// shared through toolRun. With a sort key no line appears until printListOutput runs, which has to
// come before releaseListOutput. Archives are read in two ways: listZipDir takes the names from
// the central directory, while zipScanWithDigest passes through the local entries from the start
// and feeds a digest.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
// A header that claims a longer name ends the directory scan.
constexpr int kCentralNameMax = 4086;
// The end record (22 bytes) and the longest archive comment behind it.
constexpr int64_t kEndSearchRoom = 22 + 65535;

// One blank per level, held between 0 and 10, so deep trees do not push the names off the line.
std::string indentOf(int depth) { return std::string(depth < 0 ? 0 : depth > 10 ? 10 : depth, ' '); }

char separator() { return toolRun.settings.listTab ? '\t' : ' '; }

// The time text always carries its seconds; without the seconds setting they are cut off. (The
// compact forms of the time text are not what a listing shows.)
std::string timeColumn(int64_t time) {
  int flags = toolRun.settings.listTab ? timetext::kTab : 0;
  std::string text = timeAsText(time, flags, currentToolOptions.utcTimes != 0);
  if (!toolRun.settings.listSeconds && text.size() >= 3) text.resize(text.size() - 3);
  return text;
}

// A listed item: its name, size, time and whether it is a folder or hidden.
struct ListItem {
  std::string name;
  int64_t size = 0;
  int64_t time = 0;
  bool folder = false;
  bool hidden = false;
  bool link = false;
  bool binary = false;
  bool archive = false;
  bool writable = true;
};

// One list line: columns and the name, to the sorted table, the chain (as text or as a file) or
// the console. file: the listed object, none for archive entries.
int emitListEntry(const std::string& prefix, const std::string& columns, const ListItem& item,
             int lineFlags, Coi* file) {
  // The destinations are tried in a fixed order and the first that applies wins: a sort key comes
  // before a chain, so sorted lines go on only when the table is printed.
  const CommandSettings& s = toolRun.settings;
  ToolOptions& o = currentToolOptions;
  const char* quote = s.listQuote ? "\"" : "";
  const std::string& name = item.name;
  bool handedOn = true;
  if (s.listSortKey) {
    char info[4200];
    // The five digits and the blank in front make six characters, which printListOutput skips
    // again. The digits hold the width of the columns.
    std::snprintf(info, sizeof info, "%05u %s%s%.*s%s", static_cast<unsigned>(columns.size()),
                  columns.c_str(), quote, 4006, name.c_str(), quote);
    Coi entry(name.c_str());
    // Size and time are set besides the text, so that the table's entry carries them as values and
    // not just as printed columns.
    entry.setSize(item.size);
    entry.setTimes(item.time, 0);
    if (entry.setInfoText(info) != 0 ||
        toolRun.listOutput.addSorted(entry, s.listSortKey, o.caseSensitive != 0) != 0)
      return 9;
  } else if (s.listChainText) {
    (void)chainPrintf("%s%s%s%s%s", prefix.c_str(), columns.c_str(), quote, name.c_str(), quote);
  } else if (commandChain.nextGetsFiles) {
    if (file) {
      if (commandChain.addFile(*file) != 0) return 9;
    } else {
      // An archive entry has no file object of its own, so one is made from its name, size and
      // time.
      Coi entry(name.c_str());
      entry.setSize(item.size);
      entry.setTimes(item.time, 0);
      if (commandChain.addFile(entry) != 0) return 9;
    }
  } else {
    handedOn = false;
    std::string line = prefix + columns + quote + name + quote;
    if (chainOutput.nextGetsText) {
      // The chained output takes an attribute for each character, here all blank.
      std::string attr(line.size(), ' ');
      (void)chainOutput.addLine(line.c_str(), attr.c_str(), 0);
    } else {
      // One letter has to stand for several flags: a link goes before hidden, hidden before added,
      // and added before a changed time.
      char letter = (lineFlags & 0x80) ? 'c' : (lineFlags & 0x40) ? 'h' : (lineFlags & 4) ? 'a'
                    : (lineFlags & 1) ? 'w' : ' ';
      if (letter == ' ') {
        printMessage("%s\n", line.c_str());
      } else {
        printLettered(letter, line.c_str(), true);
      }
    }
  }
  // Only items that were stored or handed to a command are counted here; as they print nothing
  // themselves, the status shows that the listing is moving.
  if (handedOn) {
    ++toolRun.listedFiles;
    if (!o.quiet && !o.noHead) {
      char count[40];
      std::snprintf(count, sizeof count, "%u files", static_cast<unsigned>(toolRun.listedFiles));
      consoleStatus.setStatus("scan", count, "", 0);
    }
  }
  return 0;
}

// The name of a listed file or folder: root-relative with "-rel"; with absolute names
// ("-absname") a relative name is joined to the current folder. 0, or 9 reported when that
// name would be too long.
int listNameOf(Coi* file, std::string* out) {
  const ToolOptions& o = currentToolOptions;
  // Relative names take precedence when both name options are set.
  std::string name = o.relNames ? file->rootrelname() : skipDotBackslash(file->name());
  if (o.absNames && !o.relNames && !isAbsolutePath(name.c_str())) {
    constexpr int kAbsoluteMax = 512;
    char current[kAbsoluteMax];
    DWORD n = ::GetCurrentDirectoryA(sizeof current, current);
    // GetCurrentDirectoryA answers 0 on failure and the size it needs when the buffer is too
    // small, so the buffer is used only for a value in between.
    std::string joined = n > 0 && n < sizeof current ? std::string(current) : std::string();
    // A drive root such as "C:\" already ends in a backslash; other folders do not.
    if (!joined.empty() && joined.back() != '\\') joined += '\\';
    joined += name;
    if (n == 0 || n >= sizeof current || joined.size() >= static_cast<size_t>(kAbsoluteMax))
      return printError("name too long (at most %d characters): %.100s...\n", kAbsoluteMax - 1,
                        joined.c_str()) + 9;
    name = joined;
  }
  *out = name;
  return 0;
}

// Builds the line of one item and passes it on. file is null for folders and archive entries. The
// item's own properties are added to lineFlags, which then decide the prefix, the size column and
// the colour.
int printListEntry(int depth, const ListItem& item, int lineFlags, Coi* file = nullptr) {
  const CommandSettings& s = toolRun.settings;
  const ToolOptions& o = currentToolOptions;
  if (item.folder) lineFlags |= 0x20;
  if (item.hidden) lineFlags |= 0x40;
  if (item.link) lineFlags |= 0x80;
  std::string prefix;
  if (!o.pure) {
    if (lineFlags & 2) prefix = "[dif] ";
    else if (lineFlags & 1) prefix = "[tim] ";
    // An added item shows only this prefix, even if a difference flag is set as well.
    if (lineFlags & 4) prefix = "[add] ";
  }
  char sep = separator();
  if (s.listMode == 1) {
    // Items below the minimum size are left out without a line; this is not an error.
    if (o.quiet || item.size < s.listMinSize) return 0;
    char text[64];
    if (s.sizeUnit == 'b') {
      // The blanks behind the comma take the place of the file count that execListDir prints for a
      // folder, so the names line up.
      std::snprintf(text, sizeof text, "%12lld,              ", static_cast<long long>(item.size));
    } else if (s.sizeUnit == 'k') {
      std::snprintf(text, sizeof text, "%10lld kb,              ", static_cast<long long>(item.size / 1000));
    } else {
      std::snprintf(text, sizeof text, "%5d mb,               ", static_cast<int>(item.size / 1000000));
    }
    return emitListEntry(prefix, text + indentOf(depth), item, lineFlags, file);
  }
  std::string columns;
  if (s.listFlagsColumn) {
    columns += item.binary ? 'b' : 't';
    columns += item.archive ? 'a' : '-';
    columns += item.writable ? 'w' : '-';
    columns += sep;
  }
  std::string size = formatSizeColumn(item.size, lineFlags);
  std::string time = timeColumn(item.time);
  // The high byte names the first column and the low byte the second, with 1 for size, 2 for time
  // and 3 for the row of zeros: 0x102 is size then time, 0x201 the reverse.
  switch (s.listColumns) {
    case 0: break;
    case 1: columns += size + sep; break;
    case 2: columns += time + sep; break;
    case 3: columns += "00000000"; columns += sep; break;
    case 0x102: columns += size + sep + time + sep; break;
    case 0x103: columns += size + sep + "00000000" + sep; break;
    case 0x201: columns += time + sep + size + sep; break;
    case 0x301: columns += std::string("00000000") + sep + size + sep; break;
    // An unknown combination prints no line at all and still counts as success.
    default: return 0;
  }
  return emitListEntry(prefix, columns, item, lineFlags, file);
}

}  // namespace

// Puts four bytes together with the lowest first, whatever the byte order or alignment of the
// machine: 50 4b 01 02 gives 0x02014b50. The top byte is cast before the shift, as a shift into
// the sign bit of an int must be avoided. The caller guarantees four bytes from offset on.
uint32_t readLe32(const unsigned char* bytes, int offset) {
  const unsigned char* b = bytes + offset;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The two-byte counterpart: 34 12 gives 0x1234.
uint16_t readLe16(const unsigned char* bytes, int offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::string formatSizeColumn(int64_t size, int lineFlags) {
  const CommandSettings& s = toolRun.settings;
  // The limits keep the padded text well inside the buffer below.
  int width = s.sizeWidth < 1 ? 1 : s.sizeWidth > 190 ? 190 : s.sizeWidth;
  char text[256];
  if (lineFlags & 0x20) {
    std::snprintf(text, sizeof text, "%*s", width, "[dir]");
    return text;
  }
  char unit = s.sizeUnit;
  // Zero stands for no unit, in which case the size is shown in bytes.
  int64_t divisor = 0;
  switch (unit) {
    case 'g': case 'G': divisor = 1000000000; break;
    case 'm': case 'M': divisor = 1000000; break;
    case 'k': case 'K': divisor = 1000; break;
    default: break;
  }
  if (!divisor) {
    std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(size));
    return text;
  }
  std::string number = std::to_string(size / divisor);
  if (unit >= 'a') {
    // The three characters of " kb" come out of the width, so the column stays as wide: 1234567
    // with 'k' and width 10 is "1234" in 7 places plus " kb". A capital 'K' gives the bare number
    // in all 10. Division cuts, it does not round.
    if (width > 3) width -= 3;
    std::snprintf(text, sizeof text, "%*s %cb", width, number.c_str(), unit);
  } else {
    std::snprintf(text, sizeof text, "%*s", width, number.c_str());
  }
  return text;
}

// Adds the entries of an archive's central directory to list, with backslashes in their names.
// Where no usable end record is found, the whole file is searched for directory headers from its
// start. A damaged header ends the scan with 0 and the entries found so far; 9 means that the file
// could not be opened or positioned, or an entry not added.
int listZipDir(const char* path, SortedFileList& list) {
  FILE* in = std::fopen(path, "rb");
  if (!in) return printError("unable to open: %s\n", path) + 9;
  // Closes the file on each of the many returns below.
  struct Closer {
    FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{in};
  _fseeki64(in, 0, SEEK_END);
  const int64_t fileSize = _ftelli64(in);
  unsigned char word[4];
  int64_t directory = 0;
  // The end record: its signature is searched backwards from 22 bytes before the end, the
  // latest start that leaves room for the 18 bytes behind it; a comment moves it further ahead,
  // by at most its longest length, so only that tail is read, in one block.
  const int64_t tailStart = fileSize > kEndSearchRoom ? fileSize - kEndSearchRoom : 0;
  // Files of up to 50 bytes skip the search, and so does a failed size query, which gives -1.
  if (fileSize - 22 > 28) {
    std::vector<unsigned char> tail(static_cast<size_t>(fileSize - tailStart));
    if (setFilePos(in, tailStart, path) != 0) return 9;
    const int64_t got = static_cast<int64_t>(std::fread(tail.data(), 1, tail.size(), in));
    const int64_t lowest = tailStart > 29 ? tailStart : 29;
    // Going backwards meets the record nearest to the end first.
    for (int64_t position = fileSize - 22; position >= lowest; --position) {
      const int64_t at = position - tailStart;
      if (at + 22 > got) continue;  // a short read leaves no record behind the window
      if (readLe32(tail.data(), static_cast<int>(at)) != kEndSignature) continue;
      // Byte 16 of the end record holds the offset at which the central directory starts.
      int64_t offset = readLe32(tail.data(), static_cast<int>(at + 16));
      if (offset < fileSize) directory = offset;  // a hostile offset leaves the start scan
      break;
    }
  }
  const bool withDirs = currentToolOptions.withDirs != 0;  // "-wdir", "-withdirs"
  if (setFilePos(in, directory, path) != 0) return 9;
  std::string name;
  bool haveWord = std::fread(word, 1, 4, in) == 4;
  for (; haveWord; haveWord = std::fread(word, 1, 4, in) == 4) {
    // Away from a header the four-byte window moves one byte on, through the stream's buffer.
    while (haveWord && readLe32(word, 0) != kCentralSignature) {
      const int next = std::getc(in);
      // The oldest byte drops out and the next one joins: 00 50 4b 01 becomes 50 4b 01 02, so a
      // header is found at any alignment.
      std::memmove(word, word + 1, 3);
      word[3] = static_cast<unsigned char>(next);
      haveWord = next != EOF;
    }
    if (!haveWord) break;
    int64_t position = 0;
    if (getFilePos(in, &position, path) != 0) return 9;
    position -= 4;  // the header's own start
    unsigned char header[42];
    // A directory header has 46 bytes: the 4 of the signature, already read, and these 42. The
    // offsets used below are therefore 4 less than in the full header.
    if (position + 46 > fileSize || std::fread(header, 1, sizeof header, in) != sizeof header) break;
    uint32_t dosTime = readLe32(header, 8);
    uint32_t compressed = readLe32(header, 16);
    uint32_t size = readLe32(header, 20);
    int nameLength = readLe16(header, 24);
    int extraLength = readLe16(header, 26);
    int commentLength = readLe16(header, 28);
    if (nameLength > kCentralNameMax || position + 46 + nameLength > fileSize) break;
    name.assign(nameLength, '\0');
    if (nameLength && std::fread(&name[0], 1, nameLength, in) != static_cast<size_t>(nameLength)) break;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    // A folder is recognised by the separator at the end of its name, which the loop above has
    // already turned into a backslash.
    bool folder = !name.empty() && name.back() == '\\';
    bool added = !folder || withDirs;
    if (added && list.add(name.c_str(), "", dosTimeToTime(dosTime), size, 0) != 0) return 9;
    if (added && compressed == 0) {
      // No data to pass: the next header is looked for from the byte after this one's start.
      if (setFilePos(in, position + 1, path) != 0) return 9;
    } else if (_fseeki64(in, static_cast<int64_t>(extraLength) + commentLength, SEEK_CUR) != 0) {
      return printError("fseek err #3\n") + 9;
    }
  }
  return 0;
}

// Lists one file and, on request, the entries of an archive. Totals are added to the caller's
// counters, each of which may be null. An entry raises the file count, but only the archive's own
// size goes into bytes.
int execList(Coi* file, int level, int32_t* files, int32_t*, int64_t* bytes, int64_t,
             int64_t* newestTime, int flags) {
  const ToolOptions& o = currentToolOptions;
  ListItem item;
  // "-xarc" and "-qxarc" recognise archives by content too.
  if (o.probeArchives) (void)file->isBinary();
  if (listNameOf(file, &item.name) != 0) return 9;
  item.size = file->getSize();
  item.time = file->getTime();
  item.hidden = file->isHidden();
  item.link = file->isLink();
  if (item.hidden) ++toolRun.counters.hiddenFiles;
  // Asked only when the flags column is shown, the one place where the answers are used.
  if (toolRun.settings.listFlagsColumn) {
    item.binary = file->isBinaryFile();
    item.writable = file->isWritableFile();
  }
  item.archive = isArchiveByExt(file->name(), 0);
  if (!o.noFileNames && printListEntry(level, item, flags, file) != 0) return 9;
  // The file itself is counted by the walk; only its size and the archive entries are counted here.
  if (bytes) *bytes += item.size > 0 ? item.size : 0;
  if (newestTime && item.time > *newestTime) *newestTime = item.time;
  // Archive contents with the list's own "-zip" and with the engine's archive options ("-qarc",
  // "-arc", "-xarc", "-qxarc").
  if ((toolRun.settings.listArchives || o.archives) && item.archive) {
    SortedFileList entries;
    if (listZipDir(file->name(), entries) != 0) return 9;
    for (int i = 0; i < entries.count(); ++i) {
      const char* entry = entries.name(i);
      if (!entry) continue;
      ListItem inner;
      // An entry appears like a file inside a folder: "a.zip" and "doc\b.txt" give
      // "a.zip\doc\b.txt".
      inner.name = item.name + "\\" + entry;
      inner.size = entries.size(i);
      inner.time = entries.time(i);
      // Without a file object emitListEntry builds one where it needs it; the entry takes over the
      // flags of its archive and stands one level deeper.
      if (!o.noFileNames && printListEntry(level + 1, inner, flags) != 0) return 9;
      if (files) ++*files;
    }
  }
  return 0;
}

// Adds one file to two sets of totals: those of the caller, by pointer, and those of the whole run
// in currentToolOptions. A negative size counts as nothing in both, though the file is still
// counted.
int execListSum(Coi* file, int, int32_t*, int32_t*, int64_t* bytes, int64_t* newestTime) {
  // The walk counts the file in its own counters.
  int64_t size = file->getSize();
  if (bytes && size > 0) *bytes += size;
  currentToolOptions.totalBytes += size > 0 ? size : 0;
  ++currentToolOptions.totalFiles;
  if (file->isHidden()) ++toolRun.counters.hiddenFiles;
  int64_t time = file->getTime();
  if (time > currentToolOptions.newestTime) currentToolOptions.newestTime = time;
  if (newestTime && time > *newestTime) *newestTime = time;
  return 0;
}

// In list mode 1 prints the folder's total from the bytes and files gathered for it, so those must
// be complete at the call. In other modes a folder gets a line only when folders are asked for.
int execListDir(Coi* folder, int level, int32_t* files, int32_t* folders, int64_t* bytes,
                int64_t*, int64_t*, SortedFileList*) {
  const CommandSettings& s = toolRun.settings;
  const ToolOptions& o = currentToolOptions;
  (void)folders;  // the walk counts the folder itself
  if (folder->isHidden()) ++toolRun.counters.hiddenFolders;
  const char* name = skipDotBackslash(folder->name());
  if (s.listMode == 1) {
    if (s.listNoFolderLines) return 0;
    int64_t size = bytes ? *bytes : 0;
    if (o.quiet) {
      // A quiet run keeps just the total of the top folder, and that in mb whatever unit is set.
      if (level == 0) printMessage("%5d mb %s\n", static_cast<int>(size / 1000000), name);
      return 0;
    }
    if (size < s.listMinSize) return 0;
    const int count = files ? static_cast<int>(*files) : 0;
    char text[4200];
    if (s.sizeUnit == 'b') {
      std::snprintf(text, sizeof text, "%12lld, %5d files, %s%s", static_cast<long long>(size), count,
                    indentOf(level).c_str(), name);
    } else if (s.sizeUnit == 'g') {
      std::snprintf(text, sizeof text, "%5lld gb, %5d files, %s%s", static_cast<long long>(size / 1000000000),
                    count, indentOf(level).c_str(), name);
    } else if (s.sizeUnit == 'k') {
      std::snprintf(text, sizeof text, "%10lld kb, %5d files, %s%s", static_cast<long long>(size / 1000),
                    count, indentOf(level).c_str(), name);
    } else {
      std::snprintf(text, sizeof text, "%5ld mb, %5d files, %s%s", static_cast<long>(size / 1000000), count,
                    indentOf(level).c_str(), name);
    }
    // The upper levels, below the set depth, are coloured to stand out from the folders inside
    // them.
    if (level < s.listColorDepth) {
      printLettered('c', text, true);
    } else {
      printMessage("%s\n", text);
    }
    return 0;
  }
  // The current folder itself, ".", gets no line.
  if ((o.withDirs || o.justDirs) && std::strcmp(name, ".") != 0) {
    ListItem item;
    if (listNameOf(folder, &item.name) != 0) return 9;
    if (item.name.empty()) return 0;  // the walk's root relative to itself ("-rel")
    item.folder = true;
    item.hidden = folder->isHidden();
    item.link = folder->isLink();
    item.time = folder->getTime();
    return printListEntry(level, item, 0x20);
  }
  return 0;
}

int execStat(const char* name) {
  FileStat st;
  if (st.readFrom(name, false, true) != 0) return printError("cannot read: %s\n", name) + 9;
  // The lines go where the command's other output goes: to the next command of a chain.
  for (const std::string& line : st.timeLines()) (void)chainPrintf("%s\n", line.c_str());
  return 0;
}

int execStatDir(const char* name) {
  // A folder is shown only when folders are asked for; otherwise it is passed over with success.
  if (currentToolOptions.withDirs || currentToolOptions.justDirs) return execStat(name);
  return 0;
}

// Sets the times of one file or folder, from a copied time, a given time or the clock. The present
// times are read first, so that those not chosen go back unchanged with the write.
int execTouch(const char* name, int folder) {
  const CommandSettings& s = toolRun.settings;
  const ToolOptions& o = currentToolOptions;
  FileStat st;
  if (st.readFrom(name, false, true) != 0) return printError("cannot read: %s\n", name) + 9;
  // Stops behind the read, so that a trial run still reports names that cannot be read.
  if (o.simulate) {
    printx("$totouch:<def> %s\n", name);
    return 0;
  }
  if (s.touchCopyFrom >= 1 && s.touchCopyFrom <= 3) {
    // The source is either this file's own times, to copy one onto another, or the shared
    // reference, which must be filled before the call.
    const FileStat& reference = s.touchFromFile ? st : toolRun.touchReference;
    int64_t seconds = s.touchCopyFrom == 1 ? reference.mtime
                      : s.touchCopyFrom == 2 ? reference.ctime : reference.atime;
    uint64_t raw = s.touchCopyFrom == 1 ? reference.writeTime
                   : s.touchCopyFrom == 2 ? reference.creationTime : reference.accessTime;
    // Turns seconds since 1970 into 100 ns steps since 1601: second 1 gives 116444736010000000. In
    // raw mode the source value is kept with its fraction of a second. Both values are taken
    // before st changes, since reference may be st itself.
    if (!s.touchRaw) raw = static_cast<uint64_t>(seconds) * 10000000ull + 116444736000000000ull;
    if (s.touchCopyTo == 2) {
      st.ctime = seconds;
      st.creationTime = raw;
    } else if (s.touchCopyTo == 3) {
      st.atime = seconds;
      st.accessTime = raw;
    } else {
      st.mtime = seconds;
      st.writeTime = raw;
    }
    st.timeSource = 2;
    if (st.writeTo(name, 0, true) != 0) return printError("cannot change time: %s\n", name) + 9;
    // A touched folder is mentioned only in verbose mode, a file unless the run is quiet.
    if (!o.quiet && (!folder || o.verbose)) printx("$touched:<def> %s\n", name);
    return 0;
  }
  // Zero or less means that no time was given, and the present moment is used.
  int64_t time = s.touchTime > 0 ? s.touchTime : static_cast<int64_t>(std::time(nullptr));
  uint64_t fileTime = static_cast<uint64_t>(time) * 10000000ull + 116444736000000000ull;
  if (s.touchRaw && toolRun.touchReference.writeTime != 0) fileTime = toolRun.touchReference.writeTime;
  // The three choices are independent, so one call can set several times to the same value.
  if (s.touchModification) {
    st.mtime = time;
    st.writeTime = fileTime;
  }
  if (s.touchCreation) {
    st.ctime = time;
    st.creationTime = fileTime;
  }
  if (s.touchAccess) {
    st.atime = time;
    st.accessTime = fileTime;
  }
  if (st.writeTo(name, 0, true) != 0) return printError("cannot change time: %s\n", name) + 9;
  if (!o.quiet && (!folder || o.verbose)) printx("$touched:<def> %s\n", name);
  return 0;
}

// Prints the lines that emitListEntry stored, in the order of the table, to the chain or the
// console, and answers how many there were. The table stays filled; releaseListOutput empties it.
int printListOutput() {
  int printed = 0;
  for (int i = 0; i < toolRun.listOutput.numberOfEntries(); ++i) {
    Coi* entry = toolRun.listOutput.getEntry(i, 0);
    if (!entry) continue;
    const char* info = entry->infoText();
    // Skips the five digits and the blank stored in front; a text with nothing behind them gives
    // an empty line.
    const char* line = std::strlen(info) > 6 ? info + 6 : "";
    if (chainOutput.nextGetsText) {
      std::string attr(std::strlen(line), ' ');
      (void)chainOutput.addLine(line, attr.c_str(), 0);
    } else {
      printMessage("%s\n", line);
    }
    ++printed;
  }
  return printed;
}

// Empties the table and the count together, so that a following list does not go on from old
// entries.
void releaseListOutput() {
  toolRun.listOutput.reset();
  toolRun.listedFiles = 0;
}

// Shared by the whole program: printAndCollect and addUniqueName add to it while archives are
// scanned, and nothing here clears it.
ArchiveFindings archiveFindings;

void printAndCollect(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished text goes in as an argument, not as the format, so a percent sign in a file name
  // is printed as it is.
  printMessage("%s\n", line);
  (void)archiveFindings.lines.addEntry(line);
}

void addUniqueName(const char* name) {
  // Without the leading ".\" the same archive named in both ways yields one entry.
  const char* plain = skipDotBackslash(name);
  StringTable& stale = archiveFindings.staleArchives;
  if (stale.findEntry(plain) < 0) (void)stale.addEntry(plain);
}

// Reads an archive from front to back and feeds the bytes to digest in file order. With addMode
// the entries go into list; without it they are checked against the list. 0 means the scan came to
// its end, 8 an unexpected signature and 9 a broken entry or a full stop on an error; after 8 or 9
// the digest covers only a part of the file.
int zipScanWithDigest(const char* zipPath, ZMTMD5& digest, SortedFileList& list, bool addMode) {
  constexpr uint32_t kLocalSignature = 0x04034b50;
  FILE* in = std::fopen(zipPath, "rb");
  if (!in) return printError("unable to open: %s\n", zipPath) + 9;
  // One block for all calls keeps it off the stack, which also means that two scans must not run
  // at the same time.
  static char block[100090];
  // Kept across calls, so each general hint appears once per program run and not for every
  // archive.
  static bool outdatedNoted = false, mismatchNoted = false;
  auto digestRest = [&]() {
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) digest.update(block, static_cast<int64_t>(got));
  };
  int rc = 0;
  for (;;) {
    unsigned char word[4];
    size_t got = std::fread(word, 1, 4, in);
    // Fed even when fewer than four bytes were left, so the digest includes the last odd bytes of
    // the file.
    digest.update(word, static_cast<int64_t>(got));
    if (got < 4) break;  // the end of the file
    uint32_t signature = readLe32(word, 0);
    if (signature == kCentralSignature) {
      // The first directory header ends the local entries; what follows matters only to the
      // digest.
      digestRest();
      break;
    }
    if (signature != kLocalSignature) {
      rc = 8;
      break;
    }
    // The local header has 30 bytes, 4 of them already read, so the offsets below are 4 less than
    // in the full header.
    unsigned char header[26];
    if (std::fread(header, 1, sizeof header, in) != sizeof header) {
      rc = 9;
      break;
    }
    digest.update(header, sizeof header);
    uint32_t dosTime = readLe32(header, 6);
    uint32_t compressed = readLe32(header, 14);
    uint32_t size = readLe32(header, 18);
    int nameLength = readLe16(header, 22);
    int extraLength = readLe16(header, 24);
    if (nameLength > 4096) {
      rc = 9;
      break;
    }
    std::string name(nameLength, '\0');
    if (nameLength && std::fread(&name[0], 1, nameLength, in) != static_cast<size_t>(nameLength)) {
      rc = 9;
      break;
    }
    // Must come before the slashes are changed: the digest is that of the file's own bytes.
    digest.update(name.data(), nameLength);
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    // Extra field and packed data are not looked at, only digested, so they are passed as one
    // stretch. 250000 bytes take blocks of 100090, 100090 and 49820.
    int64_t remaining = static_cast<int64_t>(extraLength) + compressed;
    while (remaining > 0) {
      size_t want = remaining > static_cast<int64_t>(sizeof block) ? sizeof block : static_cast<size_t>(remaining);
      size_t read = std::fread(block, 1, want, in);
      if (read == 0) break;
      digest.update(block, static_cast<int64_t>(read));
      remaining -= static_cast<int64_t>(read);
    }
    // The file ended inside the entry, which is therefore neither added nor checked.
    if (remaining > 0) {
      rc = 9;
      break;
    }
    if (addMode) {
      if (list.add(name.c_str(), "", dosTimeToTime(dosTime), size, 0) != 0) {
        rc = 9;
        break;
      }
      continue;
    }
    // The list's own answer: an entry it does not hold is outdated (the listed file is newer).
    int state = list.markDone(name.c_str(), size);
    if (state == SortedFileList::kAbsent) {
      printAndCollect("info   : outdated file \"%s\" in archive \"%s\"", name.c_str(), zipPath);
      if (!outdatedNoted) {
        outdatedNoted = true;
        printAndCollect("info   : if you want to cleanup your archive tree later, see 10-stale-list.txt");
      }
      addUniqueName(zipPath);
    } else if (state == SortedFileList::kOtherSize) {
      printAndCollect("error  : size mismatch of \"%s\" in archive \"%s\"", name.c_str(), zipPath);
      if (!mismatchNoted) {
        mismatchNoted = true;
        printAndCollect("error  : maybe the file is too large, empty, unaccessible, or not zip compatible.");
      }
    }
  }
  // The loop is left by break alone, never by a return, so that the file is closed here.
  std::fclose(in);
  return rc;
}
