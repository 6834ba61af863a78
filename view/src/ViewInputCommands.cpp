// view/ViewInputCommands.cpp - the view commands that keys and timers call: closing and exit,
// the automatic reset of the find mask, the search toggles and the line and page steps; least
// forms of the activation, mouse and selection handlers until they exist.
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

constexpr int kSaveConfigOnExitItem = 264;
constexpr int kEscCloseAppItem = 268;
constexpr int kAppExitAskItem = 269;
constexpr UINT_PTR kFlyTimer = 21;
constexpr int kResultHighlightCommand = 2172;
constexpr int kFilterHighlightCommand = 2171;
constexpr int32_t kResetSteps[] = {0, 1000, 2000, 3000, 5000, 8000};
constexpr int32_t kDefaultResetMs = 3000;
constexpr int32_t kShiftLines = 5;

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
  if (busyKind != 0) {
    stopRequest = 1;
    return 1;
  }
  if (!shiftHeld) {
    if (closeFindDialog()) return 0;
    if (closeScriptDialog()) return 0;
    if (infoBox.text[0]) {
      setHoverInfo(nullptr, 0);
      return 0;
    }
  }
  if (isSetupDialogOpen()) {
    msg("#close the setup dialog first", false, false);
    logMessage("[note] cannot exit kavrin as long as setup is open");
    return 0;
  }
  if (userCommandsRunning > 0) {
    stopRequest = 1;
    msg("#a user command is still running", false, false);
    logMessage("[note] trying to stop wait for user command ...");
    return 0;
  }
  if (!(force || viewCount >= 2 || shiftHeld || KNConfig::getBool(kEscCloseAppItem))) {
    logMessage("close app on escape is disabled.");
    msg("#Press SHIFT+ESCAPE to close Kavrin.", true, false);
    return 0;
  }
  if (viewCount <= 1 || shiftHeld) {
    if (KNConfig::getBool(kAppExitAskItem) &&
        engineNotifications.messageBox("Exit Kavrin?", "Please confirm:", MB_YESNO) != IDYES)
      return 0;
    if (askSaveOnExit() == 1) return 0;
    if (KNConfig::getBool(kSaveConfigOnExitItem)) config.saveIfTouched();
    stopRequest = 1;
    closeDialogs(this);
    (void)waitNotBusy("exit");
    PostQuitMessage(0);
    return 2;
  }
  commitEdit(0);
  handOverTimers();
  masterFrame.closeView(index);
  return 2;
}

// Automatic reset of the find mask.

void View::cycleFindMaskAutoReset(bool toggle) {
  stopTimer(kFindMaskResetTimer);
  if (toggle) {
    findMaskAutoReset = !findMaskAutoReset;
    if (findMaskAutoReset && findMaskResetInterval == 0) findMaskResetInterval = kDefaultResetMs;
  } else {
    int next = 0;
    for (int i = 0; i < 6; ++i)
      if (kResetSteps[i] == findMaskResetInterval) next = (i + 1) % 6;
    findMaskResetInterval = kResetSteps[next];
    findMaskAutoReset = findMaskResetInterval != 0;
  }
  if (findMaskAutoReset && findMaskResetInterval > 0) {
    msgf("%ld seconds auto reset of findmask", static_cast<long>(findMaskResetInterval / 1000));
    return;
  }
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
  if (!findMaskAutoReset || findMaskResetInterval <= 0 || findMaskExpired) return 0;
  findMaskExpired = 1;
  composeStatusLines();
  repaint(0);
  return 1;
}

// Search toggles.

void View::toggleAutoFilter() {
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
  if (!editor) startSearch(0);
}

void View::toggleTabHighlight() {
  showTabs = showTabs ? 0 : 1;
  msg(showTabs ? "[blue] TABs are shown in blue, spaces in yellow." : "[blue] TABs highlighting off.",
      false, false);
  setMessageExpiry(1500);
  refresh(0);
}

void View::switchFilterMode() {
  onCommand(filterMode(false) != 0 ? kFilterHighlightCommand : kResultHighlightCommand, 0, 0);
}

