// base/PlatformSeams.cpp - the defaults of the platform services.
#include "base/PlatformSeams.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/Clock.h"
#include "base/Progress.h"
#include "base/ShellQueries.h"

namespace {

bool queuedInput() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

bool keyStateDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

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
  char* line = static_cast<char*>(std::malloc(length + 1));
  if (!line) return false;
  std::memcpy(line, commandLine ? commandLine : "", length + 1);
  BOOL started = CreateProcessA(application, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &info);
  std::free(line);
  if (!started) return false;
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
    .now = getTickMs,
    .inputPending = queuedInput,
    .keyDown = keyStateDown,
    .consoleKey = pollConsoleKey,
    .specialFolder = shellSpecialFolder,
    .startProcess = createProcess,
};

}  // namespace

PlatformSeams platformSeams = kDefaults;

void resetPlatformSeams() { platformSeams = kDefaults; }
