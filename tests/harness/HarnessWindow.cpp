// tests/harness/HarnessWindow.cpp - a small window that the GUI driver (gui.sh) is proved on.
//
// HarnessWindow.exe [OUTFILE]
// The window "Kavrin Harness" holds one pane that collects typed characters.
//   Enter      copies the typed text to the clipboard as CF_TEXT, appends "typed:TEXT" to
//              OUTFILE and starts a new line.
//   Ctrl+V, F5 reads CF_TEXT from the clipboard and appends "clip:TEXT" to OUTFILE.
//   Backspace  removes the last character.
//   Escape     closes the window; the exit code is 0.
// The pane shows the current line, the last line sent and the last text read.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const wchar_t kFrameClass[] = L"KavrinHarnessFrame";
const wchar_t kPaneClass[] = L"KavrinHarnessPane";
const wchar_t kTitle[] = L"Kavrin Harness";

struct HarnessState {
  std::string line;      // characters typed since the last Enter
  std::string sent;      // the line last copied to the clipboard
  std::string received;  // the text last read from the clipboard
  const char* outPath;   // OUTFILE, or null
  HFONT font;            // fixed-pitch font the pane paints with
};

HarnessState g_state{};

void appendRecord(const char* tag, const std::string& text) {
  if (!g_state.outPath)
    return;
  // Opened per record so that a test polling the file sees each line at once.
  FILE* f = std::fopen(g_state.outPath, "ab");
  if (!f)
    return;
  std::fprintf(f, "%s:%s\n", tag, text.c_str());
  std::fclose(f);
}

// The clipboard may be held open by another process for a moment: retry briefly.
bool openClipboard(HWND hwnd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::OpenClipboard(hwnd))
      return true;
    ::Sleep(25);
  }
  return false;
}

bool copyToClipboard(HWND hwnd, const std::string& text) {
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!mem)
    return false;
  char* dst = static_cast<char*>(::GlobalLock(mem));
  std::memcpy(dst, text.c_str(), text.size() + 1);
  ::GlobalUnlock(mem);
  if (!openClipboard(hwnd)) {
    ::GlobalFree(mem);
    return false;
  }
  ::EmptyClipboard();
  bool ok = ::SetClipboardData(CF_TEXT, mem) != nullptr;
  ::CloseClipboard();
  if (!ok)
    ::GlobalFree(mem);
  return ok;
}

bool readClipboard(HWND hwnd, std::string& text) {
  if (!openClipboard(hwnd))
    return false;
  bool ok = false;
  if (HANDLE mem = ::GetClipboardData(CF_TEXT)) {
    if (const char* src = static_cast<const char*>(::GlobalLock(mem))) {
      text = src;
      ok = true;
      ::GlobalUnlock(mem);
    }
  }
  ::CloseClipboard();
  return ok;
}

void pasteFromClipboard(HWND pane) {
  std::string text;
  if (!readClipboard(pane, text))
    text = "(no text)";
  // The X clipboard often carries a trailing newline; the record is one line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  g_state.received = text;
  appendRecord("clip", text);
  ::InvalidateRect(pane, nullptr, TRUE);
}

void onChar(HWND pane, wchar_t ch) {
  switch (ch) {
  case L'\r':
    g_state.sent = g_state.line;
    if (!copyToClipboard(pane, g_state.sent))
      appendRecord("error", "clipboard");
    appendRecord("typed", g_state.sent);
    g_state.line.clear();
    break;
  case L'\b':
    if (!g_state.line.empty())
      g_state.line.pop_back();
    break;
  case 0x16:  // Ctrl+V
    pasteFromClipboard(pane);
    return;
  case 0x1B:  // Escape
    ::DestroyWindow(::GetParent(pane));
    return;
  default:
    if (ch >= 0x20 && ch < 0x7F)
      g_state.line.push_back(static_cast<char>(ch));
    else
      return;
  }
  ::InvalidateRect(pane, nullptr, TRUE);
}

void paintPane(HWND pane) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(pane, &ps);
  HGDIOBJ oldFont = ::SelectObject(dc, g_state.font);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm;
  ::GetTextMetricsW(dc, &tm);
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading + 4;
  const std::string rows[] = {"> " + g_state.line, "sent: " + g_state.sent,
                              "clip: " + g_state.received};
  int y = 8;
  for (const std::string& row : rows) {
    ::TextOutA(dc, 8, y, row.c_str(), static_cast<int>(row.size()));
    y += lineHeight;
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(pane, &ps);
}

LRESULT CALLBACK paneProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CHAR:
    onChar(hwnd, static_cast<wchar_t>(wp));
    return 0;
  case WM_KEYDOWN:
    if (wp == VK_F5) {
      pasteFromClipboard(hwnd);
      return 0;
    }
    break;
  case WM_LBUTTONDOWN:
    ::SetFocus(hwnd);
    return 0;
  case WM_PAINT:
    paintPane(hwnd);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CREATE:
    ::CreateWindowExW(WS_EX_CLIENTEDGE, kPaneClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                      nullptr, reinterpret_cast<const CREATESTRUCTW*>(lp)->hInstance, nullptr);
    return 0;
  case WM_SIZE:
    if (HWND pane = ::GetWindow(hwnd, GW_CHILD))
      ::MoveWindow(pane, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return 0;
  case WM_SETFOCUS:
    // Keys go to the pane whenever the frame is activated.
    if (HWND pane = ::GetWindow(hwnd, GW_CHILD))
      ::SetFocus(pane);
    return 0;
  case WM_DESTROY:
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  g_state.outPath = __argc > 1 ? __argv[1] : nullptr;
  g_state.font = ::CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               FIXED_PITCH | FF_MODERN, L"Courier New");

  WNDCLASSW pane{};
  pane.lpfnWndProc = paneProc;
  pane.hInstance = instance;
  pane.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
  pane.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  pane.lpszClassName = kPaneClass;
  WNDCLASSW frame{};
  frame.lpfnWndProc = frameProc;
  frame.hInstance = instance;
  frame.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = kFrameClass;
  if (!::RegisterClassW(&pane) || !::RegisterClassW(&frame))
    return 2;

  HWND hwnd = ::CreateWindowExW(0, kFrameClass, kTitle, WS_OVERLAPPEDWINDOW, 40, 40, 640, 200,
                                nullptr, nullptr, instance, nullptr);
  if (!hwnd)
    return 2;
  ::ShowWindow(hwnd, show);
  ::UpdateWindow(hwnd);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::DeleteObject(g_state.font);
  return static_cast<int>(msg.wParam);
}