void View::togglePositionHighlight() {}
void View::toggleFilenameDisplay() {}
void View::toggleBlockRadar() {}
void View::toggleLineMatch() {}
void View::toggleClipGroupMatch() {}
void View::toggleOneClickSearch() {}
void View::toggleTextOverBookmarks(bool sizeSwitch) { (void)sizeSwitch; }
void View::cycleResultFocus() {}
void View::toggleMinimizeAll() {}
void View::pathMaskUp() {}
int View::openGotoLine() { return 1; }

// Line and page steps.

void View::lineUp() {
  bool noSelection = selection.startLine < 0;
  if (noSelection && shiftHeld && state.topline >= kShiftLines)
    state.topline -= kShiftLines;
  else if (state.topline > 0)
    --state.topline;
}

void View::lineDown(int pageRowCount) {
  int64_t end = lineCount(2) + bottomRows;
  bool noSelection = selection.startLine < 0;
  if (noSelection && shiftHeld && state.topline + pageRowCount + kShiftLines < end)
    state.topline += kShiftLines;
  else if (state.topline + pageRowCount < end)
    ++state.topline;
}

void View::pageUp(int pageRowCount) {
  if (pageRowCount < 1) pageRowCount = 1;
  state.topline = state.topline < pageRowCount ? 0 : state.topline - pageRowCount;
}

void View::pageDown(int pageRowCount) {
  if (pageRowCount < 1) pageRowCount = 1;
  int64_t end = lineCount(2) + bottomRows;
  if (state.topline + 2 * static_cast<int64_t>(pageRowCount) < end)
    state.topline += pageRowCount;
  else if (end >= pageRowCount)
    state.topline = static_cast<int32_t>(end - pageRowCount);
}

void View::scrollPartnerView(int64_t delta, bool refreshPartner) {
  View* partner = partnerView();
  if (!partner) return;
  partner->state.topline = static_cast<int32_t>(clampLine(partner->state.topline + delta));
  if (refreshPartner) partner->refresh(0);
}

void View::startFlyTimer(bool fast) {
  int factor = KNConfig::scrollFactor();
  armTimer(kFlyTimer, factor * (fast ? 3 : 10));
  flyOver.timerStamp = getTickMs();
}

void View::planFly(int mode, double target) {
  (void)mode;
  (void)target;
}

int View::flyStep() { return 0; }

void View::handOverTimers() {}

// Least forms of activation, mouse and selection.

void View::onActivate(bool isActive, bool forced) {
  (void)forced;
  active = isActive;
}

void View::autoReloadOnActivate(bool isActive) { (void)isActive; }

LRESULT View::onMouseClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  // Least form until the click handling exists: only the button presses and releases.
  bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
  if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN && !up) return 0;
  shiftHeld = (wParam & MK_SHIFT) != 0;
  ctrlHeld = (wParam & MK_CONTROL) != 0;
  int32_t x = static_cast<int16_t>(LOWORD(lParam));
  int32_t y = static_cast<int16_t>(HIWORD(lParam));
  bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
  if (up) return onButtonClick(x, y, right) != 0 ? 1 : 0;
  return onButtonMouse(x, y, right) != 0 ? 1 : 0;
}

LRESULT View::onMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  (void)window, (void)wParam;
  mouseX = static_cast<int16_t>(LOWORD(lParam));
  mouseY = static_cast<int16_t>(HIWORD(lParam));
  // Least form until the mouse movement exists: the overlays that close when the mouse
  // leaves them, the hover bar, and the hover help.
  closeChromeOverlaysIfLeft(mouseX, mouseY);
  return pickHoverHelp(mouseX, mouseY) ? 1 : 0;
}

void View::onShiftUp() {}
void View::onControlUp() {}
void View::onAltUp() {}
void View::noteControlDown() {}

int View::jumpToFileAtMouse(bool otherView) {
  (void)otherView;
  return 1;
}

void View::openFileAtMouseInOtherView(bool shift) { (void)shift; }
