// textstore/HelpText.cpp - unpacking the stored help text and building the help block with its
// chapter index, sample scripts and link targets.
#include "textstore/HelpText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/KeyMap.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "base/StringTable.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"

namespace {

constexpr uint32_t kHelpSyntaxClass = 8;   // the markup class: links and pictures are shown
constexpr int kLineRoom = help::kMaxLineChars + 1;
constexpr char kOverflowMark = 0x5a;       // stays behind the help buffer unless overrun

struct HelpBuffer {
  char text[help::kBufferChars + 1];  // the unpacked help text, terminated
  char overflowMark;                  // kOverflowMark while nothing was written past text
  bool filled;                        // text was unpacked (or failed: then it is empty)
};
// The process's help: unpacked once, its links found as the help block is made.
struct HelpRecord {
  HelpBuffer buffer = {{}, kOverflowMark, false};  // the unpacked help text
  KeyMap anchors;  // link name -> line of the help block (the value holds the number)
};
HelpRecord helpRecord;

// The line at p up to its first CR or LF, copied into line (at most kMaxLineChars characters);
// false when it is longer. *next is set behind the line's LF (or to its end).
bool takeLine(const char* p, char* line, const char** next) {
  const char* end = p;
  while (*end && *end != '\n') ++end;
  *next = *end ? end + 1 : end;
  const char* cut = p;
  while (cut < end && *cut != '\r') ++cut;
  if (end - p >= help::kMaxLineChars + 1) return false;
  size_t length = static_cast<size_t>(cut - p);
  std::memcpy(line, p, length);
  line[length] = 0;
  return true;
}

bool isChapterLine(const char* line) {
  return strBegins(line, "Chapter ") && std::strstr(line, "   ") != nullptr;
}

bool isSectionLine(const char* line) { return line[0] == '[' && std::strchr(line, ']') != nullptr; }

// Index entries use the view's link markup: "<<" shown text "/" target ">>".
int addIndexEntry(StringTable& index, const char* line) {
  char entry[kLineRoom + 40];
  if (isChapterLine(line)) {
    const char* title = line + 8;
    const char* blanks = std::strstr(title, "   ");
    if (index.numberOfEntries() > 0 && index.addEntry(" ") != 0) return 9;
    std::snprintf(entry, sizeof entry, "   <<%.*s/%.*s>>", static_cast<int>(blanks - title),
                  title, static_cast<int>(blanks - line), line);
    return index.addEntry(entry);
  }
  if (isSectionLine(line)) {
    const char* close = std::strchr(line, ']');
    std::snprintf(entry, sizeof entry, "      <<%.*s/%s>>", static_cast<int>(close - line - 1),
                  line + 1, line);
    return index.addEntry(entry);
  }
  return 0;
}

// Walks the shown lines of the help text: calls visit(line) for each (cut at CR), and stops at
// a line that is too long ("help overflow") or when visit returns non-zero.
template <typename Visit>
void forEachHelpLine(const char* text, bool linuxMode, Visit visit) {
  static char line[kLineRoom + 1];
  const char* p = text;
  while (*p) {
    p = skipPlatformLines(p, linuxMode);
    if (!*p) break;
    const char* next = nullptr;
    if (!takeLine(p, line, &next)) {
      logMessage("help overflow");
      return;
    }
    if (visit(line) != 0) return;
    p = next;
  }
}

// Block 0 of a store holds the stream header; an empty store gets the default one first, so that
// an added text is a text of its own and a later load finds its header block.
bool ensureHeaderBlock(TextStore* store) {
  return store->blockCount() > 0 ||
         (store->addSnapLine(kDefaultSnapHeader, true) == 0 && store->closeLastBlock() == 0);
}

}  // namespace

