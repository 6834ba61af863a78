// vfs/src/FileCache.cpp - the memory cache of Coi objects by name and its room making.
#include "vfs/FileCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CoiText.h"
#include "base/ConsoleStatus.h"
#include "base/EngineGlobals.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/ListNode.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "vfs/Coi.h"
#include "vfs/DiskCache.h"

// Keeps loaded objects in memory by name, within a byte limit, and falls back to the disk cache
// for net names. An index finds entries by name and a list holds them in the order they were put,
// which is also the order of dropping. The cache owns one reference to each object and charges its
// size to a common total. Lookups add a reference for the caller, so an object dropped while in
// use lives on until its holder lets go.
FileCache fileCache;

void clearCache(int, const char* reason) { fileCache.clear(reason); }

namespace {
constexpr int kCacheNameSize = 512;
constexpr int kRedirectTargetMax = 511;

// Loads one disk cache file: none when it is missing, above the memory limit or unreadable.
// A missing file is a plain miss for a lookup; behind a redirect it is a failed load.
char* loadCacheFile(const char* lookupName, const char* path, bool redirectTarget, int64_t* size) {
  int64_t fileSize = getFileSize(path);
  if (fileSize < 0 && !redirectTarget) {
    if (engine.traceMode.load()) {
      printNote("file content not in disk cache:");
      printNote("lookup name: %s", lookupName);
      printNote("cache file name: %s", path);
    }
    return nullptr;
  }
  if (fileSize > fileCacheLimit()) {
    printNote("cache file too large, cannot load: %s", path);
    return nullptr;
  }
  if (infoEnabled()) printNote("using cache file %s", path);
  // A negative size gets this far only behind a redirect, and it counts as a failed load.
  char* data = fileSize < 0 ? nullptr : loadFileData(path, size);
  if (!data) printNote("failed to load cache file: %s", path);
  return data;
}
}  // namespace

int64_t fileCacheLimit() { return memoryLimit.bytes; }

// Nothing is dropped here; a lower limit takes effect at the next put.
void setFileCacheLimit(int64_t bytes) { memoryLimit.bytes = bytes; }

// The list node lies inside the entry, so an entry must leave the list before it is deleted. The
// object's cacheNode_ points back to this node.
struct FileCache::Entry {
  ListNode node;       // in order_, item = this entry
  char* key = nullptr; // the name the object was put under
  Coi* coi = nullptr;  // the cached object
};

FileCache::Entry* FileCache::entryOf(ListNode* node) { return static_cast<Entry*>(node->item); }

FileCache::~FileCache() { releaseAll(false); }

// Success gives the cache its own reference. On failure the object is left without one and still
// belongs to the caller.
int FileCache::put(const char* name, Coi* coi, const char*, int) {
  if (!name) return printError("int. #208290634") + 9;
  if (!coi) return printError("int. #208290635") + 9;
  if (coi->isCached()) return printWarning("cache-put twice, ignoring: %s", name) + 1;
  int64_t size = coi->memSize();
  int64_t limit = fileCacheLimit();
  // With a limit of 100 and 90 charged, a size of 20 drops entries until at most 80 remain. If
  // none can be dropped, the object is stored anyway and the total exceeds the limit.
  while (chargedBytes_ + size > limit) {
    Entry* victim = findDroppable();
    if (!victim) {
      printWarning("cache overflow (%d), try to increase -memlimit (current=%d).", index_.size(),
                   static_cast<int>(limit / 1000000));
      break;
    }
    if (getQuietLevel() == 0) {
      char info[64];
      std::snprintf(info, sizeof info, "%u files %u mb", static_cast<unsigned>(index_.size()),
                    static_cast<unsigned>(chargedBytes_ / 1000000));
      consoleStatus.setStatus("free", coi->name(), info, 0);
    }
    if (drop(victim->key) != 0) {
      printError("int. #258282159 on cache drop");
      break;
    }
    ++dropCount_;
  }
  // An older object under the same name gives way, because the index holds one entry for each
  // name.
  if (index_.get(name)) {
    drop(name);
    ++dropCount_;
  }
  Entry* entry = new (std::nothrow) Entry;
  if (entry) entry->key = dupText(name);
  if (!entry || !entry->key || index_.put(entry->key, entry) != 0) {
    if (entry) std::free(entry->key);
    delete entry;
    return printError("out of memory: cache put %s", name) + 9;
  }
  entry->node.item = entry;
  entry->coi = coi;
  order_.append(&entry->node);
  coi->incRef();
  coi->cached_ = 1;
  // The charge is remembered with the object, so that release takes off what was added even if
  // memSize() has changed since.
  coi->cacheCharge_ = size;
  coi->cacheNode_ = &entry->node;
  chargedBytes_ += size;
  if (chargedBytes_ > peakBytes_) peakBytes_ = chargedBytes_;
  // Downloads would be saved to the disk cache only when recognised as archives by content,
  // which no object is here.
  return 0;
}

FileCache::Entry* FileCache::findDroppable() const {
  int passed = 0;
  for (ListNode* node = order_.first(); node; node = node->next) {
    Entry* entry = entryOf(node);
    // A count of 1 is the cache's own reference, so nobody else uses the object. After
    // kScanBeforeForce objects in use, the next entry is taken even if it is in use too. Null
    // means the list ended before that.
    if (entry->coi->refCount() <= 1 || passed >= kScanBeforeForce) return entry;
    ++passed;
  }
  return nullptr;
}

