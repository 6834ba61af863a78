// base/VersionRecord.cpp - the "$version:" record of key=value pairs.
#include "base/VersionRecord.h"

#include <cstdio>
#include <cstring>

#include "base/StringMap.h"
#include "base/Strings.h"

namespace {
constexpr int kRecordRoom = 290;  // characters of the text that are read
}

int parseVersionRecord(const char* text, int length, StringMap& map) {
  char buffer[kRecordRoom + 1];
  int taken = (!text || length < 0) ? 0 : (length < kRecordRoom ? length : kRecordRoom);
  if (taken > 0) std::memcpy(buffer, text, static_cast<size_t>(taken));
  buffer[taken] = '\0';
  // Built at run time, so that the program's own file does not hold a record start that a
  // search for version records would find.
  char prefix[20];
  std::snprintf(prefix, sizeof prefix, "$%s:", "version");
  if (!strBegins(buffer, prefix)) return 9;

  char* cursor = buffer + std::strlen(prefix);
  for (;;) {
    char* keyEnd = cursor + std::strcspn(cursor, "=$");
    if (*keyEnd != '=') break;
    char* value = keyEnd + 1;
    char* valueEnd = value + std::strcspn(value, ",$");
    if (*valueEnd != ',' && *valueEnd != '$') break;
    *keyEnd = '\0';
    *valueEnd = '\0';
    if (map.putStr(cursor, value) != 0) return 9;
    cursor = valueEnd + 1;
  }
  return 0;
}
