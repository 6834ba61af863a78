// vfs/src/Coi.cpp - the virtual file object: construction, names, references, status, kinds and
// the content probe.
#include "vfs/Coi.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>
#include <windows.h>

#include "CoiText.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/FileStat.h"
#include "base/LongPath.h"
#include "base/RelativePaths.h"
#include "base/Strings.h"
#include "base/WideName.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/CoiNames.h"
#include "vfs/FileModes.h"

bool coiTrace = false;

namespace {
constexpr int kProbeBytes = 4096;  // bytes the binary probe reads
constexpr const char* kDatabaseHeader = ":kavrin-database,";

bool isUrlScheme(const char* name) {
  return strBegins(name, "http://") || strBegins(name, "https://") || strBegins(name, "ftp://");
}

bool traceOn() { return coiTrace || currentToolOptions.debug; }
}  // namespace

Coi::Coi(const char* name, const char* root) {
  if (!name) {
    printError("int. #21161820");
    return;
  }
  if (name[0] == '.' && name[1] == '\\') name += 2;
  const char* host = isUrlScheme(name) ? std::strstr(name, "//") + 2 : nullptr;
  if (host && !std::strchr(host, '/')) {
    size_t length = std::strlen(name);
    name_ = static_cast<char*>(std::malloc(length + 2));
    if (name_) {
      std::memcpy(name_, name, length);
      name_[length] = '/';
      name_[length + 1] = '\0';
    }
  } else {
    name_ = dupText(name);
  }
  if (!name_) printError("out of memory: coi.ctr.1");
  if (root) root_ = dupText(root);
}

Coi::~Coi() {
  if (refCount_ > 0) {
    printError("url has %d refs open, cannot dtr: %s", refCount_, name());
    return;
  }
  if (data_) {
    if (data_->file) {
      printError("missing close on %s", name());
      std::fclose(data_->file);
      data_->file = nullptr;
    }
    if (data_->dirOpen) printError("missing closeDir() after dir traversal, %p", static_cast<void*>(data_));
    delete data_;
    data_ = nullptr;
  }
  std::free(name_);
  std::free(root_);
  std::free(refName_);
  std::free(infoText_);
}

Coi* Coi::copy() const {
  Coi* other = new (std::nothrow) Coi("");
  if (!other) return nullptr;
  replaceText(&other->name_, name_);
  replaceText(&other->root_, root_);
  replaceText(&other->refName_, refName_);
  replaceText(&other->infoText_, infoText_);
  other->statStatus_ = statStatus_;
  other->known_ = known_;
  other->size_ = size_;
  other->mtime_ = mtime_;
  other->ctime_ = ctime_;
  other->readable_ = readable_;
  other->writable_ = writable_;
  other->isDir_ = isDir_;
  other->noContainer_ = noContainer_;
  other->hidden_ = hidden_;
  other->link_ = link_;
  other->binary_ = binary_;
  other->archive_ = archive_;
  other->utf16Kind_ = utf16Kind_;
  other->modeBits_ = modeBits_;
  other->utf8Name_ = utf8Name_;
  other->crc_ = crc_;
  return other;
}

int Coi::decRef() {
  --refCount_;
  if (refCount_ < 0) printWarning("ref.cnt underflow (%d): %s", refCount_, name());
  return refCount_;
}

CoiData* Coi::data() {
  if (!data_) {
    data_ = new (std::nothrow) CoiData();
    if (!data_) {
      printError("out of memory: coi.data");
      std::abort();
    }
  }
  return data_;
}

const char* Coi::origName() const {
  return data_ && data_->origName ? data_->origName : name();
}

bool Coi::wasRedirected() const { return data_ && data_->origName; }

int Coi::setRefName(const char* text) { return replaceText(&refName_, text) ? 0 : 9; }

int Coi::setInfoText(const char* text) { return replaceText(&infoText_, text) ? 0 : 9; }

int Coi::setName(const char* name, const char* root) {
  nameLossy_ = 0;
  if (name_ && data_ && !data_->origName) {
    data_->origName = name_;
  } else {
    std::free(name_);
  }
  name_ = name ? dupText(name) : nullptr;
  if (root) replaceText(&root_, root);
  return 0;
}

