// config/OptionKeywords.cpp - one configuration key and its value: the item table first, then
// the option keywords that set fields of the configuration object and of other parts.
#include "config/OptionKeywords.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/EnvPaths.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/NetOptions.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"

namespace {
// Size with the closing zero, passed to copyString as the limit.
constexpr int kShortText = 40;         // area and space keep at most 39 characters
constexpr int kDefaultProxyPort = 80;

// What a keyword handler gets.
struct OptionValue {
  const char* key;    // the key as it stands in the file or the environment text
  const char* text;   // the value text
  int32_t number;     // optionNumber of the text
  uint8_t flag;       // the low byte of the number, for switches
  bool isDefault;     // the text is "default"
};

using KeywordHandler = void (*)(Config& c, const OptionValue& v);

// One row of the keyword table. A handler without captures converts to the plain function pointer,
// so the table needs no objects of its own.
struct Keyword {
  const char* name;
  bool prefix;           // matches every key that begins with the name
  KeywordHandler apply;  // none: accepted without effect
};

// Works in 64 bits so that the handlers can pass any 32-bit number and the clamped result can
// still be multiplied without overflow.
int64_t clampTo(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : value > high ? high : value;
}

const char* onOff(bool on) { return on ? "on" : "off"; }

// A special setting whose key line a later change replaces.
void recordSpecial(Config& c, int id, const char* key) { c.mapKeyLine(id, key); }

// Fills the configured text and the one in use alike, so that a value from the configuration takes
// effect at once.
void setClipText(char* configured, char* current, const char* text) {
  copyString(configured, text, ClipControl::kTextChars + 1);
  copyString(current, text, ClipControl::kTextChars + 1);
}

// ---- colours ----

void applyColour(Config& c, const OptionValue& v) {
  // The value is a colour name, white space and six hex digits, with or without "0x" before them:
  // "text 55AAFF" and "text 0x55AAFF" mean the same. Whatever follows the digits after white space
  // is not read.
  const char* name = v.text;
  const char* nameEnd = skipToWhite(name);
  const char* colour = skipWhite(nameEnd);
  if (!*colour) {
    logError(0, "color: missing color name");
    return;
  }
  size_t nameLength = static_cast<size_t>(nameEnd - name);
  if (nameLength > 89) {
    logError(0, "illegal color name: %.30s", v.text);
    return;
  }
  if (colour[0] == '0' && colour[1] == 'x') colour += 2;
  const char* digitsEnd = skipToWhite(colour);
  size_t digits = static_cast<size_t>(digitsEnd - colour);
  if (digits == 0) {
    logError(0, "missing color value: %.30s", v.text);
    return;
  }
  // Exactly six digits are needed: "FFF" is as wrong as eight digits. The loop ends at the first
  // character that is no hex digit.
  bool hex = digits == 6;
  for (size_t i = 0; hex && i < digits; ++i) hex = isHexChar(colour[i]);
  if (!hex) {
    logError(0, "wrong color value: %.30s", v.text);
    logMessage("[error] supply an RGB expression like 55AAFF");
    return;
  }
  // The copy of six characters ends the number there, whatever comes behind it in the value.
  // "55AAFF" gives 0x55AAFF, with red in the highest of the three bytes.
  uint32_t rgb = static_cast<uint32_t>(std::strtoul(std::string(colour, 6).c_str(), nullptr, 16));
  std::string colourName(name, nameLength);
  if (c.setSyntaxColour(colourName.c_str(), rgb) != 0)
    logError(0, "unknown color name: %.30s", colourName.c_str());
}

// ---- the keywords ----

const Keyword kKeywords[] = {
    // limits and memory
    {"maxload", false,
     [](Config& c, const OptionValue& v) {
       // "default" reads as the number 0 and would otherwise be reported as too small.
       if (v.isDefault) return;
       if (v.number >= 20) {
         c.safeLoadLimitMb = v.number;
         c.loadLimitGiven = 1;
         logMessage("safe load limit = %ld mbytes", static_cast<long>(v.number));
       } else {
         // A value that is too small falls back to 20 and takes back the mark that a limit was
         // given, even one set by an earlier line.
         c.safeLoadLimitMb = 20;
         c.loadLimitGiven = 0;
         logError(0, "wrong maxload value, specify at least 20");
       }
     }},
    {"maxcache", false,
     [](Config&, const OptionValue& v) {
       if (v.isDefault) return;
       int32_t megabytes = v.number;
       if (megabytes >= 200) {
         logMessage("cache limit = %ld mbytes", static_cast<long>(megabytes));
       } else {
         // Unlike maxload the raised value is treated as given and passed on to setMemLimit.
         megabytes = 200;
         logError(0, "wrong maxcache value, specify at least 200");
       }
       (void)setMemLimit(megabytes);
     }},
    {"reload-scan-max-time", false,
     [](Config& c, const OptionValue& v) {
       // Seconds become milliseconds in 64 bits, since the largest 32-bit value times 1000 would
       // not fit in 32. The usual 15 seconds, 15000, are not logged.
       c.reloadScanLimitMs = clampTo(static_cast<int64_t>(v.number), 0, INT32_MAX) * 1000;
       if (c.reloadScanLimitMs != 15000)
         logMessage("reload scan max time = %ld sec", static_cast<long>(c.reloadScanLimitMs / 1000));
     }},
    // configuration file and file monitor
    {"autoloadconfig", false,
     [](Config& c, const OptionValue& v) {
       // The current state and the configured one begin equal; both must be set here, or they
       // would disagree from the start.
       c.autoReloadConfig = c.autoReloadConfigured = v.flag;
       logMessage("autoloadconfig = %s", onOff(v.flag != 0));
     }},
    {"filemonwait", false,
     [](Config& c, const OptionValue& v) {
       // Negative numbers become 0 first, because the cast to unsigned would turn -1 into the
       // largest wait.
       c.fileMonitorMaxWait = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       logMessage("file monitor max wait = %ld", static_cast<long>(c.fileMonitorMaxWait));
     }},
    {"filemondelay", false,
     [](Config&, const OptionValue& v) {
       // Only logged; the number is not stored.
       logMessage("file monitor delay = %ld", static_cast<long>(v.number));
     }},
    {"filemonoptions", false,
     [](Config& c, const OptionValue& v) {
       copyString(c.fileMonitorOptions, v.text, sizeof c.fileMonitorOptions);
       logMessage("file monitor options = %s", c.fileMonitorOptions);
     }},
    // search, filter and result navigation
    {"searchdelay", false,
     [](Config&, const OptionValue& v) {
       // Numbers up to 10, which include text that is no number, and 800 leave both delays as they
       // are.
       if (v.number <= 10 || v.number == 800) return;
       // The configured delay is also the ceiling Ctrl+P cycles to.
       serviceSettings.searchDelayBase = v.number;
       serviceSettings.extendedSearchDelay = v.number;
       logMessage("search delay = %ld msec", static_cast<long>(v.number));
     }},
    {"oneclicksearchdelay", false,
     [](Config& c, const OptionValue& v) {
       c.oneClickSearchDelay = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       if (c.oneClickSearchDelay != 300)
         logMessage("o/c search delay = %ld", static_cast<long>(c.oneClickSearchDelay));
     }},
    {"mousebookdelay", false,
     [](Config& c, const OptionValue& v) {
       // A negative number blocks the search and is stored as -1. From 0 upwards, values under 50
       // or over 30000 become 5000, and so does "default", which reads as 0.
       if (v.number < 0) {
         c.mouseBookDelay = -1;
         logMessage("mouse over book blocks search");
         return;
       }
       c.mouseBookDelay = v.number < 50 || v.number > 30000 ? 5000 : v.number;
       if (c.mouseBookDelay != 3000 && c.mouseBookDelay != 5000)
         logMessage("mouse over book search delay = %ld msec", static_cast<long>(c.mouseBookDelay));
     }},
    {"autoresetfind", false,
     [](Config& c, const OptionValue& v) {
       // 0 is stored without a message.
       c.autoResetFindMs = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       if (c.autoResetFindMs)
         logMessage("autoresetfind = %ld msec", static_cast<long>(c.autoResetFindMs));
     }},
    {"exitfilteronsinglehit", false,
     [](Config& c, const OptionValue& v) {
       c.exitFilterOnSingleHit = v.flag;
       logMessage("exit filter on single hit = %ld", static_cast<long>(v.flag));
     }},
    {"extrahighlightsinglehit", false,
     [](Config& c, const OptionValue& v) {
       c.extraHighlightSingleHit = v.flag;
       logMessage("extra highlight single hit = %ld", static_cast<long>(v.flag));
     }},
    {"filteronctlf", false,
     [](Config& c, const OptionValue& v) {
       c.filterOnCtrlF = v.flag;
       logMessage("filter on CTRL+F = %ld", static_cast<long>(v.flag));
     }},
    {"jumpresultsbyctrlcursor", false,
     [](Config& c, const OptionValue& v) {
       c.jumpByCtrlCursor = v.flag;
       logMessage("jump results by ctrl+cursor = %ld", static_cast<long>(v.flag));
     }},
    {"jumpresultsbyshiftmwheel", false,
     [](Config& c, const OptionValue& v) {
       c.jumpByShiftWheel = v.flag;
       logMessage("jump results by shift+mwheel = %ld", static_cast<long>(v.flag));
     }},
    {"jumpresultsbylbuttonmwheel", false,
     [](Config& c, const OptionValue& v) {
       c.jumpByLButtonWheel = v.flag;
       logMessage("jump results by lbutton+mwheel = %ld", static_cast<long>(v.flag));
     }},
    {"case", false, [](Config& c, const OptionValue& v) { c.mapKeyLine(242, v.key); }},
    {"accent", false, [](Config& c, const OptionValue& v) { c.mapKeyLine(245, v.key); }},
    {"punct", false, [](Config& c, const OptionValue& v) { c.mapKeyLine(247, v.key); }},
    // word highlighting
    {"wordshowtime", false,
     [](Config& c, const OptionValue& v) {
       // Positive times are pulled into 100 to 10000, so 50 becomes 100 and 20000 becomes 10000.
       // Zero, a negative number or text that is no number turns the highlight off.
       if (v.number > 0) {
         c.wordShowTime = static_cast<int32_t>(clampTo(v.number, 100, 10000));
         if (c.wordShowTime != 1500)
           logMessage("mouseword show time = %ld msec", static_cast<long>(c.wordShowTime));
       } else {
         c.wordShowTime = 0;
         logMessage("mouseword highlight off");
       }
     }},
    {"wordshowdelay", false,
     [](Config& c, const OptionValue& v) {
       if (v.number > 0) {
         c.wordShowDelay = static_cast<int32_t>(clampTo(v.number, 100, 10000));
         if (c.wordShowDelay != 100)
           logMessage("temporary word highlight delay = %ld msec", static_cast<long>(c.wordShowDelay));
       } else {
         c.wordShowDelay = 0;
       }
       // Done for the switched-off value too, so that 0 counts as a setting like any other.
       recordSpecial(c, kSpecialWordShowDelay, v.key);
       c.touch(kSpecialWordShowDelay);
     }},
    // window, display and fonts
    {"area", false,
     [](Config& c, const OptionValue& v) {
       // The key line is noted even for "default", so that a later change finds the line to
       // replace. The text and the touch mark stay as they are in that case.
       recordSpecial(c, kSpecialArea, v.key);
       if (v.isDefault) return;
       copyString(c.area, v.text, kShortText);
       logMessage("area = %s", c.area);
       c.touch(kSpecialArea);
     }},
    {"space", false,
     [](Config& c, const OptionValue& v) {
       recordSpecial(c, kSpecialSpace, v.key);
       if (v.isDefault) return;
       copyString(c.space, v.text, kShortText);
       if (engine.traceMode) logMessage("space = %s", c.space);
       c.touch(kSpecialSpace);
     }},
    {"framemode", false,
     [](Config& c, const OptionValue& v) {
       recordSpecial(c, kSpecialFrameMode, v.key);
       // A locked mode keeps its switches, but its key line has been noted above all the same.
       if (c.frameModeLocked || v.isDefault) return;
       if (std::strcmp(v.text, "master") == 0) {
         // The two switches together encode the mode: master sets both, isolated sets the second
         // alone, and overscan clears both. They have to be written as a pair, as a leftover from
         // an earlier line would give another mode.
         startSwitches.masterFrameMode = true;
         startSwitches.isolatedWindows = true;
       } else if (std::strcmp(v.text, "isolated") == 0) {
         startSwitches.masterFrameMode = false;
         startSwitches.isolatedWindows = true;
       } else if (std::strcmp(v.text, "overscan") == 0) {
         startSwitches.masterFrameMode = false;
         startSwitches.isolatedWindows = false;
       } else {
         // Returns before touch, so a wrong word does not count as a setting.
         logError(0, "invalid framemode, ignoring.\n");
         return;
       }
       c.touch(kSpecialFrameMode);
     }},
    {"startlean", false,
     [](Config&, const OptionValue& v) {
       startSwitches.startLean = v.flag != 0;
       if (v.flag) logMessage("start lean = %ld", static_cast<long>(v.flag));
     }},
    {"linux", false,
     [](Config& c, const OptionValue& v) {
       if (v.isDefault) return;
       c.linuxMode = v.flag;
       logMessage("linux mode = %s", onOff(v.flag != 0));
     }},
    {"fastload", false,
     [](Config& c, const OptionValue& v) {
       c.fastLoad = v.flag;
       logMessage("[blue] fastload = %s", onOff(v.flag != 0));
     }},
    {"cursorblinkspeed", false,
     [](Config& c, const OptionValue& v) {
       if (v.number >= 1000 && v.number <= 5000)
         c.cursorBlinkMs = static_cast<uint32_t>(v.number);
       else
         logError(0, "cursorblinkspeed must be 1000 ... 5000");
     }},
    {"autoselectfont2", false,
     [](Config& c, const OptionValue& v) {
       // The width is stored whatever it is; 0 is accepted without a message.
       c.autoSelectFont2Width = v.number;
       if (v.number) logMessage("[blue] autoselectfont2 for width >= %ld", static_cast<long>(v.number));
     }},
    {"border", false,
     [](Config& c, const OptionValue& v) {
       c.borderWidth = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       // Takes "4,6" as width 4 and height 6. The width comes from v.number, as optionNumber stops
       // at the comma. Without a comma the height keeps its value.
       const char* comma = std::strchr(v.text, ',');
       if (comma) c.borderHeight = static_cast<uint32_t>(clampTo(optionNumber(comma + 1), 0, INT32_MAX));
       logMessage("borderwidth = %ld", static_cast<long>(v.number));
     }},
    {"borderwidth", false,
     [](Config& c, const OptionValue& v) {
       c.borderWidth = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       logMessage("borderwidth = %ld", static_cast<long>(v.number));
     }},
    {"borderheight", false,
     [](Config& c, const OptionValue& v) {
       c.borderHeight = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
       logMessage("borderheight = %ld", static_cast<long>(v.number));
     }},
    {"tabsize", false,
     [](Config&, const OptionValue& v) {
       // Left alone for "default", which would otherwise be stored as a tab size of 0.
       if (v.isDefault) return;
       startSwitches.fixedTabSize = v.number;
       logMessage("fixed tab size = %ld", static_cast<long>(v.number));
     }},
    {"sidebartrans", false,
     [](Config& c, const OptionValue& v) {
       // A wrong percentage keeps the former value instead of being clamped; the sensitivity and
       // expandweight handlers below act alike.
       if (v.number < 0 || v.number > 85) {
         logMessage("[note] invalid sidebar transparency, use 0 to 85");
         return;
       }
       // Percent to the 0 to 255 range, rounded down: 50 gives 127 and the highest allowed, 85,
       // gives 216.
       c.sidebarAlpha = v.number * 255 / 100;
       logMessage("sidebar transparency %d%%", static_cast<int>(v.number));
     }},
    {"vsurfsensitivity", false,
     [](Config& c, const OptionValue& v) {
       if (v.number < 1 || v.number > 50) {
         logMessage("[note] invalid vsurfsensitivity, use 1 to 50");
         return;
       }
       c.vSurfSensitivity = static_cast<uint32_t>(v.number);
       logMessage("vsurf sensitivity = %d", static_cast<int>(v.number));
     }},
    {"hsurfsensitivity", false,
     [](Config& c, const OptionValue& v) {
       if (v.number < 1 || v.number > 50) {
         logMessage("[note] invalid hsurfsensitivity, use 1 to 50");
         return;
       }
       c.hSurfSensitivity = static_cast<uint32_t>(v.number);
       logMessage("hsurf sensitivity = %d", static_cast<int>(v.number));
     }},
    {"doubleclickexpand", false, [](Config& c, const OptionValue& v) { c.doubleClickExpand = v.flag; }},
    {"expandweight", false,
     [](Config& c, const OptionValue& v) {
       if (v.number < 10 || v.number > 50) {
         logMessage("[note] invalid expandweight, use 10 to 50");
         return;
       }
       // Stored in tenths of a percent, so 25 becomes 250.
       c.expandWeight = v.number * 10;
       logMessage("double click expand = %d%%", static_cast<int>(v.number));
     }},
    {"color", false, applyColour},
    {"noumlauts", false,
     [](Config&, const OptionValue& v) {
       // Accepted so that the key is not reported as unknown, but nothing is stored; autosurf and
       // usecmdforopen below are logged only as well.
       if (v.number) logMessage("noumlauts ignored");
     }},
    {"autosurf", false,
     [](Config&, const OptionValue& v) { logMessage("autosurf = %s", onOff(v.number != 0)); }},
    {"usecmdforopen", false,
     [](Config&, const OptionValue& v) { logMessage("usecmdforopen = %d", static_cast<int>(v.flag)); }},
    {"shifthighlight", false, nullptr},
    {"openextinfo", false, nullptr},
    // bookmarks and user keys
    {"startbmset", false,
     [](Config& c, const OptionValue& v) {
       // Noted before the range check, so the line can be replaced later even if its number was
       // refused.
       recordSpecial(c, kSpecialStartBookmarkSet, v.key);
       // only sets 1..9 exist
       if (v.number < 1 || v.number > 9) return;
       c.startBookmarkSet = static_cast<uint32_t>(v.number);
       if (v.number > 1) logMessage("start bookmark set = %ld", static_cast<long>(v.number));
       c.touch(kSpecialStartBookmarkSet);
     }},
    {"farbooksearch", false,
     [](Config& c, const OptionValue& v) {
       c.farBookSearchMode = v.flag;
       logMessage("far bookmark searching = %ld", static_cast<long>(v.flag));
     }},
    {"checkbookfiles", false,
     [](Config& c, const OptionValue& v) {
       c.checkBookFiles = v.flag;
       logMessage("check bookmark files on startup = %ld", static_cast<long>(v.flag));
     }},
    {"centralbookdir", false,
     [](Config& c, const OptionValue& v) {
       c.setCentralBookDir(v.text);
       // Logs the stored folder, in which the home variable has been replaced, not the text as
       // given.
       logMessage("centralbookdir = \"%s\"", c.centralBookDir);
     }},
    {"centralbookuse", false,
     [](Config& c, const OptionValue& v) {
       if (std::strcmp(v.text, "forurls") == 0) {
         c.centralBookUse = 0;
       } else if (std::strcmp(v.text, "always") == 0) {
         c.centralBookUse = 1;
       } else {
         // A wrong word leaves the former choice, which the message below then shows.
         logError(0, "wrong value for centralbookuse");
         logMessage("[error] supply \"forurls\" or \"always\"");
       }
       logMessage("centralbookuse = %s", c.centralBookUse ? "always" : "forurls");
     }},
    {"userkeys", false,
     [](Config& c, const OptionValue& v) {
       c.userKeys = v.flag;
       logMessage("user keys = %s", onOff(v.flag != 0));
     }},
    // clipboard automation
    {"view1clipfind", false,
     [](Config& c, const OptionValue& v) {
       // The six clip masks use the IDs 5 to 10, two per view: find is 5 + 2 * (view - 1) and path
       // one more, so view 2 has 7 and 8. The view is counted from 0 in the arrays. An ID mixed up
       // here would make a later change replace the line of another mask.
       setClipText(c.clip.configuredFindMasks[0], c.clip.findMasks[0], v.text);
       recordSpecial(c, 5, v.key);
       c.touch(5);
     }},
    {"view1clippath", false,
     [](Config& c, const OptionValue& v) {
       setClipText(c.clip.configuredPathMasks[0], c.clip.pathMasks[0], v.text);
       recordSpecial(c, 6, v.key);
       c.touch(6);
     }},
    {"view2clipfind", false,
     [](Config& c, const OptionValue& v) {
       setClipText(c.clip.configuredFindMasks[1], c.clip.findMasks[1], v.text);
       recordSpecial(c, 7, v.key);
       c.touch(7);
     }},
    {"view2clippath", false,
     [](Config& c, const OptionValue& v) {
       setClipText(c.clip.configuredPathMasks[1], c.clip.pathMasks[1], v.text);
       recordSpecial(c, 8, v.key);
       c.touch(8);
     }},
    {"view3clipfind", false,
     [](Config& c, const OptionValue& v) {
       setClipText(c.clip.configuredFindMasks[2], c.clip.findMasks[2], v.text);
       recordSpecial(c, 9, v.key);
       c.touch(9);
     }},
    {"view3clippath", false,
     [](Config& c, const OptionValue& v) {
       setClipText(c.clip.configuredPathMasks[2], c.clip.pathMasks[2], v.text);
       recordSpecial(c, 10, v.key);
       c.touch(10);
     }},
    {"separatorline", false,
     [](Config& c, const OptionValue& v) {
       copyString(c.clip.separator, v.text, ClipControl::kTextChars + 1);
       // Separators that begin with five dashes are taken without a message.
       if (!strBegins(c.clip.separator, "-----"))
         logMessage("separatorline = \"%.30s\"", c.clip.separator);
       recordSpecial(c, kSpecialSeparatorLine, v.key);
       c.touch(kSpecialSeparatorLine);
     }},
    {"clipaddsep", true,
     [](Config& c, const OptionValue& v) {
       // This keyword and the clip ones after it match by prefix, so longer keys that begin with
       // the name set the same field.
       recordSpecial(c, kSpecialClipAddSeparator, v.key);
       c.clip.addSeparator = v.flag;
       c.touch(kSpecialClipAddSeparator);
     }},
    {"clipallowdups", true, [](Config& c, const OptionValue& v) { c.clip.allowDuplicates = v.flag; }},
    {"clipreloadtop", true,
     [](Config& c, const OptionValue& v) {
       // "default" must not reach the flag, as it reads as 0 and would switch the jump off.
       if (!v.isDefault) c.clip.jumpToStart = v.flag;
     }},
    {"clipreloadbottom", true,
     [](Config& c, const OptionValue& v) {
       if (!v.isDefault) c.clip.jumpToEnd = v.flag;
     }},
    {"clipminlines", true,
     [](Config& c, const OptionValue& v) {
       c.clip.minLines = static_cast<uint32_t>(clampTo(v.number, 0, INT32_MAX));
     }},
    {"clipautodelay", true,
     [](Config& c, const OptionValue& v) {
       if (v.isDefault) return;
       const char* p = v.text;
       // Reads up to three numbers separated by commas; optionNumber stops at a comma by itself.
       // Missing ones become 0, so "100,200" gives 100, 200 and 0.
       for (int i = 0; i < 3; ++i) {
         c.clip.readDelays[i] = static_cast<uint32_t>(clampTo(optionNumber(p), 0, INT32_MAX));
         const char* comma = p ? std::strchr(p, ',') : nullptr;
         p = comma ? comma + 1 : "";
       }
       // The first of the three is the delay to begin with.
       c.clip.readDelay = c.clip.readDelays[0];
       logMessage("clipautodelay = %ld,%ld,%ld", static_cast<long>(c.clip.readDelays[0]),
                  static_cast<long>(c.clip.readDelays[1]), static_cast<long>(c.clip.readDelays[2]));
     }},
    {"clipwritedelay", true,
     [](Config&, const OptionValue& v) {
       serviceSettings.clipWriteDelay = v.number;
       logMessage("clipwritedelay = %s", onOff(v.number != 0));
     }},
    {"scanclipurl", true,
     [](Config& c, const OptionValue& v) {
       c.clip.fileNameMonitoring = v.flag;
       logMessage("scanclipurl = %s", onOff(v.flag != 0));
     }},
    // network text: who may send
    {"netTextOpen", false,
     [](Config&, const OptionValue& v) {
       // Tests the whole number rather than the low byte, so 256 counts as on here while a switch
       // using the flag would see 0.
       serviceSettings.netTextSettings.openToAll = v.number != 0 ? 1 : 0;
       logMessage("netTextOpen = %s", onOff(v.number != 0));
     }},
    {"netTextAllow", false,
     [](Config&, const OptionValue& v) {
       // A longer list is cut to the size of the field, and the message shows its first 60
       // characters.
       copyString(serviceSettings.netTextSettings.allowList, v.text,
                  sizeof serviceSettings.netTextSettings.allowList);
       logMessage("netTextAllow = \"%.60s\"", serviceSettings.netTextSettings.allowList);
     }},
    // web access and download cache
    {"cachetodisk", false,
     [](Config&, const OptionValue& v) {
       // "ask" has to be tested before the number, since as a number it reads as 0 and would
       // switch the cache off.
       if (std::strcmp(v.text, "ask") == 0) {
         serviceSettings.diskCacheSettings.enabled = 1;
         serviceSettings.diskCacheSettings.askOnSave = 1;
         logMessage("cache to disk = read and ask on save.");
         return;
       }
       serviceSettings.diskCacheSettings.enabled = v.number != 0 ? 1 : 0;
       // Takes back an "ask" from an earlier line.
       serviceSettings.diskCacheSettings.askOnSave = 0;
       logMessage("cache to disk = %s", onOff(serviceSettings.diskCacheSettings.enabled != 0));
     }},
    {"ftpanonpassword", false,
     [](Config&, const OptionValue& v) {
       copyString(serviceSettings.ftpAnonymousPasswordSetting, v.isDefault ? "qzv481@" : v.text,
                  sizeof serviceSettings.ftpAnonymousPasswordSetting);
       // The message leaves out the value, so the password does not appear in the log.
       logMessage("ftp anonymous password set");
     }},
    {"cachepath", false,
     [](Config&, const OptionValue& v) {
       copyString(serviceSettings.diskCacheSettings.path, v.text,
                  sizeof serviceSettings.diskCacheSettings.path);
       logMessage("disk cache path = \"%.30s\"", serviceSettings.diskCacheSettings.path);
     }},
    {"proxy", false,
     [](Config&, const OptionValue& v) {
       // A local copy, because the colon is overwritten to end the host name and v.text is
       // read-only.
       char host[ClipControl::kTextChars + 1];
       copyString(host, v.text, sizeof host);
       // An empty value gives port 0 and an empty host; a host without a port gets 80.
       int32_t port = host[0] ? kDefaultProxyPort : 0;
       if (char* colon = std::strchr(host, ':')) {
         *colon = 0;
         // The port is replaced only when a digit follows the colon, so "myhost:" keeps 80 and
         // "myhost:3128" gives 3128.
         if (colon[1] >= '0' && colon[1] <= '9') port = optionNumber(colon + 1);
       }
       setProxy(host, port);
       logMessage("[note] proxy = %s port %ld", host, static_cast<long>(port));
     }},
    // accepted without any effect
    {"jumpresultsbyshiftcursor", false, nullptr},
    {"touchdragspeed", false, nullptr},
    {"touchdragaccel", false, nullptr},
    {"xcontext", false, nullptr},
    {"displaycache", false, nullptr},
    {"invertsurf", false, nullptr},
    {"surfsensitivity", false, nullptr},
    {"loadutf", false, nullptr},
    {"loadinsert", false, nullptr},
    {"softdragenable", false, nullptr},
    {"scrollstartspeed", false, nullptr},
    {"movelockpos", false, nullptr},
    {"scrollmaxspeed", false, nullptr},
    {"cruisemousedrag", false, nullptr},
    {"invertscrolldir", false, nullptr},
    {"followcursor", false, nullptr},
    {"scrolldeccurve", false, nullptr},
    {"usectx", false, nullptr},
    {"usectxlines", false, nullptr},
    {"runeditor", false, nullptr},
    {"scratchfolder", false, nullptr},
    {"enablescratch", false, nullptr},
};

// The first row that matches wins. No name in the table now begins with the name of a prefix row;
// if one is added, it has to stand before that row or it will not be reached.
const Keyword* findKeyword(const char* key) {
  for (const Keyword& k : kKeywords)
    if (k.prefix ? strBegins(key, k.name) : std::strcmp(key, k.name) == 0) return &k;
  return nullptr;
}
}  // namespace

