// config/KNConfig.cpp - the accessors by item id, the font and path accessors and the readers.
#include "config/KNConfig.h"

#include <cstdlib>
#include <cstring>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "base/ZMTMD5.h"
#include "config/Config.h"

namespace {
// Gives typed access to the rows of one shared table, confItems, by item id. A call turns the id
// into a row index, checks the row's type, and then reads or writes the row's integer or its
// allocated buffer. init has to run before strings and arrays are used, because it allocates those
// buffers. The public setters end in touchIfStored, which reports a change to config only for rows
// flagged as stored. The readers further down turn raw settings into usable values by applying
// fallbacks and limits, so callers get numbers within known bounds.
constexpr int kFontNameIds[kFontGroups] = {191, 200, 209, 218, 227};

// Casts without a check, so callers first make sure that the row is an IntArray and that its value
// is not null.
int32_t* arrayOf(ConfItem* row) { return static_cast<int32_t*>(row->value); }

// These two kinds keep their value in intValue; strings and arrays use the buffer behind value.
bool isIntKind(const ConfItem* row) {
  return row->type == ConfItemType::Bool || row->type == ConfItemType::Int;
}

// Blank: nothing but blanks and TABs.
bool isBlank(const char* text) { return leadingBlankCount(text) < 0; }

// Fixes the byte order, so the digest does not depend on the machine: 258 is fed as 2, 1, 0, 0.
// The unsigned copy keeps the shifts well defined for negative numbers.
void putLittleEndian(ZMTMD5& md5, int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                            static_cast<unsigned char>(u >> 16),
                            static_cast<unsigned char>(u >> 24)};
  md5.update(bytes, 4);
}
}  // namespace

// The id found here anchors a group of rows: id + 1 holds the parameter array and, for fonts 0 to
// 3, id + 3 holds the line spacing. Callers test for -1 before adding such an offset.
int fontNameId(int fontNumber) {
  return fontNumber >= 0 && fontNumber < kFontGroups ? kFontNameIds[fontNumber] : -1;
}

// The index is plain subtraction, so the table rows must stand in id order without gaps. quiet is
// for callers that merely probe an id or log their own error.
int KNConfig::indexOf(int id, bool quiet) {
  if (id >= ConfItemTable::kFirstId && id < ConfItemTable::kFirstId + confItems.count)
    return id - ConfItemTable::kFirstId;
  if (!quiet) logError(0, "conf.wrong.id %d", id);
  return -1;
}

ConfItem* KNConfig::item(int id) {
  int index = indexOf(id);
  return index < 0 ? nullptr : &confItems.rows[index];
}

// An unknown id also yields Label, so the result alone does not prove that the row exists.
ConfItemType KNConfig::typeOf(int id) {
  ConfItem* row = item(id);
  return row ? row->type : ConfItemType::Label;
}

// The capacity leaves out the terminating zero and is 0 whenever null is returned. Writing through
// the pointer bypasses touchIfStored.
char* KNConfig::stringBuffer(int id, int* capacity) {
  if (capacity) *capacity = 0;
  ConfItem* row = item(id);
  if (!row) return nullptr;
  if (row->type != ConfItemType::String) {
    logError(0, "conf.no.string %d", id);
    return nullptr;
  }
  if (!row->value) {
    logError(0, "conf.no.strptr %d", id);
    return nullptr;
  }
  if (capacity) *capacity = row->size;
  return static_cast<char*>(row->value);
}

// Returns the row's live buffer, so a later setString on the same id changes the text behind the
// pointer. Failures give an empty string, never null.
const char* KNConfig::getString(int id) {
  const char* text = stringBuffer(id, nullptr);
  return text ? text : "";
}

int KNConfig::setString(int id, const char* text) {
  int capacity = 0;
  char* buffer = stringBuffer(id, &capacity);
  if (!buffer) return 9;
  if (!text) text = "";
  size_t length = std::strlen(text);
  // A text of exactly capacity characters still fits, because init allocates ten bytes more than
  // the row's size. A longer one is refused whole and the old value stays.
  if (length > static_cast<size_t>(capacity)) {
    logError(0, "string too long for id=%d", id);
    return 9;
  }
  // text may point into this same buffer, for example when it came from getString, so the copy
  // must cope with overlap.
  std::memmove(buffer, text, length);
  buffer[length] = 0;
  touchIfStored(id);
  return 0;
}

