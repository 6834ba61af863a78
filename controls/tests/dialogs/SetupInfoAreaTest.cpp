// controls/tests/dialogs/SetupInfoAreaTest.cpp - the setup dialog's info area holds the whole of
// the messages its page shows: the dialog is opened from a view as the program opens it, a bad
// value is typed into a field of its page, and the text then shown is measured in the info
// control's own font and width against the control's height.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "config/Config.h"
#include "config/ConfIds.h"
#include "config/KNConfig.h"
#include "controls/SetupDialog.h"
#include "resources/CommandIds.h"
#include "view/View.h"

namespace {

constexpr int kNetworkPageInfoArea = 311;  // the "additional infos" text of the network page

struct Case {
  int field;
  const char* typed;
  const char* shows;  // the start of the message the field's check shows
};

struct Probe {
  Case wanted{};
  int ticks = 0;
  bool typed = false;
  bool done = false;
  std::string text;       // what the info control held
  int neededHeight = 0;   // pixels the text needs at the control's width
  int height = 0;         // pixels the control has
};
Probe probe;

void CALLBACK probeDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  ++probe.ticks;
  HWND dialog = FindWindowA(nullptr, "Kavrin Options Setup");
  if (!dialog || !IsWindowVisible(dialog)) {
    if (probe.ticks > 600) KillTimer(nullptr, timer);  // 60 s
    return;
  }
  if (!probe.typed) {
    SetDlgItemTextA(dialog, probe.wanted.field, probe.wanted.typed);  // EN_CHANGE runs the check
    probe.typed = true;
    return;
  }
  HWND info = GetDlgItem(dialog, kNetworkPageInfoArea);
  char text[2000] = {};
  if (info) GetWindowTextA(info, text, sizeof text);
  probe.text = text;
  if (info) {
    RECT client{};
    GetClientRect(info, &client);
    probe.height = client.bottom - client.top;
    HDC dc = GetDC(info);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(info, WM_GETFONT, 0, 0)));
    RECT need = client;
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    probe.neededHeight = need.bottom - need.top;
    SelectObject(dc, old);
    ReleaseDC(info, dc);
  }
  probe.done = true;
  KillTimer(nullptr, timer);
  SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Diverse / Receive Network Text opens the network page; each bad value shows its message and
// the note that closing sets the defaults, all of it inside the info area.
TEST(SetupDialogWindow, NetworkPageInfoAreaHoldsTheWholeMessage) {
  const Case cases[] = {
      {ConfId::kNetTextCharsPerLine, "20", "Invalid net text characters per line"},
      {ConfId::kNetTextReceivePort, "0", "Invalid net text port"},
      {ConfId::kNetTextLines, "3", "Invalid net text lines"},
  };
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + "kv-setup-info-config.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("config-version 170\r\n", f);
    std::fclose(f);
    config.setConfigPath(path.c_str());
    ASSERT_EQ(config.load(false), 0);
    View view;
    probe = Probe{};
    probe.wanted = c;
    ASSERT_NE(SetTimer(nullptr, 0, 100, probeDialog), 0u);
    view.onCommand(CMD_NET_SETUP, 0, 0);
    ASSERT_TRUE(probe.done) << "the dialog did not open";
    EXPECT_EQ(probe.text.rfind(c.shows, 0), 0u) << probe.text;
    EXPECT_NE(probe.text.find("If you close Setup now, default values will be set."),
              std::string::npos)
        << probe.text;
    EXPECT_GT(probe.height, 0);
    EXPECT_LE(probe.neededHeight, probe.height)
        << "the info area is " << probe.height << " pixels high, its text needs "
        << probe.neededHeight << ":\n" << probe.text;
  }
  config.setConfigPath("");
  DeleteFileA(path.c_str());
}

}  // namespace
