// bookmarks/BookmarkSets.cpp - set files: names, writing, reading, opening and copying sets.
#include "bookmarks/BookmarkSets.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/Clock.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/SmallHelpers.h"
#include "base/Status.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkSetFile.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/UserControl.h"
#include "textstore/TextStore.h"
#include "controls/MessageBox.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

// Keeps the numbered bookmark sets of one base path in step with the single global bookmarkTable.
// Saving runs from saveBookmarkSet through encodeBookmarkSet and writeBookmark to a file
// replacement; loading runs from loadBookmarkSet through loadBookmarkBytes to readBookmark, which
// finds places again in the loaded text. The table holds one set at a time, so changes must be
// saved before a load clears them. Control entries come from the configuration: they are left out
// of the file and put back on loading. Result codes are ordered, and callers compare them with
// kNothing or kSoft to tell mild outcomes from failures.
constexpr const char* kLoadError = "bookmark loading error: ";

// Counts a set being read while it lives.
class LoadingScope {
public:
  // A counter instead of a flag, so that nested loads keep it above zero until the outermost one
  // ends. The destructor lowers it on every return path.
  LoadingScope() { ++bookmarkTable.loading; }
  ~LoadingScope() { --bookmarkTable.loading; }
  // A copy would lower the count a second time without having raised it.
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;
};

void clearTable() {
  for (ViewState& e : bookmarkTable.entries) std::memset(static_cast<void*>(&e), 0, sizeof e);
}

// Appends to bytes, so the caller passes an empty string. An empty file still gives true;
// loadBookmarkBytes then turns it down for being shorter than 8 bytes.
bool readWholeFile(const char* name, std::string* bytes) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
  std::fclose(f);
  return true;
}

// Gives the low 32 bits of the size of a file named exactly like the base, or -1 when there is
// none or it is a directory. The value becomes sfs1, which the loader requires but does not
// compare.
int32_t baseFileSize() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!KNConfig::hasBookmarkDir() ||
      !GetFileAttributesExA(KNConfig::bookmarkDir(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return -1;
  }
  return static_cast<int32_t>(data.nFileSizeLow);
}

// Control entries of the type "4" controls with a title, from index on while below 95.
int insertControlEntries(int index) {
  for (int slot = 0; slot < UserControl::kSlots && index < BookmarkTable::kAppendable; ++slot) {
    if (std::strcmp(KNConfig::getvar(UserControl::varId(slot, UserControl::kType)), "4") != 0) continue;
    const char* title = KNConfig::getvar(UserControl::varId(slot, UserControl::kTitle));
    if (!title[0]) continue;
    // The index moves only for a slot that is used, so the control entries stay adjacent. A gap
    // would end the run that listedBookmarkCount counts.
    ViewState& e = bookmarkTable.entries[index++];
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.rem = 1;
    e.valid = 1;
    e.tabSize = 3;
    copyString(e.clipText, title, sizeof e.clipText);
    // isControlEntry knows a control by this exact text with nothing behind the number, so both
    // formats have to change together.
    std::snprintf(e.pathMask, sizeof e.pathMask, "// control %u", static_cast<unsigned>(slot));
  }
  return index;
}

// True when two bases name the same place: the same full path, compared without case.
bool isSameBase(const char* first, const char* second) {
  char a[MAX_PATH * 2], b[MAX_PATH * 2];
  DWORD na = GetFullPathNameA(first, sizeof a, a, nullptr);
  DWORD nb = GetFullPathNameA(second, sizeof b, b, nullptr);
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small.
  // Neither leaves a usable path, so the names are compared as given.
  if (na == 0 || na >= sizeof a || nb == 0 || nb >= sizeof b) return lstrcmpiA(first, second) == 0;
  return lstrcmpiA(a, b) == 0;
}

}  // namespace

