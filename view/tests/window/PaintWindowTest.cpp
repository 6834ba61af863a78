// view/tests/window/PaintWindowTest.cpp - paints a view into a real window on the test display:
// known pixels, 1,000 repaints without GDI growth, resizing without stale pixels, plain sprite
// copies in linux mode. Run by paint_window_test.sh with the skin sheet's path in
// KAVRIN_SKIN_PNG and, optionally, KAVRIN_PAINT_SHOT naming a PPM file for a picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/TransferStats.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "textstore/LoadHooks.h"
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/Pictures.h"
#include "view/PixelBitmap.h"
#include "view/View.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/ViewList.h"
#include "view/SkinSheet.h"
#include "view/ViewGeometry.h"
#include "controls/EventLogDisplay.h"
#include "../PaintTestSupport.h"

namespace {

View* paintedView = nullptr;
int paintResult = 0;
int paintCount = 0;

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && paintedView) {
    paintResult = paintedView->paint(window, paintedView->textLeft, paintedView->textTop);
    ++paintCount;
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

// How many more GDI objects this process can create: wine's GetGuiResources is a stub, so the
// free handle slots are counted by filling them with brushes and freeing them again.
int freeGdiSlots() {
  std::vector<HBRUSH> brushes;
  brushes.reserve(70000);
  while (brushes.size() < 200000) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    if (!brush) break;
    brushes.push_back(brush);
  }
  for (HBRUSH brush : brushes) DeleteObject(brush);
  return static_cast<int>(brushes.size());
}

// The client area as 0xRRGGBB values, read back from the window's own context.
std::vector<uint32_t> capture(HWND window, int* width, int* height) {
  RECT client;
  GetClientRect(window, &client);
  PixelCanvas canvas(client.right, client.bottom);
  HDC windowDc = GetDC(window);
  BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, windowDc, 0, 0, SRCCOPY);
  ReleaseDC(window, windowDc);
  *width = client.right;
  *height = client.bottom;
  return canvas.pixels();
}

// Writes the picture as a binary PPM, header and pixels byte by byte.
void writePpm(const char* path, const std::vector<uint32_t>& pixels, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (uint32_t p : pixels) {
    std::fputc((p >> 16) & 0xFF, f);
    std::fputc((p >> 8) & 0xFF, f);
    std::fputc(p & 0xFF, f);
  }
  std::fclose(f);
}

class PaintWindow : public PaintConfigFixture {
protected:
  void SetUp() override {
    PaintConfigFixture::SetUp();
    const char* skin = std::getenv("KAVRIN_SKIN_PNG");
    ASSERT_NE(skin, nullptr) << "KAVRIN_SKIN_PNG names the skin sheet";
    ASSERT_EQ(skinBitmap.loadPngFile(skin), 0) << skinBitmap.errorText();
    createFonts();
    ASSERT_NE(fontSet.mainfont, nullptr);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = testWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KavrinPaintTest";
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    RegisterClassA(&wc);
    view = std::make_unique<View>();
    viewList[0] = view.get();
    viewCount = 1;
    masterFrame.width = 800;
    window = CreateWindowExA(0, "KavrinPaintTest", "Kavrin paint test",
                             WS_POPUP | WS_VISIBLE, 40, 40, 800, 600, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    view->hwnd = window;
    resize(800, 600);
    fillRows();
    paintedView = view.get();
  }

  void TearDown() override {
    paintedView = nullptr;
    if (window) DestroyWindow(window);
    view->hwnd = nullptr;
    viewList[0] = nullptr;
    viewCount = 0;
    freePaintResources();
    PaintConfigFixture::TearDown();
  }

  void resize(int w, int h) {
    SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(window, &client);
    view->clientWidth = client.right;
    view->clientHeight = client.bottom;
    RECT outer;
    GetWindowRect(window, &outer);
    view->width = outer.right - outer.left;
    view->height = outer.bottom - outer.top;
    view->measureFont(nullptr, "test");
  }

  // Title, text, status rows with a few colour codes.
  void fillRows() {
    for (int r = 0; r < View::kScreenRows; ++r) {
      std::memset(view->screenRows[r], 0, View::kRowBytes);
      std::memset(view->colorRows[r], 0, View::kRowBytes);
    }
    // Through the row setters the composition uses.
    auto row = [&](int r, const char* text, char code) {
      view->setScreenLine(r, text, false, 0, 0);
      std::string colours(std::strlen(text), code);
      view->setScreenColors(r, colours.c_str(), r == 2 ? 1 : 0);
    };
    row(2, "title of the text", 'h');
    for (int r = 3; r < view->rows - 2; ++r) row(r, "some text in a row, with words", ' ');
    row(4, "a row with a hit", 'x');
    row(view->rows - 2, "find mask line", ' ');
    row(view->rows - 1, "path mask line", ' ');
    view->markedLine = 6;
    view->state.topline = 0;
  }

  void repaint() {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }

  uint32_t pixel(int x, int y) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = capture(window, &w, &h);
    return pixels[y * w + x];
  }

