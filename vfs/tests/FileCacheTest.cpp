// vfs/tests/FileCacheTest.cpp - the memory file cache, the download disk cache names and lookups,
// and the network settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VfsTestSupport.h"
#include "base/ToolOptions.h"
#include "base/Strings.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"
#include "vfs/Coi.h"
#include "vfs/DiskCache.h"
#include "vfs/FileCache.h"
#include "vfs/TCPCore.h"

namespace {
// The tests run against the global fileCache and diskCache objects, so each one sets the limit,
// path or switch it depends on and compares counters with a value read beforehand. Objects made by
// withContent go into the cache with put, come back with get, and are checked through reference
// count, charged bytes and entry count, with fileCache.check() expected to return 0. Messages pile
// up until takeMessages hands them out joined by "|", so a test that leaves some behind would see
// them in its next comparison. The later tests cover how URLs map to disk cache files, where the
// cache root comes from, and how network options are stored.
class FileCacheTest : public VfsTest {
protected:
  // A new object holding bytes of content.
  static Coi* withContent(const char* name, int64_t bytes) {
    Coi* coi = new Coi(name);
    // One zeroed byte more than the stated length, so the content is followed by a terminator that
    // the length does not count.
    char* data = static_cast<char*>(std::calloc(static_cast<size_t>(bytes) + 1, 1));
    coi->setContent(data, bytes, 0);
    return coi;
  }
};

// Decimal, not 1048576: a limit of 10 * kMegabyte is reported as "current=10" in the overflow
// warning.
constexpr int64_t kMegabyte = 1000000;

TEST_F(FileCacheTest, PutTwiceIsIgnored) {
  Coi* coi = withContent("a", 10);
  ASSERT_EQ(fileCache.put("a", coi, "t", 0), 0);
  // The same object under the same name gives 1 and a warning. The count stays at 1, so the second
  // put took no further reference that nobody would release.
  EXPECT_EQ(fileCache.put("a", coi, "t", 0), 1);
  EXPECT_EQ(takeMessages(), "warn: cache-put twice, ignoring: a");
  EXPECT_EQ(coi->refCount(), 1);
  EXPECT_EQ(fileCache.check(), 0);
}

TEST_F(FileCacheTest, ClearCacheEmptiesTheMemoryCache) {
  ASSERT_EQ(fileCache.put("a", withContent("a", 10), "t", 0), 0);
  ASSERT_EQ(fileCache.put("b", withContent("b", 20), "t", 0), 0);
  clearCache(0, "lr");
  EXPECT_EQ(fileCache.numberOfEntries(), 0);
  EXPECT_EQ(fileCache.chargedBytes(), 0);
  // A cleared name must miss in get as well; an entry count of zero alone would not show that the
  // lookup was emptied.
  EXPECT_EQ(fileCache.get("a"), nullptr);
  EXPECT_EQ(fileCache.check(), 0);
  takeMessages();
}

TEST_F(FileCacheTest, SecondObjectUnderANameReplacesTheFirst) {
  Coi* first = withContent("a", 10);
  Coi* second = withContent("a", 20);
  // The drop counter belongs to the shared cache and may already be above zero, so the test
  // compares against this starting value.
  int64_t drops = fileCache.dropCount();
  fileCache.put("a", first, "t", 0);
  // Raises the count to 2, one for the cache and one for the caller. The replacement below takes
  // the cache's reference away, and this one keeps the object alive for the checks.
  first->incRef();  // a caller still holds the first
  fileCache.put("a", second, "t", 0);
  EXPECT_EQ(fileCache.numberOfEntries(), 1);
  EXPECT_EQ(fileCache.dropCount(), drops + 1);
  // The replaced object left the cache whole: it no longer counts and holds only the caller's
  // reference.
  EXPECT_FALSE(first->isCached());
  EXPECT_EQ(first->refCount(), 1);
  EXPECT_EQ(fileCache.chargedBytes(), second->memSize());
  Coi* got = fileCache.get("a");
  EXPECT_EQ(got, second);
  // get returned the object with a reference added for the caller, which has to be given back.
  got->decRef();
  first->decRef();
  // Bringing the count to 0 with decRef does not free the object. Once it has left the cache, the
  // last holder deletes it.
  delete first;
  EXPECT_EQ(fileCache.check(), 0);
}

TEST_F(FileCacheTest, TenMegabytesDropOldestUnheldAndWarnOnceWhenAllAreHeld) {
  // Two objects of 4 MB fit below 10 MB. The third would make 12 MB, so "one" is dropped and the
  // total returns to about 8 MB.
  setFileCacheLimit(10 * kMegabyte);
  int64_t drops = fileCache.dropCount();
  std::vector<Coi*> objects;
  for (const char* name : {"one", "two", "three"}) {
    Coi* coi = withContent(name, 4 * kMegabyte);
    objects.push_back(coi);
    ASSERT_EQ(fileCache.put(name, coi, "t", 0), 0);
  }
  // The third put made room by dropping the oldest entry, which nobody held.
  EXPECT_EQ(fileCache.numberOfEntries(), 2);
  EXPECT_EQ(fileCache.dropCount(), drops + 1);
  EXPECT_EQ(fileCache.get("one"), nullptr);
  EXPECT_EQ(takeMessages(), "");

  // These two gets hold both remaining entries, so the next put finds nothing it could drop.
  Coi* two = fileCache.get("two");
  Coi* three = fileCache.get("three");
  Coi* four = withContent("four", 4 * kMegabyte);
  // The put still succeeds: an overflow is reported but the object is stored, leaving three
  // entries and about 12 MB against a limit of 10 MB.
  ASSERT_EQ(fileCache.put("four", four, "t", 0), 0);
  EXPECT_EQ(takeMessages(), "warn: cache overflow (2), try to increase -memlimit (current=10).");
  EXPECT_EQ(fileCache.numberOfEntries(), 3);
  EXPECT_GT(fileCache.chargedBytes(), 10 * kMegabyte);
  EXPECT_EQ(fileCache.check(), 0);
  two->decRef();
  three->decRef();
}

TEST_F(FileCacheTest, AfterAThousandHeldEntriesTheNextIsTakenOut) {
  std::vector<Coi*> held;
  char name[16];
  // Runs 1001 times, e0000 to e1000, so that one held entry lies beyond the first thousand.
  for (int i = 0; i <= 1000; ++i) {
    std::snprintf(name, sizeof name, "e%04d", i);
    Coi* coi = new Coi(name);
    ASSERT_EQ(fileCache.put(name, coi, "t", 0), 0);
    // With the cache's own reference this makes 2, which marks the entry as held.
    coi->incRef();
    held.push_back(coi);
  }
  // The limit is set to exactly what is charged now, so even an object without content needs room
  // made for it.
  setFileCacheLimit(fileCache.chargedBytes());
  Coi* added = new Coi("e9999");
  ASSERT_EQ(fileCache.put("e9999", added, "t", 0), 0);
  // The thousand entries e0000 to e0999 were passed over because they are held; the next one,
  // e1000, is taken out although it is held too.
  Coi* taken = held[1000];
  EXPECT_FALSE(taken->isCached());
  EXPECT_EQ(taken->refCount(), 1);
  // 1001 entries, less e1000, plus e9999.
  EXPECT_EQ(fileCache.numberOfEntries(), 1001);
  EXPECT_EQ(takeMessages(), "note: cannot drop cache entry with 2 refs: e1000");
  EXPECT_EQ(fileCache.check(), 0);
  // Gives back the test's references. The entries still cached keep the cache's reference, while
  // e1000 drops to 0 and is deleted by hand below.
  for (Coi* coi : held) coi->decRef();
  delete taken;
}

TEST_F(FileCacheTest, RoomIsMadeByTheKeyAnEntryWasStoredUnder) {
  setFileCacheLimit(10 * kMegabyte);
  int64_t drops = fileCache.dropCount();
  // The object's own name is a file path, but it is stored under the URL. Making room for the
  // second 6 MB object must remove it by that key; looking for the object's name would find no
  // entry.
  Coi* stored = withContent("C:\\cache\\http\\host\\page", 6 * kMegabyte);
  ASSERT_EQ(fileCache.put("http://host/page", stored, "t", 0), 0);
  Coi* next = withContent("next", 6 * kMegabyte);
  ASSERT_EQ(fileCache.put("next", next, "t", 0), 0);
  EXPECT_EQ(takeMessages(), "");
  EXPECT_EQ(fileCache.numberOfEntries(), 1);
  EXPECT_EQ(fileCache.dropCount(), drops + 1);
  EXPECT_EQ(fileCache.check(), 0);
}

TEST_F(FileCacheTest, AHeldEntryLeavesTheCacheWithoutLeaking) {
  Coi* coi = withContent("a", 100);
  fileCache.put("a", coi, "t", 0);
  Coi* mine = fileCache.get("a");
  ASSERT_EQ(mine->refCount(), 2);
  // Dropping a held entry returns 0 and takes it out of the cache, with a note. The cache gives up
  // its reference, so the count goes from 2 to 1 and the object lives on with its holder.
  EXPECT_EQ(fileCache.drop("a"), 0);
  EXPECT_EQ(takeMessages(), "note: cannot drop cache entry with 2 refs: a");
  EXPECT_FALSE(mine->isCached());
  EXPECT_EQ(mine->refCount(), 1);
  EXPECT_EQ(fileCache.chargedBytes(), 0);
  // The name is already gone, so a second drop finds nothing and returns 1.
  EXPECT_EQ(fileCache.drop("a"), 1);
  { CoiAutoRelease release(mine, true); }  // the last holder deletes it

  Coi* other = withContent("b", 100);
  fileCache.put("b", other, "t", 0);
  Coi* held = fileCache.get("b");
  fileCache.clear("t");
  // clear adds the object's address to its note, unlike drop, so the expected text is built with
  // the same %p formatting.
  EXPECT_EQ(takeMessages(), "note: cannot drop cache entry with 2 refs: b (" +
                                std::string([&] { char p[32]; std::snprintf(p, sizeof p, "%p", static_cast<void*>(held)); return std::string(p); }()) +
                                ")|note: cache cleared.");
  EXPECT_FALSE(held->isCached());
  EXPECT_EQ(held->refCount(), 1);
  held->decRef();
  delete held;
}

TEST_F(FileCacheTest, ContentChangesAreCharged) {
  Coi* coi = withContent("a", 100);
  fileCache.put("a", coi, "t", 0);
  int64_t before = fileCache.chargedBytes();
  char* more = static_cast<char*>(std::calloc(1001, 1));
  EXPECT_EQ(coi->setContent(more, 1000, 0), 0);
  // The content grows from 100 to 1000 bytes while cached, and the charge follows by the
  // difference of 900.
  EXPECT_EQ(fileCache.chargedBytes(), before + 900);
  EXPECT_EQ(fileCache.check(), 0);
  Coi loose("loose");
  // An object that was never put has no charge to adjust, so resize refuses it with 9.
  EXPECT_EQ(fileCache.resize(&loose, 0, 10), 9);
}

TEST_F(FileCacheTest, DiskCacheFileNames) {
  // A fixed root makes the expected names independent of the machine's temporary folder.
  ASSERT_EQ(setDiskCachePath("C:\\c"), 0);
  struct Case {
    const char* url;
    const char* file;  // below the root; none when not cached
  } cases[] = {
      {"http://h/a.zip?x=1", "http\\h\\a.zip"},
      {"http://h/a.zip//e/f", "http\\h\\a.zip%2F%2Fe%2Ff"},
      {"http://h/a.tar.gz", "http\\h\\a.tar.gz"},
      {"http://h/a b/c.txt", "http\\h\\a%20b%2Fc.txt"},
      {"http://h/\xE4", "http\\h\\%E4"},
      {"https://h.example:8080/x", "https\\h.example:8080\\x"},
      {"ftp://h/pub/f", "ftp\\h\\pub%2Ff"},
      {"file://h/x", nullptr},
      {"http://h", nullptr},
      // Names that would not stay a file of their own below the host's folder.
      {"http://../x", nullptr},
      {"http://./x", nullptr},
      {"http://h/..", nullptr},
      {"http://h/.", nullptr},
      {"http://h/", nullptr},
      {"http://user@h/x", nullptr},
      {"http://h\\..\\..\\x/y", nullptr},
      {"http://h:/x", nullptr},
      {"http://h:8a/x", nullptr},
      {"http://h/con", nullptr},
      {"http://h/nul.txt", nullptr},
      {"http://con/x", nullptr},
  };
  // The query is cut off, and slashes after the host become %2F, so a file lies directly in its
  // host's folder: "a b/c.txt" turns into "a%20b%2Fc.txt". The refused URLs return null without a
  // message, as the final message check shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    char target[512];
    const char* made = diskCacheFileName(c.url, target, sizeof target);
    if (!c.file) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made), std::string("C:\\c\\00-zmt-cache\\") + c.file);
  }
  char small[50];
  // The name would take just 26 characters, yet a buffer of 50 is refused, so the size is not
  // judged by this result alone. The second call is refused too but adds no second warning.
  EXPECT_EQ(diskCacheFileName("http://h/x", small, sizeof small), nullptr);
  EXPECT_EQ(diskCacheFileName("http://h/x", small, sizeof small), nullptr);
  // Here the buffer is large enough to be accepted, but the name made from 600 letters does not
  // fit into 512 bytes.
  std::string longPath = "http://h/" + std::string(600, 'a');
  char target[512];
  EXPECT_EQ(diskCacheFileName(longPath.c_str(), target, sizeof target), nullptr);
  EXPECT_EQ(takeMessages(), "warn: cannot cache to disk: name buffer too small.|warn: cannot cache to disk, name too long: " + longPath);
}

