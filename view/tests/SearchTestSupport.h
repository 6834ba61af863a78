// view/tests/SearchTestSupport.h - a window-less view over a small text store, with a scripted
// clock and input queue, for the search pass and hit navigation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ViewTestViews.h"
#include "base/EngineGlobals.h"
#include "base/PlatformSeams.h"
#include "bookmarks/BookmarkTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/SearchTrigger.h"
#include "view/View.h"

// One text of a test store: its name and its content lines.
struct TestText {
  std::string name;
  std::vector<std::string> lines;
};

// The clock: successive reads give successive ticks; the last one repeats.
struct ScriptedClock {
  static inline std::vector<int64_t> ticks;
  static inline size_t next = 0;
  static inline int64_t last = 0;
  static int64_t now() {
    if (next < ticks.size()) last = ticks[next++];
    return last;
  }
  static void script(std::vector<int64_t> values) {
    ticks = std::move(values);
    next = 0;
  }
  static void set(int64_t tick) { script({tick}); }
};

// Input arrives at a tick of the scripted clock (-1: never); every query is counted.
struct ScriptedInput {
  static inline int64_t arrivesAt = -1;
  static inline int queries = 0;
  static bool pending() {
    ++queries;
    return arrivesAt >= 0 && ScriptedClock::last >= arrivesAt;
  }
};

// The Shift key is held or not; every other key is up.
struct ScriptedShift {
  static inline bool held = false;
  static bool keyDown(int virtualKey) { return virtualKey == VK_SHIFT && held; }
};

class SearchViewFixture : public ViewListFixture {
protected:

  void SetUp() override {
    ViewListFixture::SetUp();
    codePage.select(1252);
    // Every test starts from the default settings, not from what the tests before it left.
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    resetGlobals();
    platformSeams.now = ScriptedClock::now;
    platformSeams.inputPending = ScriptedInput::pending;
    platformSeams.keyDown = ScriptedShift::keyDown;
    ScriptedClock::set(100000);
    freshView();
  }
  void TearDown() override {
    for (auto& v : views) v->editSession.setActive(nullptr);
    ViewListFixture::TearDown();
    resetGlobals();
    resetPlatformSeams();
  }
  static void resetGlobals() {
    ScriptedInput::arrivesAt = -1;
    ScriptedInput::queries = 0;
    ScriptedShift::held = false;
    serviceSettings.searchDelayBase = 800;
    searchTiming.searchDelayOverride = 0;
    searchTiming.firstMaskKeystroke = 0;
    findMaskReset.findMaskAutoReset = false;
    findMaskReset.findMaskResetInterval = 0;
    busyKind = 0;
    viewBusy.busyView = nullptr;
    engine.traceMode = false;
    KNConfig::setInt(ConfId::kEnableMouseBookDelay, 0);
    KNConfig::setInt(ConfId::kAssist, 0);
    config.mouseBookDelay = 5000;
    // No bookmark set open and no bookmarks, as before the first set is opened.
    clearBookmarkEntries();
    bookmarkTable.openSet = 0;
  }
  // One new view (the only one) over the store.
  View& freshView() {
    makeViews(1);
    view(0).store = &store;
    return view(0);
  }
  // A stream with the default header and one record per text, read into the store.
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
  }
  // Cells of the hit density bar as '0' and '1'.
  static std::string densityBar(const View& v) {
    std::string out;
    for (int i = 0; i < v.state.hitBarSize && i < ViewState::kHitBarReserved; ++i)
      out += (v.state.hitBarCells[i] & 1) ? '1' : '0';
    return out;
  }
  static void setFindMask(View& v, const char* text) {
    std::strcpy(v.state.findQuery.maskText, text);
    v.state.findCursor = static_cast<int32_t>(std::strlen(text));
  }

  // Lines of the message log that contain the text.
  static int logCount(const char* text) {
    int n = 0;
    for (int i = 0; i < MessageLog::kSlots; ++i)
      if (std::strstr(messageLogLine(i), text)) ++n;
    return n;
  }

  TextStore store;
};
