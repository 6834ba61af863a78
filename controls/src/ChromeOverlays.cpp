// controls/ChromeOverlays.cpp - creating, closing and freeing the popups of a view, and what
// the chrome's overlays do with the mouse.
#include "controls/ChromeOverlays.h"

#include <cstdio>

#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/DrawCache.h"
#include "view/View.h"

// The view owns what is created here until freeOverlays deletes it; a second call without that in
// between would lose the first set. The switch panel and the hover bar are given their view here,
// before they can be opened.
void createOverlays(View* view) {
  view->chrome.loadMenu = new LoadMenu();
  view->chrome.clipUrlMenu = new ClipUrlMenu();
  view->chrome.switchPanel = new SwitchPanel();
  view->chrome.switchPanel->init(view);
  view->chrome.hoverBar = new HoverBar();
  view->chrome.hoverBar->setOwner(view);
  view->chrome.balloon = new Balloon();
  // With the display cache off, view->drawCache keeps its value, and freeOverlays deletes that
  // later, so it has to be null beforehand.
  if (drawCacheState.displayCacheEnabled) view->drawCache = new DrawCache(view);
}

void closeOverlays(View* view) {
  if (view->chrome.loadMenu) view->chrome.loadMenu->visible = false;
  if (view->chrome.clipUrlMenu) view->chrome.clipUrlMenu->visible = false;
  // toggleOpen would open a closed panel, hence the test for open.
  if (view->chrome.switchPanel && view->chrome.switchPanel->open)
    view->chrome.switchPanel->toggleOpen();
  if (view->chrome.hoverBar) view->chrome.hoverBar->close();
  if (view->chrome.balloon) view->chrome.balloon->clear();
}

// delete accepts null and the pointers are cleared, so a second call does nothing and the null
// tests in the methods below hold afterwards.
void freeOverlays(View* view) {
  delete view->chrome.loadMenu;
  delete view->chrome.clipUrlMenu;
  delete view->chrome.switchPanel;
  delete view->chrome.hoverBar;
  delete view->chrome.balloon;
  delete view->drawCache;
  view->drawCache = nullptr;
  view->chrome.loadMenu = nullptr;
  view->chrome.clipUrlMenu = nullptr;
  view->chrome.switchPanel = nullptr;
  view->chrome.hoverBar = nullptr;
  view->chrome.balloon = nullptr;
}

// Tells whether a popup took the mouse move: true also when this very move closed it, false when
// neither the load menu nor the switch panel is open on a button that has a place.
bool ViewChrome::closeOverlaysIfLeft(View& view, int32_t x, int32_t y) {
  bool closed = false, open = false;
  if (loadMenu && loadMenu->visible && openButton.left >= 0) {
    open = true;
    closed = loadMenu->closeIfLeft(x, y, openButton.top) || closed;
  }
  if (switchPanel && switchPanel->open && searchSettingsButton.left >= 0) {
    open = true;
    // The call stands before "|| closed" so that it runs in any case; the other way round, a true
    // value would skip it.
    closed = switchPanel->closeIfLeft(x, y, searchSettingsButton.top,
                                      searchSettingsButton.bottom) ||
             closed;
  }
  if (!open) return false;
  // Over an open popup the move shows the hover help and ends there.
  if (!view.pickHoverHelp(x, y)) {
    if (closed) view.recompose(0);
    view.repaint(0);
  }
  return true;
}

bool ViewChrome::hoverBarOpen() const { return hoverBar && hoverBar->mode != 0; }

bool ViewChrome::hoverBarOpenNotKept() const { return hoverBarOpen() && !hoverBar->keepOpen; }

bool ViewChrome::onHoverBarButton(int32_t x, int32_t y) {
  return hoverBarOpen() && hoverBar->hitTest(x, y, true) != 0;
}

bool ViewChrome::openHoverBar(int32_t x, int32_t y, int32_t secondY, bool keep, int32_t flags) {
  if (!hoverBar) return false;
  hoverBar->open(x, y, secondY, keep, flags);
  return true;
}

