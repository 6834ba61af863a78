// controls/ChromeOverlays.cpp - creating, closing and freeing the popups of a view.
#include "controls/ChromeOverlays.h"

#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "view/DrawCache.h"
#include "view/View.h"

void createOverlays(View* view) {
  view->chrome.loadMenu = new LoadMenu();
  view->chrome.clipUrlMenu = new ClipUrlMenu();
  view->chrome.switchPanel = new SwitchPanel();
  view->chrome.switchPanel->init(view);
  view->chrome.hoverBar = new HoverBar();
  view->chrome.hoverBar->setOwner(view);
  view->chrome.balloon = new Balloon();
  if (drawCacheState.displayCacheEnabled) view->drawCache = new DrawCache(view);
}

void closeOverlays(View* view) {
  if (view->chrome.loadMenu) view->chrome.loadMenu->visible = false;
  if (view->chrome.clipUrlMenu) view->chrome.clipUrlMenu->visible = false;
  if (view->chrome.switchPanel && view->chrome.switchPanel->open)
    view->chrome.switchPanel->toggleOpen();
  if (view->chrome.hoverBar) view->chrome.hoverBar->close();
  if (view->chrome.balloon) view->chrome.balloon->clear();
}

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

bool closeChromeOverlaysIfLeft(View* view, int32_t x, int32_t y) {
  bool closed = false, open = false;
  if (view->chrome.loadMenu && view->chrome.loadMenu->visible &&
      view->chrome.openButton.left >= 0) {
    open = true;
    closed = view->chrome.loadMenu->closeIfLeft(x, y, view->chrome.openButton.top) || closed;
  }
  if (view->chrome.switchPanel && view->chrome.switchPanel->open &&
      view->chrome.searchSettingsButton.left >= 0) {
    open = true;
    closed = view->chrome.switchPanel->closeIfLeft(x, y, view->chrome.searchSettingsButton.top,
                                            view->chrome.searchSettingsButton.bottom) ||
             closed;
  }
  if (!open) return false;
  // Over an open popup the move shows the hover help and ends there.
  if (!view->pickHoverHelp(x, y)) {
    if (closed) view->recompose(0);
    view->repaint(0);
  }
  return true;
}
