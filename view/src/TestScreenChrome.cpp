// view/src/TestScreenChrome.cpp - the lines of the test screen file that tell where the buttons
// were painted and which overlays are open.
#include <cstdio>
#include <cstring>

#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "ViewPaintChrome.h"
#include "view/SkinSheet.h"
#include "view/TestScreen.h"
#include "view/View.h"

namespace {

// A button of the view's chrome; no slot names the view's own scrollbar thumb.
struct NamedButton {
  ButtonRect ViewChrome::*slot;
  const char* name;
};

#define KV_BUTTON(member) {&ViewChrome::member, #member}
const NamedButton kButtons[] = {
    KV_BUTTON(closeButton), KV_BUTTON(stopButton), KV_BUTTON(minimizeButton),
    KV_BUTTON(fullscreenButton), KV_BUTTON(tilingButton), KV_BUTTON(frameModeButton),
    KV_BUTTON(cycleButton), KV_BUTTON(newViewButton), KV_BUTTON(caseButton),
    KV_BUTTON(bookmarksButton), KV_BUTTON(eventLogButton), KV_BUTTON(openButton),
    KV_BUTTON(openButton2), KV_BUTTON(officeButton), KV_BUTTON(loadSettingsButton),
    KV_BUTTON(plainTextButton), KV_BUTTON(loadFilterButton), KV_BUTTON(clipButton),
    KV_BUTTON(clipButton2), KV_BUTTON(assistButton), KV_BUTTON(sequenceButton),
    KV_BUTTON(operatorsButton), KV_BUTTON(filterButton), KV_BUTTON(filterToggleButton),
    KV_BUTTON(fileListButton), KV_BUTTON(fileListButton2), KV_BUTTON(narrowButton),
    KV_BUTTON(upButton), KV_BUTTON(everywhereButton), KV_BUTTON(fileEndButton),
    KV_BUTTON(fileTopButton), KV_BUTTON(resultLineButton), KV_BUTTON(tabsButton),
    KV_BUTTON(reloadButton), KV_BUTTON(postponedReloadButton), KV_BUTTON(largeReloadButton),
    KV_BUTTON(setPathButton), KV_BUTTON(clearFindButton), KV_BUTTON(clearPathButton),
    KV_BUTTON(pathUpButton), KV_BUTTON(focusButton), KV_BUTTON(helpButton),
    KV_BUTTON(findDialogButton), KV_BUTTON(bookmarkHelpButton), KV_BUTTON(copyHelpButton),
    KV_BUTTON(optionsButton), KV_BUTTON(emptySetsButton), KV_BUTTON(bookmarkScrollButton),
    KV_BUTTON(setSelectorButton), KV_BUTTON(searchSettingsButton), KV_BUTTON(userKeysButton),
    KV_BUTTON(statsButton), KV_BUTTON(nextButton), KV_BUTTON(prevButton),
    KV_BUTTON(prevButton2), KV_BUTTON(nextButton2), KV_BUTTON(backButton),
    KV_BUTTON(forwardButton), KV_BUTTON(autoResetButton), KV_BUTTON(bookmarkContextButton),
    KV_BUTTON(scriptCallButton), KV_BUTTON(addScriptCallButton), KV_BUTTON(addRemarkButton),
    KV_BUTTON(saveButton), KV_BUTTON(revertButton), KV_BUTTON(saveAllButton),
    KV_BUTTON(dropAllButton), KV_BUTTON(reeditFirstButton), KV_BUTTON(reeditNextButton),
    KV_BUTTON(stopEditButton), KV_BUTTON(stopShiftButton), KV_BUTTON(stopMonitorButton),
    KV_BUTTON(netTextButton), KV_BUTTON(editHotkeysButton), KV_BUTTON(addHotkeyButton),
    KV_BUTTON(importOnKeyButton), KV_BUTTON(addActionButton), KV_BUTTON(addScopeButton),
    KV_BUTTON(lineEndButton), {nullptr, "scrollbarThumb"}, KV_BUTTON(infoRect),
};
#undef KV_BUTTON

// Lower case; blanks and tabs become "-".
void writeName(FILE* file, const char* name) {
  for (const char* c = name; *c; ++c) {
    char ch = *c;
    if (ch == ' ' || ch == '\t') ch = '-';
    else if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    std::fputc(ch, file);
  }
}

// The text on one line: line feeds and tabs become blanks.
void writeFlat(FILE* file, const char* text) {
  for (const char* c = text; *c; ++c) std::fputc(*c == '\n' || *c == '\t' || *c == '\r' ? ' ' : *c, file);
}

}  // namespace

