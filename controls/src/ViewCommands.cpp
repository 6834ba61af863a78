// controls/ViewCommands.cpp - the menu command dispatcher of a view: every command id from the
// menu bar, keys, buttons, scripts and timers reaches its action here.
#include "view/View.h"

#include <cstdio>
#include <cstring>

#include "base/MessageLog.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "controls/DelayedSearch.h"
#include "controls/HowToTexts.h"
#include "controls/SetupDialog.h"
#include "editor/EditCommands.h"
#include "editor/TextEditor.h"
#include "textstore/NetTextReceiver.h"
#include "view/DrawCache.h"
#include "scripts/NetlogFollow.h"
#include "view/BusyScope.h"
#include "view/FontSet.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"

namespace {

constexpr int kInsertKey = 45;        // the keystroke recorded for a mask cleared by command
constexpr UINT_PTR kNetlogTimer = 20;
constexpr int32_t kNetlogPeriodMs = 500;
constexpr int kNetworkSetupPage = 5;

using Action = void (*)(View* view, int detail, int value);

struct CommandEntry {
  int id;
  Action run;
};

int32_t nextSmallTabSize(int32_t size) {
  switch (size) {
    case 3: return 4;
    case 4: return 8;
    case 8: return 2;
    default: return 3;
  }
}

int32_t nextLargeTabSize(int32_t size) {
  switch (size) {
    case 20: return 30;
    case 30: return 40;
    case 40: return 50;
    case 50: return 60;
    default: return 20;
  }
}

void stepTabSize(View* view, bool large) {
  int32_t& size = view->state.tabSize;
  size = large ? nextLargeTabSize(size) : nextSmallTabSize(size);
  view->msgfNoLog("TAB size %ld", static_cast<long>(size));
  view->refresh(0);
}

// Messages of the dispatcher are logged and shown at once unless said otherwise.
void say(View* view, const char* text) { view->msg(text, true, false); }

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

// Ids 2100 to 2102 still act with one view; they only say that a second view helps.
void noteSingleView(View* view) {
  if (viewCount <= 1) say(view, "please create another view first.");
}

void enlarge(View* view, int direction) {
  if (viewCount <= 1) {
    say(view, direction < 0 ? "create another view first, then use this in second view."
                            : "create another view first, then use this in first view.");
    return;
  }
  (void)view->adjustWeight(direction);
}

// The remark line (2060) and the spacer line (2061) of the bookmark list.
void addRemarkOrSpacer(View* view, bool spacer) {
  // A search waiting for its delay would run on the remark text.
  cancelDelayedSearch(view);
  ViewState kept = view->state;
  std::memset(view->state.findQuery.maskText, 0, sizeof view->state.findQuery.maskText);
  bool add = spacer || !view->editRemarkDialog(false);
  if (add) view->addBookmark(0, 1);
  view->state = kept;
  view->composeStatusLines();
  view->repaint(0);
  view->repaintOtherViews();
}

// Network text.
void showNetText(View* view) {
  if (!view->netTextBlock() && view->toggleNetTextFollow(0) != 0) return;
  if (view->index == 0 && !netlogFollow.paused) view->armTimer(kNetlogTimer, kNetlogPeriodMs);
  (void)view->jumpToNetlog(view->netTextBlock(), true);
}

void toggleNetTextFollowFlag(View* view) {
  netlogFollow.following = netlogFollow.following ? 0 : 1;
  if (!netlogFollow.following) {
    view->repaint(0);
    return;
  }
  netlogFollow.paused = 0;
  showNetText(view);
}

void jumpOrPauseNetText(View* view) {
  if (view->isNetlogVisible(view->netTextBlock()))
    (void)view->toggleNetTextFollow(0);
  else
    showNetText(view);
}

void clearHistoryAndClipboard() {
  (void)clip.setText("", 0);
  for (int i = 0; i < viewCount; ++i) {
    View* other = viewList[i];
    if (!other) continue;
    clearHistory(other);
    bookmarkTable.selected = -1;
    other->repaint(0);
  }
}

// 2355: the setup dialog copies one switch into every view.
void takeSetupSwitch(View* view, int control, int value) {
  uint8_t on = value != 0 ? 1 : 0;
  switch (control) {
    case 241: view->autoFilter = on; break;
    case 242: view->state.findQuery.caseSensitive = on; break;
    case 243: view->searchSeq = on; break;
    case 244: view->markCase = on; break;
    case 245: view->accentSearch = on; break;
    case 246: view->allowOps = on; break;
    case 247: view->punctSearch = on; break;
    case 248: view->oneClickSearch = on; break;
    case 249: view->highResultLine = on; break;
    case 250: view->markExcluded = on; break;
    default: break;
  }
}

// 2356: a new view right of this one takes the search state and the whole view state, is
// recomposed, repainted and becomes the active view. The caller's tag goes to the trace.
constexpr int kNewViewFlag = 8;
void cloneView(View* view, int callerTag) {
  View* clone =
      view->selectInRightView("", view->state.topline, 0, -1, 0, ' ', kNewViewFlag, callerTag);
  // The path mask the clone took selects its texts as it does in this view: a search there
  // looks only in them.
  if (clone) clone->notePathMaskChanged();
}

// 2201: a changed configuration file is read first, which also tells whether there is one;
// then the file opens in Notepad.
void editConfigFromMenu(View* view) {
  bool exists = false;
  if (view->reloadConfigIfChanged(&exists, false) >= 9) return;
  if (!exists) {
    int found = 0;
    const char* located = config.locateFile(false, &found);
    if (!located || !located[0])
      logError(0, "unable to find location for config file");
    else
      logMessage("[error] no config file exists for editing.");
    return;
  }
  (void)view->editConfigFile();
}

const char* const kReloadedMessage = "config file reloaded.";

// The commands that are not the editor's alone, in the order of the menu bar, then the ones
// without a menu entry.
const CommandEntry kCommands[] = {
    // File
    {2001, [](View* v, int, int) { (void)v->loadDialog(0, nullptr); }},
    {2002, [](View* v, int, int) { (void)v->loadDialog(1, nullptr); }},
    {2005, [](View* v, int, int) { (void)v->saveBookmarksNow(); }},
    {2007, [](View* v, int, int) { (void)v->closeOrExit(true); }},
    {2008,
     [](View* v, int, int) {
       shiftHeld = true;  // the exit-all request of Shift+Escape
       (void)v->closeOrExit(true);
     }},
    // Search
    {2050, [](View* v, int, int) { v->openFindDialog(0); }},
    {2051, [](View* v, int, int) { v->nextResult(); }},
    {2052, [](View* v, int, int) { v->previousResult(); }},
    {2074,
     [](View* v, int, int) {
       v->noteKeystroke(kInsertKey);
       (void)v->setFindMask("", false, 0);
     }},
    {2057, [](View* v, int, int) { v->toggleFilterView(); }},
    {2086, [](View* v, int, int) { v->toggleFileList(); }},
    {2081, [](View* v, int, int) { v->toggleFilenameDisplay(); }},
    {2058, [](View* v, int, int) { v->toggleAutoFilter(); }},
    {2075,
     [](View* v, int, int) {
       v->noteKeystroke(kInsertKey);
       (void)v->setPathMask("", false);
     }},
    {2068, [](View* v, int, int) { (void)v->copyScreen(); }},
    // View
    {2070, [](View* v, int, int) { (void)v->addHighlightDialog(); }},
    {2100,
     [](View* v, int, int) {
       noteSingleView(v);
       v->toggleSolo(false);
     }},
    {2101,
     [](View* v, int, int) {
       noteSingleView(v);
       masterFrame.toggleLayout();
     }},
    {2102,
     [](View* v, int, int) {
       noteSingleView(v);
       v->resetViewLayout(false);
     }},
    {2103, [](View*, int, int) { masterFrame.switchFrameMode(false); }},
    {2104, [](View*, int, int) { masterFrame.switchFrameMode(true); }},
    {2110, [](View*, int, int) {}},  // the frame window's own command
    {2111, [](View* v, int, int) { enlarge(v, -1); }},
    {2112, [](View* v, int, int) { enlarge(v, 1); }},
    {2113, [](View* v, int, int) { toggleMainFont(v); }},
    {2114, [](View* v, int, int) { toggleBookFont(v); }},
    {2105, [](View* v, int, int) { (void)v->chooseFont(0); }},
    {2106, [](View* v, int, int) { (void)v->chooseFont(2); }},
    {2107, [](View* v, int, int) { v->resetFontsToDefault(); }},
    {2167, [](View* v, int, int) { stepTabSize(v, false); }},
    {2168, [](View* v, int, int) { stepTabSize(v, true); }},
    {2108, [](View* v, int, int) { v->toggleTabHighlight(); }},
    // Edit
    {2166,
     [](View* v, int, int) {
       if (!v->isEditing()) say(v, "to move text: start editing in two views");
     }},
    // Bookmarks
    {2083, [](View* v, int, int) { v->toggleTextOverBookmarks(false); }},
    {2060, [](View* v, int, int) { addRemarkOrSpacer(v, false); }},
    {2061, [](View* v, int, int) { addRemarkOrSpacer(v, true); }},
    {2084, [](View* v, int, int) { v->exportBookmarks(); }},
    {2085, [](View* v, int, int) { v->pasteOrImportBookmarks(1); }},
    {2200, [](View* v, int, int) { v->openSetup(); }},
    // Settings
    {2201, [](View* v, int, int) { editConfigFromMenu(v); }},
    {2202,
     [](View* v, int, int) {
       if (v->reloadConfigIfChanged(nullptr, true) == 1) v->msg(kReloadedMessage, true, true);
     }},
    {2206, [](View*, int, int) { (void)config.saveOrReport(); }},
    {2207, [](View*, int, int) { clearHistoryAndClipboard(); }},
    // Diverse
    {2208, [](View* v, int, int) { v->toggleClipGroupMatch(); }},
    {2209, [](View* v, int, int) { (void)showAboutText(v, 2209); }},
    {2210, [](View* v, int, int) { v->toggleLineMatch(); }},
    {2211, [](View* v, int, int) { (void)showAboutText(v, 2211); }},
    {2024, [](View* v, int, int) { v->openSetupPage(kNetworkSetupPage); }},
    {2212, [](View* v, int, int) { v->showHelp("netlog"); }},
    {2022, [](View* v, int, int) { jumpOrPauseNetText(v); }},
    {2019, [](View* v, int, int) { toggleNetTextFollowFlag(v); }},
    {2023, [](View* v, int, int) { cycleSenderPrefix(v); }},
    // Help
    {2250, [](View* v, int, int) { v->showHelp(nullptr); }},
    {2259, [](View* v, int, int) { (void)showAboutText(v, 2259); }},
    {2251, [](View* v, int, int) { v->showAbout(); }},
    // Without a menu entry
    {2016, [](View* v, int, int) { v->stopFileMonitor(); }},
    {2017, [](View* v, int, int) { (void)v->reloadTexts(2, nullptr, nullptr, 0, false); }},
    {2018, [](View* v, int, int) { showNetText(v); }},
    {2020,
     [](View* v, int, int) {
       netlogFollow.following = 1;
       netlogFollow.paused = 0;
       showNetText(v);
     }},
    {2021,
     [](View* v, int, int) {
       netTextReceiver.clearText();
       v->refresh(0);
     }},
    {2025,
     [](View* v, int, int) {
       netlogFollow.following = 0;
       v->repaint(0);
     }},
    {2026,
     [](View* v, int, int) {
       netlogFollow.following = 0;
       netlogFollow.paused = 1;
       v->repaint(0);
     }},
    {2087, [](View* v, int, int) { v->toggleMinimizeAll(); }},
    {2171, [](View* v, int, int) { toggleFilterHighlight(v); }},
    {2172, [](View* v, int, int) { toggleResultHighlight(v); }},
    {2176,
     [](View* v, int, int) {
       v->state.findQuery.caseSensitive = v->state.findQuery.caseSensitive ? 0 : 1;
       v->startSearch(0);
     }},
    {2350,
     [](View* v, int detail, int) {
       char tag[24];
       std::snprintf(tag, sizeof tag, "cmd.2350.%d", detail);
       v->measureFont(nullptr, tag);
     }},
    {2351, [](View* v, int detail, int) { v->refresh(detail); }},
    {2352,
     [](View* v, int, int) {
       if (v->drawCache) v->drawCache->clear();
     }},
    {2355, [](View* v, int detail, int value) { takeSetupSwitch(v, detail, value); }},
    {2356, [](View* v, int detail, int) { cloneView(v, detail); }},
};

// While a text operation runs a view takes nothing but Escape, its stop button, painting and
// activation: of the commands only closing (which then stops the operation) and the repaint.
bool allowedWhileBusy(int commandId) {
  return commandId == 2007 || commandId == 2008 || commandId == 2351;
}

}  // namespace

void cancelDelayedSearch(View* view) {
  view->stopTimer(kSearchTimer);
  view->searchTimerArmed = 0;
  view->searchState = 0;
  view->pendingSearch = 0;
  searchDelayOverride = 0;
}

void View::onCommand(int commandId, int detail, int value) {
  if (busyKind != 0 && !allowedWhileBusy(commandId)) return;
  if (isEditing() && editSession.editor && editSession.editor->onCommand(commandId)) return;
  // New, save, save as, revert and the steps through changed texts are the editor's.
  if (runEditCommand(this, commandId)) return;
  for (const CommandEntry& entry : kCommands) {
    if (entry.id != commandId) continue;
    entry.run(this, detail, value);
    return;
  }
  (void)showHowTo(commandId);
}

void View::resetFontsToDefault() {
  (void)KNConfig::defaultFonts();
  createFonts();
  sendCommandToAllViews(2350, 0, 0);
  sendCommandToAllViews(2352, 0, 0);
  sendCommandToAllViews(2351, 0, 0);
}
