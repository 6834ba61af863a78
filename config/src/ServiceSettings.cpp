// config/ServiceSettings.cpp - the settings held for the subsystems above the configuration.
#include "config/ServiceSettings.h"

#include "base/Strings.h"
#include "config/FontSwitches.h"

namespace {
constexpr int32_t kSearchDelay = 800;
constexpr int32_t kExtendedSearchDelay = 1200;
constexpr int32_t kClipWriteDelay = 750;
}  // namespace

int32_t searchDelayBase = kSearchDelay;
int32_t extendedSearchDelay = kExtendedSearchDelay;
int32_t clipWriteDelay = kClipWriteDelay;
int32_t zkxBulk = 0;
NetTextSettings netTextSettings;
char ftpAnonymousPasswordSetting[100] = "qzv481@";
DiskCacheSettings diskCacheSettings;
int32_t openBookmarkSet = 0;
FontSwitches fontSwitches;

void resetServiceSettings() {
  searchDelayBase = kSearchDelay;
  extendedSearchDelay = kExtendedSearchDelay;
  clipWriteDelay = kClipWriteDelay;
  zkxBulk = 0;
  netTextSettings = NetTextSettings{};
  diskCacheSettings = DiskCacheSettings{};
  copyString(ftpAnonymousPasswordSetting, "qzv481@", sizeof ftpAnonymousPasswordSetting);
  openBookmarkSet = 0;
  fontSwitches = FontSwitches{};
}