int KNConfig::setNumberString(int id, int64_t number) {
  // The longest 64-bit number takes 20 characters with its sign, so 32 bytes are enough.
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
  return setString(id, text);
}

int32_t KNConfig::getInt(int id) {
  ConfItem* row = item(id);
  if (!row) return 0;
  if (!isIntKind(row)) {
    logError(0, "int. #21120902 %d %d", id, static_cast<int>(row->type));
    return 0;
  }
  return row->intValue;
}

bool KNConfig::getBool(int id) { return getInt(id) != 0; }

// Changes the row and reports it, nothing more; the program switches tied to some keys are set by
// applyKey.
int KNConfig::setInt(int id, int32_t value) {
  ConfItem* row = item(id);
  if (!row) return 9;
  if (!isIntKind(row)) {
    logError(0, "int. #21120901 %d %d", id, static_cast<int>(value));
    return 9;
  }
  row->intValue = value;
  touchIfStored(id);
  return 0;
}

int KNConfig::setOptionValue(int id, int32_t value) { return setInt(id, value); }

// Any non-zero value turns into 0. The result is read back from the row, so an id that cannot be
// set returns 0.
int32_t KNConfig::toggle(int id) {
  int32_t value = getInt(id) ? 0 : 1;
  setInt(id, value);
  return getInt(id);
}

int32_t KNConfig::getNumber(int id, int32_t fallback) {
  ConfItem* row = item(id);
  int32_t number = 0;
  if (row && row->type == ConfItemType::String)
    number = static_cast<int32_t>(std::strtol(getString(id), nullptr, 10));
  else if (row)
    number = getInt(id);
  // A stored 0, an empty string and a text without leading digits all count as 0 here, so with a
  // non-zero fallback the caller can never receive 0.
  return number == 0 && fallback != 0 ? fallback : number;
}

int32_t KNConfig::getArrayItem(int id, int index) {
  ConfItem* row = item(id);
  if (!row) return 0;
  if (row->type != ConfItemType::IntArray || !row->value) {
    logError(0, "int. #2112703 %d %d", id, index);
    return 9;
  }
  // An index outside the row reads as 0 without a log entry.
  return index >= 0 && index < row->size ? arrayOf(row)[index] : 0;
}

int KNConfig::setArrayItem(int id, int index, int32_t value) {
  ConfItem* row = item(id);
  if (!row) return 9;
  if (row->type != ConfItemType::IntArray || !row->value) {
    logError(0, "int. #2112702");
    return 9;
  }
  // 1 means a valid array but an index outside it; 9 means there is no such array.
  if (index < 0 || index >= row->size) return 1;
  arrayOf(row)[index] = value;
  touchIfStored(id);
  return 0;
}

int KNConfig::setArrayFromList(int id, const char* text) {
  ConfItem* row = item(id);
  if (!row) return 9;
  if (row->type != ConfItemType::IntArray || !row->value) {
    logError(0, "int. #2112701");
    return 9;
  }
  int32_t* elements = arrayOf(row);
  // Clearing first lets a short list define the whole row: "8,12,400" leaves every element after
  // the third at 0.
  std::memset(elements, 0, sizeof(int32_t) * static_cast<size_t>(row->size));
  int status = 0;
  const char* cursor = text ? text : "";
  // The loop stops at the end of the text, so a trailing comma adds no element: "1,2," fills a row
  // of two without overflow. An empty field counts as 0, so "8,,5" gives 8, 0, 5.
  for (int count = 0; *cursor; ++count) {
    if (count >= row->size) {
      logError(0, "config overflow %d %d", id, static_cast<int>(row->size));
      // The elements that fitted are kept and still reported as a change, although the status is
      // 9.
      status = 9;
      break;
    }
    elements[count] = static_cast<int32_t>(std::strtol(cursor, nullptr, 10));
    const char* comma = std::strchr(cursor, ',');
    if (!comma) break;
    cursor = comma + 1;
  }
  touchIfStored(id);
  return status;
}

