// view/HelpAndNetText.cpp - the loader's services for the built-in help text and the network
// text ring of a view.
#include "view/View.h"

#include "base/MessageLog.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/StartMode.h"
#include "textstore/HelpText.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/Pictures.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"

namespace {
constexpr int kNetTextReceiveItem = 301;
}

void View::showHelp(const char* chapter) {
  if (busyDepth > 0 || !store) return;
  if (filterMode(false) != 0) closeFilter(true);
  undoSet(this, "help jump");
  TextBlock* help = findHelpBlock(store);
  if (!help) {
    {
      BusyScope busy(2, this, 0);
      if (waitNotBusy("help creation") != 0) {
        logError(0, "failed to open help");
        return;
      }
      closeAllFilters(true);
      for (int i = 0; i < viewCount; ++i)
        if (viewList[i]) viewList[i]->killViewTimers();
      // The help shows pictures beside its lines.
      createPictureStage();
      (void)loadPictures();
      detachBookmarks();
      HelpBuildOptions options;
      options.linuxMode = config.linuxMode != 0;
      options.portableMode = startSwitches.portableMode != 0;
      help = buildHelpBlock(store, options);
      reattachBookmarks(true);
      markAllFiltersDirty();
    }
    reopenFilters(0);
    refreshAllViews(false);
    if (!help) return;
  }
  int64_t first = help->firstLine;
  int32_t line = chapter ? findHelpAnchor(chapter) : -1;
  if (line >= 0) {
    if (static_cast<uint32_t>(line) >= help->lineCount) line = 0;
    int64_t top = first + line;
    state.topline = static_cast<int32_t>(top >= 5 ? top - 4 : top);
  } else {
    state.topline = static_cast<int32_t>(first >= 2 ? first - 1 : first);
  }
  refresh(0);
}

void View::loadFixedText(const char* name, const char* text, bool jump) {
  if (busyDepth > 0 || !store) return;
  if (filterMode(false) != 0) closeFilter(true);
  TextBlock* block = nullptr;
  {
    BusyScope busy(2, this, 0);
    if (waitNotBusy("fixed text load") != 0) {
      logError(0, "failed to load fixed text");
      return;
    }
    closeAllFilters(true);
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->killViewTimers();
    detachBookmarks();
    block = addFixedTextBlock(store, name, text);
    reattachBookmarks(true);
    markAllFiltersDirty();
  }
  reopenFilters(0);
  refreshAllViews(false);
  if (!block) return;
  if (jump && block->firstLine > 1) state.topline = block->firstLine - 1;
  refresh(0);
}

// Least form until the receiver runs: disabled network text is reported; otherwise the
// receiver is not ready and nothing opens.
int View::toggleNetTextFollow(int flag) {
  (void)flag;
  if (!KNConfig::getBool(kNetTextReceiveItem)) {
    msg("Network text is disabled. Use Setup / General to enable.", true, false);
    return 1;
  }
  return 9;
}
