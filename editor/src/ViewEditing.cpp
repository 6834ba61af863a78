// editor/ViewEditing.cpp - the edit control of a view: begin, park, resume and end editing,
// write edits back into the text store, save or discard all edits, untitled texts, changed
// texts and search hits while editing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/HistoryRing.h"
#include "controls/Clipboard.h"
#include "controls/MessageBox.h"
#include "editor/EditBuffer.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "textstore/LoadHooks.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/FileSelection.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

bool isUntitled(const TextBlock* block) { return block && block->name && strBegins(block->name, "// "); }

// Why the text cannot be edited, or none: the block's own answer.
const char* whyNotEditable(const TextBlock* block) {
  return block ? block->whyNotEditable(0) : "text with undefined filename";
}

// Every view's top line, kept across a rebuild of the store.
struct TopLines {
  int32_t top[kMaxViews] = {};
  void remember() {
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) top[i] = viewList[i]->state.topline;
  }
  void restore() {
    for (int i = 0; i < viewCount; ++i)
      if (viewList[i]) viewList[i]->state.topline = static_cast<int32_t>(viewList[i]->clampLine(top[i]));
  }
};

// Bookmarks on a text that was rebuilt from its edit look for their line text within it: the
// edit may have moved their lines up or down.
void followRebuiltTexts(View& view, const std::vector<TextBlock*>& rebuilt) {
  for (int i = 0; i < BookmarkTable::kAppendable && bookmarkTable.entries[i].valid; ++i) {
    ViewState& entry = bookmarkTable.entries[i];
    if (entry.rem || entry.lost || !entry.lineText[0] || !entry.spottext) continue;
    if (std::find(rebuilt.begin(), rebuilt.end(), entry.spottext) == rebuilt.end()) continue;
    (void)view.readjustBookmark("reload", &entry, true, true, false);
  }
}

// Before a text is rebuilt from its edit, nothing may point into the store: the filtered views
// close (remembering their modes), the views' timers stop and the bookmarks let go of their lines.
void releaseTheStore(View& view) {
  closeAllFilters(true);
  for (int k = 0; k < viewCount; ++k)
    if (viewList[k]) viewList[k]->killViewTimers();
  view.detachBookmarks();
}

// A view's write-back is reopening the filtered views.
bool anyViewReopeningFilters() {
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i] && viewList[i]->editSession.reopeningFilters()) return true;
  return false;
}

}  // namespace

bool View::isEditing() const { return editSession.active() != nullptr; }

void View::rememberEditedFile(const char* name, int64_t value) {
  editSession.rememberEditedFile(name, value);
}

void View::clearEditedFile() { editSession.clearEditedFile(); }

int View::checkEditLocks(int callerNumber) {
  if (!store) return 0;
  int32_t locks = 0, texts = 0, active = 0, paused = 0;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (b && b->editBuffer) {
      locks += b->editBuffer->lockCount;
      ++texts;
    }
  }
  for (int i = 0; i < viewCount; ++i) {
    if (!viewList[i]) continue;
    active += viewList[i]->editSession.active() ? 1 : 0;
    paused += viewList[i]->editSession.paused() ? 1 : 0;
  }
  if (locks != texts + active + paused)
    logError(0, "int. #215301218: l=%d/%d t=%d a=%d p=%d f=%d", locks, texts + active + paused,
             texts, active, paused, callerNumber);
  return 0;
}

