// probe/ui/ProbeCompose.cpp - kvprobe compose: a file read into the text store and composed into
// the screen rows of a window-less view.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "ProbeSearchView.h"
#include "base/StringTable.h"
#include "config/Config.h"
#include "view/MasterFrame.h"
#include "view/SyntaxKeywords.h"
#include "view/View.h"

namespace {

// Composes a loaded file into the rows of a view that has no window and prints each row with its
// colour codes. The options are parsed first, then the file goes into the text store, because the
// view set-up reads the store. Geometry, highlights and an optional search pass follow, and only
// then does recompose fill the screen and colour rows that are printed.
constexpr const char* kUsage =
    "usage: kvprobe compose [--rows N] [--cols N] [--find MASK] [--path MASK] [--high WORD]... "
    "[--config FILE] FILE\n";
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;

struct ComposeOptions {
  int rows = 20;
  int cols = 80;
  const char* find = "";
  const char* path = nullptr;
  std::vector<const char*> highlights;
  const char* config = nullptr;
  const char* file = nullptr;
};

// Accepts a whole decimal number from low to high and leaves *value untouched otherwise. "12x"
// fails because strtol stops at the x; an empty text yields 0, which fails only because both
// callers pass a low bound above 0. An overflowing number is clamped by strtol and so exceeds
// high.
bool parseCount(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (!end || *end || n < low || n > high) return false;
  *value = static_cast<int>(n);
  return true;
}

bool parseOptions(int argc, char** argv, ComposeOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    bool valued = std::strcmp(arg, "--rows") == 0 || std::strcmp(arg, "--cols") == 0 ||
                  std::strcmp(arg, "--find") == 0 || std::strcmp(arg, "--path") == 0 ||
                  std::strcmp(arg, "--high") == 0 || std::strcmp(arg, "--config") == 0;
    // Steps i on to the value while arg still names the option, so the branches below read
    // argv[i]. A trailing "--rows" fails here, and a value may itself begin with '-'.
    if (valued && ++i >= argc) return false;
    if (std::strcmp(arg, "--rows") == 0) {
      if (!parseCount(argv[i], 3, 590, &options->rows)) return false;
    } else if (std::strcmp(arg, "--cols") == 0) {
      if (!parseCount(argv[i], 10, 790, &options->cols)) return false;
    } else if (std::strcmp(arg, "--find") == 0) {
      options->find = argv[i];
    } else if (std::strcmp(arg, "--path") == 0) {
      options->path = argv[i];
    } else if (std::strcmp(arg, "--high") == 0) {
      options->highlights.push_back(argv[i]);
    } else if (std::strcmp(arg, "--config") == 0) {
      options->config = argv[i];
    } else if (!options->file && arg[0] != '-') {
      options->file = arg;
    } else {
      return false;
    }
  }
  return options->file != nullptr;
}

int runCompose(int argc, char** argv) {
  ComposeOptions options;
  if (!parseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  int loadResult = 0;
  if (loadProbeFile(options.file, &loadResult) != 0) return 9;
  // A configuration file brings its "<Language" blocks for syntax colouring.
  if (options.config) {
    config.setConfigPath(options.config);
    (void)config.load(false);
  }
  // Comes after the configuration is loaded, since that is what brings the language blocks.
  initSyntaxKeywords();
  ProbeSearchOptions search;
  search.mask = options.find;
  search.path = options.path;
  search.file = options.file;
  // A view is too large for the stack.
  auto view = std::make_unique<View>();
  setUpProbeView(*view, search);
  View& v = *view;
  // The cursors go to the end of the masks, so this has to follow setUpProbeView, which copies the
  // masks in.
  v.state.findCursor = static_cast<int32_t>(std::strlen(v.state.findQuery.maskText));
  v.state.pathCursor = static_cast<int32_t>(std::strlen(v.state.pathMask));
  v.charWidth = kCharWidth;
  v.lineHeight = kLineHeight;
  v.rows = options.rows;
  v.visibleColumns = options.cols;
  v.textAreaWidth = options.cols * kCharWidth;
  v.clientWidth = v.textAreaWidth + v.textLeft;
  v.width = v.clientWidth;
  // One row more than asked for, to hold the spare row: 20 rows give 21 * 16 = 336 pixels plus the
  // top margin.
  v.clientHeight = (options.rows + 1) * kLineHeight + v.textTop;
  v.height = v.clientHeight;
  masterFrame.width = v.width;
  masterFrame.widthThird = v.width / 3;
  masterFrame.widthHalf = v.width / 2;
  if (StringTable* list = v.highlightList()) {
    for (const char* word : options.highlights) {
      if (std::strchr(word, ' '))
        (void)list->addEntry(word);
      else
        v.addHighlight(word, "any", false, false);
    }
  }
  // The search pass counts the hits; the rows start at the text's first line, and the pass's
  // timings are cleared so that the find line reads the same on every run.
  if (options.find[0] || options.path) {
    // The queries are prepared from the masks before the pass uses them; without a find or path
    // mask both steps are skipped.
    v.prepareQueries(false);
    v.searchPass(true);
  }
  v.state.topline = 0;
  v.state.searchTimeMs = 0;
  v.state.searchClockMs = 0;
  v.messageLine[0] = 0;
  v.messageExpiry = 0;
  v.scrollMasks();
  v.recompose(0);
  // The bound includes v.rows itself, so 20 rows print as 0 to 20, unless kScreenRows ends the
  // loop sooner.
  for (int row = 0; row <= v.rows && row < View::kScreenRows; ++row) {
    const char* text = v.screenRows[row] + 1;
    size_t length = std::strlen(text);
    std::printf("r\t%d\t", row);
    printProbeEscaped(text, length);
    std::printf("\nc\t%d\t", row);
    size_t codes = std::strlen(v.colorRows[row]);
    // Codes beyond the text are cut: 80 codes over a text of 12 characters print as 12.
    printProbeEscaped(v.colorRows[row], codes < length ? codes : length);
    std::putchar('\n');
  }
  printProbeLog();
  return loadResult;
}

const ProbeRegistrar composeCommand(
    {"compose",
     "[--rows N] [--cols N] [--find MASK] [--path MASK] [--high WORD]... [--config FILE] FILE: "
     "FILE in the text store (with the languages of the configuration FILE), composed into a view of N rows and columns (20 x 80): every row from 0 to the "
     "spare row as r<TAB>row<TAB>text and c<TAB>row<TAB>colour codes (as far as the text "
     "reaches; control bytes as \\t or \\xNN); a --high with a blank is a whole \"kind word\" "
     "entry, else a word of kind any",
     runCompose});

}  // namespace