  // Pixels of the sprite's size at the recorded rectangle that differ from the sheet's sprite
  // (plain copies in linux mode show the sheet's own colours).
  int spriteMismatches(const ButtonRect& rect, const SkinRect& sprite) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = capture(window, &w, &h);
    int wrong = 0;
    for (int dy = 0; dy < sprite.height; ++dy)
      for (int dx = 0; dx < sprite.width; ++dx) {
        int x = rect.left + dx, y = rect.top + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        if (pixels[y * w + x] != (skinBitmap.pixelAt(sprite.x + dx, sprite.y + dy) & 0xFFFFFF))
          ++wrong;
      }
    return wrong;
  }

  std::unique_ptr<View> view;
  HWND window = nullptr;
};

TEST_F(PaintWindow, KnownPixelsHaveTheirColours) {
  repaint();
  ASSERT_EQ(paintResult, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = capture(window, &w, &h);
  auto at = [&](int x, int y) { return pixels[y * w + x]; };
  int lineH = view->lineHeight;
  int y0 = view->textTop;
  EXPECT_EQ(at(w - 30, y0 + 3), 0xFAFAFFu) << "header band";
  EXPECT_EQ(at(w / 2, y0 + (view->rows - 2) * lineH), 0xCACAFFu) << "status separator";
  // Left of the scrollbar and the side bar, which lie over the right edge of the rows.
  EXPECT_EQ(at(w - 120, y0 + 6 * lineH + lineH / 2), 0xFFFFBBu) << "marked row";
  EXPECT_EQ(at(w / 2, 2), 0xC8C8E0u) << "skin frame, top edge";
  // Row 4 was written long, then short: nothing of the longer text shows right of it.
  int rowTop = y0 + 4 * lineH;
  int textEnd = view->textLeft + 16 * view->charWidth;
  int stale = 0;
  for (int y = rowTop; y < rowTop + lineH; ++y)
    for (int x = textEnd + 1; x < textEnd + 14 * view->charWidth; ++x)
      if (at(x, y) != 0xFFFFFFu) ++stale;
  EXPECT_EQ(stale, 0) << "no characters behind the row's end";
  // Row 4 carries code x: its first cell has the #FFFFA0 background somewhere.
  bool hitBackground = false;
  for (int x = view->textLeft; x < view->textLeft + view->charWidth * 3; ++x)
    if (at(x, y0 + 4 * lineH + 1) == 0xFFFFA0u) hitBackground = true;
  EXPECT_TRUE(hitBackground);
  if (const char* shot = std::getenv("KAVRIN_PAINT_SHOT")) writePpm(shot, pixels, w, h);
}

TEST_F(PaintWindow, ThousandRepaintsLeakNoGdiObjects) {
  repaint();
  ASSERT_EQ(paintResult, 0);
  DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  int slots = freeGdiSlots();
  int buffers = backBuffer.creations;
  int before = paintCount;
  for (int i = 0; i < 1000; ++i) {
    view->markedLine = 3 + i % 10;  // something changes from pass to pass
    repaint();
    ASSERT_EQ(paintResult, 0) << i;
  }
  EXPECT_EQ(paintCount - before, 1000);
  EXPECT_EQ(freeGdiSlots(), slots);
  if (reported != 0) {
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), reported);
  }
  EXPECT_EQ(backBuffer.creations, buffers) << "the back buffer is made once";
  EXPECT_LE(cachedBrushCount(), kPaintCacheSlots);
  EXPECT_LE(cachedPenCount(), kPaintCacheSlots);
}

