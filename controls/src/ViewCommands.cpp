// controls/ViewCommands.cpp - the menu command dispatcher of a view: every command id from the
// menu bar, keys, buttons, scripts and timers reaches its action here.
#include "resources/CommandIds.h"
#include "view/View.h"

#include <cstdio>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Status.h"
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

// Routes a command id to its action for one view. View::onCommand offers the id first to the
// active edit session, then to the general edit commands, then looks it up in kCommands, and falls
// back to the how-to texts. Table entries are small functions taking the view and two numbers,
// detail and value, which a few commands use as parameters. Some actions reach beyond the view
// through shared objects such as netlogFollow, viewList and masterFrame, so a command given in one
// view can affect others.
constexpr int kInsertKey = 45;        // the keystroke recorded for a mask cleared by command
constexpr UINT_PTR kNetlogTimer = 20;
constexpr int32_t kNetlogPeriodMs = 500;
constexpr int kNetworkSetupPage = 5;

using Action = void (*)(View* view, int detail, int value);

// The plain function pointer accepts only lambdas without captures, so an action gets all its
// input from its three parameters or from globals.
struct CommandEntry {
  int id;
  Action run;
};

// Cycles 3, 4, 8, 2 and back to 3; a size from outside, such as 30 from the large cycle, restarts
// at 3.
int32_t nextSmallTabSize(int32_t size) {
  switch (size) {
    case 3: return 4;
    case 4: return 8;
    case 8: return 2;
    default: return 3;
  }
}

// Cycles 20, 30, 40, 50, 60 and back to 20, where any other size also enters.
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
  // Both cycles step the same stored size, so changing from one command to the other begins the
  // other cycle anew: 8 goes to 20 on the large step.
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
  // A result line can be marked only if it is not 0, lies below the line count and is not already
  // the spotline. Otherwise marking changes nothing on screen, and a message tells the user about
  // the new mode instead.
  bool valid = line != 0 && line < view->lineCount(2) && line != view->state.spotline;
  if (view->highResultLine) {
    if (valid)
      view->markedLine = line;
    else
      view->msg("search result lines will be highlighted.", false, false);
  } else {
    // Drops the mark whether or not the result line is still valid, as the line count may have
    // shrunk since it was set.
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
  // Unlike noteSingleView, this stops the command, because a single view has no neighbour to take
  // space from.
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
  // The mask text doubles as the carrier of the remark: the dialog writes it there and addBookmark
  // runs while it is in place. The whole state is copied first so that the user's search text
  // comes back afterwards.
  ViewState kept = view->state;
  std::memset(view->state.findQuery.maskText, 0, sizeof view->state.findQuery.maskText);
  // editRemarkDialog returns true on cancel, hence the negation. For a spacer the dialog is
  // skipped and the mask text stays empty.
  bool add = spacer || !view->editRemarkDialog(false);
  if (add) view->addBookmark(0, 1);
  // Has to follow addBookmark, and runs on cancel as well, since the mask text was cleared before
  // the dialog opened.
  view->state = kept;
  view->composeStatusLines();
  view->repaint(0);
  view->repaintOtherViews();
}

// Network text.
void showNetText(View* view) {
  // Without a text block, following is started first; a nonzero result ends the command before any
  // timer is armed or jump made.
  if (!view->netTextBlock() && view->toggleNetTextFollow(0) != 0) return;
  // The first view alone arms the 500 ms timer, so several views do not each poll. While paused it
  // is not armed, which is why the follow commands reset paused before calling this.
  if (view->index == 0 && !netlogFollow.paused) view->armTimer(kNetlogTimer, kNetlogPeriodMs);
  (void)view->jumpToNetlog(view->netTextBlock(), true);
}

void toggleNetTextFollowFlag(View* view) {
  netlogFollow.following = netlogFollow.following ? 0 : 1;
  // Switching off needs just a repaint and leaves the paused flag as it was.
  if (!netlogFollow.following) {
    view->repaint(0);
    return;
  }
  netlogFollow.paused = 0;
  showNetText(view);
}

void jumpOrPauseNetText(View* view) {
  // The same command has two effects: with the network text in sight it toggles following,
  // otherwise it brings the text into view.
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
    // The selection is shared by the views and is reset before each repaint, so that none draws
    // the old one.
    bookmarkTable.selected = -1;
    other->repaint(0);
  }
}