// A null or empty base gives an empty string, which callers test as "no path". For example, base
// C:\data\marks and set 2 give C:\data\marks.2.knbm.
std::string bookmarkSetFileName(const char* base, int32_t setNumber) {
  if (!base || !base[0]) return std::string();
  char name[1100];
  std::snprintf(name, sizeof name, "%s.%ld.knbm", base, static_cast<long>(setNumber));
  return name;
}

int scanBookmarkSets(View* view) {
  (void)view;
  bookmarkTable.setsFound = 0;
  long found = 0;
  for (int k = 1; k <= 9; ++k) {
    std::string name = bookmarkSetFileName(KNConfig::bookmarkDir(), k);
    if (!name.empty() && fileExists(name.c_str(), false)) {
      // Set k is bit k - 1: files for sets 1 and 3 give 1 | 4 = 5.
      bookmarkTable.setsFound |= 1u << (k - 1);
      ++found;
    }
  }
  if (found > 0) logMessage("found %ld bookmark sets", found);
  return static_cast<int>(found);
}

void View::writeBookmark(std::string& out, ViewState* entry, int nameSkip) {
  ViewState& e = *entry;
  int32_t header = 0;
  // A remark carries no position: it is written without a text and at line 0, so that it
  // reads back as it was written.
  const char* name = e.rem ? nullptr : getbmsub(this, &e, &header);
  int32_t line = e.rem ? 0 : e.spotline;
  if (name) {
    // Stored relative to the header line of its block, so that lines added in earlier blocks do
    // not shift the place. Spotline 120 under a header at 100 is written as 20.
    line = e.spotline - header;
    if (line < 0) line = 0;
    if (static_cast<int>(std::strlen(name)) > nameSkip) name += nameSkip;
  }
  // The line's text is fetched only while the entry has none, and it is kept in the table entry,
  // so writing a bookmark can change it.
  if (!e.lineText[0] && !e.rem) {
    int length = 0;
    const char* text = rawLineText(e.spotline, &length, true);
    if (length > ViewState::kTextChars) length = ViewState::kTextChars;
    // A negative length would become a huge size_t in the memcpy.
    if (length < 0) length = 0;
    std::memcpy(e.lineText, text, static_cast<size_t>(length));
    e.lineText[length] = 0;
  }
  encodeBookmarkSection(e, name, line, out);
}

// The layout is the magic, header records closed by hde0, one section per place closed by bme0,
// and a final eod0. loadBookmarkBytes depends on this order.
void encodeBookmarkSet(View* view, std::string& out) {
  out.assign(kBookmarkMagic, 8);
  writeTagInt(out, "sfs1", baseFileSize());
  int listed = listedBookmarkCount();
  int32_t places = 0;
  int32_t firstControl = 0;
  bool controlSeen = false;
  for (int i = 0; i < listed; ++i) {
    // A table of place, control, control, place gives nbm1 = 2 and sbi1 = 1. Without controls sbi1
    // is 0, so controls configured later appear at the top of the list.
    if (isControlEntry(bookmarkTable.entries[i])) {
      if (!controlSeen) firstControl = i;
      controlSeen = true;
    } else {
      ++places;
    }
  }
  writeTagInt(out, "nbm1", places);
  writeTagInt(out, "sbi1", firstControl);
  writeTag(out, "hde0");
  int skip = view->bookmarkNameSkip();
  for (int i = 0; i < listed; ++i) {
    ViewState& e = bookmarkTable.entries[i];
    // The same test as in the count above: nbm1 has to equal the number of bme0 sections, as the
    // loader reads up to that many.
    if (isControlEntry(e)) continue;
    view->writeBookmark(out, &e, skip);
    writeTag(out, "bme0");
  }
  writeTag(out, "eod0");
}

