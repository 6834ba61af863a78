// controls/tests/dialogs/SetupDialogTest.cpp - the setup dialog run as the program runs it (modal,
// from a view), driven through its window by a timer of the test thread while it is open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "base/SpecialChars.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/SetupDialog.h"
#include "resources/CommandIds.h"
#include "textstore/NetTextReceiver.h"
#include "view/View.h"
#include "TestFiles.h"

namespace {

struct Drive {
  int ticks = 0;
  bool boxVisible = false;  // the box was on the page the dialog opened on
  bool changed = false;
  std::string path;         // the configuration file
  std::string savedAtOnce;  // what it held right after the Linux mode box was ticked
  bool openAfterReturn = false;  // Return (IDOK) did not end the dialog
};
Drive drive;

// Each tick looks for the open dialog: the first one that finds it on the screen clicks the box
// and types into a text and a number field (the fields of other pages exist, hidden), then
// shows page 1 and ticks the Linux mode box; the next one unticks it and presses Return, which
// ends nothing, the one after closes the dialog by its close box. A dialog that never shows
// ends the wait.
void CALLBACK driveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ++drive.ticks;
  HWND dialog = FindWindowA(nullptr, "Kavrin Options Setup");
  if (!dialog || !IsWindowVisible(dialog)) {
    if (drive.ticks > 600) KillTimer(nullptr, timer);  // 60 s
    return;
  }
  if (!drive.changed) {
    HWND box = GetDlgItem(dialog, ConfId::kNetRawAutoLf);
    drive.boxVisible = box && IsWindowVisible(box);
    if (box) SendMessageA(box, BM_CLICK, 0, 0);
    SetDlgItemTextA(dialog, ConfId::kWebProxy, "proxy.example:8080");
    SetDlgItemTextA(dialog, ConfId::kDragSpeed, "150");
    SendMessageA(GetDlgItem(dialog, ConfId::kFirstPageButton), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, ConfId::kLinuxMode), BM_CLICK, 0, 0);
    drive.savedAtOnce = readFile(drive.path);
    drive.changed = true;
    return;
  }
  if (!drive.openAfterReturn) {
    SendMessageA(GetDlgItem(dialog, ConfId::kLinuxMode), BM_CLICK, 0, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    drive.openAfterReturn = IsWindow(dialog) && IsWindowVisible(dialog);
    if (drive.openAfterReturn) return;
  }
  KillTimer(nullptr, timer);
  SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
}
// Diverse / Receive Network Text opens page 5; ticking "line end after raw network text",
// typing a web proxy and a drag speed, and the close box: the switch reaches the running
// receiver at once (no restart, its lines stay), and the file holds every change. The Linux
// mode box writes the file at once, with what was changed before it.
TEST(SetupDialogWindow, ChangesAreKeptAndSavedWhenTheCloseBoxEndsTheDialog) {
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "kv-setup-dialog-config.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("config-version 170\r\nnetRawAutoLF no\r\nwebproxy \r\ndragspeed 100\r\n", f);
  std::fclose(f);
  config.setConfigPath(path.c_str());
  ASSERT_EQ(config.load(false), 0);
  ASSERT_FALSE(KNConfig::getBool(ConfId::kNetRawAutoLf));
  netTextReceiver.udp.autoLineEnd = false;

  View view;
  drive = Drive{};
  drive.path = path;
  ASSERT_NE(SetTimer(nullptr, 0, 100, driveDialog), 0u);
  view.onCommand(CMD_NET_SETUP, 0, 0);  // the menu entry's command
  EXPECT_TRUE(drive.changed) << "the dialog did not open";
  EXPECT_TRUE(drive.boxVisible) << "the dialog did not open on page 5";
  EXPECT_TRUE(drive.openAfterReturn) << "Return ended the dialog: it has no OK button";
  EXPECT_FALSE(isSetupDialogOpen());
  EXPECT_TRUE(KNConfig::getBool(ConfId::kNetRawAutoLf));
  EXPECT_TRUE(netTextReceiver.udp.autoLineEnd.load());
  std::string saved = readFile(path);
  EXPECT_STREQ(KNConfig::getString(ConfId::kWebProxy), "proxy.example:8080");
  EXPECT_EQ(KNConfig::getInt(ConfId::kDragSpeed), 150);
  for (const char* line : {"netRawAutoLF yes", "webproxy proxy.example:8080", "dragspeed 150"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " missing from:\n" << saved;
  for (const char* line : {"linux yes", "netRawAutoLF yes", "webproxy proxy.example:8080"})
    EXPECT_NE(drive.savedAtOnce.find(line), std::string::npos)
        << line << " missing from the file written by the Linux mode box:\n" << drive.savedAtOnce;
  EXPECT_EQ(config.linuxMode, 0);
  setLinuxSyntax(0);
  config.setConfigPath("");
  DeleteFileA(path.c_str());
}

}  // namespace