// Reads a switch word, a hex number after "0x" or a signed decimal number. The words must match
// the whole text in lower case. Numbers end at the first other character, so "12,5" is 12, and
// text without a number is 0, which callers cannot tell from a real 0.
int32_t optionNumber(const char* value) {
  if (!value) return 0;
  for (const char* word : {"yes", "true", "on"})
    if (std::strcmp(value, word) == 0) return 1;
  for (const char* word : {"no", "false", "off"})
    if (std::strcmp(value, word) == 0) return 0;
  int64_t number = 0;
  if (value[0] == '0' && value[1] == 'x') {
    // Stops as soon as the number has passed INT32_MAX, so the 64-bit value cannot overflow
    // however many digits follow. The clamp then brings it back: "0x80000000" gives 2147483647.
    for (const char* p = value + 2; isHexChar(*p) && number <= INT32_MAX; ++p)
      number = number * 16 + hexDigitValue(*p);
    return static_cast<int32_t>(clampTo(number, INT32_MIN, INT32_MAX));
  }
  const char* p = value;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  for (; *p >= '0' && *p <= '9' && number <= INT32_MAX; ++p) number = number * 10 + (*p - '0');
  // The sign is applied in 64 bits before the clamp, so "-2147483648" comes out exactly while
  // "2147483648" becomes 2147483647.
  return static_cast<int32_t>(clampTo(negative ? -number : number, INT32_MIN, INT32_MAX));
}

