// toolcmds/ExtProg.h - an external command line as a child process whose standard output and
// standard error arrive in one pipe, with a second pipe as its standard input.
#pragma once

#include <cstdint>

class ExtProg {
public:
  static constexpr int kCommandSize = 1010;  // the command line and the line buffer

  ExtProg() = default;
  ~ExtProg() { (void)stop(); }
  ExtProg(const ExtProg&) = delete;
  ExtProg& operator=(const ExtProg&) = delete;

  // Formats the command line, creates the pipes and starts the child without a shell. 0; 9
  // after "cannot run: CreatePipe failed%s", "cannot run: DuplicateHandle failed%s", "cannot
  // run: CloseHandle failed%s" or a spawn failure (the suffix from formatLastError).
  [[nodiscard]] int run(int timeout, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Starts the command line with the given standard handles; the process handle is kept. 0; 9
  // after "cannot run: CreateProcess failed%s" or "cannot run: CloseHandle failed%s".
  [[nodiscard]] int spawn(const char* commandLine, void* output, void* input, void* error);
  static constexpr int kOutputEnded = -1;  // readAvailable: the child has ended (broken pipe)
  static constexpr int kReadFailed = -9;   // readAvailable: after "error during run%s"
  // The bytes read (0 when none wait right now), kOutputEnded or kReadFailed.
  int readAvailable(char* buffer, int maximum);
  // Reads until n bytes arrived or readAvailable reports an end or error: the number read.
  int read(char* buffer, int n);
  // The next output line without its line end; none when the child ended, on an error or at
  // the stop request ("!Curl: Canceling connect due to stop request (2)").
  const char* readLine();
  // Everything the child writes into a new buffer of *size + 100 bytes: 0 with *size the bytes
  // read (the caller frees *buffer with std::free); 9 after "extprog: wrong input buffer size"
  // (below 100), "outofmem %d", a full buffer or a read error (the buffer is freed).
  [[nodiscard]] int readAll(char** buffer, int* size);
  // Closes both pipe ends and ends a child that still runs. 0; 9 after "rerun: CloseHandle
  // failed%s".
  [[nodiscard]] int stop();
  // Waits for the child to end: its exit code, or -1 when there is no child.
  int waitForExit();
  // The child's process handle, none when it ended or never started.
  void* process() const { return process_; }
  const char* commandLine() const { return command_; }

private:
  static constexpr unsigned kEndWaitMs = 500;  // for a child whose output pipe just broke
  // The output pipe broke: a child that has ended gives its exit code and its handle is
  // cleared; one that still runs is not waited for.
  void noteOutputEnded();

  void* readEnd_ = nullptr;    // parent's read end of the child's output pipe
  void* writeEnd_ = nullptr;   // parent's write end of the child's input pipe
  void* process_ = nullptr;    // the child's process handle
  char command_[kCommandSize] = {};
  int timeout_ = 0;            // kept for the caller
  int64_t startTime_ = 0;      // ms, kept for the caller
  char line_[kCommandSize] = {};
  int exitCode_ = -1;          // known once the child ended and was waited for
};

// " (%d, %s)" with the calling thread's last system error and its message, in a process-wide
// buffer.
const char* formatLastError();
