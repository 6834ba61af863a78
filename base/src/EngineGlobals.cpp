// base/EngineGlobals.cpp - the engine's process-wide state.
#include "base/EngineGlobals.h"

MessageCallbackFn MessageCallback = nullptr;
std::atomic<uint8_t> stopRequest{0};
std::atomic<bool> traceMode{false};
std::atomic<bool> startupComplete{false};
EngineGlobals engine;
