// probe/ProbeTextStore.cpp - kvprobe utf8dec and store: the loaders' UTF-8 decoding, and a
// stream read into the text store as single-text mode reads it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProbeCommand.h"
#include "ProbeStoreLoad.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "config/KNConfig.h"
#include "search/CodePage.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "textstore/TextStoreSeams.h"
#include "textstore/Utf8Decoder.h"
#include "view/SyntaxType.h"

namespace {
// Sequences the page has a byte for are converted; every other byte passes unchanged.
int runUtf8Dec(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvprobe utf8dec CODEPAGE < utf8\n");
    return 1;
  }
  utfdec.init(std::atoi(argv[1]), static_cast<int>(GetACP()));
  std::string in;
  int c;
  while ((c = std::getchar()) != EOF) in += static_cast<char>(c);
  std::string out(in.size() + 1, '\0');
  TextBlock block;
  int64_t n = block.decodeUtf8(in.data(), static_cast<int64_t>(in.size()), out.data(),
                               out.data() + out.size(), true);
  std::fwrite(out.data(), 1, static_cast<size_t>(n), stdout);
  return 0;
}

// Lines of a file with their LF, as the virtual file layer delivers them: CR dropped, NUL and
// 0x1A shown as '.', a longer line in pieces of at most 4086 characters.
class LineReader {
public:
  explicit LineReader(FILE* file) : file_(file) {}
  bool next(std::string* line) {
    line->clear();
    int c;
    while (line->size() < TextStore::kSnapLineChars && (c = std::fgetc(file_)) != EOF) {
      if (c == '\r') continue;
      if (c == 0 || c == 0x1A) c = '.';
      *line += static_cast<char>(c);
      if (c == '\n') break;
    }
    return !line->empty();
  }

private:
  FILE* file_;
};

// A plain text becomes one record behind the default header; its lines that would read as a
// record or stream header get a "'" in front, as the snapshot producer writes them.
int feedPlainText(LineReader& reader, std::string first, const char* name) {
  int rc = textStore.addSnapLine(kDefaultSnapHeader, true);
  if (rc == 0) rc = textStore.addSnapLine(":file:", true);
  if (rc == 0) rc = textStore.addSnapLine(name, true);
  std::string line = std::move(first);
  do {
    if (rc != 0) break;
    if (textStore.hasPrefix(line.c_str()) || isSnapfileHeader(line.c_str())) line = "'" + line;
    rc = textStore.addSnapLine(line.c_str(), true);
  } while (reader.next(&line));
  if (rc == 0) rc = textStore.addSnapLine("", true);
  return rc;
}

}  // namespace

int loadProbeStore(const char* name) {
  FILE* file = std::fopen(name, "rb");
  if (!file) {
    std::fprintf(stderr, "cannot read: %s\n", name);
    return 9;
  }
  int page = static_cast<int>(GetACP());
  codePage.select(page);
  utfdec.init(page, page);
  if (KNConfig::init() != 0 || KNConfig::resetToDefaults() != 0) {
    std::fclose(file);
    std::fprintf(stderr, "KNConfig init failed\n");
    return 9;
  }
  textStoreSeams.syntaxTypeOfFile = syntaxTypeOfFile;
  clearMessageLog();

  LineReader reader(file);
  std::string line;
  textStore.loadBegin();
  if (reader.next(&line)) {
    if (isSnapfileHeader(line.c_str())) {
      // Single-text mode: every line to the store until the end or a non-zero result.
      do {
        if (textStore.addSnapLine(line.c_str(), true, static_cast<int64_t>(line.size())) != 0) break;
      } while (reader.next(&line));
    } else {
      feedPlainText(reader, line, name);
    }
  }
  std::fclose(file);
  return textStore.finishLoad();
}

namespace {
int runStore(int argc, char** argv) {
  const char* name = nullptr;
  bool attributes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--attr") == 0) {
      attributes = true;
    } else {
      name = argv[i];
    }
  }
  if (!name) {
    std::fprintf(stderr, "usage: kvprobe store FILE [--attr]\n");
    return 1;
  }
  int rc = loadProbeStore(name);
  if (rc == 9 && textStore.blockCount() == 0) return 9;

  std::printf("blocks=%d lines=%ld\n", textStore.blockCount(), static_cast<long>(textStore.lineCount()));
  // One line past the end shows the fixed text of a line no block holds.
  for (int32_t i = 0; i <= textStore.lineCount(); ++i) {
    const char* text = textStore.lineText(i);
    uint32_t attr = textStore.lineAttr(i);
    if (attributes) {
      std::printf("%ld\t%s\t%08x\n", static_cast<long>(i), text, static_cast<unsigned>(attr));
    } else {
      std::printf("%ld\t%s\n", static_cast<long>(i), text);
    }
  }
  // The load's log, oldest first, for the checks that look at notes and errors.
  for (int slot = 99; slot >= 0; --slot) {
    const char* logged = messageLogLine(slot);
    if (logged[0]) std::fprintf(stderr, "log: %s\n", logged);
  }
  return rc;
}

ProbeRegistrar utf8decCommand({"utf8dec", "CODEPAGE < utf8: the code-page bytes of the loaders' UTF-8 decoding", runUtf8Dec});
ProbeRegistrar storeCommand({"store", "FILE [--attr]: FILE read into the text store; its blocks, its lines and one past the end, with --attr their attribute words", runStore});
}  // namespace
