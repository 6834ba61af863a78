// base/src/Base64.cpp - Base64 encoding.
#include "base/Base64.h"

#include "base/EnginePrint.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

void base64EncodeGroup(const unsigned char* bytes, char* out, int count) {
  unsigned b0 = bytes[0];
  unsigned b1 = count > 1 ? bytes[1] : 0;
  unsigned b2 = count > 2 ? bytes[2] : 0;
  out[0] = kAlphabet[b0 >> 2];
  out[1] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
  out[2] = count > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
  out[3] = count > 2 ? kAlphabet[b2 & 0x3F] : '=';
}

int base64Encode(const void* bytes, int64_t count, char* target, int size, int lineLength) {
  if (!target || size < 1) return printError("output buffer overflow (%d)\n", size) + 9;
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  int groupsPerLine = lineLength > 0 ? lineLength / 4 : 0;
  int pos = 0;
  int groupsOnLine = 0;
  int64_t done = 0;
  auto overflow = [&]() {
    target[pos] = '\0';
    return printError("output buffer overflow (%d)\n", size) + 9;
  };
  while (done < count) {
    int real = count - done >= 3 ? 3 : static_cast<int>(count - done);
    char group[4];
    base64EncodeGroup(in + done, group, real);
    done += real;
    for (char c : group) {
      if (pos >= size - 1) return overflow();
      target[pos++] = c;
    }
    ++groupsOnLine;
    bool lineFull = groupsPerLine > 0 && groupsOnLine >= groupsPerLine;
    if (lineFull || done >= count) {
      // The line end is part of the output: a target without room for it fails like one
      // without room for a character. Leaving it out would hand the HTTP client, which takes
      // the CR LF as the end of its "Authorization" header, a request whose next header runs
      // into the credentials.
      if (pos + 2 > size - 1) return overflow();
      target[pos++] = '\r';
      target[pos++] = '\n';
      groupsOnLine = 0;
    }
  }
  target[pos] = '\0';
  return 0;
}