int View::toggleEdit(int flags, TextBlock* given, int callerNumber) {
  (void)callerNumber;
  if (editSession.active()) {
    TextEditor* e = editSession.active();
    TextBlock* block = e->block();
    if (block && block->name) rememberEditedFile(block->name, e->cursorLine());
    int saved = e->save();
    (void)saved;
    EditBuffer* buffer = e->buffer();
    bool everModified = buffer && buffer->everModified;
    bool keepBuffer = buffer && buffer->modified;  // a failed save keeps the changes
    editSession.setActive(nullptr);
    delete e;
    if (block && block->editBuffer && block->editBuffer->lockCount == 1 && !keepBuffer)
      block->detachEditBuffer(block->editBuffer);
    if (everModified && block && !block->editBuffer) {
      if (engine.traceMode) logMessage("[blue] end edit with reload");
      reloadText(block);
    } else if (engine.traceMode) {
      logMessage("[blue] end edit without reload");
    }
    undoSet(this, "edit close");
    checkEditLocks(1);
    refresh(0);
    return 0;
  }
  stopAllFileMonitors();
  if (filterMode(false) != 0) closeFilter(true);
  TextBlock* block = given;
  if (!block) {
    if (mouseY < 0 || !isMouseOnText(0)) return 1;
    const int32_t lh = lineHeight > 0 ? lineHeight : 16;
    int64_t line = state.topline + (mouseY - textTop) / lh;
    if (line >= lineCount(0)) return 2;
    uint8_t index = TextStore::kNoBlock;
    block = store ? store->blockForLine(static_cast<int32_t>(line), nullptr, &index, 0) : nullptr;
    if (!block || index == TextStore::kNoBlock) return 3;
  }
  if (const char* reason = whyNotEditable(block)) {
    if (!(flags & 4)) {
      setMessageExpiry(2000);
      msgf("%s cannot be edited.", reason);
    }
    return 1;
  }
  TextEditor* e = new TextEditor;
  e->init(block, this, state.topline, (flags & 2) ? 1 : 0);
  if (e->hasError()) {
    setMessageExpiry(3000);
    msgf("cannot edit: %s", e->errorReason());
    EditBuffer* buffer = e->buffer();
    delete e;
    if (buffer && block->editBuffer == buffer && buffer->lockCount == 1) block->detachEditBuffer(buffer);
    return 1;
  }
  editSession.setActive(e);
  if (flags & 2) {
    state.topline = static_cast<int32_t>(clampLine(e->cursorLine() - focusOffset()));
    if (engine.traceMode) logMessage("[blue] edit.settop %d cury=%d", state.topline, e->cursorRow());
  } else if (mouseY >= 0 && hwnd) {
    int clickFlags = 0;
    e->onMessage(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(mouseX, mouseY), &clickFlags);
  }
  if (block->encodingFlags & 3) {
    static int utfNotes = 0;
    setMessageExpiry(5000);
    msg(utfNotes++ < 3 ? "UTF-8 edit is not supported, copy/paste may add invalid encoding."
                       : "### utf raw edit #", true, false);
  }
  hideBookmarksWhileMoving(true);
  checkEditLocks(2);
  refresh(0);
  return 0;
}

int View::pauseEditor() {
  if (!editSession.active()) return 0;
  if (editSession.paused() == editSession.active()) {
    logError(0, "int. #215301505");
    return 9;
  }
  editSession.park();
  return 0;
}

int View::writeBackEdits() {
  // The filters reopened below commit the edits first: the texts were written back just now.
  if (anyViewReopeningFilters()) return 0;
  if (busyKind != 0) {
    logError(0, "internal #21161202: %d", busyKind);
    return 9;
  }
  if (!store) return 0;
  bool any = false;
  int rc = 0;
  {
    BusyScope busy(2, this, 0);
    if (waitNotBusy("reload") != 0) {
      logError(0, "internal #21161203");
      return 10;
    }
    TopLines tops;
    tops.remember();
    std::vector<TextBlock*> rebuilt;
    for (int i = 0; i < store->blockCount(); ++i) {
      TextBlock* b = store->blockAt(i);
      if (!b || !b->editBuffer) continue;
      if (!any) {
        releaseTheStore(*this);
        any = true;
      }
      int32_t lines = 0;
      if (b->loadFromEditBuffer(&lines) != 0) {
        rc = 9;
        continue;
      }
      // The store now holds the buffer's lines; a text ending with a line break keeps a delta of
      // one for the empty row the block does not get.
      b->editBuffer->lineCountAtStart = lines;
      rebuilt.push_back(b);
      for (int k = 0; k < viewCount; ++k) {
        View* v = viewList[k];
        for (TextEditor* e :
             {v ? v->editSession.active() : nullptr, v ? v->editSession.paused() : nullptr})
          if (e && e->buffer() == b->editBuffer) e->clearLineCache();
      }
    }
    if (any) {
      store->rebuildIndex();
      reattachBookmarks(false);
      followRebuiltTexts(*this, rebuilt);
      tops.restore();
    }
  }
  // The filtered views open again once the texts are no longer busy: a filter refuses to open
  // while they are.
  if (any) {
    editSession.setReopeningFilters(true);
    reopenFilters(0);
    editSession.setReopeningFilters(false);
    refreshAllViews(false);
  }
  return rc;
}

int View::commitEdit(int traceNumber) {
  (void)traceNumber;
  if (!editSession.active() && !anyViewEditing()) return 1;
  // Every buffer goes into the store, but only this view's editor is parked: the other views
  // go on editing on the rewritten store.
  if (writeBackEdits() != 0) {
    logError(0, "commit failed");
    return 9;
  }
  int rc = pauseEditor();
  checkEditLocks(3);
  refresh(0);
  return rc;
}

