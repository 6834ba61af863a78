// controls/ChromeTestScreen.cpp - the lines of the test screen file that tell where a view's
// chrome painted its buttons and which of its overlays are open.
#include "controls/ViewChrome.h"

#include <cstdio>
#include <cstring>

#include "controls/Balloon.h"
#include "controls/ClipUrlMenu.h"
#include "controls/HoverBar.h"
#include "controls/LoadMenu.h"
#include "controls/SwitchPanel.h"
#include "controls/ChromePaint.h"
#include "controls/MenuEntry.h"
#include "view/SkinSheet.h"
#include "view/TestScreen.h"
#include "view/View.h"

namespace {

// A button of the view's chrome; no slot names the view's own scrollbar thumb.
struct NamedButton {
  // A pointer to member, resolved against the chrome in writeTestScreenButtons; null makes it use
  // view.scrollbarThumb instead.
  ButtonRect ViewChrome::*slot;
  const char* name;
};

// The name in the file comes from the member's own name, so renaming a member changes what a
// reader of the file has to look for: closeButton is written as "closebutton". The order of the
// table is the order of the lines.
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
    // Tabs separate the fields of a line, so a name must not contain one.
    if (ch == ' ' || ch == '\t') ch = '-';
    else if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    std::fputc(ch, file);
  }
}

// The text on one line: line feeds and tabs become blanks.
void writeFlat(FILE* file, const char* text) {
  // A carriage return is replaced too, so CR LF becomes two blanks. A line break left in the text
  // would split one record into two lines.
  for (const char* c = text; *c; ++c) std::fputc(*c == '\n' || *c == '\t' || *c == '\r' ? ' ' : *c, file);
}

}  // namespace

