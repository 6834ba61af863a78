// config/PendingBase.cpp - private versions of base functions the configuration needs; each
// serves until the base function exists.
#include "PendingBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "base/EnginePrint.h"
#include "base/FileQueries.h"
#include "base/Strings.h"

namespace pendingbase {
namespace {
// Stands in for a handful of base functions: whole-file loading, a search along PATH, the file
// cache limit and the decoding of slash escapes. Apart from the limit and its flag, which live in
// two file-level variables, the functions share no state and can be called in any order. Failures
// are reported through printError and then signalled by a null pointer or a nonzero result.
int64_t memLimitBytes = 314572800;
bool memLimitGiven = false;

// The first count characters of an escape as the messages show them, padded with blanks.
void padded(const char* text, int count, char* target) {
  // Copying stops at a zero, so a cut-off escape such as \x4 comes out as \x4 plus one blank. The
  // target needs count + 1 bytes.
  int i = 0;
  for (; i < count && text[i]; ++i) target[i] = text[i];
  for (; i < count; ++i) target[i] = ' ';
  target[count] = 0;
}
}  // namespace

char* loadFile(const char* path, bool quiet, int64_t* size) {
  // Cleared first, so that every failing return leaves the size at 0.
  if (size) *size = 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    if (!quiet) printError("file not found: %s", path ? path : "");
    return nullptr;
  }
  int64_t length = -1;
  if (_fseeki64(file, 0, SEEK_END) == 0) length = _ftelli64(file);
  // The upper bound keeps the length within an int, which the message below casts it to. The seek
  // back to the start is part of the test because the read begins there.
  if (length < 0 || length > INT32_MAX - 16 || _fseeki64(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    if (!quiet) printError("cannot read: %s\n", path);
    return nullptr;
  }
  // calloc zeroes the extra bytes, so text can be scanned as a C string without adding a
  // terminator. An empty file still yields a valid buffer.
  char* data = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 14, 1));
  if (!data) {
    std::fclose(file);
    // Reported even when quiet is set, unlike the other failures.
    printError("out of memory: %s\n", path);
    return nullptr;
  }
  size_t got = std::fread(data, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<size_t>(length)) {
    if (!quiet) printError("cannot read: %s (%d %d)\n", path, static_cast<int>(got), static_cast<int>(length));
    std::free(data);
    return nullptr;
  }
  if (size) *size = length;
  return data;
}

const char* findInPath(const char* name, bool skipCurrentFolder) {
  // The next successful search on the same thread overwrites this, so callers that keep the path
  // must copy it.
  thread_local char result[MAX_PATH + 2];
  if (!name || !name[0]) return nullptr;
  if (!skipCurrentFolder && fileExists(name, false)) {
    if (GetFullPathNameA(name, sizeof result, result, nullptr) == 0) copyString(result, name, sizeof result);
    return result;
  }
  // With no buffer the call returns the size needed, terminating zero included.
  DWORD needed = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (needed == 0) {
    printError("no PATH variable found.\n");
    return nullptr;
  }
  char* path = static_cast<char*>(std::malloc(needed + 1));
  if (!path) return nullptr;
  GetEnvironmentVariableA("PATH", path, needed + 1);
  const char* found = nullptr;
  for (char* entry = path; entry && !found;) {
    char* next = std::strchr(entry, ';');
    // Cuts the copied PATH into entries in place; next is null after the last one, which ends the
    // loop.
    if (next) *next++ = 0;
    // Empty entries are passed over, and a "." entry would bring the skipped current folder back
    // in.
    if (entry[0] && !(skipCurrentFolder && std::strcmp(entry, ".") == 0)) {
      char candidate[MAX_PATH + 2];
      copyString(candidate, entry, sizeof candidate);
      // Without the trim, "C:\bin\" would give a doubled backslash before the name.
      trimRightChars(candidate, "\\");
      appendFormat(candidate, sizeof candidate, "\\%s", name);
      if (fileExists(candidate, false)) {
        copyString(result, candidate, sizeof result);
        found = result;
      }
    }
    entry = next;
  }
  std::free(path);
  return found;
}

void setMemLimit(int64_t megabytes) {
  int64_t bytes = megabytes * 1048576;
  if (megabytes > INT32_MAX || bytes < 10000000) {
    printError("ignoring memlimit, illegal value: %d", static_cast<int>(megabytes));
    return;
  }
  memLimitBytes = bytes;
  memLimitGiven = true;
}

int64_t memLimit() { return memLimitBytes; }
bool memLimitSet() { return memLimitGiven; }

// Works in place because every escape is longer than the one character it yields, so out never
// overtakes in. On an error the length is unchanged, but the front of the buffer may already be
// decoded.
int decodeSlashPatterns(char* buffer, int* length) {
  int in = 0, out = 0;
  const int n = *length;
  while (in < n) {
    char c = buffer[in];
    // A lone backslash at the very end is copied as it stands.
    if (c != '\\' || in + 1 >= n) {
      buffer[out++] = c;
      ++in;
      continue;
    }
    char shown[5];
    char e = buffer[in + 1];
    switch (e) {
      case ' ': buffer[out++] = ' '; in += 2; continue;
      case '\\': buffer[out++] = '\\'; in += 2; continue;
      case 't': buffer[out++] = '\t'; in += 2; continue;
      case 'n': buffer[out++] = '\n'; in += 2; continue;
      case 'r': buffer[out++] = '\r'; in += 2; continue;
      case 'q': buffer[out++] = '"'; in += 2; continue;
      case 'x': {
        padded(buffer + in, 4, shown);
        if (in + 3 >= n) return printError("incomplete hex slash pattern: %.4s   (use \\%.4s instead?)\n", shown, shown) + 9;
        int high = hexDigitValue(buffer[in + 2]), low = hexDigitValue(buffer[in + 3]);
        if (high < 0 || low < 0) return printError("wrong hex slash pattern: %.4s   (use \\%.4s instead?)\n", shown, shown) + 9;
        // For \x41 this is 4 * 16 + 1 = 65, the letter A.
        buffer[out++] = static_cast<char>(high * 16 + low);
        in += 4;
        continue;
      }
      case 'd': {
        padded(buffer + in, 4, shown);
        if (in + 4 >= n) return printError("incomplete decimal slash pattern: %.4s   (use \\%.4s instead?)\n", shown, shown) + 9;
        int value = 0;
        for (int i = 2; i <= 4; ++i) {
          char d = buffer[in + i];
          // 999 marks a bad digit and survives later digits, since multiplying by 10 only makes it
          // larger: \d1x2 ends at 9992 and fails the 255 test.
          if (d < '0' || d > '9') value = 999;
          else value = value * 10 + (d - '0');
        }
        if (value > 255) return printError("wrong decimal slash pattern: %.4s   (use \\%.4s instead?)\n", shown, shown) + 9;
        buffer[out++] = static_cast<char>(value);
        in += 5;
        continue;
      }
      default:
        padded(buffer + in, 2, shown);
        return printError("undefined slash pattern: %.2s   (use \\%.2s instead)\n", shown, shown) + 9;
    }
  }
  // The terminator is written only when the text shrank; at full length, buffer[n] may lie outside
  // the buffer.
  if (out < n) buffer[out] = 0;
  *length = out;
  return 0;
}
}  // namespace pendingbase
