// view/tests/ViewTestViews.h - a fixture that puts a number of window-less views into the view
// list and takes them out again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

// Gives a window-less view the size of a 1000 x 700 window with an 8 x 16 font (40 rows), in a
// frame as wide.
inline void sizeLikeAWindow(View& v) {
  masterFrame.width = 1000;
  v.width = v.clientWidth = 1000;
  v.height = v.clientHeight = 700;
  v.charWidth = 8;
  v.lineHeight = 16;
  v.rows = 40;
}

class ViewListFixture : public ::testing::Test {
public:
  View& view(int i) { return *views[i]; }

protected:
  void SetUp() override {
    clearMessageLog();
    masterFrame = MasterFrame{};
  }
  void TearDown() override {
    for (int i = 0; i < kMaxViews; ++i) viewList[i] = nullptr;
    viewCount = 0;
    views.clear();
    masterFrame = MasterFrame{};
  }
  // Fills the list with n fresh views in index order.
  void makeViews(int n) {
    views.clear();
    for (int i = 0; i < n; ++i) {
      views.push_back(std::make_unique<View>());
      views.back()->index = i;
      viewList[i] = views.back().get();
    }
    viewCount = n;
  }
  static std::string logLine(int slot) { return messageLogLine(slot); }

  std::vector<std::unique_ptr<View>> views;
};