void writeChromeScreenLines(FILE* file, View* view) {
  for (const NamedButton& b : kButtons) {
    const ButtonRect& r = b.slot ? view->chrome.*b.slot : view->scrollbarThumb;
    if (r.left < 0) continue;
    std::fputs("button\t", file);
    writeName(file, b.name);
    std::fprintf(file, "\t%d\t%d\t%d\t%d\n", static_cast<int>(r.left), static_cast<int>(r.top),
                 static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    if (r.spriteX < 0) continue;
    std::fputs("sprite\t", file);
    writeName(file, b.name);
    std::fprintf(file, "\t%d\t%d\n", static_cast<int>(r.spriteX), static_cast<int>(r.spriteY));
  }
  for (int i = 0; i < 50; ++i) {
    const ButtonRect& r = view->chrome.controlButtons[i];
    if (r.left < 0) continue;
    std::fprintf(file, "button\tcontrolbuttons-%d\t%d\t%d\t%d\t%d\n", i, static_cast<int>(r.left),
                 static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                 static_cast<int>(r.bottom - r.top));
    if (r.spriteX < 0) continue;
    // Action and scope buttons: the sprite (plain or just ran) and the label drawn on it.
    char label[90];
    (void)actionButtonLabel(i, label, sizeof label);
    std::fprintf(file, "sprite\tcontrolbuttons-%d\t%d\t%d\n", i, static_cast<int>(r.spriteX),
                 static_cast<int>(r.spriteY));
    // How many written screens showed the "ran" sprite: it stands for half a second only,
    // which a reader polling the file on a busy machine can miss.
    static int ranScreens[16][50];
    int& ran = ranScreens[view->index & 15][i];
    if (r.spriteX == kSkinActionRecent.x && r.spriteY == kSkinActionRecent.y) ++ran;
    std::fprintf(file, "ranscreens\tcontrolbuttons-%d\t%d\n", i, ran);
    std::fprintf(file, "label\tcontrolbuttons-%d\t", i);
    writeFlat(file, label);
    std::fputc('\n', file);
  }
  // The caption under the edit buttons, when they were drawn.
  if (view->chrome.saveButton.left >= 0 || view->chrome.saveAllButton.left >= 0) {
    char caption[64];
    editButtonsCaption(view, caption, sizeof caption);
    std::fprintf(file, "editcaption\t%s\n", caption);
  }
  // The side bookmark list as the paint placed it, its add buttons included.
  const RECT& list = view->bookmarkSession.listRect();
  if (view->showsBookmarkList() && list.bottom > 0)
    std::fprintf(file, "bookmarklist\t%ld\t%ld\t%ld\t%ld\n", static_cast<long>(list.left),
                 static_cast<long>(list.top), static_cast<long>(list.right),
                 static_cast<long>(list.bottom));
  auto panel = [&](const char* name, bool open) {
    std::fprintf(file, "panel\t%s\t%s\n", name, open ? "open" : "closed");
  };
  panel("switches", view->chrome.switchPanel && view->chrome.switchPanel->open);
  panel("hover", view->chrome.hoverBar && view->chrome.hoverBar->mode != 0);
  bool balloonShown = view->chrome.balloon && view->chrome.balloon->state == 2;
  panel("balloon", balloonShown);
  panel("loadmenu", view->chrome.loadMenu && view->chrome.loadMenu->visible);
  panel("clipmenu", view->chrome.clipUrlMenu && view->chrome.clipUrlMenu->visible);
  panel("info", view->chrome.infoBox.text[0] != 0);
  if (balloonShown) {
    std::fputs("balloon\t", file);
    writeFlat(file, view->chrome.balloon->text);
    std::fputc('\n', file);
  }
  if (view->chrome.switchPanel && view->chrome.switchPanel->open) {
    for (int i = 0; i < SwitchPanel::kSwitches; ++i) {
      const ButtonRect& r = view->chrome.switchPanel->boxes[i].rect;
      std::fprintf(file, "switch\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", i, static_cast<int>(r.left),
                   static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                   static_cast<int>(r.bottom - r.top),
                   view->chrome.switchPanel->state(i) ? "on" : "off",
                   view->chrome.switchPanel->labels[i].text);
    }
  }
  if (view->chrome.loadMenu && view->chrome.loadMenu->visible) {
    for (int i = 0; i < LoadMenu::kEntries; ++i) {
      const MenuEntry& e = view->chrome.loadMenu->entries[i];
      std::fprintf(file, "menuentry\t%d\t%d\t%d\t%s\n", i + 1, static_cast<int>(e.rect.left),
                   static_cast<int>(e.rect.top), e.text ? e.text : "");
    }
  }
  if (view->chrome.clipUrlMenu && view->chrome.clipUrlMenu->visible) {
    for (int i = 0; i < ClipUrlMenu::kEntries; ++i) {
      const MenuEntry& e = view->chrome.clipUrlMenu->entries[i];
      std::fprintf(file, "clipentry\t%d\t%d\t%d\t%d\t%d\t%s\n", i + 1,
                   static_cast<int>(e.rect.left), static_cast<int>(e.rect.top),
                   static_cast<int>(e.rect.right - e.rect.left),
                   static_cast<int>(e.rect.bottom - e.rect.top), e.text ? e.text : "");
    }
  }
  if (view->chrome.hoverBar && view->chrome.hoverBar->mode != 0) {
    for (int i = 0; i < view->chrome.hoverBar->buttonCount; ++i)
      std::fprintf(file, "hovericon\t%d\t%d\n", view->chrome.hoverBar->code() / 100 * 100 + i,
                   static_cast<int>(view->chrome.hoverBar->buttons[i].icon));
  }
}
