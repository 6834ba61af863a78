// vfs/src/DiskCache.cpp - the download disk cache folder and the names of its files.
#include "vfs/DiskCache.h"

#include "config/ServiceSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "vfs/CoiNames.h"

// Turns a download's URL into the name of one file below the cache root, in the form
// root\scheme\host\name. The root is found on first need and then kept until it is set anew or
// reset. The host is checked and copied, while the rest of the URL is encoded into a single file
// name, so its slashes create no folders. A URL that does not fit these rules yields no name and
// is simply not cached.
DiskCache diskCache;

namespace {
constexpr int kMinTargetSize = 100;

bool warnedSmallBuffer = false;

// A host of letters, digits, '.' and '-' with an optional ":port"; never "." or "..".
bool isSafeHost(const char* host, size_t length) {
  size_t nameLength = 0;
  while (nameLength < length && host[nameLength] != ':') {
    unsigned char c = static_cast<unsigned char>(host[nameLength]);
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
    ++nameLength;
  }
  if (nameLength == 0) return false;
  if (std::strspn(host, ".") >= nameLength) return false;  // only dots
  if (nameLength < length) {
    if (nameLength + 1 == length) return false;
    for (size_t i = nameLength + 1; i < length; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(host[i]))) return false;
    }
  }
  return true;
}

// A name the file system keeps as a file of its own in its folder: not empty, not only dots
// (which the system would strip to the folder itself or climb with), no device name.
bool isOwnFileName(const char* name) {
  if (!name[0] || std::strspn(name, ".") == std::strlen(name)) return false;
  static const char* const kDevices[] = {"con", "prn", "aux", "nul"};
  // Device names count with any extension, so only the part before the first dot is compared:
  // "con.txt" and "com1" are refused, "console" and "com10" are kept.
  size_t stem = std::strcspn(name, ".");
  for (const char* device : kDevices) {
    if (stem == 3 && _strnicmp(name, device, 3) == 0) return false;
  }
  if (stem == 4 && (_strnicmp(name, "com", 3) == 0 || _strnicmp(name, "lpt", 3) == 0) &&
      std::isdigit(static_cast<unsigned char>(name[3]))) {
    return false;
  }
  return true;
}

// The archive extension that begins at the text (any case) and is not followed by an entry
// path; none otherwise.
const char* archiveExtensionAt(const char* text) {
  for (int i = 0; i < archiveExtensionCount(); ++i) {
    const char* extension = archiveExtension(i);
    size_t length = std::strlen(extension);
    if (_strnicmp(text, extension, length) != 0) continue;
    const char* after = text + length;
    if (std::strncmp(after, "\\\\", 2) == 0 || std::strncmp(after, "//", 2) == 0) continue;
    return extension;
  }
  return nullptr;
}
}  // namespace

// Tries the kept root, the configured path, then TEMP and TMP. A configured path that setRoot
// refuses falls through to the temporary folder. With neither variable set, the cache is switched
// off until it is enabled or reset, and the root stays empty.
const char* DiskCache::dir() {
  if (root_[0]) return root_;
  // The configured "cachepath" comes before the temporary folder.
  if (serviceSettings.diskCacheSettings.path[0] &&
      setRoot(serviceSettings.diskCacheSettings.path) == 0)
    return root_;
  const char* folder = std::getenv("TEMP");
  if (!folder) folder = std::getenv("TMP");
  if (!folder) {
    enabled_ = false;
    if (!notedNoTemp_ && infoEnabled()) printNote("cannot cache to disk: no TEMP variable found.");
    notedNoTemp_ = true;
    return root_;
  }
  std::snprintf(root_, sizeof root_, "%s\\%s", folder, kDiskCacheFolder);
  return root_;
}

int DiskCache::setRoot(const char* path) {
  char text[kRootSize];
  copyString(text, path, sizeof text);
  char tail[32];
  std::snprintf(tail, sizeof tail, "\\%s", kDiskCacheFolder);
  // A path that already ends in the cache folder is taken as it is, so setting the result of dir()
  // again does not nest the folder. "D:\tmp" and "D:\tmp\" lead to the same root.
  if (!endsWith(text, tail)) {
    size_t length = std::strlen(text);
    if (length > 0 && (text[length - 1] == '/' || text[length - 1] == '\\')) text[--length] = '\0';
    // Refused before root_ is touched, so the former root stays in force.
    if (length + std::strlen(tail) >= sizeof text) return printError("cache path too long: %s", path) + 9;
    std::strcat(text, tail);
  }
  copyString(root_, text, sizeof root_);
  return 0;
}

