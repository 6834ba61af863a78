// controls/Clipboard.cpp - the clipboard object: CF_TEXT read and written, a single dropped
// file name read, snapshot mode and the figures of the last copy.
#include "controls/Clipboard.h"
#include "view/ClipWatcher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>
#include <shellapi.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/WordChars.h"
#include "textstore/TextBlock.h"
#include "view/View.h"
#include "view/ViewList.h"

// Moves text between the program and the Windows clipboard, with an internal text as a second
// store that mode 2 selects. Reads go through takeText to readSystem, which prefers CF_TEXT and
// falls back to a single dropped file name; texts handed out by takeText are malloc copies that
// the caller frees. In snapshot mode, reads that are not fresh are answered from rememberedText,
// which a fresh read fills. Writes go through setText, which counts the text, then replaces the
// clipboard content between clipBusyEnter and clipBusyLeave. The system clipboard is opened for
// the window of the first view, so without a view setText and fresh reads fail with 9.
Clipboard clip;

namespace {

constexpr int kDropNameChars = 511;
constexpr int kOutOfMemorySite = 2117705;

// Returns a malloc copy that the caller frees, or null after reporting the failed allocation. A
// null status is allowed for callers that only need the copy.
char* copyOf(const char* text, int* status) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) {
    reportOutOfMemory(kOutOfMemorySite, static_cast<int32_t>(length + 1), 0);
    if (status) *status = clipread::kOutOfMemory;
    return nullptr;
  }
  std::memcpy(copy, text, length + 1);
  if (status) *status = 0;
  return copy;
}

// The first view's window owns the clipboard for a read or write; none after the error.
bool clipboardOwner(HWND* owner) {
  if (viewCount < 1) {
    logError(0, "int. #2117701");
    return false;
  }
  if (!viewList[0]) {
    logError(0, "int. #2117702");
    return false;
  }
  *owner = viewList[0]->hwnd;
  return true;
}

}  // namespace

char* Clipboard::readSystem(int* status, bool fresh, int64_t* size, bool sizeOnly) {
  *size = 0;
  // The snapshot answers without the system clipboard, so without its owner too.
  if (!fresh && snapshotMode) {
    *status = rememberedText ? 0 : clipread::kNoSnapshotText;
    if (!rememberedText) return nullptr;
    if (sizeOnly) {
      *size = static_cast<int64_t>(std::strlen(rememberedText));
      return nullptr;
    }
    return copyOf(rememberedText, status);
  }
  HWND owner = nullptr;
  if (!clipboardOwner(&owner)) {
    *status = 9;
    return nullptr;
  }
  char* result = nullptr;
  // Text wins when both formats are offered; the file name is read only if there is no CF_TEXT.
  if (!IsClipboardFormatAvailable(CF_TEXT)) {
    if (!IsClipboardFormatAvailable(CF_HDROP)) {
      *status = clipread::kNothingOffered;
      return nullptr;
    }
    if (!OpenClipboard(owner)) {
      *status = clipread::kHeld;
      return nullptr;
    }
    HANDLE data = GetClipboardData(CF_HDROP);
    if (!data) {
      *status = clipread::kNoData;
    } else if (void* locked = GlobalLock(data)) {
      HDROP drop = static_cast<HDROP>(locked);
      // Index 0xFFFFFFFF makes DragQueryFile return the number of files instead of a name.
      UINT files = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
      if (engine.traceMode)
        logMessage("hdrop %lxh nfiles %ld", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                   static_cast<long>(files));
      if (files == 1) {
        // The extra byte holds the NUL; a name of more than 511 characters is cut.
        char name[kDropNameChars + 1] = {};
        DragQueryFileA(drop, 0, name, sizeof name);
        result = copyOf(name, status);
      } else {
        logMessage("[blue] cannot process %ld filenames", static_cast<long>(files));
        *status = clipread::kNotOneFile;
      }
      GlobalUnlock(data);
    } else {
      *status = clipread::kNotLocked;
    }
    CloseClipboard();
    // In snapshot mode only a fresh read gets this far, and its outcome replaces the remembered
    // text, even when it failed. The second copy is needed because the caller owns and frees
    // result.
    if (snapshotMode) {
      std::free(rememberedText);
      rememberedText = result ? copyOf(result, nullptr) : nullptr;
    }
    if (engine.traceMode) logMessage("clip.getdrop");
    return result;
  }
  if (!OpenClipboard(owner)) {
    *status = clipread::kHeld;
    return nullptr;
  }
  HANDLE data = GetClipboardData(CF_TEXT);
  if (!data) {
    *status = clipread::kNoData;
  } else if (sizeOnly) {
    *size = static_cast<int64_t>(GlobalSize(data));
    *status = 0;
  } else if (const char* text = static_cast<const char*>(GlobalLock(data))) {
    // The block need not be terminated within its size.
    size_t limit = GlobalSize(data);
    size_t length = strnlen(text, limit);
    result = static_cast<char*>(std::malloc(length + 1));
    if (result) {
      std::memcpy(result, text, length);
      result[length] = 0;
      *status = 0;
    } else {
      reportOutOfMemory(kOutOfMemorySite, static_cast<int32_t>(length + 1), 0);
      *status = clipread::kOutOfMemory;
    }
    GlobalUnlock(data);
  } else {
    *status = clipread::kNotLocked;
  }
  CloseClipboard();
  // A size-only call has no result, and storing that would wipe the remembered text.
  if (snapshotMode && !sizeOnly) {
    std::free(rememberedText);
    rememberedText = result ? copyOf(result, nullptr) : nullptr;
  }
  if (engine.traceMode) logMessage("clip.gettext");
  return result;
}