// Applies one key and returns 0, or 9 for a null key or one that neither table knows. A null value
// is treated as empty text, which reads as 0 but is not "default".
int Config::applyOption(const char* key, const char* value) {
  if (!key) return 9;
  if (!value) value = "";
  OptionValue v = {key, value, optionNumber(value), 0, std::strcmp(value, "default") == 0};
  // Only the low byte reaches the switches: 256 gives 0, and -1 gives 255.
  v.flag = static_cast<uint8_t>(v.number & 0xFF);
  // While options are inactive nothing is set, and unknown keys are not reported either.
  if (!optionsActive) return 0;
  // Both tables see the key. One known to the item table still runs its keyword handler, after the
  // item was set, so the handler has the last word on state they share.
  bool handled = KNConfig::applyKey(key, value, v.number) != 0;
  if (const Keyword* keyword = findKeyword(key)) {
    handled = true;
    if (keyword->apply) keyword->apply(*this, v);
  }
  if (handled) return 0;
  logError(0, "unknown config keyword: \"%s\"", key);
  return 9;
}

// Returns 1 for a name not in the key list and changes nothing then. The name has to match
// exactly, including its case.
int Config::setSyntaxColour(const char* name, uint32_t rgb) {
  for (const SyntaxColourKey& k : syntaxColourKeys) {
    if (std::strcmp(name, k.name) != 0) continue;
    syntaxColours[k.index] = rgbToColourRef(rgb);
    return 0;
  }
  return 1;
}

