// view/tests/ComposeTestSupport.h - a window-less view with a measured font over a small store,
// and readers of its composed rows.
#pragma once

#include <cstring>
#include <string>

#include "SearchTestSupport.h"
#include "base/StringTable.h"
#include "view/InputState.h"
#include "view/ViewCompose.h"

class ComposeFixture : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    inputState.altOverWord[0] = 0;
    inputState.wordDisplayActive = false;
    config.wordShowDelay = 0;
    measure(view(0), 10, 60);
  }
  void TearDown() override {
    for (auto& v : views)
      if (StringTable* list = v->highlightList()) list->resetEntries();
    inputState.altOverWord[0] = 0;
    inputState.wordDisplayActive = false;
    config.wordShowDelay = 0;
    SearchViewFixture::TearDown();
  }
  // A font of 8 x 22 pixels, rows and columns as given, the view as wide as the frame.
  static void measure(View& v, int rows, int columns) {
    v.charWidth = 8;
    v.lineHeight = 22;
    v.rows = rows;
    v.visibleColumns = columns;
    v.textAreaWidth = columns * 8;
    v.clientWidth = v.textAreaWidth + v.textLeft;
    v.width = v.clientWidth;
    masterFrame.width = v.width;
  }
  // The row's text without the blank that ends every stored line.
  static std::string text(const View& v, int row) {
    std::string t = v.screenRows[row] + 1;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The colour codes of the first n cells.
  static std::string codes(const View& v, int row, size_t n) {
    return std::string(v.colorRows[row], std::min(n, std::strlen(v.colorRows[row])));
  }
  // The codes as far as the row's text reaches.
  static std::string shownCodes(const View& v, int row) { return codes(v, row, text(v, row).size()); }
};
