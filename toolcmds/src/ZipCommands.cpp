// toolcmds/src/ZipCommands.cpp - the zip writer, pack and unpack, join and the image page.
#include "toolcmds/ZipCommands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <windows.h>

#include "base/Array.h"
#include "base/Clock.h"
#include "base/ConsoleStatus.h"
#include "base/ConsoleAnswer.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/Progress.h"
#include "base/Strings.h"
#include "base/WideName.h"
#include "base/ToolOptions.h"
#include "base/ZMTMD5.h"
#include "base/WildcardMatch.h"
#include "fileset/CommandMask.h"
#include "fileset/FolderParams.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/SafeRewrite.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolRun.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"
#include "vfs/ZipReader.h"

namespace {
constexpr int kCopyBlock = 100000;
// The name traces of zipto are indented by the walk depth.
const char kTraceIndent[] = "                                        ";
int traceIndent(int depth) {
  int width = depth * 2;
  return width < 0 ? 0 : (width > static_cast<int>(sizeof kTraceIndent) - 1 ? static_cast<int>(sizeof kTraceIndent) - 1 : width);
}


// How an entry name goes into the archive: the stored name, the flag base and the Unicode path
// field when the stored name is the OEM form of a name the OEM code page cannot hold.
struct StoredName {
  std::string name;          // the stored name (OEM form, or UTF-8 with the UTF-8 flag)
  unsigned long flagBase = 0; // 0x0800 when the stored name is UTF-8
  std::string unicodeField;  // extra field 0x7075 with the UTF-8 name, or empty
  bool executable = false;   // a mask of the "grep" list marks the entry executable
};

// The archive and the packed files are written only with "-yes" and never under "-sim".
bool writesFiles() { return currentToolOptions.yes && !currentToolOptions.simulate; }

// minizip's own file functions, with the write counted for the progress of an entry.
uLong ZCALLBACK countingWrite(voidpf opaque, voidpf stream, const void* buffer, uLong size) {
  uLong written = toolRun.zip.archive.baseIo.zwrite_file(opaque, stream, buffer, size);
  toolRun.zip.archive.bytesWritten += static_cast<int64_t>(written);
  // An entry's data follows its local header without a seek; closing the entry seeks back to
  // the header to fill in its sizes, which are no data.
  if (!toolRun.zip.archive.seekSinceEntry) toolRun.zip.archive.entryBytes += static_cast<int64_t>(written);
  return written;
}
long ZCALLBACK countingSeek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
  toolRun.zip.archive.seekSinceEntry = true;
  return toolRun.zip.archive.baseIo.zseek64_file(opaque, stream, offset, origin);
}
// The archive opened as the engine opens files (its name in the file-name mode); the FILE
// that minizip's other file functions take.
voidpf ZCALLBACK openArchiveFile(voidpf, const void* name, int mode) {
  const char* how = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    how = "rb";
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    how = "r+b";
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    how = "wb";
  }
  return name && how ? openFileByName(static_cast<const char*>(name), how) : nullptr;
}


// The progress of an entry on the console: the byte bar, and from 3 s on at most once a second
// the compression ratio, the estimated compressed size and the time left.
void showPackProgress(const std::string& entry, int64_t size, int64_t read, int64_t written,
                      int64_t startTick, int64_t* lastInfo) {
  consoleStatus.setStatusParts("pack", entry.c_str(), size, read, "bytes");
  int64_t now = getTickMs();
  int64_t elapsed = now - startTick;
  if (elapsed < 3000 || now - *lastInfo < 1000 || read <= 0) return;
  *lastInfo = now;
  int ratio = static_cast<int>(written * 100 / read);
  double final = static_cast<double>(written) * static_cast<double>(size) / static_cast<double>(read);
  char estimate[40];
  if (final < 1e9)
    std::snprintf(estimate, sizeof estimate, "%1.0fmb", final / 1e6);
  else
    std::snprintf(estimate, sizeof estimate, "%1.1fgb", final / 1e9);
  double left = static_cast<double>(elapsed) * static_cast<double>(size - read) / static_cast<double>(read) / 1000.0;
  if (left < 120)
    consoleStatus.setInfo("=> %02d%% %s %dsec", ratio, estimate, static_cast<int>(left));
  else
    consoleStatus.setInfo("=> %02d%% %s %1.0fmin", ratio, estimate, left / 60.0);
}

struct PackStatus {
  const char* source;
  int64_t size;        // of the source
  int64_t startTick;
  int64_t lastInfo;    // tick of the last ratio and estimate
  char info[80];
};

// The progress of a pack or unpak on the console: the megabytes read in this run, the byte bar
// of the source, and at most every 5 s the output share, the estimated output size and the
// time left.
void showPackFileProgress(PackStatus& status, int64_t bytesIn, int64_t bytesOut) {
  char action[16];
  std::snprintf(action, sizeof action, "%04dm", static_cast<int>(toolRun.zip.packBytesRead / 1000000));
  consoleStatus.setStatusParts(action, status.source, status.size, bytesIn, "bytes");
  int64_t now = getTickMs();
  if (bytesIn > 0 && now - status.lastInfo >= 5000) {
    status.lastInfo = now;
    double share = static_cast<double>(bytesOut) / static_cast<double>(bytesIn);
    char estimate[32];
    std::snprintf(estimate, sizeof estimate, "%1.0f", share * static_cast<double>(status.size) / 1e6);
    double left = static_cast<double>(now - status.startTick) *
                  static_cast<double>(status.size - bytesIn) / static_cast<double>(bytesIn) / 1000.0;
    std::snprintf(status.info, sizeof status.info, "=> %02d%% %sm %ds",
                  static_cast<int>(bytesOut * 100 / bytesIn), estimate, static_cast<int>(left));
  }
  if (status.info[0]) consoleStatus.setInfo("%s", status.info);
}

