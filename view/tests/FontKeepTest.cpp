// view/tests/FontKeepTest.cpp - a font change keeps the line at the focus row in place.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "SearchTestSupport.h"
#include "config/ConfIds.h"
#include "view/FontSet.h"

namespace {

class FontKeepFixture : public SearchViewFixture {
protected:
  void SetUp() override {
    freshConfig();
    SearchViewFixture::SetUp();
    createFonts();
  }
  void TearDown() override {
    freeFonts();
    SearchViewFixture::TearDown();
  }
};

TEST_F(FontKeepFixture, KeepsTheLineAtTheFocusRow) {
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) lines.push_back("line " + std::to_string(i));
  load({{"a.txt", lines}});
  View& v = view(0);
  v.clientWidth = 800;
  v.clientHeight = 600;
  v.measureFont(nullptr, "test");
  ASSERT_GT(v.lineHeight, 0);
  v.state.topline = 100;
  int64_t kept = v.state.topline + v.focusOffset();
  int before = v.focusOffset();
  KNConfig::setInt(ConfId::kMainFontSpacing, 8);  // taller rows: fewer of them, a smaller focus row
  v.keepTopOnFontChange();
  EXPECT_LT(v.focusOffset(), before);
  EXPECT_EQ(v.state.topline + v.focusOffset(), kept);
  EXPECT_GE(v.recomposeCount, 1);
}

}  // namespace