// CMD_TAKE_SETUP_SWITCH: the setup dialog copies one switch into every view.
void takeSetupSwitch(View* view, int control, int value) {
  // Any nonzero value is stored as 1. The bytes are taken in their direct sense, not that of the
  // switch panel: value 1 for kAllowOps sets allowOps, which the panel shows as switch 14 "no ops"
  // being off. Unknown controls are ignored, and nothing is redrawn here.
  uint8_t on = value != 0 ? 1 : 0;
  switch (control) {
    case ConfId::kAutoFilter: view->autoFilter = on; break;
    case ConfId::kCaseSearch: view->state.findQuery.caseSensitive = on; break;
    case ConfId::kSearchSeq: view->searchSeq = on; break;
    case ConfId::kMarkCase: view->markCase = on; break;
    case ConfId::kAccentSearch: view->accentSearch = on; break;
    case ConfId::kAllowOps: view->allowOps = on; break;
    case ConfId::kPunctSearch: view->punctSearch = on; break;
    case ConfId::kOneClickSearch: view->oneClickSearch = on; break;
    case ConfId::kHighResultLine: view->highResultLine = on; break;
    case ConfId::kMarkExcluded: view->markExcluded = on; break;
    default: break;
  }
}

// CMD_CLONE_VIEW: a new view right of this one takes the search state and the whole view state, is
// recomposed, repainted and becomes the active view. The caller's tag goes to the trace.
constexpr int kNewViewFlag = 8;
void cloneView(View* view, int callerTag) {
  // The new view starts at this view's top line. The result can be null, in which case there is no
  // path mask to apply.
  View* clone =
      view->selectInRightView("", view->state.topline, 0, -1, 0, ' ', kNewViewFlag, callerTag);
  // The path mask the clone took selects its texts as it does in this view: a search there
  // looks only in them.
  if (clone) clone->notePathMaskChanged();
}

