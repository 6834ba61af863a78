// view/tests/ViewTitleTest.cpp - the window title of a view with its position prefix and the
// instance name, bounded to its buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ViewTestViews.h"
#include "config/StartMode.h"

namespace {

// Checks how a view builds its title in two stages: the formatted text is kept in the title
// buffer, then joined with a prefix for the window text. The prefix depends on the number of
// views, the view's index and the global instance name. One test uses a real window to read the
// result back.
class ViewTitle : public ViewListFixture {
protected:
  // Windows are destroyed while their views still exist, as the base teardown frees the views. The
  // instance name is global and would otherwise change the prefixes in later tests.
  void TearDown() override {
    for (auto& v : views) v->destroyWindow();
    startSwitches.windowId[0] = 0;
    ViewListFixture::TearDown();
  }
  // A message-only window never appears on screen but still stores its text.
  static HWND plainWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KavrinTestTitleWindow";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "KavrinTestTitleWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
  }
};

TEST_F(ViewTitle, FormattedTitleIsCutAt200Characters) {
  makeViews(1);
  View& v = view(0);
  std::string longTitle(300, 't');
  v.setTitle(false, "%s", longTitle.c_str());
  EXPECT_EQ(std::string(v.title), std::string(200, 't'));
}

TEST_F(ViewTitle, WindowTextWithPrefixAndInstanceName) {
  makeViews(3);
  View& v = view(1);
  v.hwnd = plainWindow();
  ASSERT_NE(v.hwnd, nullptr);
  v.setTitle(true, "%s", "notes");
  EXPECT_STREQ(v.windowText, "| notes");
  std::strcpy(startSwitches.windowId, "work");
  // Without a format the stored title stays and only the prefix is rebuilt: index 1 gives
  // "work_2".
  v.setTitle(true);
  EXPECT_STREQ(v.windowText, "work_2| notes");
  char shown[256] = {};
  GetWindowTextA(v.hwnd, shown, sizeof shown);
  EXPECT_STREQ(shown, "work_2| notes");
  std::string longTitle(300, 'x');
  v.setTitle(true, "%s", longTitle.c_str());
  EXPECT_EQ(std::strlen(v.windowText), static_cast<size_t>(View::kTitleChars - 1));
}

// A single view needs no number, so its prefix is empty until an instance name is set.
TEST_F(ViewTitle, LoneViewPrefixShowsTheInstance) {
  makeViews(1);
  EXPECT_STREQ(view(0).titlePrefix(), "");
  std::strcpy(startSwitches.windowId, "work");
  EXPECT_STREQ(view(0).titlePrefix(), ": ");
}

}  // namespace