void putLe16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void putLe32(std::string& out, uint32_t v) {
  putLe16(out, v & 0xFFFF);
  putLe16(out, v >> 16);
}
void putLe64(std::string& out, uint64_t v) {
  putLe32(out, static_cast<uint32_t>(v));
  putLe32(out, static_cast<uint32_t>(v >> 32));
}

// The NTFS times field and the Unix times field of an entry.
std::string timeExtraField(int64_t time, int64_t unixTime) {
  std::string extra;
  uint64_t fileTime = static_cast<uint64_t>(time) * 10000000ull + 116444736000000000ull;
  putLe16(extra, 0x000A);
  putLe16(extra, 32);
  putLe32(extra, 0);
  putLe16(extra, 0x0001);
  putLe16(extra, 24);
  putLe64(extra, fileTime);
  putLe64(extra, fileTime);
  putLe64(extra, fileTime);
  putLe16(extra, 0x000D);
  putLe16(extra, 12);
  putLe32(extra, static_cast<uint32_t>(unixTime));
  putLe32(extra, static_cast<uint32_t>(unixTime));
  putLe16(extra, 0);
  putLe16(extra, 0);
  return extra;
}

void setDosTime(zip_fileinfo& info, int64_t time, const char* name) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm* local = std::localtime(&t);
  if (!local) {
    if (currentToolOptions.verbose) {
      char text[24];
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(time));
      printMessage("cannot store dos time %s for %s\n", text, name);
    }
    return;
  }
  info.tmz_date.tm_sec = local->tm_sec;
  info.tmz_date.tm_min = local->tm_min;
  info.tmz_date.tm_hour = local->tm_hour;
  info.tmz_date.tm_mday = local->tm_mday;
  info.tmz_date.tm_mon = local->tm_mon;
  info.tmz_date.tm_year = local->tm_year + 1900;
}

// The archive form of a name: drive and leading slashes removed, backslashes as slashes.
std::string archiveForm(const std::string& name) {
  std::string out = stripDriveAndSlashes(name.c_str());
  toForwardSlashes(out);
  return out;
}

bool leavesItsFolder(const std::string& entry) {
  if (entry.compare(0, 3, "../") == 0 || entry == "..") return true;
  return entry.find("/../") != std::string::npos ||
         (entry.size() >= 3 && entry.compare(entry.size() - 3, 3, "/..") == 0);
}

// The UTF-8 form of a name of the walk: as it is with UTF-8 names ("-uname"), through the wide
// form with escape names ("-tname"), else from the ANSI code page.
std::string utf8FormOf(const std::string& name) {
  if (name.empty() || currentToolOptions.utf8Names) return name;
  std::wstring text;
  if (currentToolOptions.wideNames) {
    WideName wide;
    wide.fromNarrow(name.c_str());
    const wchar_t* units = wide.wide();
    if (!units) return name;
    text = units;
  } else {
    int n = ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (n <= 0) return name;
    text.assign(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &text[0], n);
  }
  if (text.empty()) return name;
  int wideCount = static_cast<int>(text.size());
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wideCount, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return name;
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wideCount, &out[0], bytes, nullptr, nullptr);
  return out;
}

// The OEM form of a UTF-8 name, empty when it does not fit.
std::string oemFormOf(const std::string& utf8) {
  char oem[512];
  return utf8ToOemName(oem, sizeof oem, utf8.c_str()) == 0 ? std::string(oem) : std::string();
}

// The archive already holds the name in one of its two forms.
bool archiveHolds(const std::string& utf8, const std::string& oem) {
  return toolRun.zip.archive.names.count(utf8) != 0 || (!oem.empty() && toolRun.zip.archive.oemNames.count(oem) != 0);
}

// True when a mask of the "grep" list matches "/" entry "/" and no "!" mask before it excludes it.
bool isExecutableEntry(const std::string& entry) {
  std::string wrapped = "/" + entry + "/";
  int count = folderParams.grepWords.numberOfEntries();
  for (int i = 0; i < count; ++i) {
    const char* mask = folderParams.grepWords.getString(i);
    if (!mask || !mask[0]) continue;
    bool exclude = mask[0] == '!';
    if (exclude && !mask[1]) continue;
    if (matchstr(wrapped.c_str(), exclude ? mask + 1 : mask, 0, nullptr, nullptr)) return !exclude;
  }
  return false;
}

// The stored form of an entry name (UTF-8, slashes). 0; 9 when its OEM form is too long.
int storedNameOf(const std::string& utf8, bool folder, int depth, StoredName* out) {
  const std::string& entry = utf8;
  char oem[512];
  if (utf8ToOemName(oem, sizeof oem, utf8.c_str()) != 0)
    return printError("name too long for zip: %s\n", entry.c_str()) + 9;
  out->name = oem;
  out->flagBase = 0;
  out->unicodeField.clear();
  out->executable = !folder && isExecutableEntry(utf8);
  if (utf8 != oem) {
    ++toolRun.zip.archive.unicodeNames;
    if (toolRun.settings.zipUtf8Names) {
      out->name = utf8;
      out->flagBase = 0x0800;
    } else {
      putLe16(out->unicodeField, 0x7075);
      putLe16(out->unicodeField, static_cast<unsigned>(utf8.size() + 5));
      out->unicodeField += static_cast<char>(1);
      putLe32(out->unicodeField, crc32Update(oem, static_cast<int64_t>(std::strlen(oem)), 0));
      out->unicodeField += utf8;
    }
  }
  if (currentToolOptions.debug) {
    printMessage("%.*s=> OutNamePri: %s\n", traceIndent(depth), kTraceIndent, out->name.c_str());
    if (!out->unicodeField.empty())
      printMessage("%.*s=> OutNameExt: %s\n", traceIndent(depth), kTraceIndent, utf8.c_str());
  }
  return 0;
}