// CMD_EDIT_CONFIG: a changed configuration file is read first, which also tells whether there is
// one; then the file opens in Notepad.
void editConfigFromMenu(View* view) {
  bool exists = false;
  // A failed reload ends the command here, so exists is consulted only after a reload that did not
  // fail.
  if (view->reloadConfigIfChanged(&exists, false) >= status::kFailed) return;
  if (!exists) {
    int found = 0;
    // Tells two cases apart for the message: no usable location at all, or a location where no
    // file exists yet.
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
    {CMD_OPEN, [](View* v, int, int) { (void)v->loadDialog(0, nullptr); }},
    {CMD_APPEND, [](View* v, int, int) { (void)v->loadDialog(1, nullptr); }},
    {CMD_SAVE_BOOKMARKS, [](View* v, int, int) { (void)v->saveBookmarksNow(); }},
    {CMD_CLOSE, [](View* v, int, int) { (void)v->closeOrExit(true); }},
    {CMD_EXIT,
     [](View* v, int, int) {
       inputState.shiftHeld = true;  // the exit-all request of Shift+Escape
       (void)v->closeOrExit(true);
     }},
    // Search
    {CMD_FIND, [](View* v, int, int) { v->openFindDialog(0); }},
    {CMD_FIND_NEXT, [](View* v, int, int) { v->nextResult(); }},
    {CMD_FIND_PREVIOUS, [](View* v, int, int) { v->previousResult(); }},
    {CMD_CLEAR_FIND_MASK,
     [](View* v, int, int) {
       // The command is recorded as a keystroke before the mask is emptied, as it is for the path
       // mask below.
       v->noteKeystroke(kInsertKey);
       (void)v->setFindMask("", false, 0);
     }},
    {CMD_TOGGLE_FILTER_VIEW, [](View* v, int, int) { v->toggleFilterView(); }},
    {CMD_TOGGLE_FILE_LIST, [](View* v, int, int) { v->toggleFileList(); }},
    {CMD_TOGGLE_FILENAMES, [](View* v, int, int) { v->toggleFilenameDisplay(); }},
    {CMD_TOGGLE_AUTO_FILTER, [](View* v, int, int) { v->toggleAutoFilter(); }},
    {CMD_CLEAR_PATH_MASK,
     [](View* v, int, int) {
       v->noteKeystroke(kInsertKey);
       (void)v->setPathMask("", false);
     }},
    {CMD_COPY_SCREEN, [](View* v, int, int) { (void)v->copyScreen(); }},
    // View
    {CMD_HIGHLIGHT_WORD, [](View* v, int, int) { (void)v->addHighlightDialog(); }},
    {CMD_MAXIMIZE_VIEW,
     [](View* v, int, int) {
       // The note does not stop the command; the layout change is carried out with a single view
       // too.
       noteSingleView(v);
       v->toggleSolo(false);
     }},
    {CMD_HORIZONTAL_LAYOUT,
     [](View* v, int, int) {
       noteSingleView(v);
       masterFrame.toggleLayout();
     }},
    {CMD_RESET_VIEWS,
     [](View* v, int, int) {
       noteSingleView(v);
       v->resetViewLayout(false);
     }},
    {CMD_ISOLATED_VIEWS, [](View*, int, int) { masterFrame.switchFrameMode(false); }},
    {CMD_OVERSCAN_MODE, [](View*, int, int) { masterFrame.switchFrameMode(true); }},
    {CMD_MAXIMIZE_FRAME, [](View*, int, int) {}},  // the frame window's own command
    {CMD_ENLARGE_LEFT, [](View* v, int, int) { enlarge(v, -1); }},
    {CMD_ENLARGE_RIGHT, [](View* v, int, int) { enlarge(v, 1); }},
    {CMD_TOGGLE_MAIN_FONT, [](View* v, int, int) { toggleMainFont(v); }},
    {CMD_TOGGLE_BOOKMARK_FONT, [](View* v, int, int) { toggleBookFont(v); }},
    {CMD_SET_MAIN_FONT, [](View* v, int, int) { (void)v->chooseFont(0); }},
    {CMD_SET_BOOKMARK_FONT, [](View* v, int, int) { (void)v->chooseFont(2); }},
    {CMD_RESET_FONTS, [](View* v, int, int) { v->resetFontsToDefault(); }},
    {CMD_STEP_TAB_SIZE, [](View* v, int, int) { stepTabSize(v, false); }},
    {CMD_STEP_WIDE_TAB_SIZE, [](View* v, int, int) { stepTabSize(v, true); }},
    {CMD_SHOW_BLANKS, [](View* v, int, int) { v->toggleTabHighlight(); }},
    // Edit
    {CMD_MOVE_TO_NEARBY_EDITOR,
     [](View* v, int, int) {
       // While text is being edited, the active session has been offered this id before the table
       // is searched, so only the hint for the other case is left to give.
       if (!v->isEditing()) say(v, "to move text: start editing in two views");
     }},
    // Bookmarks
    {CMD_TOGGLE_BOOKMARKS, [](View* v, int, int) { v->toggleTextOverBookmarks(false); }},
    {CMD_REMARK_LINE, [](View* v, int, int) { addRemarkOrSpacer(v, false); }},
    {CMD_SPACER_LINE, [](View* v, int, int) { addRemarkOrSpacer(v, true); }},
    {CMD_EXPORT_BOOKMARKS, [](View* v, int, int) { v->exportBookmarks(); }},
    {CMD_IMPORT_BOOKMARKS, [](View* v, int, int) { v->pasteOrImportBookmarks(1); }},
    {CMD_SETUP, [](View* v, int, int) { v->openSetup(); }},
    // Settings
    {CMD_EDIT_CONFIG, [](View* v, int, int) { editConfigFromMenu(v); }},
    {CMD_RELOAD_CONFIG,
     [](View* v, int, int) {
       // The message appears only for an actual reload; other results pass without one from here.
       if (v->reloadConfigIfChanged(nullptr, true) == View::kConfigReloaded)
         v->msg(kReloadedMessage, true, true);
     }},
    {CMD_SAVE_CONFIG, [](View*, int, int) { (void)config.saveOrReport(); }},
    {CMD_CLEAR_HISTORY, [](View*, int, int) { clearHistoryAndClipboard(); }},
    // Diverse
    {CMD_CLIP_GROUP_MATCH, [](View* v, int, int) { v->toggleClipGroupMatch(); }},
    {CMD_ABOUT_CLIP_GROUP_MATCH, [](View* v, int, int) { (void)showAboutText(v, CMD_ABOUT_CLIP_GROUP_MATCH); }},
    {CMD_LINE_MATCH, [](View* v, int, int) { v->toggleLineMatch(); }},
    {CMD_ABOUT_LINE_MATCH, [](View* v, int, int) { (void)showAboutText(v, CMD_ABOUT_LINE_MATCH); }},
    {CMD_NET_SETUP, [](View* v, int, int) { v->openSetupPage(kNetworkSetupPage); }},
    {CMD_ABOUT_NETWORK_TEXT, [](View* v, int, int) { v->showHelp("netlog"); }},
    {CMD_NET_JUMP_OR_PAUSE, [](View* v, int, int) { jumpOrPauseNetText(v); }},
    {CMD_NET_TOGGLE_FOLLOW, [](View* v, int, int) { toggleNetTextFollowFlag(v); }},
    {CMD_NET_SENDER_PREFIX, [](View* v, int, int) { cycleSenderPrefix(v); }},
    // Help
    {CMD_HELP, [](View* v, int, int) { v->showHelp(nullptr); }},
    {CMD_ABOUT_TOOLTIPS, [](View* v, int, int) { (void)showAboutText(v, CMD_ABOUT_TOOLTIPS); }},
    {CMD_ABOUT, [](View* v, int, int) { v->showAbout(); }},
    // Without a menu entry
    {CMD_STOP_MONITOR, [](View* v, int, int) { v->stopFileMonitor(); }},
    {CMD_RELOAD_TEXTS, [](View* v, int, int) { (void)v->reloadTexts(2, nullptr, nullptr, 0, false); }},
    {CMD_NET_SHOW, [](View* v, int, int) { showNetText(v); }},
    {CMD_NET_FOLLOW,
     [](View* v, int, int) {
       // Sets the flag instead of flipping it, so repeating the command keeps following on.
       netlogFollow.following = 1;
       netlogFollow.paused = 0;
       showNetText(v);
     }},
    {CMD_NET_CLEAR,
     [](View* v, int, int) {
       netTextReceiver.clearText();
       v->refresh(0);
     }},
    {CMD_NET_UNFOLLOW,
     [](View* v, int, int) {
       // Leaves paused alone, so a later show command can still arm the timer; the pause command
       // below sets it and thereby prevents that.
       netlogFollow.following = 0;
       v->repaint(0);
     }},
    {CMD_NET_PAUSE,
     [](View* v, int, int) {
       netlogFollow.following = 0;
       netlogFollow.paused = 1;
       v->repaint(0);
     }},
    {CMD_MINIMIZE_ALL, [](View* v, int, int) { v->toggleMinimizeAll(); }},
    {CMD_TOGGLE_FILTER_HIGHLIGHT, [](View* v, int, int) { toggleFilterHighlight(v); }},
    {CMD_TOGGLE_RESULT_HIGHLIGHT, [](View* v, int, int) { toggleResultHighlight(v); }},
    {CMD_TOGGLE_CASE_SEARCH,
     [](View* v, int, int) {
       v->state.findQuery.caseSensitive = v->state.findQuery.caseSensitive ? 0 : 1;
       // The hits depend on case, so the search is started again with the new setting.
       v->startSearch(0);
     }},
    {CMD_MEASURE_FONT,
     [](View* v, int detail, int) {
       // Large enough for any int: the prefix has 9 characters, -2147483648 has 11, and the
       // terminator makes 21 of the 24 bytes.
       char tag[24];
       std::snprintf(tag, sizeof tag, "cmd.2350.%d", detail);
       v->measureFont(nullptr, tag);
     }},
    {CMD_REFRESH, [](View* v, int detail, int) { v->refresh(detail); }},
    {CMD_CLEAR_DRAW_CACHE,
     [](View* v, int, int) {
       // A view may have no draw cache, and then there is nothing to clear.
       if (v->drawCache) v->drawCache->clear();
     }},
    {CMD_TAKE_SETUP_SWITCH, [](View* v, int detail, int value) { takeSetupSwitch(v, detail, value); }},
    {CMD_CLONE_VIEW, [](View* v, int detail, int) { cloneView(v, detail); }},
};

// While a text operation runs a view takes nothing but Escape, its stop button, painting and
// activation: of the commands only closing (which then stops the operation) and the repaint.
bool allowedWhileBusy(int commandId) {
  return commandId == CMD_CLOSE || commandId == CMD_EXIT || commandId == CMD_REFRESH;
}

}  // namespace