void DiskCache::reset() {
  root_[0] = '\0';
  enabled_ = true;
  notedNoTemp_ = false;
}

void setDiskCacheEnabled(bool flag) { diskCache.setEnabled(flag); }
bool isDiskCacheEnabled() { return diskCache.isEnabled(); }
int setDiskCachePath(const char* path) { return diskCache.setRoot(path); }
const char* diskCacheDir() { return diskCache.dir(); }

// The target is usable as a file name only when it is returned; on null it may hold a partial
// name. outLength receives the length of the root and scheme part, both backslashes included, and
// is set even when a later check fails.
char* diskCacheFileName(const char* url, char* target, int size, int* outLength) {
  const char* scheme = strBegins(url, "http://")    ? "http"
                       : strBegins(url, "https://") ? "https"
                       : strBegins(url, "ftp://")   ? "ftp"
                                                    : nullptr;
  if (!scheme) return nullptr;
  if (size < kMinTargetSize) {
    if (!warnedSmallBuffer) printWarning("cannot cache to disk: name buffer too small.");
    warnedSmallBuffer = true;
    return nullptr;
  }
  // Holds back room for the scheme part, whose longest form "\https\" takes 7 characters and the
  // closing zero.
  copyString(target, diskCache.dir(), size - 11);
  appendFormat(target, size, "\\%s\\", scheme);
  int length = static_cast<int>(std::strlen(target));
  if (outLength) *outLength = length;
  const char* host = url + std::strlen(scheme) + 3;
  const char* slash = std::strchr(host, '/');
  if (!slash) return nullptr;
  int hostLength = static_cast<int>(slash - host);
  if (length + hostLength + 10 > size) {
    printWarning("cannot cache to disk, name too long: %s", url);
    return nullptr;
  }
  if (!isSafeHost(host, static_cast<size_t>(hostLength))) return nullptr;
  char hostName[DiskCache::kRootSize];
  copyString(hostName, host, static_cast<int>(std::strcspn(host, ":/")) + 1);
  // The host becomes a folder name, so it must not be a device name either. The port is cut off
  // for this test: "nul:80" is checked as "nul".
  if (!isOwnFileName(hostName)) return nullptr;
  std::memcpy(target + length, host, static_cast<size_t>(hostLength));
  int cursor = length + hostLength;
  target[cursor++] = '\\';
  int nameStart = cursor;
  // The characters left for the name. For a size of 512, a prefix of 30 and a host of 11 this is
  // 460, and the tests below always leave at least one unused.
  int budget = size - length - hostLength - 11;
  for (const char* p = slash + 1; *p;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      // An archive extension ends the name and drops the rest of the URL. If ".zip" is in the
      // list, "x.zip?v=2" becomes "x.zip", so different queries share one file.
      if (const char* extension = archiveExtensionAt(p)) {
        int extensionLength = static_cast<int>(std::strlen(extension));
        if (budget <= extensionLength) {
          printWarning("cannot cache to disk, name too long: %s", url);
          return nullptr;
        }
        std::memcpy(target + cursor, p, static_cast<size_t>(extensionLength));
        cursor += extensionLength;
        budget -= extensionLength;
        break;
      }
    }
    bool kept = std::isalnum(c) || c == '+' || c == '-' || c == '_' || c == '.';
    int cost = kept ? 1 : 3;
    if (budget <= cost) {
      printWarning("cannot cache to disk, name too long: %s", url);
      return nullptr;
    }
    if (kept) {
      target[cursor++] = static_cast<char>(c);
    } else {
      // Writes a percent sign and two hex digits: "a/b?c=1" becomes "a%2Fb%3Fc%3D1". A '%' in the
      // URL turns into "%25", which keeps it apart from the codes made here. The closing zero is
      // overwritten by the next character.
      std::snprintf(target + cursor, 4, "%%%02X", c);
      cursor += 3;
    }
    budget -= cost;
    ++p;
  }
  target[cursor] = '\0';
  // Anything that would not stay one file below the host's folder is simply not cached.
  if (!isOwnFileName(target + nameStart)) return nullptr;
  return target;
}
