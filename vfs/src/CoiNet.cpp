// vfs/src/CoiNet.cpp - what the virtual file object asks of the network side: name predicates,
// binding to the http and ftp clients, downloads, ftp listings, the header map and content-type
// classification, whole-content preload and the memory footprint.
#include "vfs/Coi.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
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
#include "vfs/FtpClient.h"
#include "vfs/HttpClient.h"
#include "vfs/TCPCore.h"

namespace {
// Gives the virtual file object its network side: http and ftp transfers, ftp folder listings,
// content types and loading whole content into memory. An open binds a client to the object's data
// block, fileOpen lets the reads through, and the close releases the client. Reads report a
// failure as an end of data, so the close has to judge the transfer and leave its verdict in
// transferFailed. The preload ties these steps together and checks that verdict before it keeps
// the bytes.
constexpr int64_t kFirstDownloadBuffer = 2000000;  // first buffer of a download of unknown size
constexpr int64_t kProbeBytes = 1024;              // bytes of the preload's binary probe

int64_t textFootprint(const char* text) { return text ? static_cast<int64_t>(std::strlen(text)) + 1 : 0; }

// Needs no length check: the terminator of a shorter text differs from the prefix character and
// ends the loop.
bool beginsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}

bool beginsWithAny(const char* text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (beginsNoCase(text, prefix)) return true;
  }
  return false;
}

bool containsNoCase(const char* text, const char* part) {
  for (; *text; ++text) {
    if (beginsNoCase(text, part)) return true;
  }
  return false;
}
}  // namespace

bool isNetName(const char* name) {
  return strBegins(name, "http://") || strBegins(name, "https://") || strBegins(name, "ftp://");
}

bool Coi::isFtp() const { return strBegins(name(), "ftp://"); }

bool Coi::isHttp(const char* text) const {
  const char* tested = text ? text : name();
  return strBegins(tested, "http://") || strBegins(tested, "https://");
}

bool Coi::isVirtual(bool container) const {
  return isNet() || isZipEntry() || (container && isZipContainer());
}

bool Coi::isFtpDir() { return isFtp() && (endsWithChar(name(), '/') || isDir_); }

StringMap* Coi::headers() { return data()->headerMap(); }

// Reads data_ directly and answers null when there is no data block or no header map yet.
const char* Coi::getHeader(const char* name) const {
  if (!data_ || !data_->headers) return nullptr;
  return data_->headers->get(name);
}

// Returns 0 for a type it knows and 5 for one it does not. The kinds are cleared in both cases,
// while an unknown type leaves the binary state as it was. Prefixes are compared, so "text/html;
// charset=utf-8" counts as html.
int Coi::classifyMime(const char* type) {
  contentKinds_ = CoiContentKinds{};
  if (!type) return 5;
  if (beginsNoCase(type, "image/jpeg")) contentKinds_.image = contentKinds_.jpeg = 1;
  if (beginsNoCase(type, "image/png")) contentKinds_.image = contentKinds_.png = 1;
  if (beginsWithAny(type, {"image/", "audio/", "video/", "application/x-msdos-program", "application/pdf",
                           "application/zip"})) {
    contentKinds_.binaryContent = 1;
    contentKinds_.text = 0;
    setBinary(true);
    return 0;
  }
  // Has to come before the general "text/" test, which would also accept "text/html" but leave the
  // html flag unset.
  if (beginsWithAny(type, {"text/html", "application/xhtml", "application/rss+xml"})) {
    contentKinds_.text = contentKinds_.html = 1;
    setBinary(false);
    return 0;
  }
  if (beginsWithAny(type, {"text/", "application/javascript", "application/x-javascript", "application/json",
                           "application/xml"})) {
    contentKinds_.text = 1;
    setBinary(false);
    return 0;
  }
  // Catches types such as "application/x-zip-compressed". They are marked binary through
  // setBinary() alone; binaryContent stays 0, unlike for "application/zip" above.
  if ((beginsNoCase(type, "application/") && containsNoCase(type, "zip")) ||
      beginsWithAny(type, {"application/x-tar", "application/x-compressed"})) {
    setBinary(true);
    return 0;
  }
  return 5;
}

int Coi::classifyMimeFromHeaders() {
  const char* type = getHeader("content-type");
  // Without the header the earlier kinds stay as they are, whereas classifyMime(nullptr) would
  // clear them.
  return type ? classifyMime(type) : 5;
}

