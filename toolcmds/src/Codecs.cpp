// toolcmds/src/Codecs.cpp - hex and Base64 codecs and the pattern syntax help.
#include "toolcmds/Codecs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Clock.h"
#include "base/EnginePrint.h"
#include "base/ToolOptions.h"
#include "base/ZMTMD5.h"
#include "fileset/WalkState.h"

// Converts bytes to and from hex and Base64 text, encodes the blanks of a URL, prints the help for
// a malformed replacement pattern and seeds the C random generator. The codecs write into the
// caller's buffer and answer the length produced, or a negative code on failure. encodeUrlBlanks
// runs hexEncode into the process-wide encodedUrlBuffer, so each result lasts only until a later
// call overwrites it.
char encodedUrlBuffer[4096];

namespace {
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The second character is read only when the first is not NUL, so a pair cut off by the terminator
// is not read past. Quiet mode drops the message, not the -1.
int badPair(const char* pair) {
  if (!currentToolOptions.quiet) {
    char shown[3] = {pair[0], pair[0] ? pair[1] : '\0', '\0'};
    printError("invalid hex code: \"%s\" (%02x %02x)\n", shown,
               static_cast<unsigned char>(shown[0]), static_cast<unsigned char>(shown[1]));
  }
  return -1;
}
}  // namespace

// Without a prefix the text is all hex pairs and blanks may stand between pairs, not inside one:
// "4a 4B" gives 2 bytes, "4 a" gives -1. With a prefix only marked pairs are decoded, CR and LF
// are dropped and other characters are copied. The closing NUL is not counted, and capacity must
// be at least 1 even for empty text.
int hexDecode(const char* text, int length, unsigned char* destination, int capacity,
              char prefix) {
  int out = 0;
  int i = 0;
  while (i < length) {
    // The margin of 10 is tested before each character, even a skipped one, and keeps room for the
    // NUL. A 12-byte buffer therefore takes 3 bytes, and any further input gives -2.
    if (capacity - out < 10) {
      if (!currentToolOptions.quiet) printError("buffer overflow on hex decode: %.40s\n", text + i);
      if (capacity > 0) destination[out < capacity ? out : capacity - 1] = 0;
      return -2;
    }
    char c = text[i];
    if (prefix) {
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      if (c != prefix) {
        destination[out++] = static_cast<unsigned char>(c);
        ++i;
        continue;
      }
      ++i;
    } else if (isBlank(c)) {
      ++i;
      continue;
    }
    int high = hexValue(text[i]), low = i + 1 < length ? hexValue(text[i + 1]) : -1;
    if (high < 0 || low < 0) return badPair(text + i);
    destination[out++] = static_cast<unsigned char>(high * 16 + low);
    i += 2;
  }
  destination[out] = 0;
  return out;
}

int hexEncode(const unsigned char* bytes, int length, char* destination, int capacity,
              char prefix, const char* encodeSet) {
  int out = 0;
  for (int i = 0; i < length; ++i) {
    if (capacity - out < 10) {
      if (!currentToolOptions.quiet) {
        printError("buffer overflow on %chex encode: %.40s\n", prefix ? prefix : ' ',
                   reinterpret_cast<const char*>(bytes));
      }
      if (capacity > 0) destination[out < capacity ? out : capacity - 1] = 0;
      return -2;
    }
    unsigned char b = bytes[i];
    // strchr also finds the terminator of the set, so a zero byte is tested first and copied raw.
    // With the set " " and prefix '%', "a b" becomes "a%20b"; without a set every byte is encoded.
    if (encodeSet && (b == 0 || !std::strchr(encodeSet, b))) {
      destination[out++] = static_cast<char>(b);
      continue;
    }
    if (prefix) destination[out++] = prefix;
    destination[out++] = "0123456789ABCDEF"[b >> 4];
    destination[out++] = "0123456789ABCDEF"[b & 15];
  }
  destination[out] = 0;
  return out;
}

// Answers the Base64 digit plus one, so that 0 can mean "not a digit", which covers '=' and line
// ends.
int base64CharValue(int c) {
  if (c >= 'A' && c <= 'Z') return 1 + c - 'A';
  if (c >= 'a' && c <= 'z') return 27 + c - 'a';
  if (c >= '0' && c <= '9') return 53 + c - '0';
  if (c == '+') return 63;
  if (c == '/') return 64;
  return 0;
}