// A nonzero flag skips the path question. The changed mark is cleared up front and put back on
// each return that leaves the file unwritten, so unsaved work still counts as changed. Answering
// No returns kNothing, which callers do not treat as a failure.
int View::saveBookmarkSet(int32_t setNumber, int traceNumber, int flag) {
  (void)traceNumber;
  uint8_t wasChanged = bookmarkTable.changed;
  bookmarkTable.changed = 0;
  clearErrorDetails();
  std::string name = bookmarkSetFileName(KNConfig::bookmarkDir(), setNumber);
  // The range check also keeps the shift by setNumber - 1 further down within the nine bits that
  // scanBookmarkSets uses.
  if (name.empty() || setNumber < 1 || setNumber > 9) {
    bookmarkTable.changed = wasChanged;
    return 9;
  }
  // The question comes up until it is answered with Yes once; pathConfirmed then silences it for
  // later saves.
  if (!flag && !bookmarkTable.pathConfirmed) {
    if (messageBox(windowHandle(), name.c_str(), "save bookmarks to this path?", MB_YESNO) != IDYES) {
      bookmarkTable.changed = wasChanged;
      return status::kNothing;
    }
    bookmarkTable.pathConfirmed = 1;
  }
  if (config.centralBookDir[0] && std::strncmp(name.c_str(), config.centralBookDir, std::strlen(config.centralBookDir)) == 0) {
    if (createOutDirTree(name.c_str(), nullptr, false) != 0) {
      logError(0, "failed to create directories for:");
      logMessage("[error] %s", name.c_str());
      bookmarkTable.changed = wasChanged;
      return 9;
    }
  }
  std::string bytes;
  encodeBookmarkSet(this, bytes);
  if (writeFileReplacing(name.c_str(), bytes) != 0) {
    // The old set file stays; the table keeps its changes for the next write.
    bookmarkTable.changed = wasChanged;
    return 9;
  }
  bookmarkTable.setsFound |= 1u << (setNumber - 1);
  return 0;
}

// Reads the section at *pos and settles its line. Returns 0, kBookmarkLost when the entry stays
// but its place was not found, or 9 for a broken section. In the last case the entry is zeroed, so
// half-read data cannot appear in the list.
int View::readBookmark(const uint8_t* data, size_t size, size_t* pos, ViewState* entry,
                       const ViewState& defaults) {
  ViewState& e = *entry;
  TaggedSection section;
  if (readTaggedRecords(data, size, pos, "bme0", &section) != 0) {
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    (void)addErrorDetail("%swrong format, missing bme0", kLoadError);
    return 9;
  }
  BookmarkPlace place;
  if (decodeBookmarkSection(section, defaults, &e, &place) != 0) {
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    (void)addErrorDetail("%swrong format, missing val1", kLoadError);
    return 9;
  }
  if (place.termsRefused) (void)addErrorDetailQuiet("%stoo many search terms in \"%.200s\"", kLoadError, e.clipText);
  if (place.cellsRefused) (void)addErrorDetailQuiet("%stoo many hit bar cells in \"%.200s\"", kLoadError, e.clipText);
  if (place.absolute) {
    // Places from the file are taken as they stand, but only within the loaded lines.
    const int32_t lines = store ? store->lineCount() : 0;
    // With 200 lines loaded, 250 becomes 199 and -4 becomes 0; with no text loaded both lines
    // become 0.
    for (int32_t* line : {&e.topline, &e.spotline})
      *line = *line < 0 || lines <= 0 ? 0 : (*line >= lines ? lines - 1 : *line);
    return 0;
  }
  if (!place.textName[0] && !e.rem && engine.traceMode) logMessage("loading BM without subfile name: \"%s\"", e.clipText);
  if (e.rem) {
    // val1 only has to be present: its value is overruled here and after relocation, because an
    // entry with valid at 0 would hide everything behind it in the list.
    e.valid = 1;
    return 0;
  }
  int rc = relocateBookmark(&e, place.lineInText, place.textName);
  e.valid = 1;
  if (rc == 0) return 0;
  // The lost entry stays valid and listed, so the next save writes it back instead of dropping it.
  e.lost = 1;
  if (place.textName[0])
    (void)addErrorDetailQuiet("bookmark failed to load:\n\"%s\"\n%s", e.clipText, place.textName);
  else
    (void)addErrorDetailQuiet("bookmark failed to load:\n\"%s\"", e.clipText);
  return kBookmarkLost;
}

