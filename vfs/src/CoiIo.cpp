// vfs/src/CoiIo.cpp - opening, reading, the line window, seeking, writing, closing with kept
// file times, and the content held in memory.
#include "vfs/Coi.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/ByteScan.h"
#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/FileStat.h"
#include "base/LongPath.h"
#include "base/Numbers.h"
#include "base/TransferStats.h"
#include "base/WideName.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/FileCache.h"

namespace {
constexpr int kLineRoom = 10;        // bytes of the caller's buffer readLine leaves free
constexpr int kMoveLimit = 10265;    // most waiting bytes a refill may move

bool isWriteMode(const char* mode) {
  return !std::strcmp(mode, "r+b") || !std::strcmp(mode, "wb") || !std::strcmp(mode, "w") ||
         !std::strcmp(mode, "a");
}
}  // namespace

bool Coi::openLocal(const char* mode) {
  CoiData* block = data();
  wchar_t wideMode[8] = {};
  for (int i = 0; mode[i] && i < 7; ++i) wideMode[i] = static_cast<wchar_t>(mode[i]);
  std::wstring longForm;
  if (longPathForm(name(), &longForm)) {
    // A file named like a device ("nul.dat") is opened as the file, not as the device.
    block->file = _wfopen(longForm.c_str(), wideMode);
  } else if (useWideFileNames()) {
    WideName wide;
    wide.fromNarrow(name());
    const wchar_t* path = wide.wide();
    block->file = path ? _wfopen(path, wideMode) : nullptr;
  } else {
    block->file = std::fopen(name(), mode);
  }
  return block->file != nullptr;
}

int Coi::open(const char* mode) {
  dropProbeHandle();
  resetTransferStats();
  if (isOfficeEntry() && openOfficeEntry("open") != 0) return 9;
  CoiData* block = data();
  if (block->file) {
    // A reopen starts a new read of the file.
    std::fclose(block->file);
    block->file = nullptr;
    block->fileOpen = 0;
  }
  block->freeReadBuffer();
  block->writeMode = 0;
  block->utf16Counted = 0;
  block->openTick = getTickMs();
  if (!std::strcmp(mode, "r")) {
    block->textMode = 1;
  } else if (isWriteMode(mode)) {
    if (isNet()) return printError("write not supported: %s", name()) + 9;
    if (utf16Kind_) return printError("write to utf-16 file not supported: %s", name()) + 9;
    block->writeMode = 1;
  } else if (std::strcmp(mode, "rb") != 0) {
    return printError("unsupported mode \"%s\": %s", mode, name()) + 9;
  }
  if (block->content) {
    if (!block->writeMode) {
      block->contentPos = 0;
      return 0;
    }
    setContent(nullptr, 0, 0);
  }
  if (isHttp()) return openHttpFile(mode);
  if (isFtp()) return openFtpFile(mode);
  if (!openLocal(!std::strcmp(mode, "r") ? "rb" : mode)) return 9;
  block->fileOpen = 1;
  return 0;
}

int64_t Coi::readRaw(void* buffer, int64_t count) {
  if (data_ && data_->content) {
    int64_t n = data_->contentSize - data_->contentPos;
    if (n > count) n = count;
    if (n <= 0) return 0;
    std::memcpy(buffer, data_->content + data_->contentPos, static_cast<size_t>(n));
    data_->contentPos += n;
    return n;
  }
  if (isHttp()) return readHttp(buffer, count);
  if (isFtp()) return readFtp(buffer, count);
  if (!data_ || !data_->file) return printError("read on non-open file: %s", name());
  int64_t total = 0;
  char* target = static_cast<char*>(buffer);
  while (total < count) {
    int64_t piece = count - total < kIoPiece ? count - total : kIoPiece;
    size_t got = std::fread(target + total, 1, static_cast<size_t>(piece), data_->file);
    if (got == 0) break;
    total += static_cast<int64_t>(got);
  }
  return total;
}

