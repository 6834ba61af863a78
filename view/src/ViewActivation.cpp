// view/ViewActivation.cpp - activation of a view, the automatic reload when the application
// comes back to the foreground, and the file under the pointer with the window title.
#include "view/View.h"

#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/KNConfig.h"
#include "editor/EditBuffer.h"
#include "editor/FindDialog.h"
#include "editor/TextEditor.h"
#include "resources/ResourceIds.h"
#include "view/BusyScope.h"
#include "view/InputState.h"
#include "view/MasterFrame.h"
#include "view/StartupSteps.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

// Reacts to activation of a view or of the whole application, and works out which text and column
// lie under the pointer. A view's activation passes the find dialog to it and brings minimized
// views back. The application's activation is acted on only when this flag goes from false to
// true, and it arms a timer instead of reloading directly. Pointer tracking stores the current
// file name, from which the window title is then made.
bool applicationActive = false;

namespace {
constexpr UINT_PTR kAutoReloadTimer = 4;
constexpr UINT_PTR kConfigCheckTimer = 5;
constexpr int32_t kActivationReloadMs = 200;
constexpr int kMaxRow = 599;
constexpr int kMaxColumn = 799;
constexpr size_t kFileNameChars = 259;
}  // namespace

void View::onActivate(bool isActive, bool forced) {
  (void)forced;
  bool wasActive = active != 0;
  if (!isActive) {
    setActive(false);
    if (engine.traceMode) logMessage("[blue] view %lu inactive", static_cast<unsigned long>(index + 1));
    setAssistText(nullptr);
    if (wasActive) repaint(0);
    return;
  }
  setActive(true);
  if (engine.traceMode) logMessage("[blue] view %lu active", static_cast<unsigned long>(index + 1));
  masterFrame.setActiveView(index);
  takeFindDialog();
  // Cleared before the ShowWindow calls, so an activation they cause does not run the restore loop
  // again.
  if (viewsMinimized) {
    viewsMinimized = false;
    if (hwnd) ShowWindow(hwnd, SW_SHOWNA);
    for (int i = 0; i < viewCount; ++i) {
      View* other = viewList[i];
      if (other && other != this && other->hwnd) ShowWindow(other->hwnd, SW_RESTORE);
    }
  }
  int expired = 0;
  if (!isEditing())
    expired = expireFindMask();
  else if (isEditing())
    editSession.active()->clearLineCache();
  // Only a change from inactive to active repaints here, and not when expireFindMask returned
  // nonzero.
  if (!wasActive && !expired) repaint(0);
  (void)masterFrame.updateMenuState();
}

void View::takeFindDialog() {
  // The view the dialog served shows its masks again.
  int servedBefore = findDialogFollowView(index);
  if (servedBefore < 0) return;
  refreshViewByIndex(servedBefore, false);
  if (HWND dialog = findDialogHandle()) SendMessageA(dialog, FIND_REFRESH_MESSAGE, 0, 0);
}

void View::autoReloadOnActivate(bool isActive) {
  bool wasActive = applicationActive;
  applicationActive = isActive;
  // The flag above is already updated, so an activation during startup is used up: the reload
  // waits for the next change from inactive to active.
  if (wasActive || !isActive || !programStart.startupDone) return;
  clearSkipMarks();
  bool autoReload = KNConfig::autoReload();
  // Open editors with unsaved changes keep the texts as they are; the reload itself leaves a
  // text in edit alone.
  if (editBufferCount() > 0 && store && store->countEdited() > 0) {
    if (autoReload || inputState.configCheckPending)
      blueMsg("Editor(s) have unsaved changes, no reload.", true, false);
    // Neither timer is armed, and configCheckPending stays set, so a later activation can still
    // act on it.
    return;
  }
  if (autoReload) {
    readModifierKeys();
    // The first match wins: with SHIFT and CTRL both held, the message names SHIFT.
    const char* skippedBy = inputState.shiftHeld ? "SHIFT" : inputState.ctrlHeld ? "CTRL" : inputState.altHeld ? "ALT" : nullptr;
    if (skippedBy) {
      char text[64];
      wsprintfA(text, "AutoReload skipped by %s key.", skippedBy);
      blueMsg(text, true, false);
      reloadSkipped = 1;
      return;
    }
    armTimer(kAutoReloadTimer, kActivationReloadMs);
    return;
  }
  if (inputState.configCheckPending) armTimer(kConfigCheckTimer, kActivationReloadMs);
}

void View::titleFromFileName() {
  if (filterMode(false) != 0 || !currentFileName[0] || !hwnd) return;
  // A slash counts only when there is no backslash: "a\b/c.txt" gives "b/c.txt".
  const char* part = std::strrchr(currentFileName, '\\');
  if (!part) part = std::strrchr(currentFileName, '/');
  part = part ? part + 1 : currentFileName;
  if (std::strlen(part) <= 2) return;
  setTitle(true, "%.100s", part);
}

// Returns bit 1 when the pointer's line or column changed and bit 2 when the current file name
// changed. *found is written only for a named text while Shift is up, so the caller must preset
// it, as recompose does.
int View::trackTextUnderMouse(int32_t pointerX, int32_t pointerY, TextBlock** found) {
  if (busyKind != 0 || lineHeight <= 0 || charWidth <= 0) return 0;
  int32_t x = pointerX - textLeft;
  int32_t y = pointerY - textTop;
  if (x < 0 || y < 0) return 0;
  // With lineHeight 20 and pixelOffset 5, y = 38 gives 43 / 20 = row 2; without the offset it
  // would be row 1.
  int row = (y + flyOver.pixelOffset) / lineHeight;
  int column = x / charWidth;
  // Checked before scrolling is added, so the limit applies to screen cells and not to columns of
  // a long line.
  if (row > kMaxRow || column > kMaxColumn) return 0;
  column += state.horizontalOffset;
  int64_t line = state.topline + static_cast<int64_t>(row);
  if (line >= lineCount(editSession.suppliesLines() ? 4 : 2)) return 0;
  TextBlock* text = nullptr;
  // A filtered line number is no store line number, so the text is found by the address of the
  // line's characters.
  if (filterMode(false) != 0) {
    const char* address = rawLineText(line, nullptr, false);
    for (int i = 0; store && i < store->blockCount() && !text; ++i) {
      TextBlock* block = store->blockAt(i);
      if (block && block->globalLineOf(address) >= 0) text = block;
    }
  } else {
    uint8_t textIndex = 0;
    text = textOfLine(line, nullptr, &textIndex, 0);
  }
  if (!text) return 0;
  int64_t storeLine = filterMode(false) != 0 ? text->globalLineOf(rawLineText(line, nullptr, false))
                                              : line;
  int64_t lineInText = storeLine - text->firstLine;
  if (lineInText < 0 || lineInText >= text->lineCount) return 0;
  int result = 0;
  // A text without a name (the stream header in front of the first record) names nothing.
  if (!inputState.shiftHeld && text->name) {
    if (std::strlen(text->name) <= kFileNameChars) {
      if (found) *found = text;
      // The name must be stored first, because titleFromFileName reads currentFileName.
      if (std::strcmp(text->name, currentFileName) != 0) {
        setCurrentFileName(text->name);
        titleFromFileName();
        result |= 2;
      }
    }
  }
  if (line == pointerLine && lineInText == pointerLineInText && column + 1 == pointerColumn)
    return result;
  pointerLine = line;
  pointerLineInText = lineInText;
  // Kept one-based: cell 8 with a horizontal offset of 100 is stored as 109.
  pointerColumn = column + 1;
  if (positionHighlight) markedLine = line;
  return result | 1;
}
