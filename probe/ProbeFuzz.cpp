// probe/ProbeFuzz.cpp - kvprobe fuzz: a mutation loop over the program's own parsers, in process.
// Each target owns a few seed inputs; every round mutates one (byte flips, truncation,
// duplication, splicing, extreme length fields, tokens of the target's syntax), runs the real
// parser and checks the target's invariants. The first input that breaks one is printed as hex
// with the seed and round that made it, and the command exits non-zero.
#include <windows.h>

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeCommand.h"
#include "ProbeLoad.h"
#include "base/CaseMap.h"
#include "base/CodePageMap.h"
#include "base/EngineGlobals.h"
#include "base/EngineNotifications.h"
#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "base/RelativePaths.h"
#include "base/SizeValue.h"
#include "base/SlashPatterns.h"
#include "base/Status.h"
#include "base/TimeTexts.h"
#include "base/ToolOptions.h"
#include "base/WildcardMatch.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "config/LanguageTable.h"
#include "config/ServiceSettings.h"
#include "config/StartMode.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "fileset/MaskMatch.h"
#include "fileset/WalkState.h"
#include "textstore/CodePage.h"
#include "textstore/FillWorkers.h"
#include "textstore/LoadHooks.h"
#include "textstore/StartupLoad.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "textstore/Utf8Decoder.h"
#include "vfs/Coi.h"
#include "vfs/CoiData.h"
#include "vfs/CoiTable.h"
#include "vfs/OfficeText.h"
#include "vfs/ZipReader.h"

namespace {

// splitmix64: small, fast and the same on every machine, so a seed names its inputs.
class Rng {
public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; 0 when n is 0.
  size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }

private:
  uint64_t state_;
};

struct FuzzOptions {
  bool strict = false;  // also the invariants of faults known and not yet mended
};

// An empty text when the input kept every invariant, else what broke.
using FuzzRun = std::string (*)(const std::string& input, const FuzzOptions& options);

struct FuzzTarget {
  const char* name;
  const char* what;                   // one line for the list
  size_t maxSize;                     // mutations never grow an input past this
  std::vector<std::string> seeds;     // the inputs the mutations start from
  std::vector<std::string> tokens;    // pieces of the target's syntax spliced in
  FuzzRun run;
  bool binary = false;                // length fields are binary words, not digits
};

std::string fault(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fault(const char* format, ...) {
  char text[600];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// ---- the case folder: every file a target writes lies in it, nothing else may change ----

struct FuzzFolders {
  std::string caseFolder;    // absolute, made by the fuzz command, the current folder while it runs
  std::string sandboxFolder; // the case folder's parent, made for it: a name that climbs out lands here
  // The folder the run started in; its own output must go elsewhere, or the run sees that file change.
  std::string outerFolder;
} fuzzFolders;

// Names, sizes and write times of a folder's entries, one text.
std::string folderListing(const std::string& folder, const std::string& own) {
  std::string listing;
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return listing;
  do {
    // The folder holding the case folder changes on every write inside it.
    if (!std::strcmp(entry.cFileName, ".") || !std::strcmp(entry.cFileName, "..") || own == entry.cFileName) continue;
    char row[400];
    std::snprintf(row, sizeof row, "%s|%lu|%lu|%lu|%lu\n", entry.cFileName, entry.nFileSizeLow,
                  entry.nFileSizeHigh, entry.ftLastWriteTime.dwLowDateTime,
                  entry.ftLastWriteTime.dwHighDateTime);
    listing += row;
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  return listing;
}

// The first row of the listing now that differs from the one before, as "name|size|...".
std::string firstChange(const std::string& before, const std::string& now) {
  size_t i = 0;
  while (i < before.size() && i < now.size() && before[i] == now[i]) ++i;
  size_t start = now.rfind('\n', i == 0 ? 0 : i - 1);
  start = start == std::string::npos || i == 0 ? 0 : start + 1;
  const std::string& text = i < now.size() ? now : before;
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The sandbox and the folder the run started in, less the folders the case folder lies in.
std::string watchedListing() {
  return folderListing(fuzzFolders.outerFolder, fuzzFolders.sandboxFolder.substr(fuzzFolders.outerFolder.size() + 1)) + "--\n" +
         folderListing(fuzzFolders.sandboxFolder, "case");
}

std::string caseFile(const char* name) { return fuzzFolders.caseFolder + "\\" + name; }

bool writeCaseFile(const char* name, const std::string& bytes) {
  FILE* file = std::fopen(caseFile(name).c_str(), "wb");
  if (!file) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return std::fclose(file) == 0;
}

std::string readCaseFile(const char* name) {
  std::string bytes;
  FILE* file = std::fopen(caseFile(name).c_str(), "rb");
  if (!file) return bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

// Removes everything inside the folder, subfolders included; the folder stays.
void clearFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!std::strcmp(entry.cFileName, ".") || !std::strcmp(entry.cFileName, "..")) continue;
    std::string path = folder + "\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      clearFolder(path);
      ::RemoveDirectoryA(path.c_str());
    } else {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(path.c_str());
    }
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
}

// ---- engine set-up shared by the configuration targets ----

int quietMessages(int, const char*) { return 0; }
int answerNo(const char*, const char*, unsigned) { return IDNO; }
int noSpecialFolder(int, char* path, int size) {
  if (path && size > 0) path[0] = 0;
  return 11;
}

bool resetConfiguration() {
  resetServiceSettings();
  resetEngineNotifications();
  engineNotifications.messageBox = answerNo;
  platformSeams.specialFolder = noSpecialFolder;
  engine.MessageCallback = quietMessages;
  return KNConfig::init() == 0 && KNConfig::resetToDefaults() == 0 && config.replaceLists() == 0;
}

bool isStatus(int rc) {
  return rc == status::kOk || rc == status::kNothing || rc == status::kSoft ||
         rc == status::kFailed || rc >= status::kSpecific;
}

// Lines split at CR, LF, CR LF and LF CR, trailing blanks and TABs dropped, empty ones left out.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      flush();
      if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
    } else if (c == 0) {
      break;  // the reader's text ends at a NUL
    } else {
      line += c;
    }
  }
  flush();
  return lines;
}

// ---- targets ----

// MASK LF TEXT: a folder or file mask against a name wrapped in backslashes.
std::string runMask(const std::string& input, const FuzzOptions&) {
  size_t cut = input.find('\n');
  std::string mask = input.substr(0, cut);
  std::string text = "\\" + (cut == std::string::npos ? std::string() : input.substr(cut + 1)) + "\\";
  int result = matchMask(text.c_str(), mask.c_str());
  if (result != 0 && result != 1) return fault("matchMask returned %d", result);
  return {};
}

