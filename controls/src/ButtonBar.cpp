// controls/ButtonBar.cpp - hit tests, hover help, presses and releases of a view's buttons,
// the info box and the event log display of the message icon.
#include "controls/EventLogDisplay.h"
#include "resources/CommandIds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/Clock.h"
#include "base/PlatformSeams.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/TimeTexts.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "bookmarks/ControlScripts.h"
#include "bookmarks/HistoryRing.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/DelayedSearch.h"
#include "controls/Clipboard.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "editor/TextEditor.h"
#include "scripts/ExternalCommands.h"
#include "scripts/UserControls.h"
#include "textstore/BusyState.h"
#include "textstore/NetTextReceiver.h"
#include "textstore/StatusFigures.h"
#include "textstore/TextStore.h"
#include "view/DrawCache.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

EventLogDisplay eventLogDisplay;

namespace {

constexpr int64_t kHoverDelayMs = 600;
constexpr int64_t kHoverLifetimeMs = 10000;
constexpr int64_t kStatsLifetimeMs = 30000;
constexpr UINT kHoverTimerMs = 800;
constexpr UINT_PTR kHoverTimer = 3;
constexpr int64_t kFixedBalloonMs = 3000;
constexpr int kInfoTextChars = 790;

// A right click on the setup button: a changed configuration file is read first; then the file
// opens in the editor, or, when there is none yet, the default file is offered at the place it
// would be looked for.
void editOrOfferConfigFile(View* view) {
  if (view->reloadConfigIfChanged(nullptr, false) >= 9) return;
  int exists = 0;
  const char* located = config.locateFile(false, &exists);
  if (!located) {
    logError(0, "unable to find location for config file");
    return;
  }
  if (exists) {
    (void)view->editConfigFile();
    return;
  }
  if (!located[0]) {
    logMessage("[error] no config file exists for editing.");
    logMessage("![note] left click on Setup / config to create.");
    return;
  }
  std::string path = located;
  if (view->writeDefaultConfig(path.c_str()) != 0) config.setConfigPath("");
}

bool inside(const ButtonRect& button, int32_t x, int32_t y) {
  return button.left >= 0 && x >= button.left && x < button.right && y >= button.top &&
         y < button.bottom;
}

// The hover text as the log gets it: up to its first line feed or "@(".
void logHoverText(const char* text) {
  size_t length = std::strcspn(text, "\n");
  if (const char* topic = std::strstr(text, "@(")) {
    size_t before = static_cast<size_t>(topic - text);
    if (before < length) length = before;
  }
  logMessage(" ");
  logMessage("%.*s", static_cast<int>(length), text);
}

// The hint lines logged after a button's hover help was shown.
void logHintLines(View* view, const ButtonRect* button) {
  auto line = [](const char* text) { logMessage("%s", text); };
  if (button == &view->filterToggleButton) {
    if (view->autoFilter) line("Left click to toggle current filter.");
    line("!CTRL click to toggle details (CTRL+D).");
    if (!view->autoFilter) line("!Right click for autofilter (CTRL+SHIFT+A).");
  } else if (button == &view->autoResetButton) {
    line("!INSERT or SHIFT+BACKSPACE clears the find mask.");
  } else if (button == &view->reloadButton) {
    line("!Right click for autoreload (CTRL+SHIFT+L).");
    line("!CTRL+F5 to reload selected file only.");
  } else if (button == &view->optionsButton) {
    line("!Right click to edit config file instantly.");
    line("!SHIFT click to reload config file changes.");
  } else if (button == &view->resultLineButton) {
    line("!in filter view: toggles highlight of all word hits.");
    line("!or press CTRL twice on a word to set it highlighted.");
  } else if (button == &view->caseButton) {
    line("!Right click to toggle word highlight case sensitivity.");
    line(view->punctSearch ? "!SHIFT click to ignore punctuation on search."
                           : "![blue] Punctuation is ignored. SHIFT click to toggle.");
    line(view->accentSearch ? "!CTRL click to ignore accents on search."
                            : "![blue] Accents are ignored. CTRL click to toggle.");
  } else if (button == &view->searchSettingsButton) {
    line(view->markExcluded ? "!Right click to show excluded text normal."
                            : "!Right click to gray out excluded text.");
  } else if (button == &view->findDialogButton) {
    line("!To search without dialog, just type a word.");
    line("!Or hold SHIFT, then click on word(s) to search.");
  } else if (button == &view->openButton) {
    line("!Right click for extended Open dialog.");
    line("!SHIFT click to use the file selection dialog.");
  } else if (button == &view->postponedReloadButton) {
    line("!reload files using the autoreload filter.");
  } else if (button == &view->frameModeButton) {
    line("!SHIFT or RIGHT click to toggle overscan mode.");
  } else if (button == &view->saveButton) {
    line("!SHIFT click to save then reedit next changed.");
    line("!CONTROL click to save all changed files.");
  } else if (button == &view->revertButton) {
    line("!SHIFT to revert then reedit next changed.");
    line("!CONTROL click to revert all changed files.");
  }
}

bool stacked() { return masterFrame.stacked != 0; }

int filterButtonIcon(View* view) {
  bool shown = view->filterMode(true) != 0;
  if (view->autoFilter) return shown ? 14 : 13;
  return shown ? 12 : 11;
}

}  // namespace

bool View::buttonHit(ButtonRect& button, int32_t x, int32_t y, bool probe) {
  if (!inside(button, x, y)) return false;
  if (!probe) {
    button.hoverStamp = platformSeams.now() - kHoverLifetimeMs;
    buttonsHeld = 0;
  }
  return true;
}