// Mode 2 copies the internal text, mode 1 forces a read of the system clipboard, and other modes
// accept the snapshot's answer. The caller frees the result; a null result comes with a nonzero
// status.
char* Clipboard::takeText(int mode, int* status) {
  int ignored;
  if (!status) status = &ignored;
  if (mode == 2) {
    if (!internalText) {
      *status = clipread::kNothingOffered;
      return nullptr;
    }
    return copyOf(internalText, status);
  }
  int64_t size = 0;
  return readSystem(status, mode == 1, &size, false);
}

int64_t Clipboard::contentSize(int mode) {
  if (mode == 2) return internalText ? internalLength : 0;
  int status = 0;
  int64_t size = 0;
  readSystem(&status, false, &size, true);
  return size;
}

// Counts an unfinished last line too: "a\nb" gives 2, "a\n" gives 1 and an empty text 0. On
// failure the read status is returned and *count is left untouched.
int Clipboard::lineCount(int mode, int64_t* count) {
  int status = 0;
  char* text = takeText(mode, &status);
  if (!text) return status;
  int64_t lines = 0;
  const char* p = text;
  for (; *p; ++p)
    if (*p == '\n') ++lines;
  if (p != text && p[-1] != '\n') ++lines;
  std::free(text);
  *count = lines;
  return 0;
}

bool Clipboard::hasContent() {
  // During a snapshot the recorded flags answer, so the result stays the same if another program
  // changes the clipboard meanwhile.
  if (snapshotMode) return textAvailable || dropAvailable;
  return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_HDROP);
}

int Clipboard::setInternalText(const char* text) {
  int status = 0;
  // The copy is made before the old text is freed, so a failed allocation keeps the old text and
  // the argument may even be internalText itself. Null is stored as an empty text, which takeText
  // then returns as such.
  char* copy = copyOf(text ? text : "", &status);
  if (!copy) return 9;
  std::free(internalText);
  internalText = copy;
  internalLength = static_cast<int32_t>(std::strlen(copy));
  return 0;
}

namespace {
// The written-out form of a German umlaut of the code page, or none.
const char* umlautSpelling(unsigned char c) {
  // The cases are byte values above 0x7F, so callers must cast to unsigned char; a negative char
  // would match none of them.
  switch (c) {
    case 0xC4: return "Ae";
    case 0xD6: return "Oe";
    case 0xDC: return "Ue";
    case 0xDF: return "ss";
    case 0xE4: return "ae";
    case 0xF6: return "oe";
    case 0xFC: return "ue";
    default: return nullptr;
  }
}
}  // namespace

// Measures first, then fills a block of exactly that size. The bytes 66 FC 72 count as length 3
// and expanded 4, so 5 bytes are allocated with the NUL. The caller frees the result; null comes
// back for a null text or a failed allocation.
char* Clipboard::expandUmlauts(const char* text) {
  if (!text) return nullptr;
  size_t length = 0, expanded = 0;
  for (const char* p = text; *p; ++p, ++length) {
    const char* spelling = umlautSpelling(static_cast<unsigned char>(*p));
    expanded += spelling ? std::strlen(spelling) : 1;
  }
  if (engine.traceMode) logMessage("clip expand %ld / %ld", static_cast<long>(length), static_cast<long>(expanded));
  char* result = static_cast<char*>(std::malloc(expanded + 1));
  if (!result) {
    reportOutOfMemory(kOutOfMemorySite, static_cast<int32_t>(expanded + 1), 0);
    return nullptr;
  }
  size_t used = 0;
  for (const char* p = text; *p; ++p) {
    const char* spelling = umlautSpelling(static_cast<unsigned char>(*p));
    size_t n = spelling ? std::strlen(spelling) : 1;
    if (used + n > expanded) {
      // The first pass sized the result: a longer second pass is a fault of this function.
      logError(0, "int. #233290721");
      break;
    }
    std::memcpy(result + used, spelling ? spelling : p, n);
    used += n;
  }
  result[used] = '\0';
  return result;
}