// FLAGS PATTERN LF TEXT: the wildcard matcher; a hit lies inside the text.
std::string runWildcard(const std::string& input, const FuzzOptions&) {
  if (input.empty()) return {};
  int flags = input[0] & (matchflag::kCaseSensitive | matchflag::kAtStart | matchflag::kAtEnd);
  size_t cut = input.find('\n', 1);
  std::string pattern = input.substr(1, cut == std::string::npos ? std::string::npos : cut - 1);
  std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  int offset = -7, length = -7;
  bool hit = matchstr(text.c_str(), pattern.c_str(), flags, &offset, &length);
  if (!hit) return {};
  int size = static_cast<int>(std::strlen(text.c_str()));
  if (offset < -1 || offset > size) return fault("hit offset %d outside a text of %d", offset, size);
  if (offset >= 0 && (length < 0 || offset + length > size))
    return fault("hit %d+%d outside a text of %d", offset, length, size);
  // A leading "*" takes the characters before the hit, so only a pattern without one starts at 0.
  if ((flags & matchflag::kAtStart) && offset > 0 && pattern[0] != '*')
    return fault("anchored hit starts at %d", offset);
  return {};
}

// The slash decoder, strict and lenient: the output never grows, errors are 9.
std::string runSlash(const std::string& input, const FuzzOptions&) {
  for (int strict = 0; strict < 2; ++strict) {
    std::string buffer = input;
    buffer.push_back('\0');
    int length = static_cast<int>(input.size());
    unsigned char* bits = nullptr;
    int rc = decodeSlashPatterns(&buffer[0], &length, strict != 0, false, &bits);
    std::free(bits);
    if (rc != 0 && rc != status::kFailed) return fault("decodeSlashPatterns (strict %d) returned %d", strict, rc);
    if (rc == 0 && (length < 0 || length > static_cast<int>(input.size())))
      return fault("decoded length %d from %d bytes (strict %d)", length, static_cast<int>(input.size()), strict);
    char target[300];
    int n = decodeSlashPatternsTo(input.c_str(), static_cast<int>(std::strlen(input.c_str())), target,
                                  sizeof target, strict ? 2 : 0);
    if (n < -1 || n >= static_cast<int>(sizeof target)) return fault("decodeSlashPatternsTo gave %d", n);
  }
  return {};
}

// A snap stream, line by line into the store as single-text mode reads it; the store's own
// check, and every line readable.
std::string runSnap(const std::string& input, const FuzzOptions&) {
  engine.MessageCallback = quietMessages;
  clearMessageLog();
  textStore.clear();
  textStore.loadBegin();
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > TextStore::kSnapLineChars) line.resize(TextStore::kSnapLineChars);
    if (textStore.addSnapLine(line.c_str(), true, static_cast<int64_t>(line.size())) != 0) break;
    start = end + 1;
  }
  int rc = textStore.finishLoad();
  if (!isStatus(rc)) return fault("finishLoad returned %d", rc);
  if (int broken = textStore.check()) return fault("TextStore::check broke rule %d", broken);
  int32_t lines = textStore.lineCount();
  if (lines < 0) return fault("lineCount %ld", static_cast<long>(lines));
  for (int32_t i = 0; i <= lines; ++i)
    if (!textStore.lineText(i)) return fault("line %ld has no text", static_cast<long>(i));
  return {};
}

// A folder text parsed into the file set.
std::string runFolder(const std::string& input, const FuzzOptions&) {
  engine.MessageCallback = quietMessages;
  resetWalkInput();
  std::string text(input.c_str());  // the parser takes a terminated text
  int rc = processFlatDirParms(nullptr, text.c_str(), 1);
  if (rc != 0 && rc != status::kFailed) return fault("processFlatDirParms returned %d", rc);
  return {};
}

// A configuration file loaded, then saved; with --strict the save must keep every line read.
std::string runConfig(const std::string& input, const FuzzOptions& options) {
  if (!resetConfiguration()) return "configuration set-up failed";
  if (!writeCaseFile("in.txt", input)) return "cannot write the case file";
  ::DeleteFileA(caseFile("out.txt").c_str());
  config.setConfigPath(caseFile("in.txt").c_str());
  int rc = config.load(true);
  if (!isStatus(rc)) return fault("load returned %d", rc);
  if (rc != 0) return {};
  config.clearTouched();
  config.setConfigPath(caseFile("out.txt").c_str());
  rc = config.save();
  if (!isStatus(rc)) return fault("save returned %d", rc);
  if (rc != 0 || !options.strict) return {};
  // The round trip: every line read comes back, in its order.
  std::vector<std::string> before = textLines(input), after = textLines(readCaseFile("out.txt"));
  size_t found = 0;
  for (const std::string& line : after)
    if (found < before.size() && line == before[found]) ++found;
  if (found < before.size())
    return fault("save dropped line %d of %d: %.80s", static_cast<int>(found + 1), static_cast<int>(before.size()),
                 before[found].c_str());
  return {};
}

// The command line after the executable's name: the cursor stays inside the text.
std::string runCommandLine(const std::string& input, const FuzzOptions&) {
  if (!resetConfiguration()) return "configuration set-up failed";
  std::string exe = caseFile("kavrin.exe");
  setOwnExePath(exe.c_str());
  detectStartModeFor(exe.c_str());
  std::string line(input.c_str());
  const char* cursor = line.c_str();
  int rc = config.parseCommandLine(&cursor);
  if (!isStatus(rc)) return fault("parseCommandLine returned %d", rc);
  if (!cursor || cursor < line.c_str() || cursor > line.c_str() + line.size())
    return fault("the cursor left the command line");
  return {};
}

// Language blocks of a configuration file: every language answers for its texts and finds
// keywords no longer than the text.
std::string runLanguage(const std::string& input, const FuzzOptions&) {
  if (!resetConfiguration()) return "configuration set-up failed";
  if (!writeCaseFile("lang.txt", input)) return "cannot write the case file";
  config.setConfigPath(caseFile("lang.txt").c_str());
  int rc = config.load(false);
  if (!isStatus(rc)) return fault("load returned %d", rc);
  LanguageTable* table = config.languages;
  if (!table) return {};
  static const char* const kNames[] = {"a.lua", "a.c", "a.cpp", "a.txt", "a.", "a", "a.LUA"};
  static const char* const kTexts[] = {"do", "double x", "if(", "", "&", "<x>", "for_each", "zzzz"};
  for (const char* name : kNames) {
    int32_t remembered = -1;
    const Language* language = table->forText(name, &remembered);
    if (remembered < -1 || remembered >= table->count())
      return fault("remembered index %ld of %d languages", static_cast<long>(remembered), table->count());
    if (!language) continue;
    for (const char* text : kTexts) {
      char letter = 0;
      int length = language->keywordClass(text, &letter);
      if (length < 0 || length > static_cast<int>(std::strlen(text)))
        return fault("keyword of %d characters in \"%s\"", length, text);
    }
  }
  for (int i = 0; i < table->count(); ++i) {
    const Language* language = table->at(i);
    for (int k = 0; language && k < language->keywordCount(); ++k) {
      int32_t groups = 0;
      const char* word = language->keywordAt(k, &groups);
      if (!word) return fault("language %d has no keyword %d", i, k);
    }
  }
  return {};
}