void Coi::forgetStatus() {
  // With the flags gone, the 0 in size_ means unknown and not an empty file.
  known_ = 0;
  size_ = 0;
}

int Coi::openHttpFile(const char* mode) {
  if (!isHttp() || std::strcmp(mode, "rb") != 0) return 9;
  CoiData* block = data();
  // Cleared at the open so that a failure of an earlier transfer is not charged to this one.
  block->transferFailed = 0;
  if (block->bindHttp(name()) != 0) return 9;
  if (!block->http) return 9;
  int rc = block->http->open(name(), mode, this);
  if (rc == 0) {
    block->fileOpen = 1;
    return 0;
  }
  if (root_) printNote("[nopre] from : %s\n", hideUrlSecrets(root_));
  if (refName_) printNote("[nopre] ref  : %s\n", hideUrlSecrets(refName_));
  return rc;
}

int64_t Coi::readHttp(void* buffer, int64_t count) {
  if (!data_ || !data_->http || !data_->fileOpen) {
    return printError("http not open, cannot read: %s (%d)", hideUrlSecrets(name()), data_ ? data_->fileOpen : 0);
  }
  int64_t got = data_->http->readBody(buffer, count);
  // A failed read looks like the end of the data to the caller; closeHttp() asks the client what
  // really happened.
  return got < 0 ? 0 : got;
}

void Coi::closeHttp() {
  if (!data_) return;
  if (data_->http) {
    // Valid until releasehttp() below, so the body's state has to be read before that.
    const HttpClient& http = *data_->http;
    if (http.bodyFailed() || http.bodyShort()) {
      // A cut chunk was said where it was found; a stalled or short body is said here.
      if (http.bodyTimedOut()) {
        printError("incomplete download: %s (%lld bytes, read timeout)", hideUrlSecrets(name()),
                   static_cast<long long>(http.bodyReceived()));
      } else if (!http.bodyFailed()) {
        printError("incomplete download: %s (%lld of %lld bytes)", hideUrlSecrets(name()),
                   static_cast<long long>(http.bodyReceived()), static_cast<long long>(http.bodyExpected()));
      }
      // Outlives the client, so preload() can still see after the close that the body is not
      // whole.
      data_->transferFailed = 1;
    }
    data_->http->closeConnection();
    data_->releasehttp();
  }
  data_->fileOpen = 0;
}

int Coi::openFtpFile(const char* mode) {
  if (!isFtp() || std::strcmp(mode, "rb") != 0) return 9;
  CoiData* block = data();
  block->transferFailed = 0;
  if (block->bindFtp(name()) != 0) return 9;
  FtpClient* ftp = block->ftp;
  if (ftp->parseUrl(name()) != 0) {
    block->releaseFtp();
    return 9;
  }
  int rc = 0;
  // Two tries, since a kept session may have expired. If the first loses the connection, the
  // logout makes ensureLogin() start afresh; a second loss leaves rc at kConnectionLost or above
  // for the check below.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (ftp->ensureLogin(ftp->host(), ftp->port()) != 0) {
      block->releaseFtp();
      return 9;
    }
    rc = ftp->openFile(ftp->path(), mode);
    // Success and ordinary errors, such as a refused file, lie below kConnectionLost and are not
    // retried.
    if (rc < FtpClient::kConnectionLost) break;
    if (attempt == 0) {
      printNote("ftp session expired, retrying\n");
      ftp->logout();
    }
  }
  if (rc != 0) {
    if (rc >= FtpClient::kConnectionLost) {
      printNote("ftp communication failed (connection closed)\n");
      ftp->logout();
    }
    block->releaseFtp();
    return rc;
  }
  // The client stays bound from here until closeFtp(); the failing paths above release it
  // themselves.
  block->fileOpen = 1;
  return 0;
}

int64_t Coi::readFtp(void* buffer, int64_t count) {
  if (!data_ || !data_->ftp || !data_->fileOpen) {
    return printError("ftp not open, cannot read: %s (%d)", hideUrlSecrets(name()), data_ ? data_->fileOpen : 0);
  }
  int64_t got = data_->ftp->read(buffer, count);
  return got < 0 ? 0 : got;
}

