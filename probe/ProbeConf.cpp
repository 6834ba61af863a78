// probe/ProbeConf.cpp - kvprobe conf load|save|cmdline and kvprobe lang: the configuration file
// read and written back, the command line with its start mode, and language definitions.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeItemValue.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/StringTable.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"

namespace {
// CR, LF, TAB and the backslash written as escapes, so every value stays on one line.
std::string shown(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\r') out += "\\r";
    else if (*p == '\n') out += "\\n";
    else if (*p == '\t') out += "\\t";
    else if (*p == '\\') out += "\\\\";
    else out += *p;
  }
  return out;
}

std::string number(int64_t n) { return std::to_string(n); }

// The state that the configuration changes besides the items: fields of config, the start
// switches and the settings it holds for the subsystems above it.
struct Field {
  const char* name;
  // Reads the live value at each call, so the same entry serves before and after a change.
  std::function<std::string()> value;
};

// Builds the list afresh at each call, always with the same entries in the same order.
// Snapshot::take and printChanges pair values by index alone, so an entry must not be added or
// left out depending on state.
std::vector<Field> fields() {
  // A reference to the global config, so the lambdas that capture it still reach that object after
  // this function returns. A local copy here would leave them dangling.
  Config& c = config;
  return {
      {"linuxMode", [&] { return number(c.linuxMode); }},
      {"trace", [] { return number(engine.traceMode ? 1 : 0); }},
      {"configVersion", [&] { return number(c.configVersion); }},
      {"safeLoadLimitMb", [&] { return number(c.safeLoadLimitMb); }},
      {"loadLimitGiven", [&] { return number(c.loadLimitGiven); }},
      {"reloadScanLimitMs", [&] { return number(c.reloadScanLimitMs); }},
      {"autoReloadConfig", [&] { return number(c.autoReloadConfig); }},
      {"fileMonitorMaxWait", [&] { return number(c.fileMonitorMaxWait); }},
      {"fileMonitorOptions", [&] { return std::string(c.fileMonitorOptions); }},
      {"oneClickSearchDelay", [&] { return number(c.oneClickSearchDelay); }},
      {"mouseBookDelay", [&] { return number(c.mouseBookDelay); }},
      {"autoResetFindMs", [&] { return number(c.autoResetFindMs); }},
      {"exitFilterOnSingleHit", [&] { return number(c.exitFilterOnSingleHit); }},
      {"wordShowTime", [&] { return number(c.wordShowTime); }},
      {"cursorBlinkMs", [&] { return number(c.cursorBlinkMs); }},
      {"autoSelectFont2Width", [&] { return number(c.autoSelectFont2Width); }},
      {"border", [&] { return number(c.borderWidth) + "," + number(c.borderHeight); }},
      {"sidebarAlpha", [&] { return number(c.sidebarAlpha); }},
      {"surfSensitivity", [&] { return number(c.vSurfSensitivity) + "," + number(c.hSurfSensitivity); }},
      {"expandWeight", [&] { return number(c.expandWeight); }},
      {"fastLoad", [&] { return number(c.fastLoad); }},
      {"noDictionary", [&] { return number(c.noDictionary); }},
      {"displayCache", [&] { return number(c.displayCache); }},
      {"virtualDesktop", [&] { return number(c.virtualDesktop); }},
      {"safeDisplay", [&] { return number(c.safeDisplay); }},
      {"frameMargin", [&] { return number(c.frameMargin); }},
      {"showHelp", [&] { return number(c.showHelp); }},
      {"startFindMask", [&] { return std::string(c.startFindMask); }},
      {"startPathMask", [&] { return std::string(c.startPathMask); }},
      {"bookPathGiven", [&] { return number(c.bookPathGiven); }},
      {"keypadInUse", [&] { return number(c.keypadInUse); }},
      {"onStatements", [&] { return number(c.onStatements ? c.onStatements->numberOfEntries() : 0); }},
      {"languages", [&] { return number(c.languages ? c.languages->count() : 0); }},
      {"backgroundPicture", [&] { return std::string(c.backgroundPicture ? c.backgroundPicture : ""); }},
      {"centralBookDir", [&] { return std::string(c.centralBookDir); }},
      {"centralBookUse", [&] { return number(c.centralBookUse); }},
      {"farBookSearchMode", [&] { return number(c.farBookSearchMode); }},
      {"userKeys", [&] { return number(c.userKeys); }},
      {"clipMinLines", [&] { return number(c.clip.minLines); }},
      {"clipReloadTop", [&] { return number(c.clip.jumpToStart); }},
      {"clipReadDelays", [&] {
         return number(c.clip.readDelays[0]) + "," + number(c.clip.readDelays[1]) + "," +
                number(c.clip.readDelays[2]) + " current " + number(c.clip.readDelay);
       }},
      {"syntaxColours", [&] {
         std::string list;
         // Room for eight hex digits and the NUL, since %06X sets a least width and not a greatest
         // one.
         char hex[12];
         // Colours are numbered from 1; the comma goes before each one but the first. A colour
         // value of 255 prints as 0000FF.
         for (int i = 1; i <= 10; ++i) {
           std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(c.syntaxColour(i)));
           list += (i > 1 ? "," : "") + std::string(hex);
         }
         return list;
       }},
      {"verbose", [] { return number(startSwitches.verbose); }},
      {"portableMode", [] { return number(startSwitches.portableMode); }},
      {"instantEdit", [] { return number(startSwitches.instantEdit); }},
      {"syntaxHighlighting", [] { return number(startSwitches.syntaxHighlighting); }},
      {"fixedTabSize", [] { return number(startSwitches.fixedTabSize); }},
      {"windowId", [] { return std::string(startSwitches.windowId); }},
      {"browseFolder", [] { return std::string(startSwitches.browseFolder); }},
      {"masterFrame", [] { return number(startSwitches.masterFrameMode ? 1 : 0); }},
      {"isolatedFrame", [] { return number(startSwitches.isolatedWindows ? 1 : 0); }},
      {"startLean", [] { return number(startSwitches.startLean ? 1 : 0); }},
      {"searchDelay", [] { return number(serviceSettings.searchDelayBase); }},
      {"clipboardWriteDelay", [] { return number(serviceSettings.clipWriteDelay); }},
      {"utf8CodePage", [] { return number(startSwitches.utf8CodePage); }},
      {"networking",
       [] { return number(serviceSettings.netTextSettings.disabledByOption ? 0 : 1); }},
      {"netText", [] {
         const NetTextSettings& n = serviceSettings.netTextSettings;
         return "start " + number(n.openAtStart) + " prefix " + number(n.prefixMode) + " autolf " +
                number(n.autoLineFeed) + " port " + number(n.port);
       }},
      {"netTextAccess", [] {
         const NetTextSettings& n = serviceSettings.netTextSettings;
         return "open " + number(n.openToAll) + " allow " + n.allowList;
       }},
      {"ftpAnonymousPassword", [] { return std::string(serviceSettings.ftpAnonymousPasswordSetting); }},
      {"diskCache", [] {
         // With the cache enabled, askOnSave set and path P this gives "1 ask P"; without
         // askOnSave it gives "1 P".
         const DiskCacheSettings& d = serviceSettings.diskCacheSettings;
         return number(d.enabled) + (d.askOnSave ? " ask" : "") + " " + d.path;
       }},
      {"proxy", [] { return std::string(proxyHost()) + " " + number(proxyPort()); }},
      {"zkxBulk", [] { return number(serviceSettings.zkxBulk); }},
  };
}