void KNConfig::setDisabled(int id, bool disabled) {
  ConfItem* row = item(id);
  if (!row) return;
  if (disabled)
    row->flags |= kConfItemDisabled;
  else
    row->flags &= ~kConfItemDisabled;
}

void KNConfig::enableItem(int id) { setDisabled(id, false); }
void KNConfig::disableItem(int id) { setDisabled(id, true); }

void KNConfig::setHelpText(int id, const char* text) {
  if (ConfItem* row = item(id)) row->help = text ? text : "";
}

// The pointer is kept, not copied, so the text must outlive its use in the table. For a String row
// it is also the starting value that init copies.
void KNConfig::setLabelText(int id, const char* text) {
  if (ConfItem* row = item(id)) row->text = text ? text : "";
}

int KNConfig::touchIfStored(int id) {
  ConfItem* row = item(id);
  if (!row) return 9;
  // Rows without the stored flag change silently; the 1 tells this apart from an unknown id.
  if (!(row->flags & kConfItemStored)) return 1;
  config.touch(id);
  return 0;
}

uint64_t KNConfig::digestRange(int firstId, int lastId) {
  // The quiet lookups leave a single log entry for a bad range. Once both ends are valid, every id
  // between them is valid too.
  if (indexOf(firstId, true) < 0 || indexOf(lastId, true) < 0 || lastId < firstId) {
    logError(0, "int. #21121101");
    return 0;
  }
  ZMTMD5 md5;
  for (int id = firstId; id <= lastId; ++id) {
    ConfItem* row = &confItems.rows[indexOf(id)];
    switch (row->type) {
      case ConfItemType::String:
        if (row->value) {
          const char* text = static_cast<const char*>(row->value);
          md5.update(text, static_cast<int64_t>(std::strlen(text)));
        }
        break;
      case ConfItemType::Bool:  // a switched font radio must change the digest
      case ConfItemType::Int:
        putLittleEndian(md5, row->intValue);
        break;
      case ConfItemType::IntArray:
        if (row->value)
          for (int i = 0; i < row->size; ++i) putLittleEndian(md5, arrayOf(row)[i]);
        break;
      default:
        break;
    }
  }
  const unsigned char* digest = md5.digest();
  uint64_t result = 0;
  // Takes the first eight digest bytes with byte 0 as the lowest: a digest starting 01 02 and then
  // six zero bytes gives 0x0201, which is 513.
  for (int i = 7; i >= 0; --i) result = (result << 8) | digest[i];
  return result;
}

int KNConfig::setFontName(int fontNumber, const char* name) {
  int id = fontNameId(fontNumber);
  if (id < 0) {
    logError(0, "wrong fnum %d", fontNumber);
    return 9;
  }
  return setString(id, name);
}

const char* KNConfig::fontName(int fontNumber) {
  int id = fontNameId(fontNumber);
  if (id < 0) {
    logError(0, "wrong fnum %d", fontNumber);
    return "";
  }
  return getString(id);
}

int KNConfig::setFontParams(int fontNumber, const LOGFONTA* font, int32_t lineSpacing) {
  int id = fontNameId(fontNumber);
  if (id < 0 || !font) {
    logError(0, "wrong fnum %d", fontNumber);
    return 9;
  }
  // The order here is the order of the fields after the name in a font line. The height changes
  // its sign: an lfHeight of -19 is stored as 19, and fontParams turns it back.
  const int32_t values[kFontParams] = {font->lfWidth,          -font->lfHeight,
                                       font->lfWeight,         lineSpacing,
                                       font->lfPitchAndFamily, font->lfQuality,
                                       font->lfOutPrecision,   font->lfCharSet};
  for (int i = 0; i < kFontParams; ++i) setArrayItem(id + 1, i, values[i]);
  // The spacing is held twice, in element 3 and in a row of its own; font 4 has only the element.
  if (fontNumber < 4) setInt(id + 3, lineSpacing);
  return 0;
}