void Coi::closeFtp() {
  if (!data_) return;
  if (data_->ftp) {
    // The closing reply decides whether the file came whole, so it must be fetched before the
    // client is released.
    if (data_->fileOpen && data_->ftp->closeFile() != 0) data_->transferFailed = 1;
    data_->releaseFtp();
  }
  data_->fileOpen = 0;
}

// Returns 0 when the listing was loaded now, 1 when an earlier call already dealt with it, and an
// error code otherwise.
int Coi::openVirtualDir() {
  CoiData* block = data();
  if (block->listingLoaded) return 1;
  // Set before the work starts, so a listing that fails is not tried again by the next call.
  block->listingLoaded = 1;
  // Comes before the ftp test, so an office document on an ftp server is listed by its parts.
  if (isOfficeContainer(2401, false)) return openZipDir();
  if (currentToolOptions.probeArchives) isBinary();
  if (isFtp()) return openFtpDir();
  return printError("cannot list, no folder listing for: %s", hideUrlSecrets(name())) + 9;
}

int Coi::openFtpDir() {
  if (!isFtp()) return 9;
  CoiData* block = data();
  if (block->bindFtp(name()) != 0) return 9;
  FtpClient* ftp = block->ftp;
  if (ftp->parseUrl(name()) != 0) {
    block->releaseFtp();
    return 9;
  }
  if (ftp->ensureLogin(ftp->host(), ftp->port()) != 0) {
    printError("ftp login failed: %s", hideUrlSecrets(ftp->host()));
    block->releaseFtp();
    return 9;
  }
  CoiTable* table = block->listTable();
  // Empties the table of earlier entries, which would otherwise mix with the new listing.
  if (table) table->reset();
  if (!table || ftp->list(ftp->path(), &table, name()) != 0) {
    printError("ftp list failed: %s", hideUrlSecrets(ftp->host()));
    block->releaseFtp();
    return 9;
  }
  block->listIndex = 0;
  // The entries now lie in the table, so nextFtpEntry() needs no connection.
  block->releaseFtp();
  return 0;
}

// Hands out the files of the loaded listing one by one and passes over folders. An object already
// in the file cache is preferred to a fresh copy, which gets a reference for the caller; the
// listed entry stays with the table.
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
  // The table and listingLoaded stay, so a later open can use the same listing again.
  if (data_) data_->dirOpen = 0;
}