// Every value that can differ from start-up, by name.
struct Snapshot {
  // Positions carry the meaning: rows[i] belongs to confItems.rows[i], specials[id - 1] to the
  // special setting id, and fieldValues[i] to entry i of fields().
  std::vector<std::string> rows, specials, fieldValues;

  static Snapshot take() {
    Snapshot snap;
    // Rows without a key are taken as well, which keeps the indexes equal to those of confItems;
    // printChanges leaves them out later.
    for (int i = 0; i < confItems.count; ++i)
      snap.rows.push_back(rowValue(confItems.rows[i].id, confItems.rows[i]));
    // Special ids run from 1 to kLastSpecialId inclusive, so the text of id 1 lands at index 0.
    for (int id = 1; id <= kLastSpecialId; ++id) {
      char value[1100];
      config.specialValueText(id, value, sizeof value);
      snap.specials.push_back(value);
    }
    for (const Field& f : fields()) snap.fieldValues.push_back(f.value());
    return snap;
  }
};

// The probe answers as a machine without shell folders, so that what it prints does not depend
// on the machine it runs on.
int noSpecialFolder(int, char* path, int size) {
  // The buffer is emptied before the error code is returned, so a caller that looks only at the
  // path finds an empty text. A null buffer or a size of 0 is left untouched.
  if (path && size > 0) path[0] = 0;
  return 11;
}