// The file time shifted by an hour when its daylight-saving state differs from that of now
// (bit of the time-adjust setting). 0; 9 when the current local time is unknown.
int adjustedTime(int64_t time, int bit, int64_t* out) {
  *out = time;
  if (!(toolRun.settings.zipTimeAdjust & bit)) return 0;
  std::time_t now = std::time(nullptr);
  std::tm* nowLocal = std::localtime(&now);
  if (!nowLocal) return printError("cannot get time\n") + 9;
  bool nowDst = nowLocal->tm_isdst > 0;
  std::time_t t = static_cast<std::time_t>(time);
  std::tm* fileLocal = std::localtime(&t);
  if (!fileLocal) return 0;
  bool fileDst = fileLocal->tm_isdst > 0;
  if (!fileDst && nowDst && time >= 3600) {
    *out = time - 3600;
    if (currentToolOptions.debug) printMessage("adjust time -1h : %lld\n", static_cast<long long>(time));
  } else if (fileDst && !nowDst) {
    *out = time + 3600;
    if (currentToolOptions.debug) printMessage("adjust time +1h : %lld\n", static_cast<long long>(time));
  }
  return 0;
}

// Opens, writes and closes one entry. 0, 9, 19, 20 or 21.
int writeEntry(const std::string& entry, int64_t time, bool folder, FILE* data, int64_t size, int depth) {
  StoredName stored;
  if (storedNameOf(entry, folder, depth, &stored) != 0) return 9;
  int64_t dosTime = time, unixTime = time, ntfsTime = time;
  if (adjustedTime(time, 1, &dosTime) != 0 || adjustedTime(time, 2, &unixTime) != 0 ||
      adjustedTime(time, 4, &ntfsTime) != 0)
    return 9;
  zip_fileinfo info = {};
  setDosTime(info, dosTime, entry.c_str());
  info.external_fa = folder ? 0x10 : 0x20;
  unsigned long versionMadeBy = 0x14;
  if (stored.executable) {
    info.external_fa |= 0x00400000ul;  // owner execute, in the Unix half of the attributes
    versionMadeBy |= 3ul << 8;         // made by Unix, so that readers take those bits
  }
  std::string extra = timeExtraField(ntfsTime, unixTime) + stored.unicodeField;
  int zip64 = size >= 2000000000LL || toolRun.settings.zipForce64 ? 1 : 0;
  // Maximum compression asks for method 12, which zipOpenNewEntry refuses: such an entry fails.
  // Folder entries hold no data and are always stored: with method 12 even they would fail, and
  // an archive under -maxcomp would not get its folders either.
  const bool best = toolRun.settings.zipMaxCompression;
  int rc = zipOpenNewEntry(toolRun.zip.archive.handle, stored.name.c_str(), &info, extra.data(),
                           static_cast<unsigned>(extra.size()), extra.data(),
                           static_cast<unsigned>(extra.size()), nullptr,
                           folder ? 0 : best ? 12 : Z_DEFLATED, best ? 9 : Z_DEFAULT_COMPRESSION, 0,
                           -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy,
                           stored.flagBase, zip64);
  if (rc != ZIP_OK) {
    printError("cannot init compression (%d): %s\n", rc, entry.c_str());
    return 19;
  }
  toolRun.zip.archive.entryBytes = 0;
  toolRun.zip.archive.seekSinceEntry = false;
  toolRun.zip.archive.zip64Entries.push_back(zip64 != 0);
  if (data) {
    std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlock]);
    if (!block) {
      zipCloseFileInZip(toolRun.zip.archive.handle);
      printError("outofmem\n");
      return 19;
    }
    int64_t startTick = getTickMs(), lastInfo = 0, read = 0;
    const int64_t writtenBefore = toolRun.zip.archive.bytesWritten;
    for (;;) {
      size_t got = std::fread(block.get(), 1, kCopyBlock, data);
      if (got == 0 && std::ferror(data)) {
        // An entry cut short by a read error is no copy of the file.
        zipCloseFileInZip(toolRun.zip.archive.handle);
        printError("cannot read: %s\n", entry.c_str());
        return 9;
      }
      if (got == 0) break;
      read += static_cast<int64_t>(got);
      showPackProgress(entry, size, read, toolRun.zip.archive.bytesWritten - writtenBefore, startTick, &lastInfo);
      if (zipWriteInFileInZip(toolRun.zip.archive.handle, block.get(), static_cast<unsigned>(got)) != ZIP_OK) {
        zipCloseFileInZip(toolRun.zip.archive.handle);
        printError("cannot write to zip: %s\n", entry.c_str());
        return 20;
      }
      if (userInterrupted(false, true)) {
        zipCloseFileInZip(toolRun.zip.archive.handle);
        return 19;
      }
    }
  }
  if (zipCloseFileInZip(toolRun.zip.archive.handle) != ZIP_OK) {
    printError("cannot close zip entry: %s\n", entry.c_str());
    return 21;
  }
  if (data) consoleStatus.setStatus("", "", "", 1);
  return 0;
}

// The marks of an entry's listing line.
int listFlagsOf(const std::string& entry, bool folder) {
  int flags = folder ? 72 : 8;
  if (!folder && isExecutableEntry(entry)) flags |= ziplist::kExecutable;
  if (toolRun.settings.zipUtf8Names) {
    char oem[512];
    if (utf8ToOemName(oem, sizeof oem, entry.c_str()) == 0 && entry != oem) flags |= ziplist::kUtf8Flag;
  }
  return flags;
}

}  // namespace

