// config/Config.cpp - the configuration object: touched flags, variables, controls, special
// settings and the key-line map.
#include "config/Config.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "base/KeyMap.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/StringArray.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "base/ZMTMD5.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"

// Holds a configuration in memory: its owned texts and lists, the flags for what changed, and the
// special settings that are formatted by code. setvar and getvar work on the variable list, which
// replaceLists has to create first; the control checks and the script digest read through getvar.
// saveItem offers an id to cstore and falls back on specialValueText, which valueDigest uses as
// well. lineNumberAt and mapKeyLine turn a pointer into workingText into a line, so they need the
// line tables of that same text.
Config config;
Config previousConfig;

// Each row holds key, index and default colour as 0xRRGGBB. The index, not the row's place,
// selects the entry in syntaxColours.
const SyntaxColourKey syntaxColourKeys[kSyntaxColourKeys] = {
    {"shl-keys1", 1, 0x0000D0},   {"shl-keys2", 2, 0x0000D0},   {"shl-keys3", 3, 0x0000D0},
    {"shl-keys4", 4, 0x0000D0},   {"shl-keys5", 5, 0x0000D0},   {"shl-keys6", 6, 0xF06000},
    {"shl-remarks", 7, 0x008060}, {"shl-strings", 8, 0x707070}, {"group-match", 9, 0xCCFFCC},
    {"group-miss", 10, 0xFFCCCC},
};

namespace {
constexpr int kVariableTrace = 21021; // trace number of variable reads

// Indexed directly by the special id, so the order must match the kSpecial constants; id 0 is
// unused.
const char* const kSpecialKeys[kLastSpecialId + 1] = {
    nullptr,         "area",          "space",         "framemode",     "startbmset",
    "view1clipfind", "view1clippath", "view2clipfind", "view2clippath", "view3clipfind",
    "view3clippath", "clipaddsep",    "separatorline", "wordshowdelay",
};

// Offsets within a control's five strings; 2 holds the views, which nothing here reads.
enum ControlField { kControlType = 0, kControlParms = 1, kControlScript = 3, kControlTitle = 4 };

const char* controlField(const Config& c, int control, int field) {
  // The title of control 2 lies 5 * 2 + 4 = 14 ids behind the first variable.
  return c.getvar(Config::kFirstVariableId + 5 * control + field);
}

}  // namespace

// Null for an id that is not special, which the callers use as the test for one.
const char* specialSettingKey(int id) {
  return id >= 1 && id <= kLastSpecialId ? kSpecialKeys[id] : nullptr;
}