// Takes digits 0 to 63, already lowered by one; the casts drop the bits that belong to the
// neighbouring byte. "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110, "Man".
void base64DecodeGroup(const unsigned char values[4], unsigned char out[3]) {
  out[0] = static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4));
  out[1] = static_cast<unsigned char>((values[1] << 4) | (values[2] >> 2));
  out[2] = static_cast<unsigned char>((values[2] << 6) | values[3]);
}

// Padding and foreign characters are skipped wherever they stand. No NUL is written behind the
// result.
int base64Decode(const char* text, int length, unsigned char* destination, int capacity) {
  unsigned char values[4];
  int have = 0, out = 0;
  for (int i = 0; i < length; ++i) {
    int v = base64CharValue(static_cast<unsigned char>(text[i]));
    if (v == 0) continue;
    values[have++] = static_cast<unsigned char>(v - 1);
    if (have == 4) {
      if (capacity - out < 3) return -1;
      base64DecodeGroup(values, destination + out);
      out += 3;
      have = 0;
    }
  }
  // Two leftover digits hold one byte and three hold two: "TQ==" gives "M". A single leftover
  // digit holds no whole byte and is ignored.
  if (have >= 2) {
    for (int k = have; k < 4; ++k) values[k] = 0;
    unsigned char group[3];
    base64DecodeGroup(values, group);
    if (capacity - out < have - 1) return -1;
    std::memcpy(destination + out, group, have - 1);
    out += have - 1;
  }
  return out;
}

// False also means that nothing needed encoding, so the buffer is meaningful only after true.
bool encodeUrlBlanks(const char* text) {
  const char* scheme = std::strstr(text, "//");
  if (!scheme) return false;
  // The search starts behind "//", so blanks are encoded from the first slash after the host
  // onwards.
  const char* slash = std::strchr(scheme + 2, '/');
  if (!slash || !std::strchr(slash, ' ')) return false;
  size_t head = static_cast<size_t>(slash - text);
  if (head >= sizeof encodedUrlBuffer) return false;
  std::memcpy(encodedUrlBuffer, text, head);
  int n = hexEncode(reinterpret_cast<const unsigned char*>(slash),
                    static_cast<int>(std::strlen(slash)), encodedUrlBuffer + head,
                    static_cast<int>(sizeof encodedUrlBuffer - head), '%', " ");
  if (n < 0) return false;
  if (currentToolOptions.debug) printMessage("encoded: %s\n", encodedUrlBuffer);
  return true;
}

int printPatternSyntaxHelp(const char* error, const char* offending, const char* patternFile,
                           int lineNumber) {
  if (patternFile) {
    printError("%s: %s [within %s:%d]\n", error, offending, patternFile, lineNumber);
  } else {
    printError("%s: %s\n", error, offending);
  }
  // The hint depends on the exact error wording that the caller passes.
  if (std::strcmp(error, "unexpected command") == 0) {
    printNote(patternFile ? "use :text or :binary followed by pattern lines\n"
                          : "use -text ... or -binary ...\n");
  }
  printNote("patterns must look like \"/from/to/\" or \"_from_to_\",\n");
  printNote("with three times a delimiter character like / or _\n");
  printNote("to search text \"%s\" try \"/%s/\" or \"_%s_\" etc.\n", offending, offending, offending);
  printNote("if \"%s\" is a single filename, specify it as first parameter.\n", offending);
  if (std::strchr(offending, '"')) {
    printNote("surround your expression by two double quotes \"\"\n");
    printNote("escape inner quotes as \\\" or \\q (with -spat option)\n");
  }
  printNote("say -dir ... -file ... to specify multiple target files.\n");
  walkState.walkRefused = 1;
  return 9;
}

// The list ends at a null pointer and may itself be null; the time alone then decides the seed.
void seedRandomFromArgs(const char* const* texts) {
  ZMTMD5 digest;
  int64_t now = getTimeNow();
  unsigned char timeBytes[8];
  for (int i = 0; i < 8; ++i) timeBytes[i] = static_cast<unsigned char>(now >> (8 * i));
  digest.update(timeBytes, 8);
  for (; texts && *texts; ++texts) {
    if (**texts) digest.update(*texts, static_cast<int64_t>(std::strlen(*texts)));
  }
  const unsigned char* d = digest.digest();
  uint32_t seed = static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 |
                  static_cast<uint32_t>(d[2]) << 16 | static_cast<uint32_t>(d[3]) << 24;
  std::srand(seed);
}