TEST_F(FileCacheTest, DiskCacheRoots) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\x\\", "C:\\x\\00-zmt-cache"},
      {"C:\\x/", "C:\\x\\00-zmt-cache"},
      {"C:\\x", "C:\\x\\00-zmt-cache"},
      {"C:\\x\\00-zmt-cache", "C:\\x\\00-zmt-cache"},
  };
  // A trailing slash of either kind is absorbed, and a path that already ends in the cache folder
  // does not get it appended twice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(setDiskCachePath(c.path), 0);
    EXPECT_STREQ(diskCacheDir(), c.root);
  }
  std::string tooLong(505, 'p');
  EXPECT_EQ(setDiskCachePath(tooLong.c_str()), 9);
  EXPECT_EQ(takeMessages(), "error: cache path too long: " + tooLong);
}

TEST_F(FileCacheTest, ConfiguredCachePathComesFirst) {
  // Forgets a directory set by an earlier test, so that the next diskCacheDir call has to work it
  // out from the settings.
  diskCache.reset();
  copyString(serviceSettings.diskCacheSettings.path, "C:\\configured",
             sizeof serviceSettings.diskCacheSettings.path);
  EXPECT_STREQ(diskCacheDir(), "C:\\configured\\00-zmt-cache");
  ASSERT_EQ(setDiskCachePath("C:\\set"), 0);  // a path set afterwards replaces it
  EXPECT_STREQ(diskCacheDir(), "C:\\set\\00-zmt-cache");
  // The settings are cleared before the cache is reset; otherwise the next lookup would pick up
  // the configured path again.
  resetServiceSettings();
  diskCache.reset();
  EXPECT_STRNE(diskCacheDir(), "C:\\configured\\00-zmt-cache");
}

