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
  view->loadMenu = new LoadMenu();
  view->clipUrlMenu = new ClipUrlMenu();
  view->switchPanel = new SwitchPanel();
  view->switchPanel->init(view);
  view->hoverBar = new HoverBar();
  view->hoverBar->setOwner(view);
  view->balloon = new Balloon();
  if (displayCacheEnabled) view->drawCache = new DrawCache(view);
}

void closeOverlays(View* view) {
  if (view->loadMenu) view->loadMenu->visible = false;
  if (view->clipUrlMenu) view->clipUrlMenu->visible = false;
  if (view->switchPanel && view->switchPanel->open) view->switchPanel->toggleOpen();
  if (view->hoverBar) view->hoverBar->close();
  if (view->balloon) view->balloon->clear();
}

void freeOverlays(View* view) {
  delete view->loadMenu;
  delete view->clipUrlMenu;
  delete view->switchPanel;
  delete view->hoverBar;
  delete view->balloon;
  delete view->drawCache;
  view->drawCache = nullptr;
  view->loadMenu = nullptr;
  view->clipUrlMenu = nullptr;
  view->switchPanel = nullptr;
  view->hoverBar = nullptr;
  view->balloon = nullptr;
}

bool closeChromeOverlaysIfLeft(View* view, int32_t x, int32_t y) {
  bool closed = false, open = false;
  if (view->loadMenu && view->loadMenu->visible && view->openButton.left >= 0) {
    open = true;
    closed = view->loadMenu->closeIfLeft(x, y, view->openButton.top) || closed;
  }
  if (view->switchPanel && view->switchPanel->open && view->searchSettingsButton.left >= 0) {
    open = true;
    closed = view->switchPanel->closeIfLeft(x, y, view->searchSettingsButton.top,
                                            view->searchSettingsButton.bottom) ||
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