int View::commitAllEdits(int traceNumber) {
  (void)traceNumber;
  bool anyBuffer = false;
  if (store)
    for (int i = 0; i < store->blockCount(); ++i)
      if (store->blockAt(i) && store->blockAt(i)->editBuffer) anyBuffer = true;
  if (!anyBuffer) return 0;
  if (writeBackEdits() != 0) {
    logError(0, "commit failed");
    return 9;
  }
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i] && viewList[i]->editSession.active()) viewList[i]->pauseEditor();
  checkEditLocks(3);
  refresh(0);
  return 0;
}

int View::continueEdit() {
  if (editSession.active()) return 10;
  if (!editSession.paused()) return 9;
  TextEditor* e = editSession.paused();
  if (!e->buffer() || !e->block()) return 11;
  logMessage("continue edit");
  if (filterMode(false) != 0) closeFilter(true);
  editSession.setActive(e);
  editSession.setPaused(nullptr);
  state.topline = static_cast<int32_t>(clampLine(e->cursorLine() - focusOffset()));
  checkEditLocks(4);
  refresh(0);
  return 0;
}

int View::dropPausedEditor() {
  if (!editSession.paused()) return kNoPausedEditor;
  if (editSession.paused()->isModified()) return kPausedEditorModified;
  EditBuffer* buffer = editSession.paused()->buffer();
  if (!buffer) return kPausedBufferMissing;
  TextBlock* block = buffer->owner;
  if (!block) return kPausedTextMissing;
  if (filterMode(false) != 0) closeFilter(true);
  dropTextEditors(block);
  refresh(0);
  return 0;
}

int View::dropTextEditors(TextBlock* block) {
  if (!block || !block->editBuffer) return 0;
  EditBuffer* buffer = block->editBuffer;
  for (int i = 0; i < viewCount; ++i) {
    View* v = viewList[i];
    if (v) v->editSession.dropEditorsOf(buffer);
  }
  block->detachEditBuffer(buffer);
  return 0;
}

int View::saveOrRevertEdits(int mode, bool closeEditors, TextBlock* only) {
  if (editSession.active() && isUntitled(editSession.active()->block())) {
    TextBlock* b = editSession.active()->block();
    const char* chosen = chooseSaveFile("Save As", b->name + 3);
    if (!chosen) return status::kNothing;
    if (b->setName(chosen) != 0) return 9;
  }
  if (!store) return 0;
  if (mode == 1 && store->countEdited() > 1 &&
      messageBox(hwnd,
                 "Do you want to revert all changed files?\nYou may also SHIFT+click on revert\nto "
                 "revert only the currently edited file.\n",
                 "Are you sure?", MB_YESNO) != IDYES)
    return status::kNothing;
  if (busyKind != 0) return 9;
  long handled = 0, failed = 0, saved = 0, skipped = 0;
  {
    BusyScope busy(2, this, 0);
    if (waitNotBusy("reload") != 0) return 10;
    TopLines tops;
    tops.remember();
    bool any = false;
    std::vector<TextBlock*> rebuilt;
    for (int i = 0; i < store->blockCount(); ++i) {
      TextBlock* b = store->blockAt(i);
      if (!b || !b->editBuffer || (only && b != only)) continue;
      if (!any) {
        releaseTheStore(*this);
        any = true;
      }
      EditBuffer* buffer = b->editBuffer;
      bool kept = false;
      if (mode != 0) {
        if (isUntitled(b)) {
          ++skipped;
          kept = true;
        } else {
          const char* reason = nullptr;
          (void)buffer->load(&reason, nullptr);
          buffer->clearUndo();
          for (int k = 0; k < viewCount; ++k) {
            View* v = viewList[k];
            for (TextEditor* e :
                 {v ? v->editSession.active() : nullptr, v ? v->editSession.paused() : nullptr})
              if (e && e->buffer() == buffer) {
                e->clearLineCache();
                e->placeCursor(e->cursorRow(), e->cursorColumn(), false, false);
              }
          }
        }
      } else if (buffer->modified) {
        if (isUntitled(b)) {
          ++skipped;
          kept = true;
        } else if (buffer->save() == 0) {
          ++saved;
        } else {
          ++failed;
          kept = true;  // the changes stay in their editors
        }
      }
      // The store then reads the text from its file again: what was saved, or, after a
      // revert, what the file always held. This runs inside the busy scope, so the one-text
      // reload of the view (which refuses to run while busy) is not the one to call.
      if (closeEditors && !kept) {
        if (reloadThroughCoi(b) != 0) ++failed;
        else rebuilt.push_back(b);
      }
      if (!kept || mode == 0) ++handled;
    }
    if (closeEditors && skipped == 0 && failed == 0 && !only) {
      // Closing every edit leaves no editor and no buffer behind.
      for (int k = 0; k < viewCount; ++k) {
        if (!viewList[k]) continue;
        if (viewList[k]->editSession.paused()) logError(0, "int. #21612106");
        if (viewList[k]->editSession.active()) logError(0, "int. #21612107");
      }
      for (int i = 0; i < store->blockCount(); ++i)
        if (store->blockAt(i) && store->blockAt(i)->editBuffer) logError(0, "int. #21612108");
    }
    if (handled > 0 || any) {
      if (failed > 0)
        msgf("[info] %ld file%s failed to %s.", failed, failed == 1 ? "" : "s", mode ? "load" : "save");
      else if (mode != 0)
        msgf("[info] %ld file%s %sd.", handled, handled == 1 ? "" : "s", "reloa");
      else if (saved > 0)
        msgf("[info] %ld file%s %sd.", saved, saved == 1 ? "" : "s", "save");
      else
        msgf("[info] no changes to save.");
      // A text read again has built the address index already: it goes before the rebuild.
      store->freeSortedIndex();
      store->rebuildIndex();
      reattachBookmarks(false);
      followRebuiltTexts(*this, rebuilt);
      tops.restore();
    } else if (engine.traceMode) {
      msgf("[info] no files to revert.");
    }
  }
  if (skipped > 0) {
    commitAllEdits(5);
    msgfQuiet("%ld untitled files skipped. reedit to save.", skipped);
  }
  reopenFilters(0);
  store->markChanged();
  checkEditLocks(5);
  refreshAllViews(false);
  return failed > 0 ? 9 : 0;
}