bool View::hoverHelpFor(ButtonRect& button, int32_t x, int32_t y, const char* text,
                        bool notLogged) {
  bool eventLog = &button == &eventLogButton;
  bool counts = active || &button == &bookmarkScrollButton;
  if (counts && !leftButtonHeld && !rightButtonHeld && buttonHit(button, x, y, true)) {
    int64_t now = platformSeams.now();
    if (button.hoverStamp == 0) {
      // The list shown while the pointer is over it stays shown once the pointer reaches its
      // scroll toggle. The toggle's help waits for the next move, which comes as a first moment
      // again and arms the delay.
      if (&button == &bookmarkScrollButton && bookmarkTextMode == 1) {
        bookmarkTextMode = 2;
        refresh(0);
        if (masterFrame.stacked) repaintOtherViews();
        return true;
      }
      button.hoverStamp = now;
      if (eventLog) {
        if (eventLogDisplay.mode == 0) {
          eventLogDisplay.mode = 1;
          eventLogDisplay.shown = true;
          repaint(0);
        }
        return true;
      }
      if (hwnd) SetTimer(hwnd, kHoverTimer, kHoverTimerMs, nullptr);
      return true;
    }
    int64_t elapsed = now - button.hoverStamp;
    int64_t lifetime = &button == &statsButton ? kStatsLifetimeMs : kHoverLifetimeMs;
    if (elapsed <= kHoverDelayMs || elapsed >= lifetime) return true;
    if (!text) text = "";
    setAssistText(text[0] == '!' ? text + 1 : text);
    if (balloon && &button == &statsButton) balloon->lifetimeMs = static_cast<int32_t>(kStatsLifetimeMs);
    if (button.shown) return false;
    button.shown = 1;
    if (!notLogged) logHoverText(text[0] == '!' ? text + 1 : text);
    logHintLines(this, &button);
    repaint(0);
    return true;
  }
  if (eventLog && button.hoverStamp != 0 && eventLogDisplay.mode == 1) {
    eventLogDisplay.mode = 0;
    eventLogDisplay.shown = false;
    repaint(0);
  }
  button.shown = 0;
  button.hoverStamp = 0;
  return false;
}

void View::addNetTextMarker() {
  // A marker line with the local time, in colour 1, behind the network text; the view shows
  // the newest line without arming the follow timer.
  char marker[240];
  std::snprintf(marker, sizeof marker, "======= %s =======\n",
                timeAsText(static_cast<int64_t>(std::time(nullptr)), 0, false));
  std::string colours(std::strlen(marker) - 1, '1');
  if (netTextReceiver.addLines(marker, colours.c_str(), nullptr) != 0) return;
  (void)jumpToNetlog(netTextBlock(), true);
}