int KNConfig::fontParams(int fontNumber, LOGFONTA* font, int32_t* lineSpacing) {
  int id = fontNameId(fontNumber);
  if (id < 0 || !font) {
    logError(0, "wrong fnum %d", fontNumber);
    return 9;
  }
  // Fields without a stored parameter, the face name among them, stay zero; the name has to be
  // fetched with fontName.
  std::memset(font, 0, sizeof *font);
  font->lfWidth = getArrayItem(id + 1, 0);
  font->lfHeight = -getArrayItem(id + 1, 1);
  font->lfWeight = getArrayItem(id + 1, 2);
  font->lfPitchAndFamily = static_cast<BYTE>(getArrayItem(id + 1, 4));
  font->lfQuality = static_cast<BYTE>(getArrayItem(id + 1, 5));
  font->lfOutPrecision = static_cast<BYTE>(getArrayItem(id + 1, 6));
  font->lfCharSet = static_cast<BYTE>(getArrayItem(id + 1, 7));
  if (lineSpacing) *lineSpacing = getArrayItem(id + 1, 3);
  return 0;
}

int KNConfig::setWorkspacePath(const char* path, bool alsoBookmarks, int) {
  if (setString(ConfId::kWorkspacePath, path) != 0) {
    // A path that does not fit clears the old one, so the program does not go on with a workspace
    // the caller meant to leave.
    setString(ConfId::kWorkspacePath, "");
    return 9;
  }
  // If only the bookmark folder fails, the new workspace path stays set although 9 is returned.
  if (alsoBookmarks && setBookmarkDir(path) != 0) return 9;
  return 0;
}

int KNConfig::setBookmarkDir(const char* path, int) {
  if (setString(ConfId::kBookmarkDir, path) != 0) {
    setString(ConfId::kBookmarkDir, "zz-bookmarks");
    return 9;
  }
  return 0;
}

bool KNConfig::hasWorkspacePath() { return workspacePath()[0] != 0; }
const char* KNConfig::workspacePath() { return getString(ConfId::kWorkspacePath); }
bool KNConfig::hasBookmarkDir() { return bookmarkDir()[0] != 0; }
const char* KNConfig::bookmarkDir() { return getString(ConfId::kBookmarkDir); }

// Edits the buffer in place, so the length stays the same and no change is reported to config.
int KNConfig::dashBookmarkDir() {
  char* path = stringBuffer(ConfId::kBookmarkDir, nullptr);
  if (!path || !path[0]) return 9;
  for (char* p = path; *p; ++p)
    if (*p == '/') *p = '-';
  return 0;
}

int KNConfig::init() {
  for (int i = 0; i < confItems.count; ++i) {
    ConfItem* row = &confItems.rows[i];
    // Freeing first allows a repeated call, but it also means that value must be null or come from
    // an earlier allocation, and that pointers handed out before become invalid.
    std::free(row->value);
    row->value = nullptr;
    if (row->size <= 0) continue;
    if (row->type == ConfItemType::IntArray) {
      // calloc starts all elements at 0. The 40 spare bytes let storeFontDefault copy its four
      // numbers whatever the row's size is.
      row->value = std::calloc(4 * static_cast<size_t>(row->size) + 40, 1);
      if (!row->value) return 9;
    } else if (row->type == ConfItemType::String) {
      char* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(row->size) + 10, 1));
      if (!buffer) return 9;
      copyString(buffer, row->text, row->size + 1);
      row->value = buffer;
    }
  }
  return 0;
}

int KNConfig::setvar(int id, const char* text) { return config.setvar(id, text); }
const char* KNConfig::getvar(int id) { return config.getvar(id); }

char* KNConfig::copyVar(int id, char* buffer, int size) {
  return copyString(buffer, config.getvar(id), size);
}

