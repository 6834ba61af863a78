// base/EngineNotifications.cpp - the defaults the engine uses while no user interface is
// installed.
#include "base/EngineNotifications.h"

#include "base/MessageLog.h"

namespace {

int logBox(const char* text, const char* caption, unsigned) {
  logMessage("[error] %s: %s", caption ? caption : "", text ? text : "");
  return 2;
}

constexpr EngineNotifications kDefaults = {
    .messageBox = logBox,
};

}  // namespace

EngineNotifications engineNotifications = kDefaults;

void resetEngineNotifications() { engineNotifications = kDefaults; }