int unpackRunLength(const uint8_t* packed, int64_t packedSize, char* output, int64_t size,
                    int64_t* written) {
  int64_t out = 0;
  int rc = 0;
  if (!output || size <= 0) {
    if (written) *written = 0;
    return 9;
  }
  int64_t limit = size - 1;  // room for the terminating NUL
  for (int64_t in = 0; in < packedSize && rc == 0;) {
    unsigned n = packed[in++];
    if (n < 64) {
      if (in + n > packedSize) {
        rc = 9;
        break;
      }
      for (unsigned k = 0; k < n; ++k) {
        if (out >= limit) {
          rc = 9;
          break;
        }
        output[out++] = static_cast<char>(packed[in + k]);
      }
      in += n;
      continue;
    }
    unsigned patternLength = n / 64;
    unsigned repeats = n % 64;
    if (in + patternLength > packedSize) {
      rc = 9;
      break;
    }
    for (unsigned r = 0; r < repeats && rc == 0; ++r)
      for (unsigned k = 0; k < patternLength; ++k) {
        if (out >= limit) {
          rc = 9;
          break;
        }
        output[out++] = static_cast<char>(packed[in + k]);
      }
    in += patternLength;
  }
  output[out] = 0;
  if (written) *written = out;
  return rc;
}

int unpackHelp(char* output, int64_t size) {
  return unpackRunLength(packedHelp, packedHelpSize, output, size);
}

const char* helpText() {
  if (helpRecord.buffer.filled) return helpRecord.buffer.text;
  helpRecord.buffer.filled = true;
  if (unpackHelp(helpRecord.buffer.text, sizeof helpRecord.buffer.text) != 0) {
    logError(0, "failed to load help");
    helpRecord.buffer.text[0] = 0;
  } else if (helpRecord.buffer.overflowMark != kOverflowMark) {
    logError(0, "help buffer overflow");
    helpRecord.buffer.text[0] = 0;
  }
  return helpRecord.buffer.text;
}

const char* skipPlatformLines(const char* text, bool linuxMode) {
  const char* p = text;
  while (strBegins(p, "x:") || strBegins(p, linuxMode ? "w:" : "u:")) {
    const char* end = std::strchr(p, '\n');
    if (!end) return p + std::strlen(p);
    p = end + 1;
  }
  if (strBegins(p, linuxMode ? "u:" : "w:") || strBegins(p, "b:")) return p + 2;
  return p;
}

void addHelpAnchor(const char* name, int length, int32_t line) {
  char key[help::kMaxAnchorChars + 1];
  int n = length < help::kMaxAnchorChars ? length : help::kMaxAnchorChars;
  if (n < 0) n = 0;
  std::memcpy(key, name, static_cast<size_t>(n));
  key[n] = 0;
  // The value carries the line number itself; line + 1 keeps line 0 apart from "no value".
  if (helpRecord.anchors.put(key, reinterpret_cast<void*>(static_cast<intptr_t>(line) + 1)) != 0)
    logError(0, "out of memory for help link %s", key);
}

int32_t findHelpAnchor(const char* link) {
  const char* name = link ? link : "";
  if (helpRecord.anchors.isset(name)) {
    intptr_t value = reinterpret_cast<intptr_t>(helpRecord.anchors.get(name));
    return static_cast<int32_t>(value - 1);
  }
  logError(0, "broken help link: %s", name);
  return -1;
}

void clearHelpAnchors() { helpRecord.anchors.reset(); }

TextBlock* addFixedTextBlock(TextStore* store, const char* name, const char* text) {
  if (!store) return nullptr;
  TextBlock* block = ensureHeaderBlock(store) ? store->addBlock(nullptr) : nullptr;
  if (!block) {
    logError(0, "failed to open text (2)");
    return nullptr;
  }
  if (block->open() != 0) {
    logError(0, "failed to open text (3)");
    return nullptr;
  }
  const char* prefix = store->prefixText()[0] ? store->prefixText() : ":file:";
  bool failed = block->setName(name ? name : "") != 0 || block->addText(" ", true) != 0 ||
                block->addText(prefix, true) != 0 || block->addText(name ? name : "", true) != 0;
  static char line[kLineRoom + 1];
  for (const char* p = text ? text : ""; *p && !failed;) {
    const char* next = nullptr;
    if (!takeLine(p, line, &next)) {
      logMessage("text overflow");
      break;
    }
    failed = block->addText(line, true) != 0;
    p = next;
  }
  if (block->close() != 0) return nullptr;
  store->rebuildIndex();
  return block;
}

