// vfs/CoiWeb.cpp - the network side's smaller facilities: the preload variants, the whole
// content handed out, a header fetch, one listing entry by name, and the same-site and
// same-domain checks of two URLs.
#include "vfs/Coi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/CoiNames.h"
#include "vfs/HttpClient.h"

namespace {

// Loads web content into memory, reads headers, searches listings and compares URLs. The preload
// variants differ only in the arguments they hand to the common preload, and handing out content
// goes through the same call before it reads the data block. The web download reads into a large
// work buffer, decides text or binary from the first bytes, and stores a copy of the exact size.
// The two URL checks are independent of objects: one compares everything up to the host's closing
// slash, the other just the end of the host name.
constexpr int64_t kWebProbeBytes = 1024;

// The length of "http://" or "https://" at the start, else 0.
size_t schemeLength(const char* url) {
  if (strBegins(url, "http://")) return 7;
  if (strBegins(url, "https://")) return 8;
  return 0;
}

}  // namespace

int Coi::preloadSkipBinary(const char* tag) { return preload(tag, false, 1, false); }

int Coi::preloadTextOnly(const char* tag, bool skipBinaryOnly) {
  return preload(tag, false, skipBinaryOnly ? 1 : 2, false);
}

// Both outputs are cleared first, so they are null and 0 on failure. The pointer handed out is the
// data block's own buffer, not a copy, and must not be freed by the caller.
int Coi::loadContent(char** content, int64_t* size) {
  if (content) *content = nullptr;
  if (size) *size = 0;
  int rc = preload("loadContent", false, 0, true);
  if (rc != 0) return rc;
  if (!hasContent()) return 9;
  if (content) *content = data()->content;
  if (size) *size = data()->contentSize;
  return 0;
}

int Coi::fetchHeaders() {
  // Bound as a download is, so that the socket layer and the proxy are set up first.
  CoiData* block = data();
  int rc = block->bindHttp(name()) != 0 || !block->http ? 9 : block->http->openHead(name(), this);
  // The connection is closed and released whether or not the header request worked, before the
  // result is looked at.
  if (block->http) {
    block->http->closeConnection();
    (void)block->releasehttp();
  }
  if (rc != 0) return printError("cannot get headers: %s", hideUrlSecrets(name())) + 9;
  return 0;
}

// Entries that do not match lose their reference and are deleted when none is left. The match is
// returned with its reference still held, so the caller has to give it back.
Coi* Coi::findListEntry(const char* entryName) {
  if (!entryName) return nullptr;
  if (!isDirOpen()) {
    if (openDir() >= status::kSoft) return nullptr;
  }
  if (!strBegins(entryName, name())) {
    printWarning("cannot get element, name mismatch: %s / %s", entryName, name());
    return nullptr;
  }
  while (Coi* entry = nextEntry()) {
    if (std::strcmp(entry->name(), entryName) == 0) return entry;
    if (entry->decRef() <= 0) delete entry;
  }
  return nullptr;
}

int Coi::preloadWeb() {
  // The limit is at least 1000000 bytes, whatever smaller value the option holds.
  int64_t limit = currentToolOptions.webLimit > 1000000 ? currentToolOptions.webLimit : 1000000;
  if (open("rb") != 0) return 5;
  // Tested after open, so a size that becomes known while opening counts too.
  bool sizeKnown = (known_ & coiknown::kSize) != 0;
  if (sizeKnown && size_ > limit) {
    close();
    printWarning("file too large: %s (%lldm)\n", hideUrlSecrets(name()), static_cast<long long>(size_ / 1000000));
    printNote("use option -weblimit=n to change limit.\n");
    return 5;
  }
  int64_t capacity = limit + 1000;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
  if (!buffer) {
    close();
    return printError("outofmem") + 9;
  }
  // With an unknown size, reading stops at the limit and the content is cut there without a
  // message.
  int64_t want = sizeKnown && size_ < limit ? size_ : limit;
  int64_t done = 0;
  if (!(known_ & coiknown::kBinary)) {
    int64_t probe = want < kWebProbeBytes ? want : kWebProbeBytes;
    done = read(buffer, probe);
    // One zero byte among the first 1024 bytes marks the content as binary. The probed bytes stay
    // in the buffer, and the loop below goes on behind them.
    setBinary(done > 0 && std::memchr(buffer, 0, static_cast<size_t>(done)) != nullptr);
  }
  while (done < want) {
    int64_t got = read(buffer + done, want - done);
    if (got <= 0) break;
    done += got;
  }
  close();
  // The extra byte holds a closing zero that done does not count, so text content can be read as a
  // C string.
  char* exact = static_cast<char*>(std::malloc(static_cast<size_t>(done) + 1));
  if (!exact) {
    std::free(buffer);
    return printError("outofmem") + 9;
  }
  std::memcpy(exact, buffer, static_cast<size_t>(done));
  exact[done] = 0;
  std::free(buffer);
  (void)setContent(exact, done, getTime());
  return 0;
}

bool isSameSite(const char* a, const char* b, int* commonLength) {
  size_t sa = schemeLength(a ? a : "");
  size_t sb = schemeLength(b ? b : "");
  if (!sa || !sb) return false;
  auto slashAt = [](const char* url, size_t scheme) -> const char* {
    const char* host = url + scheme;
    if (strBegins(host, "www.")) host += 4;
    return std::strchr(host, '/');
  };
  const char* slashA = slashAt(a, sa);
  const char* slashB = slashAt(b, sb);
  if (!slashA || !slashB || slashA - a != slashB - b) return false;
  size_t length = static_cast<size_t>(slashA - a) + 1;
  if (std::strncmp(a, b, length) != 0) return false;
  if (commonLength) *commonLength = static_cast<int>(length);
  return true;
}

bool isSameDomain(const char* a, const char* b, int* pathOffset) {
  auto fail = [](int step) {
    if (currentToolOptions.debug) printMessage("samedom.fail.%d\n", step);
    return false;
  };
  char urlA[282], urlB[282];
  if (!a || !b || std::strlen(a) > 280 || std::strlen(b) > 280) return fail(1);
  std::snprintf(urlA, sizeof urlA, "%s/", a);
  std::snprintf(urlB, sizeof urlB, "%s/", b);
  size_t sa = schemeLength(urlA), sb = schemeLength(urlB);
  if (!sa || !sb) return fail(2);
  // The domain: the last two dot-separated labels of the host.
  auto domainOf = [](const char* url, size_t scheme, size_t* length) -> const char* {
    const char* host = url + scheme;
    if (strBegins(host, "www.")) host += 4;
    const char* end = host;
    while (*end && *end != ':' && *end != '/') ++end;
    const char* start = end;
    int dots = 0;
    // Walks back from the host's end and stops behind the second dot from the right. A host with
    // fewer than two dots is taken whole.
    while (start > host) {
      if (start[-1] == '.' && ++dots == 2) break;
      --start;
    }
    *length = static_cast<size_t>(end - start);
    return start;
  };
  size_t lengthA = 0, lengthB = 0;
  const char* domainA = domainOf(urlA, sa, &lengthA);
  const char* domainB = domainOf(urlB, sb, &lengthB);
  if (currentToolOptions.debug) printMessage("dom1: %.*s\n", static_cast<int>(lengthA), domainA);
  if (lengthA == 0) return fail(3);
  if (lengthA != lengthB) return fail(4);
  if (std::strncmp(domainA, domainB, lengthA) != 0) return fail(5);
  if (pathOffset) {
    const char* slash = std::strchr(urlA + sa, '/');
    *pathOffset = static_cast<int>(slash - urlA) + 1;
  }
  return true;
}
