// view/tests/ClipLoadTest.cpp - the clipboard text of the system clipboard loaded, appended and
// cleared as "// clip" by a view, a clipboard list of names loaded as files, and the clipboard
// monitor: a change by another program is loaded once, the same text again is not, nothing is
// read during an own clipboard operation, and names or URLs on the clipboard are offered.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "ViewTestViews.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/ChromeOverlays.h"
#include "controls/ClipUrlMenu.h"
#include "controls/Clipboard.h"
#include "textstore/TextStore.h"

extern int32_t clipLoadCount;

namespace {

// Text put on the clipboard as another program would put it.
void offerText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  size_t length = std::strlen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  std::memcpy(GlobalLock(block), text, length + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

TextBlock* clipText() {
  for (int i = 1; i < textStore.blockCount(); ++i)
    if (textStore.blockAt(i)->isClip) return textStore.blockAt(i);
  return nullptr;
}

std::string lines(const TextBlock* b) {
  std::string out;
  for (uint32_t i = 0; b && i < b->lineCount; ++i) {
    if (i) out += '|';
    std::string line = b->line(static_cast<int32_t>(i));
    // The prefix line is widened with blanks to column 80: shown with one.
    if (i == 0) line = line.substr(0, line.find_last_not_of(' ') + 1) + " ";
    out += line;
  }
  return out;
}

int logged(const char* text) {
  int n = 0;
  for (int i = 0; i < 100; ++i)
    if (std::strstr(messageLogLine(i), text)) ++n;
  return n;
}

class ClipLoadTest : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    config.clip = ClipControl{};
    textStore.clear();
    ASSERT_EQ(textStore.addSnapText(":snapfile zmt,1.0.7,lprefix=:file:\n:file:\na.txt\nalpha\n\n"), 0);
    ASSERT_EQ(textStore.finishLoad(), 0);
    makeViews(1);
    view(0).store = &textStore;
    clipLoadCount = 0;
  }
  void TearDown() override {
    config.clip = ClipControl{};
    textStore.clear();
    ViewListFixture::TearDown();
  }
};

TEST_F(ClipLoadTest, LoadAppendAndClearTheClipText) {
  EXPECT_EQ(view(0).loadClipboard(2, 0), 1) << "nothing to clear yet";
  EXPECT_EQ(clipText(), nullptr);

  offerText("one\r\ntwo\r\nthree");
  ASSERT_EQ(view(0).loadClipboard(0, 0), 0);
  TextBlock* c = clipText();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(lines(c), ":file: |// clip |one |two |three | ");
  EXPECT_EQ(logged("loaded 3 lines, 15 chars from clip."), 1);
  EXPECT_EQ(clipLoadCount, 1);
  EXPECT_EQ(textStore.check(), 0);
  EXPECT_EQ(logged("int. #"), 0);
  // The view stands on the clipboard text.
  EXPECT_EQ(view(0).state.topline, view(0).clampLine(c->firstLine - 5));

  // The separator and the jump are the option rows the configuration reader sets.
  (void)config.applyOption("clipAppendUseSeparator", "yes");
  (void)config.applyOption("clipLoadTop", "no");
  (void)config.applyOption("clipLoadBottom", "yes");
  view(0).state.topline = 0;
  view(0).rows = 3;  // a short view, so that the bottom of the text is not the first row
  offerText("four");
  ASSERT_EQ(view(0).loadClipboard(1, 0), 0);
  EXPECT_EQ(clipText(), c) << "appended in place";
  EXPECT_EQ(lines(c), std::string(":file: |// clip |one |two |three |") + config.clip.separator + " |four | ");
  EXPECT_EQ(logged("appended 1 lines, 4 chars from clip."), 1);
  EXPECT_EQ(clipLoadCount, 2);
  ASSERT_NE(view(0).clampLine(c->firstLine - 5), view(0).clampLine(c->endLine - view(0).rows + 3));
  EXPECT_EQ(view(0).state.topline, view(0).clampLine(c->endLine - view(0).rows + 3)) << "at the bottom";

  ASSERT_EQ(view(0).loadClipboard(2, 0), 0);
  EXPECT_EQ(lines(c), ":file: |// clip | ");
  EXPECT_EQ(logged("clip text cleared."), 1);
  EXPECT_EQ(clipLoadCount, 0);
  EXPECT_EQ(std::string(textStore.blockAt(1)->line(2)), "alpha ") << "the other text stays";
}