// Returns 0 when done or when there was nothing to do, 1 for a file over the limit, 2 for a binary
// skipped in mode 1, 3 for a binary in mode 2, and 9 for most failures. Office parts go to their
// own loader and return its code.
int Coi::preload(const char* tag, bool quiet, int mode, bool force) {
  if (hasContent()) return 0;
  if (isOfficeEntry()) return openOfficeEntry(tag);
  // A plain local file is left unloaded unless forced, so a result of 0 does not prove that
  // content is present.
  if (!isNet() && !isZipEntry() && !force) return 0;
  bool web = isHttp();
  int64_t limit = web ? currentToolOptions.webLimit : fileCacheLimit();
  const char* option = web ? "-weblimit" : "-memlimit";
  if (open("rb") != 0) return 9;
  // Read after open(), which may be what learns the size. The answer steers the whole load: a
  // known size fixes the buffer, an unknown one lets it grow.
  bool sizeKnown = (known_ & coiknown::kSize) != 0;
  if (sizeKnown && size_ < 0) {
    close();
    return 9;
  }
  if (sizeKnown && size_ > limit) {
    close();
    if (quiet) return 1;
    printWarning("file too large, skipping: %s (%lld mb)\n", hideUrlSecrets(name()), static_cast<long long>(size_ / 1000000));
    printNote("use option %s to change load limit\n", option);
    return 1;
  }
  int64_t capacity = sizeKnown ? size_ : kFirstDownloadBuffer;
  // The 100 spare bytes lie outside capacity and leave room for the final terminator even when the
  // buffer is full.
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 100));
  if (!buffer) {
    close();
    return printError("out of memory (%lld)\n", static_cast<long long>(capacity / 1000000)) + 9;
  }
  int64_t done = 0;
  if ((mode == 1 || mode == 2) && !(known_ & coiknown::kBinary)) {
    int64_t probe = sizeKnown && size_ < kProbeBytes ? size_ : kProbeBytes;
    // The probe reads into the real buffer and counts in done, so the loop below goes on behind
    // these bytes.
    done = read(buffer, probe);
    // One zero byte among the first 1024 is enough to call the content binary.
    bool binary = done > 0 && std::memchr(buffer, 0, static_cast<size_t>(done)) != nullptr;
    // A PNG file has one byte before the letters "PNG", hence the offset of 1.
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
    // Mode 1 lets a binary pass if it is an archive; mode 2 below turns away any binary found by
    // this probe.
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
  bool overLimit = false;
  for (;;) {
    if (!sizeKnown && done > limit) {
      // A body without announced size is held to the same limit as an announced one.
      overLimit = true;
      break;
    }
    // Doubles once less than a quarter is free: a buffer of 2000000 grows to 4000000 when more
    // than 1500000 bytes are in.
    if (!sizeKnown && capacity - done < capacity / 4) {
      char* larger = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(capacity * 2) + 100));
      if (!larger) {
        std::free(buffer);
        close();
        return printError("out of memory (%lld)\n", static_cast<long long>(capacity * 2 / 1000000)) + 9;
      }
      buffer = larger;
      capacity *= 2;
    }
    // Ends the loop for a known size once the buffer is full; a size of 0 ends it before the first
    // read.
    if (done >= capacity) break;
    int64_t want = capacity - done;
    // Unannounced, one byte past the limit is enough to tell that the download is too large.
    if (!sizeKnown && want > limit + 1 - done) want = limit + 1 - done;
    // With a limit of 5000000 and 4000000 bytes in, at most 1000001 are asked for, and the
    // 5000001st byte trips the check at the top.
    int64_t got = read(buffer + done, want);
    if (got <= 0) break;
    done += got;
  }
  // A plain ftp download ends when the server closes the data connection, and only its reply
  // then tells whether the file came whole: one that filled the listed size reads on to that
  // end, so that the close reads the reply. Bytes beyond the listed size mean the text would
  // be cut.
  bool longer = false;
  if (!overLimit && sizeKnown && isFtp() && done == capacity) {
    char extra[2];
    longer = read(extra, sizeof extra) > 0;
  }
  if (overLimit) {
    std::free(buffer);
    close();
    if (quiet) return 1;
    printWarning("file too large, skipping: %s (%lld mb)\n", hideUrlSecrets(name()), static_cast<long long>(done / 1000000));
    printNote("use option %s to change load limit\n", option);
    return 1;
  }
  if (!sizeKnown && capacity - done > 1000) {
    char* exact = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(done) + 100));
    // If shrinking fails, the old buffer is still valid and is kept.
    if (exact) buffer = exact;
  }
  // Must come before the checks below, because the close is what sets transferFailed.
  close();
  // A download that ended early or that the server did not confirm is not kept: its bytes
  // would pass for the whole text.
  bool incomplete = isNet() && sizeKnown && done < size_ && utf16Kind_ == 0;
  if (data_->transferFailed || incomplete || longer) {
    // A failure the client found is reported by the close.
    if (!data_->transferFailed && longer) {
      printError("incomplete download: %s (more than the %lld bytes announced)", hideUrlSecrets(name()),
                 static_cast<long long>(size_));
    } else if (!data_->transferFailed) {
      printError("incomplete download: %s (%lld of %lld bytes)", hideUrlSecrets(name()),
                 static_cast<long long>(done), static_cast<long long>(size_));
    }
    data_->transferFailed = 0;
    std::free(buffer);
    return 9;
  }
  // Lets the content be read as a C string; done does not count this byte.
  buffer[done] = '\0';
  // The buffer passes to the object here and is not freed in this method.
  setContent(buffer, done, mtime_);
  return 0;
}

// Sums the object, its data block, its texts and the loaded content. Header map, folder table and
// network clients are not counted.
int64_t Coi::memSize() const {
  int64_t bytes = static_cast<int64_t>(sizeof(Coi)) + textFootprint(name_) + textFootprint(root_) +
                  textFootprint(refName_) + textFootprint(infoText_);
  if (data_) {
    bytes += static_cast<int64_t>(sizeof(CoiData)) + data_->contentSize +
             textFootprint(data_->modeText) + textFootprint(data_->dirMask);
  }
  return bytes;
}
