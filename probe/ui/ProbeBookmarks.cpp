// probe/ui/ProbeBookmarks.cpp - kvprobe bm: bookmark set files written and read through a
// window-less view over a loaded folder, the bookmark list as text exported and imported.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkListText.h"
#include "bookmarks/BookmarkSets.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "config/KNConfig.h"
#include "controls/MessageBox.h"
#include "textstore/BusyState.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextStore.h"
#include "view/View.h"
#include "view/ViewGeometry.h"

namespace {

// Writes, reads, exports and imports bookmark sets through a view without a window. The runner
// checks the mode and its arguments, sets up the store, makes message boxes answer yes, loads the
// folder text if one is given and only then makes the view, which takes its settings from the
// loaded store. Writing turns each description into a bookmark and saves the set; reading and
// exporting load a set file first; importing hands the view a text. The bookmarks themselves live
// in the global bookmarkTable, which the printing reads back.
constexpr const char* kUsage =
    "usage: kvprobe bm write SETFILE [--load FOLDERTEXT] BOOKMARK...\n"
    "       kvprobe bm read SETFILE [--load FOLDERTEXT]\n"
    "       kvprobe bm export SETFILE --load FOLDERTEXT\n"
    "       kvprobe bm import TEXTFILE --load FOLDERTEXT\n"
    "BOOKMARK: line=N,title=T,find=MASK,path=MASK,top=N (N a global line)\n";

// Answers yes to whatever is asked, so that no dialog waits for a user.
int answerYes(const char*, const char*, unsigned) { return IDYES; }

// Where a set file name puts the set: "BASE.N.knbm" gives BASE and N; any other name is
// written as set 1 of a base beside it and moved to the name.
struct SetPlace {
  std::string base;
  int set = 1;
  // True when the given name already is the name of a numbered set, so that no temporary copy or
  // move is needed.
  bool direct = false;
};

SetPlace placeOf(const char* setFile) {
  SetPlace p;
  std::string name = setFile;
  size_t n = name.size();
  // The length test leaves at least one character for the base and keeps the indexes in range.
  // "notes.3.knbm" has 12 characters: the dot is at 5 and the digit at 6, giving base "notes" and
  // set 3. With two digits, as in "notes.12.knbm", position 6 holds no dot, so the name goes the
  // indirect way.
  if (n > 7 && name.compare(n - 5, 5, ".knbm") == 0 && name[n - 7] == '.' && name[n - 6] >= '1' && name[n - 6] <= '9') {
    p.base = name.substr(0, n - 7);
    p.set = name[n - 6] - '0';
    p.direct = true;
  } else {
    p.base = name + ".probe";
  }
  return p;
}

int loadFolderText(const char* folderText) {
  // The busy kind is changed only for the time of the load and put back before the result is
  // looked at, so a failed load restores it too.
  int previous = busyKind;
  busyKind = 1;
  LoadViewSink sink;
  char root[1100];
  DWORD attributes = GetFileAttributesA(folderText);
  // The failure value has all bits set and would pass the directory test, so it is ruled out
  // first. A text that is not a plain existing path therefore counts as no folder.
  bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  int rc = loadStartupFolderText(sink, folderText, folder, root, sizeof root);
  busyKind = previous;
  // Which results count as failure is decided by startupLoadEnds, so a nonzero result can still go
  // on as a load.
  if (startupLoadEnds(rc)) {
    std::fprintf(stderr, "cannot load: %s\n", folderText);
    return 9;
  }
  return 0;
}

std::unique_ptr<View> makeView() {
  auto view = std::make_unique<View>();
  view->store = &textStore;
  bool on = false, namesOnPrefix = false;
  textStore.linePrefix(&on, &namesOnPrefix);
  // Must follow the load, since the block count and the prefix setting are read from the store as
  // it is now.
  view->setStoreInfo(textStore.blockCount() > 2, namesOnPrefix);
  return view;
}

void printEntries(View& view) {
  int listed = listedBookmarkCount();
  for (int i = 0; i < listed; ++i) {
    ViewState& e = bookmarkTable.entries[i];
    const char* name = "";
    TextStore* s = &textStore;
    bool failed = false;
    int index = s->blockIndexForLine(e.spotline, &failed);
    // The name stays empty when the line has no block, falls into block 0 or belongs to a block
    // without a name.
    if (!failed && index > 0 && s->blockAt(index)->name) name = s->blockAt(index)->name;
    if (e.rem) name = "";
    std::printf("%s\t%ld\t%s\t%s\t%s\tlost %d\n", e.clipText, static_cast<long>(e.rem ? 0 : e.spotline), name,
                e.findQuery.maskText, e.pathMask, e.lost ? 1 : 0);
  }
  (void)view;
  for (int i = 0; i < errorDetailCount(); ++i) {
    std::string detail = errorDetailAt(i);
    if (detail.empty()) continue;
    std::string shown;
    // A line feed inside a detail is printed as backslash and n, which keeps each detail on one
    // output line.
    for (char c : detail) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("detail: %s\n", shown.c_str());
  }
}

// One BOOKMARK description into the view's state and a bookmark.
bool addFromDescription(View& view, const char* description) {
  ViewState& s = view.state;
  // The same view state serves each description in turn, so the texts are emptied first; otherwise
  // a bookmark without a title would take the title of the one before.
  s.findQuery.maskText[0] = 0;
  s.pathMask[0] = 0;
  s.clipText[0] = 0;
  long line = -1;
  long top = -1;
  std::string text = description;
  size_t start = 0;
  // The loop also runs with start at the very end, so an empty description or a trailing comma
  // yields an empty item and is refused.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    // The text is split at commas before escapes are decoded, so a value cannot hold a comma, but
    // it can hold further '=' signs and an escaped tab or line feed.
    std::string key = item.substr(0, eq), value = decodeProbeEscapes(item.substr(eq + 1));
    if (key == "line") line = std::strtol(value.c_str(), nullptr, 10);
    else if (key == "top") top = std::strtol(value.c_str(), nullptr, 10);
    else if (key == "title") copyString(s.clipText, value.c_str(), sizeof s.clipText);
    else if (key == "find") copyString(s.findQuery.maskText, value.c_str(), sizeof s.findQuery.maskText);
    else if (key == "path") copyString(s.pathMask, value.c_str(), sizeof s.pathMask);
    else return false;
    start = end + 1;
  }
  if (line < 0) return false;
  // Without top= the bookmarked line is also the top line: "line=40" gives 40, "line=40,top=35"
  // gives 35.
  s.topline = static_cast<int32_t>(top >= 0 ? top : line);
  bookmarkTable.selected = -1;
  return view.addBookmark(static_cast<int32_t>(line), 0) == 0;
}

