// controls/tests/dialogs/SetupDialogTest.cpp - the setup dialog run as the program runs it (modal,
// from a view), driven through its window by a timer of the test thread while it is open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/SetupDialog.h"
#include "textstore/NetTextReceiver.h"
#include "view/View.h"
#include "TestFiles.h"

namespace {

constexpr int kRawLineEndBox = 308;  // "netRawAutoLF", page 5

struct Drive {
  int ticks = 0;
  bool boxVisible = false;  // the box was on the page the dialog opened on
  bool clicked = false;
};
Drive drive;

// Each tick looks for the open dialog: the first one that finds it on the screen clicks the box,
// the next one closes the dialog with OK (as Return does). A dialog that never shows ends the
// wait.
void CALLBACK driveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ++drive.ticks;
  HWND dialog = FindWindowA(nullptr, "Kavrin Options Setup");
  if (!dialog || !IsWindowVisible(dialog)) {
    if (drive.ticks > 600) KillTimer(nullptr, timer);  // 60 s
    return;
  }
  HWND box = GetDlgItem(dialog, kRawLineEndBox);
  if (!drive.clicked) {
    drive.boxVisible = box && IsWindowVisible(box);
    if (box) SendMessageA(box, BM_CLICK, 0, 0);
    drive.clicked = true;
    return;
  }
  KillTimer(nullptr, timer);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Diverse / Receive Network Text opens page 5; ticking "line end after raw network text" and
// OK reach the running receiver at once (no restart, its lines stay) and the saved file.
TEST(SetupDialogWindow, RawLineEndSwitchReachesTheReceiverAfterOk) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "kv-setup-dialog-config.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("config-version 170\r\nnetRawAutoLF no\r\n", f);
  std::fclose(f);
  config.setConfigPath(path.c_str());
  ASSERT_EQ(config.load(false), 0);
  ASSERT_FALSE(KNConfig::getBool(kRawLineEndBox));
  netTextReceiver.udp.autoLineEnd = false;

  View view;
  drive = Drive{};
  ASSERT_NE(SetTimer(nullptr, 0, 100, driveDialog), 0u);
  view.onCommand(2024, 0, 0);  // the menu entry's command
  EXPECT_TRUE(drive.clicked) << "the dialog did not open";
  EXPECT_TRUE(drive.boxVisible) << "the dialog did not open on page 5";
  EXPECT_FALSE(isSetupDialogOpen());
  EXPECT_TRUE(KNConfig::getBool(kRawLineEndBox));
  EXPECT_TRUE(netTextReceiver.udp.autoLineEnd.load());
  std::string saved = readFile(path);
  EXPECT_NE(saved.find("netRawAutoLF yes"), std::string::npos) << saved;
  config.setConfigPath("");
  DeleteFileA(path.c_str());
}

}  // namespace
