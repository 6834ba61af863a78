// controls/tests/MessageBoxTest.cpp - which box is shown and how the own dialog lays itself out.
#include <gtest/gtest.h>

#include <string>

#include "controls/MessageBox.h"

// Two conditions must hold for the own dialog: a monitor other than 0 and a type without an icon.
// MB_TOPMOST does not count as an icon, so it passes alone but not together with MB_ICONWARNING.
TEST(MessageBox, OwnDialogOnlyOffTheFirstMonitor) {
  struct Case {
    const char* name;
    int monitor;
    unsigned type;
    bool own;
  } cases[] = {
      {"first monitor", 0, MB_OK, false},
      {"first monitor, yes/no", 0, MB_YESNO, false},
      {"OK", 1, MB_OK, true},
      {"topmost alone", 1, MB_TOPMOST, true},
      {"yes/no", 1, MB_YESNO, true},
      {"yes/no/cancel", 1, MB_YESNOCANCEL, true},
      {"OK/cancel", 1, MB_OKCANCEL, true},
      {"error icon", 1, MB_ICONERROR, false},
      {"OK topmost with icon", 1, MB_TOPMOST | MB_ICONWARNING, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(usesOwnMessageDialog(c.monitor, c.type), c.own);
  }
}

TEST(MessageBox, DialogLayoutFollowsTheTextAndTheType) {
  std::string sixty(60, 'x');
  // One line of 60 characters widens the dialog by 90 and leaves its height alone.
  MessageDialogLayout wide = messageDialogLayout(sixty.c_str(), MB_OK);
  EXPECT_EQ(wide.extraWidth, 90);
  EXPECT_EQ(wide.extraHeight, 0);
  EXPECT_TRUE(wide.showOk);
  EXPECT_FALSE(wide.showYesNo);
  EXPECT_FALSE(wide.showCancel);

  // The final line break opens no sixth line, so five lines are counted; they cost 20 of extra
  // height.
  MessageDialogLayout tall = messageDialogLayout("a\nb\nc\nd\ne\n", MB_YESNO);
  EXPECT_EQ(tall.lines, 5);
  EXPECT_EQ(tall.extraHeight, 20);
  EXPECT_EQ(tall.extraWidth, 0);
  EXPECT_FALSE(tall.showOk);
  EXPECT_TRUE(tall.showYesNo);
  EXPECT_FALSE(tall.showCancel);
  // Without a Cancel button the Yes/No pair moves by 40; with all three buttons, below, it stays
  // in place.
  EXPECT_EQ(tall.yesNoShift, 40);

  MessageDialogLayout three = messageDialogLayout("?", MB_YESNOCANCEL);
  EXPECT_TRUE(three.showYesNo);
  EXPECT_TRUE(three.showCancel);
  EXPECT_FALSE(three.showOk);
  EXPECT_EQ(three.yesNoShift, 0);
}
