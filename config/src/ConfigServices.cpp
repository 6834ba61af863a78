// config/ConfigServices.cpp - the least-behaviour defaults of the services the configuration
// calls.
#include "config/ConfigServices.h"

#include "base/MessageLog.h"
#include "config/Config.h"

namespace {
bool archiveTypeNotRegistered() { return false; }
bool extensionNotAssociated(const char*) { return false; }
bool secondMainFontFlag() { return configServices.secondMainFont != 0; }
void setSecondMainFontFlag(bool on) { configServices.secondMainFont = on ? 1 : 0; }
bool secondBookFontFlag() { return configServices.secondBookFont != 0; }
void setSecondBookFontFlag(bool on) { configServices.secondBookFont = on ? 1 : 0; }
void ignoreNetOption(int, const char*) {}
bool frameStartsMaster() { return true; }
bool frameStartsIsolated() { return true; }
int32_t configuredStartSet() { return static_cast<int32_t>(config.startBookmarkSet); }
void logOutOfMemory(int32_t site, int32_t sizeLow, int32_t sizeHigh) {
  logError(0, "out of memory. (%ld, %ld) site %ld", static_cast<long>(sizeLow),
           static_cast<long>(sizeHigh), static_cast<long>(site));
}

constexpr ConfigServices kDefaults = {
    archiveTypeNotRegistered, extensionNotAssociated, secondMainFontFlag, setSecondMainFontFlag,
    secondBookFontFlag,       setSecondBookFontFlag,  ignoreNetOption,    frameStartsMaster,
    frameStartsIsolated,      configuredStartSet,     logOutOfMemory,     0,
    0,
};
}  // namespace

ConfigServices configServices = kDefaults;

void resetConfigServices() { configServices = kDefaults; }
