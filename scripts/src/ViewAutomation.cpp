// scripts/ViewAutomation.cpp - user commands, external programs and network-log following of a
// view.
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/Strings.h"
#include "controls/MessageBox.h"
#include "view/HandlerNesting.h"
#include "view/View.h"

namespace {

// Starts external commands for a view and scrolls a view to the end of its text. runCommandLine
// strips an optional minimize prefix, starts the process through platformSeams and, when asked to
// wait, checks its handle in steps of kWaitStepMs, pumping messages in between. A stop request
// ends the wait, not the started program.
constexpr DWORD kWaitStepMs = 250;
constexpr int64_t kWaitNoticeMs = 2000;

void reportNotStarted(HWND owner, const char* command) {
  const char* path = std::getenv("PATH");
  std::string text = command;
  text += "\n\n";
  if (std::strchr(command, '"'))
    text += "Make sure that application name and parameters are not within the same \"\" quotes.\n";
  text += "If the executable is an absolute filename, it cannot be found.\n"
          "If the executable is a relative filename, make sure that it exists in a directory\n"
          "listed in the PATH, or in the Kavrin start directory.\n\nPATH=";
  text += path ? path : "";
  messageBox(owner, text.c_str(), "cannot run this command:", MB_OK);
}

}  // namespace

// False means the start failed, with exitCode left untouched. True is returned even after a
// stopped wait; exitCode then stays at -1.
bool View::runCommandLine(const char* commandLine, int* exitCode, bool wait, bool quiet) {
  const char* command = commandLine ? commandLine : "";
  bool minimized = false;
  if (strBegins(command, "-min ")) {
    command += 5;
    minimized = true;
  } else if (strBegins(command, "-minimized ")) {
    command += 11;
    minimized = true;
  }
  void* process = nullptr;
  // The handle is requested only for a wait, since only that path closes it.
  if (!platformSeams.startProcess(nullptr, command, minimized, wait ? &process : nullptr,
                                  nullptr)) {
    if (!quiet) reportNotStarted(hwnd, command);
    return false;
  }
  if (exitCode) *exitCode = -1;
  if (!wait) return true;
  int64_t start = getTickMs();
  bool noticeShown = false;
  bool ended = false;
  while (!engine.stopRequest) {
    if (WaitForSingleObject(process, kWaitStepMs) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    pumpMessages();
    if (!noticeShown && getTickMs() - start >= kWaitNoticeMs) {
      msgf("waiting for %.20s%s", command, std::strlen(command) > 20 ? "..." : "");
      noticeShown = true;
    }
  }
  if (ended) {
    DWORD code = 0;
    if (exitCode && GetExitCodeProcess(process, &code)) *exitCode = static_cast<int>(code);
  } else {
    logMessage("[error] wait for user command stopped");
  }
  CloseHandle(process);
  return true;
}

void View::scrollToEnd(bool redraw) {
  int64_t end = lineCount(2) + bottomRows;
  if (rows < end) state.topline = static_cast<int32_t>(clampLine(end - rows));
  if (redraw) refresh(0);
}