TEST_F(PaintWindow, ThousandRepaintsWithEveryOverlayOpenLeakNoGdiObjects) {
  view->chrome.loadMenu->visible = true;
  view->chrome.clipUrlMenu->visible = true;
  view->chrome.switchPanel->toggleOpen();
  view->chrome.hoverBar->open(200, 150, 150, false, 0);
  view->chrome.hoverBar->openTime -= 1000;  // past its fading in
  view->setHoverInfo("Statistics\nof the last copy\n@(stats)", 0);
  view->chrome.balloon->show("balloon text @(topic)", 100, 100);
  view->chrome.balloon->lifetimeMs = 600000;
  repaint();
  ASSERT_EQ(paintResult, 0);
  ASSERT_EQ(view->chrome.balloon->state, 2) << "the balloon was drawn";
  ASSERT_GE(view->chrome.switchPanel->labels[0].rect.left, 0) << "the switch panel was laid out";
  ASSERT_GE(view->chrome.loadMenu->entries[0].rect.left, 0) << "the load menu was laid out";
  int slots = freeGdiSlots();
  for (int i = 0; i < 1000; ++i) {
    view->markedLine = 3 + i % 10;
    repaint();
    ASSERT_EQ(paintResult, 0) << i;
  }
  EXPECT_EQ(freeGdiSlots(), slots);
  EXPECT_LE(cachedBrushCount(), kPaintCacheSlots);
  EXPECT_LE(cachedPenCount(), kPaintCacheSlots);
  view->setHoverInfo(nullptr, 0);
}

TEST_F(PaintWindow, HundredViewsShareOneBackBuffer) {
  repaint();
  int buffers = backBuffer.creations;
  std::vector<std::unique_ptr<View>> others;
  for (int i = 0; i < 100; ++i) {
    others.push_back(std::make_unique<View>());
    View* other = others.back().get();
    other->clientWidth = view->clientWidth;
    other->clientHeight = view->clientHeight;
    paintedView = other;
    repaint();
    ASSERT_EQ(paintResult, 0) << i;
    EXPECT_EQ(other->backBitmap, nullptr) << "views own no screen-sized bitmap";
  }
  paintedView = view.get();
  EXPECT_EQ(backBuffer.creations, buffers);
}

TEST_F(PaintWindow, ResizingLeavesNoStalePixels) {
  repaint();
  int w0 = 0, h0 = 0;
  std::vector<uint32_t> first = capture(window, &w0, &h0);
  // A new size is composed again, as the frame does after a move: a paint composes the status
  // lines on the rows of the size it finds when their width changed.
  resize(500, 300);
  fillRows();
  repaint();
  ASSERT_EQ(paintResult, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> small = capture(window, &w, &h);
  ASSERT_EQ(w, 500);
  ASSERT_EQ(h, 300);
  EXPECT_EQ(small[(h / 2) * w + (w - 3)], 0xC8C8E0u) << "frame at the new right edge";
  EXPECT_EQ(small[(h - 3) * w + w / 2], 0xC8C8E0u) << "frame at the new bottom edge";
  resize(800, 600);
  fillRows();
  repaint();
  int w1 = 0, h1 = 0;
  std::vector<uint32_t> again = capture(window, &w1, &h1);
  ASSERT_EQ(w1, w0);
  ASSERT_EQ(h1, h0);
  int differing = 0;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != again[i]) ++differing;
  EXPECT_EQ(differing, 0) << "the picture after shrinking and growing equals the first";
  // A window larger than every monitor grows the buffer once; smaller ones keep it.
  int created = backBuffer.creations;
  resize(1900, 1200);
  repaint();
  EXPECT_EQ(backBuffer.creations, created + 1);
  EXPECT_GE(backBuffer.width, 1900);
  resize(800, 600);
  repaint();
  EXPECT_EQ(backBuffer.creations, created + 1);
}

