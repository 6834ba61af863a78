// vfs/src/CoiNet.cpp - what the virtual file object asks of the network side: name predicates,
// downloads, ftp listings, whole-content preload and the memory footprint. No client exists
// yet, so opening or listing a URL reports it as not reachable.
#include "vfs/Coi.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/EnginePrint.h"
#include "base/MessageLog.h"
#include "base/StringMap.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/CoiTable.h"
#include "vfs/FileCache.h"
#include "vfs/TCPCore.h"

namespace {
constexpr int64_t kFirstDownloadBuffer = 2000000;  // first buffer of a download of unknown size
constexpr int64_t kProbeBytes = 1024;              // bytes of the preload's binary probe

int64_t textFootprint(const char* text) { return text ? static_cast<int64_t>(std::strlen(text)) + 1 : 0; }
}  // namespace

bool Coi::isFtp() const { return strBegins(name(), "ftp://"); }

bool Coi::isHttp(const char* text) const {
  const char* tested = text ? text : name();
  return strBegins(tested, "http://") || strBegins(tested, "https://");
}

bool Coi::isVirtual(bool container) const {
  return isNet() || isZipEntry() || (container && isZipContainer());
}

bool Coi::isFtpDir() { return isFtp() && (endsWithChar(name(), '/') || isDir_); }

int Coi::openHttpFile(const char* mode) {
  if (!isHttp() || std::strcmp(mode, "rb") != 0) return 9;
  return printError("not reachable: %s", name()) + 9;
}

int64_t Coi::readHttp(void*, int64_t) {
  if (!data_ || !data_->http || !data_->fileOpen) {
    return printError("http not open, cannot read: %s (%d)", name(), data_ ? data_->fileOpen : 0);
  }
  return 0;
}

void Coi::closeHttp() {
  if (!data_) return;
  if (data_->http) data_->releasehttp();
  data_->fileOpen = 0;
}

int Coi::openFtpFile(const char* mode) {
  if (!isFtp() || std::strcmp(mode, "rb") != 0) return 9;
  return printError("not reachable: %s", name()) + 9;
}

int64_t Coi::readFtp(void*, int64_t) {
  if (!data_ || !data_->ftp || !data_->fileOpen) {
    return printError("ftp not open, cannot read: %s (%d)", name(), data_ ? data_->fileOpen : 0);
  }
  return 0;
}

void Coi::closeFtp() {
  if (!data_) return;
  if (data_->ftp) data_->releaseFtp();
  data_->fileOpen = 0;
}

int Coi::openVirtualDir() {
  CoiData* block = data();
  if (block->listingLoaded) return 1;
  block->listingLoaded = 1;
  if (isOfficeContainer(2401, false)) return openZipDir();
  if (currentToolOptions.probeArchives) isBinary();
  if (isFtp()) return openFtpDir();
  return 9;
}

int Coi::openFtpDir() {
  if (!isFtp()) return 9;
  return printError("not reachable: %s", name()) + 9;
}

Coi* Coi::nextFtpEntry() {
  CoiData* block = data_;
  if (!block || !block->dirOpen) {
    printError("ftp nextEntry() called without openDir()");
    return nullptr;
  }
  CoiTable* list = block->dirList;
  while (list && block->listIndex < list->numberOfEntries()) {
    Coi* entry = list->getEntry(block->listIndex++, 2402);
    if (!entry || entry->isDir_) continue;
    if (Coi* cached = fileCache.get(entry->name())) return cached;
    Coi* copy = entry->copy();
    if (copy) copy->incRef();
    return copy;
  }
  return nullptr;
}

void Coi::closeFtpDir() {
  if (data_) data_->dirOpen = 0;
}

int Coi::preload(const char* tag, bool quiet, int mode, bool force) {
  if (hasContent()) return 0;
  if (isOfficeEntry()) return openOfficeEntry(tag);
  if (!isNet() && !isZipEntry() && !force) return 0;
  bool web = isHttp();
  int64_t limit = web ? currentToolOptions.webLimit : fileCacheLimit();
  const char* option = web ? "-weblimit" : "-memlimit";
  if (open("rb") != 0) return 9;
  bool sizeKnown = (known_ & coiknown::kSize) != 0;
  if (sizeKnown && size_ < 0) {
    close();
    return 9;
  }
  if (sizeKnown && size_ > limit) {
    close();
    if (quiet) return 1;
    printWarning("file too large, skipping: %s (%d mb)\n", name(), static_cast<int>(size_ / 1000000));
    printNote("use option %s to change load limit\n", option);
    return 1;
  }
  int64_t capacity = sizeKnown ? size_ : kFirstDownloadBuffer;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 100));
  if (!buffer) {
    close();
    return printError("out of memory (%d)\n", static_cast<int>(capacity / 1000000)) + 9;
  }
  int64_t done = 0;
  if ((mode == 1 || mode == 2) && !(known_ & coiknown::kBinary)) {
    int64_t probe = sizeKnown && size_ < kProbeBytes ? size_ : kProbeBytes;
    done = read(buffer, probe);
    bool binary = done > 0 && std::memchr(buffer, 0, static_cast<size_t>(done)) != nullptr;
    if (binary && done >= 4 && std::memcmp(buffer + 1, "PNG", 3) == 0) {
      contentKinds_.image = contentKinds_.png = 1;
    }
    if (binary && done >= 2 && static_cast<unsigned char>(buffer[0]) == 0xFF &&
        static_cast<unsigned char>(buffer[1]) == 0xD8) {
      contentKinds_.image = contentKinds_.jpeg = 1;
    }
    setBinary(binary);
    contentKinds_.binaryContent = binary;
    contentKinds_.text = !binary;
    if (binary && mode == 1 && !archive_) {
      const char* type = data_->headers ? data_->headers->getOr("content-type", "") : "";
      logMessage("[blue] skip file, isbin=%d arc=%d type=%s", binary_, archive_, type);
      std::free(buffer);
      close();
      return 2;
    }
    if (binary && mode == 2) {
      std::free(buffer);
      close();
      return 3;
    }
  }
  for (;;) {
    if (!sizeKnown && capacity - done < capacity / 4) {
      char* larger = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(capacity * 2) + 100));
      if (!larger) {
        std::free(buffer);
        close();
        return printError("out of memory (%d)\n", static_cast<int>(capacity * 2 / 1000000)) + 9;
      }
      buffer = larger;
      capacity *= 2;
    }
    if (done >= capacity) break;
    int64_t got = read(buffer + done, capacity - done);
    if (got <= 0) break;
    done += got;
  }
  if (!sizeKnown && capacity - done > 1000) {
    char* exact = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(done) + 100));
    if (exact) buffer = exact;
  }
  close();
  buffer[done] = '\0';
  setContent(buffer, done, mtime_);
  return 0;
}

int64_t Coi::memSize() const {
  int64_t bytes = static_cast<int64_t>(sizeof(Coi)) + textFootprint(name_) + textFootprint(root_) +
                  textFootprint(refName_) + textFootprint(infoText_);
  if (data_) {
    bytes += static_cast<int64_t>(sizeof(CoiData)) + data_->contentSize +
             textFootprint(data_->modeText) + textFootprint(data_->dirMask);
  }
  return bytes;
}