int zipOpenNewEntry(zipFile archive, const char* name, const zip_fileinfo* info,
                    const void* localExtra, unsigned localExtraSize, const void* centralExtra,
                    unsigned centralExtraSize, const char* comment, int method, int level, int raw,
                    int windowBits, int memoryLevel, int strategy, const char* password,
                    unsigned long crcForCrypting, unsigned long versionMadeBy,
                    unsigned long flagBase, int zip64) {
  if (password || (method != 0 && method != Z_DEFLATED)) return ZIP_PARAMERROR;
  return zipOpenNewFileInZip4_64(archive, name, info, localExtra, localExtraSize, centralExtra,
                                 centralExtraSize, comment, method, level, raw, windowBits,
                                 memoryLevel, strategy, password, crcForCrypting, versionMadeBy,
                                 flagBase, zip64);
}

int zipEntryCompressedTotal(zipFile archive, int64_t* count) {
  if (!count) return 9;
  *count = archive && archive == toolRun.zip.archive.handle ? toolRun.zip.archive.entryBytes : 0;
  return 0;
}

int openZipArchive(const char* path) {
  if (toolRun.zip.archive.handle) return 0;
  toolRun.zip.archive = ZipArchiveState();
  toolRun.zip.bySize.reset();
  toolRun.zip.byTime.reset();
  if (!writesFiles()) return 0;  // a listing writes nothing
  toolRun.zip.archive.path = path;
  if (createOutDirTree(path, nullptr, false) != 0) return 9;
  fill_fopen64_filefunc(&toolRun.zip.archive.baseIo);
  zlib_filefunc64_def io = toolRun.zip.archive.baseIo;
  io.zopen64_file = openArchiveFile;
  io.zwrite_file = countingWrite;
  io.zseek64_file = countingSeek;
  toolRun.zip.archive.handle = zipOpen2_64(path, APPEND_STATUS_CREATE, nullptr, &io);
  if (!toolRun.zip.archive.handle) return printError("cannot write zip: %s\n", path) + 9;
  return 0;
}

namespace {
// minizip writes 20 as the version needed to extract into every central header, also for
// entries with the 64-bit extensions, whose local header says 45: the closed archive's central
// headers of those entries are set to 45. 0; 9 when the archive cannot be read back (reported).
int markZip64CentralHeaders(const std::string& path, const std::vector<bool>& zip64) {
  bool any = false;
  for (bool z : zip64) any = any || z;
  if (!any) return 0;
  FILE* f = openFileByName(path.c_str(), "r+b");
  if (!f) return printError("cannot update zip: %s\n", path.c_str()) + 9;
  auto fail = [&]() {
    std::fclose(f);
    return printError("cannot update zip directory: %s\n", path.c_str()) + 9;
  };
  auto readAt = [&](int64_t at, unsigned char* to, size_t n) {
    return _fseeki64(f, at, SEEK_SET) == 0 && std::fread(to, 1, n, f) == n;
  };
  auto le = [](const unsigned char* b, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  };
  if (_fseeki64(f, 0, SEEK_END) != 0) return fail();
  const int64_t size = _ftelli64(f);
  // The end record without a comment is the last 22 bytes (the writer adds none).
  unsigned char end[22];
  if (size < 22 || !readAt(size - 22, end, sizeof end) || le(end, 4) != 0x06054b50) return fail();
  uint64_t directory = le(end + 16, 4);
  if (directory == 0xFFFFFFFFull) {
    unsigned char locator[20], end64[56];
    if (size < 42 || !readAt(size - 42, locator, sizeof locator) || le(locator, 4) != 0x07064b50) return fail();
    if (!readAt(static_cast<int64_t>(le(locator + 8, 8)), end64, sizeof end64) || le(end64, 4) != 0x06064b50)
      return fail();
    directory = le(end64 + 48, 8);
  }
  int64_t at = static_cast<int64_t>(directory);
  for (bool z : zip64) {
    unsigned char header[46];
    if (!readAt(at, header, sizeof header) || le(header, 4) != 0x02014b50) return fail();
    if (z) {
      const unsigned char version[2] = {45, 0};
      if (_fseeki64(f, at + 6, SEEK_SET) != 0 || std::fwrite(version, 1, 2, f) != 2) return fail();
    }
    at += 46 + static_cast<int64_t>(le(header + 28, 2) + le(header + 30, 2) + le(header + 32, 2));
  }
  if (std::fclose(f) != 0) return printError("cannot update zip: %s\n", path.c_str()) + 9;
  return 0;
}
}  // namespace

int closeZipArchive() {
  if (!toolRun.zip.archive.handle) return 0;
  int rc = zipClose(toolRun.zip.archive.handle, nullptr);
  toolRun.zip.archive.handle = nullptr;
  if (rc != ZIP_OK) {
    // An archive without its directory is no archive: what the command made goes again (it
    // created the archive afresh, so nothing else is lost).
    Coi archive(toolRun.zip.archive.path.c_str());
    (void)archive.remove();
    return printError("cannot close zip (%d)\n", rc) + 9;
  }
  return markZip64CentralHeaders(toolRun.zip.archive.path, toolRun.zip.archive.zip64Entries);
}

