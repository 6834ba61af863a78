// config/KNConfigApply.cpp - defaults of the item table, the applier of one configuration key
// and the writer of one row as a configuration line.
#include "config/KNConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/CaseMap.h"
#include "base/MessageLog.h"
#include "base/ShellQueries.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/Config.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"

namespace {
// Moves settings between configuration lines and the item table. resetToDefaults puts the rows
// back to their defaults, applyKey then stores one key and its value in the matching rows and
// passes it on to the program switches that depend on it, and cstore writes a row back as a line.
// Fonts take a path of their own, since one font line fills several rows. The reset writes rows
// directly and reports no change, while applyKey goes through the KNConfig setters, which do.
constexpr int kFontNameLimit = 190;

// The four numbers follow the order of the first four font parameters, and the height is kept
// positive as in the table.
struct FontDefault {
  const char* name;
  int32_t width, height, weight, lineSpacing;
};

FontDefault fontDefault(int fontNumber) {
  static const FontDefault kDefaults[kFontGroups] = {
      {"Fixedsys", 8, 12, 400, 0},    {"Courier New", 0, 19, 700, 0},
      {"Arial", 7, 10, 500, -1},      {"Courier New", 0, 13, 500, 0},
      {"Arial", 8, 18, 800, 0},
  };
  // Linux mode is read at the time of the call, so it must be settled before the fonts are reset.
  // Only font 0 differs.
  if (fontNumber == 0 && config.linuxMode) return {"Courier New", 8, 18, 600, -1};
  return kDefaults[fontNumber];
}

// The font group whose name row is id, else -1.
int fontOfNameId(int id) {
  for (int n = 0; n < kFontGroups; ++n)
    if (fontNameId(n) == id) return n;
  return -1;
}

// Sets one font group to its default. A reset writes the rows directly, so that restoring the
// defaults at every load marks nothing as changed; a deliberate reset touches the name row.
void storeFontDefault(int fontNumber, bool touch) {
  FontDefault d = fontDefault(fontNumber);
  int id = fontNameId(fontNumber);
  if (touch) {
    // The zeroed structure makes pitch, quality, precision and character set 0. The height is
    // negated because setFontParams flips it back before storing.
    LOGFONTA font = {};
    font.lfWidth = d.width;
    font.lfHeight = -d.height;
    font.lfWeight = d.weight;
    KNConfig::setFontName(fontNumber, d.name);
    KNConfig::setFontParams(fontNumber, &font, d.lineSpacing);
    return;
  }
  int capacity = 0;
  // A direct copy instead of setFontName, as the setter would report a change.
  if (char* name = KNConfig::stringBuffer(id, &capacity)) copyString(name, d.name, capacity + 1);
  ConfItem* params = KNConfig::item(id + 1);
  if (params && params->value) {
    int32_t* elements = static_cast<int32_t*>(params->value);
    std::memset(elements, 0, sizeof(int32_t) * static_cast<size_t>(params->size));
    const int32_t values[4] = {d.width, d.height, d.weight, d.lineSpacing};
    // Always copies 16 bytes; the spare bytes init allocates cover a row with fewer than four
    // elements.
    std::memcpy(elements, values, sizeof values);
  }
  if (fontNumber < 4)
    if (ConfItem* spacing = KNConfig::item(id + 3)) spacing->intValue = d.lineSpacing;
}

// Unlike setInt, this neither checks the row's type nor reports a change, so it suits resets of
// integer rows only.
void setRowInt(int id, int32_t value) {
  if (ConfItem* row = KNConfig::item(id)) row->intValue = value;
}

// Explorer registration boxes follow the registry.
void resetRegistrationBoxes() {
  if (!isArchiveTypeRegistered()) {
    // The boxes are only disabled; their values stay as the reset loop left them.
    for (int id = ConfId::kRegisterAll; id <= ConfId::kRegisterXpi; ++id) KNConfig::disableItem(id);
    return;
  }
  static const char* const kExtensions[4] = {".zip", ".jar", ".tar", ".xpi"};
  for (int id = ConfId::kRegisterAll; id <= ConfId::kRegisterXpi; ++id) KNConfig::enableItem(id);
  setRowInt(ConfId::kRegisterExplorer, 1);
  // The four ids after kRegisterAll must follow the order of kExtensions, since they are computed
  // from the index.
  for (int i = 0; i < 4; ++i)
    setRowInt(ConfId::kRegisterAll + 1 + i, isExtensionAssociated(kExtensions[i]) ? 1 : 0);
}

// A font value: "default" keeps the font; else the name before the first comma and the
// parameters after it. 1 taken, 0 refused.
int applyFontKey(int fontNumber, const char* key, const char* value) {
  int id = fontNameId(fontNumber);
  // Even "default" reaches mapKeyLine below, so its line is recorded like any accepted one; the
  // refused values return before that.
  if (std::strcmp(value, "default") != 0) {
    const char* comma = std::strchr(value, ',');
    if (!comma) {
      logError(0, "wrong font syntax: %s %s", key, value);
      return 0;
    }
    size_t nameLength = static_cast<size_t>(comma - value);
    // Must come before the copy, because name holds the limit plus one byte for the terminating
    // zero.
    if (nameLength > kFontNameLimit) {
      logError(0, "font name too long: %s %s", key, value);
      return 0;
    }
    char name[kFontNameLimit + 1];
    std::memcpy(name, value, nameLength);
    name[nameLength] = 0;
    KNConfig::setFontName(fontNumber, name);
    // For "Courier New,0,19,700,0" the name is 11 characters long and the list starts at "0,19";
    // parameters not given become 0.
    KNConfig::setArrayFromList(id + 1, comma + 1);
    // Keeps the separate spacing row equal to element 3, which the list has just set.
    if (fontNumber < 4) KNConfig::setInt(id + 3, KNConfig::getArrayItem(id + 1, 3));
  }
  config.mapKeyLine(id, key);
  return 1;
}

// What a stored key changes beyond its row.
void applySideEffects(int id, const char* value, int32_t number) {
  // Runs after the row is stored, because some cases read the rows again instead of using number.
  switch (id) {
    case ConfId::kLoadOffice:
      setArchiveLevel(number);
      break;
    case ConfId::kLoadPlainText: {
      // plain-text loading can only be switched off together with office loading
      int plain = KNConfig::getBool(ConfId::kLoadOffice) ? number : 1;
      setOfficeOnly(plain ? 0 : 1);
      break;
    }
    case ConfId::kLoadSub:
      setRecursion(number != 0);
      break;
    case ConfId::kLoadZips:
    case ConfId::kLoadXZips:
      // Both rows are read again, so the two archive keys may come in either order.
      applyZipLoadOptions();
      break;
    case ConfId::kLoadWideChar:
      setUtf16Detection(number != 0);
      break;
    case ConfId::kLoadHidden:
      setIncludeHidden(number != 0);
      break;
    case ConfId::kLoadBinary:
      setIncludeAllBinaries(number != 0);
      break;
    // The radio pair follows the switch both ways, so that a reload that switches the second
    // font off in the file also brings the first one back.
    case ConfId::kUseMainFont2:
      serviceSettings.fontSwitches.mainFont2Selected = number != 0 ? 1 : 0;
      KNConfig::setInt(ConfId::kMainFont1Chosen, number != 0 ? 0 : 1);
      break;
    case ConfId::kUseBookFont2:
      // Only the bit with value 2 holds the choice of the second font; the other bits must
      // survive.
      serviceSettings.fontSwitches.bookFontSize =
          number != 0 ? (serviceSettings.fontSwitches.bookFontSize | 2)
                      : (serviceSettings.fontSwitches.bookFontSize & ~2);
      KNConfig::setInt(ConfId::kBookFont1Chosen, number != 0 ? 0 : 1);
      break;
    case ConfId::kNetTextReceivePort: {
      // the receiver binds this number; anything but a port is replaced at once
      bool port = value[0] && std::strlen(value) <= 5 && isAllDigits(value) && number >= 1 &&
                  number <= 65535;
      if (!port) {
        logError(0, "invalid network text port, setting default");
        KNConfig::setString(ConfId::kNetTextReceivePort, "21323");
      }
      break;
    }
    case ConfId::kWebProxy:
      setNetOption(3, value);
      break;
    case ConfId::kWebTimeout:
      setNetOption(1, value);
      break;
    case ConfId::kWebDownloadLimit:
      setNetOption(2, value);
      break;
    default:
      break;
  }
}
}  // namespace

