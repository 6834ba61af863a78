// vfs/FileCache.h - the process-wide memory cache of Coi objects by name, bounded by the
// engine's memory limit.
#pragma once

#include <cstdint>

#include "base/KeyMap.h"
#include "base/LinkedList.h"

class Coi;

// The engine's memory limit (memoryLimit of the base library, 314,572,800 bytes by default) as
// the file cache, whole downloads of other than http names and office parts read it; the setter
// takes bytes, for tests below setMemLimit's smallest value.
int64_t fileCacheLimit();
void setFileCacheLimit(int64_t bytes);

// Cached objects are found by the exact name they were put under and kept in insertion order.
// The cache holds one reference on each and hands every object out with one more. Making room
// drops the oldest entries that nobody else holds.
class FileCache {
public:
  static constexpr int kScanBeforeForce = 1000;  // referenced nodes passed before one is taken

  FileCache() = default;
  // Releases what is left without messages.
  ~FileCache();
  FileCache(const FileCache&) = delete;
  FileCache& operator=(const FileCache&) = delete;

  // Stores coi under name (flags bit 0: keep it off the disk cache). 0; 1 already cached
  // ("cache-put twice, ignoring: %s"); 9 without name or object. When nothing can be dropped to
  // make room it warns once, "cache overflow (%d), try to increase -memlimit (current=%d).",
  // and goes over the limit.
  int put(const char* name, Coi* coi, const char* tag, int flags);
  // The cached object with one more reference; for a URL not in memory, a file of the download
  // disk cache loaded into a new cached object. None otherwise.
  Coi* get(const char* name);
  // Takes the entry out: 0, or 1 when the name is not cached. An object nobody else holds is
  // deleted; one still held leaves the cache (charge, flag and the cache's reference) and lives
  // on with its holders ("cannot drop cache entry with %d refs: %s").
  int drop(const char* name);
  // Empties the cache; notes "cache cleared." when a message hook is installed.
  void clear(const char* tag);
  // Adds newSize - oldSize to the charge of coi: 0, or 9 when coi is missing or not cached.
  int resize(Coi* coi, int64_t oldSize, int64_t newSize);

  // The charge counter, or with sum the footprints of the entries that have a state block.
  int64_t chargedBytes(bool sum = false) const;
  int64_t peakBytes() const { return peakBytes_; }
  int64_t dropCount() const { return dropCount_; }
  int numberOfEntries() const { return index_.size(); }
  // 0 when index, order list and charges agree, else the number of the broken rule.
  int check() const;

private:
  // One order node with the key its object was stored under.
  struct Entry;
  static Entry* entryOf(ListNode* node);
  // The node to drop for making room, or none.
  Entry* findDroppable() const;
  // Gives back the cache's hold on the object: charge, flag, reference; deletes it when nobody
  // else holds it. False when it is still held.
  bool release(Coi* coi);
  void releaseAll(bool withMessages);

  KeyMap index_;            // name -> Entry
  LinkedList order_;        // entries, oldest first
  int64_t chargedBytes_ = 0; // bytes charged for the cached objects
  int64_t peakBytes_ = 0;    // highest chargedBytes_ seen
  int64_t dropCount_ = 0;    // entries dropped for room or replaced by a newer one
};

extern FileCache fileCache;

// Clears the engine's memory file cache with the reason tag ("xl2" after the start-up load,
// "lr" from the reload path, "sd" at shutdown). The value is ignored.
void clearCache(int ignored, const char* reason);