// A zip listed, then each entry read to its end; names that climb out never come through.
std::string runZip(const std::string& input, const FuzzOptions&) {
  engine.MessageCallback = quietMessages;
  setArchiveLevel(1);
  if (!writeCaseFile("case.zip", input)) return "cannot write the case file";
  std::string path = caseFile("case.zip");
  Coi zip(path.c_str());
  zipReader.current = &zip;
  int rc = readZipFile(zip.name(), nullptr, 0, nullptr);
  zipReader.current = nullptr;
  if (!isStatus(rc)) return fault("readZipFile returned %d", rc);
  if (rc != 0) return {};
  CoiTable* list = zip.data() ? zip.data()->listTable() : nullptr;
  std::vector<std::string> names;
  for (int i = 0; list && i < list->numberOfEntries(); ++i) {
    Coi* entry = list->getEntry(i, 1);
    if (!entry) return fault("entry %d of %d missing", i, list->numberOfEntries());
    names.push_back(entry->name());
  }
  char line[4096];
  // A zip with a document part is read as an office document too: its text part through the
  // container, as the viewer opens it.
  if (input.find("word/document.xml") != std::string::npos && writeCaseFile("case.docx", input)) {
    Coi part((caseFile("case.docx") + "\\word\\document.xml").c_str());
    part.isBinary();
    if (part.open("rb") == 0) {
      int64_t total = 0;
      int n;
      while ((n = part.readLine(line, sizeof line)) > 0) {
        if (n > static_cast<int>(sizeof line)) return fault("document readLine gave %d bytes", n);
        total += n;
        if (total > (64 << 20)) return "the document part reads past 64 MiB";
      }
      part.close();
    }
  }
  for (const std::string& name : names) {
    if (name.compare(0, path.size(), path) != 0) return fault("entry outside the zip: %.200s", name.c_str());
    std::string inside = name.substr(path.size());
    while (!inside.empty() && inside[0] == '\\') inside.erase(0, 1);
    if (isUnsafeRelPath(inside.c_str(), true)) return fault("unsafe entry name listed: %.200s", inside.c_str());
    Coi entry(name.c_str());
    if (entry.open("rb") != 0) continue;
    int64_t total = 0;
    int n;
    while ((n = entry.readLine(line, sizeof line)) > 0) {
      if (n > static_cast<int>(sizeof line)) return fault("readLine gave %d bytes", n);
      total += n;
      if (total > (64 << 20)) return fault("entry %.200s reads past 64 MiB", name.c_str());
    }
    entry.close();
  }
  return {};
}

// Office XML converted to text: the length given is the text's, the text is terminated.
std::string runOffice(const std::string& input, const FuzzOptions&) {
  engine.MessageCallback = quietMessages;
  // The first byte picks the part: a document, a sheet with shared strings, or a sheet alone.
  std::string xml = input.empty() ? std::string() : input.substr(1);
  int kind = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 3;
  std::string shared = "<sst count=\"2\" uniqueCount=\"2\"><si><t>Name</t></si><si><r><t>Sum</t></r></si></sst>";
  static const char* const kParts[] = {"doc.docx\\word\\document.xml", "book.xlsx\\xl\\worksheets\\sheet1.xml",
                                       "book.xlsx\\xl\\worksheets\\sheet1.xml"};
  int64_t length = -1;
  char* text = officeXmlToText(xml.c_str(), static_cast<int64_t>(xml.size()), &length,
                               kind == 1 ? &shared[0] : nullptr, kParts[kind], nullptr);
  if (!text) return {};
  std::string problem;
  if (length < 0) problem = fault("text length %" PRId64, length);
  else if (text[length] != 0) problem = fault("text of %" PRId64 " bytes not terminated there", length);
  else if (static_cast<int64_t>(std::strlen(text)) > length) problem = "text longer than its length";
  std::free(text);
  return problem;
}

// UTF-8 decoding of the loaders (to 1252 and 437) and of the filter texts: nothing grows, ASCII
// comes through in order.
std::string asciiOf(const char* bytes, size_t size) {
  std::string ascii;
  for (size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(bytes[i]) < 0x80) ascii += bytes[i];
  return ascii;
}

std::string runUtf8(const std::string& input, const FuzzOptions&) {
  static const int kPages[] = {1252, 437};
  for (int page : kPages) {
    utfdec.init(page, static_cast<int>(GetACP()));
    std::string out(input.size() + 16, '\0');
    TextBlock block;
    int64_t n = block.decodeUtf8(input.data(), static_cast<int64_t>(input.size()), out.data(),
                                 out.data() + out.size(), true);
    if (n < 0 || n > static_cast<int64_t>(input.size()))
      return fault("page %d: %" PRId64 " bytes out of %d", page, n, static_cast<int>(input.size()));
    if (asciiOf(out.data(), static_cast<size_t>(n)) != asciiOf(input.data(), input.size()))
      return fault("page %d: the ASCII bytes changed", page);
  }
  utfdec.init(static_cast<int>(GetACP()), static_cast<int>(GetACP()));
  std::string target(input.size() + 12, '\0');
  utf8ToAnsi(&target[0], static_cast<int>(target.size()), input.c_str());
  if (std::memchr(target.data(), 0, target.size()) == nullptr) return "utf8ToAnsi left its text unterminated";
  if (std::strlen(target.c_str()) > std::strlen(input.c_str())) return "utf8ToAnsi output grew";
  return {};
}

// What parseSizeValue must give: "0x" and hex digits, or a decimal number with an optional sign
// and one optional unit ("+5k", "-0"); -1 for a negative size and every other text.
int64_t expectedSize(const std::string& text) {
  if (text.size() > 2 && text[0] == '0' && text[1] == 'x') {
    uint64_t value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0 || value >> 59) return -1;
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value > INT64_MAX ? -1 : static_cast<int64_t>(value);
  }
  size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  size_t digits = first;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == first || text.size() > digits + 1) return -1;
  uint64_t factor = 1;
  if (text.size() == digits + 1) {
    switch (text.back()) {
      case 'k': factor = 1000; break;
      case 'K': factor = 1024; break;
      case 'm': factor = 1000000; break;
      case 'M': factor = 1048576; break;
      case 'g': factor = 1000000000; break;
      case 'G': factor = 1073741824; break;
      case 'b': factor = 1; break;
      default: return -1;
    }
  }
  uint64_t value = 0;
  for (size_t i = first; i < digits; ++i) {
    if (value > (UINT64_MAX - 9) / 10) return -1;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (text[0] == '-' && value != 0) return -1;
  if (value > static_cast<uint64_t>(INT64_MAX) / factor) return -1;
  return static_cast<int64_t>(value * factor);
}