int KNConfig::defaultFonts() {
  // Reports the changes, unlike the font reset inside resetToDefaults.
  for (int n = 0; n < kFontGroups; ++n) storeFontDefault(n, true);
  return 0;
}

int KNConfig::resetToDefaults() {
  for (int i = 0; i < confItems.count; ++i) {
    ConfItem* row = &confItems.rows[i];
    if (row->type == ConfItemType::String && row->value) {
      // patterns get their built-in text back; other strings keep their value unless the
      // row has a default text
      const char* restore = isContextPatternId(row->id) ? row->text : row->defaultText;
      if (isContextPatternId(row->id) || (restore && restore[0])) {
        char* buffer = static_cast<char*>(row->value);
        // Clears the old text first, so no remainder is left behind a shorter default.
        std::memset(buffer, 0, static_cast<size_t>(row->size));
        copyString(buffer, restore, row->size);
      }
    } else if (row->type == ConfItemType::Bool || row->type == ConfItemType::Int) {
      row->intValue = row->intDefault;
    }
  }
  // This and the steps below must follow the loop, which has just set the same rows to their table
  // defaults.
  resetRegistrationBoxes();
  for (int n = 0; n < kFontGroups; ++n) storeFontDefault(n, false);
  // The chosen fonts come from the service settings, not from the table, so a reset keeps the
  // current choice and brings each radio pair back in line with it.
  bool mainFont2 = serviceSettings.fontSwitches.mainFont2Selected != 0;
  bool bookFont2 = (serviceSettings.fontSwitches.bookFontSize & 2) != 0;
  setRowInt(ConfId::kMainFont1Chosen, mainFont2 ? 0 : 1);
  setRowInt(ConfId::kUseMainFont2, mainFont2 ? 1 : 0);
  setRowInt(ConfId::kBookFont1Chosen, bookFont2 ? 0 : 1);
  setRowInt(ConfId::kUseBookFont2, bookFont2 ? 1 : 0);
  return 0;
}

