// editor/EditBuffer.cpp - the shared edit buffer: locks, load, save beside and replace, and its
// link with the text block it edits.
#include "editor/EditBuffer.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LiveCounts.h"
#include "base/FileHelpers.h"
#include "base/FileRewrite.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/Strings.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

constexpr int32_t kPlaceholderLines = 4;  // one text row and the three frame lines

const char kBinaryText[] = "[cannot edit text, contains binary]";
const char kUnloadedText[] = "[cannot load text]";
const char kNoMemoryText[] = "[out of memory]";

// Output collected in chunks so that a large text is not written line by line to the system.
class ChunkWriter {
public:
  explicit ChunkWriter(HANDLE file) : file(file) {}
  bool put(const char* bytes, int32_t count) {
    while (count > 0) {
      int32_t room = static_cast<int32_t>(sizeof buffer) - used;
      int32_t take = count < room ? count : room;
      std::memcpy(buffer + used, bytes, static_cast<size_t>(take));
      used += take;
      bytes += take;
      count -= take;
      if (used == static_cast<int32_t>(sizeof buffer) && !flush()) return false;
    }
    return true;
  }
  bool flush() {
    if (used == 0) return true;
    DWORD written = 0;
    BOOL ok = WriteFile(file, buffer, static_cast<DWORD>(used), &written, nullptr);
    bool complete = ok && written == static_cast<DWORD>(used);
    used = 0;
    return complete;
  }

private:
  HANDLE file;
  char buffer[65536];
  int32_t used = 0;
};

}  // namespace

void UndoRecord::clear() {
  std::free(heapText);
  *this = UndoRecord{};
}

EditBuffer::EditBuffer() { ++liveCounts.buffers; }

EditBuffer::~EditBuffer() {
  clearUndo();
  std::free(text);
  text = nullptr;
  --liveCounts.buffers;
}

int32_t editBufferCount() { return liveCounts.buffers; }

void EditBuffer::addEditor(TextEditor* editor) { editorList.push_back(editor); }

void EditBuffer::removeEditor(TextEditor* editor) {
  editorList.erase(std::remove(editorList.begin(), editorList.end(), editor), editorList.end());
}

int EditBuffer::lock() {
  ++lockCount;
  return 0;
}

int EditBuffer::unlock() {
  --lockCount;
  if (lockCount < 0) {
    logError(0, "wrong lock count %d on data", lockCount);
    return -1;
  }
  if (lockCount > 0) return lockCount;
  delete this;
  return 0;
}

void EditBuffer::clearUndo() {
  for (UndoRecord& record : undo) record.clear();
  nextUndo = 0;
  if (stepsFromSaved != 0) savedStepLost = 1;
}

int EditBuffer::resize(int32_t newCapacity) {
  char* fresh = static_cast<char*>(std::malloc(static_cast<size_t>(newCapacity) + 100));
  if (!fresh) {
    reportOutOfMemory(2103, newCapacity + 100, 0);
    return 9;
  }
  if (text) {
    std::memcpy(fresh, text, static_cast<size_t>(length) + 2);
  } else {
    fresh[0] = 0;
    fresh[1] = static_cast<char>(kSentinel);
    length = 0;
  }
  std::free(text);
  text = fresh;
  capacity = newCapacity;
  ++changeCount;
  return 0;
}

namespace {

// A one-line text standing in for a text that cannot be edited.
void placeholder(EditBuffer& b, const char* line) {
  int32_t n = static_cast<int32_t>(std::strlen(line));
  b.text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 2));
  if (!b.text) return;
  std::memcpy(b.text, line, static_cast<size_t>(n));
  b.text[n] = 0;
  b.text[n + 1] = static_cast<char>(EditBuffer::kSentinel);
  b.length = n;
  b.capacity = n + 1;
  b.lineCount = kPlaceholderLines;
}