// Size texts: a well-formed one reads as its value; with --strict anything else is refused.
std::string runSize(const std::string& input, const FuzzOptions& options) {
  engine.MessageCallback = quietMessages;
  std::string text(input.c_str());
  for (int lenient = 0; lenient < 2; ++lenient) {
    int64_t size = parseSizeValue(text.c_str(), lenient ? nullptr : "-minsize=", lenient != 0);
    if (size < -1) return fault("size %" PRId64 " (lenient %d)", size, lenient);
    int64_t expected = expectedSize(text);
    if (expected >= 0 && size != expected)
      return fault("\"%.60s\" read as %" PRId64 ", not %" PRId64 " (lenient %d)", text.c_str(), size, expected, lenient);
    if (options.strict && !lenient && expected < 0 && size >= 0)
      return fault("\"%.60s\" accepted as %" PRId64, text.c_str(), size);
  }
  return {};
}

// The calendar text of a time looks like one: year, month 01-12, day 01-31. A time outside the
// four-digit years (UTC) shows the nearest time the text can hold.
bool plausibleTimeText(int64_t time, const char* text) {
  constexpr int64_t kFirstDateTime = -62135596800LL;  // 0001-01-01 00:00:00
  constexpr int64_t kLastDateTime = 253402300799LL;   // 9999-12-31 23:59:59
  if (time < kFirstDateTime) return std::strcmp(text, "0001-01-01 00:00:00") == 0;
  if (time > kLastDateTime) return std::strcmp(text, "9999-12-31 23:59:59") == 0;
  int year, month, day, hour, minute, second;
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return true;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 && minute >= 0 &&
         minute < 60 && second >= 0 && second < 61;
}

// Date texts and times: parsed texts print back to the same time; printed times stay within
// their buffer, with --strict also a plausible calendar.
std::string runDate(const std::string& input, const FuzzOptions& options) {
  engine.MessageCallback = quietMessages;
  std::string text(input.c_str());
  int64_t relative = 0;
  (void)parseRelativeTime(text.c_str(), &relative);
  for (int utc = 0; utc < 2; ++utc) {
    int64_t time = -99;
    if (parseDateTime(text.c_str(), &time, true, utc != 0) != 0) continue;
    if (time >= 0 && time < 4102444800LL) {  // up to 2100: a text the engine prints
      std::string shown = timeAsText(time, 0, utc != 0);
      int64_t again = -99;
      if (parseDateTime(shown.c_str(), &again, true, utc != 0) != 0 || again != time)
        return fault("\"%.60s\" read as %" PRId64 ", printed \"%s\", read back as %" PRId64 " (utc %d)",
                     text.c_str(), time, shown.c_str(), again, utc);
    }
  }
  int64_t seconds = std::strtoll(text.c_str(), nullptr, 0);
  for (int flags : {0, timetext::kCompact, timetext::kCompact | timetext::kCompactSplit, timetext::kTab}) {
    const char* shown = timeAsText(seconds, flags, true);
    if (!shown || std::strlen(shown) > 189) return fault("timeAsText(%" PRId64 ", %d) too long", seconds, flags);
    if (options.strict && flags == 0 && !plausibleTimeText(seconds, shown))
      return fault("timeAsText(%" PRId64 ") printed \"%s\"", seconds, shown);
  }
  return {};
}

// ---- seeds ----

uint32_t crc32Of(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A zip of stored entries, written field by field.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  const uint32_t dosTime = (10u << 11) | (20u << 5) | 15u, dosDate = ((2024u - 1980u) << 9) | (1u << 5) | 15u;
  for (const auto& [name, data] : entries) {
    uint32_t offset = static_cast<uint32_t>(out.size()), crc = crc32Of(data);
    put32(out, 0x04034b50);
    put16(out, 10); put16(out, 0); put16(out, 0); put16(out, dosTime); put16(out, dosDate);
    put32(out, crc); put32(out, static_cast<uint32_t>(data.size())); put32(out, static_cast<uint32_t>(data.size()));
    put16(out, static_cast<uint32_t>(name.size())); put16(out, 0);
    out += name + data;
    put32(directory, 0x02014b50);
    put16(directory, 20); put16(directory, 10); put16(directory, 0); put16(directory, 0);
    put16(directory, dosTime); put16(directory, dosDate);
    put32(directory, crc); put32(directory, static_cast<uint32_t>(data.size()));
    put32(directory, static_cast<uint32_t>(data.size()));
    put16(directory, static_cast<uint32_t>(name.size())); put16(directory, 0); put16(directory, 0);
    put16(directory, 0); put16(directory, 0); put32(directory, 0); put32(directory, offset);
    directory += name;
  }
  uint32_t start = static_cast<uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0); put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size())); put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(directory.size())); put32(out, start); put16(out, 0);
  return out;
}

// ---- the load of a small tree ----

// A tree and the loads run on it, as one text. First lines: the folder text of the start-up load
// (its lines joined by blanks), and "%append PATH" (an append after it), "%stop N" (the appends
// stop after N records), "%maxload MB" (the load limit), "%answer yes" (the answer to every box;
// else No) and "%segments N" (files from N bytes on, N at least 1000, are filled in segments of
// at least N bytes). Then pieces "@KIND PATH" LF BODY up to the next LF "@": a file or folder at
// the path inside the case folder, of the kind txt (the body), u16 and u16n (the body's bytes as
// UTF-16 with and without its mark), rep (a body "N TEXT": the text N times, at most 2 MB), zip
// (entries "NAME" LF "CONTENT" parted by LF "="), docx (the body as the document part of an
// office file) or dir (an empty folder).
struct LoadCase {
  std::string folderText;
  std::vector<std::string> appends;
  long stopAfter = 0;
  int maxLoadMb = 0;
  int64_t segmentBytes = 0;  // files from that size are filled in segments of that size
  bool answerYes = false;
  struct Entry {
    std::string kind, path, body;
  };
  std::vector<Entry> entries;
};

LoadCase parseLoadCase(const std::string& input) {
  LoadCase c;
  size_t head = input.find("\n@");
  std::string first = input.substr(0, head == std::string::npos ? std::string::npos : head);
  size_t start = 0;
  while (start <= first.size()) {
    size_t end = first.find('\n', start);
    if (end == std::string::npos) end = first.size();
    std::string line = first.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 8, "%append ") == 0) c.appends.push_back(line.substr(8));
    else if (line.compare(0, 6, "%stop ") == 0) c.stopAfter = std::atol(line.c_str() + 6);
    else if (line.compare(0, 9, "%maxload ") == 0) c.maxLoadMb = std::atoi(line.c_str() + 9);
    else if (line.compare(0, 10, "%segments ") == 0) c.segmentBytes = std::atoll(line.c_str() + 10);
    else if (line == "%answer yes") c.answerYes = true;
    else if (!line.empty() && line[0] != '%') c.folderText += (c.folderText.empty() ? "" : " ") + line;
    start = end + 1;
  }
  while (head != std::string::npos) {
    size_t from = head + 2, next = input.find("\n@", from);
    std::string piece = input.substr(from, next == std::string::npos ? std::string::npos : next - from);
    size_t lf = piece.find('\n');
    std::string title = piece.substr(0, lf);
    size_t blank = title.find(' ');
    LoadCase::Entry e;
    e.kind = title.substr(0, blank);
    e.path = blank == std::string::npos ? std::string() : title.substr(blank + 1);
    e.body = lf == std::string::npos ? std::string() : piece.substr(lf + 1);
    c.entries.push_back(e);
    head = next;
  }
  return c;
}

