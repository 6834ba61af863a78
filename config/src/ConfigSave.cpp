// config/ConfigSave.cpp - writing the configuration file back: lines as loaded, touched items in
// place, the rest appended, the sections regenerated; written beside the old file and then
// swapped in.
#include "config/Config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/FileQueries.h"
#include "base/FileRewrite.h"
#include "base/KeyMap.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/ConfigFile.h"
#include "config/KNConfig.h"

namespace {
constexpr int kLastContextSlot = 37;
constexpr int kFirstScriptId = 1265;

struct Section {
  const char* open;
  const char* close;
  const char* itemPrefix;  // lines dropped between the tags; none: every line
  uint8_t bit;
};
constexpr Section kSections[] = {
    {"<KNContext>", "</KNContext>", "knctx", Config::kSectionContext},
    {"<KNControls>", "</KNControls>", "control", Config::kSectionControls},
    {"<KNScripts>", "</KNScripts>", nullptr, Config::kSectionScripts},
};

// An escaped copy of a value, with room for any length.
std::string escaped(const char* text) {
  std::vector<char> buffer(std::strlen(text) * 4 + 40);
  escapeConfigValue(text, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

// Writes the file and counts its lines; a failed write is remembered.
class ConfigWriter {
public:
  ConfigWriter(Config& c, FILE* file) : c_(c), file_(file) {}

  // Looks through the lines first: which sections stand in the file unread, to be copied as
  // they stand (their changes since the load cannot be written).
  void plan() {
    planning_ = true;
    copyLines();
    planning_ = false;
  }
  bool regenerates(uint8_t bit) const {
    return (c_.sectionsRead & bit) != 0 || (copiedSections_ & bit) == 0;
  }

  // 0, or 12 after a failed write.
  int write() {
    plan();
    copyLines();
    if (result_) return result_;
    if (!generated_) writeGenerated();
    return result_;
  }
  long lines() const { return lines_; }

private:
  bool failed() {
    if (planning_) return false;
    if (result_ == 0 && std::ferror(file_)) {
      c_.setStatus(12, "failed to write config file, probably disk full (%d)",
                   static_cast<int>(errno));
      result_ = 12;
    }
    return result_ != 0;
  }

  void put(const char* text) {
    if (planning_) return;
    std::fputs(text, file_);
    for (const char* p = text; *p; ++p) lines_ += *p == '\n';
  }

  void copyLine(const char* line, int length) {
    if (planning_) return;
    int cut = 0;
    while (cut < length && line[cut] != '\r' && line[cut] != '\n') ++cut;
    int content = length;
    while (content > 0 && (line[content - 1] == '\n' || line[content - 1] == '\r')) --content;
    if (cut < content && content - cut > 5) {
      logMessage("[note] warn: config line truncated during save:");
      logMessage("[note] \"%.30s\"...", std::string(line, static_cast<size_t>(cut)).c_str());
    }
    writeConfigLine(line, length, file_);
    ++lines_;
  }

  // The appended items and the sections: after the copied lines, or, when the load stopped
  // early, before the line it stopped at (what stands after that line is never read).
  void writeGenerated() {
    generated_ = true;
    appendPending();
    if (!result_) writeSections();
  }

  // The line before which the generated lines go; 0 after the copied lines. A load that stopped
  // before it read "config-version" needs that line first, so nothing goes before it.
  int64_t generatedBefore() const { return c_.configVersion != 0 ? c_.readStopLine : 0; }

  void copyLines() {
    const char* source = c_.untouchedText ? c_.untouchedText : newConfigFileHeader();
    int64_t length = c_.untouchedText ? c_.untouchedTextLength
                                      : static_cast<int64_t>(std::strlen(source));
    const Section* section = nullptr;
    bool dropping = false;
    int64_t number = 0;
    const int64_t stop = c_.untouchedText ? c_.readStopLine : 0;
    const int64_t before = c_.untouchedText ? generatedBefore() : 0;
    for (int64_t at = 0; at < length && !failed();) {
      const char* line = source + at;
      const void* lf = std::memchr(line, '\n', static_cast<size_t>(length - at));
      int lineLength = static_cast<int>(lf ? static_cast<const char*>(lf) - line + 1 : length - at);
      at += lineLength;
      ++number;
      if (number == before && !planning_) {
        writeGenerated();
        if (result_) return;
      }
      if (!section) {
        for (const Section& s : kSections) {
          if (!strBegins(line, s.open)) continue;
          section = &s;
          // a section from the line the load stopped at on was not read
          dropping = (c_.sectionsRead & s.bit) != 0 && (stop == 0 || number < stop);
          if (!dropping) copiedSections_ |= s.bit;
          break;
        }
        if (section) {
          if (!dropping) copyTagLine(line, lineLength, line - source);
          continue;
        }
      } else {
        if (strBegins(line, section->close)) {
          if (!dropping) copyLine(line, lineLength);
          section = nullptr;
          continue;
        }
        if (dropping && (!section->itemPrefix || strBegins(line, section->itemPrefix))) continue;
      }
      if (!planning_) copyMappedLine(line, lineLength, number);
    }
  }

  // A section's opening tag copied as it stands: one the load joined to the line before gets
  // its empty line back, without the blanks that stood in for it.
  void copyTagLine(const char* line, int lineLength, int64_t offset) {
    if (c_.untouchedText) {
      for (int i = 0; i < c_.joinedTagCount; ++i) {
        const Config::JoinedTag& joined = c_.joinedTags[i];
        if (joined.offset != offset) continue;
        const char* tagEnd = std::strchr(line, '>');
        int tagLength = tagEnd ? static_cast<int>(tagEnd - line) + 1 : 0;
        if (tagLength == 0 || tagLength + joined.blanks > lineLength) break;
        copyLine("\r\n", 2);
        std::string rest = std::string(line, static_cast<size_t>(tagLength)) +
                           std::string(line + tagLength + joined.blanks,
                                       static_cast<size_t>(lineLength - tagLength - joined.blanks));
        copyLine(rest.c_str(), static_cast<int>(rest.size()));
        return;
      }
    }
    copyLine(line, lineLength);
  }

  // The section lines the reader refused that stood before control j.
  void putKeptControlLines(int before, bool rest) {
    for (const Config::KeptControlLine& kept : c_.keptControlLines)
      if (rest ? kept.before >= before : kept.before == before) put((kept.text + "\r\n").c_str());
  }

  void copyMappedLine(const char* line, int lineLength, int64_t number) {
    int index = -1;
    void* value = c_.lineToId->getNum(number, &index);
    if (!value) {
      copyLine(line, lineLength);
      return;
    }
    int id = static_cast<int>(reinterpret_cast<intptr_t>(value));
    if (id < 1 || id > 999) {
      logError(0, "wrong mapping %d %d", static_cast<int>(number), id);
      copyLine(line, lineLength);
      return;
    }
    if (!(c_.touched[id] & Config::kTouchedBit)) {
      copyLine(line, lineLength);
      return;
    }
    c_.touched[id] &= ~Config::kPendingBit;
    // Touched, but holding the value the line gives (a reload touches everything it applies,
    // a setting may be set back): the line stays as the user wrote it ("linux default" is no
    // "linux no", a remark behind the value stays).
    // (area while space is touched turns into a remark, whatever it holds)
    bool areaAsRemark = id == kSpecialArea && (c_.touched[kSpecialSpace] & Config::kTouchedBit);
    if (!areaAsRemark && c_.valueDigest(id) == c_.loadedValues[id]) {
      copyLine(line, lineLength);
      return;
    }
    std::string asRead(line, static_cast<size_t>(lineLength));
    long before = std::ftell(file_);
    if (c_.saveItem(asRead.c_str(), file_, id) != 0) {
      copyLine(line, lineLength);
      return;
    }
    if (std::ftell(file_) != before) ++lines_;
  }

  void appendPending() {
    for (int id = 1; id <= 999 && !failed(); ++id) {
      if (!(c_.touched[id] & Config::kPendingBit)) continue;
      if (id == kSpecialArea && (c_.touched[kSpecialSpace] & Config::kTouchedBit)) continue;
      // block-context patterns are written in their section only
      if (isContextPatternId(id)) continue;
      if (!appended_) put("\r\n");
      appended_ = true;
      long before = std::ftell(file_);
      (void)c_.saveItem("", file_, id);
      if (std::ftell(file_) != before) ++lines_;
    }
  }

  void writeSections() {
    if (regenerates(Config::kSectionContext)) {
      if (!appended_) put("\r\n");
      put("<KNContext>\r\n");
      int last = -1;
      for (int slot = 0; slot <= kLastContextSlot; ++slot)
        if (isContextSlot(slot) && (KNConfig::getString(ConfId::kContextPath1 + 2 * slot)[0] ||
                                    KNConfig::getString(ConfId::kContextMatch1 + 2 * slot)[0]))
          last = slot;
      for (int slot = 0; slot <= last; ++slot) {
        if (!isContextSlot(slot)) continue;
        const char* path = KNConfig::getString(ConfId::kContextPath1 + 2 * slot);
        const char* find = KNConfig::getString(ConfId::kContextMatch1 + 2 * slot);
        put(("knctxpath " + std::string(path) + "\r\n").c_str());
        put(("knctxfind " + std::string(find) + "\r\n").c_str());
      }
      put("</KNContext>\r\n");
    }
    if (regenerates(Config::kSectionControls)) {
      put("\r\n<KNControls>\r\n");
      for (int i = 0; i < Config::kControls; ++i) {
        putKeptControlLines(i, false);
        const int first = Config::kFirstVariableId + 5 * i;
        const char* type = c_.getvar(first);
        if (!type[0]) continue;
        std::string line = "control type=" + escaped(controlTypeKeyword(type)) +
                           ";views=" + escaped(c_.getvar(first + 2)) +
                           ";script=" + escaped(c_.getvar(first + 3)) +
                           ";title=" + escaped(c_.getvar(first + 4)) +
                           ";parms=" + escaped(c_.getvar(first + 1)) + c_.controlExtras[i] + "\r\n";
        put(line.c_str());
      }
      putKeptControlLines(Config::kControls, true);
      put("</KNControls>\r\n");
    }
    if (regenerates(Config::kSectionScripts)) {
      put("\r\n<KNScripts>\r\n");
      for (int m = 0; m < Config::kScripts; ++m) {
        const int first = kFirstScriptId + 3 * m;
        const char* id = c_.getvar(first);
        if (!id[0]) continue;
        put(("script id=" + std::string(id) + ";cnt=" + c_.getvar(first + 2) + "\r\n").c_str());
        const char* body = c_.getvar(first + 1);
        writeScriptBody(body, file_);
        for (const char* p = body; *p; ++p) lines_ += *p == '\n';
        ++lines_;
      }
      put("</KNScripts>\r\n");
    }
    failed();
  }

  Config& c_;
  FILE* file_;
  int result_ = 0;
  long lines_ = 0;
  bool appended_ = false;
  bool planning_ = false;       // looking through the lines, writing nothing
  bool generated_ = false;      // the appended items and the sections are written
  uint8_t copiedSections_ = 0;  // sections copied as they stood in the file
};

// The sections whose changes since the load a save cannot write: they stand in the file unread
// and are copied as they stand.
uint8_t unwritableChanges(const Config& c, const ConfigWriter& planned) {
  uint8_t changed = c.sectionsChanged;
  for (int id = 1; id <= 999; ++id)
    if (isContextPatternId(id) && (c.touched[id] & Config::kTouchedBit))
      changed |= Config::kSectionContext;
  uint8_t lost = 0;
  for (const Section& s : kSections)
    if ((changed & s.bit) && !planned.regenerates(s.bit)) lost |= s.bit;
  return lost;
}

// "block contexts", "controls and scripts", ...; the tags likewise.
std::string sectionList(uint8_t bits, bool tags) {
  static const char* const kWhat[] = {"block contexts", "controls", "scripts"};
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i)
    if (bits & kSections[i].bit) names.push_back(tags ? kSections[i].open : kWhat[i]);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}
}  // namespace

int Config::save() {
  statusText[0] = 0;
  statusCode = 0;
  if (!lineToId) {
    setStatus(9, "cannot save config, missing data");
    return 9;
  }
  int exists = 0;
  const char* located = locateFile(false, &exists);
  if (!located || !located[0]) {
    setStatus(10, "cannot build config file location");
    return 10;
  }
  const std::string path = located;
  if (engine.traceMode) {
    logMessage("[blue] saving config file changes to:");
    logMessage("[blue] %s", path.c_str());
  }
  for (int id = 1; id <= 999; ++id)
    if (touched[id] & kTouchedBit) touched[id] |= kPendingBit;

  // A write-protected file is not replaced, as it could not be written over (wine would let
  // the rename below replace it).
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    setStatus(11, "cannot write config file (%d)", static_cast<int>(ERROR_ACCESS_DENIED));
    logMessage("[error] %s", path.c_str());
    return 11;
  }
  // Written beside the old file first: only a complete new one takes its place, copied into
  // it, so that a file that is a link or has more names stays that file, with its mode.
  std::string fresh;
  FILE* file = openFileBeside(path.c_str(), &fresh);
  if (!file) {
    setStatus(11, "cannot write config file (%lu)", static_cast<unsigned long>(GetLastError()));
    logMessage("[error] %s", path.c_str());
    return 11;
  }
  ConfigWriter writer(*this, file);
  int result = writer.write();
  const uint8_t lost = unwritableChanges(*this, writer);
  if (result != 0) {
    std::fclose(file);
    removeFreshFile(fresh.c_str());
    return result;
  }
  const int placed = putFileInPlace(file, fresh, path.c_str());
  if (placed != filerewrite::kDone) {
    const DWORD error = GetLastError();
    if (placed == filerewrite::kIncomplete || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
      setStatus(12, "failed to write config file, probably disk full (%lu)", static_cast<unsigned long>(error));
      result = 12;
    } else {
      setStatus(11, "cannot write config file (%lu)", static_cast<unsigned long>(error));
      result = 11;
    }
    logMessage("[error] %s", path.c_str());
    if (placed == filerewrite::kIncomplete) logMessage("[error] the new settings are kept in: %s", fresh.c_str());
    return result;
  }
  if (engine.traceMode) logMessage("[blue] %ld lines written.", writer.lines());
  fileStamp = static_cast<uint64_t>(getFileTime(path.c_str()));
  if (lost) {
    // Regenerating such a section would drop it as it stands in the file, with everything the
    // user keeps there; it stays, and the changes made here are said to be unsaved.
    std::string what = sectionList(lost, false);
    std::string tags = sectionList(lost, true);
    if (readStopLine > 0)
      setStatus(13, "changed %s not saved: the load of the config file stopped at line %ld, before %s",
                what.c_str(), static_cast<long>(readStopLine), tags.c_str());
    else
      setStatus(13, "changed %s not saved: %s of the config file %s not read", what.c_str(),
                tags.c_str(), (lost & (lost - 1)) ? "were" : "was");
    return 13;
  }
  return 0;
}