// Where a colour text's text lines end: the length of the source with every colour line (the
// line after each text line) and the header line left out, copied into a new buffer.
char* dropColourLines(const char* source, int64_t size, int64_t* kept) {
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (!out) return nullptr;
  int64_t i = 0, n = 0;
  while (i < size && source[i] != '\n') ++i;  // the header line
  if (i < size) ++i;
  bool textLine = true;
  while (i < size) {
    int64_t start = i;
    while (i < size && source[i] != '\n') ++i;
    if (i < size) ++i;
    if (textLine) {
      std::memcpy(out + n, source + start, static_cast<size_t>(i - start));
      n += i - start;
    }
    textLine = !textLine;
  }
  out[n] = 0;
  *kept = n;
  return out;
}

}  // namespace

int EditBuffer::load(const char** reason, const char* given) {
  static const char* unused = nullptr;
  if (!reason) reason = &unused;
  std::free(text);
  text = nullptr;
  ++changeCount;
  capacity = length = lineCount = tabCount = crCount = lineEndMode = 0;

  char* source = nullptr;
  int64_t size = 0;
  if (given) {
    size = static_cast<int64_t>(std::strlen(given));
    source = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (source) std::memcpy(source, given, static_cast<size_t>(size) + 1);
  } else if (owner && owner->name) {
    source = loadFileData(owner->name, &size);
  }
  bool binary = false;
  if (source && std::memchr(source, 0, static_cast<size_t>(size)) != nullptr) {
    binary = true;
    std::free(source);
    source = nullptr;
  }
  if (!source) {
    char folder[513] = {};
    GetCurrentDirectoryA(sizeof folder - 1, folder);
    logMessage("current working dir: %s", folder);
    placeholder(*this, binary ? kBinaryText : kUnloadedText);
    *reason = binary ? "text contains binary or uses wide characters" : "text failed to load";
    setModified(false);
    return 9;
  }
  bool colour = isAttributeText(source);
  if (colour) {
    int64_t kept = 0;
    char* textOnly = dropColourLines(source, size, &kept);
    std::free(source);
    source = textOnly;
    size = kept;
    if (!source) {
      reportOutOfMemory(2101, static_cast<int32_t>(size), 0);
      placeholder(*this, kNoMemoryText);
      *reason = "out of memory";
      setModified(false);
      return 9;
    }
  }

  // First pass counts, the second copies.
  int64_t stored = 0;
  int32_t lines = 1, crs = 0;
  for (int64_t i = 0; i < size; ++i) {
    char c = source[i];
    if (c == '\r') {
      lineEndMode |= 1;
      ++crs;
      continue;
    }
    if (c == '\n') {
      lineEndMode |= 2;
      ++lines;
    }
    ++stored;
  }
  // A text with CRs and no LF at all has CR line ends: each CR is a line break, kept as an LF
  // and written as a CR again. Dropping them would join all its lines into one.
  const bool crLines = lineEndMode == kCrLines;
  if (crLines) {
    stored += crs;
    lines += crs;
  }
  text = static_cast<char*>(std::malloc(static_cast<size_t>(stored) + 1000));
  if (!text) {
    std::free(source);
    reportOutOfMemory(2102, static_cast<int32_t>(stored + 1000), 0);
    placeholder(*this, kNoMemoryText);
    *reason = "out of memory";
    setModified(false);
    return 9;
  }
  capacity = static_cast<int32_t>(stored + 500);
  int64_t n = 0;
  for (int64_t i = 0; i < size; ++i) {
    char c = source[i];
    if (c == '\r') {
      ++crCount;
      if (crLines) text[n++] = '\n';
      continue;
    }
    if (c == '\t') ++tabCount;
    text[n++] = c;
  }
  text[n] = 0;
  text[n + 1] = static_cast<char>(kSentinel);
  length = static_cast<int32_t>(n);
  lineCount = lines + 3;
  std::free(source);
  if (colour) logMessage("[blue] color is removed on editing");
  logMessage("[blue] %ld lines, %ld bytes", static_cast<long>(lineCount - 3),
             static_cast<long>(length));
  setModified(false);
  return 0;
}