bool View::pickHoverHelp(int32_t x, int32_t y) {
  if (balloon) {
    if (balloon->requestedOrShown()) {
      balloon->trackMouse(x, y);
      if (balloon->requestedOrShown()) return true;
      // The balloon left: take it off the screen now, not at some later paint, so that it
      // neither stays nor stands over the next button.
      repaint(0);
    }
    if (balloon->state == 4 && platformSeams.now() - balloon->leaveTime > kFixedBalloonMs) balloon->clear();
  }
  if (hoverBar && hoverBar->mode != 0) return false;
  if (loadMenu && loadMenu->visible) {
    for (int i = 0; i < LoadMenu::kEntries; ++i)
      if (hoverHelpFor(loadMenu->entries[i].rect, x, y, loadMenuHelp[i], true)) return true;
  }
  if (clipUrlMenu && clipUrlMenu->visible) {
    for (int i = 0; i < ClipUrlMenu::kEntries; ++i)
      if (hoverHelpFor(clipUrlMenu->entries[i].rect, x, y, clipUrlMenuHelp[i], true)) return true;
  }
  if (switchPanel && switchPanel->open) {
    for (int i = 0; i < SwitchPanel::kSwitches; ++i) {
      const char* help = expandCodeText(switchPanelHelp[i]);
      if (hoverHelpFor(switchPanel->labels[i].rect, x, y, help, true)) return true;
      if (hoverHelpFor(switchPanel->boxes[i].rect, x, y, help, true)) return true;
    }
  }
  char* scratch = formatBuffer;
  auto h = [&](ButtonRect& button, const char* text, bool notLogged = false) {
    return hoverHelpFor(button, x, y, text, notLogged);
  };
  if (h(reloadButton, "Reload changed files (F5) @(reload)")) return true;
  if (h(postponedReloadButton, "Run postponed autoreload @(dreload)")) return true;
  if (largeReloadButton.left >= 0) {
    std::snprintf(scratch, kMessageSize, "Reload %ld skipped large files (%ld mb) @(dreload)",
                  static_cast<long>(skippedReloads), static_cast<long>(skippedReloadMb));
    if (h(largeReloadButton, scratch)) return true;
  }
  if (h(closeButton, "Close current view. Add SHIFT to close all. (ESC) @(closeview)")) return true;
  if (h(minimizeButton, "Minimize all windows (F12)")) return true;
  if (h(fullscreenButton, "Toggle fullscreen size (F1) @(fullscr)")) return true;
  if (h(tilingButton, stacked() ? "Select vertical tiling (F2) @(htile)"
                                : "Select horizontal tiling (F2) @(htile)"))
    return true;
  if (h(newViewButton, "Create another view @(mkview)")) return true;
  if (h(frameModeButton,
        "Toggle window frame mode\nRight click for fixed size\noverscan mode\nShift click for "
        "gaps @(wfm)"))
    return true;
  if (h(cycleButton, stacked() ? "Cycle views up" : "Cycle views left")) return true;
  if (h(caseButton, "Toggle case sensitive search (F7) @(fcase)")) return true;
  if (h(bookmarksButton, "Hide or show bookmarks (CTRL+Q) @(bm)")) return true;
  if (h(helpButton, "Display help text")) return true;
  if (h(optionsButton, "Open options dialog.\nRight click to edit\nthe config file.")) return true;
  if (h(openButton, "Open directory or file (CTRL+O) @(open)")) return true;
  if (h(openButton2, "Open directory or file (CTRL+O) @(open)")) return true;
  if (h(officeButton, "Load text from office files like .docx .xlsx .odt .ods ...")) return true;
  if (h(plainTextButton, "Load text from plain text files like .txt, readme, .cpp, .hpp ..."))
    return true;
  if (h(clipButton, "Load clipboard contents @(lclip)")) return true;
  if (h(clipButton2, "Load clipboard contents @(lclip)")) return true;
  if (netTextButton.left >= 0) {
    std::snprintf(scratch, kMessageSize,
                  "Show or pause network text.\nRight click to toggle follow.\nSHIFT+click to "
                  "clear.\nCTRL+click adds marker.\nCurrent port is %d. @(netlog)\n",
                  netTextReceiver.isReady() ? netTextReceiver.port()
                                            : static_cast<int>(KNConfig::getInt(ConfId::kNetTextReceivePort)));
    if (h(netTextButton, scratch)) {
      netTextReceiver.lastInputTick = getTickMs();  // the gauge shows itself while pointed at
      return true;
    }
  }
  if (h(assistButton, "Toggle assistance mode\n(popup menus on text selection) @(assist)"))
    return true;
  if (h(loadFilterButton, "File Loading Filter @(flf)")) return true;
  if (h(loadSettingsButton, "Edit all File Loading Filter settings @(flf)")) return true;
  if (h(eventLogButton,
        eventLogDisplay.shown ? "Hide event log. @(mlog)" : "Show event log. @(mlog)", true))
    return true;
  if (h(operatorsButton, "Disable AND OR NOT * search operators (CTRL+F4). @(ops)")) return true;
  if (h(filterToggleButton, "Toggle filtered view\n(F4 or CTRL+A). @(fview)")) return true;
  if (h(tabsButton, "Show TABs and Spaces (CTRL+T). @(showtab)")) return true;
  if (h(resultLineButton, "Highlight full search result line (Ctrl+Shift+H).")) return true;
  if (h(sequenceButton, "Ignore word sequence on search (SHIFT+F4). @(fseq)")) return true;
  if (h(focusButton, "Toggle search result focus location (SHIFT+F2).")) return true;
  if (h(clearFindButton, "Clear find mask (INSERT key)\n(or click on \": >\") @(clrfind)"))
    return true;
  if (h(clearPathButton, "Clear path mask (CTRL+M)\n(or click on \": >\") @(clrpath)")) return true;
  if (h(pathUpButton, "Step path mask one directory up (CTRL+U). @(pup)")) return true;
  if (h(setPathButton, "Set path mask to current file (CTRL+N). @(pnarrow)")) return true;
  if (h(everywhereButton, "Search everywhere (CTRL+M). @(clrpath)")) return true;
  if (h(upButton, "Search next higher directory (CTRL+U for up). @(pup)")) return true;
  if (h(narrowButton, "Search current file only (CTRL+N for narrow). @(pnarrow)")) return true;
  if (h(fileTopButton, "top of (previous) file\n(CONTROL+Pos1) @(surfkeys)")) return true;
  if (h(fileEndButton, "bottom of file, next file\n(CONTROL+End) @(surfkeys)")) return true;
  if (h(lineEndButton, "change line end format\n(CRLF or just LF) @(lend)")) return true;
  if (h(autoResetButton, "Toggle auto reset of find mask (PAUSE key). @(areset)")) return true;
  for (int i = 0; i < 50; ++i)
    if (h(controlButtons[i], "CTRL+click to edit")) return true;
  if (h(editHotkeysButton, "Edit Hotkeys @(hotkey)")) return true;
  if (h(addHotkeyButton, "Add Hotkey @(hotkey)")) return true;
  if (h(importOnKeyButton, "Import old 'on key' definitions\nfrom config as hotkeys @(onkey)"))
    return true;
  if (h(addActionButton, "Create action button @(abtn)")) return true;
  if (h(addScopeButton, "Create scope button from path mask @(scobtn)")) return true;
  int row = -1;
  if (inside(scriptCallButton, x, y) && bookmarkBarHit(x, y, false, 0, &row) &&
      bookmarkControl(row, nullptr)) {
    if (h(scriptCallButton, "Script call. Click small button to edit\nor CTRL+double click here."))
      return true;
  } else if (bookmarkContextButton.left >= 0 && x >= bookmarkContextButton.left + 30 &&
             bookmarkBarHit(x - 30, y, false, 0, &row) && bookmarkControl(row, nullptr)) {
    if (h(bookmarkContextButton, "Edit script call.\n(Ctrl+double click)")) return true;
  } else if (h(bookmarkContextButton,
               "If bookmark has non-empty\nfind or path mask, use it. @(bmcontext)")) {
    return true;
  }
  if (h(addScriptCallButton, "Add script call @(bms)")) return true;
  if (h(addRemarkButton, "Add remark line (CTRL+R)\nUse CTRL+SHIFT+R for empty line @(rem)"))
    return true;
  if (h(findDialogButton, config.filterOnCtrlF ? "Find Dialog (CONTROL+SHIFT+F)."
                                               : "Optional Find Dialog (CONTROL+F)."))
    return true;
  if (h(bookmarkHelpButton, config.linuxMode ? "Hold CTRL, RIGHT click on word(s) to bookmark."
                                             : "Hold ALT, then click on word(s) to bookmark."))
    return true;
  if (h(copyHelpButton, "CONTROL and LEFT BUTTON selects text to COPY. @(qcopy)")) return true;
  if (h(nextButton, "Next search result (F3) @(fnext)", true)) return true;
  if (h(prevButton, "Previous search result (SHIFT+F3) @(fnext)", true)) return true;
  if (h(nextButton2, "Next search result (F3) @(fnext)", true)) return true;
  if (h(prevButton2, "Previous search result (SHIFT+F3) @(fnext)", true)) return true;
  if (h(backButton, "Back to recent text\n(CTRL+Z) @(hist)", true)) return true;
  if (h(forwardButton, "Forward to recent text\n(CTRL+SHIFT+Z) @(hist)", true)) return true;
  if (h(setSelectorButton, "Bookmark set selectors. @(bmultiset)")) return true;
  if (h(emptySetsButton, config.showSetsWithoutFile ? "Hide bookmark sets without file."
                                                    : "Show also bookmark sets without file."))
    return true;
  if (h(bookmarkScrollButton, KNConfig::getBool(ConfId::kScrollNoBook)
                                  ? "Click to show bookmarks\npermanently while scrolling @(btmphide)"
                                  : "Click to hide bookmarks\nwhile scrolling and editing @(btmphide)"))
    return true;
  if (h(searchSettingsButton, "Change search settings")) return true;
  if (h(userKeysButton, config.userKeys ? "Disable user defined keys @(ukeys)"
                                        : "Enable user defined keys @(ukeys)"))
    return true;
  static const char* const kEditHelp[8] = {
      "Save current file",         "Revert current file",       "Save all changed files",
      "Drop changes in all files", "Reedit first changed file", "Reedit next changed file",
      "Stop editing",              "Stop horizontal shift\n(press ENTER key)"};
  ButtonRect* const edits[8] = {&saveButton,        &revertButton,     &saveAllButton,
                                &dropAllButton,     &reeditFirstButton, &reeditNextButton,
                                &stopEditButton,    &stopShiftButton};
  for (int i = 0; i < 8; ++i)
    if (h(*edits[i], kEditHelp[i], true)) return true;
  if (h(stopMonitorButton, "Stop file monitor", true)) return true;
  if (statsButton.left >= 0 && inside(statsButton, x, y)) {
    if (h(statsButton, statisticsText(true, x, y), true)) return true;
  } else {
    h(statsButton, "", true);
  }
  if (h(filterButton, skinIconTooltips[filterButtonIcon(this)])) return true;
  if (h(fileListButton, "List of files (F6) @(lfiles)", true)) return true;
  if (h(fileListButton2, "List of files (F6) @(lfiles)", true)) return true;
  return false;
}

