// controls/ViewChrome.h - a view's controls: the hit rectangles of its buttons as painting
// placed them, the info box, and the popup menus, switch panel, hover bar and balloon it has
// open; the chrome paints them, tests the mouse against them and writes them to the test
// screen.
#pragma once

#include <cstdint>
#include <cstdio>

#include "view/ButtonRect.h"

// The load menu type takes the name that windows.h gives to its resource loader; that loader
// is called as LoadMenuA.
#ifdef LoadMenu
#undef LoadMenu
#endif

class View;         // the view the chrome belongs to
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

  // Painting, at the steps of the view's paint pass; each places the rectangles of what it
  // draws. The top button bar and the option bar with the file and filter icons
  // (controls/src/ChromeBars.cpp).
  void paintButtonBars(View& view, HDC dc, int width);
  // The icons of the header band with "assist": history, filter, result stepping, file list.
  void paintHeaderIcons(View& view, HDC dc, bool findActive, int iconHeight, int gap);
  // The message icon's place beside the newest log lines, and the icon itself (a snapshot,
  // the event log shown, or plain), drawn after the text rows when it was placed.
  void placeEventLogButton(int x, int y);
  void paintEventLogIcon(HDC dc);
  // The line-end marker behind the edited header's name; it counts among the bar buttons.
  void paintLineEndButton(HDC dc, int x, int y);
  // The stop-shift picture over a screen left empty by the horizontal shift.
  void paintStopShiftButton(HDC dc, int x, int y);
  // The intro panel of a wide view over the intro text: open picture and three load boxes.
  void paintIntroPanel(HDC dc, int width, int height);
  // The side bar icons, the edit buttons and the file monitor button; the side bar keeps left
  // of a long bookmark list when the panel drew rows.
  void paintSideBar(View& view, HDC dc, int width);
  // The hotkey editor button, the action and scope adders and the user-control buttons, beside
  // the file-list icon of the option bar; drawn after the text rows
  // (controls/src/ChromeOverlayPaint.cpp).
  void paintUserControls(View& view, HDC dc, int width);
  // The info box of the button bar.
  void paintInfoBox(View& view, HDC dc, int width);
  // Load menu, clip URL menu, switch panel, hover bar and balloon, in this order, over all else.
  void paintOverlays(View& view, HDC dc, int width, int height);
  // The stop button while a text operation has run more than 500 ms and no stop is requested.
  void paintStopButton(View& view, HDC dc, int width, int height, int64_t now);

  // The mouse over the overlays (controls/src/ChromeOverlays.cpp).
  // A mouse move: the load menu and the switch panel close when the mouse left them (then the
  // view is recomposed and repainted unless hover help took the move); true while one of them
  // was open: the move ends there.
  bool closeOverlaysIfLeft(View& view, int32_t x, int32_t y);
  // A mouse move: off the end-of-file button its alternation starts over; an open hover bar
  // follows the mouse.
  void followMouse(View& view, int32_t x, int32_t y);
  // A press while the switch panel or the load menu is open: the switch panel closes when the
  // press lies outside it (repainted); true when one of them was open and takes the press.
  bool pressOnOpenPopups(View& view, int32_t x, int32_t y);
  // A left press the overlays take: the switch panel (closing when the press is outside it),
  // an open load menu, an entry of the clip URL menu, the hover bar (a press beside its
  // buttons closes it, resets the selection and refreshes) and the info box.
  bool leftPressOnOverlays(View& view, int32_t x, int32_t y);
  // The balloon is shown over the point.
  bool balloonHit(int32_t x, int32_t y) const;
  // A left release on the balloon opens its help topic (when it has one) and clears it; false
  // when the point is not on it.
  bool leftReleaseOnBalloon(View& view, int32_t x, int32_t y);
  bool hoverBarOpen() const;           // the hover bar is open (mode not 0)
  bool hoverBarOpenNotKept() const;    // open, and not held open by the press that opened it
  bool onHoverBarButton(int32_t x, int32_t y);  // the open hover bar has a button there
  // Opens the hover bar at the point (HoverBar::open); false when the view has none.
  bool openHoverBar(int32_t x, int32_t y, int32_t secondY, bool keep, int32_t flags);
  // The hover bar's code (HoverBar::code, as the bar last stood); -1 while the view has none.
  int32_t hoverBarCode() const;
  // The open hover bar follows the mouse (HoverBar::onMouseMove); nothing while it is closed.
  void hoverBarFollows(int32_t x, int32_t y);
  void clearBalloon();  // the balloon goes (Balloon::clear)
  // Offers the clipboard's names in the clip URL menu ("open %ld clip URLs", "append %ld clip
  // URLs") and shows it; false while the view has no such menu.
  bool offerClipUrls(long count);
  // The info box holds a text, and the help topic of its last line ("" none).
  bool infoBoxShown() const { return infoBox.text[0] != 0; }
  const char* infoBoxTopic() const { return infoBox.topic; }
  // A release that was no click lets go of a held hover bar.
  void releaseHeldHoverBar();
  // A click on the open hover bar: a held bar only lets go when the click is beside its
  // buttons; else the button hit runs, and the bar closes unless the button keeps it; repaints.
  void clickHoverBar(View& view, int32_t x, int32_t y);
  // The point lies on a placed button of the bar group (edit, side and stepping buttons, the
  // user controls and the two panel rectangles), or of the panel group beside the status lines.
  bool isOnBarButton(int32_t x, int32_t y) const;
  bool isOnPanelButton(int32_t x, int32_t y) const;
  // The text (a leading '!' dropped) in the balloon at the point; none clears the balloon.
  void showAssistText(const char* text, int32_t x, int32_t y);
  // The info box takes the text (at most 789 characters) of the kind, set at the tick; a
  // "\n@(topic)" line becomes its help topic with "[more]" in its place; none clears the box.
  void setInfoBox(const char* text, int kind, int64_t now);
  // The last placed user-control button, or none.
  const ButtonRect* lastControlButton() const;

  // The test screen file (controls/src/ChromeTestScreen.cpp): every placed button with its
  // sprite (the view's scrollbar thumb among them), the user controls with their labels, and
  // the caption of the edit buttons; then which overlays are open and what they show.
  void writeTestScreenButtons(FILE* file, View& view);
  void writeTestScreenOverlays(FILE* file) const;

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
  // Test screens written while each user-control button showed its "ran" sprite: it stands
  // for half a second only, which a reader polling the file on a busy machine can miss.
  int32_t ranScreens[kControlButtons] = {};

private:
  void paintOptionBar(View* view, HDC dc, int width);

  // The operator place of the option bar, reserved in every view from the first mask with
  // operators on.
  static bool operatorPlaceReserved;
};
