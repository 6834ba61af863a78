// probe/ui/ProbeScript.cpp - kvprobe script: a script file run by the first of some window-less
// views, and what it left in them.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/StringTable.h"
#include "config/Config.h"
#include "controls/MessageBox.h"
#include "scripts/UserCommand.h"
#include "textstore/TextStore.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Runs a script file through the first of several views without windows and reports the state it
// leaves behind. The script is read first, then the store is filled or set up empty, then the
// configuration is applied, and only then are the views built and listed globally. After the run,
// each view's masks, top line and highlight words are printed, followed by messages, recorded
// commands and the log. The view list is cleared before the views are destroyed.
constexpr const char* kUsage =
    "usage: kvprobe script [--config FILE] [--load FOLDERTEXT] [--views N] SCRIPTFILE\n";
constexpr int kRows = 20;
constexpr int kColumns = 80;
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;

struct ScriptOptions {
  const char* configFile = nullptr;  // read as the configuration file, else the defaults
  const char* load = nullptr;
  int views = 2;
  const char* file = nullptr;
};

bool parseOptions(int argc, char** argv, ScriptOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // An option given last, without its value, matches none of the value branches and, starting
    // with '-', is no file name either, so it is rejected.
    if (std::strcmp(arg, "--config") == 0 && i + 1 < argc) {
      options->configFile = argv[++i];
    } else if (std::strcmp(arg, "--load") == 0 && i + 1 < argc) {
      options->load = argv[++i];
    } else if (std::strcmp(arg, "--views") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      // Trailing characters fail as well as numbers outside 1 to 8; an empty value parses as 0 and
      // fails on the range.
      if (!end || *end || n < 1 || n > 8) return false;
      options->views = static_cast<int>(n);
    } else if (!options->file && arg[0] != '-') {
      options->file = arg;
    } else {
      return false;
    }
  }
  return options->file != nullptr;
}

// Needs the store to be set up already, because the block count is read here. Callers pass the
// view's position in the view list as its index.
void setUpView(View& v, int index) {
  v.store = &textStore;
  // Blocks are used from index 1 on, so a count of 2 is a single text and more than 2 means
  // several.
  v.setStoreInfo(textStore.blockCount() > 2, textStore.nameOnPrefixLine);
  v.index = index;
  v.charWidth = kCharWidth;
  v.lineHeight = kLineHeight;
  v.rows = kRows;
  v.visibleColumns = kColumns;
  v.textAreaWidth = kColumns * kCharWidth;
  v.clientWidth = v.textAreaWidth + v.textLeft;
  v.width = v.clientWidth;
  v.clientHeight = (kRows + 1) * kLineHeight + v.textTop;
  v.height = v.clientHeight;
}

std::string highlightWords(View& v) {
  std::string words;
  StringTable* list = v.highlightList();
  // A missing list gives an empty string, and entries that come back null are skipped without
  // leaving a stray comma.
  for (int i = 0; list && i < list->numberOfEntries(); ++i) {
    const char* entry = list->getEntry(i, 0);
    if (!entry) continue;
    if (!words.empty()) words += ',';
    words += entry;
  }
  return words;
}

int runScriptProbe(int argc, char** argv) {
  ScriptOptions options;
  if (!parseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read: %s\n", options.file);
    return 9;
  }
  std::stringstream code;
  code << in.rdbuf();
  int loadResult = 0;
  // With --load the text goes into the store; without it the store is only set up, so the script
  // still has one to run against.
  if (options.load ? loadProbeFile(options.load, &loadResult) != 0 : setUpProbeStore() != 0)
    return 9;
  // Read after the store is set up, which puts the settings to their defaults.
  if (options.configFile) {
    config.setConfigPath(options.configFile);
    if (config.load(false) != 0) {
      std::fprintf(stderr, "cannot read the configuration: %s\n", options.configFile);
      return 9;
    }
  }

  std::vector<std::unique_ptr<View>> views;
  for (int i = 0; i < options.views; ++i) {
    views.push_back(std::make_unique<View>());
    setUpView(*views.back(), i);
    // The vector owns the views and the list only borrows them; each view's index equals its slot.
    viewList[i] = views.back().get();
  }
  viewCount = options.views;
  // The frame is as wide as all views side by side, which works because setUpView gives them equal
  // widths.
  masterFrame.width = views[0]->width * options.views;
  masterFrame.widthThird = masterFrame.width / 3;
  masterFrame.widthHalf = masterFrame.width / 2;
  messageBoxSettings.answer = IDOK;  // a "msgbox" statement never waits
  // Switched on before the run, since the "cmd" lines below are printed from this trace.
  userCommandRuns.trace.recording = true;

  // The status is kept rather than acted on at once, so a script that stops on an error still has
  // its results printed.
  int status = views[0]->runScript(code.str().c_str(), true);

  for (int i = 0; i < options.views; ++i) {
    View& v = *views[i];
    std::printf("view %d\t%s\t%s\t%ld\t%s\n", i + 1, v.state.findQuery.maskText, v.state.pathMask,
                static_cast<long>(v.state.topline), highlightWords(v).c_str());
  }
  // A loop of its own, so that the message lines follow all the view lines; views without a
  // message print nothing.
  for (int i = 0; i < options.views; ++i)
    if (views[i]->messageLine[0]) std::printf("msg %d\t%s\n", i + 1, views[i]->messageLine);
  for (int i = 0; i < userCommandRuns.trace.count; ++i)
    std::printf("cmd %d\t%d\n", userCommandRuns.trace.view[i], userCommandRuns.trace.id[i]);
  printProbeLog(stdout);
  std::fflush(stdout);
  // Comes before the return, where the vector destroys the views and would leave the list pointing
  // at freed memory.
  for (int i = 0; i < options.views; ++i) viewList[i] = nullptr;
  viewCount = 0;
  return status == 0 ? 0 : 9;
}

const ProbeRegistrar scriptCommand(
    {"script",
     "[--config FILE] [--load FOLDERTEXT] [--views N] SCRIPTFILE: SCRIPTFILE run by the first "
     "of N window-less views (2) over the loaded text, with FILE read as the configuration; then per view \"view N<TAB>find<TAB>path<TAB>top<TAB>words\", "
     "each message line as \"msg N<TAB>text\", each menu command sent as \"cmd N<TAB>id\" and the "
     "message log as \"log: \" lines; 9 when the script stopped on an error",
     runScriptProbe});

}  // namespace