int View::onButtonMouse(int32_t x, int32_t y, bool right) {
  if (buttonHit(reloadButton, x, y, false)) {
    if (ctrlHeld) {
      logMessage("[blue] reload with large files");
      (void)reloadTexts(6, nullptr, nullptr, 0, false);
    } else if (right || KNConfig::getBool(ConfId::kAutoReload)) {
      toggleAutoReload(this);
    } else if (shiftHeld) {
      if (!textUnderMouse) {
        logMessage("[error] no file selected for reload.");
        logMessage("[note] move the mouse over some text.");
      } else {
        (void)reloadTexts(1, textUnderMouse->name, textUnderMouse, 0, false);
      }
    } else {
      (void)reloadTexts(1, nullptr, nullptr, 0, false);
    }
    return 1;
  }
  if (buttonHit(emptySetsButton, x, y, false)) {
    config.showSetsWithoutFile = config.showSetsWithoutFile ? 0 : 1;
    repaint(0);
    return 1;
  }
  if (buttonHit(bookmarkScrollButton, x, y, false)) {
    (void)KNConfig::toggle(ConfId::kScrollNoBook);
    if (stacked())
      refreshAllViews(false);
    else
      repaint(0);
    return 1;
  }
  if (buttonHit(stopButton, x, y, false)) {
    if (busyKind != 0) stopRequest = 1;
    return 1;
  }
  if (buttonHit(bookmarksButton, x, y, false)) {
    toggleTextOverBookmarks(right);
    return 1;
  }
  if (buttonHit(helpButton, x, y, false)) {
    if (shiftHeld)
      showHelp("search");
    else
      onCommand(CMD_HELP, 0, 0);
    return 1;
  }
  if (buttonHit(searchSettingsButton, x, y, false)) {
    if (!right) {
      if (switchPanel) switchPanel->toggleOpen();
    } else {
      markExcluded = markExcluded ? 0 : 1;
      blueMsg(markExcluded ? "graying out excluded files" : "normal color for excluded files",
              false, false);
      recompose(0);
    }
    repaint(0);
    return 1;
  }
  if (buttonHit(userKeysButton, x, y, false)) {
    if (!right) {
      config.userKeys = config.userKeys ? 0 : 1;
      blueMsg(config.userKeys ? "using user defined keys." : "using default keyboard layout.",
              false, false);
      refreshAllViews(false);
    } else {
      config.listOnKeyCommands();
      repaint(0);
    }
    return 1;
  }
  if (buttonHit(optionsButton, x, y, false)) {
    stopAllFileMonitors();
    if (!right && shiftHeld) {
      bool exists = false;
      if (reloadConfigIfChanged(&exists, false) == 0) {
        logMessage("[blue] no config changes to reload.");
        repaint(0);
      }
    } else if (!right) {
      onCommand(CMD_SETUP, 0, 0);
    } else {
      rightButtonHeld = false;
      editOrOfferConfigFile(this);
    }
    return 1;
  }
  if (buttonHit(eventLogButton, x, y, false)) {
    if (right) {
      bool recent = hasMessageLogSnapshot();
      if (!recent) snapshotMessageLog();
      char* snapshot = takeMessageLogSnapshot();
      if (snapshot) (void)clip.setText(snapshot, 0);
      std::free(snapshot);
      blueMsg(recent ? "recent log snapshot copied to clip." : "log copied to clipboard.", true,
              false);
      recompose(0);
      repaint(0);
      return 1;
    }
    if (ctrlHeld) {
      traceMode = !traceMode;
      // In trace mode the engine's trace texts go to the message log line by line.
      engine.traceCallback = traceMode ? logLineCallback : nullptr;
      if (traceMode) (store ? store : &textStore)->refreshHook();
      msg(traceMode ? "Trace mode on" : "Trace mode off", true, false);
      return 1;
    }
    if (eventLogDisplay.mode == 2 && shiftHeld) {
      eventLogDisplay.shown = !eventLogDisplay.shown;
    } else if (eventLogDisplay.mode == 2) {
      eventLogDisplay.mode = 0;
      eventLogDisplay.shown = false;
    } else {
      eventLogDisplay.mode = 2;
      eventLogDisplay.shown = true;
    }
    messageLine[0] = 0;
    recompose(0);
    repaint(0);
    return 1;
  }
  if (buttonHit(loadFilterButton, x, y, false) || buttonHit(loadSettingsButton, x, y, false)) {
    openLoadingSetup();
    repaint(0);
    return 1;
  }
  if (buttonHit(clipButton, x, y, false) || buttonHit(clipButton2, x, y, false)) {
    if (!right) {
      if (shiftHeld && ctrlHeld)
        (void)loadClipboard(2, 0);
      else if (shiftHeld || ctrlHeld)
        (void)loadClipboard(1, 0);
      else
        (void)loadClipboard(0, 0);
      clipChangeGuard = false;
    } else if (KNConfig::getBool(ConfId::kEnableClipAutomation)) {
      (void)openClipDialog();
    } else {
      (void)loadClipboard(1, 0);
    }
    return 1;
  }
  if (buttonHit(assistButton, x, y, false)) {
    bool now = KNConfig::toggle(ConfId::kAssist) != 0;
    if (now && !KNConfig::getBool(ConfId::kScrollAll)) (void)KNConfig::setInt(ConfId::kScrollAll, 1);
    if (!now && !right) (void)KNConfig::setInt(ConfId::kScrollAll, 0);
    (void)masterFrame.updateMenuState();
    refresh(0);
    return 1;
  }
  if (buttonHit(tabsButton, x, y, false)) {
    toggleTabHighlight();
    return 1;
  }
  if (buttonHit(resultLineButton, x, y, false)) {
    switchFilterMode();
    return 1;
  }
  if (buttonHit(focusButton, x, y, false)) {
    cycleResultFocus();
    return 1;
  }
  if (buttonHit(findDialogButton, x, y, false)) {
    static const char* const lines[] = {"! ", "!To search for a word:", "!click on it. or type it.",
                                        "! ", "!To search a phrase:", "!press and hold the SHIFT key,",
                                        "!then click on words in the same line."};
    for (const char* line : lines) logMessage("%s", line);
    repaint(0);
    openFindDialog(0);
    return 1;
  }
  if (buttonHit(copyHelpButton, x, y, false)) {
    static const char* const lines[] = {" ", "!To copy to clipboard:",
                                        "!press and hold the CONTROL key,",
                                        "!then click on words or lines."};
    for (const char* line : lines) logMessage("%s", line);
    repaint(0);
    return 1;
  }
  if (buttonHit(bookmarkHelpButton, x, y, false)) {
    logMessage(" ");
    logMessage("[blue] bookmark file path is:");
    logMessage("[blue] \"%s\"", KNConfig::getString(ConfId::kBookmarkDir));
    logMessage(" ");
    logMessage("!To create a bookmark:");
    if (config.linuxMode) {
      logMessage("!press and hold the CONTROL key,");
      logMessage("!then RIGHT click on words in the same line.");
    } else {
      logMessage("!press and hold the ALT key,");
      logMessage("!then click on words in the same line.");
    }
    repaint(0);
    return 1;
  }
  return 0;
}

