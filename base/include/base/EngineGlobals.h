// base/EngineGlobals.h - the engine's process-wide state: message and trace hooks, the stop
// request, the user agent, console state, the engine switches that are not part of the option
// records, and the switch queries over the current option record.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/FormatAttr.h"
#include "base/ToolOptions.h"

// The engine's message hook: kind 1 error, 2 warning, 3 note. Its result is ignored.
using MessageCallbackFn = int (*)(int kind, const char* text);

struct EngineGlobals {
  // Set once by start-up (the viewer installs onEngineMessage); none on a console host.
  MessageCallbackFn MessageCallback = nullptr;
  // 1 asks every running engine operation to stop at its next poll.
  std::atomic<uint8_t> stopRequest{0};
  // The viewer's trace mode ("-trace"): diagnostic "[blue] " lines and engine notes reach the log.
  std::atomic<bool> traceMode{false};
  // Set once the viewer's start-up has completed; some internal checks report only afterwards.
  std::atomic<bool> startupComplete{false};
  void (*traceCallback)(const char*) = nullptr; // receives engine trace texts

  // Console state; the viewer never sets up a console, so all of it stays off there.
  bool consolePresent = false;          // standard output is a console
  bool cursorAtTopLeft = false;         // the cursor stood at the top-left corner at set-up
  void* consoleOutput = nullptr;        // console output handle
  uint16_t consoleAttributes = 7;       // text attributes found at set-up
  int consoleWidth = 0;                 // known console width in columns
  bool consoleWidthKnown = false;       // consoleWidth was set
  int consoleHeight = 0;                // console rows, 0 = unknown
  int pagerLines = 0;                   // line feeds counted on the current page
  unsigned pageNumber = 0;              // pages shown

  // Engine switches set by the option parser.
  bool waitOnError = false;             // "-waitonerr": wait for ENTER after an error
  bool extendedErrors = false;          // "-exterr", "-detail"
  bool rawHelp = false;                 // "-rawhelp": printx prints without tag conversion
  bool htmlMode = false;                // "-html": console output as HTML
  bool debugProgress = false;           // report out-of-range progress values

  // The command whose errors "-echoonerr" echoes.
  int argCount = 0;
  char** args = nullptr;

  char* numberText = nullptr;           // loaded number text of lookupLineNumber, owned (malloc)

  // Console keys and throughput.
  bool noEscKey = false;                // "-noesckey": Escape does not stop long operations
  bool stopShown = false;               // "[stopped by user]" was printed in this run
  bool enterPressed = false;            // Enter was pressed at the console during the run
  int64_t runStartTick = 0;             // tick of the run's start; 0 = the process start

  // HTTP user agent.
  const char* userAgentOverride = nullptr; // caller-owned User-Agent text, or none
  char agentName[40] = {};              // tool name inside the default user agent
  bool agentNameInUse = false;          // agentName is part of the default user agent
};

extern EngineGlobals engine;

// Makes the text (kept by reference, not copied) the User-Agent of HTTP requests.
void setUserAgent(const char* text);
// The override when set; otherwise the engine's own agent text, naming the agent name when one
// is in use. At most 89 characters; the text lies in a thread-local buffer that the next call
// overwrites.
const char* getUserAgent();

// Puts a tool name (at most 39 characters) into the default user agent for the scope's lifetime.
class AgentNameScope {
public:
  explicit AgentNameScope(const char* name);
  ~AgentNameScope();
  AgentNameScope(const AgentNameScope&) = delete;
  AgentNameScope& operator=(const AgentNameScope&) = delete;
};

// Formats at most 1024 characters and passes them to the trace callback when one is set.
void notifyTraceCallback(const char* format, ...) KV_PRINTF(1, 2);

// Text bytes processed by the current load or snapshot (the current option record).
uint64_t getBytesDone();
void resetBytesDone();

// Output is not quiet and "-noinf" is off.
bool infoEnabled();
// 0, 1 ("-quiet") or 2 ("-quiet=2").
int getQuietLevel();
// Read-ahead mode of the ZKX block reader ("-fast" sets 1).
int getZkxReadMode();

// True when the argument spells the option (a name beginning with "-", shorter than 91
// characters): the name itself as a prefix; the name followed by "s", or "-s" and the name
// without its dash (both also switch slash escapes on); or "-u" and the name without its dash
// (also switches linux syntax on at level 1). A name without the leading "-" never matches.
bool isOption(const char* argument, const char* optionName);

// Called by the viewer once after the start-up load; does nothing.
void afterLoadHook();

// True when engine file names go through WideName: UTF-8 names ("-uname") or escape names
// ("-tname") in the current options. The zip writer's ANSI-through-wide switch joins them once
// that writer exists.
inline bool useWideFileNames() {
  return currentToolOptions.utf8Names != 0 || currentToolOptions.wideNames != 0;
}
