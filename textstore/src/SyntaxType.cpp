// textstore/SyntaxType.cpp - the syntax class of a text from its name and first bytes.
#include "textstore/SyntaxType.h"

#include <cstring>

#include "base/CaseMap.h"
#include "base/Strings.h"

namespace {

constexpr int kMaxExtension = 40;  // characters with the dot

// A letter of the engine's page, a digit or '_': the window system's own test would cost a
// thread of the load its first window-side call (about 25 ms in a console process under wine).
bool isExtensionChar(char c) { return c == '_' || plainCaseMap.isAlnum(static_cast<unsigned char>(c)); }

// The lists hold extensions with a leading dot and a trailing blank each, so a plain search
// for ".ext " finds whole entries only.
bool inList(const char* list, const char* extension) { return std::strstr(list, extension); }

uint8_t typeFromName(const char* name, const char* firstBytes) {
  const char* dot = std::strrchr(name, '.');
  if (!dot) return 0;
  char extension[kMaxExtension + 2];
  int n = 0;
  extension[n++] = '.';
  for (const char* p = dot + 1; *p && n < kMaxExtension && isExtensionChar(*p); ++p)
    extension[n++] = *p;
  // The lists hold ASCII only: a letter beyond it matches none in either case.
  for (int i = 0; i < n; ++i) extension[i] = static_cast<char>(asciiLower(static_cast<unsigned char>(extension[i])));
  extension[n++] = ' ';
  extension[n] = 0;

  uint8_t type = 0;
  if (inList(".h .hpp .hxx .c .cpp .cc .cxx .c++ .m .mm ", extension)) type = 1;
  if (inList(".jav .java .jsp ", extension)) type = 2;
  if (inList(".sql ", extension)) type = 3;
  if (inList(".css ", extension)) type = 4;
  if (inList(".js .htm .html .shtml ", extension)) type = 5;
  bool xml = std::strcmp(extension, ".xml ") == 0;
  // An .xml entry inside a container whose text is no XML gets no markup colouring.
  bool foreignEntry = xml && std::strstr(name, "\\\\") && firstBytes && !strBegins(firstBytes, "<?xml");
  if (!foreignEntry) {
    if (xml) type |= 0x20;
    if (inList(".htm .html .xml .dtd .php .shtml .jsp ", extension)) type |= 0x40;
  }
  return type;
}

}  // namespace

uint8_t syntaxTypeOfFile(const char* name, const char* firstBytes) {
  uint8_t type = 0;
  if (name) {
    // The help class (8, with its links and pictures) is never taken from a name: only the
    // help loader gives it to its own block.
    type = typeFromName(name, firstBytes);
  }
  if (type || !firstBytes) return type;
  if (strBegins(firstBytes, "<?xml ")) return 0x60;
  if (_strnicmp(firstBytes, "<!doctype html", 14) == 0 || _strnicmp(firstBytes, "<html", 5) == 0)
    return 0x40;
  return 0;
}
