// config/ConfigServices.cpp - the least-behaviour defaults of the services the configuration
// calls.
#include "config/ConfigServices.h"

#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"

namespace {
// The stored settings sit in the same global table as the function pointers, so a setter below
// changes the very object that resetConfigServices() overwrites.
ConfigServices& s() { return configServices; }

bool archiveTypeNotRegistered() { return false; }
bool extensionNotAssociated(const char*) { return false; }
// Flags are kept as 0 or 1 but read back by comparing with 0, so another non-zero value placed in
// the table also reads as on.
bool secondMainFontFlag() { return s().secondMainFont != 0; }
void setSecondMainFontFlag(bool on) { s().secondMainFont = on ? 1 : 0; }
bool secondBookFontFlag() { return s().secondBookFont != 0; }
void setSecondBookFontFlag(bool on) { s().secondBookFont = on ? 1 : 0; }
void ignoreNetOption(int, const char*) {}
bool masterFrameFlag() { return s().masterFrame != 0; }
bool isolatedFrameFlag() { return s().isolatedFrame != 0; }
// Taken from config at the time of the call, not from the table, so a reset of the services leaves
// it alone.
int32_t configuredStartSet() { return static_cast<int32_t>(config.startBookmarkSet); }
void logOutOfMemory(int32_t site, int32_t sizeLow, int32_t sizeHigh) {
  logError(0, "out of memory. (%ld, %ld) site %ld", static_cast<long>(sizeLow),
           static_cast<long>(sizeHigh), static_cast<long>(site));
}

void setMasterFrameFlag(bool on) { s().masterFrame = on ? 1 : 0; }
void setIsolatedFrameFlag(bool on) { s().isolatedFrame = on ? 1 : 0; }
void setStartLeanFlag(bool on) { s().startLean = on ? 1 : 0; }
void storeSearchDelay(int32_t ms) { s().searchDelay = ms; }
void noMonitors() {}
// The name is passed on as it stands, without normalizing; a null hotkey gives an empty name.
void copyHotkeyName(const char* hotkey, char* buffer, int size) {
  copyString(buffer, hotkey ? hotkey : "", size);
}

// Shows no window and waits for nobody: the result is 2 whatever the third argument asks for. The
// null checks are needed because %s must not get a null pointer.
int logBox(const char* text, const char* caption, unsigned) {
  logMessage("[error] %s: %s", caption ? caption : "", text ? text : "");
  return 2;
}
// The result is 11 on each call; the buffer is emptied as well, so a caller that looks only at the
// path finds no stale text.
int noSpecialFolder(int, char* path, int size) {
  if (path && size > 0) path[0] = 0;
  return 11;
}
void noProgramFiles(char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
}
void storeClipboardWriteDelay(int32_t ms) { s().clipboardWriteDelay = ms; }
void keepBookmarkName(char*) {}

// The slot holding the wanted id, else with allocate the first one without id.
const char* scriptSlotOf(const char* wantedId, int* slot, bool allocate, const char*) {
  // Has to name the same variable as kFirstScriptId in ConfigSave.cpp, or the slots found here are
  // not the ones a save writes. Each slot takes three ids: slot 2 has its script id at
  // kFirstScript + 6, the body at + 7 and the count at + 8.
  constexpr int kFirstScript = Config::kFirstVariableId + 265;
  int freeSlot = -1;
  for (int m = 0; m < Config::kScripts; ++m) {
    const char* id = config.getvar(kFirstScript + 3 * m);
    // An empty wantedId equals the id of an unused slot, so it ends here at the first such slot,
    // even without allocate.
    if (wantedId && std::strcmp(id, wantedId) == 0) {
      if (slot) *slot = m;
      return id;
    }
    // The search goes on after a free slot, since the wanted id may stand further on. With ids
    // "a", "", "b", asking for "b" gives slot 2, while asking for "c" with allocate gives slot 1.
    if (!id[0] && freeSlot < 0) freeSlot = m;
  }
  // On failure *slot keeps its old value, so the empty result is the sign to go by.
  if (!allocate || freeSlot < 0 || !wantedId) return "";
  if (slot) *slot = freeSlot;
  // Nothing is reserved: until the id is stored in config, a call with another new id gets the
  // same slot. The pointer returned is the caller's own, unlike the one for a match, which comes
  // from config.
  return wantedId;
}

bool noContextPattern(int, const char*, const char*) { return false; }
void storeUtf8CodePage(int32_t codePage) { s().utf8CodePage = codePage; }
void setNetworkingFlag(bool on) { s().networking = on ? 1 : 0; }
void setNetTextStartFlag(bool on) { s().netTextStart = on ? 1 : 0; }
void storeNetTextPrefixMode(int32_t mode) { s().netTextPrefixMode = mode; }
void setNetTextAutoLfFlag(bool on) { s().netTextAutoLf = on ? 1 : 0; }
void storeNetTextPort(int32_t port) { s().netTextPortNumber = port; }
int32_t storedNetTextPort() { return s().netTextPortNumber; }
void setDiskCacheFlag(bool on) { s().diskCache = on ? 1 : 0; }
bool diskCacheFlag() { return s().diskCache != 0; }
void storeDiskCachePath(const char* path) {
  copyString(s().diskCachePath, path ? path : "", sizeof s().diskCachePath);
}
// Points into the table, so the text changes with the next stored path or a reset.
const char* storedDiskCachePath() { return s().diskCachePath; }
void storeDownloadQuestion(bool (*ask)()) { s().downloadQuestion = ask; }
void storeProxy(const char* host, int32_t port) {
  copyString(s().proxyHost, host ? host : "", sizeof s().proxyHost);
  s().proxyPort = port;
}
void storeZkxBulk(int32_t mode) { s().zkxBulk = mode; }
// The tests stop at the first mismatch, so a short string is not read past its end. "C:\dir",
// "c:/dir" and "\\server" pass; "C:", "C:file" and "\dir" do not, as they depend on the current
// directory or drive.
bool drivePathOrNetworkPath(const char* path) {
  if (!path) return false;
  if (path[0] == '\\' && path[1] == '\\') return true;
  bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  return letter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// Designated initializers must follow the order in which ConfigServices declares its members, so a
// new entry goes at the matching place.
constexpr ConfigServices kDefaults = {
    .isArchiveTypeRegistered = archiveTypeNotRegistered,
    .isExtensionAssociated = extensionNotAssociated,
    .isSecondMainFont = secondMainFontFlag,
    .setSecondMainFont = setSecondMainFontFlag,
    .isSecondBookFont = secondBookFontFlag,
    .setSecondBookFont = setSecondBookFontFlag,
    .setNetOption = ignoreNetOption,
    .isMasterFrame = masterFrameFlag,
    .isIsolatedFrame = isolatedFrameFlag,
    .openBookmarkSet = configuredStartSet,
    .reportOutOfMemory = logOutOfMemory,
    .setMasterFrame = setMasterFrameFlag,
    .setIsolatedFrame = setIsolatedFrameFlag,
    .setStartLean = setStartLeanFlag,
    .setSearchDelay = storeSearchDelay,
    .refreshMonitors = noMonitors,
    .normalizeHotkeyName = copyHotkeyName,
    .messageBox = logBox,
    .specialFolder = noSpecialFolder,
    .programFilesDir = noProgramFiles,
    .setClipboardWriteDelay = storeClipboardWriteDelay,
    .stripBookmarkExtension = keepBookmarkName,
    .allocScriptId = scriptSlotOf,
    .compileContextPattern = noContextPattern,
    .initUtf8Decoder = storeUtf8CodePage,
    .setNetworking = setNetworkingFlag,
    .setNetTextStart = setNetTextStartFlag,
    .setNetTextPrefixMode = storeNetTextPrefixMode,
    .setNetTextAutoLf = setNetTextAutoLfFlag,
    .setNetTextPort = storeNetTextPort,
    .netTextPort = storedNetTextPort,
    .setDiskCacheEnabled = setDiskCacheFlag,
    .isDiskCacheEnabled = diskCacheFlag,
    .setDiskCachePath = storeDiskCachePath,
    .diskCacheDir = storedDiskCachePath,
    .setDownloadQuestion = storeDownloadQuestion,
    .setProxy = storeProxy,
    .setZkxBulk = storeZkxBulk,
    .isAbsolutePath = drivePathOrNetworkPath,
    .secondMainFont = 0,
    .secondBookFont = 0,
    .masterFrame = 1,
    .isolatedFrame = 1,
    .startLean = 0,
    .searchDelay = 800,
    .clipboardWriteDelay = 750,
    .utf8CodePage = 0,
    .networking = 1,
    .netTextStart = 0,
    .netTextPrefixMode = 0,
    .netTextAutoLf = 0,
    .netTextPortNumber = 21323,
    .diskCache = 0,
    .diskCachePath = {},
    .downloadQuestion = nullptr,
    .proxyHost = {},
    .proxyPort = 0,
    .zkxBulk = 0,
};
}  // namespace

ConfigServices configServices = kDefaults;

// Puts back functions and stored values together: a replaced service is lost, and the search
// delay, for example, returns to 800.
void resetConfigServices() { configServices = kDefaults; }
