// vfs/src/CoiOffice.cpp - office documents as folders of text parts: listing their parts,
// choosing the parts to take, and opening one part as converted text.
#include "vfs/Coi.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/EnginePrint.h"
#include "base/Strings.h"
#include "base/ToolOptions.h"
#include "vfs/CoiData.h"
#include "vfs/CoiNames.h"
#include "vfs/CoiTable.h"
#include "vfs/OfficeText.h"
#include "vfs/ZipReader.h"

namespace {
// Each line: an extension, a blank and the parts to take. A name beginning with '*' is a
// pattern for matchPartName; any other name must end the entry's path.
constexpr const char* kPartTable =
    ".docx document.xml\n"
    ".dotx document.xml\n"
    ".dotm document.xml\n"
    ".xlsx *sheet#.xml\n"
    ".xlsm *sheet#.xml\n"
    ".odt content.xml\n"
    ".ods content.xml\n"
    ".pptx core.xml *slides/slide#.xml\n"
    ".ppsx core.xml *slides/slide#.xml\n";
constexpr int kPartNameMax = 90;

// The table line of the extension (from its first blank on), or none. The extension is
// compared without case, as Windows names are: "D.DOCX" is a word-processing document too.
const char* partTableLine(const char* extension) {
  size_t length = std::strlen(extension);
  for (const char* line = kPartTable; *line;) {
    if (_strnicmp(line, extension, length) == 0 && line[length] == ' ') return line + length;
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return nullptr;
}

// The sheet parts' own table when the document has no shared strings: spreadsheet markup is
// still read as such, so formulas stay out.
char noSharedStrings[1] = {'\0'};

void setEmptyContent(Coi* coi, int64_t time) {
  char* empty = static_cast<char*>(std::calloc(1, 1));
  if (empty) coi->setContent(empty, 0, time);
}
}  // namespace

bool matchPartName(const char* entryPath, const char* pattern) {
  int i = static_cast<int>(std::strlen(entryPath)) - 1;
  int j = static_cast<int>(std::strlen(pattern)) - 1;
  while (i >= 0 && j >= 0) {
    char p = pattern[j];
    unsigned char e = static_cast<unsigned char>(entryPath[i]);
    if (p == '#') {
      if (!std::isdigit(e)) return false;
      while (i >= 0 && std::isdigit(static_cast<unsigned char>(entryPath[i]))) --i;
      --j;
      continue;
    }
    if (p == '/') {
      if (e != '/' && e != '\\') return false;
    } else if (std::tolower(static_cast<unsigned char>(p)) != std::tolower(e)) {
      return false;
    }
    --i;
    --j;
  }
  return true;
}

bool selectOfficeParts(const char* containerName, const char* entryPath) {
  const char* extension = std::strrchr(containerName, '.');
  if (!extension) return false;
  const char* names = partTableLine(extension);
  if (!names) return endsWith(entryPath, ".xml");
  for (const char* cursor = names; *cursor && *cursor != '\n';) {
    while (*cursor == ' ') ++cursor;
    size_t length = std::strcspn(cursor, " \n");
    if (length == 0) break;
    if (length > static_cast<size_t>(kPartNameMax)) return false;
    std::string name(cursor, length);
    bool fits = name[0] == '*' ? matchPartName(entryPath, name.c_str() + 1)
                               : endsWith(entryPath, name.c_str());
    if (fits) return true;
    cursor += length;
  }
  return false;
}

int Coi::openZipDir() {
  zipReader.current = this;
  int rc = readZipFile(name(), nullptr, currentToolOptions.archiveLevel, nullptr);
  zipReader.current = nullptr;
  return rc;
}

Coi* Coi::nextZipEntry() {
  CoiData* block = data_;
  if (!block || !block->dirOpen) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  if (!block->dirList || block->listIndex >= block->dirList->numberOfEntries()) return nullptr;
  Coi* entry = block->dirList->getEntry(block->listIndex++, 2501);
  Coi* copy = entry ? entry->copy() : nullptr;
  if (copy) copy->incRef();
  return copy;
}

void Coi::closeZipDir() {
  if (!data_ || !data_->dirOpen) {
    printWarning("closeDir() called on non-open dir");
    return;
  }
  data_->dirOpen = 0;
}

int Coi::openOfficeEntry(const char*) {
  if (hasContent()) return 0;
  const char* separator = findOfficeSeparator(name_);
  if (!separator) return printError("not an office subfile: %s", name()) + 9;
  std::string container(name_, static_cast<size_t>(separator - name_));
  std::string part(separator + 2);
  bool sheet = matchPartName(name(), "/sheet#.xml");
  char* sharedStrings = nullptr;
  zipReader.current = this;
  zipReader.readToMemory = true;
  int rc = readZipFile(container.c_str(), part.c_str(), currentToolOptions.archiveLevel,
                       sheet ? &sharedStrings : nullptr);
  zipReader.current = nullptr;
  zipReader.readToMemory = false;
  if (currentToolOptions.archiveLevel < 2 && hasContent() && data_->contentSize > 0) {
    int64_t length = 0;
    char* table = sheet ? (sharedStrings ? sharedStrings : noSharedStrings) : nullptr;
    noSharedStrings[0] = '\0';
    int64_t time = data_->contentTime;
    char* text = officeXmlToText(data_->content, data_->contentSize, &length, table, name(), rawLines_);
    if (text && length > 0) {
      setContent(text, length, time);
    } else {
      std::free(text);
      setEmptyContent(this, time);
    }
  }
  // A part that is missing or gives no text reads as empty.
  if (rc == 0 && !hasContent()) setEmptyContent(this, 0);
  std::free(sharedStrings);
  return rc;
}
