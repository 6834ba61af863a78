// vfs/src/CoiNames.cpp - the office and archive extension lists and the kind tests of names.
#include "vfs/CoiNames.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/EnginePrint.h"
#include "base/SpecialChars.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/Coi.h"

namespace {
// Judges names by their endings: office document, archive or neither, and finds the separator
// between a container and its part. The archive tests run over one shared table that starts with
// the built-in extensions, the office ones included, and grows by those taken from the
// environment. Those extras count in a test once addArchiveExtsFromEnv() or addArchiveExts() has
// run. Where the name says no, isArchiveFile() can go on to probe the content.
const char* const kOfficeExtensions[] = {
    ".docx", ".dotx", ".dotm", ".docb", ".xlsx", ".xlsm", ".xltx", ".xltm", ".pptx", ".pptm",
    ".potx", ".potm", ".ppam", ".ppsx", ".ppsm", ".sldx", ".sldm", ".odt",  ".ods",  ".odp",
    ".odg",  ".odc",  ".odf",  ".odi",  ".odm",  ".ott",  ".ots",  ".otp",  ".otg"};
constexpr int kOfficeCount = sizeof kOfficeExtensions / sizeof kOfficeExtensions[0];
static_assert(kOfficeCount == 29);

const char* const kLeadingArchives[] = {".zip", ".jar", ".ear", ".war", ".aar", ".xpi"};
const char* const kTrailingArchives[] = {".tar.gz", ".tar", ".tgz", ".tar.bz2", ".tbz2", ".gz", ".bz2"};

struct ArchiveList {
  const char* entries[kArchiveExtensionSlots];  // texts not owned: constants or envText
  int count = 0;
  char envText[190];  // the copied value of "ZMT_ZIP_EXT", cut into extensions
  bool envRead = false;

  ArchiveList() { reset(); }
  // Fills 6 + 29 + 7 = 42 entries without a bounds check, so kArchiveExtensionSlots must not fall
  // below that. Added extensions drop out, but envRead stays set, so addArchiveExtsFromEnv() does
  // not bring them back.
  void reset() {
    count = 0;
    for (const char* e : kLeadingArchives) entries[count++] = e;
    for (const char* e : kOfficeExtensions) entries[count++] = e;
    for (const char* e : kTrailingArchives) entries[count++] = e;
  }
};

ArchiveList& archiveList() {
  static ArchiveList list;
  return list;
}

// The length of the name that the extension test sees: an http name ignores its query.
size_t testedLength(const char* name) {
  size_t length = std::strlen(name);
  if (strBegins(name, "http://") || strBegins(name, "https://")) {
    const char* query = std::strrchr(name, '?');
    if (query) length = static_cast<size_t>(query - name);
  }
  return length;
}

bool endsWithAny(const char* name, const char* const* list, int count) {
  int length = static_cast<int>(testedLength(name));
  for (int i = 0; i < count; ++i) {
    if (hasExtensionNocase(name, length, list[i])) return true;
  }
  return false;
}

bool isUncName(const char* name) { return name[0] == '\\' && name[1] == '\\'; }
}  // namespace

// Compares the characters that end at length, not at the terminator, so a caller can leave out a
// query. With "a.TAR.GZ", length 8 and ".tar.gz", the comparison starts at offset 1.
bool hasExtensionNocase(const char* name, int length, const char* extension) {
  int extensionLength = static_cast<int>(std::strlen(extension));
  if (length < extensionLength) return false;
  return _strnicmp(name + length - extensionLength, extension, static_cast<size_t>(extensionLength)) == 0;
}

bool isOfficeByExt(const char* name) {
  return name && endsWithAny(name, kOfficeExtensions, kOfficeCount);
}

bool isArchiveByExt(const char* name, int traceNumber) {
  if (!name) return false;
  ArchiveList& list = archiveList();
  bool found = endsWithAny(name, list.entries, list.count);
  if (currentToolOptions.debug) printMessage(found ? "arc.byext: %s [%d]\n" : "noarc.byext: %s [%d]\n", hideUrlSecrets(name),
                 traceNumber);
  return found;
}

bool isArchiveMask(const char* mask, int traceNumber) {
  if (!mask || isNotChar(static_cast<unsigned char>(mask[0]))) return false;
  return isArchiveByExt(mask, traceNumber);
}

bool isArchiveFile(const char* name) {
  if (isArchiveByExt(name, 2101)) return true;
  if (!currentToolOptions.probeArchives) return false;
  Coi probe(name);
  // Called for its effect on the probe, as the result is dropped; isArchive() is asked afterwards.
  probe.isBinary();
  return probe.isArchive();
}

bool archivesEnabled() { return currentToolOptions.archiveLevel != 0; }

// Cuts the copied text in place and stores pointers into it: ".foo;.bar" gives ".foo" and ".bar".
// Another call overwrites envText, to which earlier added entries still point.
void addArchiveExts(const char* text) {
  ArchiveList& list = archiveList();
  copyString(list.envText, text, sizeof list.envText);
  char* cursor = list.envText;
  while ((cursor = std::strchr(cursor, '.')) != nullptr) {
    char* end = cursor + 1;
    while (std::isalnum(static_cast<unsigned char>(*end))) ++end;
    // Must be read before the terminator is written, or the end of the text would look like a
    // separator and the search would run on behind it.
    bool last = *end == '\0';
    *end = '\0';
    if (list.count >= kArchiveExtensionMax) {
      std::fprintf(stderr, "Error: too many extensions in ZMT_ZIP_EXT\n");
      return;
    }
    list.entries[list.count++] = cursor;
    if (last) return;
    cursor = end + 1;
  }
}

void addArchiveExtsFromEnv() {
  ArchiveList& list = archiveList();
  if (list.envRead) return;
  // Set before the lookup, so a missing variable is not looked up again either.
  list.envRead = true;
  const char* value = std::getenv("ZMT_ZIP_EXT");
  if (value) addArchiveExts(value);
}

void resetArchiveExts() { archiveList().reset(); }

int archiveExtensionCount() { return archiveList().count; }

const char* archiveExtension(int index) {
  ArchiveList& list = archiveList();
  return index >= 0 && index < list.count ? list.entries[index] : nullptr;
}

int officeExtensionCount() { return kOfficeCount; }

const char* officeExtension(int index) {
  return index >= 0 && index < kOfficeCount ? kOfficeExtensions[index] : nullptr;
}

bool isTextLikeByte(unsigned char c) {
  // Tab (9), line feed (10), form feed (12) and carriage return (13) pass, as do 26 and above; 0
  // fails.
  return !(c <= 7 || c == 11 || (c >= 14 && c <= 25));
}

const char* findOfficeSeparator(const char* name) {
  if (!name) return nullptr;
  // The two leading backslashes of a UNC name are skipped so that they cannot take part in a
  // match. The result still points into the full name.
  return std::strstr(isUncName(name) ? name + 2 : name, kOfficeSeparator);
}

const char* findLastOfficeSeparator(const char* name) {
  if (!name) return nullptr;
  return findLast(isUncName(name) ? name + 2 : name, kOfficeSeparator);
}

// Shortens the caller's text in place at the last separator and returns the place of the cut, or
// null if nothing was cut.
char* cutSubPath(char* text) {
  char* cut = const_cast<char*>(findLastOfficeSeparator(text));
  if (cut) *cut = '\0';
  return cut;
}