// A text of up to 10 characters is returned as the caller's own pointer. A longer one is built in
// the member buffer, which the next such call overwrites: "abcdefghijk" becomes "abc...ijk".
const char* Clipboard::shortenMiddle(const char* text) {
  if (!text) return "";
  size_t length = std::strlen(text);
  if (length <= 10) return text;
  std::snprintf(shortened, sizeof shortened, "%.3s...%s", text, text + length - 3);
  return shortened;
}

void Clipboard::countText(const char* text) {
  size_t length = std::strlen(text);
  int32_t lines = 0;
  int32_t words = 0;
  bool inWord = false;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') ++lines;
    bool word = isWordChar(static_cast<unsigned char>(*p));
    // A word is counted where a run of word characters begins, so several separators in a row add
    // nothing.
    if (word && !inWord) ++words;
    inWord = word;
  }
  if (length > 0 && text[length - 1] != '\n') ++lines;
  copyBytes = static_cast<int32_t>(length);
  copyLines = lines;
  copyWords = words;
  // head keeps only the beginning of a long text and leaves room for the NUL.
  size_t headLength = length < sizeof head - 1 ? length : sizeof head - 1;
  std::memcpy(head, text, headLength);
  head[headLength] = 0;
}

void Clipboard::copyStats(int32_t* bytes, int32_t* lines, int32_t* words) const {
  if (bytes) *bytes = copyBytes;
  if (lines) *lines = copyLines;
  if (words) *words = copyWords;
}

int Clipboard::setText(const char* text, int mode) {
  if (!text) return logError(0, "int. #2117709") + 9;
  if (mode == 2) return setInternalText(text);
  // The figures are taken before the clipboard is opened, so they describe this text even if the
  // write then fails.
  countText(text);
  HWND owner = nullptr;
  if (!clipboardOwner(&owner)) return 9;
  lastNote[0] = 0;
  forgetClipDigests();
  // From here on, each way out must call clipBusyLeave once, or the count stays raised.
  clipBusyEnter();
  ownWriteUntil = getTickMs() + serviceSettings.clipWriteDelay;
  if (!OpenClipboard(owner)) {
    logError(0, "clipboard #1");
    clipBusyLeave();
    return 9;
  }
  // Emptying also makes the window given to OpenClipboard the clipboard's owner, which has to
  // happen before SetClipboardData.
  if (!EmptyClipboard()) {
    CloseClipboard();
    logError(0, "clipboard #2");
    clipBusyLeave();
    return 9;
  }
  size_t length = std::strlen(text);
  // Exactly the text and its NUL: readers that take the whole block (X selections under wine
  // do) must not see bytes behind the text.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  char* target = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!target) {
    if (block) GlobalFree(block);
    CloseClipboard();
    logError(0, "clipboard #3");
    clipBusyLeave();
    return 9;
  }
  std::memcpy(target, text, length + 1);
  GlobalUnlock(block);
  // On success the system owns the block and it must not be freed or written here; only a refused
  // block is still ours to free.
  if (!SetClipboardData(CF_TEXT, block)) {
    GlobalFree(block);
    CloseClipboard();
    logError(0, "clipboard #4");
    clipBusyLeave();
    return 9;
  }
  CloseClipboard();
  if (copyLines > 1)
    std::snprintf(lastNote, sizeof lastNote, "copied %d lines", static_cast<int>(copyLines));
  else
    std::snprintf(lastNote, sizeof lastNote, "copied %d chars", static_cast<int>(copyBytes));
  // Set a second time so that the delay runs from the end of the write, however long the write
  // took.
  ownWriteUntil = getTickMs() + serviceSettings.clipWriteDelay;
  clipBusyLeave();
  return 0;
}

void Clipboard::snapshotFormats() {
  textAvailable = IsClipboardFormatAvailable(CF_TEXT);
  dropAvailable = IsClipboardFormatAvailable(CF_HDROP);
  snapshotMode = true;
}

// Drops the remembered text and both flags, so hasContent and takeText ask the system again.
void Clipboard::endSnapshot() {
  std::free(rememberedText);
  rememberedText = nullptr;
  textAvailable = dropAvailable = false;
  snapshotMode = false;
}

void Clipboard::reset() {
  std::free(rememberedText);
  std::free(internalText);
  rememberedText = nullptr;
  internalText = nullptr;
  internalLength = 0;
  snapshotMode = textAvailable = dropAvailable = false;
  copyBytes = copyLines = copyWords = 0;
  std::memset(shortened, 0, sizeof shortened);
  std::memset(lastNote, 0, sizeof lastNote);
  std::memset(head, 0, sizeof head);
}

void clipBusyEnter() { ++clip.busyCount; }

void clipBusyLeave() {
  // An unmatched leave is logged and the count put back to 0, so that the next enter starts from a
  // correct base.
  if (--clip.busyCount < 0) {
    logError(0, "int. #81292");
    clip.busyCount = 0;
  }
}