TEST_F(ClipLoadTest, MonitorLoadsAChangeOnceAndNotDuringOwnOperations) {
  config.clip.autoReload = 1;
  offerText("first change");
  view(0).onClipboardChange();
  ASSERT_NE(clipText(), nullptr);
  EXPECT_EQ(lines(clipText()), ":file: |// clip |first change | ");
  EXPECT_EQ(clipLoadCount, 1);

  // The same text again (another notice of the same copy) is not loaded again.
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 1);

  // While the program itself works on the clipboard, a notice is not followed.
  offerText("second change");
  clipBusyEnter();
  view(0).onClipboardChange();
  clipBusyLeave();
  EXPECT_EQ(clipLoadCount, 1);
  EXPECT_EQ(lines(clipText()), ":file: |// clip |first change | ");

  // The next notice sees the new text once.
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 2);
  EXPECT_EQ(lines(clipText()), ":file: |// clip |second change | ");
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 2);

  // With duplicates allowed the same text is handled again; appending keeps the first.
  config.clip.allowDuplicates = 1;
  config.clip.autoReload = 0;
  config.clip.autoAppend = 1;
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 3);
  EXPECT_EQ(lines(clipText()), ":file: |// clip |second change |second change | ");
}

// A write of our own forgets the last text's digest: the same text copied again afterwards is
// a change to take, not a duplicate notice.
TEST_F(ClipLoadTest, OwnWriteForgetsTheLastDigest) {
  config.clip.autoReload = 1;
  offerText("same text");
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 1);
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 1) << "a second notice of the same copy";
  ASSERT_EQ(clip.setText("ours", 0), 0);
  clip.ownWriteUntil = 0;  // the delay after our own write has passed
  offerText("same text");
  view(0).onClipboardChange();
  EXPECT_EQ(clipLoadCount, 2);
}

TEST_F(ClipLoadTest, MinimumLinesKeepsShortTextsOutOfAutomaticLoads) {
  config.clip.minLines = 3;
  offerText("a\nb");
  EXPECT_EQ(view(0).loadClipboard(0, 1), 2);
  EXPECT_EQ(clipText(), nullptr);
  offerText("a\nb\nc");
  EXPECT_EQ(view(0).loadClipboard(0, 1), 0);
  EXPECT_NE(clipText(), nullptr);
  // A load the user asks for is never refused for its length.
  offerText("a");
  EXPECT_EQ(view(0).loadClipboard(0, 0), 0);
}

// Every non-empty clipboard line names a file to load; the texts come behind the loaded ones.
TEST_F(ClipLoadTest, ClipboardListOfNamesIsLoadedAsFiles) {
  const char* names[] = {"clip-list-one.txt", "clip-list-two.txt"};
  for (const char* n : names) {
    FILE* f = std::fopen(n, "wb");
    ASSERT_TRUE(f);
    std::fprintf(f, "inside %s\n", n);
    std::fclose(f);
  }
  offerText("clip-list-one.txt\r\n\r\nclip-list-two.txt\r\n");
  int rc = view(0).loadClipboardFileList(true);
  for (const char* n : names) std::remove(n);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(textStore.blockCount(), 4);
  EXPECT_STREQ(textStore.blockAt(1)->line(1), "a.txt ");
  EXPECT_STREQ(textStore.blockAt(2)->line(2), "inside clip-list-one.txt ");
  EXPECT_STREQ(textStore.blockAt(3)->line(2), "inside clip-list-two.txt ");
}

// A clipboard of file names or URLs makes the first view offer to load them.
TEST_F(ClipLoadTest, NamesOnTheClipboardAreOffered) {
  createOverlays(&view(0));
  config.clip.fileNameMonitoring = 1;
  struct Case {
    const char* text;
    bool offered;
  } cases[] = {{"c:\\a.txt\r\nc:\\b.txt\r\nd:/c.txt", true},
               {"http://example.org/a\nhttp://example.org/b\n", true},
               {"ftp://host/x", true},
               {"plain words", false},
               {"c:relative", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    view(0).chrome.clipUrlMenu->visible = false;
    offerText(c.text);
    view(0).onClipboardChange();
    EXPECT_EQ(view(0).chrome.clipUrlMenu->visible, c.offered);
  }
  offerText("c:\\a.txt\r\nc:\\b.txt\r\nd:/c.txt");
  view(0).onClipboardChange();
  EXPECT_STREQ(view(0).chrome.clipUrlMenu->texts[0], "open 3 clip URLs");
  EXPECT_STREQ(view(0).chrome.clipUrlMenu->texts[1], "append 3 clip URLs");
  freeOverlays(&view(0));
}

}  // namespace
