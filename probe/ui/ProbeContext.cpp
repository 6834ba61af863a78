// probe/ui/ProbeContext.cpp - kvprobe context: the block-context row a view shows for a top
// line, with the default block-context patterns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchView.h"
#include "search/ContextMatchers.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewCompose.h"

namespace {

constexpr const char* kUsage = "usage: kvprobe context [--rows N] FILE TOPLINE\n";

int runContext(int argc, char** argv) {
  int rows = 20;
  const char* fileName = nullptr;
  const char* topText = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
      rows = std::atoi(argv[++i]);
      if (rows < 3 || rows > 590) {
        std::fputs(kUsage, stderr);
        return 1;
      }
    } else if (!fileName) {
      fileName = argv[i];
    } else if (!topText) {
      topText = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  char* end = nullptr;
  long top = topText ? std::strtol(topText, &end, 10) : -1;
  if (!fileName || !topText || !end || *end || top < 0) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(fileName, &loadResult) != 0) return 9;
  compileContextPatterns();
  ProbeSearchOptions search;
  search.mask = "";
  search.file = fileName;
  auto view = std::make_unique<View>();
  setUpProbeView(*view, search);
  View& v = *view;
  v.charWidth = 8;
  v.lineHeight = 16;
  v.rows = rows;
  v.visibleColumns = 200;
  v.textAreaWidth = 200 * 8;
  v.clientWidth = v.textAreaWidth + v.textLeft;
  v.width = v.clientWidth;
  v.clientHeight = (rows + 1) * 16 + v.textTop;
  v.height = v.clientHeight;
  masterFrame.width = v.width;
  // The view shows the row while the display is switched on; the probe switches it on to show
  // what that row holds.
  blockContextDisplay = true;
  v.state.topline = static_cast<int32_t>(top);
  v.recompose(0);
  blockContextDisplay = false;
  // The row as the view stores it: without trailing blanks.
  size_t length = std::strlen(v.contextText);
  while (length > 0 && v.contextText[length - 1] == ' ') --length;
  for (const char* p = v.contextText; p < v.contextText + length; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\')
      std::fputs("\\\\", stdout);
    else if (c < 0x20)
      std::printf("\\x%02X", c);
    else
      std::putchar(c);
  }
  std::putchar('\n');
  printProbeLog();
  resetContextMatchers();
  return v.contextText[0] ? 0 : 1;
}

const ProbeRegistrar contextCommand(
    {"context",
     "[--rows N] FILE TOPLINE: the block-context row a view of N rows (20) shows with the "
     "default patterns when TOPLINE is its top line (control bytes as \\xNN; exit 1 without one)",
     runContext});

}  // namespace