TEST_F(FileCacheTest, WithoutTempTheDiskCacheTurnsItselfOff) {
  // Copied into strings before the environment changes, because the pointers from getenv may not
  // survive a _putenv.
  std::string temp = std::getenv("TEMP") ? std::getenv("TEMP") : "";
  std::string tmp = std::getenv("TMP") ? std::getenv("TMP") : "";
  // On Windows an empty value removes the variable. Restoring an empty string further down
  // therefore leaves a variable that was unset at the start unset again.
  _putenv("TEMP=");
  _putenv("TMP=");
  diskCache.reset();
  EXPECT_STREQ(diskCacheDir(), "");
  // Asked twice on purpose: the first failure switches the disk cache off, and the note must
  // appear once.
  EXPECT_STREQ(diskCacheDir(), "");
  EXPECT_FALSE(isDiskCacheEnabled());
  EXPECT_EQ(takeMessages(), "note: cannot cache to disk: no TEMP variable found.");
  // The checks above are EXPECTs, not ASSERTs, so a failure still reaches this restore and later
  // tests find their temporary folder.
  _putenv_s("TEMP", temp.c_str());
  _putenv_s("TMP", tmp.c_str());
  diskCache.reset();
}

TEST_F(FileCacheTest, UrlsAreFoundInTheDiskCache) {
  // Puts the cache root inside the test's own folder, where writeFile creates its files.
  ASSERT_EQ(setDiskCachePath(path("").c_str()), 0);
  std::string root = diskCacheDir();
  auto cacheFile = [&](const std::string& relative, const std::string& bytes) {
    // The root is a full path; cutting off the test folder's prefix leaves the relative part that
    // writeFile is given.
    writeFile(root.substr(path("").size()) + "\\" + relative, bytes);
  };
  cacheFile("http\\h\\page", "cached page\n");
  // The two redirect files differ in their line ends, CR LF here and a bare LF below. Both kinds
  // have to be understood.
  cacheFile("http\\h\\moved", "[zmt-cache-redirect]\r\nhttp://h/page\r\n");
  cacheFile("http\\h\\lost", "[zmt-cache-redirect]\nhttp://h/missing\n");
  currentToolOptions.noInfo = 1;

  Coi* page = fileCache.get("http://h/page");
  ASSERT_NE(page, nullptr);
  // A file loaded from disk also enters the memory cache: one reference is the cache's, the other
  // the caller's.
  EXPECT_EQ(page->refCount(), 2);
  EXPECT_TRUE(page->isCached());
  EXPECT_EQ(readAllLines(*page), "cached page\n");
  // Answered from memory with the same object. It adds another reference, hence the two releases
  // below.
  EXPECT_EQ(fileCache.get("http://h/page"), page);
  page->decRef();
  page->decRef();

  Coi* moved = fileCache.get("http://h/moved");
  ASSERT_NE(moved, nullptr);
  // The redirect entry leads to the content of the page it names, not to its own text.
  EXPECT_EQ(readAllLines(*moved), "cached page\n");
  moved->decRef();

  EXPECT_EQ(fileCache.get("http://h/lost"), nullptr);
  char missing[512];
  // The note names the file of the redirect's target, not that of "lost", so the expected path is
  // computed for the target.
  diskCacheFileName("http://h/missing", missing, sizeof missing);
  EXPECT_EQ(takeMessages(), "note: failed to load cache file: " + std::string(missing));
  EXPECT_EQ(fileCache.get("http://h/none"), nullptr);
  EXPECT_EQ(fileCache.get("C:\\not\\a\\url"), nullptr);
  setDiskCacheEnabled(false);
  // Memory has to be emptied as well, or the page would still be found there and the disabled disk
  // cache would not be what is tested.
  fileCache.clear("t");
  EXPECT_EQ(fileCache.get("http://h/page"), nullptr);
  EXPECT_EQ(fileCache.check(), 0);
}