// Clears the table before any check, so a refused header leaves no entries. defaults must not be
// null; loadBookmarkSet puts the view's state in its place.
int loadBookmarkBytes(View* view, const uint8_t* data, size_t size, const ViewState* defaults,
                      int* lostCount, const char* prefixText) {
  (void)prefixText;
  int lost = 0;
  if (lostCount) *lostCount = 0;
  clearTable();
  if (size < 8) {
    (void)addErrorDetail("%sunable to read bookmark file", kLoadError);
    return 9;
  }
  // Steps over the 8 magic bytes that encodeBookmarkSet puts in front of the records.
  size_t pos = 8;
  TaggedSection header;
  if (readTaggedRecords(data, size, &pos, "hde0", &header) != 0) {
    (void)addErrorDetail("%swrong format, missing file header", kLoadError);
    return 9;
  }
  int32_t fileSize = 0;
  if (!findTagInt(header, "sfs1", &fileSize)) {
    (void)addErrorDetail("%swrong format, missing filesize entry", kLoadError);
    return 9;
  }
  uint32_t count = 0;
  if (!findTagInt32(header, "nbm1", &count)) return 9;
  int32_t firstControl = 0;
  (void)findTagInt(header, "sbi1", &firstControl);
  if (count > 1000) {
    (void)addErrorDetail("%sillegal number of bookmarks: %lu (%lx)", kLoadError,
                         static_cast<unsigned long>(count), static_cast<unsigned long>(count));
    return 9;
  }
  int result = 0;
  int index = 0;
  uint32_t read = 0;
  bool controlsDone = false;
  int64_t lastProgress = getTickMs();
  while (index < BookmarkTable::kListed && read < count) {
    // Checked before each read, so that the controls take their slots first. With sbi1 = 1, three
    // places and two configured controls, the places land at 0, 3 and 4 and the controls at 1 and
    // 2.
    if (!controlsDone && index >= firstControl) {
      index = insertControlEntries(index);
      controlsDone = true;
      if (index >= BookmarkTable::kListed) break;
    }
    if (getTickMs() - lastProgress >= 1000) {
      lastProgress = getTickMs();
      // count is at least 1 inside the loop, so the division is defined; 30 of 40 read shows 75%.
      view->msgfNoLog("%ld%% loading bookmarks", static_cast<long>(read * 100 / count));
    }
    ViewState& e = bookmarkTable.entries[index];
    result = view->readBookmark(data, size, &pos, &e, *defaults);
    // A lost place still takes its slot and counts as read. A higher code means a broken section,
    // which leaves no dependable start for the next one.
    if (result > View::kBookmarkLost) break;
    ++read;
    ++index;
    if (result == View::kBookmarkLost) ++lost;
  }
  // The control entries come from the configuration: they stand in the list even when the
  // file ended before their place.
  if (!controlsDone && index < BookmarkTable::kListed) (void)insertControlEntries(index);
  if (lostCount) *lostCount = lost;
  return result;
}

// The table is cleared before the name and the file are looked at, so a missing base or file
// leaves an empty list. kSoft means the file could not be opened, which the callers accept as an
// empty set.
int View::loadBookmarkSet(int32_t setNumber, const ViewState* defaults, int* lostCount,
                          const char* prefixText) {
  LoadingScope scope;
  clearErrorDetails();
  clearTable();
  if (lostCount) *lostCount = 0;
  std::string name = bookmarkSetFileName(KNConfig::bookmarkDir(), setNumber);
  if (name.empty()) {
    (void)addErrorDetail("%sno bookmark filename", kLoadError);
    return 9;
  }
  std::string bytes;
  if (!readWholeFile(name.c_str(), &bytes)) {
    if (!introOnly()) {
      logMessage("no bookmark file to load:");
      logMessage("%s", name.c_str());
    }
    return status::kSoft;
  }
  logMessage(" ");
  if (prefixText && prefixText[0])
    msgfNoLog("%sloading set %ld ...", prefixText, static_cast<long>(setNumber));
  else
    msgfNoLog("loading bookmark set %ld ...", static_cast<long>(setNumber));
  int rc = loadBookmarkBytes(this, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                             defaults ? defaults : &state, lostCount, prefixText);
  // Takes the progress text away once loading is over.
  messageLine[0] = 0;
  return rc;
}

