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
#include "base/Status.h"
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
  if (view->reloadConfigIfChanged(nullptr, false) >= status::kFailed) return;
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
  if (button == &view->chrome.filterToggleButton) {
    if (view->autoFilter) line("Left click to toggle current filter.");
    line("!CTRL click to toggle details (CTRL+D).");
    if (!view->autoFilter) line("!Right click for autofilter (CTRL+SHIFT+A).");
  } else if (button == &view->chrome.autoResetButton) {
    line("!INSERT or SHIFT+BACKSPACE clears the find mask.");
  } else if (button == &view->chrome.reloadButton) {
    line("!Right click for autoreload (CTRL+SHIFT+L).");
    line("!CTRL+F5 to reload selected file only.");
  } else if (button == &view->chrome.optionsButton) {
    line("!Right click to edit config file instantly.");
    line("!SHIFT click to reload config file changes.");
  } else if (button == &view->chrome.resultLineButton) {
    line("!in filter view: toggles highlight of all word hits.");
    line("!or press CTRL twice on a word to set it highlighted.");
  } else if (button == &view->chrome.caseButton) {
    line("!Right click to toggle word highlight case sensitivity.");
    line(view->punctSearch ? "!SHIFT click to ignore punctuation on search."
                           : "![blue] Punctuation is ignored. SHIFT click to toggle.");
    line(view->accentSearch ? "!CTRL click to ignore accents on search."
                            : "![blue] Accents are ignored. CTRL click to toggle.");
  } else if (button == &view->chrome.searchSettingsButton) {
    line(view->markExcluded ? "!Right click to show excluded text normal."
                            : "!Right click to gray out excluded text.");
  } else if (button == &view->chrome.findDialogButton) {
    line("!To search without dialog, just type a word.");
    line("!Or hold SHIFT, then click on word(s) to search.");
  } else if (button == &view->chrome.openButton) {
    line("!Right click for extended Open dialog.");
    line("!SHIFT click to use the file selection dialog.");
  } else if (button == &view->chrome.postponedReloadButton) {
    line("!reload files using the autoreload filter.");
  } else if (button == &view->chrome.frameModeButton) {
    line("!SHIFT or RIGHT click to toggle overscan mode.");
  } else if (button == &view->chrome.saveButton) {
    line("!SHIFT click to save then reedit next changed.");
    line("!CONTROL click to save all changed files.");
  } else if (button == &view->chrome.revertButton) {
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
  bool eventLog = &button == &chrome.eventLogButton;
  bool counts = active || &button == &chrome.bookmarkScrollButton;
  if (counts && !inputState.leftButtonHeld && !inputState.rightButtonHeld && buttonHit(button, x, y, true)) {
    int64_t now = platformSeams.now();
    if (button.hoverStamp == 0) {
      // The list shown while the pointer is over it stays shown once the pointer reaches its
      // scroll toggle. The toggle's help waits for the next move, which comes as a first moment
      // again and arms the delay.
      if (&button == &chrome.bookmarkScrollButton && bookmarkSession.textMode() == 1) {
        bookmarkSession.setTextMode(2);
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
    int64_t lifetime = &button == &chrome.statsButton ? kStatsLifetimeMs : kHoverLifetimeMs;
    if (elapsed <= kHoverDelayMs || elapsed >= lifetime) return true;
    if (!text) text = "";
    setAssistText(text[0] == '!' ? text + 1 : text);
    if (chrome.balloon && &button == &chrome.statsButton)
      chrome.balloon->lifetimeMs = static_cast<int32_t>(kStatsLifetimeMs);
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

namespace {

// A button and the help its hover shows.
struct HoverEntry {
  ButtonRect* button;
  const char* text;
  bool notLogged;  // the help is not written to the log
};

// The hover help of the first entry the pointer is over; true when one is shown or waiting.
template <size_t n>
bool firstHoverHelp(View& v, const HoverEntry (&entries)[n], int32_t x, int32_t y) {
  for (const HoverEntry& entry : entries)
    if (v.hoverHelpFor(*entry.button, x, y, entry.text, entry.notLogged)) return true;
  return false;
}

// The balloon follows the pointer; true while it stays.
bool followBalloon(View& v, int32_t x, int32_t y) {
  Balloon* balloon = v.chrome.balloon;
  if (!balloon) return false;
  if (balloon->requestedOrShown()) {
    balloon->trackMouse(x, y);
    if (balloon->requestedOrShown()) return true;
    // The balloon left: take it off the screen now, not at some later paint, so that it
    // neither stays nor stands over the next button.
    v.repaint(0);
  }
  if (balloon->state == 4 && platformSeams.now() - balloon->leaveTime > kFixedBalloonMs)
    balloon->clear();
  return false;
}

// The entries of an open load menu, clip url menu or switch panel.
bool hoverOpenMenus(View& v, int32_t x, int32_t y) {
  if (v.chrome.loadMenu && v.chrome.loadMenu->visible) {
    for (int i = 0; i < LoadMenu::kEntries; ++i)
      if (v.hoverHelpFor(v.chrome.loadMenu->entries[i].rect, x, y, loadMenuHelp[i], true))
        return true;
  }
  if (v.chrome.clipUrlMenu && v.chrome.clipUrlMenu->visible) {
    for (int i = 0; i < ClipUrlMenu::kEntries; ++i)
      if (v.hoverHelpFor(v.chrome.clipUrlMenu->entries[i].rect, x, y, clipUrlMenuHelp[i], true))
        return true;
  }
  if (v.chrome.switchPanel && v.chrome.switchPanel->open) {
    for (int i = 0; i < SwitchPanel::kSwitches; ++i) {
      const char* help = expandCodeText(switchPanelHelp[i]);
      if (v.hoverHelpFor(v.chrome.switchPanel->labels[i].rect, x, y, help, true)) return true;
      if (v.hoverHelpFor(v.chrome.switchPanel->boxes[i].rect, x, y, help, true)) return true;
    }
  }
  return false;
}

// The reload, window and loading buttons of the title bar.
bool hoverTitleButtons(View& v, int32_t x, int32_t y) {
  char* scratch = v.formatBuffer;
  const HoverEntry reloads[] = {
      {&v.chrome.reloadButton, "Reload changed files (F5) @(reload)", false},
      {&v.chrome.postponedReloadButton, "Run postponed autoreload @(dreload)", false},
  };
  if (firstHoverHelp(v, reloads, x, y)) return true;
  if (v.chrome.largeReloadButton.left >= 0) {
    std::snprintf(scratch, View::kMessageSize, "Reload %ld skipped large files (%ld mb) @(dreload)",
                  static_cast<long>(v.skippedReloads), static_cast<long>(v.skippedReloadMb));
    if (v.hoverHelpFor(v.chrome.largeReloadButton, x, y, scratch, false)) return true;
  }
  const HoverEntry windows[] = {
      {&v.chrome.closeButton, "Close current view. Add SHIFT to close all. (ESC) @(closeview)",
       false},
      {&v.chrome.minimizeButton, "Minimize all windows (F12)", false},
      {&v.chrome.fullscreenButton, "Toggle fullscreen size (F1) @(fullscr)", false},
      {&v.chrome.tilingButton,
       stacked() ? "Select vertical tiling (F2) @(htile)"
                 : "Select horizontal tiling (F2) @(htile)",
       false},
      {&v.chrome.newViewButton, "Create another view @(mkview)", false},
      {&v.chrome.frameModeButton,
       "Toggle window frame mode\nRight click for fixed size\noverscan mode\nShift click for "
       "gaps @(wfm)",
       false},
      {&v.chrome.cycleButton, stacked() ? "Cycle views up" : "Cycle views left", false},
      {&v.chrome.caseButton, "Toggle case sensitive search (F7) @(fcase)", false},
      {&v.chrome.bookmarksButton, "Hide or show bookmarks (CTRL+Q) @(bm)", false},
      {&v.chrome.helpButton, "Display help text", false},
      {&v.chrome.optionsButton, "Open options dialog.\nRight click to edit\nthe config file.",
       false},
      {&v.chrome.openButton, "Open directory or file (CTRL+O) @(open)", false},
      {&v.chrome.openButton2, "Open directory or file (CTRL+O) @(open)", false},
      {&v.chrome.officeButton, "Load text from office files like .docx .xlsx .odt .ods ...", false},
      {&v.chrome.plainTextButton,
       "Load text from plain text files like .txt, readme, .cpp, .hpp ...", false},
      {&v.chrome.clipButton, "Load clipboard contents @(lclip)", false},
      {&v.chrome.clipButton2, "Load clipboard contents @(lclip)", false},
  };
  if (firstHoverHelp(v, windows, x, y)) return true;
  if (v.chrome.netTextButton.left >= 0) {
    std::snprintf(scratch, View::kMessageSize,
                  "Show or pause network text.\nRight click to toggle follow.\nSHIFT+click to "
                  "clear.\nCTRL+click adds marker.\nCurrent port is %d. @(netlog)\n",
                  netTextReceiver.isReady() ? netTextReceiver.port()
                                            : static_cast<int>(KNConfig::getInt(ConfId::kNetTextReceivePort)));
    if (v.hoverHelpFor(v.chrome.netTextButton, x, y, scratch, false)) {
      netTextReceiver.lastInputTick = getTickMs();  // the gauge shows itself while pointed at
      return true;
    }
  }
  return false;
}

// The search switches, the mask buttons and the user controls with their add buttons.
bool hoverSearchButtons(View& v, int32_t x, int32_t y) {
  const HoverEntry switches[] = {
      {&v.chrome.assistButton, "Toggle assistance mode\n(popup menus on text selection) @(assist)",
       false},
      {&v.chrome.loadFilterButton, "File Loading Filter @(flf)", false},
      {&v.chrome.loadSettingsButton, "Edit all File Loading Filter settings @(flf)", false},
      {&v.chrome.eventLogButton,
       eventLogDisplay.shown ? "Hide event log. @(mlog)" : "Show event log. @(mlog)", true},
      {&v.chrome.operatorsButton, "Disable AND OR NOT * search operators (CTRL+F4). @(ops)", false},
      {&v.chrome.filterToggleButton, "Toggle filtered view\n(F4 or CTRL+A). @(fview)", false},
      {&v.chrome.tabsButton, "Show TABs and Spaces (CTRL+T). @(showtab)", false},
      {&v.chrome.resultLineButton, "Highlight full search result line (Ctrl+Shift+H).", false},
      {&v.chrome.sequenceButton, "Ignore word sequence on search (SHIFT+F4). @(fseq)", false},
      {&v.chrome.focusButton, "Toggle search result focus location (SHIFT+F2).", false},
      {&v.chrome.clearFindButton, "Clear find mask (INSERT key)\n(or click on \": >\") @(clrfind)",
       false},
      {&v.chrome.clearPathButton, "Clear path mask (CTRL+M)\n(or click on \": >\") @(clrpath)",
       false},
      {&v.chrome.pathUpButton, "Step path mask one directory up (CTRL+U). @(pup)", false},
      {&v.chrome.setPathButton, "Set path mask to current file (CTRL+N). @(pnarrow)", false},
      {&v.chrome.everywhereButton, "Search everywhere (CTRL+M). @(clrpath)", false},
      {&v.chrome.upButton, "Search next higher directory (CTRL+U for up). @(pup)", false},
      {&v.chrome.narrowButton, "Search current file only (CTRL+N for narrow). @(pnarrow)", false},
      {&v.chrome.fileTopButton, "top of (previous) file\n(CONTROL+Pos1) @(surfkeys)", false},
      {&v.chrome.fileEndButton, "bottom of file, next file\n(CONTROL+End) @(surfkeys)", false},
      {&v.chrome.lineEndButton, "change line end format\n(CRLF or just LF) @(lend)", false},
      {&v.chrome.autoResetButton, "Toggle auto reset of find mask (PAUSE key). @(areset)", false},
  };
  if (firstHoverHelp(v, switches, x, y)) return true;
  for (int i = 0; i < 50; ++i)
    if (v.hoverHelpFor(v.chrome.controlButtons[i], x, y, "CTRL+click to edit", false)) return true;
  const HoverEntry adds[] = {
      {&v.chrome.editHotkeysButton, "Edit Hotkeys @(hotkey)", false},
      {&v.chrome.addHotkeyButton, "Add Hotkey @(hotkey)", false},
      {&v.chrome.importOnKeyButton,
       "Import old 'on key' definitions\nfrom config as hotkeys @(onkey)", false},
      {&v.chrome.addActionButton, "Create action button @(abtn)", false},
      {&v.chrome.addScopeButton, "Create scope button from path mask @(scobtn)", false},
  };
  return firstHoverHelp(v, adds, x, y);
}

// The bookmark bar's buttons, the help buttons and the result stepping buttons.
bool hoverBookmarkButtons(View& v, int32_t x, int32_t y) {
  int row = -1;
  if (inside(v.chrome.scriptCallButton, x, y) && v.bookmarkBarHit(x, y, false, 0, &row) &&
      v.bookmarkControl(row, nullptr)) {
    if (v.hoverHelpFor(v.chrome.scriptCallButton, x, y,
                       "Script call. Click small button to edit\nor CTRL+double click here.",
                       false))
      return true;
  } else if (v.chrome.bookmarkContextButton.left >= 0 &&
             x >= v.chrome.bookmarkContextButton.left + 30 &&
             v.bookmarkBarHit(x - 30, y, false, 0, &row) && v.bookmarkControl(row, nullptr)) {
    if (v.hoverHelpFor(v.chrome.bookmarkContextButton, x, y,
                       "Edit script call.\n(Ctrl+double click)", false))
      return true;
  } else if (v.hoverHelpFor(v.chrome.bookmarkContextButton, x, y,
                            "If bookmark has non-empty\nfind or path mask, use it. @(bmcontext)",
                            false)) {
    return true;
  }
  const HoverEntry entries[] = {
      {&v.chrome.addScriptCallButton, "Add script call @(bms)", false},
      {&v.chrome.addRemarkButton,
       "Add remark line (CTRL+R)\nUse CTRL+SHIFT+R for empty line @(rem)", false},
      {&v.chrome.findDialogButton,
       config.filterOnCtrlF ? "Find Dialog (CONTROL+SHIFT+F)."
                            : "Optional Find Dialog (CONTROL+F).",
       false},
      {&v.chrome.bookmarkHelpButton,
       config.linuxMode ? "Hold CTRL, RIGHT click on word(s) to bookmark."
                        : "Hold ALT, then click on word(s) to bookmark.",
       false},
      {&v.chrome.copyHelpButton, "CONTROL and LEFT BUTTON selects text to COPY. @(qcopy)", false},
      {&v.chrome.nextButton, "Next search result (F3) @(fnext)", true},
      {&v.chrome.prevButton, "Previous search result (SHIFT+F3) @(fnext)", true},
      {&v.chrome.nextButton2, "Next search result (F3) @(fnext)", true},
      {&v.chrome.prevButton2, "Previous search result (SHIFT+F3) @(fnext)", true},
      {&v.chrome.backButton, "Back to recent text\n(CTRL+Z) @(hist)", true},
      {&v.chrome.forwardButton, "Forward to recent text\n(CTRL+SHIFT+Z) @(hist)", true},
      {&v.chrome.setSelectorButton, "Bookmark set selectors. @(bmultiset)", false},
      {&v.chrome.emptySetsButton,
       config.showSetsWithoutFile ? "Hide bookmark sets without file."
                                  : "Show also bookmark sets without file.",
       false},
      {&v.chrome.bookmarkScrollButton,
       KNConfig::getBool(ConfId::kScrollNoBook)
           ? "Click to show bookmarks\npermanently while scrolling @(btmphide)"
           : "Click to hide bookmarks\nwhile scrolling and editing @(btmphide)",
       false},
      {&v.chrome.searchSettingsButton, "Change search settings", false},
      {&v.chrome.userKeysButton,
       config.userKeys ? "Disable user defined keys @(ukeys)" : "Enable user defined keys @(ukeys)",
       false},
  };
  return firstHoverHelp(v, entries, x, y);
}

// The edit buttons, the statistics, the filter and the file list buttons.
bool hoverEditButtons(View& v, int32_t x, int32_t y) {
  const HoverEntry edits[] = {
      {&v.chrome.saveButton, "Save current file", true},
      {&v.chrome.revertButton, "Revert current file", true},
      {&v.chrome.saveAllButton, "Save all changed files", true},
      {&v.chrome.dropAllButton, "Drop changes in all files", true},
      {&v.chrome.reeditFirstButton, "Reedit first changed file", true},
      {&v.chrome.reeditNextButton, "Reedit next changed file", true},
      {&v.chrome.stopEditButton, "Stop editing", true},
      {&v.chrome.stopShiftButton, "Stop horizontal shift\n(press ENTER key)", true},
      {&v.chrome.stopMonitorButton, "Stop file monitor", true},
  };
  if (firstHoverHelp(v, edits, x, y)) return true;
  if (v.chrome.statsButton.left >= 0 && inside(v.chrome.statsButton, x, y)) {
    if (v.hoverHelpFor(v.chrome.statsButton, x, y, v.statisticsText(true, x, y), true)) return true;
  } else {
    v.hoverHelpFor(v.chrome.statsButton, x, y, "", true);
  }
  const HoverEntry lists[] = {
      {&v.chrome.filterButton, skinIconTooltips[filterButtonIcon(&v)], false},
      {&v.chrome.fileListButton, "List of files (F6) @(lfiles)", true},
      {&v.chrome.fileListButton2, "List of files (F6) @(lfiles)", true},
  };
  return firstHoverHelp(v, lists, x, y);
}

}  // namespace

bool View::pickHoverHelp(int32_t x, int32_t y) {
  if (followBalloon(*this, x, y)) return true;
  if (chrome.hoverBar && chrome.hoverBar->mode != 0) return false;
  if (hoverOpenMenus(*this, x, y)) return true;
  if (hoverTitleButtons(*this, x, y)) return true;
  if (hoverSearchButtons(*this, x, y)) return true;
  if (hoverBookmarkButtons(*this, x, y)) return true;
  return hoverEditButtons(*this, x, y);
}

namespace {

// What a click on one button does; the click is taken.
using ClickStep = void (*)(View& v, int32_t x, int32_t y, bool right);

// A button, or a group of buttons sharing one step, and the step a click on it runs.
struct ClickEntry {
  ClickStep step;
  ButtonRect* buttons[4];  // tried in this order; unused places are null
};

// Runs the step of the first entry whose button the click hits; false when none is hit.
template <size_t n>
bool runFirstHit(View& v, const ClickEntry (&entries)[n], int32_t x, int32_t y, bool right) {
  for (const ClickEntry& entry : entries) {
    for (ButtonRect* button : entry.buttons) {
      if (!button) break;
      if (v.buttonHit(*button, x, y, false)) {
        entry.step(v, x, y, right);
        return true;
      }
    }
  }
  return false;
}

// The reload button: CTRL reloads with large files, right click toggles autoreload, SHIFT
// reloads the file under the mouse, else the changed files are reloaded.
void pressReload(View& v, int32_t, int32_t, bool right) {
  if (inputState.ctrlHeld) {
    logMessage("[blue] reload with large files");
    (void)v.reloadTexts(6, nullptr, nullptr, 0, false);
  } else if (right || KNConfig::getBool(ConfId::kAutoReload)) {
    toggleAutoReload(&v);
  } else if (inputState.shiftHeld) {
    if (!v.textUnderMouse) {
      logMessage("[error] no file selected for reload.");
      logMessage("[note] move the mouse over some text.");
    } else {
      (void)v.reloadTexts(1, v.textUnderMouse->name, v.textUnderMouse, 0, false);
    }
  } else {
    (void)v.reloadTexts(1, nullptr, nullptr, 0, false);
  }
}

// The empty sets button shows or hides bookmark sets without a file.
void pressEmptySets(View& v, int32_t, int32_t, bool) {
  config.showSetsWithoutFile = config.showSetsWithoutFile ? 0 : 1;
  v.repaint(0);
}

// The bookmark scroll button toggles hiding the bookmarks while scrolling.
void pressBookmarkScroll(View& v, int32_t, int32_t, bool) {
  (void)KNConfig::toggle(ConfId::kScrollNoBook);
  if (stacked())
    refreshAllViews(false);
  else
    v.repaint(0);
}

// The stop button asks a running job to stop.
void pressStop(View&, int32_t, int32_t, bool) {
  if (busyKind != 0) engine.stopRequest = 1;
}

// The bookmarks button hides or shows the bookmarks.
void pressBookmarks(View& v, int32_t, int32_t, bool right) { v.toggleTextOverBookmarks(right); }

// The help button; with SHIFT the search help.
void pressHelp(View& v, int32_t, int32_t, bool) {
  if (inputState.shiftHeld)
    v.showHelp("search");
  else
    v.onCommand(CMD_HELP, 0, 0);
}

// The search settings button opens the switch panel; right click grays out excluded text.
void pressSearchSettings(View& v, int32_t, int32_t, bool right) {
  if (!right) {
    if (v.chrome.switchPanel) v.chrome.switchPanel->toggleOpen();
  } else {
    v.markExcluded = v.markExcluded ? 0 : 1;
    v.blueMsg(v.markExcluded ? "graying out excluded files" : "normal color for excluded files",
              false, false);
    v.recompose(0);
  }
  v.repaint(0);
}

// The user keys button switches user defined keys; right click lists the 'on key' commands.
void pressUserKeys(View& v, int32_t, int32_t, bool right) {
  if (!right) {
    config.userKeys = config.userKeys ? 0 : 1;
    v.blueMsg(config.userKeys ? "using user defined keys." : "using default keyboard layout.",
              false, false);
    refreshAllViews(false);
  } else {
    config.listOnKeyCommands();
    v.repaint(0);
  }
}

// The setup button: SHIFT reloads config changes, a left click opens the setup, a right click
// the config file.
void pressOptions(View& v, int32_t, int32_t, bool right) {
  stopAllFileMonitors();
  if (!right && inputState.shiftHeld) {
    bool exists = false;
    if (v.reloadConfigIfChanged(&exists, false) == 0) {
      logMessage("[blue] no config changes to reload.");
      v.repaint(0);
    }
  } else if (!right) {
    v.onCommand(CMD_SETUP, 0, 0);
  } else {
    inputState.rightButtonHeld = false;
    editOrOfferConfigFile(&v);
  }
}

// The message icon: right click copies the log, CTRL toggles trace mode, else the event log
// display is shown, pinned or hidden.
void pressEventLog(View& v, int32_t, int32_t, bool right) {
  if (right) {
    bool recent = hasMessageLogSnapshot();
    if (!recent) snapshotMessageLog();
    char* snapshot = takeMessageLogSnapshot();
    if (snapshot) (void)clip.setText(snapshot, 0);
    std::free(snapshot);
    v.blueMsg(recent ? "recent log snapshot copied to clip." : "log copied to clipboard.", true,
              false);
    v.recompose(0);
    v.repaint(0);
    return;
  }
  if (inputState.ctrlHeld) {
    engine.traceMode = !engine.traceMode;
    // In trace mode the engine's trace texts go to the message log line by line.
    engine.traceCallback = engine.traceMode ? logLineCallback : nullptr;
    if (engine.traceMode) (v.store ? v.store : &textStore)->refreshHook();
    v.msg(engine.traceMode ? "Trace mode on" : "Trace mode off", true, false);
    return;
  }
  if (eventLogDisplay.mode == 2 && inputState.shiftHeld) {
    eventLogDisplay.shown = !eventLogDisplay.shown;
  } else if (eventLogDisplay.mode == 2) {
    eventLogDisplay.mode = 0;
    eventLogDisplay.shown = false;
  } else {
    eventLogDisplay.mode = 2;
    eventLogDisplay.shown = true;
  }
  v.messageLine[0] = 0;
  v.recompose(0);
  v.repaint(0);
}

// The file loading filter buttons open the loading setup.
void pressLoadFilter(View& v, int32_t, int32_t, bool) {
  v.openLoadingSetup();
  v.repaint(0);
}

// The clipboard buttons load the clipboard; right click opens the clip dialog when enabled.
void pressClip(View& v, int32_t, int32_t, bool right) {
  if (!right) {
    if (inputState.shiftHeld && inputState.ctrlHeld)
      (void)v.loadClipboard(2, 0);
    else if (inputState.shiftHeld || inputState.ctrlHeld)
      (void)v.loadClipboard(1, 0);
    else
      (void)v.loadClipboard(0, 0);
    inputState.clipChangeGuard = false;
  } else if (KNConfig::getBool(ConfId::kEnableClipAutomation)) {
    (void)v.openClipDialog();
  } else {
    (void)v.loadClipboard(1, 0);
  }
}

// The assist button toggles assistance mode, which scrolls all views.
void pressAssist(View& v, int32_t, int32_t, bool right) {
  bool now = KNConfig::toggle(ConfId::kAssist) != 0;
  if (now && !KNConfig::getBool(ConfId::kScrollAll)) (void)KNConfig::setInt(ConfId::kScrollAll, 1);
  if (!now && !right) (void)KNConfig::setInt(ConfId::kScrollAll, 0);
  (void)masterFrame.updateMenuState();
  v.refresh(0);
}

// The tabs button.
void pressTabs(View& v, int32_t, int32_t, bool) { v.toggleTabHighlight(); }

// The result line button.
void pressResultLine(View& v, int32_t, int32_t, bool) { v.switchFilterMode(); }

// The focus button.
void pressFocus(View& v, int32_t, int32_t, bool) { v.cycleResultFocus(); }

// The find dialog button logs how to search without it and opens it.
void pressFindDialog(View& v, int32_t, int32_t, bool) {
  static const char* const lines[] = {"! ",
                                      "!To search for a word:",
                                      "!click on it. or type it.",
                                      "! ",
                                      "!To search a phrase:",
                                      "!press and hold the SHIFT key,",
                                      "!then click on words in the same line."};
  for (const char* line : lines) logMessage("%s", line);
  v.repaint(0);
  v.openFindDialog(0);
}

// The copy help button logs how to copy.
void pressCopyHelp(View& v, int32_t, int32_t, bool) {
  static const char* const lines[] = {" ", "!To copy to clipboard:",
                                      "!press and hold the CONTROL key,",
                                      "!then click on words or lines."};
  for (const char* line : lines) logMessage("%s", line);
  v.repaint(0);
}

// The bookmark help button logs the bookmark path and how to create a bookmark.
void pressBookmarkHelp(View& v, int32_t, int32_t, bool) {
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
  v.repaint(0);
}

}  // namespace

int View::onButtonMouse(int32_t x, int32_t y, bool right) {
  // In the order the buttons are tried.
  const ClickEntry entries[] = {
      {pressReload, {&chrome.reloadButton}},
      {pressEmptySets, {&chrome.emptySetsButton}},
      {pressBookmarkScroll, {&chrome.bookmarkScrollButton}},
      {pressStop, {&chrome.stopButton}},
      {pressBookmarks, {&chrome.bookmarksButton}},
      {pressHelp, {&chrome.helpButton}},
      {pressSearchSettings, {&chrome.searchSettingsButton}},
      {pressUserKeys, {&chrome.userKeysButton}},
      {pressOptions, {&chrome.optionsButton}},
      {pressEventLog, {&chrome.eventLogButton}},
      {pressLoadFilter, {&chrome.loadFilterButton, &chrome.loadSettingsButton}},
      {pressClip, {&chrome.clipButton, &chrome.clipButton2}},
      {pressAssist, {&chrome.assistButton}},
      {pressTabs, {&chrome.tabsButton}},
      {pressResultLine, {&chrome.resultLineButton}},
      {pressFocus, {&chrome.focusButton}},
      {pressFindDialog, {&chrome.findDialogButton}},
      {pressCopyHelp, {&chrome.copyHelpButton}},
      {pressBookmarkHelp, {&chrome.bookmarkHelpButton}},
  };
  return runFirstHit(*this, entries, x, y, right) ? kButtonHandled : 0;
}

namespace {

// Left or right click on the case button: the search switches.
void caseButtonClick(View* view, bool right) {
  if (inputState.ctrlHeld || inputState.shiftHeld) {
    if (inputState.ctrlHeld) {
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
    if (onFilterButton && view->chrome.balloon) {
      view->chrome.balloon->show(view->autoFilter
                                     ? "!every search will now\nbe filtered immediately."
                                     : "!automatic result lists\nare now disabled.",
                                 x - 30, y + 10);
      view->chrome.balloon->lifetimeMs = 5000;
    }
    view->repaint(0);
    return;
  }
  if (inputState.ctrlHeld) {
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
  if (inputState.ctrlHeld) {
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

// A click that an open load menu or clip url menu, or the switch panel, takes; 1 when taken.
int clickOpenMenus(View& v, int32_t x, int32_t y) {
  if (v.chrome.loadMenu && v.chrome.loadMenu->visible) {
    int entry = v.chrome.loadMenu->hitTest(x, y, true);
    if (entry > 0) {
      v.repaint(0);
      switch (entry) {
        case 1: (void)v.loadDialog(0, nullptr); break;
        case 2: (void)v.loadDialog(8, nullptr); break;
        case 3: (void)v.loadDialog(2, nullptr); break;
        case 4: (void)v.loadClipboard(0, 0); break;
        case 5: (void)v.loadClipboardFileList(false); break;
        case 6: (void)v.loadDialog(1, nullptr); break;
        case 7: (void)v.loadDialog(9, nullptr); break;
        case 8: (void)v.loadDialog(3, nullptr); break;
        case 9: (void)v.loadClipboard(1, 0); break;
        case 10: (void)v.loadClipboardFileList(true); break;
        default:
          v.openLoadingSetup();
          v.repaint(0);
          break;
      }
      return 1;
    }
  }
  if (v.chrome.clipUrlMenu && v.chrome.clipUrlMenu->visible) {
    int entry = v.chrome.clipUrlMenu->hitTest(x, y, true);
    if (entry > 0) {
      v.repaint(0);
      if (entry == 1) return v.loadClipboardFileList(false), 1;
      if (entry == 2) return v.loadClipboardFileList(true), 1;
      if (entry == 4) config.clip.fileNameMonitoring = 0;
    }
  }
  if (v.chrome.switchPanel && v.chrome.switchPanel->onClick(x, y) != 0) {
    v.repaint(0);
    return 1;
  }
  return 0;
}

// A button that only runs one command of the dispatcher.
template <int command>
void runCommand(View& v, int32_t, int32_t, bool) {
  v.onCommand(command, 0, 0);
}

// The cycle button rotates the views.
void clickCycle(View& v, int32_t, int32_t, bool right) { v.rotateViews(right ? 1 : -1); }

// The frame mode button: SHIFT toggles gaps, right click the overscan mode, else the frame mode.
void clickFrameMode(View& v, int32_t, int32_t, bool right) {
  if (inputState.shiftHeld) {
    bool before = KNConfig::getBool(ConfId::kUseGaps);
    (void)KNConfig::toggle(ConfId::kUseGaps);
    bool now = KNConfig::getBool(ConfId::kUseGaps);
    if (masterFrame.isMaster())
      v.blueMsg(now ? "gaps require isolated frame mode" : "gaps disabled", true, false);
    if (before != now) (void)masterFrame.placeViews(true);
  } else if (right) {
    if (!masterFrame.isMaster() && startSwitches.isolatedWindows)
      masterFrame.switchFrameMode(false);
    masterFrame.switchFrameMode(true);
  } else {
    masterFrame.switchFrameMode(false);
  }
}

// The tiling button switches between horizontal and vertical tiling.
void clickTiling(View&, int32_t, int32_t, bool) { masterFrame.toggleLayout(); }

// The fullscreen button.
void clickFullscreen(View& v, int32_t, int32_t, bool) { v.toggleSolo(false); }

// The minimize button minimizes all windows.
void clickMinimize(View& v, int32_t, int32_t, bool) { v.toggleMinimizeAll(); }

// The close button closes the view, or the program with its last view.
void clickClose(View& v, int32_t, int32_t, bool) { (void)v.closeOrExit(false); }

// The stop monitor button.
void clickStopMonitor(View& v, int32_t, int32_t, bool) {
  v.onCommand(CMD_STOP_MONITOR, 0, 0);
  v.repaint(0);
}

// Save or revert of the current file; SHIFT then reedits the next changed file, CTRL does the
// same to all changed files.
void clickSaveOrRevert(View& v, int32_t x, int32_t y, bool) {
  bool save = inside(v.chrome.saveButton, x, y);
  v.onCommand(save ? CMD_END_EDIT : CMD_REVERT_EDIT, 0, 0);
  int edited = v.store ? v.store->countEdited() : 0;
  if (inputState.shiftHeld && edited > 0)
    v.onCommand(CMD_EDIT_NEXT_CHANGED, 0, 0);
  else if (inputState.ctrlHeld && edited > 0)
    v.onCommand(save ? CMD_SAVE_ALL_END_EDIT : CMD_DISCARD_ALL_END_EDIT, 0, 0);
}

// The stop edit button commits the edit.
void clickStopEdit(View& v, int32_t, int32_t, bool) {
  (void)v.commitEdit(0);  // a failure is reported and keeps the editor
}

// CTRL and a click on the network-text button: a time marker line behind the network text.
void addNetTextMarker(View& v) {
  // A marker line with the local time, in colour 1, behind the network text; the view shows
  // the newest line without arming the follow timer.
  char marker[240];
  std::snprintf(marker, sizeof marker, "======= %s =======\n",
                timeAsText(static_cast<int64_t>(std::time(nullptr)), 0, false));
  std::string colours(std::strlen(marker) - 1, '1');
  if (netTextReceiver.addLines(marker, colours.c_str(), nullptr) != 0) return;
  (void)v.jumpToNetlog(v.netTextBlock(), true);
}

// The network text button: follow, clear, marker or jump/pause.
void clickNetText(View& v, int32_t, int32_t, bool right) {
  if (right)
    v.onCommand(CMD_NET_TOGGLE_FOLLOW, 0, 0);
  else if (inputState.shiftHeld) {
    v.onCommand(CMD_NET_CLEAR, 0, 0);
    (void)v.jumpToNetlog(v.netTextBlock(), true);
  } else if (inputState.ctrlHeld)
    addNetTextMarker(v);
  else
    v.onCommand(CMD_NET_JUMP_OR_PAUSE, 0, 0);
}

// The stop shift button ends the horizontal shift.
void clickStopShift(View& v, int32_t, int32_t, bool) {
  v.state.horizontalOffset = 0;
  v.refresh(0);
}

// The postponed reload button reloads through the autoreload filter.
void clickPostponedReload(View& v, int32_t, int32_t, bool) {
  v.reloadSkipped = 0;
  logMessage("[blue] reload using autoreload filter");
  (void)v.reloadTexts(2, nullptr, nullptr, 0, false);
}

// The large reload button reloads the skipped large files too.
void clickLargeReload(View& v, int32_t, int32_t, bool) {
  v.skippedReloads = 0;
  v.skippedReloadMb = 0;
  logMessage("[blue] reload with large files");
  (void)v.reloadTexts(6, nullptr, nullptr, 0, false);
}

// The open button: CTRL loads the clipboard's file list, a left click toggles the load menu.
void clickOpen(View& v, int32_t, int32_t, bool right) {
  if (inputState.ctrlHeld)
    (void)v.loadClipboardFileList(false);
  else if (!right && v.chrome.loadMenu) {
    v.chrome.loadMenu->visible = !v.chrome.loadMenu->visible;
    v.repaint(0);
  } else
    (void)v.loadDialog(0, nullptr);
}

// The second open button opens the load dialog.
void clickOpen2(View& v, int32_t, int32_t, bool) { (void)v.loadDialog(0, nullptr); }

// The office button toggles loading of office files; plain text stays on when office goes off.
void clickOffice(View& v, int32_t, int32_t, bool) {
  bool office = KNConfig::toggle(ConfId::kLoadOffice) != 0;
  setArchiveLevel(office ? 1 : 0);
  if (!office && !KNConfig::getBool(ConfId::kLoadPlainText)) {
    (void)KNConfig::setInt(ConfId::kLoadPlainText, 1);
    setOfficeOnly(0);
  }
  v.repaint(0);
}

// The plain text button toggles loading of plain text files, while office files load.
void clickPlainText(View& v, int32_t, int32_t, bool) {
  if (KNConfig::getBool(ConfId::kLoadPlainText) && !KNConfig::getBool(ConfId::kLoadOffice)) {
    v.msg("Plain text can be disabled only with office file loading.", true, false);
  } else {
    bool plain = KNConfig::toggle(ConfId::kLoadPlainText) != 0;
    setOfficeOnly(plain ? 0 : 1);
  }
  v.repaint(0);
}

// The next result buttons.
void clickNext(View& v, int32_t, int32_t, bool) { v.nextResult(); }

// The previous result buttons.
void clickPrevious(View& v, int32_t, int32_t, bool) { v.previousResult(); }

// The back button: CTRL clears the history, else one step back.
void clickBack(View& v, int32_t, int32_t, bool) {
  if (inputState.ctrlHeld) {
    v.closeFilter(false);
    v.recompose(0);
    v.onCommand(CMD_CLEAR_HISTORY, 0, 0);
  } else {
    (void)undoUse(&v, false);
  }
}

// The forward button.
void clickForward(View& v, int32_t, int32_t, bool) { (void)v.stepForward(false); }

// The case button.
void clickCase(View& v, int32_t, int32_t, bool right) { caseButtonClick(&v, right); }

// The search operators button.
void clickOperators(View& v, int32_t, int32_t, bool) { v.toggleOperators(); }

// The word sequence button.
void clickSequence(View& v, int32_t, int32_t, bool) { v.toggleWordSequence(); }

// The clear find button empties the find mask.
void clickClearFind(View& v, int32_t, int32_t, bool) { v.setFindMask("", false); }

// The clear path and everywhere buttons empty the path mask.
void clickClearPath(View& v, int32_t, int32_t, bool) { v.setPathMask("", false); }

// The set path button selects the current file.
void clickSetPath(View& v, int32_t, int32_t, bool) { v.selectCurrentFile(inputState.shiftHeld); }

// The path up buttons step the path mask one directory up.
void clickPathUp(View& v, int32_t, int32_t, bool) { v.pathMaskUp(); }

// The narrow button selects the file under the click.
void clickNarrow(View& v, int32_t x, int32_t y, bool) { v.selectFileAt(x, y); }

// The auto reset button cycles the find mask's auto reset.
void clickAutoReset(View& v, int32_t, int32_t, bool right) { v.cycleFindMaskAutoReset(right); }

// The filter buttons.
void clickFilter(View& v, int32_t x, int32_t y, bool right) {
  filterClick(&v, right, inside(v.chrome.filterButton, x, y), x, y);
}

// The file list buttons.
void clickFileList(View& v, int32_t, int32_t, bool) { v.toggleFileList(); }

// The file top button goes to the top of the (previous) file.
void clickFileTop(View& v, int32_t, int32_t, bool) {
  v.toPreviousFile();
  v.refresh(0);
}

// The file end button goes to the file's end, once there to the next file.
void clickFileEnd(View& v, int32_t, int32_t, bool) {
  if (v.chrome.fileEndMarked)
    v.toNextFile();
  else
    v.toFileEnd();
  v.chrome.fileEndMarked = 1;
  v.refresh(0);
}

// The statistics button shows the clipboard summary.
void clickStats(View& v, int32_t, int32_t, bool) { v.clipboardSummary(); }

// A click on the info box closes it; on its last line the help of its topic opens.
void clickInfoBox(View& v, int32_t, int32_t y, bool) {
  // The topic is copied: closing the box clears it.
  char topic[sizeof v.chrome.infoBox.topic];
  topic[0] = 0;
  if (v.chrome.infoBox.topic[0] && y >= v.chrome.infoRect.bottom - 30)
    copyString(topic, v.chrome.infoBox.topic, sizeof topic);
  v.setHoverInfo(nullptr, 0);
  if (topic[0]) v.showHelp(topic);
}

// The line end button switches the edited file's line ends.
void clickLineEnd(View& v, int32_t, int32_t, bool) {
  if (v.isEditing()) v.editSession.active()->toggleLineEnds();
  v.refresh(0);
}

// The hotkey and action buttons: edit hotkeys, add a hotkey, import 'on key', add an action.
void clickHotkeys(View& v, int32_t x, int32_t y, bool) {
  if (inside(v.chrome.editHotkeysButton, x, y))
    v.toggleScriptDialog();
  else if (inside(v.chrome.addHotkeyButton, x, y))
    (void)v.addEmptyControl();
  else if (inside(v.chrome.importOnKeyButton, x, y))
    v.importOnKeyStatements();
  else
    (void)v.addControl(false, false);
}

// The add scope button makes a scope button from a non-blank path mask not used yet.
void clickAddScope(View& v, int32_t, int32_t, bool) {
  if (!v.state.pathMask[0] || std::strspn(v.state.pathMask, " ") == std::strlen(v.state.pathMask))
    v.msg("type something into path first", true, false);
  else if (!v.scopeButtonExists(v.state.pathMask))
    (void)v.addControl(false, true);
}

// The add script call button.
void clickAddScriptCall(View& v, int32_t, int32_t, bool) { (void)v.addControl(true, false); }

// The add remark button adds a remark, with SHIFT an empty line.
void clickAddRemark(View& v, int32_t, int32_t, bool) {
  v.onCommand(inputState.shiftHeld ? CMD_SPACER_LINE : CMD_REMARK_LINE, 0, 0);
}

}  // namespace

int View::onButtonClick(int32_t x, int32_t y, bool right) {
  if (clickOpenMenus(*this, x, y)) return 1;
  // In the order the buttons are tried.
  const ClickEntry entries[] = {
      {clickCycle, {&chrome.cycleButton}},
      {clickFrameMode, {&chrome.frameModeButton}},
      {runCommand<CMD_CLONE_VIEW>, {&chrome.newViewButton}},
      {clickTiling, {&chrome.tilingButton}},
      {clickFullscreen, {&chrome.fullscreenButton}},
      {clickMinimize, {&chrome.minimizeButton}},
      {clickClose, {&chrome.closeButton}},
      {runCommand<CMD_SAVE_ALL_END_EDIT>, {&chrome.saveAllButton}},
      {runCommand<CMD_DISCARD_ALL_END_EDIT>, {&chrome.dropAllButton}},
      {runCommand<CMD_EDIT_FIRST_CHANGED>, {&chrome.reeditFirstButton}},
      {runCommand<CMD_EDIT_NEXT_CHANGED>, {&chrome.reeditNextButton}},
      {clickStopMonitor, {&chrome.stopMonitorButton}},
      {clickSaveOrRevert, {&chrome.saveButton, &chrome.revertButton}},
      {clickStopEdit, {&chrome.stopEditButton}},
      {clickNetText, {&chrome.netTextButton}},
      {clickStopShift, {&chrome.stopShiftButton}},
      {clickPostponedReload, {&chrome.postponedReloadButton}},
      {clickLargeReload, {&chrome.largeReloadButton}},
      {clickOpen, {&chrome.openButton}},
      {clickOpen2, {&chrome.openButton2}},
      {clickOffice, {&chrome.officeButton}},
      {clickPlainText, {&chrome.plainTextButton}},
      {clickNext, {&chrome.nextButton, &chrome.nextButton2}},
      {clickPrevious, {&chrome.prevButton, &chrome.prevButton2}},
      {clickBack, {&chrome.backButton}},
      {clickForward, {&chrome.forwardButton}},
      {clickCase, {&chrome.caseButton}},
      {clickOperators, {&chrome.operatorsButton}},
      {clickSequence, {&chrome.sequenceButton}},
      {clickClearFind, {&chrome.clearFindButton}},
      {clickClearPath, {&chrome.clearPathButton, &chrome.everywhereButton}},
      {clickSetPath, {&chrome.setPathButton}},
      {clickPathUp, {&chrome.pathUpButton, &chrome.upButton}},
      {clickNarrow, {&chrome.narrowButton}},
      {clickAutoReset, {&chrome.autoResetButton}},
      {clickFilter, {&chrome.filterToggleButton, &chrome.filterButton}},
      {clickFileList, {&chrome.fileListButton2, &chrome.fileListButton}},
      {clickFileTop, {&chrome.fileTopButton}},
      {clickFileEnd, {&chrome.fileEndButton}},
      {clickStats, {&chrome.statsButton}},
      {clickInfoBox, {&chrome.infoRect}},
      {clickLineEnd, {&chrome.lineEndButton}},
      {clickHotkeys,
       {&chrome.editHotkeysButton, &chrome.addHotkeyButton, &chrome.importOnKeyButton,
        &chrome.addActionButton}},
      {clickAddScope, {&chrome.addScopeButton}},
      {clickAddScriptCall, {&chrome.addScriptCallButton}},
      {clickAddRemark, {&chrome.addRemarkButton}},
  };
  if (runFirstHit(*this, entries, x, y, right)) return 1;
  for (int i = 0; i < 50; ++i) {
    if (buttonHit(chrome.controlButtons[i], x, y, false)) {
      runOrEditControl(this, i);
      return 0;  // the click counts as not taken: the mouse handling goes on
    }
  }
  return 0;
}

bool ViewChrome::isOnBarButton(int32_t x, int32_t y) const {
  const ButtonRect* const group[] = {
      &saveButton,        &revertButton,      &saveAllButton,     &dropAllButton,
      &reeditFirstButton, &reeditNextButton,  &stopEditButton,    &stopShiftButton,
      &stopMonitorButton, &netTextButton,     &filterButton,      &prevButton,
      &nextButton,        &backButton,        &forwardButton,     &fileListButton,
      &narrowButton,      &upButton,          &everywhereButton,  &fileTopButton,
      &fileEndButton,     &editHotkeysButton, &addHotkeyButton,   &importOnKeyButton,
      &addActionButton,   &addScopeButton,    &panelRects[0],     &panelRects[1]};
  for (const ButtonRect* button : group)
    if (inside(*button, x, y)) return true;
  for (int i = 0; i < 50; ++i)
    if (inside(controlButtons[i], x, y)) return true;
  return false;
}

bool ViewChrome::isOnPanelButton(int32_t x, int32_t y) const {
  const ButtonRect* const group[] = {
      &operatorsButton, &sequenceButton,     &searchSettingsButton, &caseButton,
      &autoResetButton, &tabsButton,         &copyHelpButton,       &resultLineButton,
      &userKeysButton,  &setPathButton,      &findDialogButton,     &bookmarkHelpButton,
      &focusButton,     &statsButton,        &nextButton2,          &prevButton2,
      &filterToggleButton, &fileListButton2};
  for (const ButtonRect* button : group)
    if (inside(*button, x, y)) return true;
  return false;
}

void ViewChrome::showAssistText(const char* text, int32_t x, int32_t y) {
  if (!balloon) return;
  if (!text) {
    balloon->clear();
    return;
  }
  balloon->show(text[0] == '!' ? text + 1 : text, x, y);
}

void ViewChrome::setInfoBox(const char* text, int kind, int64_t now) {
  if (!text) {
    infoBox = InfoBox{};
    infoRect.hide();
    return;
  }
  copyString(infoBox.text, text, kInfoTextChars);
  infoBox.setAt = now;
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
}

bool View::isOnBarButton(int32_t x, int32_t y) { return chrome.isOnBarButton(x, y); }

bool View::isOnPanelButton(int32_t x, int32_t y) { return chrome.isOnPanelButton(x, y); }

void View::setAssistText(const char* text) { chrome.showAssistText(text, mouseX, mouseY); }

void View::setHoverInfo(const char* text, int kind) {
  chrome.setInfoBox(text, kind, platformSeams.now());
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

const char* expandCodeText(const char* text) {
  if (!text || std::strncmp(text, ":code:", 6) != 0) return text;
  static char expanded[190];
  codePageNote(text + 6, expanded, sizeof expanded);
  return expanded;
}

