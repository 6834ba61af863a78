// probe/ProbeFiles.cpp - kvprobe file digests, time texts and size values.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "ProbeCommand.h"
#include "base/EngineGlobals.h"
#include "base/SizeValue.h"
#include "base/Strings.h"
#include "base/TimeTexts.h"
#include "base/ZMTMD5.h"

namespace {
// The digest of md5OfFile, its first `length` bytes as lower-case hex and LF; 9 unreadable.
int printFileDigest(const char* name, int length) {
  unsigned char digest[16];
  if (md5OfFile(name, digest) != 0) {
    std::fprintf(stderr, "cannot read: %s\n", name);
    return 9;
  }
  std::printf("%s\n", bytesAsHex(digest, length, nullptr, 300, true));
  return 0;
}

int runMd5(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe md5 FILE\n");
    return 1;
  }
  return printFileDigest(argv[1], 16);
}

int runCrc32(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe crc32 FILE\n");
    return 1;
  }
  md5Modes.md5CrcMode = 1;  // the digest object's CRC mode, as "-crcmd5" sets it
  return printFileDigest(argv[1], 4);
}

int runTimeText(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe timetext SECONDS [FLAGS]\n");
    return 1;
  }
  int64_t seconds = std::strtoll(argv[1], nullptr, 10);
  int flags = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 0)) : 0;
  std::printf("%s\n", timeAsText(seconds, flags, false));
  return 0;
}

// Engine messages as the console printers word them, on standard output.
int printEngineMessage(int kind, const char* text) {
  std::printf("%s%s\n", kind == 1 ? "error: " : kind == 2 ? "warn : " : "note : ", text);
  return 0;
}

int runSizeValue(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe sizevalue TEXT\n");
    return 1;
  }
  engine.MessageCallback = printEngineMessage;
  int64_t size = parseSizeValue(argv[1], "-minsize=", false);
  if (size < 0) return 9;
  std::printf("%" PRId64 "\n", size);
  return 0;
}

const ProbeRegistrar md5Command({"md5", "FILE: the MD5 of the file as 32 hex digits", runMd5});
const ProbeRegistrar crc32Command({"crc32", "FILE: the CRC-32 of the file as 8 hex digits", runCrc32});
const ProbeRegistrar timeTextCommand({"timetext", "SECONDS [FLAGS]: timeAsText of the time", runTimeText});
const ProbeRegistrar sizeValueCommand({"sizevalue", "TEXT: the size parseSizeValue reads, or its message",
                                 runSizeValue});
}  // namespace