TEST_F(FileCacheTest, NetworkSettings) {
  setNetOption(1, "150");
  // A value below 500 is raised to 500, while 800 further down is taken as it is.
  EXPECT_EQ(currentToolOptions.webTimeout, 500);
  setNetOption(1, "800");
  EXPECT_EQ(currentToolOptions.webTimeout, 800);
  // The option is written to the global set as well as to the current one.
  EXPECT_EQ(globalToolOptions.webTimeout, 800);
  setNetOption(2, "0");
  // 0 stands for a limit of 30000000; other values count in millions, so "12" gives 12000000.
  EXPECT_EQ(currentToolOptions.webLimit, 30000000);
  setNetOption(2, "12");
  EXPECT_EQ(currentToolOptions.webLimit, 12000000);
  setNetOption(3, "proxy.local");
  EXPECT_STREQ(proxyHost(), "proxy.local");
  // Without a port in the text the proxy port is 80.
  EXPECT_EQ(proxyPort(), 80);
  setNetOption(3, "proxy.local:3128");
  EXPECT_EQ(proxyPort(), 3128);
  EXPECT_TRUE(isProxyConfigured());
}
}  // namespace

namespace {

// The disk cache is on at start; the configuration's "cachetodisk" and "-nocache" switch it off.
TEST(DiskCacheSwitch, OnAtStartOffByTheConfigurationOrTheOption) {
  // Both switches are put into their start state, since earlier tests may have changed either one.
  resetServiceSettings();
  diskCache.reset();
  EXPECT_TRUE(isDiskCacheEnabled());
  serviceSettings.diskCacheSettings.enabled = 0;  // "cachetodisk no"
  // The configuration and the option are separate switches, and the cache is on while both allow
  // it. Here one turns it off, and two steps further the other does.
  EXPECT_FALSE(isDiskCacheEnabled());
  serviceSettings.diskCacheSettings.enabled = 1;
  setDiskCacheEnabled(false);     // "-nocache"
  EXPECT_FALSE(isDiskCacheEnabled());
  // The reset undoes the option's switch; the configuration was already set back to 1.
  diskCache.reset();
  EXPECT_TRUE(isDiskCacheEnabled());
}

}  // namespace