namespace {

// Left or right click on the case button: the search switches.
void caseButtonClick(View* view, bool right) {
  if (ctrlHeld || shiftHeld) {
    if (ctrlHeld) {
      view->accentSearch = view->accentSearch ? 0 : 1;
      view->blueMsg(view->accentSearch ? "accent sensitive search."
                                       : "ignoring accents and umlauts on search.",
                    true, false);
    } else {
      view->punctSearch = view->punctSearch ? 0 : 1;
      view->blueMsg(view->punctSearch ? "punctuation sensitive search."
                                      : "ignoring some punctuation on search.",
                    true, false);
    }
    view->prepareQueries(false);
    view->state.matchedFileCount = 255;
    view->state.matchedLineTotal = -1;
    view->startSearch(0);
    return;
  }
  if (!right) {
    uint8_t& sensitive = view->state.findQuery.caseSensitive;
    sensitive = sensitive ? 0 : 1;
    view->blueMsg(sensitive ? "case sensitive search." : "ignoring case on search.", true, false);
    view->startSearch(0);
    return;
  }
  view->markCase = view->markCase ? 0 : 1;
  logMessage("%s", view->markCase ? "case sensitive word highlights"
                                  : "ignoring case on word highlights");
  view->refresh(0);
}

void filterClick(View* view, bool right, bool onFilterButton, int32_t x, int32_t y) {
  if (right) {
    view->toggleAutoFilter();
    if (onFilterButton && view->balloon) {
      view->balloon->show(view->autoFilter ? "!every search will now\nbe filtered immediately."
                                           : "!automatic result lists\nare now disabled.",
                          x - 30, y + 10);
      view->balloon->lifetimeMs = 5000;
    }
    view->repaint(0);
    return;
  }
  if (ctrlHeld) {
    if (view->filterMode(false) != 0) {
      view->toggleFilenameDisplay();
      view->msgf("details %s", view->showFileNames ? "on" : "off");
    }
    return;
  }
  view->toggleFilterView();
}

const char* controlVar(int slot, int field) {
  const char* text = KNConfig::getvar(UserControl::varId(slot, field));
  return text ? text : "";
}

// A click on user control i: with CTRL its editor opens (the delayed search is dropped), a
// scope button sets the path mask, any other control runs its script.
void runOrEditControl(View* view, int slot) {
  stampControlClick(slot);
  const char* type = controlVar(slot, UserControl::kType);
  if (ctrlHeld) {
    cancelDelayedSearch(view);
    (void)view->openScriptDialog(slot, false, std::strcmp(type, "2") == 0,
                                 std::strcmp(type, "3") == 0);
    view->repaint(0);
    return;
  }
  if (std::strcmp(type, "2") == 0) {
    view->setPathMask(controlVar(slot, UserControl::kParms), false);
    return;
  }
  if (std::strcmp(type, "3") == 0 && !isValidHotkey(controlVar(slot, UserControl::kTitle))) return;
  if (!controlVar(slot, UserControl::kScript)[0]) {
    logError(2, "No script id given");
    return;
  }
  (void)runscript(view, slot, nullptr, nullptr);
  // Its button shows that it ran, also when the script itself shows nothing.
  view->repaint(0);
}

}  // namespace

