// base/FileHelpers.cpp - the engine's plain file operations.
#include "base/FileHelpers.h"

#include <direct.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "FileCalls.h"
#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/LongPath.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/KeyMap.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "base/WideName.h"

// Carries the engine's file work: loading and saving whole files, making folder trees, testing
// path forms and tracking the file being written. Loaders return zero-padded malloc blocks that
// the caller frees. The three tree functions differ only in the mode they pass to one walker,
// which makes each missing folder from the top down; one mode also records new folders in this
// table until it is emptied. Files opened for writing go through a registry with room for one, and
// the console break handler uses it to delete a half-written file before ending the process.
StringTable createdDirs;

namespace {
constexpr int64_t kLoadRoom = 14;  // bytes behind a loaded file's data, all zero
constexpr int kPathMax = 4095;     // characters of a path whose folders are created

// Reads the whole file of the known size; reports as loadFile does, each message only when its
// flag allows it.
char* loadWhole(const char* path, int64_t size, bool reportOpen, bool reportRead) {
  // The extra room is zeroed after reading, so text can be used as a C string; an empty file still
  // yields a valid block of zeros rather than null.
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(size + kLoadRoom)));
  if (!data) {
    printError("out of memory: %s\n", path);
    return nullptr;
  }
  FILE* file = openFileByName(path, "rb");
  if (!file) {
    if (reportOpen) warnFileName(path, "cannot read: %s\n", path);
    std::free(data);
    return nullptr;
  }
  int64_t got = 0;
  while (got < size) {
    size_t n = std::fread(data + got, 1, static_cast<size_t>(size - got), file);
    if (n == 0) break;
    got += static_cast<int64_t>(n);
  }
  std::fclose(file);
  // The size was taken before the file was opened. If the file has shrunk since, the load fails;
  // if it has grown, only the first size bytes are returned.
  if (got != size) {
    if (reportRead) warnFileName(path, "cannot read: %s (%" PRId64 " %" PRId64 ")\n", path, got, size);
    std::free(data);
    return nullptr;
  }
  std::memset(data + size, 0, static_cast<size_t>(kLoadRoom));
  return data;
}

bool isBackslashOnly(const char* path) {
  // An empty text counts too, so the tree maker does not try to make a folder without a name.
  if (!path[0]) return true;
  for (const char* p = path; *p; ++p)
    if (*p != '\\') return false;
  return true;
}

// Two backslashes, a server, one backslash, a share and at most one trailing backslash.
bool isUncShareRoot(const char* path) {
  if (path[0] != '\\' || path[1] != '\\' || !path[2] || path[2] == '\\') return false;
  const char* share = std::strchr(path + 2, '\\');
  if (!share || !share[1] || share[1] == '\\') return false;
  const char* end = std::strchr(share + 1, '\\');
  // True for "\\srv\share" and "\\srv\share\", false for "\\srv\share\dir".
  return !end || end[1] == '\0';
}

enum class TreeMode {
  kOutput,      // createOutDirTree
  kOutputWide,  // createOutDirTreeW
  kRecorded,    // createDirTree: recorded in createdDirs
};

bool isExistingDir(const char* path, TreeMode mode) {
  if (mode != TreeMode::kOutputWide) return isDir(path);
  std::wstring wide;
  return wideFormByMode(path, &wide) && isDirW(wide.c_str());
}

// Makes one folder of the tree unless it needs none.
int ensureFolder(const char* path, bool whole, KeyMap* created, TreeMode mode) {
  if (isBackslashOnly(path)) return 0;
  // A bare drive such as "C:" turns up as the first part of a full path and cannot be made.
  if (std::strlen(path) == 2 && path[1] == ':') return 0;
  if (isUncServerName(path) || isUncShareRoot(path)) return 0;
  if (isExistingDir(path, mode)) return 0;
  if (currentToolOptions.verbose >= 1) {
    // The number in the trace tells the case: 1 and 2 for recorded trees, 3 and 4 for output
    // trees, the even one for the whole path and the odd one for a folder above it.
    const char* trace = mode == TreeMode::kRecorded ? (whole ? "mkdir.2: %s\n" : "mkdir.1: %s\n")
                                                    : (whole ? "mkdir.4: %s\n" : "mkdir.3: %s\n");
    printMessage(trace, path);
  }
  int rc = 0;
  std::wstring wide;
  // Only this mode makes folders by wide name; for the other two the true given to makeDir forces
  // the 8-bit call even when wide names are on.
  if (mode == TreeMode::kOutputWide)
    rc = wideFormByMode(path, &wide) ? _wmkdir(wide.c_str()) : -1;
  else
    rc = makeDir(path, true);
  // Another process may have made it in the meantime.
  if (rc != 0 && !isExistingDir(path, mode)) {
    printError("cannot create dir: %s\n", path);
    if (mode == TreeMode::kOutputWide)
      printNote("... trying wmkdir: %s\n",
                dataAsTrace(wide.c_str(), static_cast<int>(wide.size() * sizeof(wchar_t))));
    return 9;
  }
  // Reached only for a folder that was missing at the first test, so neither the map nor the table
  // receives folders that were there before.
  if (created) (void)created->put(path, nullptr);
  if (mode == TreeMode::kRecorded) {
    (void)createdDirs.addEntry(path);
  }
  return 0;
}

