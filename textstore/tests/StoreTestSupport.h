// textstore/tests/StoreTestSupport.h - rendering blocks and stores as text, and log checks.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/MessageLog.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

// The block's lines joined with '|'.
inline std::string blockText(const TextBlock& block) {
  std::string out;
  for (uint32_t i = 0; i < block.lineCount; ++i) {
    if (i) out += '|';
    out += block.line(static_cast<int32_t>(i));
  }
  return out;
}

// The raw used bytes of an open block, LFs shown as '|'.
inline std::string rawText(const TextBlock& block) {
  std::string out(block.data ? block.data : "", block.data ? static_cast<size_t>(block.used) : 0);
  for (char& c : out) {
    if (c == '\n') c = '|';
  }
  return out;
}

// Every global line as "N:text", joined with '|'.
inline std::string storeText(TextStore& store) {
  std::string out;
  for (int32_t i = 0; i < store.lineCount(); ++i) {
    if (i) out += '|';
    out += std::to_string(i) + ":" + store.lineText(i);
  }
  return out;
}

// Lines of the message log that contain the text.
inline int logCount(const char* text) {
  int n = 0;
  for (int i = 0; i < 100; ++i) {
    if (std::strstr(messageLogLine(i), text)) ++n;
  }
  return n;
}

// Feeds a stream given as one text with LFs through TextStore::addSnapLine, as the single-text
// reader does (one line at a time, blank-end flag on); the first non-zero result.
inline int feedLines(TextStore& store, const std::string& stream) {
  size_t pos = 0;
  while (pos < stream.size()) {
    size_t lf = stream.find('\n', pos);
    std::string line = stream.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos + 1);
    pos = lf == std::string::npos ? stream.size() : lf + 1;
    int rc = store.addSnapLine(line.c_str(), true);
    if (rc != 0) return rc;
  }
  return 0;
}

// A temporary file with the given bytes, removed with the object.
struct ScratchFile {
  explicit ScratchFile(const std::string& bytes, const char* name = "kv-textstore-test.txt") {
    char dir[260];
    GetTempPathA(sizeof dir, dir);
    path = std::string(dir) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};
