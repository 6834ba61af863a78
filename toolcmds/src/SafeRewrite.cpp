// toolcmds/src/SafeRewrite.cpp - rewriting files through a new file beside them.
#include "toolcmds/SafeRewrite.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include "base/EnginePrint.h"
#include "base/FileQueries.h"

// Drops an unfinished rewrite first, so one object can serve several files in turn. On 9 no new
// file is left open and temp_ is empty.
int SafeRewrite::open(const char* path, bool keepTime) {
  abandon();
  // A write-protected original is not replaced behind its protection.
  int32_t folder = 0, writable = 1;
  if (getFileStat(path, &folder, nullptr, &writable, nullptr, nullptr) == 0 && (folder || !writable)) {
    return 9;
  }
  path_ = path;
  failed_ = false;
  haveTimes_ = keepTime && readFileTimes(path, &times_);
  HANDLE h = createFileBeside(path, &temp_);
  if (h == INVALID_HANDLE_VALUE) {
    temp_.clear();
    return 9;
  }
  // On success the descriptor owns the handle, so from then on closing the descriptor or the
  // stream closes it too; the error path below follows that.
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  file_ = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
  if (!file_) {
    if (descriptor < 0) {
      CloseHandle(h);
    } else {
      _close(descriptor);
    }
    removeFreshFile(temp_.c_str());
    temp_.clear();
    return 9;
  }
  return 0;
}

bool SafeRewrite::write(const void* data, size_t length) {
  if (!file_ || failed_) return false;
  // A failed write is remembered: later writes are refused and commit discards the new file.
  if (length && std::fwrite(data, 1, length, file_) != length) failed_ = true;
  return !failed_;
}

int SafeRewrite::commit() {
  if (!file_) return 9;
  // The flush is checked on its own: a close does not report every failed write of its buffer.
  bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
  // The close stands first in the expression so that it runs even after an earlier failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) {
    removeFreshFile(temp_.c_str());
    temp_.clear();
    return 9;
  }
  int rc = replaceFileContent(temp_.c_str(), path_.c_str(), haveTimes_ ? &times_ : nullptr);
  if (rc == filerewrite::kIncomplete) {
    printWarning("%s was not fully rewritten, its new content is kept in: %s\n", path_.c_str(),
                 temp_.c_str());
  }
  // Clearing the name keeps a later abandon from deleting the file that the warning above says is
  // kept.
  temp_.clear();
  return rc == filerewrite::kDone ? 0 : 9;
}

void SafeRewrite::abandon() {
  // The stream is closed before the removal, since Windows normally refuses to delete a file that
  // is still open.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  removeFreshFile(temp_.c_str());
  temp_.clear();
}
