// controls/ViewCommands.cpp - the menu command dispatcher of a view, and the start-up wiring of
// the controls' services into the libraries below them.

#include "controls/Clipboard.h"
#include "editor/EditCommands.h"
#include "editor/TextEditor.h"
#include "controls/MessageBox.h"
#include "controls/ShellIntegration.h"
#include "textstore/TextBlock.h"
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/PaintHelpers.h"
#include "view/SearchTrigger.h"
#include "view/View.h"

namespace {

// Command ids.
enum Command : int {
  kOpen = 2001,
  kClose = 2007,
  kExit = 2008,
  kAutoReload = 2017,
  kNetTextToggleFollow = 2019,
  kNetTextJumpOrPause = 2022,
  kSenderPrefix = 2023,
  kFindNext = 2051,
  kFindPrevious = 2052,
  kToggleFilter = 2057,
  kToggleAutoFilter = 2058,
  kRemarkLine = 2060,
  kSpacerLine = 2061,
  kCopyScreen = 2068,
  kClearFindMask = 2074,
  kClearPathMask = 2075,
  kToggleFileList = 2086,
  kTabSizeSmall = 2167,
  kTabSizeLarge = 2168,
  kFilterHighlight = 2171,
  kResultHighlight = 2172,
  kToggleCase = 2176,
  kRefresh = 2351,
};

constexpr int kInsertKey = 45;  // the keystroke recorded for a mask cleared by command

int32_t nextSmallTabSize(int32_t size) {
  switch (size) {
    case 3: return 4;
    case 4: return 8;
    case 8: return 2;
    default: return 3;
  }
}

int32_t nextLargeTabSize(int32_t size) { return size >= 20 && size < 60 && size % 10 == 0 ? size + 10 : 20; }

void stepTabSize(View* view, bool large) {
  int32_t& size = view->state.tabSize;
  size = large ? nextLargeTabSize(size) : nextSmallTabSize(size);
  view->msgfNoLog("TAB size %ld", static_cast<long>(size));
  view->refresh(0);
}

void toggleResultHighlight(View* view) {
  view->highResultLine = view->highResultLine ? 0 : 1;
  int64_t line = view->state.resultLine;
  bool valid = line != 0 && line < view->lineCount(2) && line != view->state.spotline;
  if (view->highResultLine) {
    if (valid)
      view->markedLine = line;
    else
      view->msg("search result lines will be highlighted.", false, false);
  } else {
    view->markedLine = -1;
    if (!valid) view->msg("search result highlighting switched off.", false, false);
  }
  view->refresh(0);
}

void toggleFilterHighlight(View* view) {
  view->hitsInFilter = view->hitsInFilter ? 0 : 1;
  view->msg(view->hitsInFilter ? "word hits are higlighted in filter view."
                               : "no higlight of word hits in filter view.",
            false, false);
  view->refresh(0);
}

}  // namespace

void View::onCommand(int commandId, int detail, int value) {
  if (editor && editor->onCommand(commandId)) return;
  switch (commandId) {
    case kOpen:
      loadDialog(0, nullptr);
      return;
    case kExit:
      shiftHeld = true;  // the exit-all request of Shift+Escape
      closeOrExit(true);
      return;
    case kClose:
      closeOrExit(true);
      return;
    case kAutoReload:
      reloadTexts(2, nullptr, nullptr, 0, false);
      return;
    case kNetTextToggleFollow:
    case kNetTextJumpOrPause:
    case kSenderPrefix:
      // seam: network-text following and the sender prefix (network text, later)
      return;
    case kFindNext:
      nextResult();
      return;
    case kFindPrevious:
      previousResult();
      return;
    case kToggleFilter:
      toggleFilterView();
      return;
    case kToggleAutoFilter:
      toggleAutoFilter();
      return;
    case kRemarkLine:
    case kSpacerLine:
      // seam: remark and spacer bookmarks (bookmarks, later)
      return;
    case kCopyScreen:
      copyScreen();
      return;
    case kClearFindMask:
      noteKeystroke(kInsertKey);
      setFindMask("", false, 0);
      return;
    case kClearPathMask:
      noteKeystroke(kInsertKey);
      setPathMask("", false);
      return;
    case kToggleFileList:
      toggleFileList();
      return;
    case kTabSizeSmall:
    case kTabSizeLarge:
      stepTabSize(this, commandId == kTabSizeLarge);
      return;
    case kFilterHighlight:
      toggleFilterHighlight(this);
      return;
    case kResultHighlight:
      toggleResultHighlight(this);
      return;
    case kToggleCase:
      state.findQuery.caseSensitive = state.findQuery.caseSensitive ? 0 : 1;
      startSearch(0);
      return;
    case kRefresh:
      refresh(detail);
      return;
    default:
      if (runEditCommand(this, commandId)) return;
      showHowTo(commandId);
      return;
  }
}

bool View::showHowTo(int commandId) {
  (void)commandId;
  return false;
}