// Saves the changes of the open set before it reads another one. Asking for the set that is
// already open saves it and returns without reading the file.
int View::openBookmarkSet(int32_t setNumber) {
  if (!KNConfig::hasBookmarkDir()) return 1;
  const char* prefix = "";
  if (bookmarkTable.openSet >= 1) {
    if (bookmarksPresent(this, true)) {
      int rc = saveBookmarkSet(bookmarkTable.openSet, 2130, 0);
      if (rc > status::kNothing) {
        // Reading the other set would drop the changes the file could not take: the open set
        // stays, with its changes, for another try.
        logError(0, "cannot write bookmark file");
        return 9;
      }
      prefix = rc == status::kNothing ? "bookmark changes reverted, " : "bookmark changes saved, ";
    }
    if (setNumber == bookmarkTable.openSet) return 0;
    // No set counts as open until the load is over. If waitNotBusy gives up, saveBookmarksNow
    // finds openSet below 1 and writes nothing.
    bookmarkTable.openSet = -1;
  }
  int waited = waitNotBusy("load bookmarks");
  if (waited != 0) return waited;
  int lost = 0;
  int rc = loadBookmarkSet(setNumber, &state, &lost, prefix);
  if (rc > status::kSoft) logError(0, "unable to load bookmark file");
  // A set without a file is opened too: the list is empty, and a later save writes to this number.
  bookmarkTable.openSet = setNumber;
  bookmarkTable.selected = -1;
  if (lost > 0)
    msgf("bm set %ld open%s setup for details.", static_cast<long>(setNumber), ", some bookmarks lost.");
  else
    msgf("bookmark set %ld open.", static_cast<long>(setNumber));
  (void)config.touch(kSpecialStartBookmarkSet);
  repaintOtherViews();
  return rc > status::kSoft ? 9 : 0;
}

// Saves nothing before it loads, so a caller with changes in the table has to store them first, as
// loadBookmarksFrom does.
int View::openStartBookmarkSet(int32_t setNumber) {
  if (!KNConfig::hasBookmarkDir()) {
    logMessage("no path for bookmark file.");
    return 1;
  }
  int lost = 0;
  int rc = loadBookmarkSet(setNumber, &state, &lost, nullptr);
  if (rc < status::kSoft) {
    logMessage(":bookmark path:");
    logMessage("%s", KNConfig::bookmarkDir());
  }
  if (rc <= status::kSoft) {
    if (lost > 0)
      msgf("bm set %ld open%s setup for details.", static_cast<long>(setNumber), ", some bookmarks lost.");
    else if (setNumber > 1)
      msgf("[info] bookmark set %ld open.", static_cast<long>(setNumber));
  } else {
    msgf("bookmark loading failed");
  }
  bookmarkTable.openSet = setNumber;
  bookmarkTable.selected = -1;
  refresh(2131);
  return rc > status::kSoft ? 9 : 0;
}

int View::saveBookmarksNow() {
  if (!KNConfig::hasBookmarkDir() || bookmarkTable.openSet < 1) return 1;
  // Holding shift forces a write even when nothing has changed.
  if (bookmarksPresent(this, true) || inputState.shiftHeld) {
    // Read before the save, which clears the mark itself.
    bool wasChanged = bookmarkTable.changed != 0;
    int rc = saveBookmarkSet(bookmarkTable.openSet, 2132, 1);
    // A set that did not reach its file is not reported as saved; its changes stay.
    if (rc > status::kNothing) return errorf("cannot write bookmark file"), rc;
    msg(wasChanged ? "bookmark changes saved." : "bookmarks saved.", true, false);
    return rc;
  }
  logMessage("no change in bookmarks.");
  repaint(2132);
  return 1;
}

