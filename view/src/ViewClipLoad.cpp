// view/ViewClipLoad.cpp - the clipboard text loaded as the text "// clip" (load, append, clear),
// the view's jump to it, and the clipboard's list of names loaded as files. The block is filled
// by the engine (textstore/ClipText.h); the clipboard itself is read here.
#include "view/View.h"

#include <cstdlib>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/StringTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "controls/Clipboard.h"
#include "textstore/BusyState.h"
#include "textstore/ClipText.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"

int32_t clipLoadCount = 0;

namespace {

// Where the view goes after a load or append, and the separator between appends, are the
// option rows of the general settings page, which the setup dialog shows. The clipboard
// automation keys of the same meaning ("clipreloadtop", "clipreloadbottom", "clipaddsep") are
// only kept and written back with the configuration file: one setting is read from one place.

TextBlock* firstClipText(TextStore* store) {
  for (int i = 1; i < store->blockCount(); ++i) {
    TextBlock* b = store->blockAt(i);
    if (b->isClip) return b;
  }
  return nullptr;
}

// The clipboard's text for a load or an append, or none with *status set when it cannot be
// read (held by another program, a drop of several files, ...): the text stays as it was then.
// An empty clipboard reads as an empty text.
char* readClipText(int mode, int* status) {
  *status = 0;
  char* text = clip.takeText(mode, status);
  if (text || *status == clipread::kNothingOffered) *status = 0;
  return text;
}

// Fills the block from the text read before (none: only the header lines).
int fillClipFrom(TextBlock* block, int flags, const char* text, int64_t* lines, int64_t* chars, int mode,
                 const char* name) {
  ClipFill fill;
  fill.name = name;
  fill.useSeparator = KNConfig::getBool(ConfId::kClipAppendUseSeparator);
  fill.separator = config.clip.separator;
  fill.scratchPath = (flags & clipfill::kScratchFile) ? name : nullptr;
  fill.markClip = mode != 2;
  return fillClipBlock(block, flags, text ? text : "", fill, lines, chars);
}

}  // namespace


int View::loadClipboard(int kind, int automatic) {
  stopAllFileMonitors();
  if (busyKind != 0) return 1;
  if (automatic && config.clip.minLines > 1) {
    int64_t count = 0;
    if (clip.lineCount(1, &count) != 0) {
      (void)config.clip.raiseLevel();
      logMessage("[note] clipboard access conflict, using delay (%ld)", static_cast<long>(config.clip.readDelay));
      logMessage("... failed to read clipboard content, please try again.");
      return kClipLoadRefused;
    }
    if (count < static_cast<int64_t>(config.clip.minLines)) {
      if (engine.traceMode) logMessage("ignoring %ld lines in clip", static_cast<long>(count));
      return kClipLoadRefused;
    }
  }
  if (commitAllEdits(2111) != 0) return kClipLoadRefused;
  if (!store) store = &textStore;
  int rc = 0;
  bool nothingToClear = false;
  int64_t lines = 0, chars = 0;
  {
    BusyScope busy(2, this, 0);
    if (waitNotBusy("loadclip") != 0) {
      logError(0, "failed to open clip");
      return 9;
    }
    bool jumps =
        KNConfig::getBool(ConfId::kClipLoadTop) || KNConfig::getBool(ConfId::kClipLoadBottom);
    if (jumps && filterMode(false) != 0) closeFilter(true);
    closeAllFilters(true);
    killViewTimers();
    detachBookmarks();
    TextBlock* block = firstClipText(store);
    if (!block && kind == 2) {
      nothingToClear = true;
    } else {
      // Read before the store is touched: a clipboard that cannot be read adds no text and
      // leaves the clipboard text as it was.
      int status = 0;
      char* text = kind == 2 ? nullptr : readClipText(0, &status);
      if (status != 0) {
        rc = 9;
      } else {
        if (!block) {
          block = store->addBlock(nullptr);
          kind = 0;
        }
        rc = block ? fillClipFrom(block, kind, text, &lines, &chars, 0, nullptr) : 9;
      }
      std::free(text);
    }
    reattachBookmarks(true);
    markAllFiltersDirty();
  }
  reopenFilters(0);
  refreshAllViews(false);
  if (nothingToClear) return 1;
  if (rc != 0) {
    logError(0, "failed to (re)load clip (1)");
    // The view shows the log: the failure is seen at once, not at the next paint.
    if (!automatic) repaint(0);
    return 9;
  }
  if (kind == 2) {
    clipLoadCount = 0;
    msgfQuiet("clip text cleared.");
    setTitle(true, "clip cleared");
  } else {
    ++clipLoadCount;
    msgfQuiet(kind == 1 ? "appended %ld lines, %ld chars from clip." : "loaded %ld lines, %ld chars from clip.",
              static_cast<long>(lines), static_cast<long>(chars));
    setTitle(true, "clip %ld done", static_cast<long>(clipLoadCount));
    if (KNConfig::getBool(ConfId::kClipLoadTop)) (void)jumpToClipText(false, -1);
    else if (KNConfig::getBool(ConfId::kClipLoadBottom)) (void)jumpToClipText(true, -1);
  }
  recompose(0);
  if (!automatic) repaint(0);
  return 0;
}

int View::fillClipText(TextBlock* block, int flags, int64_t* lines, int64_t* chars, int mode,
                       const char* name) {
  if (busyKind == 0) {
    logError(0, "internal #2812281");
    return 9;
  }
  char* text = nullptr;
  if (!(flags & clipfill::kHeaderOnly)) {
    int status = 0;
    text = readClipText(mode, &status);
    if (status != 0) return 9;  // the block stays as it was
  }
  int rc = fillClipFrom(block, flags, text, lines, chars, mode, name);
  std::free(text);
  return rc;
}

int View::jumpToClipText(bool bottom, int64_t offset) {
  TextBlock* b = firstClipText(store ? store : &textStore);
  if (!b) return 5;
  int64_t top;
  if (offset == -1) top = bottom ? b->endLine - rows + 3 : b->firstLine - 5;
  else top = b->firstLine + offset - focusOffset();
  state.topline = static_cast<int32_t>(clampLine(top));
  return 0;
}

int View::loadClipboardFileList(bool append) {
  if (busyKind != 0) return 1;
  if (commitAllEdits(2112) != 0) return 2;
  int status = 0;
  char* text = clip.takeText(0, &status);
  if (!text) {
    logError(0, "cannot read clipboard (%ld,3)", static_cast<long>(status));
    return 0;
  }
  StringTable list;
  int rc = 0;
  for (char* p = text; *p && rc == 0;) {
    char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    char kept = *end;
    *end = 0;
    if (end > p) rc = list.addEntry(p);
    *end = kept;
    p = end;
    while (*p == '\r' || *p == '\n') ++p;
  }
  std::free(text);
  if (rc != 0) return 9;
  return loadPath("", append ? 1 : 0, &list);
}