// Resets the timer together with the fields that describe the waiting search, so that the view
// does not go on looking as if one were due. The delay override belongs to the shared
// searchTiming, not to this view, and is cleared for all.
void cancelDelayedSearch(View* view) {
  view->stopTimer(kSearchTimer);
  view->searchTimerArmed = 0;
  view->searchState = 0;
  view->pendingSearch = 0;
  searchTiming.searchDelayOverride = 0;
}

void View::onCommand(int commandId, int detail, int value) {
  // Checked before anything else, so that neither the editor nor the table can act on a view in
  // the middle of a text operation.
  if (busyKind != 0 && !allowedWhileBusy(commandId)) return;
  // The active session goes first and can claim any id by returning true; an id it declines
  // continues down the chain.
  if (isEditing() && editSession.active() && editSession.active()->onCommand(commandId)) return;
  // New, save, save as, revert and the steps through changed texts are the editor's.
  if (runEditCommand(this, commandId)) return;
  for (const CommandEntry& entry : kCommands) {
    // The first entry with the id wins and ends the search, so a second entry for the same id
    // would never run.
    if (entry.id != commandId) continue;
    entry.run(this, detail, value);
    return;
  }
  (void)showHowTo(commandId);
}

void View::resetFontsToDefault() {
  (void)KNConfig::defaultFonts();
  // The order matters: the fonts are created from the restored defaults, then all views measure
  // them, drop what they cached with the old ones, and only then refresh. Refreshing earlier would
  // draw with outdated sizes or cached content.
  createFonts();
  sendCommandToAllViews(CMD_MEASURE_FONT, 0, 0);
  sendCommandToAllViews(CMD_CLEAR_DRAW_CACHE, 0, 0);
  sendCommandToAllViews(CMD_REFRESH, 0, 0);
}