// Stores the folder with "$kavrinhome" replaced by the folder of the running program. Returns 9,
// with an empty folder, when the program's path is not available.
int Config::setCentralBookDir(const char* text) {
  // Cleared first, so null text or a failure further down leaves no folder from an earlier call.
  std::memset(centralBookDir, 0, sizeof centralBookDir);
  if (!text) return 0;
  const char* home = std::strstr(text, "$kavrinhome");
  if (!home) {
    copyString(centralBookDir, text, sizeof centralBookDir);
    return 0;
  }
  const char* exe = ownExePath();
  if (!exe) return 9;
  std::string folder = exe;
  size_t slash = folder.rfind('\\');
  // Cuts the program name: "C:\tools\app.exe" becomes "C:\tools". The path is left whole when
  // nothing with ".exe" follows the last backslash.
  if (slash != std::string::npos && folder.find(".exe", slash) != std::string::npos) folder.erase(slash);
  // The text on both sides of the variable is kept, so "$kavrinhome\books" gives "C:\tools\books".
  // Only its first occurrence is replaced.
  std::string result = std::string(text, static_cast<size_t>(home - text)) + folder +
                       (home + std::strlen("$kavrinhome"));
  // One closing backslash is dropped; this applies to replaced paths, as a text without the
  // variable is stored as given above.
  if (!result.empty() && result.back() == '\\') result.pop_back();
  copyString(centralBookDir, result.c_str(), sizeof centralBookDir);
  return 0;
}