TEST_F(PaintWindow, LinuxModeCopiesSpritesPlainAndLegible) {
  for (int linuxMode : {0, 1}) {
    SCOPED_TRACE(linuxMode);
    config.linuxMode = static_cast<uint8_t>(linuxMode);
    repaint();
    ASSERT_EQ(paintResult, 0);
    EXPECT_EQ(PixelBitmap::plainCopy, linuxMode == 1);
    const ButtonRect& icon = view->chrome.filterButton;
    ASSERT_GE(icon.left, 0) << "the header band shows the filter icon";
    const SkinRect* sprite = skinIcon(62);
    ASSERT_NE(sprite, nullptr);
    // The icon's edge and its middle show the sheet's own colours, not a blend with white.
    int dx = 0, dy = rectHeight(icon) / 2;
    uint32_t sheet = skinBitmap.pixelAt(sprite->x + dx, sprite->y + dy * sprite->height / rectHeight(icon)) & 0xFFFFFF;
    EXPECT_EQ(pixel(icon.left + dx, icon.top + dy), sheet);
  }
  config.linuxMode = 0;
}

TEST_F(PaintWindow, HeaderBandWithoutAssistance) {
  KNConfig::setInt(ConfId::kAssist, 0);
  repaint();
  int lineH = view->lineHeight;
  int y0 = view->textTop;
  // Sampled at the left, where the header icons would stand: the top button bar reaches in
  // from the right.
  EXPECT_EQ(pixel(20, y0 + 1), 0xFAFAFFu);
  EXPECT_EQ(pixel(20, y0 + lineH - 2), 0xF0F0FFu) << "the line under it";
  EXPECT_EQ(view->chrome.nextButton.left, -1) << "no header icons";
  EXPECT_EQ(view->chrome.prevButton.left, -1) << "no header icons";
}

TEST_F(PaintWindow, LoadingBoxShowsTheActivityCopy) {
  resetTransferStats();
  transferStats.begin("read tcp");
  transferStats.addBytes(2500000);
  {
    BusyScope busy(1, view.get(), 0);
    repaint();
    int w = view->clientWidth, h = view->clientHeight;
    EXPECT_EQ(pixel(w / 2 - 170, h - 100), 0xFFFFA0u) << "box fill left of the text";
  }
  repaint();
  resetTransferStats();
  repaint();
  EXPECT_NE(pixel(view->clientWidth / 2 - 170, view->clientHeight - 100), 0xFFFFA0u);
}

TEST_F(PaintWindow, LoadingBoxReadsTheActivityWhileTheLoaderWrites) {
  resetTransferStats();
  std::atomic<bool> done{false};
  std::thread loader([&] {
    static const char* const labels[] = {"read tcp", "connect ftp with a much longer label", ""};
    for (int i = 0; !done; ++i) {
      transferStats.begin(labels[i % 3]);
      transferStats.addBytes(1000);
    }
  });
  {
    BusyScope busy(1, view.get(), 0);
    for (int i = 0; i < 200; ++i) {
      repaint();
      ASSERT_EQ(paintResult, 0);
    }
  }
  done = true;
  loader.join();
  resetTransferStats();
  repaint();  // as after every busy scope: the views are painted without it
}

// A message leaves the find line at the upkeep after its expiry, not at the next key, once a
// paint showed it for a second and a half: also one that a composition shows for the first time at
// its expiry (a search pass that ends just then), which is not taken away before it was seen.
// The message clock is the system tick: the test waits on it.
TEST_F(PaintWindow, AnExpiredMessageLeavesAtTheUpkeepOnceItWasSeen) {
  auto shows = [this] {
    // A row's text follows its one lead byte.
    return std::string(view->screenRows[view->rows - 2] + 1).find("screen copy") != std::string::npos;
  };
  auto upkeep = [this] { view->onMessage(window, WM_TIMER, 2, 0); };
  for (bool firstShownAtExpiry : {false, true}) {
    SCOPED_TRACE(firstShownAtExpiry ? "first shown at its expiry" : "shown before its expiry");
    clearMessageLog();
    view->msg("clip: screen copy, 3 lines, 30 bytes.", false, true);
    if (firstShownAtExpiry) view->setMessageExpiry(0);
    view->composeStatusLines();
    ASSERT_TRUE(shows());
    if (firstShownAtExpiry) {
      upkeep();
      EXPECT_TRUE(shows());  // never painted yet
    }
    int painted = paintCount;
    view->fadeStamp = 0;
    view->repaint(0);
    ASSERT_GT(paintCount, painted);
    EXPECT_EQ(view->armedTimers[2], 500);  // no log line fades: the message on screen arms it
    if (firstShownAtExpiry) {
      upkeep();
      EXPECT_TRUE(shows());  // painted, but not yet for long enough
    }
    sleepMs(1600);
    upkeep();
    EXPECT_FALSE(shows()) << view->screenRows[view->rows - 2] + 1;
    view->stopTimer(2);
    view->fadeStamp = 0;
    view->repaint(0);
    EXPECT_EQ(view->armedTimers[2], 0);  // off the screen: nothing left to take away
  }
}