int View::saveTextAs() {
  if (!editSession.active()) {
    messageBox(hwnd, "Save Text As can only be used\nfrom within text edit mode.\n",
               "No active editor open", MB_OK);
    return 1;
  }
  TextBlock* b = editSession.active()->block();
  if (!b) return logError(0, "int. #21620758"), 9;
  if (!b->name) return logError(0, "int. #21620759"), 9;
  if (!editSession.active()->buffer()) return logError(0, "int. #21620760"), 9;
  const char* chosen = chooseSaveFile("Save As", isUntitled(b) ? "untitled.txt" : b->name);
  if (!chosen) return 1;
  if (b->setName(chosen) != 0) return 9;
  if (editSession.active()->buffer()->save() != 0) return 2;
  refresh(0);
  return 0;
}

namespace {

// After the save or discard run before a load or the exit: true when the run did not let go of
// every edit, so that what comes next must not go on. A save that failed keeps its text in its
// editors, and so does an untitled text that was given no name; a run that could not start
// (cancelled, busy) did nothing. A discard keeps untitled texts too, but the user asked to drop
// them.
bool editsHeldBack(TextStore* store, int rc, bool saving) {
  if (rc != 0) return true;
  return saving && store && store->countEdited() > 0;
}

}  // namespace

int View::confirmUnsavedEdits() {
  if (!store || store->countEdited() == 0) {
    bool any = false;
    if (store)
      for (int i = 0; i < store->blockCount(); ++i)
        if (store->blockAt(i) && store->blockAt(i)->editBuffer) any = true;
    return any ? saveOrRevertEdits(1, true, nullptr) == status::kNothing : 0;
  }
  int answer = messageBox(hwnd,
                          "There are unsaved text editor changes.\n\nClick YES to SAVE all "
                          "changes.\n\nClick NO to DISCARD text changes.\n\nClick CANCEL to STOP "
                          "the current operation.\n",
                          "Save or discard text changes?", MB_YESNOCANCEL);
  if (answer == IDCANCEL) return 1;
  int rc = saveOrRevertEdits(answer == IDYES ? 0 : 1, true, nullptr);
  return editsHeldBack(store, rc, answer == IDYES) ? 1 : 0;
}

int View::askSaveOnExit() {
  int n = store ? store->countEdited() : 0;
  if (n <= 0) return 0;
  char text[200];
  std::snprintf(text, sizeof text, "%ld files have unsaved changes.\nSave these changes now?\n",
                static_cast<long>(n));
  int answer = messageBox(hwnd, text, "Save text changes?", MB_YESNOCANCEL);
  if (answer == IDCANCEL) return status::kNothing;
  int rc = saveOrRevertEdits(answer == IDYES ? 0 : 2, true, nullptr);
  return editsHeldBack(store, rc, answer == IDYES) ? status::kNothing : 0;
}