int makeTree(const char* path, KeyMap* created, bool pathIsFolder, TreeMode mode) {
  if (currentToolOptions.debug) printMessage("createOutDirTree for: %s\n", path);
  if (std::strlen(path) > static_cast<size_t>(kPathMax))
    return printError("cannot create dir, path too long: %.200s...\n", path) + 9;
  char work[kPathMax + 1];
  copyString(work, path, sizeof work);
  if (!pathIsFolder) {
    char* cut = std::strrchr(work, '\\');
    // Without a backslash the path is a plain file name in the current folder, and no folder has
    // to be made.
    if (!cut) return 0;
    *cut = '\0';
  }
  int length = static_cast<int>(std::strlen(work));
  // Ends the text at each backslash in turn and once at its full length. "C:\out\x" gives "C:",
  // "C:\out" and "C:\out\x"; "\\srv\share\a" gives "\", "\\srv" and "\\srv\share", which
  // ensureFolder skips, and then the whole path. Starting at 1 keeps a leading backslash from
  // producing an empty name.
  for (int i = 1; i <= length; ++i) {
    if (i < length && work[i] != '\\') continue;
    char saved = work[i];
    work[i] = '\0';
    int rc = ensureFolder(work, i == length, created, mode);
    // Put back before the result is tested, since the next round needs the longer path.
    work[i] = saved;
    if (rc != 0) return rc;
  }
  return 0;
}

// The one file open for writing.
struct WriteRegistry {
  FILE* file = nullptr;     // registered handle, or none
  char name[4096] = {};     // its name
  bool exitOnBreak = true;  // the console break ends the process
};
WriteRegistry writeRegistry;
}  // namespace

char* loadFile(const char* path, bool quiet) {
  int64_t size = getFileSize(path);
  if (size < 0) {
    if (!quiet) printError("file not found: %s", path);
    return nullptr;
  }
  return loadWhole(path, size, !quiet, !quiet);
}

char* loadFileData(const char* path, int64_t* size) {
  if (size) *size = 0;
  int64_t length = getFileSize(path);
  // Unlike in loadFile, a missing file is not reported here; a file that has a size but cannot be
  // opened or fully read is.
  if (length < 0) return nullptr;
  char* data = loadWhole(path, length, true, true);
  if (data && size) *size = length;
  return data;
}

char* loadStdinData(int64_t* size) {
  constexpr size_t kBlock = 1000000;
  if (size) *size = 0;
  std::string all;
  char* block = static_cast<char*>(std::malloc(kBlock));
  if (!block) {
    printError("out of memory");
    return nullptr;
  }
  try {
    size_t n;
    while ((n = std::fread(block, 1, kBlock, stdin)) > 0) all.append(block, n);
  } catch (...) {
    std::free(block);
    printError("out of memory");
    return nullptr;
  }
  std::free(block);
  // The extra 100 bytes are zeroed below, so empty input still gives a valid block with size 0.
  // The caller frees it.
  char* data = static_cast<char*>(std::malloc(all.size() + 100));
  if (!data) {
    printError("out of memory");
    return nullptr;
  }
  std::memcpy(data, all.data(), all.size());
  std::memset(data + all.size(), 0, 100);
  if (size) *size = static_cast<int64_t>(all.size());
  return data;
}

int saveFile(const char* path, const void* data, int64_t length, const char* mode) {
  FILE* file = openFileByName(path, mode);
  if (!file) return printError("cannot write: %s\n", path) + 9;
  // A length of zero or less writes nothing, yet the file has been opened and, with mode "wb",
  // made or emptied.
  size_t written = length > 0 ? std::fwrite(data, 1, static_cast<size_t>(length), file) : 0;
  // Buffered data may reach the disk only in fclose, so a full disk can first show here, after
  // fwrite has counted every byte.
  bool closed = std::fclose(file) == 0;
  if (static_cast<int64_t>(written) != (length > 0 ? length : 0) || !closed)
    return printError("cannot fully write (disk full?): %s\n", path) + 10;
  return 0;
}

