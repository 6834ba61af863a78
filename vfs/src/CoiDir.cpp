// vfs/src/CoiDir.cpp - listing folders, office containers and ftp folders through one interface,
// and the file system's folder search.
#include "vfs/Coi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <windows.h>

#include "CoiText.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/LongPath.h"
#include "base/WideName.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/CoiPaths.h"

namespace {
constexpr int kEntryNameSize = 1100;  // joined folder and entry names
constexpr int kFoundNameMax = 249;    // characters of a name converted back from the wide form

// The narrow record of a wide one; lossy becomes 1 when the name did not convert exactly.
void narrowRecord(const struct _wfinddata64_t& wide, FsFindRecord* record, int* lossy) {
  record->attrib = wide.attrib;
  record->time_create = wide.time_create;
  record->time_access = wide.time_access;
  record->time_write = wide.time_write;
  record->size = wide.size;
  const char* narrow = nullptr;
  WideName name;
  if (useWideFileNames()) {
    name.fromWide(wide.name);
    narrow = name.narrow();
  }
  if (narrow && std::strlen(narrow) <= static_cast<size_t>(kFoundNameMax)) {
    copyString(record->name, narrow, sizeof record->name);
    return;
  }
  BOOL usedDefault = FALSE;
  int n = ::WideCharToMultiByte(CP_ACP, 0, wide.name, -1, record->name, kFoundNameMax + 1, "?",
                                &usedDefault);
  if (n <= 0) record->name[0] = '\0';
  record->name[kFoundNameMax] = '\0';
  // A name of the ANSI page (a long folder's listing without a file-name mode) is exact.
  if (lossy && (useWideFileNames() || usedDefault || n <= 0)) *lossy = 1;
}
}  // namespace

intptr_t fsFindFirst(const char* mask, FsFindRecord* record, int* lossy, bool* wideSearch) {
  if (lossy) *lossy = 0;
  errno = 0;
  *wideSearch = useWideFileNames();
  struct _wfinddata64_t wide;
  std::wstring longMask;
  if (longPathForm(mask, &longMask)) {
    *wideSearch = true;
    intptr_t handle = _wfindfirst64(longMask.c_str(), &wide);
    if (handle != -1) narrowRecord(wide, record, lossy);
    return handle;
  }
  if (!useWideFileNames()) return _findfirst64(mask, record);
  WideName wideMask;
  wideMask.fromNarrow(mask);
  const wchar_t* path = wideMask.wide();
  if (!path) {
    errno = ENAMETOOLONG;  // too long for the wide form, or not convertible
    return -1;
  }
  intptr_t handle = _wfindfirst64(path, &wide);
  if (handle != -1) narrowRecord(wide, record, lossy);
  return handle;
}

int fsFindNext(intptr_t handle, FsFindRecord* record, int* lossy, bool wideSearch) {
  if (lossy) *lossy = 0;
  if (!wideSearch) return _findnext64(handle, record);
  struct _wfinddata64_t wide;
  int rc = _wfindnext64(handle, &wide);
  if (rc == 0) narrowRecord(wide, record, lossy);
  return rc;
}

void fsFindClose(intptr_t handle) {
  if (handle != -1) _findclose(handle);
}

int Coi::openDir() {
  if (isOfficeContainer(2301, false) || isZipContainer() || isNet()) {
    int rc = openVirtualDir();
    if (rc >= status::kSoft) return rc;
    data()->dirOpen = 1;
    return 0;
  }
  if (isFsDir()) return openFsDir();
  return printError("no filesystem directory, cannot open: %s", name()) + 9;
}

int Coi::openFsDir() {
  char mask[kEntryNameSize];
  joinPath(mask, sizeof mask, name(), "*");
  CoiData* block = data();
  replaceText(&block->dirMask, mask);
  block->dirOpen = 1;
  return 0;
}

Coi* Coi::nextFsEntry() {
  CoiData* block = data_;
  if (!block || !block->dirOpen) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  FsFindRecord record;
  int lossy = 0;
  for (;;) {
    if (!block->findStarted) {
      block->findStarted = 1;
      block->findHandle = fsFindFirst(block->dirMask ? block->dirMask : "", &record, &lossy,
                                       &block->findWide);
      if (block->findHandle == -1) {
        // A folder always holds "." and ".."; only a bare drive root can be found empty.
        if (errno == ENAMETOOLONG) {
          printWarning("cannot list folder, name too long: %s\n", name());
        } else if (errno != ENOENT) {
          printWarning("cannot list folder: %s\n", name());
        }
        return nullptr;
      }
    } else if (block->findHandle == -1 ||
               fsFindNext(block->findHandle, &record, &lossy, block->findWide) != 0) {
      return nullptr;
    }
    if (std::strcmp(record.name, ".") == 0 || std::strcmp(record.name, "..") == 0) continue;
    // A name cut to fit would stand for another file.
    if (std::strlen(name()) + std::strlen(record.name) + 2 > kEntryNameSize - 5) {
      printError("name too long: %s", record.name);
      continue;
    }
    char path[kEntryNameSize];
    joinPath(path, sizeof path, name(), record.name);
    Coi* entry = new (std::nothrow) Coi(path, root_ ? root_ : name());
    if (!entry) {
      printError("out of memory: %s", path);
      return nullptr;
    }
    entry->setFromFindData(record);
    entry->nameLossy_ = lossy != 0;
    if (currentToolOptions.probeArchives) entry->isBinary();
    if (record.attrib & _A_SUBDIR) entry->noContainer_ = 1;
    entry->incRef();
    return entry;
  }
}

void Coi::closeFsDir() {
  if (!data_ || !data_->dirOpen) {
    printWarning("closeDir() called on non-open dir");
    return;
  }
  fsFindClose(data_->findHandle);
  data_->findHandle = -1;
  std::free(data_->dirMask);
  data_->dirMask = nullptr;
  data_->dirOpen = 0;
}

Coi* Coi::nextEntry() {
  for (;;) {
    Coi* entry = nextAnyEntry();
    if (!entry) return nullptr;
    if (entry == this) {
      if (refCount_ <= 0) {
        printError("int. #1310281137");
      } else {
        decRef();
      }
      continue;
    }
    if (std::strcmp(entry->name(), name()) == 0) {
      if (entry->decRef() == 0) delete entry;
      continue;
    }
    return entry;
  }
}

Coi* Coi::nextAnyEntry() {
  if (isFtp()) return nextFtpEntry();
  if (isOfficeContainer(2302, false)) return nextZipEntry();
  if (isFsDir()) return nextFsEntry();
  printError("no directory, cannot read: %s", name());
  return nullptr;
}

void Coi::closeDir() {
  if (isFtp()) {
    closeFtpDir();
  } else if (isOfficeContainer(2303, false)) {
    closeZipDir();
  } else if (isFsDir()) {
    closeFsDir();
  } else {
    printError("no directory, cannot close: %s", name());
  }
}

bool Coi::isDirOpen() const { return data_ && data_->dirOpen; }