// Returns true when the object was deleted; the caller may touch it afterwards only on false. The
// cache fields are cleared first, so a surviving object can be put again.
bool FileCache::release(Coi* coi) {
  chargedBytes_ -= coi->cacheCharge_;
  coi->cacheCharge_ = 0;
  coi->cached_ = 0;
  coi->cacheNode_ = nullptr;
  if (coi->refCount() > 0) coi->decRef();
  if (coi->refCount() != 0) return false;
  delete coi;
  return true;
}

int FileCache::drop(const char* name) {
  Entry* entry = static_cast<Entry*>(index_.get(name));
  if (!entry) return 1;
  Coi* coi = entry->coi;
  if (coi->cacheNode_ != &entry->node) printError("int. 187282050");
  // The name may be the entry's own key, as when put drops a victim, so it is used for the last
  // time before the key is freed.
  int rc = index_.remove(name);
  order_.remove(&entry->node);
  std::free(entry->key);
  delete entry;
  int references = coi->refCount();
  if (!release(coi) && !engine.stopRequest.load()) {
    printNote("cannot drop cache entry with %d refs: %s", references, coi->name());
  }
  return rc;
}

void FileCache::releaseAll(bool withMessages) {
  for (ListNode* node = order_.first(); node;) {
    // Read ahead, since the node is freed together with its entry.
    ListNode* next = node->next;
    Entry* entry = entryOf(node);
    Coi* coi = entry->coi;
    int references = coi->refCount();
    if (!release(coi) && withMessages && !engine.stopRequest.load()) {
      printNote("cannot drop cache entry with %d refs: %s (%p)", references, coi->name(),
                static_cast<void*>(coi));
    }
    std::free(entry->key);
    delete entry;
    node = next;
  }
  order_.clear();
  index_.reset();
}

void FileCache::clear(const char*) {
  releaseAll(true);
  if (engine.MessageCallback) {
    // Each release takes its charge off the total, so a remainder here means that the charges and
    // the total had drifted apart.
    if (chargedBytes_ != 0) {
      printNote("cache cleared (%s)", int64ToDec(chargedBytes_, 0));
    } else {
      printNote("cache cleared.");
    }
  }
  chargedBytes_ = 0;
}

// Must be told when a cached object changes its size: growing from 100 to 250 adds 150 to both the
// object's charge and the total. It makes no room itself; that waits for the next put.
int FileCache::resize(Coi* coi, int64_t oldSize, int64_t newSize) {
  if (!coi || !coi->cached_) return 9;
  int64_t change = newSize - oldSize;
  coi->cacheCharge_ += change;
  chargedBytes_ += change;
  if (chargedBytes_ > peakBytes_) peakBytes_ = chargedBytes_;
  return 0;
}

// With sum set, the current sizes of objects that have data are added up afresh, which can differ
// from the charges kept.
int64_t FileCache::chargedBytes(bool sum) const {
  if (!sum) return chargedBytes_;
  int64_t total = 0;
  for (ListNode* node = order_.first(); node; node = node->next) {
    Coi* coi = entryOf(node)->coi;
    if (!coi) {
      printError("int. #108281302");
      break;
    }
    if (coi->hasData()) total += coi->memSize();
  }
  return total;
}

// Returns 0 when list, index, back pointers, references and total agree, else the number of the
// first broken rule. The total must equal the sum of the single charges.
int FileCache::check() const {
  if (order_.check() != 0) return 1;
  if (order_.count() != index_.size()) return 2;
  int64_t charges = 0;
  for (ListNode* node = order_.first(); node; node = node->next) {
    Entry* entry = entryOf(node);
    if (!entry->coi || !entry->coi->isCached() || entry->coi->cacheNode_ != node) return 3;
    if (index_.get(entry->key) != entry) return 4;
    if (entry->coi->refCount() < 1) return 5;
    charges += entry->coi->cacheCharge_;
  }
  return charges == chargedBytes_ ? 0 : 6;
}

// A non-null result carries a reference that the caller must give back, whether it came from
// memory or disk.
Coi* FileCache::get(const char* name) {
  if (!name) return nullptr;
  if (Entry* entry = static_cast<Entry*>(index_.get(name))) {
    entry->coi->incRef();
    return entry->coi;
  }
  if (!isNetName(name) || !diskCache.isEnabled()) return nullptr;
  char path[kCacheNameSize];
  if (!diskCacheFileName(name, path, sizeof path)) return nullptr;
  int64_t size = 0;
  char* data = loadCacheFile(name, path, false, &size);
  if (!data) return nullptr;
  // A redirect file names the real URL on the line after its marker. It is followed once only; the
  // second file is taken as content whatever it begins with.
  if (strBegins(data, kDiskCacheRedirect)) {
    const char* line = data + std::strlen(kDiskCacheRedirect);
    while (*line && *line != '\n') ++line;
    if (*line == '\n') ++line;
    char target[kRedirectTargetMax + 1];
    size_t length = std::strcspn(line, "\r\n");
    if (length > static_cast<size_t>(kRedirectTargetMax)) length = kRedirectTargetMax;
    std::memcpy(target, line, length);
    target[length] = '\0';
    std::free(data);
    if (!diskCacheFileName(target, path, sizeof path)) return nullptr;
    data = loadCacheFile(name, path, true, &size);
    if (!data) return nullptr;
  }
  // The object is named after the disk file but cached under the requested name, so the next
  // lookup finds it in memory.
  Coi* coi = new (std::nothrow) Coi(path);
  if (!coi) {
    std::free(data);
    return nullptr;
  }
  coi->setContent(data, size, 0);
  put(name, coi, "dcache", 1);
  // This reference is the caller's, apart from the one put takes, so the object remains usable
  // even if put refuses it.
  coi->incRef();
  return coi;
}