int View::onButtonClick(int32_t x, int32_t y, bool right) {
  if (loadMenu && loadMenu->visible) {
    int entry = loadMenu->hitTest(x, y, true);
    if (entry > 0) {
      repaint(0);
      switch (entry) {
        case 1: (void)loadDialog(0, nullptr); break;
        case 2: (void)loadDialog(8, nullptr); break;
        case 3: (void)loadDialog(2, nullptr); break;
        case 4: (void)loadClipboard(0, 0); break;
        case 5: (void)loadClipboardFileList(false); break;
        case 6: (void)loadDialog(1, nullptr); break;
        case 7: (void)loadDialog(9, nullptr); break;
        case 8: (void)loadDialog(3, nullptr); break;
        case 9: (void)loadClipboard(1, 0); break;
        case 10: (void)loadClipboardFileList(true); break;
        default:
          openLoadingSetup();
          repaint(0);
          break;
      }
      return 1;
    }
  }
  if (clipUrlMenu && clipUrlMenu->visible) {
    int entry = clipUrlMenu->hitTest(x, y, true);
    if (entry > 0) {
      repaint(0);
      if (entry == 1) return loadClipboardFileList(false), 1;
      if (entry == 2) return loadClipboardFileList(true), 1;
      if (entry == 4) config.clip.fileNameMonitoring = 0;
    }
  }
  if (switchPanel && switchPanel->onClick(x, y) != 0) {
    repaint(0);
    return 1;
  }
  if (buttonHit(cycleButton, x, y, false)) {
    rotateViews(right ? 1 : -1);
    return 1;
  }
  if (buttonHit(frameModeButton, x, y, false)) {
    if (shiftHeld) {
      bool before = KNConfig::getBool(ConfId::kUseGaps);
      (void)KNConfig::toggle(ConfId::kUseGaps);
      bool now = KNConfig::getBool(ConfId::kUseGaps);
      if (masterFrame.isMaster())
        blueMsg(now ? "gaps require isolated frame mode" : "gaps disabled", true, false);
      if (before != now) (void)masterFrame.placeViews(true);
    } else if (right) {
      if (!masterFrame.isMaster() && isolatedWindows) masterFrame.switchFrameMode(false);
      masterFrame.switchFrameMode(true);
    } else {
      masterFrame.switchFrameMode(false);
    }
    return 1;
  }
  if (buttonHit(newViewButton, x, y, false)) {
    onCommand(CMD_CLONE_VIEW, 0, 0);
    return 1;
  }
  if (buttonHit(tilingButton, x, y, false)) {
    masterFrame.toggleLayout();
    return 1;
  }
  if (buttonHit(fullscreenButton, x, y, false)) {
    toggleSolo(false);
    return 1;
  }
  if (buttonHit(minimizeButton, x, y, false)) {
    toggleMinimizeAll();
    return 1;
  }
  if (buttonHit(closeButton, x, y, false)) {
    (void)closeOrExit(false);
    return 1;
  }
  int edited = store ? store->countEdited() : 0;
  struct CommandButton {
    ButtonRect* button;
    int command;
  } const commands[] = {{&saveAllButton, CMD_SAVE_ALL_END_EDIT}, {&dropAllButton, CMD_DISCARD_ALL_END_EDIT},
                        {&reeditFirstButton, CMD_EDIT_FIRST_CHANGED}, {&reeditNextButton, CMD_EDIT_NEXT_CHANGED}};
  for (const CommandButton& c : commands) {
    if (buttonHit(*c.button, x, y, false)) {
      onCommand(c.command, 0, 0);
      return 1;
    }
  }
  if (buttonHit(stopMonitorButton, x, y, false)) {
    onCommand(CMD_STOP_MONITOR, 0, 0);
    repaint(0);
    return 1;
  }
  if (buttonHit(saveButton, x, y, false) || buttonHit(revertButton, x, y, false)) {
    bool save = inside(saveButton, x, y);
    onCommand(save ? CMD_END_EDIT : CMD_REVERT_EDIT, 0, 0);
    edited = store ? store->countEdited() : 0;
    if (shiftHeld && edited > 0)
      onCommand(CMD_EDIT_NEXT_CHANGED, 0, 0);
    else if (ctrlHeld && edited > 0)
      onCommand(save ? CMD_SAVE_ALL_END_EDIT : CMD_DISCARD_ALL_END_EDIT, 0, 0);
    return 1;
  }
  if (buttonHit(stopEditButton, x, y, false)) {
    (void)commitEdit(0);  // a failure is reported and keeps the editor
    return 1;
  }
  if (buttonHit(netTextButton, x, y, false)) {
    if (right)
      onCommand(CMD_NET_TOGGLE_FOLLOW, 0, 0);
    else if (shiftHeld) {
      onCommand(CMD_NET_CLEAR, 0, 0);
      (void)jumpToNetlog(netTextBlock(), true);
    } else if (ctrlHeld)
      addNetTextMarker();
    else
      onCommand(CMD_NET_JUMP_OR_PAUSE, 0, 0);
    return 1;
  }
  if (buttonHit(stopShiftButton, x, y, false)) {
    state.horizontalOffset = 0;
    refresh(0);
    return 1;
  }
  if (buttonHit(postponedReloadButton, x, y, false)) {
    reloadSkipped = 0;
    logMessage("[blue] reload using autoreload filter");
    (void)reloadTexts(2, nullptr, nullptr, 0, false);
    return 1;
  }
  if (buttonHit(largeReloadButton, x, y, false)) {
    skippedReloads = 0;
    skippedReloadMb = 0;
    logMessage("[blue] reload with large files");
    (void)reloadTexts(6, nullptr, nullptr, 0, false);
    return 1;
  }
  if (buttonHit(openButton, x, y, false)) {
    if (ctrlHeld)
      (void)loadClipboardFileList(false);
    else if (!right && loadMenu) {
      loadMenu->visible = !loadMenu->visible;
      repaint(0);
    } else
      (void)loadDialog(0, nullptr);
    return 1;
  }
  if (buttonHit(openButton2, x, y, false)) {
    (void)loadDialog(0, nullptr);
    return 1;
  }
  if (buttonHit(officeButton, x, y, false)) {
    bool office = KNConfig::toggle(ConfId::kLoadOffice) != 0;
    setArchiveLevel(office ? 1 : 0);
    if (!office && !KNConfig::getBool(ConfId::kLoadPlainText)) {
      (void)KNConfig::setInt(ConfId::kLoadPlainText, 1);
      setOfficeOnly(0);
    }
    repaint(0);
    return 1;
  }
  if (buttonHit(plainTextButton, x, y, false)) {
    if (KNConfig::getBool(ConfId::kLoadPlainText) && !KNConfig::getBool(ConfId::kLoadOffice)) {
      msg("Plain text can be disabled only with office file loading.", true, false);
    } else {
      bool plain = KNConfig::toggle(ConfId::kLoadPlainText) != 0;
      setOfficeOnly(plain ? 0 : 1);
    }
    repaint(0);
    return 1;
  }
  if (buttonHit(nextButton, x, y, false) || buttonHit(nextButton2, x, y, false)) {
    nextResult();
    return 1;
  }
  if (buttonHit(prevButton, x, y, false) || buttonHit(prevButton2, x, y, false)) {
    previousResult();
    return 1;
  }
  if (buttonHit(backButton, x, y, false)) {
    if (ctrlHeld) {
      closeFilter(false);
      recompose(0);
      onCommand(CMD_CLEAR_HISTORY, 0, 0);
    } else {
      (void)undoUse(this, false);
    }
    return 1;
  }
  if (buttonHit(forwardButton, x, y, false)) {
    (void)stepForward(false);
    return 1;
  }
  if (buttonHit(caseButton, x, y, false)) {
    caseButtonClick(this, right);
    return 1;
  }
  if (buttonHit(operatorsButton, x, y, false)) {
    toggleOperators();
    return 1;
  }
  if (buttonHit(sequenceButton, x, y, false)) {
    toggleWordSequence();
    return 1;
  }
  if (buttonHit(clearFindButton, x, y, false)) {
    setFindMask("", false);
    return 1;
  }
  if (buttonHit(clearPathButton, x, y, false) || buttonHit(everywhereButton, x, y, false)) {
    setPathMask("", false);
    return 1;
  }
  if (buttonHit(setPathButton, x, y, false)) {
    selectCurrentFile(shiftHeld);
    return 1;
  }
  if (buttonHit(pathUpButton, x, y, false) || buttonHit(upButton, x, y, false)) {
    pathMaskUp();
    return 1;
  }
  if (buttonHit(narrowButton, x, y, false)) {
    selectFileAt(x, y);
    return 1;
  }
  if (buttonHit(autoResetButton, x, y, false)) {
    cycleFindMaskAutoReset(right);
    return 1;
  }
  if (buttonHit(filterToggleButton, x, y, false) || buttonHit(filterButton, x, y, false)) {
    filterClick(this, right, inside(filterButton, x, y), x, y);
    return 1;
  }
  if (buttonHit(fileListButton2, x, y, false) || buttonHit(fileListButton, x, y, false)) {
    toggleFileList();
    return 1;
  }
  if (buttonHit(fileTopButton, x, y, false)) {
    toPreviousFile();
    refresh(0);
    return 1;
  }
  if (buttonHit(fileEndButton, x, y, false)) {
    if (fileEndMarked)
      toNextFile();
    else
      toFileEnd();
    fileEndMarked = 1;
    refresh(0);
    return 1;
  }
  if (buttonHit(statsButton, x, y, false)) {
    clipboardSummary();
    return 1;
  }
  if (buttonHit(infoRect, x, y, false)) {
    // The topic is copied: closing the box clears it.
    char topic[sizeof infoBox.topic];
    topic[0] = 0;
    if (infoBox.topic[0] && y >= infoRect.bottom - 30) copyString(topic, infoBox.topic, sizeof topic);
    setHoverInfo(nullptr, 0);
    if (topic[0]) showHelp(topic);
    return 1;
  }
  if (buttonHit(lineEndButton, x, y, false)) {
    if (isEditing()) editor->toggleLineEnds();
    refresh(0);
    return 1;
  }
  if (buttonHit(editHotkeysButton, x, y, false) || buttonHit(addHotkeyButton, x, y, false) ||
      buttonHit(importOnKeyButton, x, y, false) || buttonHit(addActionButton, x, y, false)) {
    if (inside(editHotkeysButton, x, y))
      toggleScriptDialog();
    else if (inside(addHotkeyButton, x, y))
      (void)addEmptyControl();
    else if (inside(importOnKeyButton, x, y))
      importOnKeyStatements();
    else
      (void)addControl(false, false);
    return 1;
  }
  if (buttonHit(addScopeButton, x, y, false)) {
    if (!state.pathMask[0] || std::strspn(state.pathMask, " ") == std::strlen(state.pathMask))
      msg("type something into path first", true, false);
    else if (!scopeButtonExists(state.pathMask))
      (void)addControl(false, true);
    return 1;
  }
  if (buttonHit(addScriptCallButton, x, y, false)) {
    (void)addControl(true, false);
    return 1;
  }
  if (buttonHit(addRemarkButton, x, y, false)) {
    onCommand(shiftHeld ? CMD_SPACER_LINE : CMD_REMARK_LINE, 0, 0);
    return 1;
  }
  for (int i = 0; i < 50; ++i) {
    if (buttonHit(controlButtons[i], x, y, false)) {
      runOrEditControl(this, i);
      return 0;  // the click counts as not taken: the mouse handling goes on
    }
  }
  return 0;
}

