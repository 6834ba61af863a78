// controls/Clipboard.cpp - the clipboard object.
#include "controls/Clipboard.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/MessageLog.h"

Clipboard clip;

int32_t clipBusyCount = 0;
int32_t clipWriteDelay = 750;
int64_t clipOwnWriteUntil = 0;

namespace {

char* copyOf(const char* text, int* status) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) {
    logError(0, "out of memory. (%ld, %ld)", 0L, static_cast<long>(length + 1));
    if (status) *status = 5;
    return nullptr;
  }
  std::memcpy(copy, text, length + 1);
  if (status) *status = 0;
  return copy;
}

}  // namespace

char* Clipboard::takeText(int mode, int* status) {
  int ignored;
  if (!status) status = &ignored;
  if (mode == 2) {
    if (!internalText) {
      *status = 1;
      return nullptr;
    }
    return copyOf(internalText, status);
  }
  if (mode == 0 && snapshotMode) {
    if (!rememberedText) {
      *status = 10;
      return nullptr;
    }
    return copyOf(rememberedText, status);
  }
  *status = 1;
  return nullptr;
}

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
  if (snapshotMode) return textAvailable || dropAvailable;
  return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_HDROP);
}

int Clipboard::setInternalText(const char* text) {
  int status = 0;
  char* copy = copyOf(text ? text : "", &status);
  if (!copy) return 9;
  std::free(internalText);
  internalText = copy;
  internalLength = static_cast<int32_t>(std::strlen(copy));
  return 0;
}

void Clipboard::snapshotFormats() {
  textAvailable = IsClipboardFormatAvailable(CF_TEXT);
  dropAvailable = IsClipboardFormatAvailable(CF_HDROP);
  snapshotMode = true;
}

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

void clipBusyEnter() { ++clipBusyCount; }

void clipBusyLeave() {
  if (--clipBusyCount < 0) {
    logError(0, "int. #81292");
    clipBusyCount = 0;
  }
}