const char* Coi::fileName() const {
  const char* text = name();
  const char* cut = std::strrchr(text, '\\');
  if (!cut) cut = std::strrchr(text, ':');
  return cut ? cut + 1 : text;
}

const char* Coi::rootrelname() const {
  if (!root_) {
    if (traceOn()) printMessage("coi.rrname.noroot: %s\n", name());
    return name();
  }
  const char* relative = relativePath(root_, name());
  if (*relative == '\\') ++relative;
  if (traceOn()) printMessage("coi.rootrelname: %s\n", relative);
  return relative;
}

void Coi::cutToContainer() {
  if (!cutSubPath(name_)) return;
  statStatus_ = 0;
  known_ = 0;
}

int Coi::readStat() {
  if (statStatus_) return statStatus_;
  if (isOfficeEntry() || isNet() || isZipEntry()) {
    if (known_ == 0 && isHttp()) {
      statStatus_ = 9;
      return 9;
    }
    statStatus_ = 1;
    return 0;
  }
  struct _stat64 status;
  std::memset(&status, 0, sizeof status);
  if (useWideFileNames()) {
    WideName wide;
    wide.fromNarrow(name());
    const wchar_t* path = wide.wide();
    std::wstring longForm;
    bool found = longPathForm(name(), &longForm) ? statLongPath(longForm, &status) == 0
                                                 : path && _wstat64(path, &status) == 0;
    if (!found) {
      statStatus_ = 9;
      return 9;
    }
    size_ = status.st_size;
    mtime_ = status.st_mtime;
    ctime_ = status.st_ctime;
    readable_ = (status.st_mode & 0x100) != 0;
    writable_ = (status.st_mode & 0x80) != 0;
    isDir_ = (status.st_mode & 0x4000) != 0;
  } else {
    int32_t folder = 0, readable = 0, writable = 0;
    if (getFileStat(name(), &folder, &readable, &writable, &mtime_, &size_, &ctime_, nullptr,
                    &status, sizeof status) != 0) {
      statStatus_ = 9;
      return 9;
    }
    readable_ = readable != 0;
    writable_ = writable != 0;
    isDir_ = folder != 0;
  }
  statStatus_ = 1;
  modeBits_ = static_cast<uint32_t>(status.st_mode) | 0x80000000u;
  known_ |= coiknown::kSize | coiknown::kTimes | coiknown::kReadable | coiknown::kWritable |
            coiknown::kDirFlag | coiknown::kModeBits;
  return 0;
}

int64_t Coi::getSize() {
  if (!statStatus_) readStat();
  if (!(known_ & coiknown::kSize) && statStatus_ == 9) return -1;
  return size_;
}

int64_t Coi::getTime() {
  if (!statStatus_) readStat();
  if (!(known_ & coiknown::kTimes) && statStatus_ == 9) return -1;
  return currentToolOptions.useCtime ? ctime_ : mtime_;
}

bool Coi::isFsDir() {
  if (!statStatus_) readStat();
  return isDir_ != 0;
}

bool Coi::isDirLink() {
  if (!statStatus_) readStat();
  return isDir_ && link_;
}

bool Coi::isWritableFile() {
  if (isOfficeContainer(2201, false) || isNet() || isZipEntry() || isZipContainer()) return false;
  if (!statStatus_) readStat();
  return writable_ && !isDir_;
}