TextBlock* findHelpBlock(TextStore* store) {
  if (!store) return nullptr;
  for (int i = 0; i < store->blockCount(); ++i) {
    TextBlock* block = store->blockAt(i);
    if (block && block->isHelp && !block->isOpen()) return block;
  }
  return nullptr;
}

TextBlock* buildHelpBlock(TextStore* store, const HelpBuildOptions& options) {
  if (!store) return nullptr;
  const char* text = options.text ? options.text : helpText();
  TextBlock* block = ensureHeaderBlock(store) ? store->addBlock(nullptr) : nullptr;
  if (!block) {
    logError(0, "failed to open help (2)");
    return nullptr;
  }
  if (block->open() != 0) {
    logError(0, "failed to open help (3)");
    return nullptr;
  }
  if (block->setName("// help") != 0) return nullptr;

  // First pass: the index entries of the chapter and section lines.
  StringTable index;
  forEachHelpLine(text, options.linuxMode, [&](const char* line) { return addIndexEntry(index, line); });

  int32_t lineNumber = 0;  // the local number of the next line added
  bool failed = false;
  auto add = [&](const char* line) {
    if (failed) return 9;
    if (block->addText(line, true) != 0) {
      failed = true;
      return 9;
    }
    ++lineNumber;
    return 0;
  };

  const char* prefix = store->prefixText()[0] ? store->prefixText() : ":file:";
  if (store->nameOnPrefixLine) {
    char first[200];
    std::snprintf(first, sizeof first, "%s %s", prefix, "// help");
    (void)add(first);
  } else {
    (void)add(prefix);
    (void)add("// help");
  }
  (void)add("Kavrin - loads folders and files into memory and finds text in them as you type.");
  (void)add("Release 1.7.3 of Jun  4 2019");
  if (options.portableMode) (void)add("Running in PortableApps mode (Kavrin Portable).");
  (void)add("Made by the Kavrin developers: <<https://kavrin.example/[https://kavrin.example/]>>");
  (void)add(" ");

  // Second pass: the lines themselves, with the index, the scripts and the link targets.
  char shown[kLineRoom + 1];
  forEachHelpLine(text, options.linuxMode, [&](const char* line) {
    if (strBegins(line, "{index}")) {
      for (int i = 0; i < index.numberOfEntries(); ++i)
        if (add(index.getEntry(i, 0)) != 0) return 9;
      return 0;
    }
    if (strBegins(line, "{ploven")) {
      int n = std::atoi(line + 7);
      if (n < 1 || n > help::kSampleScripts || !helpSampleScripts[n - 1]) return 0;
      const char* p = helpSampleScripts[n - 1];
      while (*p) {
        const char* next = nullptr;
        if (!takeLine(p, shown, &next)) break;
        if (add(shown) != 0) return 9;
        p = next;
      }
      return 0;
    }
    copyString(shown, line, sizeof shown);
    for (char* at = std::strstr(shown, "@("); at; at = std::strstr(at, "@(")) {
      char* close = std::strchr(at + 2, ')');
      if (!close) {
        logError(0, "helplink error %d", static_cast<int>(lineNumber));
        break;
      }
      addHelpAnchor(at + 2, static_cast<int>(close - at - 2), lineNumber);
      std::memset(at, ' ', static_cast<size_t>(close + 1 - at));
    }
    return add(shown);
  });
  if (block->close() != 0) {
    logError(0, "failed to open help (4)");
    return nullptr;
  }
  block->isHelp = true;
  // Only this block gets the markup class; no name given to a loaded text can ask for it.
  for (uint32_t k = 0; k < block->lineCount; ++k) {
    uint32_t& attr = block->lineAttrSlot(static_cast<int32_t>(k));
    attr = (attr & ~0xFFu) | kHelpSyntaxClass;
  }
  store->rebuildIndex();
  return block;
}
