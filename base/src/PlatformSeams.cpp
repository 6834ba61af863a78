// base/PlatformSeams.cpp - the defaults of the platform services.
#include "base/PlatformSeams.h"

#include <windows.h>

#include "base/Clock.h"
#include "base/Progress.h"
#include "base/ShellQueries.h"

namespace {

bool queuedInput() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

bool keyStateDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

constexpr PlatformSeams kDefaults = {
    .now = getTickMs,
    .inputPending = queuedInput,
    .keyDown = keyStateDown,
    .consoleKey = pollConsoleKey,
    .specialFolder = shellSpecialFolder,
};

}  // namespace

PlatformSeams platformSeams = kDefaults;

void resetPlatformSeams() { platformSeams = kDefaults; }
