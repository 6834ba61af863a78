// base/TempFile.cpp - temporary files.
#include "base/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/ConsoleStatus.h"
#include "base/EnginePrint.h"
#include "base/EnvPaths.h"
#include "base/Strings.h"

// Creates temporary files under numbered names, trying numbers until an exclusive create succeeds,
// so that an existing file is not taken over. The work waits for the first name() call, and later
// calls return the stored name. The destructor deletes the file unless the object or
// runOptions.keepTemp asks to keep it.
RunOptions runOptions;

namespace {
const char* tempDirOverride = nullptr;  // "-tmpdir", not owned

constexpr int kNameMax = 4075;   // characters of a temporary file name
constexpr int kNumberTries = 1000; // numbers tried before giving up

enum class CreateResult { kCreated, kExists, kFailed };

CreateResult createExclusive(const char* name) {
  // CREATE_NEW tests for the name and creates the file in one step, so two processes cannot both
  // win it. The empty file then holds the name after the handle is closed.
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return CreateResult::kCreated;
  }
  DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::kExists
                                                                     : CreateResult::kFailed;
}
}  // namespace

void setTempDir(const char* folder) { tempDirOverride = folder; }
bool hasTempDir() { return tempDirOverride != nullptr; }

TempFile::TempFile(const char* suffix, bool keep, unsigned id) : removeOnDestruction_(!keep), id_(id) {
  copyString(suffix_, suffix ? suffix : "", sizeof suffix_);
}

TempFile::~TempFile() {
  // name_ is only ever set once the file was created here.
  if (name_ && removeOnDestruction_ && !runOptions.keepTemp) DeleteFileA(name_);
  std::free(name_);
}

const char* TempFile::name() {
  if (!name_) {
    const char* folder = tempDirOverride;
    if (!folder) folder = std::getenv("TEMP");
    if (!folder) folder = std::getenv("TMP");
    if (!folder) {
      printError("cannot create temporary file: no TEMP or TMP environment variable found.\n");
      return nullptr;
    }
    size_t folderLength = std::strlen(folder);
    // "C:" and "D:\" are used as they are, "C:\Temp" gets a backslash; an empty folder gets none,
    // which leaves a name relative to the current directory.
    const char* separator =
        folderLength == 0 || folder[folderLength - 1] == ':' || folder[folderLength - 1] == '\\' ? "" : "\\";
    // Starting at the process id keeps programs that run side by side from trying the same numbers
    // first.
    unsigned first = id_ ? id_ : currentProcessId();
    char candidate[kNameMax + 1];
    for (int i = 0; i < kNumberTries; ++i) {
      int n = std::snprintf(candidate, sizeof candidate, "%s%szz-tmp-zmt-%03u%s", folder, separator,
                            first + static_cast<unsigned>(i), suffix_);
      // snprintf returns the full length needed, so this also catches a name that was cut off.
      if (n < 0 || n >= static_cast<int>(sizeof candidate)) break;
      CreateResult result = createExclusive(candidate);
      // Only a taken name is worth another number; any other failure ends the loop.
      if (result == CreateResult::kExists) continue;
      if (result == CreateResult::kCreated) name_ = dupBytes(candidate, n);
      // Without a stored name the destructor would not delete the file, so it goes here.
      if (!name_ && result == CreateResult::kCreated) DeleteFileA(candidate);
      break;
    }
    if (!name_) {
      printError("cannot create temporary file.\n");
      return nullptr;
    }
  }
  if (runOptions.showTemp) {
    consoleStatus.clear();
    setTextColor(colorSettings.time);
    printMessage("using temporary file: %s\n", name_);
    setTextColor(-1);
  }
  return name_;
}

// Tests by really creating the file and then deleting it; a path that already exists gives false
// and is left untouched.
bool canCreateFile(const char* path) {
  if (createExclusive(path) != CreateResult::kCreated) return false;
  DeleteFileA(path);
  return true;
}
