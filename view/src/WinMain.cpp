// view/WinMain.cpp - program entry: sets up the engine hooks and the message log, opens the
// first window and runs the message loop.
#include <cstdio>

#include <jpeglib.h>
#include <minizip/unzip.h>
#include <png.h>
#include <windows.h>
#include <zlib.h>

#include "base/CaseMap.h"
#include "base/CharTables.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "controls/ControlSeams.h"
#include "fileset/FileSetHooks.h"
#include "toolcmds/ToolCommands.h"
#include "vfs/CoiNames.h"
#include "vfs/VfsHooks.h"
#include "search/CodePage.h"
#include "textstore/Utf8Decoder.h"

namespace {
constexpr const char* kWindowClass = "Kavrin";
constexpr const char* kProductName = "Kavrin 1.7.3";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                               FIXED_PITCH | FF_MODERN, "Courier New");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      int y = 10;
      MessageLogLock lock;
      for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot) {
        const char* line = messageLogLine(slot);
        if (!line[0]) continue;
        TextOutA(dc, 10, y, line, lstrlenA(line));
        y += 20;
      }
      SelectObject(dc, old);
      DeleteObject(font);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  clearMessageLog();
  // Code page, UTF-8 and character tables are built before any worker thread can run; after
  // that they are only read.
  int systemPage = static_cast<int>(GetACP());
  codePage.select(systemPage);
  utfdec.init(systemPage, systemPage);
  initCharsetTables();
  separatorChars.init();
  wordChars.init();
  MessageCallback = onEngineMessage;
  installControlSeams();
  installToolCommandShutdown();
  installVfsHooks();
  installFileSetHooks();
  addArchiveExtsFromEnv();
  logMessage("%s starting", kProductName);
  unzFile probe = unzOpen64("");
  if (probe) unzClose(probe);
  logMessage("[info] zlib %s, libpng %s, libjpeg %d", zlibVersion(), png_get_libpng_ver(nullptr),
             JPEG_LIB_VERSION);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return 9;
  HWND window = CreateWindowA(kWindowClass, "Kavrin", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              800, 600, nullptr, nullptr, instance, nullptr);
  if (!window) return 9;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