int Config::saveIfTouched() {
  bool any = variablesChanged != 0;
  for (int id = 1; id <= 999 && !any; ++id) any = (touched[id] & kTouchedBit) != 0;
  if (!any) return 1;
  int result = save();
  // a failed save keeps the flag, so that the next attempt still writes the variables
  if (result == 0) variablesChanged = 0;
  return result;
}

int Config::saveOrReport() {
  int result = save();
  if (result <= 0) return 0;
  if (result == 13) {
    // the file was written; what it could not take is no matter of write access
    std::snprintf(saveErrorText, sizeof saveErrorText,
                  "%s (status %d):\n\n%s\n\nEverything else was saved. The sections named stay in "
                  "the file as they stand.\n",
                  statusText, static_cast<int>(statusCode), configPath[0] ? configPath : "[no path]");
    engineNotifications.messageBox(saveErrorText, "Cannot write configuration file", MB_OK);
    return 0;
  }
  std::snprintf(saveErrorText, sizeof saveErrorText,
                "%s (status %d):\n\n%s\n\nPossible solutions:\n"
                "- move kavrin.exe to a different folder where you have write access.\n"
                "- move the config file to a different folder with write access,\n"
                "then extend the PATH environment variable by that folder.\n"
                "- run kavrin.exe as administrator.\n"
                "- make sure there is enough disk space.\n"
                "- check if you can edit and save the config file within notepad.\n"
                "- check if the file or folder is write protected.\n"
                "  try to create any text file within the folder.\n"
                "- do not use the Program Files folder.\n",
                statusText, static_cast<int>(statusCode), configPath[0] ? configPath : "[no path]");
  engineNotifications.messageBox(saveErrorText, "Cannot write configuration file", MB_OK);
  return 0;
}
