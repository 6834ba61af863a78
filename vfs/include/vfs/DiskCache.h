// vfs/DiskCache.h - the download disk cache folder and the names of its files.
#pragma once

#include "config/ServiceSettings.h"

#include <cstdint>

constexpr const char* kDiskCacheFolder = "00-zmt-cache";
constexpr const char* kDiskCacheRedirect = "[zmt-cache-redirect]";

// The folder under the user's temporary folder where downloads have files of their own. It is
// only read here.
class DiskCache {
public:
  static constexpr int kRootSize = 512;

  // The root; when empty, set from the configured "cachepath", else worked out from "TEMP", else
  // "TMP". Without either the cache turns
  // itself off (noted once, "cannot cache to disk: no TEMP variable found.") and "" is returned.
  const char* dir();
  // The path with "\00-zmt-cache" appended unless it ends so already: 0, or 9 ("cache path too
  // long: %s").
  int setRoot(const char* path);
  void setEnabled(bool flag) { enabled_ = flag; }
  // Off after setEnabled(false) ("-nocache") or when the configuration's "cachetodisk" is off.
  bool isEnabled() const { return enabled_ && serviceSettings.diskCacheSettings.enabled != 0; }
  // Back to the state at start (tests).
  void reset();

private:
  char root_[kRootSize] = {};  // the cache folder; empty until needed or set
  bool enabled_ = true;        // lookups are made
  bool notedNoTemp_ = false;   // the missing TEMP was noted
};

extern DiskCache diskCache;

void setDiskCacheEnabled(bool flag);
bool isDiskCacheEnabled();
int setDiskCachePath(const char* path);
const char* diskCacheDir();

// The cache file of a URL: root, '\', scheme folder, '\', host, '\' and the escaped path (letters,
// digits, "+-_." kept, an archive extension ends the name, every other byte "%XX"). None for
// another scheme, a target below 100 bytes, a name that does not fit, a host of other than
// letters, digits, '.', '-' and an optional ":port", and a name that would not stay a file of
// its own below the host's folder. length (when given) receives the length of root and scheme.
char* diskCacheFileName(const char* url, char* target, int size, int* length = nullptr);