bool KNConfig::autoReload() { return getBool(ConfId::kAutoReload); }
void KNConfig::setAutoReload(bool on) { setInt(ConfId::kAutoReload, on ? 1 : 0); }
bool KNConfig::f5ReloadsCurrent() { return getBool(ConfId::kF5ReloadsCurrent); }

int KNConfig::historyMaxSteps() {
  int n = static_cast<int>(std::strtol(getString(ConfId::kHistoryMaxSteps), nullptr, 10));
  // 15 gives 16 and larger numbers stay at 16, while both 1 and 2 give 3. Zero, negative or
  // unreadable values switch the history off.
  if (n <= 0) return 0;
  if (n == 1) return 3;
  return n < 16 ? n + 1 : 16;
}

bool KNConfig::historyEnabled() { return historyMaxSteps() > 1; }

int KNConfig::reloadDelaySizeMb() {
  if (!getBool(ConfId::kReloadDelayOnSize)) return 0;
  return static_cast<int>(std::strtol(getString(ConfId::kReloadDelaySizeMb), nullptr, 10));
}

// A mask that is switched on but blank counts as inactive, so it does not filter out everything.
bool KNConfig::fileMaskActive() { return getBool(ConfId::kUseFileMask) && !isBlank(fileMask()); }
bool KNConfig::dirMaskActive() { return getBool(ConfId::kUseDirMask) && !isBlank(dirMask()); }
bool KNConfig::reloadLimitActive() {
  return getBool(ConfId::kLimitAutoReload) && !isBlank(reloadLimitMask());
}
const char* KNConfig::fileMask() { return getString(ConfId::kFileMask); }
const char* KNConfig::dirMask() { return getString(ConfId::kDirMask); }
const char* KNConfig::reloadLimitMask() { return getString(ConfId::kAutoReloadMask); }

bool KNConfig::blockContextOn() { return getBool(ConfId::kUseContext); }

int KNConfig::blockContextLines() {
  long n = std::strtol(getString(ConfId::kContextLines), nullptr, 10);
  // Values out of range are replaced, not clamped: 50 and 20000 both give 1000.
  return n >= 100 && n <= 10000 ? static_cast<int>(n) : 1000;
}

int KNConfig::scrollFactor() {
  // An empty or zero setting becomes 3; other values are then limited to 1..5.
  int factor = getNumber(ConfId::kScrollFactor, 3);
  if (factor < 1) return 1;
  return factor > 5 ? 5 : factor;
}

double KNConfig::softScrollBase() { return 0.7; }
int KNConfig::softScrollSteps() { return scrollFactor() * 4; }

double KNConfig::scrollAcceleration() {
  static const double kAcceleration[5] = {1.075, 1.1, 1.125, 1.15, 1.175};
  // The index stays within 0..4 only because scrollFactor is limited to 1..5; a wider range needs
  // more table entries.
  return kAcceleration[scrollFactor() - 1];
}

double KNConfig::dragSpeed() {
  // The setting is a percentage: 120 gives 1.2, 10 is raised to 0.2, 500 is lowered to 2.0, and 0
  // falls back to 100.
  double speed = getNumber(ConfId::kDragSpeed, 100) / 100.0;
  if (speed < 0.2) return 0.2;
  return speed > 2.0 ? 2.0 : speed;
}

bool KNConfig::normalWheelDirection() { return true; }
bool KNConfig::surfFeedback() { return true; }
bool KNConfig::fixedOptionOff() { return false; }

bool isContextPatternId(int id) {
  return (id >= 330 && id <= 349) || (id >= 358 && id <= 377) || (id >= 386 && id <= 405);
}

bool isContextSlot(int slot) {
  // Each slot advances the id by two, and the pattern ranges have gaps at 350..357 and 378..385,
  // so the computed id is checked as well as the slot.
  return slot >= 0 && slot <= 37 && isContextPatternId(ConfId::kContextPath1 + 2 * slot);
}

bool isControlId(int id) { return id >= 1000 && id <= 1255; }
bool isScriptId(int id) { return id >= 1265 && id <= 1418; }