// A path inside the case folder from a mutated one: at most three names of letters, digits,
// '.', '-' and '_', none that Windows keeps for a device, none that climbs; "" for none.
std::string caseRelativePath(const std::string& raw) {
  static const char* const kDevices[] = {"con", "prn", "aux", "nul", "com", "lpt", "conin$", "conout$"};
  std::string out, name;
  int names = 0;
  auto flush = [&] {
    if (name.empty() || names >= 3) {
      name.clear();
      return;
    }
    if (name.size() > 24) name.resize(24);
    if (name.find_first_not_of('.') == std::string::npos || name.back() == '.') name += '_';
    std::string stem = name.substr(0, name.find('.'));
    for (char& ch : stem) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    while (stem.size() > 3 && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    for (const char* device : kDevices)
      if (stem == device) name = "_" + name;
    out += (out.empty() ? "" : "\\") + name;
    ++names;
    name.clear();
  };
  for (char ch : raw) {
    if (ch == '/' || ch == '\\') {
      flush();
    } else {
      bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                   ch == '-' || ch == '_';
      name += plain ? ch : '_';
    }
  }
  flush();
  return out;
}

// The bytes of an entry's file.
std::string entryBytes(const LoadCase::Entry& e) {
  if (e.kind == "u16" || e.kind == "u16n") {
    std::string out = e.kind == "u16" ? std::string("\xFF\xFE") : std::string();
    for (char ch : e.body) {
      out += ch;
      out += '\0';
    }
    return out;
  }
  if (e.kind == "rep") {
    size_t blank = e.body.find(' ');
    std::string piece = blank == std::string::npos ? std::string("x") : e.body.substr(blank + 1);
    if (piece.empty()) piece = "x";
    uint64_t times = std::strtoull(e.body.c_str(), nullptr, 10);
    uint64_t size = times * piece.size();
    if (times > (2u << 20) || size > (2u << 20)) size = 2u << 20;
    std::string out;
    out.reserve(static_cast<size_t>(size));
    while (out.size() < size) out += piece;
    out.resize(static_cast<size_t>(size));
    return out;
  }
  if (e.kind == "zip") {
    std::vector<std::pair<std::string, std::string>> files;
    size_t start = 0;
    while (start <= e.body.size()) {
      size_t end = e.body.find("\n=", start);
      std::string part = e.body.substr(start, end == std::string::npos ? std::string::npos : end - start);
      size_t lf = part.find('\n');
      files.push_back({part.substr(0, lf), lf == std::string::npos ? std::string() : part.substr(lf + 1)});
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return storedZip(files);
  }
  if (e.kind == "docx")
    return storedZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", e.body}, {"word/styles.xml", "<w:styles/>"}});
  return e.body;
}

// Whether the path names a place inside the case folder (neither a URL nor another drive).
bool insideCaseFolder(const char* name) {
  if (!name || std::strstr(name, "//") || std::strchr(name[0] && name[1] == ':' ? name + 2 : name, ':')) return false;
  char full[MAX_PATH];
  DWORD n = ::GetFullPathNameA(name, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  size_t k = fuzzFolders.caseFolder.size();
  return _strnicmp(full, fuzzFolders.caseFolder.c_str(), k) == 0 && (full[k] == 0 || full[k] == '\\');
}

// Whether every root and single file of the folder text lies inside the case folder, as the
// start-up load parses it (parameter files read): the walk must never leave the case folder. A
// text the parser refuses is loaded not at all.
bool walksOnlyCaseFolder(const std::string& folderText) {
  resetWalkInput();
  bool parsed = processFlatDirParms(nullptr, folderText.c_str(), 1) == 0;
  bool inside = true;
  for (int i = 0; parsed && inside && i < fileSet.rootCount(); ++i) inside = insideCaseFolder(fileSet.selectRoot(i));
  for (int i = 0; parsed && inside && i < walkState.fileList.numberOfEntries(); ++i) {
    Coi* entry = walkState.fileList.getEntry(i, 1);
    inside = entry && insideCaseFolder(entry->name());
  }
  resetWalkInput();
  return inside;
}

int answerYes(const char*, const char*, unsigned) { return IDYES; }

// The tree written into the case folder, the start-up load and the appends run on it as the
// program runs them: every result a status, and afterwards the store consistent, every text
// closed and no fill pending.
std::string runLoadTree(const std::string& input, const FuzzOptions&) {
  // A tree of at most 200 entries and 8 MB: repeated bodies grow fast.
  constexpr size_t kMostEntries = 200;
  constexpr size_t kMostTreeBytes = 8 << 20;
  LoadCase c = parseLoadCase(input);
  clearFolder(fuzzFolders.caseFolder);
  size_t treeBytes = 0;
  for (size_t k = 0; k < c.entries.size() && k < kMostEntries; ++k) {
    const LoadCase::Entry& e = c.entries[k];
    std::string path = caseRelativePath(e.path);
    if (path.empty()) continue;
    for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1))
      ::CreateDirectoryA(caseFile(path.substr(0, cut).c_str()).c_str(), nullptr);
    if (e.kind == "dir") {
      ::CreateDirectoryA(caseFile(path.c_str()).c_str(), nullptr);
      continue;
    }
    std::string bytes = entryBytes(e);
    if (treeBytes + bytes.size() > kMostTreeBytes) continue;
    treeBytes += bytes.size();
    (void)writeCaseFile(path.c_str(), bytes);
  }
  // An append names a folder or a file, or a URL.
  if (c.folderText.empty() || !walksOnlyCaseFolder(c.folderText)) return {};
  for (const std::string& path : c.appends)
    if (!insideCaseFolder(path.c_str())) return {};

  if (setUpProbeStore() != 0 || !resetConfiguration()) return "configuration set-up failed";
  if (c.answerYes) engineNotifications.messageBox = answerYes;
  setSnapHeaderFlags(0xFFFF);
  const int32_t loadLimitMb = config.safeLoadLimitMb;
  if (c.maxLoadMb > 0) config.safeLoadLimitMb = c.maxLoadMb;
  if (c.segmentBytes >= 1000) setFillSegments(c.segmentBytes, c.segmentBytes);
  engine.stopRequest.store(0);
  textStore.clear();
  LoadViewSink sink = probeLoadSink();
  std::string problem;
  int rc = runProbeFolderLoad(sink, c.folderText.c_str(), false);
  if (rc != 0 && !startupLoadEnds(rc)) problem = fault("the start-up load returned %d", rc);
  RecordObserver observer = stopAfterRecords(c.stopAfter);
  for (size_t i = 0; problem.empty() && !startupLoadEnds(rc) && i < c.appends.size(); ++i) {
    int64_t topLine = 0;
    int appended = runProbeAppend(sink, c.appends[i].c_str(), observer, &topLine);
    if (appended != 0 && appended != status::kNothing && appended != status::kFailed) problem = fault("append %d returned %d", static_cast<int>(i), appended);
  }
  engine.stopRequest.store(0);
  if (problem.empty() && plainFillsPending()) problem = "a fill is pending after the load";
  if (problem.empty()) {
    if (int broken = textStore.check()) problem = fault("TextStore::check broke rule %d", broken);
  }
  for (int b = 0; problem.empty() && b < textStore.blockCount(); ++b) {
    TextBlock* block = textStore.blockAt(b);
    if (block->isOpen() || block->fillPending.load()) problem = fault("text %d is left open or filling", b);
  }
  for (int32_t i = 0; problem.empty() && i <= textStore.lineCount(); ++i)
    if (!textStore.lineText(i)) problem = fault("line %ld has no text", static_cast<long>(i));
  config.safeLoadLimitMb = loadLimitMb;
  setFillSegments(0, 0);
  textStore.clear();
  clearFolder(fuzzFolders.caseFolder);
  return problem;
}

std::vector<FuzzTarget> targets() {
  const std::string snapHeader = std::string(kDefaultSnapHeader) + "\n";
  const std::string docxXml =
      "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>First paragraph</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Second &lt;one&gt;</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p>"
      "</w:tc><w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";
  const std::string sheetXml =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>42</v></c>"
      "<c r=\"C1\"><f>B1*2</f><v>84</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
      "</sheetData></worksheet>";
  const std::string configText =
      "config-version 170\r\n// a remark\r\nmaxload 600\r\nsearchdelay 200\r\nautoloadconfig 0\r\n"
      "netTextReceivePort 5000\r\n[section]\r\nkey=value\r\n";
  const std::string languageText =
      "config-version 170\n<Language name=\"lua\" ext=\"lua\">\n<Keywords name=\"keys1\">do double &amp; for_each</Keywords>\n"
      "<Keywords name=\"keys6\">if then</Keywords>\n</Language>\n<Language name=\"c\" ext=\"c,cpp\">\n"
      "<Keywords name=\"keys2\">if for while</Keywords>\n</Language>\n";
  // The files of a tree the load meets, and the repeated load of such a tree: parameter files
  // that include themselves or each other, appends of the tree and of a file, a stop after 5
  // records.
  const std::string loadFiles =
      "\n@txt tree/a.txt\nhello\n:file: inside\n:snapfile zmt,1.0\nlast"
      "\n@txt tree/cr.txt\na\rb\rc\n@txt tree/crs.txt\n\r\r\r\r\n@txt tree/empty.txt\n"
      "\n@rep tree/long.txt\n10000 x\n@txt tree/nul-byte.txt\n" + std::string("a\0b\n", 4) +
      "\n@u16 tree/u16.txt\nutf16 text\n\n@u16n tree/u16n.txt\nno mark\n"
      "\n@txt tree/prog.exe\n" + std::string("MZ\0\0\0binary strings here\0\0", 26) +
      "\n@txt tree/bad.docx\nPK\x03\x04garbage\n@docx tree/d.docx\n" + docxXml +
      "\n@zip tree/z.zip\nin.txt\nzipped\n\n=sub/in2.txt\nmore\r\n"
      "\n@txt tree/.hidden/h.txt\nhidden\n\n@txt tree/sub/b.txt\ndeep\n\n@dir tree/none";
  const std::string parameterFiles = "\n@txt p.txt\n-dir tree -file .txt\n\n@txt self.txt\n-from=self.txt"
                                     "\n@txt loopa.txt\n-from=loopb.txt -dir tree\n@txt loopb.txt\n-from=loopa.txt\n";
  return {
      {"mask", "folder and file masks against a name", 600,
       {"*.txt\nfile.txt", "!*.bak\nold.bak", "sub*\\x\nsub1\\x", ".cpp\na.cpp", "a?c*d\nabcxd", "*\n", "\\a\\*\\\n"},
       {"*", "?", "!", ".", "\\", "**", ".txt"}, runMask},
      {"wildcard", "the wildcard matcher with its anchors and escapes", 96,
       {std::string("\0a*c\nxabyc", 10), std::string("\x01" "A?c\nxAbc", 8), std::string("\x04*b\nab", 6),
        std::string("\x08" "a*\\x41\nxaA", 10), std::string("\x0c\\*\\?\n*?", 8), std::string("\0*\nabc", 6)},
       {"*", "?", "\\*", "\\?", "\\x4", "\\x41", "\\q", "\\\\", "\\t"}, runWildcard},
      {"slash", "the slash pattern decoder, strict and lenient", 400,
       {"\\x41\\tB\\t", "\\d065", "\\ \\\\\\q", "\\x00a", "abc", "ab\\x4", "a\\kb", "\\d999\\", "\\n\\r\\+"},
       {"\\", "\\x", "\\d", "\\d255", "\\x0", "\\\\", "\\q"}, runSlash},
      {"snap", "a snap stream read into the text store, then TextStore::check", 3000,
       {snapHeader + ":file:\nC:\\a.txt\nhello\nworld\n\n:file:\nC:\\b.cpp\nint a;\n\n",
        ":snapfile zmt,1.0.7,lprefix=:file:\n:file: mtime=1000 size=42\nC:\\gone\\a.txt\nx\n\n",
        ":snapfile zmt,1.0.7,prefix=#\n#x.cpp\nint a;\n\n#y.txt\nplain\n\n", snapHeader + "\n\n\n"},
       {":file:", "\n", ":snapfile zmt,1.0.7,", "lprefix=", "prefix=", "mtime=", "size=", " ", "\r\n"}, runSnap},
      {"folder", "a folder text parsed into the file set", 800,
       {"C:\\data -file=*.txt", "-minsize=1k -maxsize=2M .", "\"C:\\a b\" -nosub -dir=!old*", "# a remark\n. -recent=2d",
        ". -before=2024-01-02 -since=2023-01-01 -text=word"},
       {" -", "-file=", "-dir=", "-minsize=", "-maxsize=", "\"", "#", ";", "*", "-recent=", "-since="}, runFolder},
      {"config", "a configuration file loaded and saved (--strict: the save keeps every line)", 3000,
       {configText, "config-version 170\nmaxload 20\n", "config-version 170\r\n<Language name=\"x\" ext=\"x\">\r\n</Language>\r\n",
        std::string("config-version 170\n") + "fileMonitorOptions abc\nsidebarAlpha 80\n", "maxload 5\n"},
       {"config-version 170\n", "\r", "\n", "\r\n", "\n\r", "\xef\xbb\xbf", "<Language", "</Language>", "[", "]", "=", " ", "//"},
       runConfig},
      {"cmdline", "the command line read with its start options", 600,
       {"-portable file.txt", "-net:5000 -verbose .", "-area 100:50:1200:800 folder", "\"a b.txt\" -edit", "-linux -- x"},
       {" -", "\"", "-net:", "-area ", "-portable", "-cfg=", ":", "99999999"}, runCommandLine},
      {"lang", "language blocks of a configuration file, keywords looked up", 3000,
       {languageText, "config-version 170\n<Language name=\"x\" ext=\"lua\">\n<Keywords name=\"keys1\">do\n"},
       {"<Language name=\"", "ext=\"", "<Keywords name=\"keys", "</Keywords>", "</Language>", "\"", ">", "&lt;", "\n"},
       runLanguage},
      {"zip", "a zip listed and every entry read; with a document part also as a docx", 4000,
       {storedZip({{"a.txt", "stored\n"}, {"sub/b.txt", "line one\nline two\n"}}),
        storedZip({{"x/", ""}, {"x/y.txt", std::string(300, 'y') + "\n"}}), storedZip({{"only.txt", "z"}}),
        storedZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", docxXml}, {"word/styles.xml", "<w:styles/>"}})},
       {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "../", "/", "\\", "CON", ":"}, runZip, true},
      {"office", "office XML (document, sheet with or without shared strings) as text", 3000,
       {std::string("\0", 1) + docxXml, "\x01" + sheetXml, "\x02" + sheetXml, std::string("\0<w:p>", 6)},
       {"<w:p>", "</w:p>", "<w:t>", "</w:t>", "<w:tr>", "<w:tc>", "<c t=\"s\">", "<v>", "</v>", "<f>", "&lt;", "&#", "<", ">", "\""},
       runOffice},
      {"utf8", "UTF-8 decoding to the code page: nothing grows, ASCII bytes kept", 600,
       {"plain ascii\n", "\xe2\x86\x92\xc3\xa9\n", "caf\xc3\xa9 \xe2\x82\xac", "\xf0\x9f\x98\x80 x", "\xc3 stray\x80\n", "\xef\xbb\xbfmark"},
       {"\xc3", "\xe2\x82", "\xf0\x9f\x98", "\x80", "\xff", "\xed\xa0\x80", "\xc0\xaf"}, runUtf8},
      {"size", "size texts (--strict: only a number with one optional unit)", 64,
       {"1", "1k", "2M", "0x1F", "123456789012b", "5G", "1x2", "0"},
       {"k", "K", "m", "M", "g", "G", "b", "0x", "9223372036854775807", "-", "."}, runSize},
      {"date", "date texts read and printed back, times printed (--strict: a plausible calendar)", 64,
       {"2024-01-15 10:20:30", "20240115102030", "2024-01-15", "now", "today", "2d", "1700000000", "-86400"},
       {"-", ":", " ", "0", "9223372036854775807", "-2147483648", "d", "h", "now"}, runDate},
      {"load", "a small tree of every kind of file loaded at start-up and appended, then TextStore::check", 6000,
       {"-from=p.txt\n%append tree\n%append tree/u16.txt\n%stop 5" + loadFiles + parameterFiles,
        "tree/a.txt -case bogus\n%answer yes" + loadFiles,
        "tree\n%append tree/sub\n%append tree/cr.txt" + loadFiles,
        "tree\n%maxload 1" + loadFiles + "\n@rep tree/big1.txt\n250000 one line\r\n\n@rep tree/big2.txt\n99999 two\n",
        "tree\n%segments 2000" + loadFiles + "\n@rep tree/cut.txt\n30000 a line of text\n\n@rep tree/cut2.txt\n3000 \r\n",
        "-from=self.txt\n%append tree/.hidden" + loadFiles + parameterFiles,
        "-from=loopa.txt\n%append loopb.txt\n%stop 1" + loadFiles + parameterFiles},
       {"\n@txt ", "\n@u16 ", "\n@u16n ", "\n@rep ", "\n@zip ", "\n@docx ", "\n@dir ", "tree/", ".hidden/", "\n%append ",
        "\n%stop ", "\n%segments ", "-from=", "-dir ", "-file ", "\r", "\n", std::string(1, '\0'), ":file:", "\n="},
       runLoadTree},
  };
}

// ---- mutations ----

const char* const kExtremeNumbers[] = {"0", "-1", "2147483647", "2147483648", "-2147483648", "4294967295",
                                       "4294967296", "9223372036854775807", "99999999999999999999", "65536"};
const uint32_t kExtremeWords[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

void mutate(std::string& input, const FuzzTarget& target, Rng& rng) {
  int rounds = 1 + static_cast<int>(rng.below(4));
  for (int round = 0; round < rounds; ++round) {
    size_t size = input.size();
    switch (rng.below(9)) {
      case 0:  // flip a bit
        if (size) input[rng.below(size)] ^= static_cast<char>(1u << rng.below(8));
        break;
      case 1: {  // a byte of interest
        static const char kBytes[] = {0, '\r', '\n', '\t', ' ', '"', '\\', '*', '?', '<', '>', '&', '\x7f', '\x80', '\xff'};
        char byte = rng.below(2) ? kBytes[rng.below(sizeof kBytes)] : static_cast<char>(rng.next());
        if (size && rng.below(2)) input[rng.below(size)] = byte;
        else input.insert(rng.below(size + 1), 1, byte);
        break;
      }
      case 2:  // truncate
        input.resize(rng.below(size + 1));
        break;
      case 3: {  // duplicate a range
        if (!size) break;
        size_t from = rng.below(size), length = 1 + rng.below(size - from);
        input.insert(rng.below(size + 1), input.substr(from, length));
        break;
      }
      case 4: {  // splice with another seed
        const std::string& other = target.seeds[rng.below(target.seeds.size())];
        input = input.substr(0, rng.below(size + 1)) + other.substr(rng.below(other.size() + 1));
        break;
      }
      case 5:  // erase a range
        if (size) {
          size_t from = rng.below(size);
          input.erase(from, 1 + rng.below(size - from));
        }
        break;
      case 6: {  // an extreme length field
        if (target.binary) {
          if (size < 4) break;
          uint32_t word = kExtremeWords[rng.below(sizeof kExtremeWords / sizeof kExtremeWords[0])];
          size_t at = rng.below(size - 3);
          int width = rng.below(2) ? 2 : 4;
          for (int i = 0; i < width; ++i) input[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
        } else {
          const char* number = kExtremeNumbers[rng.below(sizeof kExtremeNumbers / sizeof kExtremeNumbers[0])];
          size_t at = rng.below(size + 1), end = at;
          // A run of digits there gives way to the number; else it goes in.
          while (at > 0 && input[at - 1] >= '0' && input[at - 1] <= '9') --at;
          while (end < size && input[end] >= '0' && input[end] <= '9') ++end;
          input.replace(at, end - at, number);
        }
        break;
      }
      case 7: {  // a token of the target's syntax
        const std::string& token = target.tokens[rng.below(target.tokens.size())];
        input.insert(rng.below(size + 1), token);
        break;
      }
      default: {  // a long run of one byte
        size_t length = 1 + rng.below(rng.below(4) == 0 ? 4096 : 40);
        input.insert(rng.below(size + 1), length, size ? input[rng.below(size)] : 'a');
        break;
      }
    }
  }
  if (input.size() > target.maxSize) input.resize(target.maxSize);
}

std::string hexOf(const std::string& bytes) {
  std::string hex;
  char pair[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    hex += pair;
    if (i % 32 == 31 && i + 1 < bytes.size()) hex += '\n';
  }
  return hex;
}

// The seed of one round: the run's seed and the round's number mixed, so that a round repeats
// without the rounds before it.
uint64_t roundSeed(uint64_t seed, uint64_t round) {
  Rng mix(seed ^ (round * 0xD6E8FEB86659FD93ull));
  return mix.next();
}

// Runs one target: 0 when no input broke an invariant, 1 after printing the first that did.
int fuzzTarget(const FuzzTarget& target, uint64_t seed, int64_t runs, double seconds, const FuzzOptions& options) {
  const uint64_t started = ::GetTickCount64();
  const std::string outerBefore = watchedListing();
  int64_t round = 0;
  uint64_t slowest = 0;
  int64_t slowestRound = 0;
  for (;; ++round) {
    if (runs >= 0 && round >= runs) break;
    if (runs < 0 && static_cast<double>(::GetTickCount64() - started) >= seconds * 1000.0) break;
    if (runs >= 0 && seconds > 0 && static_cast<double>(::GetTickCount64() - started) >= seconds * 1000.0) break;
    std::string input;
    if (round < static_cast<int64_t>(target.seeds.size())) {
      input = target.seeds[static_cast<size_t>(round)];  // the seeds themselves come first
    } else {
      Rng rng(roundSeed(seed, static_cast<uint64_t>(round)));
      input = target.seeds[rng.below(target.seeds.size())];
      mutate(input, target, rng);
    }
    uint64_t before = ::GetTickCount64();
    std::string problem = target.run(input, options);
    uint64_t took = ::GetTickCount64() - before;
    if (took > slowest) {
      slowest = took;
      slowestRound = round;
    }
    if (problem.empty() && (round & 15) == 0) {
      std::string now = watchedListing();
      // Looked at every 16 inputs: the input shown is the last of the ones that may have written.
      if (now != outerBefore)
        problem = "a file outside the case folder changed (since input " + std::to_string(round > 15 ? round - 15 : 0) +
                  "): " + firstChange(outerBefore, now);
    }
    if (!problem.empty()) {
      std::printf("fuzz %s: FAIL at input %" PRId64 " (seed %" PRIu64 "): %s\n", target.name, round, seed,
                  problem.c_str());
      std::printf("input (%d bytes):\n%s\n", static_cast<int>(input.size()), hexOf(input).c_str());
      std::fflush(stdout);
      return 1;
    }
  }
  if (watchedListing() != outerBefore) {
    std::printf("fuzz %s: FAIL (seed %" PRIu64 "): a file outside the case folder changed\n", target.name, seed);
    return 1;
  }
  std::printf("fuzz %s: %" PRId64 " inputs, seed %" PRIu64 ", slowest %llu ms (input %" PRId64 "): ok\n",
              target.name, round, seed, static_cast<unsigned long long>(slowest), slowestRound);
  std::fflush(stdout);
  return 0;
}

// Removes the case folder with everything in it, and the sandbox.
void removeCaseFolder() {
  clearFolder(fuzzFolders.caseFolder);
  ::RemoveDirectoryA(fuzzFolders.caseFolder.c_str());
  ::RemoveDirectoryA(fuzzFolders.sandboxFolder.c_str());
}

int fuzzUsage() {
  std::fprintf(stderr, "usage: kvprobe fuzz TARGET|all|list [--runs N] [--seed S] [--seconds T] [--strict] [--input FILE]\n");
  return 1;
}

int runFuzz(int argc, char** argv) {
  if (argc < 2) return fuzzUsage();
  std::string which = argv[1];
  int64_t runs = -1;
  const char* replay = nullptr;
  uint64_t seed = 1;
  double seconds = 0;
  FuzzOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    if (option == "--runs" && hasValue) runs = std::strtoll(argv[++i], nullptr, 10);
    else if (option == "--seed" && hasValue) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (option == "--seconds" && hasValue) seconds = std::strtod(argv[++i], nullptr);
    else if (option == "--strict") options.strict = true;
    else if (option == "--input" && hasValue) replay = argv[++i];
    else return fuzzUsage();
  }
  if (runs < 0 && seconds <= 0) runs = 1000;
  std::string replayInput;
  if (replay) {
    FILE* file = std::fopen(replay, "rb");
    if (!file) {
      std::fprintf(stderr, "cannot read: %s\n", replay);
      return 9;
    }
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) replayInput.append(chunk, n);
    std::fclose(file);
  }
  std::vector<FuzzTarget> list = targets();
  if (which == "list") {
    for (const FuzzTarget& target : list) std::printf("%s\t%s\n", target.name, target.what);
    return 0;
  }
  std::vector<const FuzzTarget*> chosen;
  for (const FuzzTarget& target : list)
    if (which == "all" || which == target.name) chosen.push_back(&target);
  if (chosen.empty()) {
    std::fprintf(stderr, "unknown fuzz target: %s\n", which.c_str());
    return 1;
  }

  char here[MAX_PATH];
  ::GetCurrentDirectoryA(sizeof here, here);
  fuzzFolders.outerFolder = here;
  char name[64];
  std::snprintf(name, sizeof name, "\\kvfuzz-%lu", static_cast<unsigned long>(::GetCurrentProcessId()));
  fuzzFolders.sandboxFolder = fuzzFolders.outerFolder + name;
  fuzzFolders.caseFolder = fuzzFolders.sandboxFolder + "\\case";
  if (!::CreateDirectoryA(fuzzFolders.sandboxFolder.c_str(), nullptr) || !::CreateDirectoryA(fuzzFolders.caseFolder.c_str(), nullptr)) {
    std::fprintf(stderr, "cannot make the case folder %s\n", fuzzFolders.caseFolder.c_str());
    return 9;
  }
  ::SetCurrentDirectoryA(fuzzFolders.caseFolder.c_str());
  initCharsetTables();
  codePage.select(static_cast<int>(GetACP()));
  int failures = 0;
  if (replay) {
    // One input again, as a failure printed it: the file's bytes through each target chosen.
    for (const FuzzTarget* target : chosen) {
      FuzzTarget once = *target;
      once.seeds = {replayInput};
      failures += fuzzTarget(once, seed, 1, 0, options);
    }
  } else {
    for (const FuzzTarget* target : chosen) failures += fuzzTarget(*target, seed, runs, seconds, options);
  }
  ::SetCurrentDirectoryA(fuzzFolders.outerFolder.c_str());
  removeCaseFolder();
  return failures ? 1 : 0;
}

const ProbeRegistrar fuzzCommand({"fuzz",
                            "TARGET|all|list [--runs N] [--seed S] [--seconds T] [--strict] [--input FILE]: mutated inputs "
                            "through a parser, its invariants checked; the first failing input as hex",
                            runFuzz});
}  // namespace
