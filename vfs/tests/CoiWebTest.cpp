// vfs/tests/CoiWebTest.cpp - the same-site and same-domain checks, one listing entry by name,
// and the content handed out by a forced load.
#include "VfsTestSupport.h"

#include <cstring>

namespace {

// The tests compare pairs of URLs by site and by domain, then look up one entry of a local folder
// and load one whole file. Same site needs equal scheme, host and port, while same domain lets
// these differ as long as the registered name agrees. The URL checks work on text alone; the file
// tests use the fixture's folder.
TEST(CoiWeb, SameSiteAndSameDomain) {
  struct Case {
    const char* a;
    const char* b;
    bool site;
    int common;  // length up to the host's slash when the same site
    bool domain;
    int offset;  // behind the first slash of a when the same domain
  } cases[] = {
      {"http://example.org/a.html", "http://example.org/b/c.html", true, 19, true, 19},
      {"http://www.example.org/a", "http://www.example.org/b", true, 23, true, 23},
      {"https://example.org/a", "http://example.org/a", false, 0, true, 20},
      {"http://news.example.org/a", "http://shop.example.org/a", false, 0, true, 24},
      {"http://example.org:8080/a", "http://example.org/a", false, 0, true, 24},
      {"http://example.org/a", "http://example.com/a", false, 0, false, 0},
      {"http://xexample.org/a", "http://example.org/a", false, 0, false, 0},
      {"ftp://example.org/a", "ftp://example.org/a", false, 0, false, 0},
      {"http://example.org", "http://example.org", false, 0, true, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    int common = -1, offset = -1;
    EXPECT_EQ(isSameSite(c.a, c.b, &common), c.site);
    // The position is compared only when the answer is true; no value is promised for a refusal.
    if (c.site) { EXPECT_EQ(common, c.common); }
    EXPECT_EQ(isSameDomain(c.a, c.b, &offset), c.domain);
    if (c.domain) { EXPECT_EQ(offset, c.offset); }
  }
  std::string longUrl = "http://example.org/" + std::string(300, 'p');
  // The host is the same, but a URL of 319 characters is refused for its length. The position may
  // be null when it is not wanted.
  EXPECT_FALSE(isSameDomain(longUrl.c_str(), "http://example.org/", nullptr));
}

class CoiWebFiles : public VfsTest {};

TEST_F(CoiWebFiles, ListEntryByName) {
  writeFile("dir/one.txt", "1\n");
  writeFile("dir/two.txt", "22\n");
  Coi folder(path("dir").c_str());
  Coi* two = folder.findListEntry((path("dir") + "\\two.txt").c_str());
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->getSize(), 3);
  // A found entry carries a reference for the caller, who drops it and deletes the entry.
  if (two->decRef() <= 0) delete two;
  folder.closeDir();
  EXPECT_EQ(folder.findListEntry((path("dir") + "\\three.txt").c_str()), nullptr);
  folder.closeDir();
  // A name outside the folder is reported as a mismatch. The message is searched for, not compared
  // whole, as other text follows it.
  EXPECT_EQ(folder.findListEntry("elsewhere\\two.txt"), nullptr);
  EXPECT_NE(takeMessages().find("cannot get element, name mismatch: elsewhere\\two.txt / "), std::string::npos);
  folder.closeDir();
}

TEST_F(CoiWebFiles, LoadContentHandsOutTheWholeFile) {
  std::string bytes = "alpha\nbeta\n" + std::string(5000, 'x');
  Coi coi(writeFile("whole.txt", bytes).c_str());
  char* content = nullptr;
  int64_t size = 0;
  ASSERT_EQ(coi.loadContent(&content, &size), 0);
  ASSERT_NE(content, nullptr);
  // The text is built from the returned size, here 6 + 5 + 5000 = 5011 bytes, without relying on a
  // terminator.
  EXPECT_EQ(std::string(content, static_cast<size_t>(size)), bytes);
  Coi missing(path("missing.txt").c_str());
  // Both variables still hold the results of the first load, so null and 0 afterwards show that a
  // failed load resets them.
  EXPECT_NE(missing.loadContent(&content, &size), 0);
  EXPECT_EQ(content, nullptr);
  EXPECT_EQ(size, 0);
}

}  // namespace