// Brings the configuration to its defaults before a command runs. A non-zero result goes straight
// back as the exit code of runConf or runLang.
int setUp() {
  resetServiceSettings();
  resetEngineNotifications();
  // Replaced before KNConfig::init, so a folder asked for through this seam in the steps below
  // already gets the answer of noSpecialFolder.
  platformSeams.specialFolder = noSpecialFolder;
  // The three steps run in this order, and the first that returns non-zero keeps the later ones
  // from running.
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0 || config.replaceLists() != 0) {
    std::fprintf(stderr, "KNConfig init failed\n");
    return 9;
  }
  return 0;
}

void printLog() {
  // Slot 0 holds the newest line, so counting down prints the log oldest first. Empty slots are
  // skipped.
  for (int slot = MessageLog::kSlots - 1; slot >= 0; --slot)
    if (messageLogLine(slot)[0]) std::printf("log %s\n", messageLogLine(slot));
}

// Items, special settings, variables and fields that differ from the snapshot.
void printChanges(const Snapshot& before) {
  // Taken once, before anything is printed, so all comparisons below see the same state.
  Snapshot after = Snapshot::take();
  for (int i = 0; i < confItems.count; ++i) {
    const ConfItem& row = confItems.rows[i];
    if (row.key[0] && after.rows[i] != before.rows[i])
      std::printf("%d %s %s\n", row.id, row.key, shown(after.rows[i].c_str()).c_str());
  }
  for (int id = 1; id <= kLastSpecialId; ++id)
    if (after.specials[id - 1] != before.specials[id - 1])
      std::printf("%d %s %s\n", id, specialSettingKey(id), shown(after.specials[id - 1].c_str()).c_str());
  // Variables are not part of Snapshot: each one that is not empty is printed, without a
  // comparison.
  for (int id = Config::kFirstVariableId; id < Config::kFirstVariableId + Config::kVariables; ++id)
    if (config.getvar(id)[0]) std::printf("%d var %s\n", id, shown(config.getvar(id)).c_str());
  // Needed for the names only; the values compared come from the two snapshots, which share this
  // order.
  std::vector<Field> list = fields();
  for (size_t i = 0; i < list.size(); ++i)
    if (after.fieldValues[i] != before.fieldValues[i])
      std::printf("field %s %s\n", list[i].name, shown(after.fieldValues[i].c_str()).c_str());
}

// conf load FILE
int runLoad(int argc, char** argv) {
  // Taken after setUp and before the load, so the changes printed are those the file makes to the
  // defaults.
  Snapshot before = Snapshot::take();
  config.setConfigPath(argv[2]);
  int rc = config.load(true);
  // The log and the changes are printed whatever the load returned, so a failing file still shows
  // how far it got. The load's status becomes the exit code.
  printLog();
  printChanges(before);
  (void)argc;
  return rc;
}

// conf save IN OUT KEY=VALUE...
int runSave(int argc, char** argv) {
  // runConf has only made sure of IN, so OUT is checked here.
  if (argc < 4) {
    std::fprintf(stderr, "usage: kvprobe conf save IN OUT KEY=VALUE...\n");
    return 1;
  }
  // The configuration path names first the file to read and later the file to write. The result of
  // this load is dropped, so the changes and the save go on even after a failed one.
  config.setConfigPath(argv[2]);
  (void)config.load(true);
  config.clearTouched();  // as start-up does once the configuration is applied
  for (int i = 4; i < argc; ++i) {
    std::string change = decodeProbeEscapes(argv[i]);
    // The first equals sign parts key and value, so "a=b=c" gives the key "a" and the value "b=c".
    // Without one, npos as the length makes the whole text the key, with an empty value. Escapes
    // are decoded before the split, so a decoded character can be in either part.
    size_t equals = change.find('=');
    std::string key = change.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : change.substr(equals + 1);
    (void)config.applyOption(key.c_str(), value.c_str());
  }
  // Switched before the save so that the result goes to OUT and IN stays as it was.
  config.setConfigPath(argv[3]);
  int rc = config.save();
  printLog();
  return rc;
}

// Prints the box instead of showing it and answers 1 at once, so the run never waits for a user.
int showBox(const char* text, const char* caption, unsigned) {
  std::printf("box %s: %s\n", caption, shown(text).c_str());
  return 1;
}

