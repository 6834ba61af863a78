// view/ClipWatcher.cpp - joining the clipboard viewer chain.
#include "view/ClipWatcher.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "config/Config.h"
#include "controls/ClipUrlMenu.h"
#include "controls/Clipboard.h"
#include "textstore/BusyState.h"
#include "textstore/ClipText.h"
#include "view/View.h"
#include "view/ViewList.h"

// Joins the first view's window to the clipboard viewer chain and acts on clipboard changes in
// that view. A change is read into an allocated copy, compared with the digest of the previous
// text, and then drives the configured reload or append, the offer of names and the searches in
// views 1 to 3. The kept digest is shared by the process, and the clipboard busy count is held
// from the read to the end of the searches.
HWND clipViewerWindow = nullptr;
HWND nextClipViewer = nullptr;

int installClipWatcher() {
  if (clipViewerWindow) return 0;
  if (viewCount < 1) return logError(0, "int. #161291") + 9;
  View* first = viewList[0];
  if (!first) return logError(0, "int. #161292") + 9;
  if (!first->hwnd) return logError(0, "int. #161293") + 9;
  clipViewerWindow = first->hwnd;
  nextClipViewer = SetClipboardViewer(first->hwnd);
  if (engine.traceMode)
    logMessage("[blue] clipviewer set, next=%lxh, own=%lxh",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(nextClipViewer)),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(first->hwnd)));
  else
    logMessage("listening for clipboard changes.");
  return 0;
}

namespace {

constexpr UINT_PTR kClipboardTimer = 12;
constexpr int kTraceHeadChars = 50;

unsigned char lastClipDigest[16] = {};  // MD5 of the last clipboard text handled
bool clipDigestKept = false;

// The text begins with a drive path ("c:\\", "c:/"), "http://" or "ftp://".
bool looksLikeNames(const char* text) {
  // Setting bit 0x20 folds the drive letter to lower case. The tests stop at the first mismatch,
  // so a text shorter than three characters is not read past its terminator.
  if (((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z') && text[1] == ':' && isPathSeparator(text[2]))
    return true;
  return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "ftp://", 6) == 0;
}

bool isBlankText(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// A last line without a newline counts too: "a\nb" gives 2, "a\n" gives 1 and an empty text 0.
long countLines(const char* text) {
  long n = 0;
  const char* p = text;
  for (; *p; ++p)
    if (*p == '\n') ++n;
  if (p > text && p[-1] != '\n') ++n;
  return n;
}

}  // namespace

// Dropping the flag is enough: the stale digest bytes are not compared while it is false, so the
// next text is handled even when it repeats the last one.
void forgetClipDigests() { clipDigestKept = false; }

void View::onClipboardChange() {
  if (busyKind != 0) {
    logMessage("can't handle clip change while loading");
    return;
  }
  if (clip.busyCount > 0) return;
  if (viewCount < 1 || viewList[0] != this) return;
  if (!clip.hasContent()) return;
  // Counted as an own clipboard operation, so that the loads below cannot start another round.
  clipBusyEnter();
  int status = 0;
  // The text belongs to this method from here on; each later exit has to free it and leave the
  // busy count.
  char* text = clip.takeText(1, &status);
  if (!text) {
    if (status == clipread::kHeld) {
      // A held clipboard is tried again through the timer only while raiseLevel accepts another
      // step; otherwise the change is given up with an error.
      if (config.clip.raiseLevel()) {
        logMessage("[note] clipboard access conflict, using delay (%ld)", static_cast<long>(config.clip.readDelay));
        logMessage("... an external application seems to have errors.");
        armTimer(kClipboardTimer, static_cast<int32_t>(config.clip.readDelay));
      } else {
        logMessage("[error] cannot read clipboard content (%ld,1)", static_cast<long>(status));
        logMessage("[note] you may try to increase the clipautodelay values");
      }
    } else {
      logMessage("[error] cannot read clipboard content (%ld,2)", static_cast<long>(status));
      logMessage("[note] there was an unrecoverable error, maybe out of mem");
    }
    clipBusyLeave();
    return;
  }
  if (!config.clip.allowDuplicates) {
    unsigned char digest[16];
    md5Digest(text, static_cast<int64_t>(std::strlen(text)), digest);
    bool same = clipDigestKept && std::memcmp(digest, lastClipDigest, sizeof digest) == 0;
    // Only the latest digest is kept, so A, A skips the second text, but A, B, A handles all
    // three.
    std::memcpy(lastClipDigest, digest, sizeof digest);
    clipDigestKept = true;
    if (same) {
      if (engine.traceMode) logMessage("skipping dup clip");
      std::free(text);
      clipBusyLeave();
      return;
    }
  }
  if (engine.traceMode) logMessage("[blue] %.*s", kTraceHeadChars, text);
  const ClipControl& c = config.clip;
  if (c.autoReload || c.autoAppend) {
    // Append wins when both settings are on. A refused load is not reported as a failure.
    int rc = loadClipboard(c.autoAppend ? 1 : 0, 1);
    if (rc != 0 && rc != kClipLoadRefused) logMessage("[note] failed to reload clipboard, rc %ld", static_cast<long>(rc));
    if (engine.traceMode) logMessage("[blue] clipboard %s", c.autoAppend ? "appended" : "reloaded");
    repaint(0);
  }
  if (c.fileNameMonitoring && looksLikeNames(text) && chrome.offerClipUrls(countLines(text)))
    repaint(0);
  for (int i = 0; i < 3; ++i) {
    if (!c.searchInView[i]) continue;
    View* target = viewByNumber(i + 1);
    if (!target) continue;
    int delayed = 0;
    // The clipboard control has no search flag of its own (no control or key sets one), so the
    // searches get 2 alone.
    if (!isBlankText(c.pathMasks[i])) (void)target->execUserCommand(c.pathMasks[i], 1, 0, &delayed, 2, nullptr);
    if (!isBlankText(c.findMasks[i])) (void)target->execUserCommand(c.findMasks[i], 0, 0, &delayed, 2, nullptr);
  }
  std::free(text);
  clipBusyLeave();
}
