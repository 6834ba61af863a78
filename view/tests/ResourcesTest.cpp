// view/tests/ResourcesTest.cpp - the program's own resources, linked into this test program as
// into kavrin.exe: the frame menu, the message dialog, the cursor, the icon and the skin sheet.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "resources/ResourceIds.h"
#include "view/PixelBitmap.h"
#include "view/StartupSteps.h"

namespace {

// GetMenuStringA writes at most 200 bytes, terminator included, into a buffer that starts zeroed,
// so an entry without text gives an empty string and the comparison shows what was read.
std::string itemText(HMENU menu, int position) {
  char text[200] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

}  // namespace

TEST(Resources, FrameMenuPopupsAndFirstEntries) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), KAVRIN_MENU_NAME);
  ASSERT_NE(menu, nullptr);
  const char* popups[] = {"&File",      "&Search",   "&View",    "&Edit",
                          "&Bookmarks", "&Settings", "&Diverse", "&Help"};
  ASSERT_EQ(GetMenuItemCount(menu), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(itemText(menu, i), popups[i]) << i;
  // The menu state switches the first two entries of the second popup.
  HMENU search = GetSubMenu(menu, 1);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(GetMenuItemID(search, 0), 2088u);
  EXPECT_EQ(GetMenuItemID(search, 1), 2089u);
  EXPECT_EQ(itemText(search, 0), "Search, copy, hilight ...\tleft click on a word");
  HMENU file = GetSubMenu(menu, 0);
  EXPECT_EQ(GetMenuItemID(file, 0), 2001u);
  EXPECT_EQ(itemText(file, 0), "Open...\tCtrl+O");
  HMENU help = GetSubMenu(menu, 7);
  // The last Help entry is found through the count, so entries added before it do not disturb this
  // check.
  EXPECT_EQ(GetMenuItemID(help, GetMenuItemCount(help) - 1), 2251u);
  // No window took over this menu and would free it, so it is destroyed here together with its
  // popups.
  DestroyMenu(menu);
}

TEST(Resources, DialogCursorIconAndSkin) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  // The third argument is the resource type as a number: 5 dialog, 14 icon group, 12 cursor group,
  // 10 raw data.
  EXPECT_NE(FindResourceA(self, MAKEINTRESOURCEA(MESSAGE_DIALOG), MAKEINTRESOURCEA(5)), nullptr);
  EXPECT_NE(FindResourceA(self, MAKEINTRESOURCEA(KAVRIN_ICON), MAKEINTRESOURCEA(14)), nullptr);
  EXPECT_NE(FindResourceA(self, KAVRIN_LOCK_CURSOR, MAKEINTRESOURCEA(12)), nullptr);
  loadProgramCursors(self);
  EXPECT_NE(programCursors.lock, nullptr);
  HRSRC skin = FindResourceA(self, MAKEINTRESOURCEA(KAVRIN_SKIN_PNG), MAKEINTRESOURCEA(10));
  ASSERT_NE(skin, nullptr);
  // The locked pointer leads into the loaded module and needs no release; the length has to come
  // from SizeofResource.
  const void* data = LockResource(LoadResource(self, skin));
  PixelBitmap sheet(true);
  EXPECT_EQ(sheet.decodePng(static_cast<const uint8_t*>(data), SizeofResource(self, skin)), 0);
}