// Every writer of the message line starts its message unseen: a script's note that follows a
// message painted long ago still stays its least time after the paint that first shows it,
// though its own second has passed at the upkeep.
TEST_F(PaintWindow, AMessageFollowingAnOldOneStaysItsLeastTime) {
  struct Writer {
    const char* name;
    void (*write)(View&);
  };
  const Writer writers[] = {
      {"msg", [](View& v) { v.msg("written by msg", false, true); v.setMessageExpiry(1000); }},
      {"script note", [](View& v) { v.showCommandNote("written by a script note"); }},
  };
  auto upkeep = [this] { view->onMessage(window, WM_TIMER, 2, 0); };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    view->msg("clip: screen copy, 3 lines, 30 bytes.", false, true);
    view->composeStatusLines();
    view->fadeStamp = 0;
    view->repaint(0);
    sleepMs(500);
    writer.write(*view);
    view->composeStatusLines();
    view->fadeStamp = 0;
    view->repaint(0);
    sleepMs(1100);
    upkeep();
    EXPECT_NE(std::string(view->screenRows[view->rows - 2] + 1).find("written by"), std::string::npos)
        << view->screenRows[view->rows - 2] + 1;
    sleepMs(500);
    upkeep();
    EXPECT_EQ(std::string(view->screenRows[view->rows - 2] + 1).find("written by"), std::string::npos);
    view->stopTimer(2);
  }
}

TEST_F(PaintWindow, SoftScrollKeepsTheStatusLinesInPlace) {
  int w = 0, h = 0;
  repaint();
  std::vector<uint32_t> still = capture(window, &w, &h);
  view->flyOver.pixelOffset = 5;
  repaint();
  std::vector<uint32_t> scrolled = capture(window, &w, &h);
  view->flyOver.pixelOffset = 0;
  int top = view->textTop + (view->rows - 2) * view->lineHeight + 1;
  int differing = 0;
  for (int y = top; y < top + 2 * view->lineHeight; ++y)
    for (int x = 8; x < w / 2; ++x)
      if (still[y * w + x] != scrolled[y * w + x]) ++differing;
  EXPECT_EQ(differing, 0);
  int textRow = view->textTop + 10 * view->lineHeight;
  int moved = 0;
  for (int y = textRow; y < textRow + view->lineHeight; ++y)
    for (int x = 8; x < w / 2; ++x)
      if (still[y * w + x] != scrolled[y * w + x]) ++moved;
  EXPECT_GT(moved, 0) << "text rows move up by the offset";
}

TEST_F(PaintWindow, InfoBoxIsFramedAndRecorded) {
  std::snprintf(view->chrome.infoBox.text, sizeof view->chrome.infoBox.text, "%s",
                "Hover help\n1. first item\n   continued\n- dash item");
  repaint();
  ASSERT_GE(view->chrome.infoRect.left, 0);
  EXPECT_EQ(pixel(view->chrome.infoRect.left + 3, view->chrome.infoRect.bottom - 3), 0xFFFFC8u);
  EXPECT_EQ(pixel(view->chrome.infoRect.left - 4, view->chrome.infoRect.top + 5), 0x000000u)
      << "frame";
  view->chrome.infoBox.text[0] = 0;
}

TEST_F(PaintWindow, HiddenViewOnlyAcknowledgesThePaint) {
  repaint();
  view->hidden = 1;
  view->markedLine = 3;
  uint32_t before = pixel(view->clientWidth - 30, view->textTop + 3 * view->lineHeight + 2);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(paintResult, 0);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "the paint cycle was ended";
  EXPECT_EQ(pixel(view->clientWidth - 30, view->textTop + 3 * view->lineHeight + 2), before);
  view->hidden = 0;
}