int KNConfig::applyKey(const char* key, const char* valueText, int32_t number) {
  if (!key || !key[0]) return 0;
  if (!valueText) valueText = "";
  int result = 0;
  // The search goes on after a match, so several rows may share a key and all receive the value; a
  // font row ends it at once.
  for (int i = 0; i < confItems.count; ++i) {
    ConfItem* row = &confItems.rows[i];
    if (!row->key[0] || compareNocase(row->key, key) != 0) continue;
    int id = row->id;
    // Of the two excluding switches the one stored first wins. The later one is dropped but
    // returns 1, so it counts as a known key.
    if (id == ConfId::kOneClickSearch && number != 0 && getBool(ConfId::kOneClickEdit)) {
      logMessage("config: oneclickedit excludes oneclicksearch");
      return 1;
    }
    if (id == ConfId::kOneClickEdit && number != 0 && getBool(ConfId::kOneClickSearch)) {
      logMessage("config: oneclicksearch excludes oneclickedit");
      return 1;
    }
    int font = fontOfNameId(id);
    if (font >= 0) return applyFontKey(font, key, valueText);
    switch (row->type) {
      case ConfItemType::String:
        setString(id, valueText);
        break;
      case ConfItemType::Bool:
      case ConfItemType::Int:
        // Integer rows take number, which the caller has already derived from the text; the other
        // kinds use the text itself.
        setInt(id, number);
        break;
      case ConfItemType::IntArray:
        setArrayFromList(id, valueText);
        break;
      default:
        break;
    }
    config.mapKeyLine(id, key);
    result = 1;
    // Comes last, since the side effects read the rows just stored.
    applySideEffects(id, valueText, number);
  }
  return result;
}

bool storedValueText(int id, std::string* out) {
  out->clear();
  int index = KNConfig::indexOf(id, true);
  if (index < 0) return false;
  const ConfItem* row = &confItems.rows[index];
  if (!row->key[0]) return false;
  // Rows with these key prefixes are not written as plain key lines; cstore leaves them out by the
  // same test.
  if (strBegins(row->key, "ctx") || strBegins(row->key, "ctlv") || strBegins(row->key, "actv"))
    return false;
  char number[24];
  int font = fontOfNameId(id);
  if (font >= 0) {
    *out = std::string(KNConfig::fontName(font)) + ",";
    for (int i = 0; i < kFontParams; ++i) {
      std::snprintf(number, sizeof number, "%d%s", static_cast<int>(KNConfig::getArrayItem(id + 1, i)),
                    i + 1 < kFontParams ? "," : "");
      *out += number;
    }
    return true;
  }
  switch (row->type) {
    case ConfItemType::String:
      *out = KNConfig::getString(id);
      return true;
    case ConfItemType::Bool:
      *out = row->intValue ? "yes" : "no";
      return true;
    case ConfItemType::Int:
      std::snprintf(number, sizeof number, "%d", static_cast<int>(row->intValue));
      *out = number;
      return true;
    case ConfItemType::IntArray:
      for (int i = 0; i < row->size; ++i) {
        // Leaves a comma after the last element too, which setArrayFromList accepts without
        // counting another one.
        std::snprintf(number, sizeof number, "%d,", static_cast<int>(KNConfig::getArrayItem(id, i)));
        *out += number;
      }
      return true;
    default:
      return false;
  }
}

// Returns 0 for an unknown id, 9 for a row without a key, and 1 otherwise, even when the row is of
// a kind that is not written.
int cstore(bool inPlace, FILE* file, int id) {
  int index = KNConfig::indexOf(id, true);
  if (index < 0) return 0;
  const ConfItem* row = &confItems.rows[index];
  const char* key = row->key;
  if (!key[0]) {
    logError(0, "missing cstore key for %d", id);
    return 9;
  }
  if (strBegins(key, "ctx") || strBegins(key, "ctlv") || strBegins(key, "actv")) return 1;
  std::string value;
  if (storedValueText(id, &value))
    std::fprintf(file, "%s%s %s\r\n", inPlace ? "" : "\r\n", key, value.c_str());
  return 1;
}

void setArchiveLoading(bool archives, bool archiveMask, int contentProbe) {
  setArchiveOptions(archives, archiveMask, contentProbe);
}

void applyZipLoadOptions() {
  // The second switch takes precedence, so with both on the content probe is on; with both off,
  // archive loading is turned off explicitly.
  if (KNConfig::getBool(ConfId::kLoadXZips))
    setArchiveLoading(true, true, 1);
  else if (KNConfig::getBool(ConfId::kLoadZips))
    setArchiveLoading(true, true, 0);
  else
    setArchiveLoading(false, false, 0);
}