int EditBuffer::save() {
  const char* name = owner ? owner->name : nullptr;
  if (!name || !name[0]) return 9;
  // A read-only file is refused as it is: replacing it would silently drop the protection.
  DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    logError(0, "cannot write: %s", name);
    return 9;
  }
  // The text goes to a new file beside the old one first; only once every byte is written and
  // the new file is closed is it copied over the old one, in place, so that the file opened
  // stays that file (a link's target, every hard link, its mode); a failure before leaves the old
  // file untouched.
  std::string fresh;
  HANDLE file = createFileBeside(name, &fresh);
  if (file == INVALID_HANDLE_VALUE) {
    logError(0, "cannot write: %s", name);
    return 9;
  }
  const char* lineEnd = lineEndMode == 2 ? "\n" : (lineEndMode == kCrLines ? "\r" : "\r\n");
  const int32_t lineEndLength = lineEndMode == 2 || lineEndMode == kCrLines ? 1 : 2;
  ChunkWriter out(file);
  bool complete = true;
  long written = 0;
  int32_t at = 0;
  while (complete && at < length) {
    const char* start = text + at;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(length - at)));
    int32_t piece = lf ? static_cast<int32_t>(lf - start) : length - at;
    complete = out.put(start, piece);
    if (complete && lf) complete = out.put(lineEnd, lineEndLength);
    at += piece + (lf ? 1 : 0);
    ++written;
  }
  if (complete) complete = out.flush();
  if (!CloseHandle(file)) complete = false;
  if (!complete) {
    removeFreshFile(fresh.c_str());
    logError(0, "cannot fully write, probably disk full: %s", name);
    return 9;
  }
  int replaced = replaceFileContent(fresh.c_str(), name, nullptr);
  if (replaced != filerewrite::kDone) {
    DWORD error = GetLastError();
    bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    if (full || replaced == filerewrite::kIncomplete) {
      logError(0, "cannot fully write, probably disk full: %s", name);
    } else {
      logError(0, "cannot write: %s", name);
    }
    if (replaced == filerewrite::kIncomplete) logError(0, "the saved text is kept in: %s", fresh.c_str());
    return 9;
  }
  logMessage("[blue] %ld lines written.", written);
  setModified(false);
  return 0;
}

void EditBuffer::setModified(bool flag) {
  if (!flag) {
    stepsFromSaved = 0;
    savedStepLost = 0;
  }
  uint8_t value = flag ? 1 : 0;
  if (modified == value) return;
  modified = value;
  if (flag) everModified = 1;
  if (owner) {
    owner->editModified = value;
    if (owner->store) owner->store->markChanged();
  }
}

int TextBlock::attachEditBuffer(EditBuffer* buffer) {
  buffer->lock();
  editBuffer = buffer;
  editModified = buffer->modified;
  buffer->owner = this;
  if (store) store->markChanged();
  return 0;
}

int TextBlock::detachEditBuffer(EditBuffer* buffer) {
  if (buffer->owner != this) {
    logError(0, "int. #215301148 %p/%p", static_cast<void*>(buffer->owner), static_cast<void*>(this));
    return 9;
  }
  if (editBuffer != buffer) {
    logError(0, "int. #215301149 %p/%p", static_cast<void*>(editBuffer), static_cast<void*>(buffer));
    return 9;
  }
  if (buffer->lockCount != 1) logError(0, "int. #215301150 %d", buffer->lockCount);
  editBuffer = nullptr;
  editModified = 0;
  buffer->owner = nullptr;
  if (store) store->markChanged();
  buffer->unlock();
  return 0;
}

int TextBlock::loadFromEditBuffer(int32_t* lines) {
  EditBuffer* buffer = editBuffer;
  if (!buffer || !name) return 9;
  reset(2);
  if (open() != 0) return 9;
  int rc = addText(":file:", false);
  if (rc == 0) rc = addText(name, false);
  const char* at = buffer->text;
  const char* end = buffer->text + buffer->length;
  while (rc == 0 && at < end) {
    const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    int64_t piece = lf ? lf - at : end - at;
    // An empty line is added as a bare line end.
    rc = piece > 0 ? addText(at, false, piece) : addText("\n", false, 1);
    at += piece + (lf ? 1 : 0);
  }
  if (rc == 0) rc = addText(" ", false);
  openForAdding = false;
  if (rc != 0) return 9;
  if (!outOfMemory.allocationFailed && data && reserve(used + 10) != 0) return 9;
  if (buildLineIndex() != 0) return 9;
  if (lines) *lines = static_cast<int32_t>(lineCount);
  return 0;
}