// conf cmdline [--exe NAME] ARG...
int runCommandLine(int argc, char** argv) {
  int first = 2;
  std::string exe = "C:\\kavrin\\kavrin.exe";
  // At least four arguments are needed for a NAME to follow; a lone "--exe" at the end is handed
  // to the parser like any other argument.
  if (argc >= 4 && std::strcmp(argv[2], "--exe") == 0) {
    // A name with a backslash is taken as a path as it stands; "kv.exe" becomes
    // "C:\kavrin\kv.exe".
    exe = std::strchr(argv[3], '\\') ? argv[3] : std::string("C:\\kavrin\\") + argv[3];
    first = 4;
  }
  // Taken before the start mode is detected, so start switches that follow from the executable's
  // name are listed as changes too.
  Snapshot before = Snapshot::take();
  // Must come after setUp, whose resetEngineNotifications runs before any command.
  engineNotifications.messageBox = showBox;
  setOwnExePath(exe.c_str());
  detectStartModeFor(exe.c_str());
  std::string line;
  // The arguments are joined by single blanks and get no quotes back. An argument "a b" therefore
  // reaches the parser as two words unless it carries quote characters of its own.
  for (int i = first; i < argc; ++i) line += (line.empty() ? "" : " ") + decodeProbeEscapes(argv[i]);
  // The parser moves this cursor through the buffer of line, so line must stay unchanged until the
  // rest has been printed.
  const char* cursor = line.c_str();
  int rc = config.parseCommandLine(&cursor);
  std::printf("mode portable=%d linux=%d edit=%d\n", startSwitches.portableMode, config.linuxMode,
              startSwitches.instantEdit);
  std::printf("rest %s\n", cursor);
  printLog();
  printChanges(before);
  return rc;
}

int runConf(int argc, char** argv) {
  // argv[0] is "conf" and argv[1] the subcommand. Only cmdline may come without a further
  // argument; load and save need a file name, which runLoad then reads unchecked.
  if (argc < 2 || (std::strcmp(argv[1], "cmdline") != 0 && argc < 3)) {
    std::fprintf(stderr, "usage: kvprobe conf load FILE | save IN OUT KEY=VALUE... | cmdline [--exe NAME] ARG...\n");
    return 1;
  }
  if (int rc = setUp()) return rc;
  if (std::strcmp(argv[1], "load") == 0) return runLoad(argc, argv);
  if (std::strcmp(argv[1], "save") == 0) return runSave(argc, argv);
  if (std::strcmp(argv[1], "cmdline") == 0) return runCommandLine(argc, argv);
  std::fprintf(stderr, "unknown conf command: %s\n", argv[1]);
  return 1;
}

// lang FILE EXT [TEXT]
int runLang(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kvprobe lang FILE EXT [TEXT]\n");
    return 1;
  }
  if (int rc = setUp()) return rc;
  config.setConfigPath(argv[1]);
  (void)config.load(false);
  printLog();
  // Languages are looked up by the name of a text, so the extension is put behind a made-up one:
  // "lua" becomes "text.lua".
  std::string name = std::string("text.") + argv[2];
  int32_t remembered = -1;
  // Without a language table the lookup is skipped and the result is the same as for an unknown
  // extension. The index written to remembered is not used here.
  const Language* language = config.languages ? config.languages->forText(name.c_str(), &remembered) : nullptr;
  if (!language) {
    std::printf("no language for %s\n", argv[2]);
    return 1;
  }
  std::printf("lang %s keywords %d\n", language->name, language->keywordCount());
  if (argc >= 4) {
    std::string text = decodeProbeEscapes(argv[3]);
    // Stays 0 unless keywordClass sets it, and then prints as '-'.
    char letter = 0;
    int length = language->keywordClass(text.c_str(), &letter);
    std::printf("keyword %d %c\n", length, letter ? letter : '-');
  }
  // Also the result when TEXT holds no keyword; only a missing language gives 1.
  return 0;
}

const ProbeRegistrar confCommand({"conf",
                            "load FILE | save IN OUT KEY=VALUE... | cmdline [--exe NAME] ARG...: the "
                            "configuration file read, written back, or the command line applied",
                            runConf});
const ProbeRegistrar langCommand({"lang", "FILE EXT [TEXT]: the language FILE defines for EXT, its keyword "
                                    "count, and the keyword at TEXT",
                            runLang});
}  // namespace