uint32_t rgbToColourRef(uint32_t rgb) {
  // Swaps red and blue and leaves green in place, as COLORREF has red in the low byte: 0xF06000
  // becomes 0x0060F0.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

Config::Config() { setDefaultColours(); }

Config::~Config() { destroy(); }

void Config::setDefaultColours() {
  for (const SyntaxColourKey& key : syntaxColourKeys)
    syntaxColours[key.index] = rgbToColourRef(key.rgb);
}

// Zeroing after the release lets destroy run again without freeing anything twice, as when the
// destructor follows copyFrom. It also clears the syntax colours, which stay 0 until they are set
// again. backgroundPicture is not owned and so not freed.
void Config::destroy() {
  std::free(untouchedText);
  std::free(workingText);
  std::free(environmentText);
  delete onStatements;
  delete variables;
  delete lineToId;
  delete lineEnds;
  delete languages;
  // every member is a plain value or a pointer just released
  std::memset(static_cast<void*>(this), 0, sizeof *this);
}

// Copies only the working text, the environment text and the picture pointer; lists, flags and
// settings stay zeroed. The source must be another object, since destroy comes first. 9 means a
// copy failed, with the members before it already set.
int Config::copyFrom(const Config& source) {
  destroy();
  if (source.workingText) {
    size_t length = source.workingTextLength > 0 ? static_cast<size_t>(source.workingTextLength)
                                                 : std::strlen(source.workingText);
    workingText = dupBytes(source.workingText, static_cast<int>(length));
    if (!workingText) return 9;
    workingTextLength = static_cast<int64_t>(length);
  }
  if (source.environmentText) {
    environmentText = dupBytes(source.environmentText, static_cast<int>(std::strlen(source.environmentText)));
    if (!environmentText) return 9;
  }
  // Only the pointer is taken over, so both objects share the text and its owner must outlive
  // them.
  if (source.backgroundPicture) backgroundPicture = source.backgroundPicture;
  return 0;
}

// Both new lists are complete before the old ones are deleted, so on failure the object keeps its
// old lists. On success, texts obtained from the old variable list must no longer be used.
int Config::replaceLists() {
  StringTable* statements = new (std::nothrow) StringTable;
  StringArray* slots = new (std::nothrow) StringArray;
  if (!statements || !slots || slots->alloc(kVariables) != 0) {
    delete statements;
    delete slots;
    reportOutOfMemory(2102, kVariables, 0);
    return 9;
  }
  delete onStatements;
  delete variables;
  onStatements = statements;
  variables = slots;
  return 0;
}

int Config::touch(int id) {
  if (id < 1 || id > 999) {
    logError(0, "wrong id=%d for conf.touch", id);
    return 9;
  }
  touched[id] |= kTouchedBit;
  return 0;
}

int Config::isTouched(int id) const {
  if (id < 1 || id > 999) {
    logError(0, "wrong id=%d for conf.istouched", id);
    return 9;
  }
  // The whole flag byte, in which bits other than kTouchedBit may be set as well.
  return touched[id];
}

void Config::clearTouched() { std::memset(touched, 0, sizeof touched); }

void Config::setFlagAndTouch(uint8_t* field, uint8_t value, int id) {
  // Compared before the assignment, so that setting the same value again does not mark the item as
  // touched.
  bool differs = *field != value;
  *field = value;
  if (differs) touch(id);
}

int Config::setvar(int id, const char* text) {
  if (!variables) {
    logError(0, "wrong setvar %d %.20s", id, text ? text : "");
    return 9;
  }
  if (variables->set(id - kFirstVariableId, text) != 0) return 9;
  // Set on each successful write, even when the text equals the old one. The ranges below then
  // decide whether controls or scripts count as changed; other ids mark neither section.
  variablesChanged = 1;
  if (id >= kFirstVariableId && id < kFirstVariableId + 5 * kControls)
    sectionsChanged |= kSectionControls;
  else if (id >= kFirstScriptVariableId && id < kFirstScriptVariableId + 3 * kScripts)
    sectionsChanged |= kSectionScripts;
  return 0;
}

// Gives "" instead of null for a missing list or an empty slot, so callers can look at the first
// character or compare without a test.
const char* Config::getvar(int id) const {
  if (!variables) return "";
  const char* text = variables->get(id - kFirstVariableId, kVariableTrace);
  return text ? text : "";
}

// An index outside the table counts as a duplicate, so a caller that skips duplicates skips it
// too.
bool Config::isDuplicateControl(int index) const {
  return index < 0 || index >= kControls || duplicateControl[index] != 0;
}

bool Config::isScriptTooLarge(int index) const {
  return index < 0 || index >= kScripts || scriptTooLarge[index] != 0;
}

void Config::markDuplicateControls() {
  std::memset(duplicateControl, 0, sizeof duplicateControl);
  for (int i = 0; i < kControls; ++i) {
    const char* type = controlField(*this, i, kControlType);
    if (!type[0]) continue;
    const char* title = controlField(*this, i, kControlTitle);
    for (int j = 0; j < kControls; ++j) {
      if (j == i) continue;
      const char* otherType = controlField(*this, j, kControlType);
      if (!otherType[0]) continue;
      // Type and title alone decide; parms, views and script may differ. Both controls of a pair
      // are marked, not just the later one.
      if (std::strcmp(type, otherType) == 0 &&
          std::strcmp(title, controlField(*this, j, kControlTitle)) == 0)
        duplicateControl[i] = duplicateControl[j] = 1;
    }
  }
}

// Covers title, parms and script id of the controls of type "4", in slot order, so moving such
// scripts among each other can change the result. The first four digest bytes are joined with the
// highest first: 12 34 56 78 gives 0x12345678.
uint32_t Config::bookScriptDigest() const {
  ZMTMD5 md5;
  for (int i = 0; i < kControls; ++i) {
    if (std::strcmp(controlField(*this, i, kControlType), "4") != 0) continue;
    for (int field : {kControlTitle, kControlParms, kControlScript}) {
      const char* text = controlField(*this, i, field);
      md5.update(text, static_cast<int64_t>(std::strlen(text)));
    }
  }
  const unsigned char* digest = md5.digest();
  return (static_cast<uint32_t>(digest[0]) << 24) | (static_cast<uint32_t>(digest[1]) << 16) |
         (static_cast<uint32_t>(digest[2]) << 8) | digest[3];
}

uint32_t Config::syntaxColour(int index) const {
  return index >= 1 && index <= 10 ? syntaxColours[index] : 0;
}

void Config::setStatus(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(statusText, sizeof statusText, format, args);
  va_end(args);
  statusCode = code;
  if (code != 0)
    logError(0, "%s (status %d)", statusText, code);
  else
    logError(0, "%s", statusText);
}

int64_t Config::lineNumberAt(const char* position) const {
  if (!lineEnds || !workingText) return 0;
  // Compared as integers, because the position may lie in another buffer, where ordering raw
  // pointers has no defined result.
  uintptr_t start = reinterpret_cast<uintptr_t>(workingText);
  uintptr_t at = reinterpret_cast<uintptr_t>(position);
  if (at < start || at >= start + static_cast<uintptr_t>(workingTextLength)) return 0;
  int64_t offset = static_cast<int64_t>(at - start);
  // the first line end at or after the offset
  int low = 0, high = lineEnds->size();
  while (low < high) {
    int middle = (low + high) / 2;
    int64_t end = 0;
    lineEnds->igetNum(middle, &end);
    if (end < offset)
      low = middle + 1;
    else
      high = middle;
  }
  if (low >= lineEnds->size()) return 0;
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(lineEnds->igetNum(low)));
}