int View::newUntitledText() {
  if (busyKind != 0) {
    logError(0, "conflict with ongoing reload.");
    return 1;
  }
  if (!store) return 9;
  if (beginTextChange() != 0) return 9;
  int count = 0;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (b && b->name && strBegins(b->name, "// untitled")) ++count;
  }
  char name[40];
  if (count == 0) copyString(name, "// untitled", sizeof name);
  else std::snprintf(name, sizeof name, "// untitled.%d", count + 1);
  TextBlock* block = nullptr;
  {
    BusyScope busy(2, this, 0);
    block = store->addBlock(nullptr);
    if (!block) {
      logError(0, "failed to create new text");
      endTextChange();
      return 9;
    }
    // The new text is an empty clipboard text under its own name: the internal text is emptied
    // and the clipboard loader fills the block from it.
    (void)clip.setInternalText("");
    int rc = fillClipText(block, 0, nullptr, nullptr, 2, name);
    if (rc >= 1 && rc <= 5) msg("cannot create scratch file on disk.", true, false);
    store->rebuildIndex();
    undoSet(this, "before new text");
  }
  endTextChange();
  state.topline = static_cast<int32_t>(clampLine(block->firstLine - focusOffset()));
  refresh(0);
  toggleEdit(2, block, 2000);
  return 0;
}

int View::editFirstChangedText() {
  if (editSession.active()) {
    msg("Please close current editor first.", true, false);
    return 1;
  }
  if (!store) return 1;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (b && b->editBuffer && b->editBuffer->modified) return toggleEdit(2, b, 2012);
  }
  return 1;
}

int View::editNextChangedText() {
  if (!store) return 1;
  TextBlock* start = editSession.active() ? editSession.active()->block() : nullptr;
  if (!start) {
    uint8_t index = 0;
    start = store->blockForLine(state.topline, nullptr, &index, 0);
  }
  if (commitEdit(2013) == status::kFailed) return status::kFailed;
  int from = 0;
  for (int i = 0; i < store->blockCount(); ++i)
    if (store->blockAt(i) == start) from = i;
  const int n = store->blockCount();
  for (int step = 1; step <= n; ++step) {
    TextBlock* b = store->blockAt((from + step) % n);
    if (b && b->editBuffer && b->editBuffer->modified) {
      dropPausedEditor();
      return toggleEdit(2, b, 2013);
    }
  }
  msg("no further file to edit.", true, false);
  return 1;
}

int View::endEdit() {
  if (!editSession.active()) {
    msg("no active editor open.", true, false);
    return 1;
  }
  return toggleEdit(0, nullptr, 2014);
}

int View::revertEdit() {
  if (!editSession.active()) {
    msg("no active editor open.", true, false);
    return 1;
  }
  editSession.active()->revert();
  return toggleEdit(0, nullptr, 2015);
}

bool View::nextHitText(const char* findText, int32_t currentIndex) {
  if (fsmBuild(false, 0) != 0) return false;
  int next = fsmnext(this, currentIndex);
  if (next < 0 || next <= currentIndex) {
    msg("no further hits.", true, false);
    return false;
  }
  if (findText) setFindMask(findText, true);
  editSession.setNextHitText(next);
  return true;
}

void View::editNextHit(bool jumpOnly) {
  if (commitEdit(2100) == status::kFailed) return;
  if (!store) return;
  TextBlock* block = store->blockAt(editSession.nextHitText());
  if (!block) {
    logError(0, "int. #21921");
    return;
  }
  for (int guard = 0; guard < 100; ++guard) {
    if (filterMode(false) != 0) closeFilter(true);
    if (nextHit(block->firstLine, false) != 0) return;
    if (jumpOnly) return;
    int64_t line = state.resultLine;
    uint8_t index = 0;
    TextBlock* hitBlock = store->blockForLine(static_cast<int32_t>(line), nullptr, &index, 0);
    if (!hitBlock) {
      logError(0, "int. #21922");
      return;
    }
    if (whyNotEditable(hitBlock)) {
      logMessage("skipping uneditable");
      block = store->blockAt(index + 1);
      if (!block) return;
      continue;
    }
    dropPausedEditor();
    if (toggleEdit(4 | 2, hitBlock, 2100) != 0 || !editSession.active()) return;
    editSession.active()->placeCursor(line - hitBlock->firstLine, 0, false, false);
    // The hit may stand at the start of its row: the repeat's search begins at the cursor.
    editSession.active()->searchAtCursor = true;
    editSession.active()->onCommand(CMD_REPEAT_EDIT_TWO_STEPS);
    if (editSession.active()) editSession.active()->searchAtCursor = false;
    return;
  }
}