bool View::isOnBarButton(int32_t x, int32_t y) {
  ButtonRect* const group[] = {&saveButton,      &revertButton,      &saveAllButton,
                               &dropAllButton,   &reeditFirstButton, &reeditNextButton,
                               &stopEditButton,  &stopShiftButton,   &stopMonitorButton,
                               &netTextButton,   &filterButton,      &prevButton,
                               &nextButton,      &backButton,        &forwardButton,
                               &fileListButton,  &narrowButton,      &upButton,
                               &everywhereButton, &fileTopButton,    &fileEndButton,
                               &editHotkeysButton, &addHotkeyButton, &importOnKeyButton,
                               &addActionButton, &addScopeButton,    &panelRects[0],
                               &panelRects[1]};
  for (ButtonRect* button : group)
    if (inside(*button, x, y)) return true;
  for (int i = 0; i < 50; ++i)
    if (inside(controlButtons[i], x, y)) return true;
  return false;
}

bool View::isOnPanelButton(int32_t x, int32_t y) {
  ButtonRect* const group[] = {&operatorsButton, &sequenceButton,   &searchSettingsButton,
                               &caseButton,      &autoResetButton,  &tabsButton,
                               &copyHelpButton,  &resultLineButton, &userKeysButton,
                               &setPathButton,   &findDialogButton, &bookmarkHelpButton,
                               &focusButton,     &statsButton,      &nextButton2,
                               &prevButton2,     &filterToggleButton, &fileListButton2};
  for (ButtonRect* button : group)
    if (inside(*button, x, y)) return true;
  return false;
}

void View::setAssistText(const char* text) {
  if (!balloon) return;
  if (!text) {
    balloon->clear();
    return;
  }
  balloon->show(text[0] == '!' ? text + 1 : text, mouseX, mouseY);
}