bool ViewChrome::pressOnOpenPopups(View& view, int32_t x, int32_t y) {
  if (switchPanel && switchPanel->open) {
    // An open panel uses up the press wherever it lands; only closing it needs a repaint.
    if (switchPanel->closeIfLeft(x, y, searchSettingsButton.top, searchSettingsButton.bottom))
      view.repaint(0);
    return true;
  }
  // The load menu takes its click on button-up.
  return loadMenu && loadMenu->visible;
}

// Asks the open popups first, then the clipboard menu, the hover bar and the info box; true means
// that the press is used up. A press beside the hover bar closes it, resets the selection and is
// used up as well.
bool ViewChrome::leftPressOnOverlays(View& view, int32_t x, int32_t y) {
  if (pressOnOpenPopups(view, x, y)) return true;
  // So does an entry of the clipboard's URL offer: what lies under it never sees the press.
  if (clipUrlMenu && clipUrlMenu->visible && clipUrlMenu->hitTest(x, y, false) > 0) return true;
  if (hoverBarOpen()) {
    if (hoverBar->hitTest(x, y, true) != 0) return true;
    view.closeHoverBar(0, false);
    view.resetSelection(0);
    view.refresh(0);
    return true;
  }
  return view.buttonHit(infoRect, x, y, true);
}

int32_t ViewChrome::hoverBarCode() const { return hoverBar ? hoverBar->code() : -1; }

void ViewChrome::hoverBarFollows(int32_t x, int32_t y) {
  if (hoverBarOpen()) hoverBar->onMouseMove(x, y);
}

void ViewChrome::clearBalloon() {
  if (balloon) balloon->clear();
}

bool ViewChrome::offerClipUrls(long count) {
  if (!clipUrlMenu) return false;
  std::snprintf(clipUrlMenu->texts[0], ClipUrlMenu::kTextChars + 1, "open %ld clip URLs", count);
  std::snprintf(clipUrlMenu->texts[1], ClipUrlMenu::kTextChars + 1, "append %ld clip URLs",
                count);
  // The menu appears with the next paint, and only if one of the two clip buttons has a place
  // then.
  clipUrlMenu->visible = true;
  return true;
}

bool ViewChrome::balloonHit(int32_t x, int32_t y) const {
  return balloon && balloon->hitTest(x, y);
}

bool ViewChrome::leftReleaseOnBalloon(View& view, int32_t x, int32_t y) {
  if (!balloonHit(x, y)) return false;
  if (balloon->topic[0]) view.showHelp(balloon->topic);
  balloon->clear();
  return true;
}

void ViewChrome::releaseHeldHoverBar() {
  if (hoverBar) hoverBar->keepOpen = 0;
}

// Precondition: hoverBar is not null.
void ViewChrome::clickHoverBar(View& view, int32_t x, int32_t y) {
  int barCode = hoverBar->code();
  // The bar closes below unless it is kept or the hit keeps it, so that the release of the
  // press that opened a kept bar leaves it open.
  int hit = hoverBar->hitTest(x, y, true);
  // On a kept bar a hit of 0 or 300 only drops the hold. The next such click goes on to the code
  // below, where 0 closes the bar and 300 leaves it open.
  if (hoverBar->keepOpen && (hit == 0 || hit == 300)) {
    hoverBar->keepOpen = 0;
    return;
  }
  if (hit != 0) view.onHoverBarClick(hit, barCode);
  bool stays = hit == 101 || hit == 102 || hit == 103 || hit == 106 || hit == 107 || hit == 300;
  if (!stays) view.closeHoverBar(0, false);
  view.repaint(0);
}

void ViewChrome::followMouse(View& view, int32_t x, int32_t y) {
  // Off the end-of-file button its alternation starts over: the next click goes to an end again.
  if (fileEndMarked && !view.buttonHit(fileEndButton, x, y, true)) fileEndMarked = 0;
  if (hoverBarOpen()) hoverBar->onMouseMove(x, y);
}

const ButtonRect* ViewChrome::lastControlButton() const {
  const ButtonRect* last = nullptr;
  // The highest slot with a place wins, and null means that none has one. drawActionButtons starts
  // with the last slot at the right, so among action buttons this is the rightmost.
  for (int i = 0; i < 50; ++i)
    if (controlButtons[i].left >= 0) last = &controlButtons[i];
  return last;
}
