// toolcmds/src/ExtProg.cpp - child processes with pipes for the run command.
#include "toolcmds/ExtProg.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/ToolOptions.h"

namespace {
// Runs a child process whose input and output are pipes, and reads its output by polling. run()
// builds the pipes and calls spawn(); after that read(), readLine() and readAll() fetch output
// through readAvailable(), which also notes when the output has ended. The object holds the
// process handle and both parent ends of the pipes until stop() releases them, so stop() belongs
// at the end of each run.
char lastErrorBuffer[600];

void closeHandle(void*& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}
}  // namespace

// The error code is fetched first, because later system calls may replace it. The text looks like
// " (5, Access is denied.)" and lies in one static buffer, which the next call overwrites.
const char* formatLastError() {
  DWORD code = GetLastError();
  char message[500] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                 message, sizeof message, nullptr);
  size_t n = std::strlen(message);
  while (n > 0 && (message[n - 1] == '\n' || message[n - 1] == '\r' || message[n - 1] == ' ')) {
    message[--n] = '\0';
  }
  std::snprintf(lastErrorBuffer, sizeof lastErrorBuffer, " (%d, %s)", static_cast<int>(code),
                message);
  return lastErrorBuffer;
}

int ExtProg::run(int timeout, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(command_, sizeof command_, format, args);
  va_end(args);
  // vsnprintf returns the length it would have needed, so a value at or above the buffer size
  // means a cut command, which must not be run.
  if (n < 0 || n >= static_cast<int>(sizeof command_)) {
    command_[0] = '\0';
    return printError("cannot run: command line too long\n") + 9;
  }
  if (currentToolOptions.debug) printMessage("[run: %s]\n", command_);
  timeout_ = timeout;
  startTime_ = getTickMs();

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errWrite = nullptr, inRead = nullptr,
         inWrite = nullptr;
  HANDLE self = GetCurrentProcess();
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    return printError("cannot run: CreatePipe failed%s\n", formatLastError()) + 9;
  }
  // Closes what is still open of the five handles. A handle that was closed or never made must
  // therefore be null before this is called.
  auto fail = [&](const char* what) {
    printError("cannot run: %s failed%s\n", what, formatLastError());
    for (HANDLE h : {outRead, outWrite, errWrite, inRead, inWrite}) {
      if (h) CloseHandle(h);
    }
    return 9;
  };
  // Error output is a second handle to the same pipe, so the reader gets both streams in one flow.
  if (!DuplicateHandle(self, outWrite, self, &errWrite, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    errWrite = nullptr;
    return fail("DuplicateHandle");
  }
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
    inRead = inWrite = nullptr;
    return fail("CreatePipe");
  }
  HANDLE parentRead = nullptr, parentWrite = nullptr;
  // The parent's ends are replaced by copies that are not inheritable. If the child inherited the
  // write end of its own input, it would hold that pipe open itself and not see the end of input
  // when the parent closes its end.
  if (!DuplicateHandle(self, outRead, self, &parentRead, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return fail("DuplicateHandle");
  }
  if (!DuplicateHandle(self, inWrite, self, &parentWrite, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    CloseHandle(parentRead);
    return fail("DuplicateHandle");
  }
  if (!CloseHandle(outRead) || !CloseHandle(inWrite)) {
    outRead = inWrite = nullptr;
    CloseHandle(parentRead);
    CloseHandle(parentWrite);
    return fail("CloseHandle");
  }
  outRead = inWrite = nullptr;
  readEnd_ = parentRead;
  writeEnd_ = parentWrite;
  int rc = spawn(command_, outWrite, inRead, errWrite);
  // The parent must give up its copies of the child's ends: while it held a write end, the output
  // pipe would not break when the child ends, and the readers would wait on.
  bool closed = CloseHandle(outWrite) && CloseHandle(inRead) && CloseHandle(errWrite);
  if (rc != 0) return rc;
  if (!closed) return printError("cannot run: CloseHandle failed%s\n", formatLastError()) + 9;
  return 0;
}

int ExtProg::spawn(const char* commandLine, void* output, void* input, void* error) {
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdInput = input;
  startup.hStdError = error;
  PROCESS_INFORMATION info;
  std::memset(&info, 0, sizeof info);
  char line[kCommandSize * 4 + 100];
  std::snprintf(line, sizeof line, "%s", commandLine);
  // With no application name, the program is taken from the start of the line. Handle inheritance
  // must be on for the three standard handles to reach the child.
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return printError("cannot run: CreateProcess failed%s\n", formatLastError()) + 9;
  }
  process_ = info.hProcess;
  exitCode_ = -1;
  if (!CloseHandle(info.hThread)) {
    return printError("cannot run: CloseHandle failed%s\n", formatLastError()) + 9;
  }
  return 0;
}