int myfseek(FILE* file, int64_t position, int origin) {
  if (origin != SEEK_SET) return printError("internal: myfseek: supports only SEEK_SET") + 9;
  if (_fseeki64(file, position, SEEK_SET) != 0)
    return printError("cannot seek to %" PRId64 "\n", position) + 9;
  return 0;
}

void stripTrailingCR(char* text) {
  size_t n = std::strlen(text);
  // Looks at the last character only: "a\r" loses its CR, while "a\r\n" stays as it is.
  if (n > 0 && text[n - 1] == '\r') text[n - 1] = '\0';
}

void removeLineEnd(char* text) {
  char* p = std::strchr(text, '\n');
  if (p) *p = '\0';
  // The first CR cuts the text wherever it stands: "ab\r\n" becomes "ab", and "a\rb\n" becomes
  // "a".
  p = std::strchr(text, '\r');
  if (p) *p = '\0';
}

void toWindowsSlashes(char* text) { slashesToBackslashes(text); }

int clearReadOnly(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 9;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return 0;
  return SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) ? 0 : 9;
}

bool equalsDirName(const char* path, const char* name) {
  if (endsWithChar(name, '\\')) return isSameNocase(path, name);
  size_t length = std::strlen(name);
  // The path must end in a backslash that the name lacks: "C:\Tmp\" equals the name "c:\tmp", but
  // "C:\Tmp" does not.
  return std::strlen(path) == length + 1 && path[length] == '\\' &&
         compareNocaseN(path, name, static_cast<int>(length)) == 0;
}

int wrapInBackslashes(const char* text, char* target, int size) {
  int length = static_cast<int>(std::strlen(text));
  if (size < 100) return printError("buffer overflow #213461 %d", size) + 9;
  // Room for two added backslashes and the terminator, with one character to spare.
  if (size < length + 4) return printError("buffer overflow #213462 %d %d", size, length) + 10;
  const char* before = text[0] == '\\' ? "" : "\\";
  const char* behind = endsWithChar(text, '\\') ? "" : "\\";
  int written = std::snprintf(target, static_cast<size_t>(size), "%s%s%s", before, text, behind);
  return written < 0 || written >= size ? 11 : 0;
}

bool isUncServerName(const char* path) {
  if (!path || path[0] != '\\' || path[1] != '\\' || !path[2] || path[2] == '\\') return false;
  const char* end = std::strchr(path + 2, '\\');
  return !end || end[1] == '\0';
}

bool isUncServerNameW(const wchar_t* path) {
  if (!path || path[0] != L'\\' || path[1] != L'\\' || !path[2] || path[2] == L'\\') return false;
  const wchar_t* end = std::wcschr(path + 2, L'\\');
  return !end || end[1] == L'\0';
}

