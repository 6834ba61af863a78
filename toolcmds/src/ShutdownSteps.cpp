// toolcmds/ShutdownSteps.cpp - this library's steps of the engine shutdown.
#include "toolcmds/ToolCommands.h"

#include "base/EngineShutdown.h"
#include "toolcmds/ContextRing.h"

namespace {
void releaseContextRing() { contextRing.release(); }
}  // namespace

void installToolCommandShutdown() {
  engineShutdownHooks.releaseContextRing = releaseContextRing;
  engineShutdownHooks.freeAllVars = freeAllVars;
  engineShutdownHooks.releaseUnbufferedBlock = releaseUnbufferedBlock;
}