// Peeks first, so that ReadFile is called just when bytes are waiting and does not block. Returns
// the number of bytes read, 0 when nothing is there yet, or one of the negative codes kOutputEnded
// and kReadFailed.
int ExtProg::readAvailable(char* buffer, int maximum) {
  char peekBuffer[10];
  DWORD peeked = 0, waiting = 0;
  if (!PeekNamedPipe(readEnd_, peekBuffer, sizeof peekBuffer, &peeked, &waiting, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) {
      noteOutputEnded();
      return kOutputEnded;
    }
    return 0;
  }
  if (waiting == 0) return 0;
  DWORD got = 0;
  DWORD want = waiting < static_cast<DWORD>(maximum) ? waiting : static_cast<DWORD>(maximum);
  if (!ReadFile(readEnd_, buffer, want, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) {
      noteOutputEnded();
      return kOutputEnded;
    }
    printError("error during run%s\n", formatLastError());
    return kReadFailed;
  }
  if (currentToolOptions.debug && got > 10) {
    char shown[65];
    int n = got < 64 ? static_cast<int>(got) : 64;
    for (int i = 0; i < n; ++i) shown[i] = buffer[i] >= 0x20 || buffer[i] < 0 ? buffer[i] : '.';
    shown[n] = '\0';
    printMessage("[%d = ext.read] %s\n", static_cast<int>(got), shown);
  }
  return static_cast<int>(got);
}

// Waits until n bytes have come; a smaller count means that the output ended or a read failed.
int ExtProg::read(char* buffer, int n) {
  int have = 0;
  while (have < n) {
    int got = readAvailable(buffer + have, n - have);
    if (got < 0) break;
    if (got == 0) {
      sleepMs(20);
      continue;
    }
    have += got;
  }
  return have;
}

// Reads byte by byte, so nothing behind the line end is taken from the pipe. Returns null at the
// end of output, on a failed read with no text yet, or on a stop request, which also discards a
// partial line. The text lies in line_ and is replaced by the next call; an overlong line comes
// back in several parts.
const char* ExtProg::readLine() {
  int length = 0;
  while (length < kCommandSize - 10) {
    if (engine.stopRequest.load()) {
      printMessage("!Curl: Canceling connect due to stop request (2)\n");
      return nullptr;
    }
    int got = readAvailable(line_ + length, 1);
    if (got < 0) {
      if (length == 0) return nullptr;
      break;  // the last line had no line end
    }
    if (got == 0) {
      sleepMs(20);
      continue;
    }
    ++length;
    if (line_[length - 1] == '\n') break;
  }
  line_[length] = '\0';
  if (char* cr = std::strchr(line_, '\r')) *cr = '\0';
  if (char* lf = std::strchr(line_, '\n')) *lf = '\0';
  return line_;
}

// On entry *size is the limit, on success the length read; the caller frees the buffer with
// std::free. On failure *buffer stays null.
int ExtProg::readAll(char** buffer, int* size) {
  *buffer = nullptr;
  if (*size < 100) return printError("extprog: wrong input buffer size\n") + 9;
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(*size) + 100));
  if (!data) return printError("outofmem %d\n", *size) + 9;
  int have = 0;
  for (;;) {
    // Reaching the limit counts as too much output, even if the child has nothing more to send:
    // with a size of 100, at most 99 bytes are accepted.
    if (have >= *size) {
      std::free(data);
      return 9;
    }
    int got = readAvailable(data + have, *size - have);
    if (got == kOutputEnded) break;
    if (got < 0) {
      std::free(data);
      return 9;
    }
    if (got == 0) sleepMs(20);
    have += got;
  }
  data[have] = '\0';
  *buffer = data;
  *size = have;
  return 0;
}

void ExtProg::noteOutputEnded() {
  if (!process_) return;
  // The pipe breaks as the child ends; its process object may follow a moment later. A child
  // that closed its output and runs on keeps its handle, so that stop() ends it: the reader
  // never waits for it.
  if (WaitForSingleObject(process_, kEndWaitMs) != WAIT_OBJECT_0) return;
  (void)waitForExit();  // keeps the exit code and clears the handle
}

// Blocks without a time limit while a process handle is held. Later calls return the stored exit
// code, as the handle is gone by then.
int ExtProg::waitForExit() {
  if (!process_) return exitCode_;
  WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  exitCode_ = GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
  CloseHandle(process_);
  process_ = nullptr;
  return exitCode_;
}

int ExtProg::stop() {
  int rc = 0;
  for (void** end : {&readEnd_, &writeEnd_}) {
    if (*end && !CloseHandle(*end)) rc = printError("rerun: CloseHandle failed%s\n", formatLastError()) + 9;
    *end = nullptr;
  }
  if (process_) {
    // A wait of zero merely asks whether the child still runs; one that has ended is not
    // terminated. The exit code is not fetched here.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      if (currentToolOptions.verbose) printMessage("[stopping child process.]\n");
      TerminateProcess(process_, 1);
    }
    closeHandle(process_);
  }
  return rc;
}