bool isDirW(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit included, so it has to be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int makeDir(const char* path, bool narrowOnly) {
  if (useWideFileNames() && !narrowOnly) {
    WideName name;
    name.fromNarrow(path);
    const wchar_t* wide = name.wide();
    return wide ? _wmkdir(wide) : -1;
  }
  return _mkdir(path);
}

int createOutDirTree(const char* path, KeyMap* created, bool pathIsFolder) {
  return makeTree(path, created, pathIsFolder, TreeMode::kOutput);
}

int createOutDirTreeW(const char* path, KeyMap* created, bool pathIsFolder) {
  return makeTree(path, created, pathIsFolder, TreeMode::kOutputWide);
}

int createDirTree(const char* folder, const char* name) {
  std::string joined = folder ? folder : "";
  // No backslash goes behind a colon: "C:" and "x" give "C:x", while "C:\out" and "x" give
  // "C:\out\x".
  if (!joined.empty() && joined.back() != ':' && joined.back() != '\\') joined += '\\';
  joined += name ? name : "";
  return makeTree(joined.c_str(), nullptr, true, TreeMode::kRecorded);
}

int hexToBytes(const char* hex, unsigned char* target, int count) {
  int made = 0;
  const char* p = hex;
  // Wants exactly count pairs. For count 2, "0aFF" stores 10 and 255 and returns 0; "0aF" returns
  // 1 for the half pair, "0g" returns 2 for a character that is not hex, and "0a" or "0aFF0"
  // returns 3 for the wrong length. Bytes stored before an error stay in target.
  while (made < count) {
    if (!p[0]) return 3;
    if (!isHexChar(static_cast<unsigned char>(p[0]))) return 2;
    if (!p[1]) return 1;
    if (!isHexChar(static_cast<unsigned char>(p[1]))) return 2;
    target[made++] = static_cast<unsigned char>(hexDigitValue(static_cast<unsigned char>(p[0])) * 16 +
                                                hexDigitValue(static_cast<unsigned char>(p[1])));
    p += 2;
  }
  return p[0] ? 3 : 0;
}

const void* findBytes(const void* pattern, int64_t patternLength, const void* data, int64_t dataLength) {
  if (patternLength <= 0) return data;
  const unsigned char* first = static_cast<const unsigned char*>(pattern);
  const unsigned char* cursor = static_cast<const unsigned char*>(data);
  const unsigned char* last = cursor + dataLength - patternLength;  // last possible start
  while (dataLength >= patternLength && cursor <= last) {
    // The search ends at the last possible start, so the compare below stays inside the data: with
    // 10 bytes and a pattern of 3, last is offset 7 and the first search covers 8 bytes.
    const void* hit = std::memchr(cursor, first[0], static_cast<size_t>(last - cursor + 1));
    if (!hit) return nullptr;
    cursor = static_cast<const unsigned char*>(hit);
    if (std::memcmp(cursor, first, static_cast<size_t>(patternLength)) == 0) return cursor;
    ++cursor;
  }
  return nullptr;
}

void registerWriteFile(FILE* file, const char* name) {
  writeRegistry.file = file;
  copyString(writeRegistry.name, name ? name : "", sizeof writeRegistry.name);
}

void unregisterWriteFile(FILE* file) {
  // Closing a file that was not registered must not drop the entry of the one that is.
  if (writeRegistry.file != file) return;
  writeRegistry.file = nullptr;
  writeRegistry.name[0] = '\0';
}

void warnOpenWriteFile() {
  if (writeRegistry.file) printWarning("unexpected: file left open for write: %s\n", writeRegistry.name);
}

void removeOpenWriteFile() {
  if (!writeRegistry.file) return;
  // Closed first, because Windows normally refuses to delete a file that the C library still holds
  // open.
  std::fclose(writeRegistry.file);
  std::remove(writeRegistry.name);
  unregisterWriteFile(writeRegistry.file);
}

HANDLE openForSharedReading(const char* name) {
  // Other programs may go on writing, renaming or deleting the file while it is read here.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  std::wstring longForm;
  if (longPathForm(name, &longForm)) {
    return CreateFileW(longForm.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
  }
  if (useWideFileNames()) {
    WideName wide;
    wide.fromNarrow(name);
    const wchar_t* path = wide.wide();
    if (!path) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  return CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

FILE* openForWrite(const char* name, const char* mode) {
  FILE* file = openFileByName(name, mode);
  // Only a plain rewrite of an existing file is tried again, after its read-only attribute has
  // been cleared; other modes fail at once.
  if (!file && std::strcmp(mode, "wb") == 0 && fileExists(name, false)) {
    (void)clearReadOnly(name);
    file = openFileByName(name, mode);
  }
  if (!file) return nullptr;
  // The first open file keeps the only place. A further one is still returned to the caller, but a
  // console break will not remove it.
  if (!writeRegistry.file)
    registerWriteFile(file, name);
  else
    printWarning("open for write on %s not registered\n", name);
  return file;
}

int closeWriteFile(FILE* file) {
  // Taken out before closing: a stale entry would let a later break close the dead handle again
  // and delete the finished file.
  unregisterWriteFile(file);
  return std::fclose(file);
}

BreakExitScope::BreakExitScope(bool exitOnBreak) { writeRegistry.exitOnBreak = exitOnBreak; }
// Sets true rather than the earlier value, so the end of an inner scope also ends the effect of an
// outer one.
BreakExitScope::~BreakExitScope() { writeRegistry.exitOnBreak = true; }

BOOL WINAPI onConsoleBreak(DWORD event) {
  // FALSE passes other events, such as closing the console window, on to the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  engine.stopRequest.store(1);
  setTextColor(-1);
  // Windows runs this handler on a thread of its own. With exitOnBreak off the process lives on,
  // and the running work has to notice stopRequest and end by itself.
  if (writeRegistry.exitOnBreak) {
    removeOpenWriteFile();
    ExitProcess(8);
  }
  return TRUE;
}

void emptyCreatedDirs() {
  if (createdDirs.numberOfEntries() > 0 && currentToolOptions.verbose >= 1) {
    printWarning("createddirs list has remaining entries:\n");
    createdDirs.dump(0);
  }
  createdDirs.resetEntries();
}