int readSet(View& view, const SetPlace& place, const char* setFile) {
  std::string temporary;
  if (!place.direct) {
    temporary = bookmarkSetFileName(place.base.c_str(), 1);
    // The file is copied to the name that set 1 of the temporary base has, replacing a leftover
    // copy, because sets are loaded by base and number and not by file name.
    if (!CopyFileA(setFile, temporary.c_str(), FALSE)) {
      std::fprintf(stderr, "cannot read: %s\n", setFile);
      return 9;
    }
  }
  (void)KNConfig::setBookmarkDir(place.base.c_str());
  int lost = 0;
  int rc = view.loadBookmarkSet(place.set, &view.state, &lost, nullptr);
  bookmarkTable.openSet = place.set;
  // The copy is removed whatever the load returned; the set has been read by then.
  if (!temporary.empty()) DeleteFileA(temporary.c_str());
  return rc;
}

int runBm(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::string mode = argv[1];
  const char* file = argv[2];
  const char* folderText = nullptr;
  std::vector<const char*> descriptions;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc) folderText = argv[++i];
    else descriptions.push_back(argv[i]);
  }
  bool known = mode == "write" || mode == "read" || mode == "export" || mode == "import";
  // Descriptions go only with write, and export and import need a folder text. This is checked
  // before the store or any file is touched.
  if (!known || (mode != "write" && !descriptions.empty()) || ((mode == "export" || mode == "import") && !folderText)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (setUpProbeStore() != 0) return 9;
  engineNotifications.messageBox = answerYes;
  messageBoxSettings.answer = IDYES;
  engine.MessageCallback = onEngineMessage;
  if (folderText && loadFolderText(folderText) != 0) return 9;
  auto view = makeView();
  bookmarkListVisibility.hidden = 0;
  bookmarkTable.openSet = 1;
  SetPlace place = placeOf(file);
  int rc = 0;
  if (mode == "write") {
    for (const char* description : descriptions) {
      // A bad description ends the command before anything is saved, so an existing set file stays
      // as it was.
      if (!addFromDescription(*view, description)) {
        std::fprintf(stderr, "bad BOOKMARK: %s\n", description);
        return 1;
      }
    }
    (void)KNConfig::setBookmarkDir(place.base.c_str());
    rc = view->saveBookmarkSet(place.set, 0, 1);
    if (rc == 0 && !place.direct) {
      std::string written = bookmarkSetFileName(place.base.c_str(), 1);
      // The set was saved under the temporary base, so "out.knbm" is first written as set 1 of
      // "out.knbm.probe" and then moved over the requested name.
      if (!MoveFileExA(written.c_str(), file, MOVEFILE_REPLACE_EXISTING)) rc = 9;
    }
    if (rc != 0) std::fprintf(stderr, "cannot write: %s\n", file);
    std::printf("written: %d\n", rc);
    return rc;
  }
  if (mode == "import") {
    std::string text;
    // Binary mode passes the line ends to the import exactly as the file has them.
    FILE* f = std::fopen(file, "rb");
    if (!f) {
      std::fprintf(stderr, "cannot read: %s\n", file);
      return 9;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    rc = view->importBookmarks(text.c_str());
    std::printf("import: %d\n", rc);
    printEntries(*view);
    // The import's result is only printed; the exit code stays 0 so long as the file could be
    // opened. Read does the same with its own result.
    return 0;
  }
  rc = readSet(*view, place, file);
  if (mode == "export") {
    std::string text;
    bookmarkListText(view.get(), text);
    std::fputs(text.c_str(), stdout);
    // The list is printed whatever the load gave; only results above kNothing become the exit
    // code.
    return rc > status::kNothing ? rc : 0;
  }
  std::printf("read: %d\n", rc);
  printEntries(*view);
  return 0;
}

const ProbeRegistrar bmCommand({"bm",
                          "write SETFILE [--load FOLDERTEXT] BOOKMARK... | read SETFILE [--load FOLDERTEXT] | export SETFILE "
                          "--load FOLDERTEXT | import TEXTFILE --load FOLDERTEXT: bookmark set files and lists",
                          runBm});

}  // namespace
