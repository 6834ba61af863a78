// bookmarks/tests/BookmarkTestSupport.h - a window-less view over a small text store with an
// open bookmark set, for the bookmark and history tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/MessageBox.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewGeometry.h"
#include "view/ViewList.h"

struct TestText {
  std::string name;
  std::vector<std::string> lines;
};

class BookmarkFixture : public ::testing::Test {
protected:

  void SetUp() override {
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    ASSERT_EQ(config.replaceLists(), 0);  // empty control and script strings
    clearMessageLog();
    codePage.select(1252);
    masterFrame = MasterFrame{};
    view = std::make_unique<View>();
    view->store = &store;
    view->index = 0;
    viewList[0] = view.get();
    viewCount = 1;
    clearAll();
    bookmarkTable.openSet = 1;
    bookmarkListVisibility.hidden = 0;
    messageBoxSettings.answer = IDYES;
    config.farBookSearchMode = 2;
    (void)KNConfig::setBookmarkDir("");
    (void)KNConfig::setString(ConfId::kHistoryMaxSteps, "15");
  }
  void TearDown() override {
    clearAll();
    bookmarkTable.openSet = -1;
    viewList[0] = nullptr;
    viewCount = 0;
    view.reset();
    messageBoxSettings.answer = 0;
  }
  static void clearAll() {
    for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
    bookmarkTable.selected = -1;
    bookmarkTable.changed = 0;
    bookmarkTable.pathConfirmed = 0;
    clearErrorDetails();
  }
  // A stream with the default header and one record per text; the view takes the store flags.
  void load(const std::vector<TestText>& texts) {
    store.clear();
    std::string stream = std::string(kDefaultSnapHeader) + "\n";
    for (const TestText& t : texts) {
      stream += ":file:\n" + t.name + "\n";
      for (const std::string& line : t.lines) stream += line + "\n";
      stream += "\n";
    }
    ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    bool on = false, namesOnPrefix = false;
    store.linePrefix(&on, &namesOnPrefix);
    view->setStoreInfo(store.blockCount() > 2, namesOnPrefix);
  }
  // Lines "name-0" .. "name-(n-1)".
  static std::vector<std::string> numbered(const std::string& name, int n, int from = 0) {
    std::vector<std::string> out;
    for (int i = from; i < from + n; ++i) out.push_back(name + "-" + std::to_string(i));
    return out;
  }
  // The global line that holds the text (-1 none).
  int32_t lineOf(const char* text) {
    // Stored lines keep a blank at their end.
    for (int32_t i = 0; i < store.lineCount(); ++i) {
      std::string line = store.lineText(i);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line == text) return i;
    }
    return -1;
  }
  // A place bookmark on the line, titled.
  void addPlace(int32_t line, const char* title) {
    view->state.topline = line;
    copyStringTo(view->state.clipText, title);
    ASSERT_EQ(view->addBookmark(line, 0), 0);
    bookmarkTable.selected = -1;
  }
  static void copyStringTo(char* target, const char* text) { std::strcpy(target, text); }
  std::string encoded() {
    std::string out;
    encodeBookmarkSet(view.get(), out);
    return out;
  }
  int read(const std::string& bytes, int* lost = nullptr) {
    return loadBookmarkBytes(view.get(), reinterpret_cast<const uint8_t*>(bytes.data()),
                             bytes.size(), &view->state, lost, nullptr);
  }
  // Printable bytes as they are, every other byte as \xNN.
  static std::string shown(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      }
    }
    return out;
  }

  TextStore store;
  std::unique_ptr<View> view;
};
