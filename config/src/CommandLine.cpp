// config/CommandLine.cpp - the command line: the options that must come first, the
// configuration file, the "KAVRIN_CONFIG" override and the other options.
#include "config/Config.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/RelativePaths.h"
#include "base/SlashPatterns.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "config/KNConfig.h"
#include "config/OptionKeywords.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"

namespace {
// Longest word kept for "-conf"; what lies beyond is cut without a message, as with the "-book"
// limit below.
constexpr int kConfWordLimit = 4086;
constexpr int kBookWordLimit = 1014;

// Only the space counts as a blank, here and in the word scans below, so a tab stays part of a
// word.
const char* skipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Behind an option without value: to the next blank, then over blanks.
const char* afterOption(const char* p) {
  while (*p && *p != ' ') ++p;
  return skipBlanks(p);
}

// The word at the cursor (up to a blank), at most limit characters kept; the cursor moves
// behind it and over blanks.
std::string takeWord(const char** cursor, size_t limit) {
  const char* p = skipBlanks(*cursor);
  const char* start = p;
  while (*p && *p != ' ') ++p;
  std::string word(start, static_cast<size_t>(p - start));
  // The cut shortens only the returned text. The cursor still moves behind the whole word, so the
  // tail is not read as the next option.
  if (word.size() > limit) word.resize(limit);
  *cursor = skipBlanks(p);
  return word;
}

// A text in double quotes, or else a word.
std::string takeQuotedOrWord(const char** cursor, size_t limit) {
  const char* p = skipBlanks(*cursor);
  if (*p != '"') {
    *cursor = p;
    return takeWord(cursor, limit);
  }
  const char* start = p + 1;
  // Without a closing quote the text runs to the end of the line and no option can follow it.
  const char* close = std::strchr(start, '"');
  const char* end = close ? close : start + std::strlen(start);
  std::string text(start, static_cast<size_t>(end - start));
  if (text.size() > limit) text.resize(limit);
  *cursor = skipBlanks(close ? close + 1 : end);
  return text;
}

// "-find ", "-sfind ", "-path " or "-spath " and its text into the mask; the s-forms decode
// slash escapes (a wrong escape leaves the mask empty).
void takeMask(const char** cursor, char* mask, int size) {
  // The second character tells the forms apart. "-sfind " and "-spath " are 7 characters long with
  // their blank, "-find " and "-path " 6, so the cursor lands on the text.
  bool slashes = (*cursor)[1] == 's';
  *cursor += slashes ? 7 : 6;
  // The text is cut to size - 1 characters, which leaves room for the terminating zero; the
  // decoding then works in place in the mask.
  copyString(mask, takeQuotedOrWord(cursor, static_cast<size_t>(size - 1)).c_str(), size);
  int length = static_cast<int>(std::strlen(mask));
  if (slashes && decodeSlashPatterns(mask, &length, true, true, nullptr) != 0) mask[0] = 0;
}

std::string environmentValue(const char* name) {
  // The first call only asks for the size; 0 means unset or failed. If the variable grows before
  // the second call, that call gives the size needed instead of the length, the comparison below
  // fails and the result is empty.
  DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return std::string();
  std::vector<char> value(needed + 1);
  DWORD got = GetEnvironmentVariableA(name, value.data(), needed + 1);
  return got < value.size() ? std::string(value.data(), got) : std::string();
}

void linuxOn(Config& c) {
  setLinuxSyntax(2);
  c.linuxMode = 1;
}

// "-net", "-net:PORT,ITEMS" or "-net=PORT,ITEMS".
void applyNetOption(const std::string& option) {
  // Only ':' or '=' directly behind "-net" opens an item list; plain "-net" leaves port and prefix
  // as they are and just switches the receiver on. In "-net:5000,ip,addlf" the port becomes 5000,
  // the prefix mode 1 and the line feed is turned on.
  if (option.size() > 4 && (option[4] == ':' || option[4] == '=')) {
    std::string items = option.substr(5);
    size_t from = 0;
    bool first = true;
    for (;;) {
      size_t comma = items.find(',', from);
      std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      bool number = !item.empty() && (isAllDigits(item.c_str()) ||
                                      (item.size() > 1 && (item[0] == '-' || item[0] == '+') &&
                                       isAllDigits(item.c_str() + 1)));
      // A number is taken as the port only in first place; in "ip,5000" the 5000 ends up in the
      // log as an unknown item.
      if (first && number) {
        // a port outside 1..65535 would be cut or refused by the socket layer later
        int32_t port = optionNumber(item.c_str());
        // The sign counts among the five characters: "+5000" passes, while "0005000" is refused
        // for its length and "70000" for its range.
        if (item.size() <= 5 && port >= 1 && port <= 65535)
          serviceSettings.netTextSettings.port = port;
        else
          logError(0, "invalid network text port \"%s\" in -net (1..65535)", item.c_str());
      } else if (item == "sip")
        serviceSettings.netTextSettings.prefixMode = 2;
      else if (item == "ip")
        serviceSettings.netTextSettings.prefixMode = 1;
      else if (item == "addlf") {
        KNConfig::setInt(ConfId::kNetRawAutoLf, 1);
        serviceSettings.netTextSettings.autoLineFeed = 1;
      } else if (!item.empty()) {
        logError(0, "unknown item \"%s\" in -net", item.c_str());
      }
      first = false;
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    // Written whenever an item list was given. After a refused port this stores the port that was
    // set before.
    KNConfig::setNumberString(ConfId::kNetTextReceivePort, serviceSettings.netTextSettings.port);
  }
  serviceSettings.netTextSettings.openAtStart = 1;
  KNConfig::setInt(ConfId::kNetTextReceive, 1);
}

// The items of "KAVRIN_CONFIG", applied like file lines.
void applyEnvironmentItems(Config& c, const std::string& value) {
  std::string text = value;
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  std::free(c.environmentText);
  // The object owns this copy. The loop cuts it up with zeros, so the keys and values given to
  // applyOption point into it and not into workingText, which is how mapKeyLine tells them from
  // keys of the file.
  c.environmentText = dupBytes(text.data(), static_cast<int>(text.size()));
  if (!c.environmentText) {
    reportOutOfMemory(2105, static_cast<int32_t>(text.size()), 0);
    return;
  }
  char* p = c.environmentText;
  while (*p) {
    char* item = p;
    // A full font text has five fields and so contains four commas. In
    // "mainfont:Arial,8,16,400,0,tabsize:4" those behind Arial, 8, 16 and 400 are stepped over and
    // the one behind 0 ends the item. With fewer fields, the items that follow are drawn into the
    // font text.
    int commasToTake = strBegins(item, "mainfont") ? 4 : 0;
    char* end = item;
    for (;;) {
      while (*end && *end != ',') ++end;
      if (*end == ',' && commasToTake > 0) {
        --commasToTake;
        ++end;
        continue;
      }
      break;
    }
    // The next start must be fixed before the zero replaces the comma; afterwards the item would
    // look like the last one.
    p = *end ? end + 1 : end;
    *end = 0;
    // Only the first colon separates, so "cachepath:D:\c" gives the value "D:\c". Without a colon
    // the value is empty, because end points at the zero just written.
    char* value = std::strchr(item, ':');
    if (value)
      *value++ = 0;
    else
      value = end;
    if (strBegins(item, "linux")) {
      linuxOn(c);
    } else if (strBegins(item, "nolinux")) {
      c.linuxMode = 0;
    } else {
      logMessage("key=%s val=%s", item, value);
      c.applyOption(item, value);
    }
  }
}

// How an option moved the cursor.
enum class OptionTaken {
  None,   // no option of the group at the cursor
  Word,   // an option without value: the cursor still has to move behind it
  Value,  // the cursor moved behind the option and its value
};

// Step 1: the background text cleared; "KAVRIN_CONFIG" read and its linux switch applied.
std::string readEnvironmentOverride(Config& c) {
  startSwitches.backgroundText[0] = 0;
  std::string environment = environmentValue("KAVRIN_CONFIG");
  // "nolinux" contains "linux", so it has to be looked for first.
  if (environment.find("nolinux") != std::string::npos)
    c.linuxMode = 0;
  else if (environment.find("linux") != std::string::npos)
    linuxOn(c);
  return environment;
}

// Step 2: the options that must come before the configuration file is read.
const char* takeEarlyOptions(Config& c, const char* p) {
  // Stops at the first word outside this group; a "-linux" or "-conf" behind it is met by
  // takeOtherOptions, which answers 9.
  for (;;) {
    if (strBegins(p, "-linux")) {
      linuxOn(c);
    } else if (strBegins(p, "-nolinux")) {
      c.linuxMode = 0;
    } else if (strBegins(p, "-trace")) {
      engine.traceMode = true;
    } else if (strBegins(p, "-vdesk")) {
      c.virtualDesktop = 1;
    } else if (strBegins(p, "-safe")) {
      c.safeDisplay = 1;  // the frame enumerates the monitors again once the options are read
    } else if (strBegins(p, "-conf")) {
      p = afterOption(p);
      c.setConfigPath(takeWord(&p, kConfWordLimit).c_str());
      // takeWord already stands on the next option; the afterOption below would skip it.
      continue;
    } else {
      return p;
    }
    p = afterOption(p);
  }
}

// The frame's and the start switches' options.
OptionTaken takeStartOption(Config& c, const char** cursor) {
  // A reference to the caller's cursor, so moving p moves that too. With None it must stay
  // unmoved, because the next group then tests the same word.
  const char*& p = *cursor;
  if (strBegins(p, "-resize")) {
    startSwitches.isolatedWindows = true;
  } else if (strBegins(p, "-nocache")) {
    c.displayCache = 0;
  } else if (strBegins(p, "-lean")) {
    startSwitches.startLean = true;
    startSwitches.masterFrameMode = false;
  } else if (strBegins(p, "-edit") || strBegins(p, "-e ")) {
    startSwitches.instantEdit = 1;
  } else if (strBegins(p, "-iso")) {
    startSwitches.masterFrameMode = false;
  } else if (strBegins(p, "-over")) {
    // isolatedWindows has a meaning only outside master frame mode, so overscan popups need both
    // switches cleared.
    startSwitches.masterFrameMode = false;
    startSwitches.isolatedWindows = false;
  } else if (strBegins(p, "-back")) {
    p = afterOption(p);
    copyString(startSwitches.backgroundText, takeWord(&p, StartSwitches::kBackgroundTextSize - 1).c_str(),
               StartSwitches::kBackgroundTextSize);
    return OptionTaken::Value;
  } else if (strBegins(p, "-noshl")) {
    startSwitches.syntaxHighlighting = 0;
  } else if (strBegins(p, "-bulk")) {
    serviceSettings.zkxBulk = 1;
  } else if (strBegins(p, "-nodict")) {
    c.noDictionary = 1;
  } else if (strBegins(p, "-fastload")) {
    c.fastLoad = 1;
  } else if (strBegins(p, "-verbose")) {
    startSwitches.verbose = 1;
  } else if (strBegins(p, "-id ")) {
    p += 4;
    copyString(startSwitches.windowId, takeWord(&p, StartSwitches::kWindowIdSize - 1).c_str(),
               StartSwitches::kWindowIdSize);
    return OptionTaken::Value;
  } else if (strBegins(p, "-code ")) {
    p += 6;
    // Hexadecimal works too: "-code 0xFDE9" gives 65001.
    startSwitches.utf8CodePage = optionNumber(takeWord(&p, 20).c_str());
    return OptionTaken::Value;
  } else {
    return OptionTaken::None;
  }
  return OptionTaken::Word;
}

// The window's place, the help switch, the start masks, the browse folder and the tab size.
OptionTaken takeLayoutOption(Config& c, const char** cursor) {
  const char*& p = *cursor;
  if (strBegins(p, "-area ")) {
    p += 6;
    copyString(c.area, takeWord(&p, sizeof c.area - 1).c_str(), sizeof c.area);
    // Area and space exclude each other. Each option empties the other's text, so the later one on
    // the line counts.
    c.space[0] = 0;
    return OptionTaken::Value;
  }
  if (strBegins(p, "-space ")) {
    p += 7;
    copyString(c.space, takeWord(&p, sizeof c.space - 1).c_str(), sizeof c.space);
    c.area[0] = 0;
    // "m20" stays in space as a whole and also sets the margin to 20.
    if (c.space[0] == 'm') c.frameMargin = optionNumber(c.space + 1);
    return OptionTaken::Value;
  }
  // Matches only the complete word, at the end of the line or before a blank; a longer word that
  // merely begins with "-max" is not taken.
  if (std::strcmp(p, "-max") == 0 || strBegins(p, "-max ")) {
    copyString(c.space, "0", sizeof c.space);
    c.area[0] = 0;
    return OptionTaken::Word;
  }
  if (strBegins(p, "-h ") || strBegins(p, "-help ")) {
    c.showHelp = 1;
    return OptionTaken::Word;
  }
  if (strBegins(p, "-find ") || strBegins(p, "-sfind ")) {
    takeMask(&p, c.startFindMask, sizeof c.startFindMask);
    return OptionTaken::Value;
  }
  if (strBegins(p, "-path ") || strBegins(p, "-spath ")) {
    takeMask(&p, c.startPathMask, sizeof c.startPathMask);
    return OptionTaken::Value;
  }
  if (strBegins(p, "-browse ")) {
    p += 8;
    std::string folder = takeQuotedOrWord(&p, StartSwitches::kBrowseFolderSize - 1);
    // A relative folder is logged and dropped. Value is still returned, since the cursor is
    // already behind the folder and the options after it count.
    if (isAbsolutePath(folder.c_str()))
      copyString(startSwitches.browseFolder, folder.c_str(), StartSwitches::kBrowseFolderSize);
    else
      logError(0, "-browse requires absolute path like C:\\mydir");
    return OptionTaken::Value;
  }
  if (strBegins(p, "-tab ")) {
    p += 5;
    startSwitches.fixedTabSize = optionNumber(takeWord(&p, 20).c_str());
    return OptionTaken::Value;
  }
  return OptionTaken::None;
}

// The bookmark path, the assistance and loading items and the network-text receiver.
OptionTaken takeItemOption(Config& c, const char** cursor) {
  const char*& p = *cursor;
  if (strBegins(p, "-book")) {
    p = afterOption(p);
    std::string word = takeWord(&p, kBookWordLimit);
    // Shortens the text inside the string's own buffer without changing word.size(), so from here
    // on only c_str() gives the right end.
    stripBookmarkExtension(word.data());
    KNConfig::setBookmarkDir(word.c_str());
    c.bookPathGiven = 1;
    logMessage("using -book \"%s\"", KNConfig::bookmarkDir());
    return OptionTaken::Value;
  }
  if (strBegins(p, "-clean")) {
    KNConfig::setInt(ConfId::kAssist, 0);
    KNConfig::setInt(ConfId::kScrollAll, 0);
  } else if (strBegins(p, "-noassist")) {
    KNConfig::setInt(ConfId::kAssist, 0);
  } else if (strBegins(p, "-assist")) {
    KNConfig::setInt(ConfId::kAssist, 1);
  } else if (strBegins(p, "-miles")) {
    KNConfig::setInt(ConfId::kShowMiles, 1);
  } else if (strBegins(p, "-office")) {
    // "-office" and "-justoffice" set the same four values, so the last one given decides them
    // all. They differ in plain text loading and in the office-only switch.
    KNConfig::setInt(ConfId::kLoadOffice, 1);
    setArchiveLevel(1);
    KNConfig::setInt(ConfId::kLoadPlainText, 1);
    setOfficeOnly(0);
  } else if (strBegins(p, "-justoffice")) {
    KNConfig::setInt(ConfId::kLoadOffice, 1);
    setArchiveLevel(1);
    KNConfig::setInt(ConfId::kLoadPlainText, 0);
    setOfficeOnly(1);
  } else if (strBegins(p, "-nonet")) {
    serviceSettings.netTextSettings.disabledByOption = 1;
  } else if (strBegins(p, "-net")) {
    // The word is passed with its "-net", because applyNetOption expects the separator at index 4.
    const char* start = p;
    while (*p && *p != ' ') ++p;
    applyNetOption(std::string(start, static_cast<size_t>(p - start)));
    p = skipBlanks(p);
    return OptionTaken::Value;
  } else {
    return OptionTaken::None;
  }
  return OptionTaken::Word;
}

// Step 5: the other options, up to the first word that is none; 9 (box shown) for an option
// that must come first.
int takeOtherOptions(Config& c, const char** cursor) {
  const char*& p = *cursor;
  for (;;) {
    // The configuration file is already loaded here, so neither option could still influence its
    // reading. The cursor stays on the option.
    if (strBegins(p, "-linux") || strBegins(p, "-conf")) {
      engineNotifications.messageBox("-linux or -conf must be specified\nas the very first options",
                                     "error", MB_OK);
      return 9;
    }
    OptionTaken taken = takeStartOption(c, &p);
    // Each group is asked only when the one before took nothing. A word unknown to all three ends
    // the options with 0 and is left to the caller.
    if (taken == OptionTaken::None) taken = takeLayoutOption(c, &p);
    if (taken == OptionTaken::None) taken = takeItemOption(c, &p);
    if (taken == OptionTaken::None) return 0;
    if (taken == OptionTaken::Word) p = afterOption(p);
  }
}

}  // namespace

// Later steps override earlier ones. The linux switch from the environment and the early options
// act before the file is loaded, the environment items then go over the file's values, and the
// remaining options over both. A null cursor counts as an empty line, and the configuration is
// loaded all the same.
int Config::parseCommandLine(const char** cursor) {
  const char* p = skipBlanks(cursor && *cursor ? *cursor : "");
  const std::string environment = readEnvironmentOverride(*this);
  p = takeEarlyOptions(*this, p);
  (void)load(true);
  if (!environment.empty()) {
    logMessage(" ");
    logMessage("using KAVRIN_CONFIG");
    applyEnvironmentItems(*this, environment);
    logMessage(" ");
  }
  int result = takeOtherOptions(*this, &p);
  // Handed back before the result is tested, so after 9 the caller's cursor shows the misplaced
  // option.
  if (cursor) *cursor = p;
  if (result != 0) return result;
  // Points into startSwitches and is no copy: destroy does not free it, and the next parse empties
  // the text behind it.
  if (startSwitches.backgroundText[0]) backgroundPicture = startSwitches.backgroundText;
  // The default applies only when the folder is still empty after the file, the environment and
  // the options.
  if (!centralBookDir[0]) setCentralBookDir("$kavrinhome\\kavrinbook");
  return 0;
}