TEST_F(PaintWindow, MessageLinesAreColouredByPrefixAndFade) {
  clearMessageLog();
  logMessage("[error] something failed badly");
  repaint();
  ASSERT_NE(view->messageTop, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = capture(window, &w, &h);
  int red = 0;
  for (int y = view->messageTop; y < view->messageTop + view->bookFontMetrics[1].height; ++y)
    for (int x = view->messageLeft; x < w - 40; ++x) {
      uint32_t p = pixels[y * w + x];
      if ((p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x90 && (p & 0xFF) < 0x90) ++red;
    }
  EXPECT_GT(red, 10) << "red text of the error line";
  clearMessageLog();
  view->messageTop = 0;
  repaint();
  EXPECT_EQ(view->messageTop, 0) << "no lines with an empty log";
}

TEST_F(PaintWindow, StopButtonAppearsAfterHalfASecondOfBusyness) {
  engine.stopRequest = 0;
  {
    BusyScope busy(1, view.get(), 0);
    startLoadClock(0);  // the load start the 500 ms count from
    repaint();
    EXPECT_EQ(view->chrome.stopButton.left, -1) << "not in the first 500 ms";
    Sleep(600);
    repaint();
    EXPECT_GE(view->chrome.stopButton.left, 0);
    EXPECT_EQ(rectHeight(view->chrome.stopButton), 35);
    engine.stopRequest = 1;
    repaint();
    EXPECT_EQ(view->chrome.stopButton.left, -1) << "not once a stop was requested";
    engine.stopRequest = 0;
  }
  repaint();
  EXPECT_EQ(view->chrome.stopButton.left, -1);
}

TEST_F(PaintWindow, ChromeOverTheTextRowsStaysWhole) {
  // Rows of text across the whole width, under the list toggle, the message icon and the user
  // control buttons: these are drawn after the rows, so none of their pixels is painted over.
  std::string wide(120, 'W');
  for (int r = 0; r < view->rows - 2; ++r) view->setScreenLine(r, wide.c_str(), false, 0, 0);
  config.linuxMode = 1;
  std::string savedPath = KNConfig::getString(ConfId::kBookmarkDir);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const ButtonRect& rect;
    SkinRect sprite;
  } cases[] = {
      // A bookmark location but no set open: the toggle of the list waits for the rows.
      {"list toggle", [] { (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm"); },
       view->chrome.bookmarkScrollButton, kSkinBookmarkScroll},
      {"message icon while the event log shows", [] { eventLogDisplay.mode = 1; },
       view->chrome.eventLogButton, kSkinEventLogShown},
      {"hotkey editor of a store of several texts", [&] { view->setStoreInfo(true, false); },
       view->chrome.editHotkeysButton, kSkinEditHotkeys},
      // The scope adder, drawn after the action adder, stands over its edge: the whole of it.
      {"scope adder", [&] { view->setStoreInfo(true, false); }, view->chrome.addScopeButton,
       kSkinAddScope},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    repaint();
    ASSERT_EQ(paintResult, 0);
    ASSERT_GE(c.rect.left, 0);
    EXPECT_EQ(spriteMismatches(c.rect, c.sprite), 0);
    eventLogDisplay = EventLogDisplay{};
    view->setStoreInfo(false, false);
  }
  // The list hidden by the user: no toggle.
  (void)KNConfig::setString(ConfId::kBookmarkDir, "Z:\\bm");
  bookmarkListVisibility.hidden = 1;
  repaint();
  EXPECT_LT(view->chrome.bookmarkScrollButton.left, 0);
  bookmarkListVisibility.hidden = 0;
  (void)KNConfig::setString(ConfId::kBookmarkDir, savedPath.c_str());
  config.linuxMode = 0;
}

TEST_F(PaintWindow, ActionButtonLabelsStandOnWhite) {
  if (!config.variables) { ASSERT_EQ(config.replaceLists(), 0); }
  (void)config.setvar(UserControl::varId(0, UserControl::kType), "1");
  (void)config.setvar(UserControl::varId(0, UserControl::kTitle), "WWWW");
  view->setStoreInfo(true, false);  // the buttons stand beside the file-list icon
  config.linuxMode = 1;
  repaint();
  const ButtonRect& r = view->chrome.controlButtons[0];
  ASSERT_GE(r.left, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = capture(window, &w, &h);
  // The label's cells are filled white where the button's artwork is not.
  int whiteOverArt = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint32_t sheet = skinBitmap.pixelAt(kSkinAction.x + x - r.left, kSkinAction.y + y - r.top) & 0xFFFFFF;
      if (pixels[y * w + x] == 0xFFFFFFu && sheet != 0xFFFFFFu) ++whiteOverArt;
    }
  EXPECT_GT(whiteOverArt, 0);
  config.linuxMode = 0;
  view->setStoreInfo(false, false);
  (void)config.setvar(UserControl::varId(0, UserControl::kType), "");
  (void)config.setvar(UserControl::varId(0, UserControl::kTitle), "");
}

TEST_F(PaintWindow, PermanentSideBarIsPalerInInactiveViews) {
  // Summed brightness of the end-of-file icon, or -1 when it was not drawn.
  auto brightness = [&] {
    const ButtonRect& r = view->chrome.fileEndButton;
    if (r.left < 0) return int64_t{-1};
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = capture(window, &w, &h);
    int64_t sum = 0;
    for (int y = r.top; y < r.bottom && y < h; ++y)
      for (int x = r.left; x < r.right && x < w; ++x) {
        uint32_t p = pixels[y * w + x];
        sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
      }
    return sum;
  };
  KNConfig::setInt(ConfId::kSidebarPermanent, 1);
  view->active = 1;
  repaint();
  int64_t active = brightness();
  view->active = 0;
  repaint();
  int64_t inactive = brightness();
  ASSERT_GT(active, 0);
  EXPECT_GT(inactive, active) << "drawn more transparent over the white rows";
  KNConfig::setInt(ConfId::kSidebarPermanent, 0);
  repaint();
  EXPECT_EQ(brightness(), -1) << "near the pointer only, and only in the active view";
  view->active = 1;
}

// A picture placed by the composition is copied row by row through the stage: its pixels show
// at the placement, rows that only partly hold it stay without it.
TEST_F(PaintWindow, HelpPictureShowsInItsRows) {
  preparePictures();
  ASSERT_TRUE(pictureStage.exists);
  int32_t index = -1, pw = 0, ph = 0;
  bool complete = false;
  ASSERT_TRUE(findPicture("logo", &index, &pw, &ph, &complete));
  ASSERT_TRUE(complete);
  const int lineH = view->lineHeight;
  const int left = 420, top = 3 * lineH;  // relative to the text area
  view->pictureCount = 1;
  view->pictures[0].picture = index;
  view->pictures[0].rect = RECT{left, top, left + pw, top + ph};
  view->paintFlags = 0;
  repaint();
  ASSERT_EQ(paintResult, 0);
  EXPECT_EQ(view->paintFlags & 4, 4) << "the pass remembers that it drew a picture";
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = capture(window, &w, &h);
  auto at = [&](int x, int y) { return pixels[y * w + x]; };
  auto source = [&](int x, int y) {  // the decoded picture holds blue, green, red
    const uint8_t* p = pictureTable.rows[index].pixels + (y * pw + x) * 3;
    return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
  };
  const int x0 = view->textLeft + left, y0 = view->textTop + top;
  const int fullRows = ph / lineH;  // a row the picture ends in is not drawn
  int same = 0, checked = 0;
  for (int y = 0; y < fullRows * lineH; y += 7)
    for (int x = 0; x < pw; x += 13) {
      ++checked;
      if (at(x0 + x, y0 + y) == source(x, y)) ++same;
    }
  EXPECT_GT(same, checked * 9 / 10) << same << " of " << checked << " pixels match";
  EXPECT_EQ(at(x0 + pw / 2, y0 + fullRows * lineH + 1), 0xFFFFFFu) << "the partly covered row";
  if (const char* shot = std::getenv("KAVRIN_PAINT_SHOT")) {
    std::string path = shot;
    path.replace(path.size() - 4, 4, "-picture.ppm");
    writePpm(path.c_str(), pixels, w, h);
  }
  view->pictureCount = 0;
  freePictures();
  freePictureStage();
  pictureStage = PictureStage{};
}

// The background image is built from the desktop's context: white, made pale, stays white.
TEST_F(PaintWindow, BackgroundImageBitmapHoldsThePaledImage) {
  buildBackgroundBitmap();
  ASSERT_EQ(backgroundImage.ready, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ replaced = SelectObject(dc, backgroundImage.bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, backgroundImage.width - 1, backgroundImage.height - 1) & 0xFFFFFF,
            0xFFFFFFu);
  SelectObject(dc, replaced);
  DeleteDC(dc);
  freeBackgroundBitmap();
}

}  // namespace
