// textstore/Reload.h - reading changed texts again in place: the reload scan over the store, the
// reload of one text from its source, and the file size query of the file monitor.
#pragma once

#include <cstdint>

class TextBlock;
class TextStore;

// Flags of a reload scan.
namespace reloadflag {
constexpr int kNoTimeLimit = 0x01;   // the scan may take as long as it needs
constexpr int kAutomatic = 0x02;     // only names of the limit mask; the size limit applies
constexpr int kLargeToo = 0x04;      // with kAutomatic: no size limit
constexpr int kUnchangedToo = 0x08;  // reload even when the file did not change
constexpr int kNetTextRestart = 0x10; // restart the network-text receiver instead
}  // namespace reloadflag

// What a reload scan needs of the view that runs it; every function may be none (the probe and
// the tests run a scan without a view).
struct ReloadSink {
  void* context = nullptr;  // handed to every function, not owned
  // Before the first text changes: the filtered views are closed and remembered, the view
  // timers killed, the bookmarks detached.
  void (*beforeFirstChange)(void* context) = nullptr;
  // A text on the view's message line (logged, not repainted); expireMs above 0 lets it expire.
  void (*message)(void* context, const char* text, int expireMs) = nullptr;
  // Between two candidates of a scan of all texts (the index counts them from 0): repaint now
  // and then, dispatch waiting messages.
  void (*between)(void* context, int candidate) = nullptr;
  // Drops the editors of a text whose edit buffer holds no unsaved changes.
  void (*dropEditors)(void* context, TextBlock* block) = nullptr;
  int32_t tabSize = 4;  // the view's tab size, for wrapping
};

// One scan: the flags above, a name (texts whose name equals it without case and trailing white
// space) or a block (that one only), and a wrap column above 0 to re-wrap instead of reloading.
struct ReloadRequest {
  int flags = 0;
  const char* name = nullptr;
  TextBlock* block = nullptr;
  int32_t wrapColumn = 0;
  bool stream = false;
};

// What a scan did.
struct ReloadOutcome {
  int32_t done = 0;          // texts reloaded (or wrapped), failures included
  int32_t reloaded = 0;      // reloads that succeeded
  int32_t failed = 0;        // reloads that failed (the old text kept)
  int32_t candidates = 0;    // texts looked at
  int32_t sizeSkipped = 0;   // changed texts skipped by the size limit
  int64_t sizeSkippedMb = 0; // and their megabytes
  int32_t maskMatched = 0;   // names the limit mask let through
  int32_t maskSkipped = 0;   // names it kept out
  bool maskUsed = false;     // the limit mask applied
  bool stopped = false;      // a stop request or the time limit ended the scan
};

// The reload scan over the blocks of the store (the caller has committed the edits and marked
// the store busy). Logs and shows its messages; returns outcome->done. The text of a text that
// fails to reload stays as it was. Names of texts from a network stream are never asked.
int reloadScan(TextStore* store, const ReloadRequest& request, ReloadSink* sink,
               ReloadOutcome* outcome);
// Reads the text again from its source into a fresh block and takes the fresh content over only
// when the read succeeded: 0; 9 after a logged failure ("failed to reload: %s"), the old text
// untouched. A wrapped text is wrapped again with the tab size.
int reloadTextBlock(TextBlock* block, int32_t tabSize);
// The file's size by opening it and seeking to its end: -1 cannot be opened, -2 the seek
// failed, -3 the position cannot be read.
int64_t fileSizeOf(const char* path);
