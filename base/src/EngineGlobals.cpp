// base/EngineGlobals.cpp - the engine's process-wide state, the user agent and the switch
// queries.
#include "base/EngineGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/SpecialChars.h"
#include "base/Strings.h"

// Holds the process-wide engine state and answers questions about it and the current tool options.
// An AgentNameScope places a name in the state, and getUserAgent includes it while the scope
// lives.
EngineGlobals engine;

void setUserAgent(const char* text) { engine.userAgentOverride = text; }

const char* getUserAgent() {
  if (engine.userAgentOverride) return engine.userAgentOverride;
  // The pointer returned stays valid per thread, until that thread calls again and the text is
  // rebuilt.
  thread_local char agent[90];
  if (engine.agentNameInUse)
    std::snprintf(agent, sizeof agent, "Zamtool/1.9.5 (zmt %s, windows-any)", engine.agentName);
  else
    copyString(agent, "Zamtool/1.9.5 (windows-any)", sizeof agent);
  // The platform tail names plain windows.
  char* tail = std::strstr(agent, "windows-any)");
  if (tail) copyString(tail, "windows)", static_cast<int>(sizeof agent - (tail - agent)));
  return agent;
}

AgentNameScope::AgentNameScope(const char* name) {
  copyString(engine.agentName, name ? name : "", sizeof engine.agentName);
  engine.agentNameInUse = true;
}

AgentNameScope::~AgentNameScope() { engine.agentNameInUse = false; }

void notifyTraceCallback(const char* format, ...) {
  if (!engine.traceCallback) return;
  // Longer messages are cut to 1024 characters.
  char text[1025];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  engine.traceCallback(text);
}

uint64_t getBytesDone() { return static_cast<uint64_t>(currentToolOptions.bytesDone); }
void resetBytesDone() { currentToolOptions.bytesDone = 0; }

bool infoEnabled() { return currentToolOptions.quiet == 0 && currentToolOptions.noInfo == 0; }
int getQuietLevel() { return currentToolOptions.quiet; }
int getZkxReadMode() { return currentToolOptions.fastMode; }

// Accepts four spellings by their beginning: for "-dir" these are "-dirs", "-dir", "-sdir" and
// "-udir". The "s" forms also set slashPatterns if it is still 0, and the "u" form switches to
// Linux syntax, so a successful test can change options.
bool isOption(const char* argument, const char* optionName) {
  if (!argument || !optionName || optionName[0] != '-') return false;
  size_t length = std::strlen(optionName);
  if (length >= 91) return false;
  char spelled[96];
  std::snprintf(spelled, sizeof spelled, "%ss", optionName);
  // Must precede the plain test, which would also match "-dirs" and return without setting
  // slashPatterns.
  if (strBegins(argument, spelled)) {
    if (!currentToolOptions.slashPatterns) currentToolOptions.slashPatterns = 1;
    return true;
  }
  if (strBegins(argument, optionName)) return true;
  std::snprintf(spelled, sizeof spelled, "-s%s", optionName + 1);
  if (strBegins(argument, spelled)) {
    if (!currentToolOptions.slashPatterns) currentToolOptions.slashPatterns = 1;
    return true;
  }
  std::snprintf(spelled, sizeof spelled, "-u%s", optionName + 1);
  if (strBegins(argument, spelled)) {
    setLinuxSyntax(1);
    return true;
  }
  return false;
}

void afterLoadHook() {}