bool Coi::exists(bool dirAllowed, int* isFolder) {
  if (isOfficeEntry() || isNet()) return true;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  std::wstring longForm;
  if (longPathForm(name(), &longForm)) {
    attributes = ::GetFileAttributesW(longForm.c_str());
  } else if (useWideFileNames()) {
    WideName wide;
    wide.fromNarrow(name());
    if (const wchar_t* path = wide.wide()) attributes = ::GetFileAttributesW(path);
  } else {
    attributes = ::GetFileAttributesA(name());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  if (!dirAllowed) return false;
  if (isFolder) *isFolder = 1;
  return true;
}

uint32_t Coi::openElapsedMs() {
  if (!data_ || !data_->openTick) return 0;
  return static_cast<uint32_t>(getTickMs() - data_->openTick);
}

void Coi::setSize(int64_t size) {
  size_ = size;
  known_ |= coiknown::kSize;
}

void Coi::setTimes(int64_t mtime, int64_t ctime) {
  mtime_ = mtime;
  ctime_ = ctime;
  known_ |= coiknown::kTimes;
}

void Coi::setDirFlag(bool isDir) {
  isDir_ = isDir;
  known_ |= coiknown::kDirFlag;
}

void Coi::setBinary(bool binary) {
  binary_ = binary;
  known_ |= coiknown::kBinary;
}

void Coi::setFromFindData(const FsFindRecord& record) {
  isDir_ = (record.attrib & 0x10) != 0;
  hidden_ = (record.attrib & 0x6) != 0;
  link_ = (record.attrib & 0x400) != 0;
  writable_ = (record.attrib & 0x1) == 0;
  mtime_ = record.time_write;
  ctime_ = record.time_create;
  size_ = record.size;
  known_ |= coiknown::kSize | coiknown::kTimes | coiknown::kDirFlag | coiknown::kHidden |
            coiknown::kLink;
  statStatus_ = 1;
}

int Coi::setFileTime(int64_t mtime) {
  if (!useWideFileNames()) return ::setFileTime(name(), mtime) == 0 ? 0 : 9;
  WideName wide;
  wide.fromNarrow(name());
  const wchar_t* path = wide.wide();
  if (!path) return 9;
  DWORD attributes = ::GetFileAttributesW(path);
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  HANDLE handle = ::CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                                nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 9;
  uint64_t fileTime = 0;
  int rc = 0;
  if (makeFileTime(mtime, &fileTime, false) != 0) {
    rc = 10;
  } else {
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(fileTime);
    written.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    if (!::SetFileTime(handle, nullptr, nullptr, &written)) rc = 11;
  }
  ::CloseHandle(handle);
  return rc;
}

int Coi::remove() {
  if (!useWideFileNames()) return std::remove(name()) == 0 ? 0 : 9;
  WideName wide;
  wide.fromNarrow(name());
  const wchar_t* path = wide.wide();
  return path && _wremove(path) == 0 ? 0 : 9;
}

int Coi::closeAndRemove() {
  if (isOpen()) close();
  return remove();
}

uint32_t Coi::modeBits() {
  if (!statStatus_) readStat();
  return statStatus_ == 9 ? 0 : modeBits_;
}

int Coi::setModeBits(uint32_t bits) {
  int rc = applyModeToReadOnly(name(), bits, true);
  if (rc == 0) modeBits_ = bits;
  return rc;
}

int Coi::isOfficeEntry() const {
  const char* separator = findOfficeSeparator(name_);
  if (!separator) return 0;
  const char* part = separator + 2;
  if (std::strstr(part, kOfficeSeparator)) return 0;
  int documentLength = static_cast<int>(separator - name_);
  bool office = false;
  for (int i = 0; i < officeExtensionCount() && !office; ++i) {
    office = hasExtensionNocase(name_, documentLength, officeExtension(i));
  }
  if (!office) return 0;
  char last = lastChar(part);
  return !part[0] || last == '\\' || last == '/' ? 2 : 1;
}

bool Coi::isOfficeContainer(int, bool force) const {
  if (!force && currentToolOptions.archiveLevel == 0) return false;
  if (noContainer_ || isOfficeEntry() || isNet()) return false;
  return isOfficeByExt(name_);
}

bool Coi::isDirOrContainer(int traceNumber) {
  if (simulateDirChecks) return std::strcmp(name(), ".") == 0 || std::strstr(name(), "dir");
  if (currentToolOptions.probeArchives) isBinary();
  if (isOfficeContainer(traceNumber, false) || isZipContainer()) {
    isDir_ = 1;
    known_ |= coiknown::kDirFlag;
    return true;
  }
  if (!(known_ & coiknown::kDirFlag)) {
    isDir_ = 0;
    if (isHttp()) {
      isDir_ = isHttpDir();
    } else if (isFtp()) {
      isDir_ = isFtpDir();
    } else {
      isDir_ = isFsDir();
    }
    known_ |= coiknown::kDirFlag;
  }
  return isDir_ != 0;
}

bool Coi::isDirectory(bool officeAsFile) {
  if (simulateDirChecks) return std::strcmp(name(), ".") == 0 || std::strstr(name(), "dir");
  isDirOrContainer(2202);
  if (isOfficeContainer(2202, false)) return !officeAsFile;
  return isDir_ != 0;
}

bool Coi::isBinaryFile(bool keepHandle) {
  if (known_ & coiknown::kBinary) return binary_ != 0;
  if (isHttp()) return true;
  if (isOfficeContainer(2203, false)) {
    setBinary(false);
    return false;
  }
  if (keepHandle && !isNet() && !isOfficeEntry() && !isZipEntry() && !hasContent()) return probeKeepingHandle();
  if (open("rb") != 0) return false;
  CoiData* block = data();
  if (!block->readBuffer) {
    block->readBuffer = static_cast<char*>(std::malloc(kReadBufferSize));
    if (!block->readBuffer) {
      close();
      return false;
    }
  }
  int count = static_cast<int>(readRaw(block->readBuffer, kProbeBytes));
  binary_ = 0;
  if (count > 0) {
    block->readBuffer[count] = '\0';
    probeBytes(reinterpret_cast<const unsigned char*>(block->readBuffer), count);
  }
  close();
  known_ |= coiknown::kBinary;
  return binary_ != 0;
}

bool Coi::probeKeepingHandle() {
  HANDLE handle = openForSharedReading(name());
  if (handle == INVALID_HANDLE_VALUE) return false;  // as a failing open: asked again later
  unsigned char bytes[kProbeBytes + 1];
  DWORD count = 0;
  while (count < static_cast<DWORD>(kProbeBytes)) {
    DWORD got = 0;
    if (!ReadFile(handle, bytes + count, static_cast<DWORD>(kProbeBytes) - count, &got, nullptr) || got == 0) break;
    count += got;
  }
  binary_ = 0;
  if (count > 0) {
    bytes[count] = 0;
    probeBytes(bytes, static_cast<int>(count));
  }
  known_ |= coiknown::kBinary;
  CoiData* block = data();
  if (block->probeHandle) CloseHandle(block->probeHandle);
  block->probeHandle = handle;
  return binary_ != 0;
}

void* Coi::takeProbeHandle() {
  if (!data_) return nullptr;
  void* handle = data_->probeHandle;
  data_->probeHandle = nullptr;
  return handle;
}

void Coi::dropProbeHandle() {
  if (void* handle = takeProbeHandle()) CloseHandle(handle);
}

void Coi::probeBytes(const unsigned char* bytes, int count) {
  bool littleEndian = count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  bool bigEndian = count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (littleEndian || bigEndian) {
    int units = (count - 2) / 2;
    if (units > 10) units = 10;
    bool passes = true;
    for (int i = 0; i < units && passes; ++i) {
      unsigned char first = bytes[2 + 2 * i], second = bytes[3 + 2 * i];
      unsigned char low = littleEndian ? first : second, high = littleEndian ? second : first;
      passes = isTextLikeByte(low) && !isTextLikeByte(high);
    }
    if (passes) {
      ++globalToolOptions.utf16FilesSeen;
      if (currentToolOptions.utf16Detect) {
        utf16Kind_ = littleEndian ? kUtf16LittleEndian : kUtf16BigEndian;
        if (currentToolOptions.verbose) {
          printMessage("utf16%s%s: %s\n", littleEndian ? "le" : "", bigEndian ? "be" : "", name());
        }
      }
    }
  }
  size_t databaseLength = std::strlen(kDatabaseHeader);
  if (endsWith(name(), ".kndb") && static_cast<size_t>(count) > databaseLength &&
      std::memcmp(bytes, kDatabaseHeader, databaseLength) == 0) {
    binary_ = 1;
  } else if (utf16Kind_ == 0 && std::memchr(bytes, 0, static_cast<size_t>(count))) {
    binary_ = 1;
  }
  for (const char* header : {":snapfile zmt,", ":cluster zmt,"}) {
    size_t length = std::strlen(header);
    if (static_cast<size_t>(count) > length && std::memcmp(bytes, header, length) == 0) isSnapfile_ = 1;
  }
  if (count >= 24 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4) setArchive();
}

CoiAutoRelease::~CoiAutoRelease() {
  if (!coi_) return;
  if (dropRef_) coi_->decRef();
  if (coi_->refCount() == 0) delete coi_;
}

void closeDirIfOpen(Coi* folder) {
  if (folder && folder->isDirOpen()) folder->closeDir();
}