int utf8ToOemName(char* destination, int capacity, const char* utf8) {
  if (!destination || capacity <= 0) return 9;
  int w = 0;
  auto put = [&](const char* text, int n) {
    if (w + n >= capacity) return false;
    std::memcpy(destination + w, text, static_cast<size_t>(n));
    w += n;
    return true;
  };
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
  while (*p) {
    uint32_t code = *p;
    int length = 1;
    if (code >= 0xF0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80) {
      code = ((code & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      length = 4;
    } else if (code >= 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      code = ((code & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      length = 3;
    } else if (code >= 0xC0 && (p[1] & 0xC0) == 0x80) {
      code = ((code & 0x1F) << 6) | (p[1] & 0x3Fu);
      length = 2;
    }
    // A byte that begins no valid sequence stands for itself (as Latin-1).
    p += length;
    if (code < 0x80) {
      char c = static_cast<char>(code);
      if (!put(&c, 1)) return 9;
      continue;
    }
    char oem[4];
    BOOL usedDefault = FALSE;
    wchar_t wide = static_cast<wchar_t>(code);
    int n = code <= 0xFFFF ? ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, &wide, 1, oem,
                                                    sizeof oem, nullptr, &usedDefault)
                           : 0;
    if (n == 1 && !usedDefault) {
      if (!put(oem, 1)) return 9;
      continue;
    }
    char escape[16];
    int e = std::snprintf(escape, sizeof escape, "#U%04x", static_cast<unsigned>(code));
    if (!put(escape, e)) return 9;
  }
  destination[w] = 0;
  return 0;
}

bool isSlash(char c) { return c == '\\' || c == '/'; }

const char* stripDriveAndSlashes(const char* path) {
  if (!path) return "";
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') path += 2;
  while (isSlash(*path)) ++path;
  return path;
}

void toForwardSlashes(std::string& text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
}

int setFileTimeFromDos(const char* name, uint16_t dosDate, uint16_t dosTime) {
  HANDLE file = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return printError("cannot change time: %s\n", name) + 9;
  FILETIME creation, access, local, modification;
  bool ok = ::GetFileTime(file, &creation, &access, nullptr) &&
            ::DosDateTimeToFileTime(dosDate, dosTime, &local) &&
            ::LocalFileTimeToFileTime(&local, &modification) &&
            ::SetFileTime(file, &creation, &access, &modification);
  ok = ::CloseHandle(file) && ok;
  if (!ok) return printError("cannot change time: %s\n", name) + 9;
  return 0;
}

int64_t fileSize64(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {
// The folder part of a name (before its last backslash or slash), empty when it has none.
std::string folderPartOf(const std::string& name) {
  size_t cut = name.size();
  while (cut > 0 && !isSlash(name[cut - 1])) --cut;
  return cut == 0 ? std::string() : name.substr(0, cut - 1);
}

bool isBareDrive(const std::string& folder) {
  return folder.size() == 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':';
}

int zipEntry(const std::string& name, Coi* disk, int64_t fallbackTime, int kind, int depth,
             bool rendered);

// Adds the folder (UTF-8, with the file or folder it stands on disk when there is one) as a
// folder entry, as if zipto had been called for it: its traces one step deeper, inside those of
// the entry that needed it.
int addFolderEntry(const std::string& folder, Coi* disk, int64_t fallbackTime, int depth,
                   bool rendered) {
  if (currentToolOptions.debug) printMessage("----- execZipFile -----\n");
  if (rendered || !disk) return zipEntry(folder, nullptr, fallbackTime, 1, depth, rendered);
  // The name is a tail of the disk name (the root-relative name) or the disk name itself: the
  // folder on disk is the disk name's own folder part.
  std::string path = disk->name();
  while (path.size() > 1 && isSlash(path.back())) path.pop_back();
  Coi onDisk(folderPartOf(path).c_str(), disk->root(true));
  return zipEntry(folder, &onDisk, fallbackTime, 1, depth, false);
}

// The parent step of an entry of kind 0 (file) or 1 (folder): the folder it lies in is added
// first when the archive does not hold it yet; a folder entry's own parent is added first,
// recursively. 0 or the result of adding a folder.
int addParentFolders(const std::string& name, Coi* disk, int64_t time, int kind, int depth,
                     bool rendered) {
  const bool debug = currentToolOptions.debug != 0;
  const int indent = traceIndent(depth);
  std::string folder = name;
  if (kind == 0) {
    folder = folderPartOf(name);
  } else {
    while (!folder.empty() && isSlash(folder.back())) folder.pop_back();
  }
  if (folder.empty() || isBareDrive(folder)) return 0;
  const std::string relUtf = archiveForm(folder) + "/";
  const std::string relOem = oemFormOf(relUtf);
  if (debug) {
    printMessage("%.*sAbsPathUTF: %s\n", indent, kTraceIndent, folder.c_str());
    printMessage("%.*s  RelPathUTF: %s\n", indent, kTraceIndent, relUtf.c_str());
    printMessage("%.*s  RelPathOEM: %s\n", indent, kTraceIndent, relOem.c_str());
  }
  if (archiveHolds(relUtf, relOem)) return 0;
  if (kind == 0) {
    if (toolRun.zip.archive.folders.count(relUtf)) return 0;
    return addFolderEntry(folder, disk, time, depth + 1, rendered);
  }
  const std::string parent = folderPartOf(folder);
  if (parent.empty() || isBareDrive(parent)) return 0;
  const std::string parUtf = archiveForm(parent) + "/";
  const std::string parOem = oemFormOf(parUtf);
  if (debug) {
    printMessage("%.*s  ParPathUTF: %s\n", indent, kTraceIndent, parUtf.c_str());
    printMessage("%.*s  ParPathOEM: %s\n", indent, kTraceIndent, parOem.c_str());
  }
  if (archiveHolds(parUtf, parOem) || toolRun.zip.archive.folders.count(parUtf)) return 0;
  return addFolderEntry(parent, disk, time, depth + 1, rendered);
}

// Steps of zipto after the name: the parents, the entry name, then the listing line or the
// entry written. name is UTF-8; disk is the file or folder the entry is made from, none for a
// folder that only a "-tofile" name implies (it takes the time of the entry that needed it);
// rendered tells that the name came from the "-tofile" mask.
int zipEntry(const std::string& name, Coi* disk, int64_t fallbackTime, int kind, int depth,
             bool rendered) {
  const ToolOptions& o = currentToolOptions;
  const CommandSettings& s = toolRun.settings;
  const int indent = traceIndent(depth);
  if (o.debug) printMessage("%.*sAbsNameUTF: %s\n", indent, kTraceIndent, name.c_str());
  std::string entry = archiveForm(name);
  if (kind >= 1 && !entry.empty() && entry.back() != '/') entry += '/';
  // A name that leaves its folder is refused before any parent of it is added.
  if (leavesItsFolder(entry) || name.compare(0, 3, "..\\") == 0) {
    printError("forbidden path start: %s\n", name.c_str());
    printNote("cd to folder before zipping.\n");
    return 9;
  }
  if (entry.empty()) return 0;
  int64_t time = disk ? disk->getTime() : -1;
  if (time < 0) time = fallbackTime;
  if (kind <= 1 && !s.zipListOnly) {
    int rc = addParentFolders(name, disk, time, kind, depth, rendered);
    if (rc != 0) return rc;
  }
  const std::string oem = oemFormOf(entry);
  if (o.debug) {
    printMessage("%.*sInZipNmUTF: %s\n", indent, kTraceIndent, entry.c_str());
    if (!oem.empty()) printMessage("%.*sInZipNmOEM: %s\n", indent, kTraceIndent, oem.c_str());
  }
  if (archiveHolds(entry, oem)) {
    if (kind >= 1) return 0;
    ++toolRun.zip.archive.existingRefused;
    return printError("already exists in zip: %s\n", entry.c_str()) + 9;
  }
  if (toolRun.zip.archive.folders.count(entry)) return 0;
  toolRun.zip.archive.names.insert(entry);
  if (!oem.empty()) toolRun.zip.archive.oemNames.insert(oem);
  if (kind >= 1) toolRun.zip.archive.folders.insert(entry);
  int64_t size = kind >= 1 || !disk ? 0 : disk->getSize();
  if (!writesFiles()) {
    if (!s.zipListOnly) printZipListLine("add", entry.c_str(), size, -1, listFlagsOf(entry, kind >= 1));
    toolRun.zip.archive.compressedTotal += size;
    if (kind == 0) {
      if (disk->setInfoText(entry.c_str()) != 0) return 9;
      if (s.zipSortBySize || s.zipSortByTime) {
        if (s.zipSortBySize && toolRun.zip.bySize.addSorted(*disk, 's', false) != 0) return 9;
        if (s.zipSortByTime && toolRun.zip.byTime.addSorted(*disk, 't', false) != 0) return 9;
      }
      ++toolRun.zip.archive.filesAdded;
    }
    return 0;
  }
  FILE* data = nullptr;
  if (kind == 0) {
    data = openFileByName(disk->name(), "rb");
    if (!data) return printError("cannot read: %s\n", disk->name()) + 9;
  }
  int rc = writeEntry(entry, time, kind >= 1, data, size, depth);
  if (data) std::fclose(data);
  if (rc != 0) return rc;
  int flags = listFlagsOf(entry, kind >= 1);
  int64_t compressed = 0;
  (void)zipEntryCompressedTotal(toolRun.zip.archive.handle, &compressed);
  if (kind >= 1) {
    printZipListLine("added", entry.c_str(), 0, -1, flags + 2);
  } else {
    printZipListLine("added", entry.c_str(), size, compressed, flags);
  }
  toolRun.zip.archive.compressedTotal += compressed;
  if (kind == 0) ++toolRun.zip.archive.filesAdded;
  return 0;
}
}  // namespace

int execZipFile(Coi* file, int kind, int depth) {
  const ToolOptions& o = currentToolOptions;
  if (o.debug) printMessage("----- execZipFile -----\n");
  if (!toolRun.zip.archive.handle && writesFiles()) return printError("int. error #218411\n") + 9;
  if (file->isNet()) {
    printError("cannot use for zip: %s\n", file->name());
    printNote("download files before zipping.\n");
    return 9;
  }
  // With the wide-name interface a name that did not convert exactly is another file's name.
  if ((o.wideNames || o.utf8Names) && file->isNameLossy())
    return printError("cannot read unicode filename: %s\n", file->name()) + 9;
  std::string name = o.relNames ? file->rootrelname() : skipDotBackslash(file->name());
  bool rendered = false;
  if (kind == 0 && o.toFile && o.outMask && o.outMask[0]) {
    // "-tofile": the entry name is rendered from the mask for this file. Its folders, not those
    // the file lies in on disk, are the parents the entry gets.
    static char maskText[kRenderedMaskSize];
    int rc = renderCommandMask(maskText, file, o.outMask, nullptr, false);
    if (rc != 0 && rc != maskrender::kNoToken) return printError("invalid -asdir given\n") + 19;
    name = maskText;
    rendered = true;
  }
  // The walk's names are ANSI (or escaped, or UTF-8 with "-uname"): an entry name is UTF-8 from
  // here on, its parents' names too, as they are cut from it.
  if (depth == 0) name = utf8FormOf(name);
  return zipEntry(name, file, -1, kind, depth, rendered);
}

int PackStream::init() {
  stream_ = z_stream();
  open_ = true;
  lastMessage[0] = '\0';
  if (compress) {
    return deflateInit2(&stream_, fast ? 1 : Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8,
                        Z_DEFAULT_STRATEGY);
  }
  return inflateInit2(&stream_, 31);
}

int PackStream::step(bool finish, bool* outputFull) {
  unsigned room = outputRoom;
  stream_.next_out = output;
  stream_.avail_out = room;
  stream_.next_in = const_cast<Bytef*>(input);
  stream_.avail_in = inputCount;
  int rc = compress ? deflate(&stream_, finish ? Z_FINISH : Z_PARTIAL_FLUSH)
                    : inflate(&stream_, Z_NO_FLUSH);
  if (rc < 0 && stream_.msg) copyString(lastMessage, stream_.msg, sizeof lastMessage);
  outputRoom = room - stream_.avail_out;
  input = stream_.next_in;
  inputCount = stream_.avail_in;
  *outputFull = stream_.avail_out == 0;
  return rc;
}

int PackStream::end() {
  if (!open_) return Z_OK;
  open_ = false;
  return compress ? deflateEnd(&stream_) : inflateEnd(&stream_);
}

int execPackFile(const char* source, const char* target, bool compress) {
  const ToolOptions& o = currentToolOptions;
  if (o.debug) printMessage("execPackFile  :  %s\n", source);
  if (!writesFiles()) {
    int64_t size = fileSize64(source);
    printMessage("file %03dm %s\n", static_cast<int>(size / 1000000), source);
    if (size > 0) currentToolOptions.totalBytes += size;
    return 0;
  }
  FILE* in = openFileByName(source, "rb");
  if (!in) return printError("cannot read: %s\n", source) + 9;
  SafeRewrite out;
  if (createOutDirTree(target, nullptr, false) != 0 || out.open(target, false) != 0) {
    std::fclose(in);
    return printError("cannot write output file: %s\n", target) + 9;
  }
  std::unique_ptr<unsigned char[]> inBuffer(new (std::nothrow) unsigned char[kCopyBlock]);
  std::unique_ptr<unsigned char[]> outBuffer(new (std::nothrow) unsigned char[kCopyBlock]);
  if (!inBuffer || !outBuffer) {
    std::fclose(in);
    return printError("outofmem\n") + 9;
  }
  PackStream stream;
  stream.compress = compress;
  stream.fast = toolRun.settings.packFast;
  int64_t startTick = getTickMs();
  int rc = stream.init();
  int64_t bytesIn = 0, bytesOut = 0;
  const int64_t sourceSize = fileSize64(source);
  PackStatus status{source, sourceSize, startTick, startTick, ""};
  bool finish = false, full = false, ended = false;
  while (rc == Z_OK && !ended) {
    if (userInterrupted(false, true)) {
      rc = 2;  // stopped: no part of the output is kept
      break;
    }
    if (!full) {
      if (stream.inputCount == 0 && !finish) {
        size_t got = std::fread(inBuffer.get(), 1, kCopyBlock, in);
        bytesIn += static_cast<int64_t>(got);
        toolRun.zip.packBytesRead += static_cast<int64_t>(got);
        if (got < static_cast<size_t>(kCopyBlock)) finish = true;
        stream.input = inBuffer.get();
        stream.inputCount = static_cast<unsigned>(got);
        showPackFileProgress(status, bytesIn, bytesOut);
      }
    }
    stream.output = outBuffer.get();
    stream.outputRoom = kCopyBlock;
    int step = stream.step(finish, &full);
    if (step != Z_OK && step != Z_STREAM_END && step != Z_BUF_ERROR) {
      rc = step;
      printError("extract error %d %s\n", step, stream.lastMessage);
      break;
    }
    if (stream.outputRoom > 0 && !out.write(outBuffer.get(), stream.outputRoom)) {
      rc = 9;
      printError("cannot fully write, disk full\n");
      break;
    }
    bytesOut += stream.outputRoom;
    if (step == Z_STREAM_END) ended = true;
    if (!compress && finish && stream.inputCount == 0 && !full && !ended) {
      // The input ended inside the gzip stream: the result would be incomplete.
      rc = Z_DATA_ERROR;
      printError("extract error %d: truncated input %s\n", rc, source);
      break;
    }
    if (compress && step == Z_BUF_ERROR && finish && !full) break;
  }
  stream.end();
  std::fclose(in);
  if (rc != Z_OK) {
    out.abandon();
    return rc;
  }
  if (out.commit() != 0) return printError("cannot write output file: %s\n", target) + 9;
  currentToolOptions.totalBytes += bytesOut;
  printMessage("%s %d/%d mb in %03d ms (%lld/%lld)\n", compress ? "packed" : "unpked",
               static_cast<int>(bytesIn / 1000000), static_cast<int>(bytesOut / 1000000),
               static_cast<int>(getTickMs() - startTick), static_cast<long long>(bytesIn),
               static_cast<long long>(bytesOut));
  return 0;
}

int partSuffixDigits(const char* name) {
  const char* dot = std::strstr(name, ".part");
  const char* last = nullptr;
  while (dot) {
    last = dot;
    dot = std::strstr(dot + 1, ".part");
  }
  if (!last || !last[5]) return 0;
  for (const char* p = last + 5; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
      printError("non-digit character '%c' is not allowed\n", *p);
      return 0;
    }
  }
  return static_cast<int>(std::strlen(last + 5));
}

int execJoinFiles(const char* firstPart, const char* outputName, bool test,
                  const char* expectedMd5) {
  const ToolOptions& o = currentToolOptions;
  int digits = partSuffixDigits(firstPart);
  if (digits == 0) {
    return printError("expecting input filename ending like .part1, .part001 etc.\n") + 9;
  }
  std::string first = firstPart;
  std::string base = first.substr(0, first.size() - digits - 5);
  if (std::atoi(first.c_str() + first.size() - digits) != 1) {
    return printError("joining must start with part 1: %s\n", firstPart) + 9;
  }
  if (fileSize64(firstPart) < 0) return printError("first input file not found: %s\n", firstPart) + 9;
  std::string output = outputName && *outputName ? outputName : base;
  auto partName = [&](int number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part%0*d", digits, number);
    return base + suffix;
  };
  // The parts must follow without a gap: a later part after a missing one is refused.
  int parts = 0;
  while (fileSize64(partName(parts + 1).c_str()) >= 0) ++parts;
  for (int gap = parts + 2; gap <= parts + 10; ++gap) {
    if (fileSize64(partName(gap).c_str()) >= 0) {
      return printError("part missing before %s: %s\n", partName(gap).c_str(),
                        partName(parts + 1).c_str()) + 9;
    }
  }
  SafeRewrite out;
  if (!test) {
    if (fileSize64(output.c_str()) >= 0 && !o.force && !o.yes) {
      int answer = 0;
      while (answer != 'y' && answer != 'n') {
        printMessage("%s output file exists, overwrite? (y/n) ", output.c_str());
        answer = readAnswerChar();
        if (answer < 0) answer = 'n';
      }
      if (answer == 'n') return 5;
    }
    if (out.open(output.c_str(), false) != 0) {
      return printError("cannot write output file: %s\n", output.c_str()) + 9;
    }
  }
  constexpr size_t kBlock = 1000000;
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
  if (!block) return printError("out of memory, cannot allocate working buffer.\n") + 9;
  ZMTMD5 digest;
  int64_t total = 0;
  bool verify = expectedMd5 && *expectedMd5;
  for (int number = 1; number <= parts; ++number) {
    std::string name = partName(number);
    if (o.debug) printMessage("open.read: %s\n", name.c_str());
    FILE* in = openFileByName(name.c_str(), "rb");
    if (!in) return printError("cannot read: %s\n", name.c_str()) + 9;
    for (;;) {
      char done[32];
      std::snprintf(done, sizeof done, "%lld", static_cast<long long>(total / 1000000));
      char info[64];
      if (verify) {
        std::snprintf(info, sizeof info, "%s mb [Esc to skip]", done);
        consoleStatus.setStatus("verfy", name.c_str(), info, 0);
        if (userInterrupted(true, true)) {
          // Escape skips the verify, not the join: ending here would leave a cut output file
          // that looks complete. Only a test run, which writes nothing, ends at once.
          printMessage("verify skipped.\n");
          verify = false;
          if (test) {
            // Testing reads the parts for the digest alone: nothing is left to do.
            std::fclose(in);
            return 0;
          }
        }
      } else {
        std::snprintf(info, sizeof info, "%s mb", done);
        consoleStatus.setStatus("read ", name.c_str(), info, 0);
      }
      size_t got = std::fread(block.get(), 1, kBlock, in);
      if (o.debug) printMessage("read.blck: %d maxbuf=%d\n", static_cast<int>(got), static_cast<int>(kBlock));
      if (got == 0 && std::ferror(in)) {
        // A part cut short by a read error would give a join that is shorter than the original.
        std::fclose(in);
        out.abandon();
        return printError("cannot read: %s\n", name.c_str()) + 9;
      }
      if (got == 0) break;
      if (!test) {
        if (o.debug) printMessage("writ.blck: %d\n", static_cast<int>(got));
        if (!out.write(block.get(), got)) {
          std::fclose(in);
          out.abandon();
          return printError("failed to write %s   \n", output.c_str()) + 9;
        }
      }
      digest.update(block.get(), static_cast<int64_t>(got));
      total += static_cast<int64_t>(got);
    }
    std::fclose(in);
    if (o.debug) printMessage("clos.read: %s totalDone=%d\n", name.c_str(), static_cast<int>(total));
  }
  consoleStatus.setStatus("", "", "", 1);
  char hex[33];
  const unsigned char* d = digest.digest();
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
  if (verify && !equalsNocase(hex, expectedMd5)) {
    out.abandon();
    printMessage("md5 = %s   [verify] \n", hex);
    return printError("checksum mismatch - re-read of output files failed.\n") + 9;
  }
  if (!test && out.commit() != 0) {
    return printError("cannot write output file: %s\n", output.c_str()) + 9;
  }
  if (test) {
    printMessage("tested join of %d files, %lld total bytes.\n", parts, static_cast<long long>(total));
  } else {
    printMessage("%s created from %d files, %lld total bytes.\n", output.c_str(), parts,
                 static_cast<long long>(total));
  }
  printMessage("md5 = %s   %s%s\n", hex, verify ? "[verify] " : "", verify ? "- OK" : "");
  return 0;
}

std::string escapeForPage(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\\': out += "&#92;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "&#%d;", c);
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

int writeImagePage(int kind, bool fullWidth, const char* names, const char* outputPath) {
  std::string folder = outputPath;
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  size_t cut = folder.rfind('/');
  folder = cut == std::string::npos ? "" : folder.substr(0, cut + 1);
  std::string list;
  std::string page;
  const char* p = names;
  std::string body;
  while (*p) {
    const char* end = std::strchr(p, '\n');
    std::string name = end ? std::string(p, end - p) : std::string(p);
    p = end ? end + 1 : p + std::strlen(p);
    while (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty()) continue;
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    if (!folder.empty() && name.compare(0, folder.size(), folder) == 0) name.erase(0, folder.size());
    std::string safe = escapeForPage(name);
    if (kind == 1) {
      list += "   \"" + safe + "\",\n";
    } else {
      body += "<img src=\"" + safe + (fullWidth ? "\" width=\"100%\"><p/>\n" : "\"><p/>\n");
    }
  }
  if (kind == 1) {
    const char* size = fullWidth ? "width" : "height";
    page = "<html><head><title>image reader</title><script>\nvar images = [\n" + list +
           "];\nvar current = 0;\n"
           "function decode(t) { var e = document.createElement('textarea'); e.innerHTML = t; return e.value; }\n"
           "function show() { var i = document.getElementById('pic'); i.src = decode(images[current]);"
           " document.title = decode(images[current]); }\n"
           "function step(event) { var i = document.getElementById('pic');"
           " if (event.offsetX < i.width / 2) current = (current + images.length - 1) % images.length;"
           " else current = (current + 1) % images.length; show(); }\n"
           "</script></head><body onload=\"show()\"><img id=\"pic\" style=\"" + std::string(size) +
           ":94%\" onclick=\"step(event)\"></body></html>\n";
  } else {
    page = "<html><body>\n" + body + "</body></html>\n";
  }
  FILE* out = std::fopen(outputPath, "wb");
  if (!out) return printError("cannot write: %s\n", outputPath) + 9;
  bool ok = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) return printError("cannot write: %s\n", outputPath) + 9;
  return 0;
}
