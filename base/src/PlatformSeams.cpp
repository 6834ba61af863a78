// base/PlatformSeams.cpp - the defaults of the platform services: the engine's one door to the
// window system, the shell and the clipboard.
#include "base/PlatformSeams.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/Clock.h"
#include "base/Progress.h"

namespace {

// Wraps the input queue, shell, clipboard and process calls of Windows in plain functions and
// gathers them in kDefaults. platformSeams starts as a copy of that table; its entries can be
// replaced one by one, and resetPlatformSeams puts all the defaults back.
constexpr int kMinPathSize = 260;

// The high word tells which input is in the queue now; the low word only tells what was added
// since the last call.
bool queuedInput() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

// The high bit means down and makes the value negative; the low bit is only the toggle state.
bool keyStateDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

int shellSpecialFolder(int folderId, char* path, int size) {
  if (path && size > 0) path[0] = 0;
  // SHGetPathFromIDListA takes no buffer size and may write up to 260 characters, so a smaller
  // buffer is refused.
  if (!path || size < kMinPathSize) return 10;
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &list)) || !list) return 11;
  bool found = SHGetPathFromIDListA(list, path);
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) {
    if (!found) path[0] = 0;
    // Here 13 means the path is valid but the list could not be released; 12 means no path was
    // found.
    return found ? 13 : 12;
  }
  // The shell allocated the list, so it goes back through the shell's allocator, after the path
  // has been read from it.
  allocator->Free(list);
  allocator->Release();
  if (!found) {
    path[0] = 0;
    return 12;
  }
  return 0;
}

bool shellOpen(const char* target) {
  HINSTANCE result = ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  // The result is no real handle: values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

int putClipboard(unsigned format, const void* data, size_t bytes) {
  if (!OpenClipboard(nullptr)) return 1;
  int failed = 0;
  if (!EmptyClipboard()) {
    failed = 2;
  } else {
    // The clipboard requires movable global memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* p = memory ? GlobalLock(memory) : nullptr;
    if (!p) {
      if (memory) GlobalFree(memory);
      failed = 3;
    } else {
      std::memcpy(p, data, bytes);
      GlobalUnlock(memory);
      // On success the system owns the memory, so it is freed here only when the call fails.
      if (!SetClipboardData(format, memory)) {
        GlobalFree(memory);
        failed = 4;
      }
    }
  }
  CloseClipboard();
  return failed;
}

bool createProcess(const char* application, const char* commandLine, bool minimized,
                   void** process, void** thread) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (minimized) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_MINIMIZE;
  }
  PROCESS_INFORMATION info = {};
  // The system may write into the command line: it gets a copy.
  size_t length = commandLine ? std::strlen(commandLine) : 0;
  // A null command line becomes an empty string, with one byte for its terminator.
  char* line = static_cast<char*>(std::malloc(length + 1));
  if (!line) return false;
  std::memcpy(line, commandLine ? commandLine : "", length + 1);
  BOOL started = CreateProcessA(application, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &info);
  std::free(line);
  if (!started) return false;
  // A handle the caller asks for becomes the caller's to close; the others are closed here, which
  // does not end the process.
  if (process)
    *process = info.hProcess;
  else
    CloseHandle(info.hProcess);
  if (thread)
    *thread = info.hThread;
  else
    CloseHandle(info.hThread);
  return true;
}

constexpr PlatformSeams kDefaults = {
    .now = systemTickMs,
    .inputPending = queuedInput,
    .keyDown = keyStateDown,
    .consoleKey = pollConsoleKey,
    .specialFolder = shellSpecialFolder,
    .shellOpen = shellOpen,
    .putClipboard = putClipboard,
    .startProcess = createProcess,
};

}  // namespace

PlatformSeams platformSeams = kDefaults;

void resetPlatformSeams() { platformSeams = kDefaults; }
