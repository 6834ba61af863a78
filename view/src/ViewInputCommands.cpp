// view/ViewInputCommands.cpp - the view commands that keys and timers call: closing and exit,
// the automatic reset of the find mask and the search toggles.
#include "base/Status.h"
#include "resources/CommandIds.h"
#include "view/View.h"

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "controls/SetupDialog.h"
#include "scripts/BusyGuard.h"
#include "view/BusyScope.h"
#include "view/InputState.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"
#include "view/MasterFrame.h"

namespace {

// Carries out view commands for closing, for the automatic reset of the find mask and for the
// search switches. closeOrExit handles one obstacle per call, and onKeyUp leaves at once when its
// result is not 0. The reset keeps its settings in findMaskReset, shared by the views, while each
// view has its own findMaskExpired flag: expireFindMask sets it, and switching the reset off
// clears it everywhere. The toggles flip a flag of the view and report it; some then search again
// or redraw.
constexpr int32_t kResetSteps[] = {0, 1000, 2000, 3000, 5000, 8000};
constexpr int32_t kDefaultResetMs = 3000;

void closeDialogs(View* view) {
  view->closeFindDialog();
  view->closeScriptDialog();
}

}  // namespace

void toggleAutoReload(View* view) {
  KNConfig::setAutoReload(!KNConfig::autoReload());
  if (view) view->msgf("auto reload %s", KNConfig::autoReload() ? "on" : "off");
}

// Closing and exit.

int View::closeOrExit(bool force) {
  // Returns 1 when busy work was merely asked to stop, 0 when everything stays open and 2 when the
  // view was closed or the program is quitting. After 2 the caller must not go on using the view.
  if (busyKind != 0) {
    engine.stopRequest = 1;
    return 1;
  }
  // Without Shift one call closes just one of these, so several open ones take several presses of
  // Escape. Shift skips them.
  if (!inputState.shiftHeld) {
    if (closeFindDialog()) return 0;
    if (closeScriptDialog()) return 0;
    if (chrome.infoBoxShown()) {
      setHoverInfo(nullptr, 0);
      return 0;
    }
  }
  if (isSetupDialogOpen()) {
    msg("#close the setup dialog first", false, false);
    logMessage("[note] cannot exit kavrin as long as setup is open");
    return 0;
  }
  if (userCommandRuns.running > 0) {
    engine.stopRequest = 1;
    msg("#a user command is still running", false, false);
    logMessage("[note] trying to stop wait for user command ...");
    return 0;
  }
  // The last view closes only by force, with Shift or when the setting allows it; otherwise a hint
  // appears.
  if (!(force || viewCount >= 2 || inputState.shiftHeld || KNConfig::getBool(ConfId::kEscCloseApp))) {
    logMessage("close app on escape is disabled.");
    msg("#Press SHIFT+ESCAPE to close Kavrin.", true, false);
    return 0;
  }
  // Shift quits the whole program even with several views open; force alone closes just this one
  // then.
  if (viewCount <= 1 || inputState.shiftHeld) {
    if (KNConfig::getBool(ConfId::kAppExitAsk) &&
        engineNotifications.messageBox("Exit Kavrin?", "Please confirm:", MB_YESNO) != IDYES)
      return 0;
    // A cancelled save question must leave the program running, so it comes before the settings
    // are saved and the stop is requested.
    if (askSaveOnExit() == status::kNothing) return 0;
    if (KNConfig::getBool(ConfId::kSaveConfigOnExit)) config.saveIfTouched();
    // Set before waitNotBusy, so that running work is told to stop before it is waited for.
    engine.stopRequest = 1;
    closeDialogs(this);
    (void)waitNotBusy("exit");
    PostQuitMessage(0);
    return 2;
  }
  // A view whose edit could not be written back stays open with its editor.
  if (commitEdit(0) == status::kFailed) return 0;
  // Must precede closeView, while this view still exists to hand its timers over.
  handOverTimers();
  masterFrame.closeView(index);
  return 2;
}

// Automatic reset of the find mask.

void View::cycleFindMaskAutoReset(bool toggle) {
  // A timer started under the old interval must not expire the mask under the new setting.
  stopTimer(kFindMaskResetTimer);
  if (toggle) {
    findMaskReset.findMaskAutoReset = !findMaskReset.findMaskAutoReset;
    // Switching on with interval 0 would leave nothing to wait for, so 3000 steps in.
    if (findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval == 0) findMaskReset.findMaskResetInterval = kDefaultResetMs;
  } else {
    int next = 0;
    // Steps to the following entry: 3000 becomes 5000, and 8000 wraps to 0, which means off. An
    // interval that is not in the table also ends at 0.
    for (int i = 0; i < 6; ++i)
      if (kResetSteps[i] == findMaskReset.findMaskResetInterval) next = (i + 1) % 6;
    findMaskReset.findMaskResetInterval = kResetSteps[next];
    findMaskReset.findMaskAutoReset = findMaskReset.findMaskResetInterval != 0;
  }
  if (findMaskReset.findMaskAutoReset && findMaskReset.findMaskResetInterval > 0) {
    msgf("%ld seconds auto reset of findmask", static_cast<long>(findMaskReset.findMaskResetInterval / 1000));
    return;
  }
  // With the reset off, masks that had already expired show again in every view.
  for (int i = 0; i < viewCount; ++i) {
    View* view = viewList[i];
    if (!view || !view->findMaskExpired) continue;
    view->findMaskExpired = 0;
    view->recompose(0);
    view->repaint(0);
  }
  msgf("auto reset of findmask is off.");
}

int View::expireFindMask() {
  if (!findMaskReset.findMaskAutoReset || findMaskReset.findMaskResetInterval <= 0 || findMaskExpired) return 0;
  // Just flags the mask; its text stays, and Enter can bring it back. A second call returns 0.
  findMaskExpired = 1;
  composeStatusLines();
  repaint(0);
  return 1;
}

// Search toggles.

void View::toggleAutoFilter() {
  // Starts no search; nextResult reads the flag when it next runs searchPass.
  autoFilter = autoFilter ? 0 : 1;
  msg(autoFilter ? "autofilter on." : "autofilter off, will jump to first result.", true, false);
}

void View::toggleWordSequence() {
  searchSeq = searchSeq ? 0 : 1;
  msg(searchSeq ? "checking search word sequence." : "ignoring search word sequence.", false, false);
  setMessageExpiry(1000);
  startSearch(0);
}

void View::toggleOperators() {
  allowOps = allowOps ? 0 : 1;
  msg(allowOps ? "[blue] AND OR NOT * used as operators."
               : "[blue] AND OR NOT * treated as search text.",
      true, false);
  setMessageExpiry(1500);
  // While editing, the switch takes effect without a new search.
  if (!isEditing()) startSearch(0);
}

void View::toggleTabHighlight() {
  showTabs = showTabs ? 0 : 1;
  msg(showTabs ? "[blue] TABs are shown in blue, spaces in yellow." : "[blue] TABs highlighting off.",
      false, false);
  setMessageExpiry(1500);
  refresh(0);
}

void View::switchFilterMode() {
  onCommand(filterMode(false) != 0 ? CMD_TOGGLE_FILTER_HIGHLIGHT : CMD_TOGGLE_RESULT_HIGHLIGHT, 0,
            0);
}