int View::loadBookmarksFrom() {
  if (bookmarkTable.openSet >= 1 && bookmarksPresent(this, true)) {
    if (saveBookmarkSet(bookmarkTable.openSet, 2133, 0) > status::kNothing) {
      // As with a set switch: the changes stay in the table instead of being read over.
      logError(0, "cannot write bookmark file");
      return 9;
    }
  }
  const char* chosen = chooseFiles("select a .knbm file", nullptr);
  if (!chosen || !chosen[0]) return 1;
  char base[1014];
  // A cut name could point to another file, so a long one is refused. Up to 1013 characters plus
  // set number and extension fit the 1100-byte buffer in bookmarkSetFileName.
  if (std::strlen(chosen) >= sizeof base) {
    logError(0, "bookmark file name too long");
    return 9;
  }
  copyString(base, chosen, sizeof base);
  stripBookmarkExtension(base);
  (void)KNConfig::setBookmarkDir(base);
  // The open number belonged to the old base; set 1 of the new base is opened next.
  bookmarkTable.openSet = -1;
  return openStartBookmarkSet(1);
}

// Copies the set files to a new base, makes that base current and then writes the table there.
// Unsaved changes therefore reach the new files, while the old ones stay as they were.
int View::copyBookmarkSets() {
  if (bookmarkTable.openSet < 1) return 9;
  const char* chosen = chooseSaveFile("select a base filename", "zz-bookmarks");
  if (!chosen || !chosen[0]) return 1;
  char base[1014];
  if (std::strlen(chosen) >= sizeof base) {
    logError(0, "bookmark file name too long");
    return 9;
  }
  copyString(base, chosen, sizeof base);
  stripBookmarkExtension(base);
  // Only the part behind the last backslash is tested, so dots in folder names are accepted.
  const char* slash = std::strrchr(base, '\\');
  const char* last = slash ? slash + 1 : base;
  if (std::strchr(last, '.')) {
    (void)messageBox(windowHandle(), "no filename extensions are allowed\nexcept .knbm or .1.knbm", "error", MB_OK);
    return 1;
  }
  std::string oldBase = KNConfig::bookmarkDir();
  if (isSameBase(oldBase.c_str(), base)) {
    // Copying the set files onto themselves would empty them.
    (void)messageBox(windowHandle(), "the selected base is the current bookmark base.\nchoose another base filename.",
                     "error", MB_OK);
    return 1;
  }
  bool anyThere = false;
  for (int k = 1; k <= 9 && !anyThere; ++k) anyThere = fileExists(bookmarkSetFileName(base, k).c_str(), false);
  if (anyThere &&
      messageBox(windowHandle(),
                 "bookmark files already exist at the\nselected target location.\ncan they be overwritten?",
                 "overwrite bookmarks at target?", MB_YESNO) != IDYES) {
    return 1;
  }
  for (int k = 1; k <= 9; ++k) {
    std::string from = bookmarkSetFileName(oldBase.c_str(), k);
    if (!fileExists(from.c_str(), false)) break;
    std::string to = bookmarkSetFileName(base, k);
    if (copyFile(from.c_str(), to.c_str(), 1) != 0) {
      logError(0, "failed to copy bookmark file (%ld)", static_cast<long>(k));
      logMessage("[error] from: %s", from.c_str());
      logMessage("[error] to: %s", to.c_str());
      repaint(2134);
      return 9;
    }
  }
  (void)KNConfig::setBookmarkDir(base);
  // Must follow setBookmarkDir, because saveBookmarkSet builds its file name from the current
  // base.
  if (saveBookmarkSet(bookmarkTable.openSet, 2134, 0) > status::kNothing) {
    logError(0, "cannot write bookmark file");
    return 9;
  }
  (void)scanBookmarkSets(this);
  return 0;
}