// 1 when the line tables do not exist, 0 when the id was stored or the key is not from the working
// text, 9 on failure.
int Config::mapKeyLine(int id, const char* position) {
  if (!lineToId || !lineEnds) return 1;
  uintptr_t start = reinterpret_cast<uintptr_t>(workingText);
  uintptr_t at = reinterpret_cast<uintptr_t>(position);
  if (!workingText || at < start || at >= start + static_cast<uintptr_t>(workingTextLength))
    return 0;  // a key from the environment override stands on no line
  int64_t line = lineNumberAt(position);
  if (line <= 0) {
    logError(0, "conf: cannot map pkey to line");
    return 9;
  }
  return lineToId->putNum(line, reinterpret_cast<void*>(static_cast<intptr_t>(id))) == 0 ? 0 : 9;
}

bool Config::specialValueText(int id, char* target, int size) const {
  if (!specialSettingKey(id)) return false;
  switch (id) {
    case kSpecialArea:
      copyString(target, area, size);
      break;
    case kSpecialSpace:
      copyString(target, space, size);
      break;
    case kSpecialFrameMode:
      // The isolated switch is looked at only when master mode is off.
      copyString(target,
                 startSwitches.masterFrameMode   ? "master"
                 : startSwitches.isolatedWindows ? "isolated"
                                   : "overscan",
                 size);
      break;
    case kSpecialStartBookmarkSet:
      // Only 0 falls back on the start set; -1, no set open, is written as it is.
      std::snprintf(
          target, static_cast<size_t>(size), "%d",
          static_cast<int>(serviceSettings.openBookmarkSet != 0 ? serviceSettings.openBookmarkSet
                                                                : config.startBookmarkSet));
      break;
    case kSpecialClipAddSeparator:
      copyString(target, clip.addSeparator ? "on" : "off", size);
      break;
    case kSpecialSeparatorLine:
      copyString(target, clip.separator, size);
      break;
    case kSpecialWordShowDelay:
      std::snprintf(target, static_cast<size_t>(size), "%d", static_cast<int>(wordShowDelay));
      break;
    default: {  // 5..10: find and path masks of views 1..3
      // Find and path ids alternate by view: id 8 gives (8 - 5) / 2 = 1 with remainder 1, the path
      // mask of view 2.
      int view = (id - kSpecialView1ClipFind) / 2;
      bool find = (id - kSpecialView1ClipFind) % 2 == 0;
      copyString(target, find ? clip.findMasks[view] : clip.pathMasks[view], size);
      break;
    }
  }
  return true;
}

// Gives 0 when the id has no value, and the same number for equal texts, so values can be compared
// without keeping them.
uint64_t Config::valueDigest(int id) const {
  std::string value;
  if (specialSettingKey(id)) {
    char text[1100];
    if (!specialValueText(id, text, sizeof text)) return 0;
    value = text;
  } else if (!storedValueText(id, &value)) {
    return 0;
  }
  // FNV-1a over the text and its end, so that an empty value is no "none"
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i <= value.size(); ++i) {
    hash ^= static_cast<unsigned char>(i < value.size() ? value[i] : 0);
    hash *= 1099511628211ull;
  }
  return hash;
}

int Config::saveItem(const char* inPlaceLine, FILE* file, int id) {
  if (id < 1 || id > 999) {
    logError(0, "int. #21112301");
    return 9;
  }
  // Any answer but 0 from cstore ends the save here; only then are the special settings tried.
  if (cstore(inPlaceLine != nullptr, file, id) != 0) return 0;
  char value[1100];
  if (!specialValueText(id, value, sizeof value)) {
    logError(0, "conf.save: cannot use id=%d", id);
    return 9;
  }
  // Area and space exclude each other, so with space touched the area goes out as a comment line.
  // This comes before the colon test, which therefore does not apply to it.
  if (id == kSpecialArea && (touched[kSpecialSpace] & kTouchedBit)) {
    std::fprintf(file, "// area %s\r\n", value);
    return 0;
  }
  if (id == kSpecialArea && !std::strchr(value, ':')) {
    logError(0, "conf.save: wrong area content");
    return 9;
  }
  if (id == kSpecialSpace && !std::strchr(value, ':')) {
    logError(0, "conf.save: wrong space content");
    return 9;
  }
  std::fprintf(file, "%s %s\r\n", specialSettingKey(id), value);
  return 0;
}

// Reads at most 80 characters and logs at most 40 of the result. Tabs and line ends become blanks
// and a run of blanks shrinks to one, so "a", CR, LF, "b" gives "a b". A null text logs only the
// prefix.
void logCollapsed(const char* text, const char* prefix) {
  char collapsed[81];
  int length = 0;
  for (int i = 0; text && i < 80 && text[i]; ++i) {
    char c = text[i];
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && length > 0 && collapsed[length - 1] == ' ') continue;
    collapsed[length++] = c;
  }
  collapsed[length] = 0;
  logMessage("%s%.40s", prefix ? prefix : "", collapsed);
}
