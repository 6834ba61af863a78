// view/ViewList.cpp - the view list, the neighbour lookups and the operations on all views.
#include "view/ViewList.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "scripts/NetlogFollow.h"
#include "textstore/NetTextReceiver.h"
#include "view/View.h"

// Keeps the global array of views and the helpers that look views up in it or apply one operation
// across it. A view's index is its zero-based slot, which the neighbour lookups rely on, while the
// number taken by viewByNumber starts at one. The loops stop at viewCount or at the first null
// slot, so the array has to be filled without gaps for every view to be reached. Closing and
// reopening filters form a pair joined by rememberedFilterMode in each view.
View* viewList[kMaxViews];
int viewCount = 0;

// Slot 0 has no left neighbour, which is a normal result, but an index at or past viewCount is
// logged as an internal error.
View* lview(View* view) {
  int i = view->index;
  if (i <= 0) return nullptr;
  if (i >= viewCount) {
    logError(0, "int. #21560622");
    return nullptr;
  }
  View* left = viewList[i - 1];
  if (!left) {
    logError(0, "int. #21560623");
    return nullptr;
  }
  // A mismatch between slot and stored index is only logged; the view found in the slot is still
  // returned.
  if (left->index != i - 1) logError(0, "lview index error %d %d", left->index, i - 1);
  return left;
}

View* rview(View* view) {
  int i = view->index;
  // Being the last view is an ordinary case here, so it returns null without a log entry.
  if (i < 0 || i + 1 >= viewCount) return nullptr;
  View* right = viewList[i + 1];
  if (!right) {
    logError(0, "int. #21560624");
    return nullptr;
  }
  if (right->index != i + 1) logError(0, "rview index error %d %d", right->index, i + 1);
  return right;
}

View* viewByNumber(int number) {
  // With three views, numbers 1 to 3 map to slots 0 to 2.
  if (number < 1 || number > viewCount) return nullptr;
  View* view = viewList[number - 1];
  if (!view) logError(0, "int. #217150539");
  return view;
}

void refreshAllViews(bool noRecompose) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    if (!noRecompose) viewList[i]->recompose(0);
    viewList[i]->repaint(0);
  }
}

void clampAllViewsToEnd() {
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->clampTopToEnd();
}

void closeAllFilters(bool remember) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    // A view whose filter was closed before and is still to open again keeps that mode.
    const int open = view->filterMode(false);
    // The mode has to be read before closeFilter runs. Without remember, an earlier remembered
    // mode is dropped too, so reopenFilters will skip this view.
    view->rememberedFilterMode = !remember ? 0 : open != 0 ? open : view->rememberedFilterMode;
    view->closeFilter(remember);
  }
}

void reopenFilters(int value) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    int mode = view->rememberedFilterMode;
    // Cleared before the checks, so a remembered mode is used up by one call even if a filter is
    // already open.
    view->rememberedFilterMode = 0;
    if (mode == 0 || view->filterMode(false) != 0) continue;
    int following = netTextFollowing();
    // While network text is being followed, the first view gets mode 1 whatever mode it
    // remembered.
    if (i == 0 && following != 0) {
      view->setFilter(1, true, 0);
      if (following == 1) view->scrollToEnd(true);
    } else {
      view->setFilter(mode, value != 0, 0);
    }
  }
}

bool anyViewEditing() {
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i]->isEditing()) return true;
  return false;
}

void sendCommandToAllViews(int commandId, int detail, int value) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->onCommand(commandId, detail, value);
}

void stopAllFileMonitors() {
  for (int i = 0; i < viewCount && viewList[i]; ++i)
    if (viewList[i]->isMonitoring()) viewList[i]->stopFileMonitor();
}

void checkWorkDirChange() {
  static char lastSeen[MAX_PATH + 1];
  static bool seen = false;
  char current[MAX_PATH + 1];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // Windows returns 0 on failure and the needed size when the buffer is too small; in both cases
  // current holds no usable path.
  if (length == 0 || length >= sizeof current) return;
  if (seen && std::strcmp(current, lastSeen) == 0) return;
  bool first = !seen;
  copyString(lastSeen, current, sizeof lastSeen);
  seen = true;
  // The first successful call only records the directory, as there is nothing to compare it with
  // yet.
  if (first) return;
  char text[MAX_PATH + 40];
  std::snprintf(text, sizeof text, "workdir changed: %s", current);
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->blueMsg(text, true, false);
}

void cycleSenderPrefix(View* view) {
  static const char* const kPrefixMessages[] = {"Sender info prefixes disabled.",
                                                "Prefixing network text by sender IP and port.",
                                                "Prefixing network text by last IP part."};
  // Steps 0, 1, 2 and back to 0. The result also indexes kPrefixMessages, so the modulus must
  // equal the number of messages. The mode changes even when no view is given.
  int32_t mode = (netTextReceiver.prefixMode + 1) % 3;
  netTextReceiver.prefixMode = mode;
  if (!view) return;
  view->msg(kPrefixMessages[mode], true, false);
  view->refresh(0);
}

int mouseBookDelay() {
  return KNConfig::getBool(ConfId::kEnableMouseBookDelay) ? config.mouseBookDelay : 0;
}

void refreshAllViewsBy(int type, int traceValue) {
  for (int i = 0; i < viewCount && viewList[i]; ++i) viewList[i]->refreshByType(type, traceValue);
}

void refreshViewByIndex(int index, bool noRecompose) {
  if (index < 0 || index >= viewCount || !viewList[index]) return;
  if (!noRecompose) viewList[index]->recompose(0);
  viewList[index]->repaint(0);
}

void repaintAllStatusLines() {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    viewList[i]->composeStatusLines();
    viewList[i]->repaint(0);
  }
}

void clearSkipMarks() {
  for (int i = 0; i < viewCount && viewList[i]; ++i) {
    View* view = viewList[i];
    // Read before the reset, so that only views that had a mark are repainted.
    bool had = view->reloadSkipped != 0;
    view->reloadSkipped = 0;
    view->skippedReloads = 0;
    view->skippedReloadMb = 0;
    if (had) view->repaint(0);
  }
}

// Cuts the pattern at its stars. The first piece must start the text and later pieces must occur
// somewhere in it, so "ch*end" matches "chapter end 2". A pattern without a star is a
// case-sensitive prefix test.
bool matchStarPattern(const char* text, const char* pattern) {
  char pieces[90];
  // Works on a copy because the stars are overwritten with terminators below.
  copyString(pieces, pattern ? pattern : "", sizeof pieces);
  if (!text) text = "";
  char* piece = pieces;
  bool first = true;
  while (piece) {
    char* star = std::strchr(piece, '*');
    if (star) *star = 0;
    size_t length = std::strlen(piece);
    if (first) {
      if (std::strncmp(text, piece, length) != 0) return false;
    } else if (length > 0 && !std::strstr(text, piece)) {
      return false;
    }
    first = false;
    piece = star ? star + 1 : nullptr;
  }
  return true;
}
