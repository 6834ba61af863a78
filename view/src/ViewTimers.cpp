// view/ViewTimers.cpp - the window timers of a view, the arming of the fade timer and the end
// of typing into the find mask.
#include "resources/CommandIds.h"
#include "view/View.h"

#include "base/Clock.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "bookmarks/BookmarkBar.h"
#include "bookmarks/ControlScripts.h"
#include "controls/Balloon.h"
#include "controls/HoverBar.h"
#include "view/BusyScope.h"
#include "view/InputState.h"
#include "view/SearchTrigger.h"
#include "view/ViewList.h"

namespace {

enum TimerId : UINT_PTR {
  kUpkeepTimer = 2,
  kHoverHelpTimer = 3,
  kAutoReloadTimer = 4,
  kConfigCheckTimer = 5,
  kBookmarkPressTimer = 6,
  kOnTimeTimer = 7,
  kReselectionTimer = 9,
  kWordDisplayTimer = 10,
  kClipboardTimer = 12,
  kDroppedFilesTimer = 13,
  kFileMonitorTimer = 16,
  kLineFlashTimer = 19,
  kNetlogTimer = 20,
  kFlyTimer = 21,
};

constexpr int32_t kOnTimePeriodMs = 10000;
constexpr int32_t kNetlogPeriodMs = 500;
constexpr int32_t kBlinkPeriodMs = 100;   // editor cursor blink and hover bar upkeep
constexpr int32_t kFadePeriodMs = 500;
constexpr int64_t kMessageLeastMs = 1500;  // a message stays this long after the first paint of it
constexpr int64_t kFadeRearmMs = 200;     // a fade timer armed this recently still runs
constexpr int64_t kFlySnapMs = 100;
constexpr int64_t kFadeSeconds = 6;       // log lines fade out over six seconds

// 100 once no log line is younger than six seconds, else the youngest line's age in
// hundredths of those six seconds.
int64_t logFreshness(int64_t now) {
  int64_t freshness = 100;
  MessageLogLock lock;
  for (int slot = 0; slot < MessageLog::kSlots; ++slot) {
    if (!messageLogLine(slot)[0]) break;
    int64_t value = (now - messageLogStamp(slot)) / 1000 * 100 / kFadeSeconds;
    if (value < freshness) freshness = value;
  }
  return freshness;
}

}  // namespace

void View::onTimer(UINT_PTR id) {
  if (id == kSearchTimer) {
    onSearchTimer();
    return;
  }
  stopTimer(id);
  switch (id) {
    case kUpkeepTimer:
      if (flyOver.pixelOffset != 0 && !inputState.leftButtonHeld && getTickMs() - flyOver.timerStamp > kFlySnapMs)
        flyOver.pixelOffset = 0;
      fadeStamp = 0;
      if (mouseCheck) {
        mouseCheck = 0;
        if (hwnd && !cursorInWindow(hwnd)) {
          mouseX = mouseY = 0;
          // No mouse move comes any more to take a balloon away: it goes with the pointer.
          chrome.clearBalloon();
        }
      }
      if (mouseX != 0 && mouseY != 0) chrome.hoverBarFollows(mouseX, mouseY);
      // A message whose time is over leaves the status line now, not at the next key. The
      // first composition at or after the expiry still shows it (a search that ends then shows
      // it too); the next one, once a paint showed the message for its least time, shows the
      // status without it.
      if (messageExpiry != 0 && getTickMs() >= messageExpiry) composeStatusLines();
      if (expiredMessageShown && messageShownSince != 0 &&
          getTickMs() - messageShownSince >= kMessageLeastMs)
        composeStatusLines();
      repaint(0);
      break;
    case kHoverHelpTimer:
      if (mouseX > 0 && mouseY > 0) pickHoverHelp(mouseX, mouseY);
      break;
    case kAutoReloadTimer:
      if (isEditing()) {
        blueMsg("Editor active, autoreload skipped.", true, false);
        reloadSkipped = 1;
      } else {
        onCommand(CMD_RELOAD_TEXTS, 0, 0);
      }
      break;
    case kConfigCheckTimer:
      if (!isEditing() && inputState.configCheckPending &&
          reloadConfigIfChanged(nullptr, false) >= status::kFailed)
        inputState.configCheckPending = false;
      break;
    case kBookmarkPressTimer:
      onBookmarkPressTimer(this);
      break;
    case kOnTimeTimer:
      applyOnTimeStatements();
      armTimer(kOnTimeTimer, kOnTimePeriodMs);
      break;
    case kReselectionTimer:
      clearReselection();
      recompose(0);
      repaint(0);
      break;
    case kWordDisplayTimer:
      inputState.wordDisplayActive = true;
      refreshAllViews(false);
      break;
    case kClipboardTimer:
      onClipboardChange();
      break;
    case kDroppedFilesTimer:
      if (!isEditing()) loadDroppedFiles();
      break;
    case kFindMaskResetTimer:
      if (!isEditing()) expireFindMask();
      break;
    case kFileMonitorTimer:
      if (isEditing()) {
        stopFileMonitor();
        logMessage("[note] stopping file monitor because in edit mode");
      } else {
        fileMonitorTick();
      }
      break;
    case kLineFlashTimer:
      flashLine = -1;
      recompose(0);
      repaint(0);
      break;
    case kNetlogTimer: {
      int32_t period = kNetlogPeriodMs;
      int64_t start = getTickMs();
      bool worked = pollNetlogFollow();
      int64_t took = getTickMs() - start;
      if (worked && took > period) {
        period = static_cast<int32_t>(took);
        if (engine.traceMode) logMessage("netlog update %d msec", static_cast<int>(period));
      }
      armTimer(kNetlogTimer, period);
      break;
    }
    case kFlyTimer: {
      int code = 0;
      if (flyStep(&code)) startFlyTimer(false);
      break;
    }
    default:
      // 11 and 18 are never armed; 8, 15, 17 and 22 belong to no view.
      break;
  }
}

void View::armFadeTimer() {
  int64_t now = getTickMs();
  if (fadeStamp != 0 && now - fadeStamp < kFadeRearmMs) return;
  fadeStamp = 0;
  // Without a window nothing on screen changes.
  if (busyKind != 0 || !hwnd) return;
  // (Painting keeps no animation of its own that would need the timer.)
  // An action button that shows its "ran" sprite goes back to the plain one by itself.
  if (logFreshness(now) >= 100 && !mouseCheck && !isEditing() && !hoverBarOpen(this) &&
      messageExpiry == 0 && !expiredMessageShown && !controlRanRecently(-1))
    return;
  fadeStamp = now;
  armTimer(kUpkeepTimer, isEditing() || hoverBarOpen(this) ? kBlinkPeriodMs : kFadePeriodMs);
}

void View::endTyping(bool quiet) {
  stopTimer(kFindMaskResetTimer);
  findMaskExpired = 0;
  if (!quiet) {
    composeStatusLines();
    repaint(0);
  }
}