// True only for a Yes answer. The path is limited to 400 characters, which leaves room in the
// buffer for the whole question around it.
bool askSaveDownloads() {
  char text[1024];
  std::snprintf(text, sizeof text,
                "Save downloaded files to this path?\n\n%.400s\n\nIf you say no, downloaded content "
                "is lost\nas soon as you exit Kavrin.\n\nTo make this decision permanent,\nedit the "
                "config file and add the line:\n\ncachetodisk yes",
                serviceSettings.diskCacheSettings.path);
  return engineNotifications.messageBox(text, "Save downloads to disk cache?", MB_YESNO) == IDYES;
}

// Splits "name,width,height,weight,spacing", where parts may be missing from the end.
// "Mono,8,16,400,2" sets width 8, height 16, weight 400 and line spacing 2. Output pointers may be
// null; a part that is not given leaves its output alone, so the caller should fill in the
// defaults before.
const char* parseFontSpec(const char* label, const char* text, int32_t* width, int32_t* height,
                          int32_t* weight, int32_t* lineSpacing) {
  // The returned name lives in this buffer, one per thread, and the next call on the same thread
  // overwrites it. A caller that needs it longer has to copy it.
  thread_local char name[200];
  const char* p = text ? text : "";
  const char* comma = std::strchr(p, ',');
  size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
  // Names are cut to 199 characters to leave room for the zero.
  if (length >= sizeof name) length = sizeof name - 1;
  std::memcpy(name, p, length);
  name[length] = 0;
  logMessage("%s.name = %s", label, name);
  int32_t* outs[3] = {width, height, weight};
  const char* labels[3] = {"width", "height", "weight"};
  // The comma found in one round is the start of the next number, and the loop ends early when
  // there is none left.
  for (int i = 0; i < 3 && comma; ++i) {
    p = comma + 1;
    comma = std::strchr(p, ',');
    int32_t value = optionNumber(p);
    // Empty, zero and negative parts are passed over, so "Mono,,16" changes the height and keeps
    // the width.
    if (value > 0) {
      if (outs[i]) *outs[i] = value;
      logMessage("%s.%s = %ld", label, labels[i], static_cast<long>(value));
    }
  }
  if (comma) {
    p = comma + 1;
    // Zero and negative spacing are allowed, so the test for a value above 0 cannot be used here.
    // A sign or digit shows instead that a number was given.
    if (*p == '-' || *p == '+' || (*p >= '0' && *p <= '9')) {
      int32_t value = optionNumber(p);
      if (lineSpacing) *lineSpacing = value;
      logMessage("%s.lspace = %ld", label, static_cast<long>(value));
    }
  }
  return name;
}