int64_t Coi::read(void* buffer, int64_t count) {
  if (utf16Kind_ && (count & 1)) {
    if (count == 1) return printError("cannot read ucs-2, buffer too small: %s", name());
    --count;
  }
  int64_t n = readRaw(buffer, count);
  if (!utf16Kind_ || n <= 0) return n;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  bool littleEndian = utf16Kind_ == kUtf16LittleEndian;
  int64_t start = 0;
  if (n >= 2 && ((littleEndian && bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                 (!littleEndian && bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    start = 2;
  }
  int64_t kept = 0;
  for (int64_t i = start; i + 1 < n; i += 2) bytes[kept++] = littleEndian ? bytes[i] : bytes[i + 1];
  // The count asked for is even, so an odd result means the file ends in half a code unit.
  if ((n - start) & 1) printWarning("odd byte count in utf-16 file, last byte dropped: %s", name());
  CoiData* block = data();
  if (!block->utf16Counted) {
    block->utf16Counted = 1;
    ++globalToolOptions.utf16Reads;
  }
  return kept;
}

int Coi::readLine(char* buffer, int size) {
  CoiData* block = data();
  if (!block->readBuffer) {
    block->readBuffer = static_cast<char*>(std::malloc(kReadBufferSize));
    if (!block->readBuffer) return printError("out of memory: coi.readLine");
    block->fill = block->pos = block->endState = 0;
  }
  int32_t& fill = block->fill;
  int32_t& pos = block->pos;
  if (fill < 0 || fill > kWindowSize) return printError("int. #62 %d %d", fill < 0, fill > kWindowSize);
  if (pos < 0 || pos > kWindowSize) return printError("int. #63 %d %d", pos < 0, pos > kWindowSize);
  if (block->endState > 1) return printError("int. #65");
  char* window = block->readBuffer;
  int room = size - kLineRoom;
  int stored = 0;
  bool sawNul = false;
  // A window may hold nothing but CRs, which are dropped: then the next window is read, so that
  // a long run of CRs never looks like the end of the file.
  for (;;) {
    if (block->endState == 0 && fill < kRefillBelow) {
      if (pos + fill > kWindowSize) return printError("int. #60");
      if (fill > kMoveLimit) return printError("int. #61");
      std::memmove(window, window + pos, static_cast<size_t>(fill));
      pos = 0;
      int64_t got = read(window + fill, kWindowSize - fill);
      if (got > 0) {
        fill += static_cast<int32_t>(got);
      } else {
        block->endState = 1;
      }
    }
    if (fill == 0) {
      block->endState = 2;
      if (size > 0) buffer[0] = '\0';
      return stored;
    }
    if (pos + fill > kWindowSize) return printError("int. #63");

    int consumed = 0;
    bool lineEnded = false;
    const char* in = window + pos;
    while (consumed < fill && stored < room) {
      // The run up to the next byte that needs a look (CR, NUL, 0x1A, LF; all below 0x1B) is
      // found a word at a time and copied whole.
      int n = fill - consumed < room - stored ? fill - consumed : room - stored;
      int run = 0;
      while (run + 8 <= n) {
        uint64_t marks = bytescan::bytesBelow(bytescan::load8(in + consumed + run), 0x1B);
        if (marks) {
          run += bytescan::firstMarked(marks);
          break;
        }
        run += 8;
      }
      if (run + 8 > n) {
        while (run < n && static_cast<unsigned char>(in[consumed + run]) >= 0x1B) ++run;
      }
      bytescan::copyBytes(buffer + stored, in + consumed, run);
      stored += run;
      consumed += run;
      if (run == n) continue;
      unsigned char c = static_cast<unsigned char>(in[consumed++]);
      if (c == '\r') continue;
      if (c == 0) sawNul = true;
      buffer[stored++] = c == 0 || c == 0x1A ? '.' : static_cast<char>(c);
      if (c == '\n') {
        lineEnded = true;
        break;
      }
    }
    pos += consumed;
    fill -= consumed;
    if (lineEnded || stored > 0 || block->endState != 0) break;
  }
  if (size > 0) buffer[stored < size ? stored : size - 1] = '\0';
  return sawNul && block->textMode ? 0 : stored;
}

int Coi::seek(int64_t position, int origin) {
  if (origin != SEEK_SET) return printError("internal: seek: supports only SEEK_SET") + 9;
  CoiData* block = data();
  if (!block->content && isNet() && preload("seek", false, 0, false) != 0) {
    return printError("seek failed: %s", name()) + 9;
  }
  if (block->content) {
    if (position < 0 || position > block->contentSize) {
      return printError("cannot seek to position %s", int64ToDec(position, 0)) + 9;
    }
    block->contentPos = position;
    block->fill = block->pos = block->endState = 0;
    return 0;
  }
  if (isHttp()) return printError("cannot seek on http file") + 9;
  if (isFtp()) return printError("cannot seek on ftp file") + 9;
  if (!block->file) return printError("seek on non-open file: %s", name()) + 9;
  if (_fseeki64(block->file, position, SEEK_SET) != 0) return 9;
  // The waiting bytes of the line window belong to the old position.
  block->fill = block->pos = block->endState = 0;
  return 0;
}

int64_t Coi::write(const void* bytes, int64_t count) {
  if (hasContent()) return printError("write: conflict with cached data") + 9;
  if (isOfficeEntry()) return printError("cannot write on office entry") + 9;
  if (isHttp()) return printError("cannot write on http file") + 9;
  if (isFtp()) return printError("cannot write on ftp file") + 9;
  if (isZipEntry()) return printError("cannot write on zip entry") + 9;
  if (!data_ || !data_->file) return printError("write on non-open file: %s", name());
  const char* source = static_cast<const char*>(bytes);
  int64_t total = 0;
  while (total < count) {
    int64_t piece = count - total < kIoPiece ? count - total : kIoPiece;
    size_t written = std::fwrite(source + total, 1, static_cast<size_t>(piece), data_->file);
    total += static_cast<int64_t>(written);
    if (static_cast<int64_t>(written) < piece) break;
  }
  return total;
}

int64_t Coi::writeLine(const char* text) {
  int64_t length = static_cast<int64_t>(std::strlen(text));
  int64_t written = write(text, length);
  if (written != length) return written;
  if (write("\n", 1) != 1) return 0;
  return length + 1;
}

void Coi::close() {
  resetTransferStats();
  if (!data_) return;
  CoiData* block = data_;
  block->freeReadBuffer();
  if (block->content) block->contentPos = 0;
  if (isHttp()) {
    closeHttp();
    return;
  }
  if (isFtp()) {
    closeFtp();
    return;
  }
  block->fileOpen = 0;
  if (block->file) {
    std::fclose(block->file);
    block->file = nullptr;
  }
  if (!keepTimePending_) return;
  if (block->writeMode) {
    if (currentToolOptions.debug) printMessage("applying -keeptime after write close: %s\n", name());
    int rc = applyKeepTime();
    if (rc != 0) printWarning("cannot set file time (rc=%d) for: %s", rc, name());
  } else if (currentToolOptions.debug) {
    printMessage("skipping -keeptime after non write close: %s\n", name());
  }
}

int Coi::copyTimesFrom(Coi& other) {
  if (other.getTime() <= 0) return 5;
  mtime_ = other.mtime_;
  ctime_ = other.ctime_;
  known_ |= coiknown::kTimes;
  keepTimePending_ = 1;
  return 0;
}

int Coi::applyKeepTime() {
  keepTimePending_ = 0;
  if (!data_ || !data_->writeMode) return 5;
  DWORD attributes = ::GetFileAttributesA(name());
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  HANDLE handle = ::CreateFileA(name(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                                nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 10;
  uint64_t written = 0, created = 0;
  int rc = 0;
  if (mtime_ > 0 && makeFileTime(mtime_, &written, false) != 0) {
    rc = 11;
  } else if (ctime_ > 0 && makeFileTime(ctime_, &created, false) != 0) {
    rc = 12;
  } else if (mtime_ > 0 || ctime_ > 0) {
    FILETIME writeTime = {static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)};
    FILETIME creationTime = {static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
    if (!::SetFileTime(handle, ctime_ > 0 ? &creationTime : nullptr, nullptr,
                       mtime_ > 0 ? &writeTime : nullptr)) {
      printError("cannot set file time (rc=%u): %s", static_cast<unsigned>(::GetLastError()), name());
      rc = 13;
    }
  }
  ::CloseHandle(handle);
  return rc;
}

bool Coi::isOpen() const { return data_ && data_->fileOpen; }

int Coi::setContent(char* buffer, int64_t size, int64_t time) {
  CoiData* block = data();
  int64_t oldSize = block->contentSize;
  std::free(block->content);
  block->content = nullptr;
  block->contentSize = block->contentPos = block->contentTime = 0;
  if (buffer) {
    block->content = buffer;
    block->contentSize = size;
    block->contentTime = time;
    setSize(size);
    setTimes(time, time);
  }
  return fileCache.resize(this, oldSize, block->contentSize);
}

int Coi::releaseContent() {
  setContent(nullptr, 0, 0);
  data_->freeReadBuffer();
  return 0;
}

bool Coi::hasContent() const { return data_ && data_->content; }

int Coi::rename(const char* newName) {
  if (!useWideFileNames()) return std::rename(name(), newName) == 0 ? 0 : 9;
  WideName from, to;
  from.fromNarrow(name());
  to.fromNarrow(newName);
  const wchar_t* source = from.wide();
  const wchar_t* target = to.wide();
  return source && target && ::MoveFileW(source, target) ? 0 : 9;
}