void View::setHoverInfo(const char* text, int kind) {
  if (!text) {
    infoBox = InfoBox{};
    infoRect.hide();
    repaint(0);
    return;
  }
  copyString(infoBox.text, text, kInfoTextChars);
  infoBox.setAt = platformSeams.now();
  infoBox.kind = kind;
  infoBox.topic[0] = 0;
  if (char* link = std::strstr(infoBox.text, "\n@(")) {
    const char* start = link + 3;
    if (const char* end = std::strchr(start, ')')) {
      int length = static_cast<int>(end - start);
      if (length > 49) length = 49;
      std::memcpy(infoBox.topic, start, static_cast<size_t>(length));
      infoBox.topic[length] = 0;
      link[1] = 0;
      if (std::strlen(infoBox.text) < 750)
        copyString(link + 1, "[more]", kInfoTextChars - static_cast<int>(link + 1 - infoBox.text));
    }
  }
  repaint(0);
}

const char* View::statisticsText(bool hover, int32_t x, int32_t y) {
  (void)x;
  (void)y;
  int32_t bytes = 0, copiedLines = 0, words = 0;
  clip.copyStats(&bytes, &copiedLines, &words);
  if (!hover) {
    std::snprintf(formatBuffer, kMessageSize, "clipboard:\n%d bytes, %d lines, %d words",
                  static_cast<int>(bytes), static_cast<int>(copiedLines), static_cast<int>(words));
    return formatBuffer;
  }
  int files = store ? store->blockCount() - 1 : 0;
  if (state.matchedFileCount != 255 && state.matchedFileCount < files) files = state.matchedFileCount;
  int64_t lines = state.matchedLineTotal >= 0 ? state.matchedLineTotal : (store ? store->textLineCount() : 0);
  int64_t withHeaders = store ? store->lineCount() : 0;
  bool miles = KNConfig::getBool(ConfId::kShowMiles);
  double km = 0, mi = 0, headerKm = 0, headerMi = 0, copiedKm = 0, copiedMi = 0;
  linesToDistance(lines, &km, &mi);
  linesToDistance(withHeaders, &headerKm, &headerMi);
  linesToDistance(copiedLines, &copiedKm, &copiedMi);
  double searchedKm = 0, kmh = 0, searchedMi = 0, mph = 0, mach = 0;
  loadSpeedStats(state.linesSearched, state.searchTimeMs, &searchedKm, &kmh, &searchedMi, &mph,
                 &mach);
  std::snprintf(formatBuffer, kMessageSize,
                miles ? "%spath selects %d files,\n%d lines, %.1f miles\n\nwith file headers:\n%d "
                        "lines, %.1f miles\n\nsearched in %d msec,\n%.0f miles/h, mach "
                        "%.0f\n\ncopied to clipboard:\n%d bytes, %d lines,\n%d words, %.1f m\n%s"
                      : "%spath selects %d files,\n%d lines, %.1f km\n\nwith file headers:\n%d "
                        "lines, %.1f km\n\nsearched in %d msec,\n%.0f km/h, mach "
                        "%.0f\n\ncopied to clipboard:\n%d bytes, %d lines,\n%d words, %.1f m\n%s",
                "\n", files, static_cast<int>(lines), miles ? mi : km,
                static_cast<int>(withHeaders), miles ? headerMi : headerKm,
                static_cast<int>(state.searchTimeMs), miles ? mph : kmh, mach,
                static_cast<int>(bytes), static_cast<int>(copiedLines), static_cast<int>(words),
                copiedKm * 1000.0, " \n");
  return formatBuffer;
}

void View::clipboardSummary() { setHoverInfo(statisticsText(false, 0, 0), 2); }

bool View::scopeButtonExists(const char* path) {
  if (!path) return false;
  for (int i = 0; i < UserControl::kSlots && isControlId(UserControl::varId(i, 0)); ++i) {
    if (std::strcmp(controlVar(i, UserControl::kType), "2") != 0 ||
        std::strcmp(controlVar(i, UserControl::kParms), path) != 0)
      continue;
    char text[64];
    std::snprintf(text, sizeof text, "button %.20s already has this path",
                  controlVar(i, UserControl::kTitle));
    msg(text, true, false);
    return true;
  }
  return false;
}

void View::createOverlays() {
  loadMenu = new LoadMenu();
  clipUrlMenu = new ClipUrlMenu();
  switchPanel = new SwitchPanel();
  switchPanel->init(this);
  hoverBar = new HoverBar();
  hoverBar->setOwner(this);
  balloon = new Balloon();
  if (displayCacheEnabled) drawCache = new DrawCache(this);
}

void View::closeOverlays() {
  if (loadMenu) loadMenu->visible = false;
  if (clipUrlMenu) clipUrlMenu->visible = false;
  if (switchPanel && switchPanel->open) switchPanel->toggleOpen();
  if (hoverBar) hoverBar->close();
  if (balloon) balloon->clear();
}

void View::freeOverlays() {
  delete loadMenu;
  delete clipUrlMenu;
  delete switchPanel;
  delete hoverBar;
  delete balloon;
  delete drawCache;
  drawCache = nullptr;
  loadMenu = nullptr;
  clipUrlMenu = nullptr;
  switchPanel = nullptr;
  hoverBar = nullptr;
  balloon = nullptr;
}

const char* expandCodeText(const char* text) {
  if (!text || std::strncmp(text, ":code:", 6) != 0) return text;
  static char expanded[190];
  codePageNote(text + 6, expanded, sizeof expanded);
  return expanded;
}

bool View::closeChromeOverlaysIfLeft(int32_t x, int32_t y) {
  bool closed = false, open = false;
  if (loadMenu && loadMenu->visible && openButton.left >= 0) {
    open = true;
    closed = loadMenu->closeIfLeft(x, y, openButton.top) || closed;
  }
  if (switchPanel && switchPanel->open && searchSettingsButton.left >= 0) {
    open = true;
    closed = switchPanel->closeIfLeft(x, y, searchSettingsButton.top, searchSettingsButton.bottom) ||
             closed;
  }
  if (!open) return false;
  // Over an open popup the move shows the hover help and ends there.
  if (!pickHoverHelp(x, y)) {
    if (closed) recompose(0);
    repaint(0);
  }
  return true;
}
