// config/ConfigLoad.cpp - finding the configuration file and reading it: key lines, remarks,
// "on" statements, "<Language" blocks and the three sections.
#include "config/Config.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include "base/CaseMap.h"
#include "base/EngineGlobals.h"
#include "base/EnvPaths.h"
#include "base/FileHelpers.h"
#include "base/FileQueries.h"
#include "base/KeyMap.h"
#include "base/MessageLog.h"
#include "base/OutOfMemory.h"
#include "base/ShellQueries.h"
#include "base/StringTable.h"
#include "base/Strings.h"
#include "config/ConfigFile.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/StartMode.h"

namespace {
constexpr const char* kFileName = "kavrin-config.txt";
constexpr int kPersonalFolder = 5;      // CSIDL_PERSONAL, the user's documents
constexpr int kPortableFolderLimit = 533;
constexpr int kControlValueLimit = 4096;
constexpr int kLastContextSlot = 37;
constexpr int kFirstScriptId = 1265;

bool isBlankTab(char c) { return c == ' ' || c == '\t'; }

// The folder part of a path, without the last backslash; empty without one.
std::string folderOf(const char* path) {
  const char* slash = path ? std::strrchr(path, '\\') : nullptr;
  return slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string();
}

// "\r\n\r\n<TAG>" becomes "\r\n<TAG>  " and "\n\n<TAG>" becomes "\n<TAG> " (first of each),
// so that the empty line the writer puts before a section does not add up over saves. The
// starts of the tag lines so joined are noted, so that a section the writer copies as it
// stands gets its empty line back.
void dropEmptyLineBeforeTag(Config& c, char* text, const char* tag) {
  auto note = [&](const char* line, uint8_t blanks) {
    if (c.joinedTagCount >= Config::kJoinedTags) return;
    c.joinedTags[c.joinedTagCount] = {static_cast<int64_t>(line - text), blanks};
    ++c.joinedTagCount;
  };
  std::string crlf = std::string("\r\n\r\n") + tag;
  if (char* at = std::strstr(text, crlf.c_str())) {
    size_t tagLength = std::strlen(tag);
    std::memmove(at + 2, at + 4, tagLength);
    std::memcpy(at + 2 + tagLength, "  ", 2);
    note(at + 2, 2);
  }
  std::string lf = std::string("\n\n") + tag;
  if (char* at = std::strstr(text, lf.c_str())) {
    size_t tagLength = std::strlen(tag);
    std::memmove(at + 1, at + 2, tagLength);
    at[1 + tagLength] = ' ';
    note(at + 1, 1);
  }
}

// Cuts the rightmost "//" of the value that is not the one of "http://" or "https://", and
// the blanks and TABs before it.
void cutTrailingRemark(char* value) {
  size_t length = std::strlen(value);
  if (length < 2) return;
  for (char* q = value + length - 2; q >= value; --q) {
    if (q[0] != '/' || q[1] != '/') continue;
    if ((q - value >= 5 && std::strncmp(q - 5, "http:", 5) == 0) ||
        (q - value >= 6 && std::strncmp(q - 6, "https:", 6) == 0))
      continue;
    while (q > value && isBlankTab(q[-1])) --q;
    *q = 0;
    return;
  }
}

// Brings every line end to LF or CR LF in place, so that the reader and the writer see the same
// lines whichever editor wrote the file: a CR, or a run of CRs, that no LF follows ends a line
// each (files of old Macintosh editors, a stray CR inside a line); LF CR becomes CR LF. A run of
// CRs before an LF stays one line end, so the writer repairs it as before.
void normaliseLineEnds(char* text, int64_t length) {
  for (int64_t i = 0; i < length;) {
    if (text[i] == '\r') {
      int64_t run = i;
      while (run < length && text[run] == '\r') ++run;
      if (run < length && text[run] == '\n') {
        i = run + 1;
        continue;
      }
      for (; i < run; ++i) text[i] = '\n';
    } else if (text[i] == '\n' && i + 1 < length && text[i + 1] == '\r') {
      text[i] = '\r';
      text[i + 1] = '\n';
      i += 2;
    } else {
      ++i;
    }
  }
}

bool startsUtf16(const char* text, int64_t length) {
  if (length < 2) return false;
  unsigned char first = static_cast<unsigned char>(text[0]);
  unsigned char second = static_cast<unsigned char>(text[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

// The length of a UTF-8 byte-order mark at the start (Notepad writes one): 3 or 0.
int64_t utf8MarkLength(const char* text, int64_t length) {
  return length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

void noteKeypad(Config& c, const char* what, const char* text) {
  if (c.keypadInUse) return;
  c.keypadInUse = 1;
  logMessage("[note] numeric keypad is used for user functions.");
  logMessage("[note] ... due to %s \"%.20s\"", what, text);
}

// Reads the working text line by line. Every step starts at the beginning of a line.
class ConfigReader {
public:
  // Reading starts after a UTF-8 byte-order mark, which stays in the texts so that a save
  // writes it back.
  explicit ConfigReader(Config& c)
      : c_(c), text_(c.workingText + utf8MarkLength(c.workingText, c.workingTextLength)),
        end_(c.workingText + std::strlen(c.workingText)) {}

  // 0 read to the end or stopped at an indented line; 1 refused at a line. The line it stopped
  // or was refused at is noted for the writer.
  int run() {
    char* p = text_;
    while (p < end_) {
      char* next = nullptr;
      int result = step(p, &next);
      if (result == kStop || result == kFail) {
        c_.readStopLine = c_.lineNumberAt(p);
        return result == kStop ? 0 : 1;
      }
      p = next;
    }
    return 0;
  }

  bool stopped() const { return stopped_; }

private:
  static constexpr int kGoOn = 0, kFail = 1, kStop = 2;

  // The start of the line after the one that holds the position.
  char* lineAfter(char* position) const {
    char* lf = std::strchr(position, '\n');
    return lf ? lf + 1 : end_;
  }

  int step(char* p, char** next) {
    if (strBegins(p, "on ")) return onStatement(p, next);
    char* look = const_cast<char*>(skipWhite(p));
    if (strBegins(look, "<Language ")) return language(look, next);
    if (strBegins(p, "<KNContext>")) return contextSection(p, next);
    if (strBegins(p, "<KNControls>")) return controlsSection(p, next);
    if (strBegins(p, "<KNScripts>")) return scriptsSection(p, next);
    return otherLine(p, next);
  }

  int missingClose(const char* tag, const char* from) {
    logError(0, "missing %s in config after:", tag);
    logMessage("[blue] %.50s", from);
    return kFail;
  }

  // One section line at the position: up to the LF or the limit, without CR.
  static std::string sectionLine(const char* p, const char* limit) {
    const char* e = p;
    while (e < limit && *e != '\n') ++e;
    std::string line(p, static_cast<size_t>(e - p));
    size_t cr = line.find('\r');
    if (cr != std::string::npos) line.erase(cr);
    return line;
  }

  int onStatement(char* p, char** next) {
    char* start = p + 3;
    char* q = lineAfter(p);
    while (q < end_ && (isBlankTab(*q) || strBegins(q, "//"))) q = lineAfter(q);
    char* stop = q;
    while (stop > start && isLineEndChar(stop[-1])) --stop;
    *next = q;
    std::string statement(start, static_cast<size_t>(stop - start));
    int flags = 0;
    if (!c_.parseOnKey(statement.c_str(), &flags)) return kGoOn;
    if (c_.onStatements->addEntry(statement.c_str()) != 0) {
      reportOutOfMemory(2103, static_cast<int32_t>(statement.size()), 0);
      return kGoOn;
    }
    if (engine.traceMode) logCollapsed(statement.c_str(), "[blue] on ");
    if (flags & 1) noteKeypad(c_, "command", statement.c_str());
    return kGoOn;
  }

  // The first line after the one at the position that starts another "<Language" block or a
  // section; null without one.
  char* nextBlockLine(char* position, char* limit) const {
    for (char* line = lineAfter(position); line < limit; line = lineAfter(line)) {
      const char* look = skipWhite(line);
      if (strBegins(look, "<Language ")) return line;
      for (const char* tag : {"<KNContext>", "<KNControls>", "<KNScripts>"})
        if (strBegins(line, tag)) return line;
    }
    return nullptr;
  }

  int language(char* look, char** next) {
    char* close = std::strstr(look, "</Language>");
    // A block left open ends before the next block or section, which is read as usual; at the
    // end of the file it refuses the load.
    char* following = nextBlockLine(look, close ? close : end_);
    if (!close || following) {
      logError(0, "missing </Language> in config after:");
      logMessage("[blue] %.50s", look);
      if (!following) return kFail;
      *next = following;
      return kGoOn;
    }
    char* after = close + std::strlen("</Language>");
    // the block ends with its closing tag; reading goes on at the next line
    *next = lineAfter(after);
    char saved = *after;
    *after = 0;
    if (!c_.languages) c_.languages = new (std::nothrow) LanguageTable;
    if (!c_.languages) {
      *after = saved;
      reportOutOfMemory(2106, static_cast<int32_t>(sizeof(LanguageTable)), 0);
      return kGoOn;
    }
    const char* cursor = look;
    const char* errorAt = look;
    int error = c_.languages->parseLanguage(&cursor, &errorAt);
    if (error) {
      logMessage("[error] syntax error %ld near \"%.50s\"", static_cast<long>(error), errorAt);
      logMessage("[note] within \"%.50s\"", look);
    }
    *after = saved;
    return kGoOn;
  }

  int contextSection(char* p, char** next) {
    char* close = std::strstr(p, "</KNContext>");
    if (!close) return missingClose("</KNContext>", p);
    int slot = 0;
    for (char* line = lineAfter(p); line < close; line = lineAfter(line)) {
      std::string text = sectionLine(line, close);
      if (text.empty()) continue;
      if (slot > kLastContextSlot) {
        logMessage("[error] too many <KNContext> entries");
        break;
      }
      bool isPath = strBegins(text.c_str(), "knctxpath") && (text.size() == 9 || text[9] == ' ');
      bool isFind = strBegins(text.c_str(), "knctxfind") && (text.size() == 9 || text[9] == ' ');
      if (isPath || isFind) {
        const char* value = text.size() > 9 ? text.c_str() + 10 : "";
        KNConfig::setString(ConfId::kContextPath1 + 2 * slot + (isFind ? 1 : 0), value);
        if (isFind)
          do ++slot;
          while (slot <= kLastContextSlot && !isContextSlot(slot));
        continue;
      }
      logMessage("[error] invalid line within <KNContext>:");
      logMessage("[error] %s", text.c_str());
    }
    c_.sectionsRead |= Config::kSectionContext;
    *next = lineAfter(close);
    return kGoOn;
  }

  int controlsSection(char* p, char** next) {
    char* close = std::strstr(p, "</KNControls>");
    if (!close) return missingClose("</KNControls>", p);
    int control = 0;
    std::vector<char> value(kControlValueLimit + 40);
    for (char* line = lineAfter(p); line < close; line = lineAfter(line)) {
      std::string text = sectionLine(line, close);
      if (text.empty()) continue;
      if (control >= Config::kControls) {
        logMessage("[error] too many <KNControls> entries");
        for (; line < close; line = lineAfter(line))
          if (!sectionLine(line, close).empty())
            c_.keptControlLines.push_back({control, sectionLine(line, close)});
        break;
      }
      if (!strBegins(text.c_str(), "control ")) {
        logMessage("[error] invalid line within <KNControls>:");
        logMessage("[error] %s", text.c_str());
        c_.keptControlLines.push_back({control, text});
        continue;
      }
      std::vector<std::string> fields;
      for (size_t from = 8;;) {
        size_t semicolon = text.find(';', from);
        fields.push_back(text.substr(from, semicolon == std::string::npos ? std::string::npos
                                                                           : semicolon - from));
        if (semicolon == std::string::npos) break;
        from = semicolon + 1;
      }
      if (fields.size() < 5) {
        logMessage("[error] wrong format %d after control:", static_cast<int>(fields.size()));
        logMessage("[error] %s", text.c_str());
        c_.keptControlLines.push_back({control, text});
        continue;
      }
      const int first = Config::kFirstVariableId + 5 * control;
      for (int f = 0; f < 5; ++f) c_.setvar(first + f, "");
      c_.controlExtras[control].clear();
      static const struct {
        const char* prefix;
        int field;
      } kFields[] = {{"type=", 0}, {"parms=", 1}, {"views=", 2}, {"script=", 3}, {"title=", 4}};
      for (const std::string& field : fields) {
        bool taken = false;
        for (const auto& known : kFields) {
          if (!strBegins(field.c_str(), known.prefix)) continue;
          taken = true;
          std::string raw = field.substr(std::strlen(known.prefix), kControlValueLimit * 4);
          unescapeConfigValue(raw.c_str(), value.data(), static_cast<int>(value.size()));
          value[kControlValueLimit] = 0;
          c_.setvar(first + known.field, known.field == 0 ? controlTypeNumber(value.data())
                                                          : value.data());
        }
        if (!taken && !field.empty()) c_.controlExtras[control] += ";" + field;
      }
      if (std::strcmp(c_.getvar(first), "3") == 0 && std::strstr(c_.getvar(first + 4), "num"))
        noteKeypad(c_, "hotkey", c_.getvar(first + 4));
      ++control;
    }
    c_.sectionsRead |= Config::kSectionControls;
    *next = lineAfter(close);
    return kGoOn;
  }

  int scriptsSection(char* p, char** next) {
    char* close = std::strstr(p, "</KNScripts>");
    if (!close) return missingClose("</KNScripts>", p);
    char* s = lineAfter(p);
    for (int script = 0; s < close; ++script) {
      if (!strBegins(s, "script id=")) {
        logError(0, "wrong syntax in <KNScripts> in config:");
        logMessage("[blue] %.50s", s);
        return kFail;
      }
      if (script >= Config::kScripts) {
        logError(0, "too many scripts in <KNScripts> of config");
        return kFail;
      }
      const char* idStart = s + std::strlen("script id=");
      const char* idEnd = idStart;
      while (idEnd < close && *idEnd != ';' && !isLineEndChar(*idEnd)) ++idEnd;
      std::string id(idStart, static_cast<size_t>(idEnd - idStart));
      std::string count = "0";
      if (strBegins(idEnd, ";cnt=")) {
        const char* digits = idEnd + 5;
        const char* d = digits;
        while (*d >= '0' && *d <= '9') ++d;
        if (d > digits) count.assign(digits, static_cast<size_t>(d - digits));
      }
      char* bodyStart = lineAfter(s);
      if (bodyStart > close) bodyStart = close;
      char* bodyEnd = bodyStart;
      while (bodyEnd < close && !strBegins(bodyEnd, "script")) bodyEnd = lineAfter(bodyEnd);
      if (bodyEnd > close) bodyEnd = close;
      size_t length = static_cast<size_t>(bodyEnd - bodyStart);
      // the line end before the next header or the section end
      if (length > 0 && bodyStart[length - 1] == '\n') --length;
      if (length > 0 && bodyStart[length - 1] == '\r') --length;
      std::string body(bodyStart, length);
      stripCommonIndent(body.data());
      body.resize(std::strlen(body.c_str()));
      const int first = kFirstScriptId + 3 * script;
      c_.setvar(first, id.c_str());
      c_.setvar(first + 1, body.c_str());
      c_.setvar(first + 2, count.c_str());
      int32_t n = static_cast<int32_t>(std::atol(count.c_str()));
      if (n > c_.largestScriptCount) c_.largestScriptCount = n;
      s = bodyEnd;
    }
    c_.sectionsRead |= Config::kSectionScripts;
    *next = lineAfter(close);
    return kGoOn;
  }

  // A remark block from the line (already cut at its end); next holds the following line.
  int remarkBlock(char* line, char** next) {
    char* close = std::strstr(line + 2, "*/");
    if (close) {
      if (close[2]) {
        logError(0, "text not allowed after */ within config line:");
        logMessage("[blue] %.50s", line);
        return kFail;
      }
      return kGoOn;
    }
    char* following = *next;
    close = following < end_ ? std::strstr(following, "*/") : nullptr;
    if (!close) {
      logError(0, "missing block comment close in config after:");
      logMessage("[blue] %.50s", line);
      logMessage("[error] ... need a line containing just */");
      return kFail;
    }
    const char* rest = close + 2;
    while (isBlankTab(*rest) || *rest == '\r') ++rest;
    if (*rest && *rest != '\n') {
      logError(0, "text not allowed after */ in config:");
      logMessage("[blue] %.50s", close);
      logMessage("[note] within: %.50s", line);
      return kFail;
    }
    *next = lineAfter(close);
    return kGoOn;
  }

  int otherLine(char* p, char** next) {
    char* lf = std::strchr(p, '\n');
    *next = lf ? lf + 1 : end_;
    int64_t lineNumber = c_.lineNumberAt(p);
    if (lf) *lf = 0;
    for (char* q = p; *q; ++q)
      if (*q == '\r') {
        *q = 0;
        break;
      }
    trimRightBlanks(p);
    if (!p[0] || strBegins(p, "//")) return kGoOn;
    if (isBlankTab(p[0])) {
      if (lineNumber > 0)
        logError(0, "blank at line start in config line %ld:", static_cast<long>(lineNumber));
      else
        logError(0, "blank at line start in config file line:");
      logMessage("![note] \"%s\"", p);
      logMessage("![note] please remove all superfluous whitespace.");
      stopped_ = true;
      return kStop;
    }
    if (strBegins(p, "/*")) return remarkBlock(p, next);

    char* key = p;
    char* value = key;
    while (*value && !isBlankTab(*value)) ++value;
    if (*value) {
      *value++ = 0;
      while (isBlankTab(*value)) ++value;
    }
    if (value[0] == '=' && std::strcmp(key, "separatorline") != 0) {
      logError(0, "config file entry \"%s\" : do not use '=' to set a value.", key);
      return kGoOn;
    }
    if (std::strlen(value) > 1) cutTrailingRemark(value);
    if (c_.configVersion == 0) {
      if (std::strcmp(key, "config-version") != 0) {
        logError(0, "within config file %s :", c_.configPath);
        logError(0, "config-version must be first entry.");
        return kFail;
      }
      c_.configVersion = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
      return kGoOn;
    }
    if (c_.applyOption(key, value) != 0)
      logMessage("![note] ... near config file line %ld", static_cast<long>(lineNumber));
    return kGoOn;
  }

  Config& c_;
  char* text_;
  char* end_;
  bool stopped_ = false;
};
}  // namespace

void Config::setConfigPath(const char* path) {
  copyString(configPath, path ? path : "", sizeof configPath);
}

const char* Config::locateFile(bool force, int* exists) {
  if (exists) *exists = 0;
  if (!force && configPath[0]) {
    if (exists) *exists = fileExists(configPath, false) ? 1 : 0;
    return configPath;
  }
  const char* exe = ownExePath();
  std::string exeFolder = folderOf(exe);
  auto found = [&](const char* path, const char* trace) {
    setConfigPath(path);
    if (exists) *exists = 1;
    if (engine.traceMode && trace) logMessage("%s", trace);
    return configPath;
  };

  if (startSwitches.portableMode && exe && exeFolder.size() < kPortableFolderLimit) {
    std::string dataFolder = exeFolder + "\\Data";
    bool usable = true;
    if (!isDir(dataFolder.c_str())) {
      if (!CreateDirectoryA(dataFolder.c_str(), nullptr)) {
        logError(0, "cannot create Data dir for portable executable:");
        logError(0, "%s", dataFolder.c_str());
        usable = false;
      } else {
        logMessage("[note] created config data dir:");
        logMessage("[note] %s", dataFolder.c_str());
      }
    }
    if (usable) {
      std::string path = dataFolder + "\\" + kFileName;
      setConfigPath(path.c_str());
      bool there = fileExists(configPath, false);
      if (exists) *exists = there ? 1 : 0;
      if (engine.traceMode) logMessage(there ? "using config: %s" : "suggest config: %s", configPath);
      return configPath;
    }
  }

  char programFiles[MAX_PATH + 1] = {};
  programFilesDir(programFiles, sizeof programFiles);
  if (!programFiles[0]) copyString(programFiles, "\\Program Files", sizeof programFiles);
  auto underProgramFiles = [&](const char* path) { return findNocase(path, programFiles) != nullptr; };

  std::string exeCandidate;
  if (!linuxMode) {
    const char* hit = findInPath(kFileName, false);
    if (hit && !underProgramFiles(hit)) return found(hit, "config: using folder from PATH");
    if (engine.traceMode) logMessage("no config: in PATH folders");
    if (exe) {
      std::string candidate = exeFolder + "\\" + kFileName;
      if (!underProgramFiles(candidate.c_str())) {
        if (fileExists(candidate.c_str(), false))
          return found(candidate.c_str(), "config: using exe parallel path");
        if (engine.traceMode) logMessage("no config: %s", candidate.c_str());
        exeCandidate = candidate;
      }
    }
  }

  std::string documentsCandidate;
  char documents[MAX_PATH + 1] = {};
  if (specialFolder(kPersonalFolder, documents, sizeof documents) != 0 ||
      !documents[0]) {
    logError(0, "get own docs failed (1)");
  } else if (std::strlen(documents) + 40 >= sizeof configPath) {
    logError(0, "get own docs failed (2)");
  } else {
    std::string inKavrin = std::string(documents) + "\\Kavrin\\" + kFileName;
    if (fileExists(inKavrin.c_str(), false))
      return found(inKavrin.c_str(), "config: using mydocs\\Kavrin");
    std::string direct = std::string(documents) + "\\" + kFileName;
    if (fileExists(direct.c_str(), false)) return found(direct.c_str(), "config: using mydocs");
    documentsCandidate = inKavrin;
  }

  const char* suggestion = kFileName;
  if (!exeCandidate.empty() && !linuxMode && !force)
    suggestion = exeCandidate.c_str();
  else if (!documentsCandidate.empty())
    suggestion = documentsCandidate.c_str();
  setConfigPath(suggestion);
  if (engine.traceMode) logMessage("suggest: %s", configPath);
  return configPath;
}

int Config::applyLinuxDefault(char* text) {
  if (!linuxMode) return 0;
  char* line = text ? std::strstr(text, "\nlinux default") : nullptr;
  if (!line) {
    logError(0, "missing field in default config\n");
    return 9;
  }
  std::memcpy(line + std::strlen("\nlinux "), "on     ", 7);
  return 0;
}

int Config::splitControlFields(const char* text) {
  constexpr int kFields = 10, kFieldChars = 89;
  std::memset(controlFields, 0, sizeof controlFields);
  controlFieldCount = 0;
  const char* p = text ? text : "";
  while (controlFieldCount < kFields) {
    const char* end = std::strchr(p, ';');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length > kFieldChars) length = kFieldChars;
    std::memcpy(controlFields[controlFieldCount], p, length);
    ++controlFieldCount;
    if (!end) break;
    p = end + 1;
  }
  return controlFieldCount;
}

int Config::load(bool useDefaults) {
  // The file is read before anything is replaced: a file that cannot be read leaves the
  // configuration as it was.
  int exists = 0;
  const char* path = locateFile(false, &exists);
  int64_t size = 0;
  char* text = exists ? loadFileData(path, &size) : nullptr;
  uint64_t stamp = 0;
  bool builtIn = false;
  if (text) {
    stamp = static_cast<uint64_t>(getFileTime(path));
  } else {
    if (!useDefaults) {
      logMessage("no config file found under:");
      logMessage("%s", path);
      return 1;
    }
    if (engine.traceMode) logMessage("no config file, using defaults.");
    text = dupBytes(defaultConfigText(), static_cast<int>(std::strlen(defaultConfigText())));
    if (!text) {
      reportOutOfMemory(2103, static_cast<int32_t>(std::strlen(defaultConfigText())), 0);
      return 9;
    }
    size = static_cast<int64_t>(std::strlen(text));
    applyLinuxDefault(text);
    builtIn = true;
  }

  if (startsUtf16(text, size)) {
    // read as 8-bit text it would be refused at its first line, and a save would then write
    // the file back cut at its first zero byte
    std::free(text);
    logError(0, "config file is UTF-16 text, not read (save it as ANSI or UTF-8):");
    logMessage("%s", path);
    if (!onStatements || !variables) (void)replaceLists();
    return 1;
  }
  normaliseLineEnds(text, size);
  if (replaceLists() != 0) {
    std::free(text);
    return 9;
  }
  backgroundPicture = nullptr;
  keypadInUse = 0;
  takeOverNoted = 0;
  clearTouched();
  fileStamp = stamp;

  if (std::strstr(text, "\r\r")) {
    logMessage("[note] warn: config file contains CRCR combination");
    logMessage("[note] ... will be repaired on next save.");
  }
  joinedTagCount = 0;
  for (const char* tag : {"<KNContext>", "<KNControls>", "<KNScripts>"})
    dropEmptyLineBeforeTag(*this, text, tag);

  char* untouched = dupBytes(text, static_cast<int>(size));
  KeyMap* ids = new (std::nothrow) KeyMap;
  KeyMap* ends = new (std::nothrow) KeyMap;
  if (!untouched || !ids || !ends) {
    std::free(text);
    std::free(untouched);
    delete ids;
    delete ends;
    logError(0, "out of memory while loading config");
    return 9;
  }
  std::free(workingText);
  std::free(untouchedText);
  delete lineToId;
  delete lineEnds;
  workingText = text;
  untouchedText = untouched;
  untouchedTextLength = size;
  // The reader stops at the first NUL byte; the writer copies the whole text.
  workingTextLength = static_cast<int64_t>(std::strlen(workingText));
  lineToId = ids;
  lineEnds = ends;
  if (languages) languages->freeAll();
  sectionsRead = 0;
  readStopLine = 0;
  largestScriptCount = 0;
  for (std::string& extra : controlExtras) extra.clear();
  keptControlLines.clear();

  if (builtIn) {
    logMessage("using built-in default config, no file at:");
    logMessage("%s", path);
  } else {
    logMessage("using config file:");
    logMessage("%s", path);
  }
  KNConfig::resetToDefaults();

  int64_t line = 1;
  for (int64_t i = 0; i < workingTextLength; ++i) {
    if (workingText[i] != '\n') continue;
    if (lineEnds->putNum(i, reinterpret_cast<void*>(static_cast<intptr_t>(line++))) != 0) {
      logError(0, "out of memory while loading config");
      return 9;
    }
  }
  if (lineEnds->putNum(workingTextLength, reinterpret_cast<void*>(static_cast<intptr_t>(line))) != 0) {
    logError(0, "out of memory while loading config");
    return 9;
  }

  configVersion = 0;
  ConfigReader reader(*this);
  int read = reader.run();
  // what the items and the sections hold now is what the file gives: only later changes count
  sectionsChanged = 0;
  for (int id = 1; id <= 999; ++id) loadedValues[id] = valueDigest(id);
  if (read != 0) return 1;

  if (languages && languages->count() > 0)
    logMessage("%ld languages loaded.", static_cast<long>(languages->count()));
  // The block-context patterns stay texts in their items; the program compiles them into the
  // search's matchers once the configuration is read (compileContextPatterns).
  markDuplicateControls();
  copyString(configName, "default", sizeof configName);
  optionsActive = 1;
  return 0;
}
