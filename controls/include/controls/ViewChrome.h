// controls/ViewChrome.h - what a view keeps of its controls: the hit rectangles of its buttons as
// painting placed them, the info box, and the popup menus, switch panel, hover bar and balloon
// it has open.
#pragma once

#include <cstdint>

#include "view/ButtonRect.h"

// The load menu type takes the name that windows.h gives to its resource loader; that loader
// is called as LoadMenuA.
#ifdef LoadMenu
#undef LoadMenu
#endif

struct LoadMenu;    // popup of the open button
struct ClipUrlMenu; // popup offered for clipboard file names and URLs
struct SwitchPanel; // panel of the search switches
struct HoverBar;    // assistance popup around the mouse
struct Balloon;     // tooltip balloon

struct ViewChrome {
  static constexpr int kSingleButtons = 100;
  static constexpr int kControlButtons = 55;

  // The info box of the button bar.
  struct InfoBox {
    char text[791] = {};
    char topic[51] = {};
    int64_t setAt = 0;
    int32_t kind = 0;              // 0 a help text, 2 the statistics of the last copy
  };

  // Hides every button rectangle: they are placed again by the next paint.
  void hideButtons();

  // Panel rectangles of the button handling.
  ButtonRect panelRects[3];
  int32_t buttonBarLeft = 0;        // geometry of the last paint
  int32_t optionBarLeft = 0;

  // Hit rectangles of the single buttons, then of the user controls.
  ButtonRect closeButton, stopButton, minimizeButton, fullscreenButton, tilingButton,
      frameModeButton, cycleButton, newViewButton, caseButton, bookmarksButton, eventLogButton,
      openButton, openButton2, officeButton, loadSettingsButton, plainTextButton,
      loadFilterButton, clipButton, clipButton2, assistButton, sequenceButton, operatorsButton,
      filterButton, filterToggleButton, fileListButton, fileListButton2, narrowButton, upButton,
      everywhereButton, fileEndButton, fileTopButton, resultLineButton, tabsButton,
      reloadButton, postponedReloadButton, largeReloadButton, setPathButton, clearFindButton,
      clearPathButton, pathUpButton, focusButton, helpButton, findDialogButton,
      bookmarkHelpButton, copyHelpButton, optionsButton, emptySetsButton, bookmarkScrollButton,
      setSelectorButton, searchSettingsButton, userKeysButton, statsButton, nextButton,
      prevButton, prevButton2, nextButton2, backButton, forwardButton, autoResetButton,
      bookmarkContextButton, scriptCallButton, addScriptCallButton, addRemarkButton, saveButton,
      revertButton, saveAllButton, dropAllButton, reeditFirstButton, reeditNextButton,
      stopEditButton, stopShiftButton, stopMonitorButton, netTextButton, editHotkeysButton,
      addHotkeyButton, importOnKeyButton, addActionButton, addScopeButton, lineEndButton;
  ButtonRect spareButtons[kSingleButtons - 81];
  ButtonRect controlButtons[kControlButtons]; // the first 50 are used
  ButtonRect infoRect;
  InfoBox infoBox;
  uint8_t fileEndMarked = 0;        // the end-of-file button was clicked; the next goes on
                                    // to the next file (cleared when the mouse leaves it)

  // Overlays, created on first use and owned by the view.
  LoadMenu* loadMenu = nullptr;
  ClipUrlMenu* clipUrlMenu = nullptr;
  SwitchPanel* switchPanel = nullptr;
  HoverBar* hoverBar = nullptr;
  Balloon* balloon = nullptr;
};