// Writes a "button" line for each button that has a place, followed by a "sprite" line if its
// sprite position is known. The control buttons come after the table, and they alone get
// "ranscreens" and "label" lines. Each call also counts in ranScreens, so an extra call changes
// later output.
void ViewChrome::writeTestScreenButtons(FILE* file, View& view) {
  for (const NamedButton& b : kButtons) {
    const ButtonRect& r = b.slot ? this->*b.slot : view.scrollbarThumb;
    // A left below 0 marks a button without a place. It gets no line at all, so a reader learns of
    // it by the missing name.
    if (r.left < 0) continue;
    std::fputs("button\t", file);
    writeName(file, b.name);
    // Position and size, not the far corner: a button from 10 to 35 is written with the width 25.
    std::fprintf(file, "\t%d\t%d\t%d\t%d\n", static_cast<int>(r.left), static_cast<int>(r.top),
                 static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    if (r.spriteX < 0) continue;
    std::fputs("sprite\t", file);
    writeName(file, b.name);
    std::fprintf(file, "\t%d\t%d\n", static_cast<int>(r.spriteX), static_cast<int>(r.spriteY));
  }
  for (int i = 0; i < 50; ++i) {
    const ButtonRect& r = controlButtons[i];
    if (r.left < 0) continue;
    std::fprintf(file, "button\tcontrolbuttons-%d\t%d\t%d\t%d\t%d\n", i, static_cast<int>(r.left),
                 static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                 static_cast<int>(r.bottom - r.top));
    // Leaves the slot after its "button" line: without a sprite position there is neither a run
    // count nor a label.
    if (r.spriteX < 0) continue;
    // Action and scope buttons: the sprite (plain or just ran) and the label drawn on it.
    char label[90];
    (void)actionButtonLabel(i, label, sizeof label);
    std::fprintf(file, "sprite\tcontrolbuttons-%d\t%d\t%d\n", i, static_cast<int>(r.spriteX),
                 static_cast<int>(r.spriteY));
    // How many written screens showed the "ran" sprite: it stands for half a second only,
    // which a reader polling the file on a busy machine can miss.
    int32_t& ran = ranScreens[i];
    // drawActionButtons stored the position of the sprite it used, so comparing both coordinates
    // tells the recent sprite from the plain one.
    if (r.spriteX == kSkinActionRecent.x && r.spriteY == kSkinActionRecent.y) ++ran;
    // Written even when the count did not change, so a reader that missed the sprite still sees
    // that the number has grown since its last look.
    std::fprintf(file, "ranscreens\tcontrolbuttons-%d\t%d\n", i, ran);
    std::fprintf(file, "label\tcontrolbuttons-%d\t", i);
    writeFlat(file, label);
    std::fputc('\n', file);
  }
  // The caption under the edit buttons, when they were drawn.
  if (saveButton.left >= 0 || saveAllButton.left >= 0) {
    char caption[64];
    editButtonsCaption(&view, caption, sizeof caption);
    std::fprintf(file, "editcaption\t%s\n", caption);
  }
}

// First one "panel" line for each overlay, open or closed, then the details of those that are
// open. Apart from the balloon this goes by flags and contents, not by painting: a visible load
// menu counts as open even when paintOverlays left it out because its button has no place.
void ViewChrome::writeTestScreenOverlays(FILE* file) const {
  auto panel = [&](const char* name, bool open) {
    std::fprintf(file, "panel\t%s\t%s\n", name, open ? "open" : "closed");
  };
  panel("switches", switchPanel && switchPanel->open);
  panel("hover", hoverBar && hoverBar->mode != 0);
  // drawBalloon sets state 2 when it paints, so a balloon that is only requested still counts as
  // closed.
  bool balloonShown = balloon && balloon->state == 2;
  panel("balloon", balloonShown);
  panel("loadmenu", loadMenu && loadMenu->visible);
  panel("clipmenu", clipUrlMenu && clipUrlMenu->visible);
  panel("info", infoBox.text[0] != 0);
  if (balloonShown) {
    std::fputs("balloon\t", file);
    // This is the balloon's text, not the displayText that drawBalloon measures and paints.
    writeFlat(file, balloon->text);
    std::fputc('\n', file);
  }
  if (switchPanel && switchPanel->open) {
    for (int i = 0; i < SwitchPanel::kSwitches; ++i) {
      const ButtonRect& r = switchPanel->boxes[i].rect;
      std::fprintf(file, "switch\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", i, static_cast<int>(r.left),
                   static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                   static_cast<int>(r.bottom - r.top),
                   switchPanel->state(i) ? "on" : "off",
                   switchPanel->labels[i].text);
    }
  }
  if (loadMenu && loadMenu->visible) {
    for (int i = 0; i < LoadMenu::kEntries; ++i) {
      const MenuEntry& e = loadMenu->entries[i];
      // Entries are numbered from 1 here and in "clipentry", but from 0 in "switch". A null text
      // is written as an empty field, because %s needs a valid pointer.
      std::fprintf(file, "menuentry\t%d\t%d\t%d\t%s\n", i + 1, static_cast<int>(e.rect.left),
                   static_cast<int>(e.rect.top), e.text ? e.text : "");
    }
  }
  if (clipUrlMenu && clipUrlMenu->visible) {
    for (int i = 0; i < ClipUrlMenu::kEntries; ++i) {
      const MenuEntry& e = clipUrlMenu->entries[i];
      std::fprintf(file, "clipentry\t%d\t%d\t%d\t%d\t%d\t%s\n", i + 1,
                   static_cast<int>(e.rect.left), static_cast<int>(e.rect.top),
                   static_cast<int>(e.rect.right - e.rect.left),
                   static_cast<int>(e.rect.bottom - e.rect.top), e.text ? e.text : "");
    }
  }
  if (hoverBar && hoverBar->mode != 0) {
    // The first number is the hundreds of the bar's code plus the index: integer division drops
    // the rest, so a code of 203 gives 200, 201 and 202 for the first three buttons.
    for (int i = 0; i < hoverBar->buttonCount; ++i)
      std::fprintf(file, "hovericon\t%d\t%d\n", hoverBar->code() / 100 * 100 + i,
                   static_cast<int>(hoverBar->buttons[i].icon));
  }
}
