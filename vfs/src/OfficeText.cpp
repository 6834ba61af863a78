// vfs/src/OfficeText.cpp - the XML of office parts as plain text lines, and the mapping of
// their characters to the code page.
#include "vfs/OfficeText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CodePageMap.h"
#include "base/EngineGlobals.h"
#include "base/EnginePrint.h"
#include "base/Utf8Reader.h"
#include "base/ToolOptions.h"

namespace {
constexpr int kTagMax = 290;           // longer tags are ignored
constexpr int kWrapColumn = 60;        // a blank at or after this column ends the line
constexpr int kProgressSlice = 1000;   // XML bytes between progress marks
constexpr int kCountWindow = 200;      // uniqueCount must begin within these bytes
constexpr const char* kUniqueCount = "uniqueCount=\"";

// The shared string table of a spreadsheet: item texts, decoded in place.
struct SharedStrings {
  char** items = nullptr;  // count pointers into the table
  int count = 0;
  ~SharedStrings() { std::free(items); }
};

// The next item of the table at or after cursor: its text from *begin to *end (exclusive).
// The cursor to go on from, or none when there is no further complete item.
char* nextSharedItem(char* cursor, char** begin, char** end) {
  char* item = std::strstr(cursor, "<si>");
  if (!item) return nullptr;
  char* text = item + 4;
  if (std::strncmp(text, "<t>", 3) == 0 || std::strncmp(text, "<t ", 3) == 0) {
    char* close = std::strchr(text, '>');
    if (!close) return nullptr;
    text = close + 1;
    *end = std::strstr(text, "</t>");
  } else if (std::strncmp(text, "<t/>", 4) == 0) {
    text += 4;
    *end = std::strstr(text, "</si>");
  } else {
    *end = std::strstr(text, "</si>");
  }
  if (!*end) return nullptr;
  *begin = text;
  return *end + 1;
}

// The UTF-8 form of a character without a mapping, as the text holds it: its own bytes, or for
// an entity or character reference the character it stands for. The byte count.
int unmappedBytes(const char* text, int start, int end, uint32_t code, char* out) {
  if (text[start] == '&' && end - start > 1) return encodeUtf8(out, 8, code);
  std::memmove(out, text + start, static_cast<size_t>(end - start));
  return end - start;
}

// The markup inside a formatted item: its runs' text elements hold the text; the phonetic
// readings ("<rPh>", shown above East Asian text) and the format records hold none of it.
class SharedItemMarkup {
public:
  // An item that holds markup at all is formatted (an entity or a reference is never markup).
  explicit SharedItemMarkup(const char* item) : formatted_(std::strchr(item, '<') != nullptr) {}
  // Takes the tag from '<' to '>'.
  void onTag(const char* tag, size_t length) {
    std::string name(tag, length);
    if (matchXmlTag(name.c_str(), "<rPh")) {
      phonetic_ = name[length - 2] != '/';
    } else if (matchXmlTag(name.c_str(), "</rPh")) {
      phonetic_ = false;
    } else if (matchXmlTag(name.c_str(), "<t")) {
      inText_ = name[length - 2] != '/';
    } else if (matchXmlTag(name.c_str(), "</t")) {
      inText_ = false;
    }
  }
  // A character outside the tags belongs to the item's text.
  bool isText() const { return !phonetic_ && (inText_ || !formatted_); }

private:
  bool formatted_;          // only the item's text elements hold text
  bool inText_ = false;     // inside "<t>" .. "</t>"
  bool phonetic_ = false;   // inside "<rPh>" .. "</rPh>"
};

// Decodes one item in place: UTF-8 with entities, mapped to the code page, characters without
// a mapping kept as their UTF-8 bytes. A formatted item (runs of "<r>" with their "<rPr>"
// format) gives the text of its runs, without markup and without phonetic readings.
void decodeSharedItem(char* text) {
  Utf8Reader reader;
  reader.decodeEntities = true;
  reader.init(text, -1);
  char* out = text;
  SharedItemMarkup markup(text);
  int tagStart = -1;
  while (reader.hasMore()) {
    int start = reader.pos;
    uint32_t code = reader.nextChar();
    if (code == 0) break;
    bool fromEntity = text[start] == '&' && reader.pos - start > 1;
    if (tagStart >= 0) {
      if (code == '>' && !fromEntity) {
        markup.onTag(text + tagStart, static_cast<size_t>(reader.pos - tagStart));
        tagStart = -1;
      }
      continue;
    }
    if (code == '<' && !fromEntity) {
      tagStart = start;
      continue;
    }
    if (!markup.isText()) continue;
    // The text written so far never reaches the tag being read: output is never longer than
    // the input it comes from, and a tag is kept until it ends.
    unsigned char mapped = mapOfficeChar(code);
    if (mapped) {
      *out++ = static_cast<char>(mapped);
    } else {
      out += unmappedBytes(text, start, reader.pos, code, out);
    }
  }
  *out = '\0';
}

// Reads the table into shared. False (after the warning) when the item count differs from the
// table's own uniqueCount.
bool readSharedStrings(char* table, SharedStrings* shared, const char* name) {
  int expected = -1;
  for (int i = 0; i < kCountWindow && table[i]; ++i) {
    if (_strnicmp(table + i, kUniqueCount, std::strlen(kUniqueCount)) == 0) {
      expected = std::atoi(table + i + std::strlen(kUniqueCount));
      break;
    }
  }
  char *begin, *end;
  int found = 0;
  for (char* cursor = table; (cursor = nextSharedItem(cursor, &begin, &end)) != nullptr;) ++found;
  if (expected >= 0 && expected != found) {
    printWarning("unknown xls content (%d/%d): %s", found, expected, name);
    return false;
  }
  if (found == 0) return true;
  shared->items = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<size_t>(found)));
  if (!shared->items) return false;
  for (char* cursor = table; shared->count < found && (cursor = nextSharedItem(cursor, &begin, &end));) {
    *end = '\0';
    decodeSharedItem(begin);
    shared->items[shared->count++] = begin;
  }
  return true;
}

bool matchesAny(const char* tag, const char* a, const char* b, const char* c) {
  return matchXmlTag(tag, a) || matchXmlTag(tag, b) || (c && matchXmlTag(tag, c));
}

enum class CellState { kNone, kSharedCell, kValueIsIndex };

// One pass of the conversion: measuring (no output buffer) or writing.
class OfficeXmlState {
public:
  OfficeXmlState(const char* xml, int64_t length, const SharedStrings* shared, char* out,
                 int64_t limit, const RawLineSink* rawLines)
      : xml_(xml), length_(length), shared_(shared), out_(out), limit_(limit), rawLines_(rawLines) {}

  // The bytes the pass produced.
  int64_t run();

private:
  void onTag(int64_t start, int64_t end);
  void onText(unsigned char c, int64_t start, Utf8Reader& reader);
  void emit(const char* bytes, int64_t count);
  void writeSeparator(const char* separator);
  void writePending();
  void reportProgress(int64_t xmlPos);

  const char* xml_;
  int64_t length_;
  const SharedStrings* shared_;  // none outside spreadsheets
  char* out_;                    // none while measuring
  int64_t limit_;                // bytes the writing pass may produce
  const RawLineSink* rawLines_;  // where pieces of the pass are shown, or none
  int64_t written_ = 0;          // bytes produced
  bool overflow_ = false;        // the writing pass went past limit_
  bool inTag_ = false;
  int64_t tagStart_ = 0;         // offset of the tag's '<'
  const char* pending_ = nullptr; // separator waiting for the next text
  int rowDepth_ = 0;
  bool cellWrapped_ = false;     // a line of the current row's cell was wrapped
  int lineLength_ = 0;
  CellState cell_ = CellState::kNone;
  bool formula_ = false;
  char last_[2] = {0, 0};        // the last two bytes produced
  int64_t xmlMark_ = 0;          // progress marks
  int64_t outMark_ = 0;
  int slices_ = 0;
};

int64_t OfficeXmlState::run() {
  Utf8Reader reader;
  reader.decodeEntities = true;
  reader.rawBytes = false;
  reader.init(xml_, static_cast<int>(length_));
  while (reader.hasMore() && !overflow_ && !engine.stopRequest.load()) {
    int64_t start = reader.pos;
    uint32_t code = reader.nextChar();
    if (code == 0) break;
    // Characters written as entities are text, never markup.
    bool fromEntity = xml_[start] == '&' && reader.pos - start > 1;
    unsigned char c = mapOfficeChar(code);
    if (inTag_) {
      if (c == '>' && !fromEntity) {
        inTag_ = false;
        onTag(tagStart_, reader.pos);
      }
    } else if (c == '<' && !fromEntity) {
      inTag_ = true;
      tagStart_ = start;
    } else if (c == 0) {
      writePending();
      char bytes[8];
      int count = unmappedBytes(xml_, static_cast<int>(start), reader.pos, code, bytes);
      emit(bytes, count);
      lineLength_ += count;
    } else {
      onText(c, start, reader);
    }
    reportProgress(reader.pos);
  }
  return written_;
}

void OfficeXmlState::onTag(int64_t start, int64_t end) {
  if (end - start >= kTagMax) return;
  char tag[kTagMax + 1];
  std::memcpy(tag, xml_ + start, static_cast<size_t>(end - start));
  tag[end - start] = '\0';
  if (rowDepth_ == 0 && (matchXmlTag(tag, "</text:p") || matchXmlTag(tag, "</w:p"))) {
    writeSeparator("\n\n");
    return;
  }
  if (matchesAny(tag, "<table:table-row", "<w:tr", "<row")) {
    ++rowDepth_;
    cellWrapped_ = false;
  }
  if (rowDepth_ > 0 && matchesAny(tag, "</table:table-cell", "</w:tc", "</c")) {
    pending_ = cellWrapped_ ? "\n\n" : "\t";
  }
  const char* atOnce = nullptr;
  if (matchesAny(tag, "</table:table-row", "</w:tr", "</row")) {
    --rowDepth_;
    atOnce = "\n";
  } else if (matchesAny(tag, "<text:line-break", "<w:br", nullptr)) {
    atOnce = "\n";
  } else if (matchesAny(tag, "<text:tab", "<w:tab", nullptr)) {
    atOnce = "\t";
  }
  if (atOnce) {
    pending_ = nullptr;
    writeSeparator(atOnce);
    return;
  }
  if (!shared_) return;
  if (matchXmlTag(tag, "<c")) {
    cell_ = std::strstr(tag, "t=\"s\"") ? CellState::kSharedCell : CellState::kNone;
  } else if (matchXmlTag(tag, "<v")) {
    if (cell_ == CellState::kSharedCell) cell_ = CellState::kValueIsIndex;
  } else if (matchXmlTag(tag, "<f")) {
    formula_ = true;
  } else if (matchXmlTag(tag, "</f")) {
    formula_ = false;
  }
}

void OfficeXmlState::onText(unsigned char c, int64_t start, Utf8Reader& reader) {
  writePending();
  if (cell_ == CellState::kValueIsIndex) {
    cell_ = CellState::kNone;
    if (std::isdigit(static_cast<unsigned char>(xml_[start]))) {
      int64_t index = 0, pos = start;
      while (pos < length_ && std::isdigit(static_cast<unsigned char>(xml_[pos]))) {
        if (index < 100000000) index = index * 10 + (xml_[pos] - '0');
        ++pos;
      }
      reader.pos = static_cast<int>(pos);
      if (index < shared_->count) {
        const char* text = shared_->items[index];
        int64_t length = static_cast<int64_t>(std::strlen(text));
        emit(text, length);
        lineLength_ += static_cast<int>(length);
      }
      return;
    }
  }
  if (formula_) return;
  char byte = static_cast<char>(c);
  emit(&byte, 1);
  ++lineLength_;
  if (lineLength_ >= kWrapColumn && c == ' ') {
    emit("\n", 1);
    lineLength_ = 0;
    if (rowDepth_ > 0) cellWrapped_ = true;
  }
}

void OfficeXmlState::emit(const char* bytes, int64_t count) {
  if (count <= 0) return;
  if (out_) {
    if (written_ + count > limit_) {
      printError("int. #2181221 %d %d", static_cast<int>(written_ + count), static_cast<int>(limit_));
      overflow_ = true;
      return;
    }
    std::memcpy(out_ + written_, bytes, static_cast<size_t>(count));
  }
  written_ += count;
  if (count >= 2) {
    last_[0] = bytes[count - 2];
    last_[1] = bytes[count - 1];
  } else {
    last_[0] = last_[1];
    last_[1] = bytes[0];
  }
}

void OfficeXmlState::writeSeparator(const char* separator) {
  // No more than one empty line in a row.
  if (!(separator[0] == '\n' && last_[0] == '\n' && last_[1] == '\n')) {
    emit(separator, static_cast<int64_t>(std::strlen(separator)));
  }
  lineLength_ = 0;
}

void OfficeXmlState::writePending() {
  if (!pending_) return;
  const char* separator = pending_;
  pending_ = nullptr;
  writeSeparator(separator);
}

void OfficeXmlState::reportProgress(int64_t xmlPos) {
  if (xmlPos - xmlMark_ <= kProgressSlice) return;
  ++slices_;
  int every = out_ ? 8 : 64;
  const RawLineSink* sink = rawLines_;
  if (sink && sink->line && slices_ % every == 0) {
    if (out_) {
      sink->line(sink->context, out_ + outMark_, static_cast<int>(written_ - outMark_));
    } else {
      sink->line(sink->context, xml_ + xmlMark_, static_cast<int>(xmlPos - xmlMark_));
    }
  }
  xmlMark_ = xmlPos;
  outMark_ = written_;
}
}  // namespace

bool matchXmlTag(const char* tag, const char* name) {
  size_t length = std::strlen(name);
  if (std::strncmp(tag, name, length) != 0) return false;
  char next = tag[length];
  return next == ' ' || next == '/' || next == '>';
}

unsigned char mapOfficeChar(uint32_t code) {
  if (code >= 0x2010 && code <= 0x2015) return '-';
  if (code == 0x2016) return '|';
  if (code == 0x2017) return '_';
  if (code >= 0x2018 && code <= 0x201B) return '\'';
  if (code >= 0x201C && code <= 0x201F) return '"';
  if (code == 0x2022 || code == 0x2023) return '*';
  if (code >= 0x2024 && code <= 0x2027) return '.';
  if (code > 0xFFFF) return 0;
  return codePageMaps.engineCodePageMap.unicodeToAnsi(static_cast<uint16_t>(code));
}

char* officeXmlToText(const char* xml, int64_t length, int64_t* outLength, char* sharedStrings,
                      const char* name, const RawLineSink* rawLines) {
  *outLength = 0;
  if (!xml || length <= 0) return nullptr;
  SharedStrings shared;
  if (sharedStrings && !readSharedStrings(sharedStrings, &shared, name ? name : "")) return nullptr;
  const SharedStrings* table = sharedStrings ? &shared : nullptr;
  int64_t measured = OfficeXmlState(xml, length, table, nullptr, 0, rawLines).run();
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(measured) + 100));
  if (!text) {
    printError("out of memory: %s", name ? name : "");
    return nullptr;
  }
  int64_t written = OfficeXmlState(xml, length, table, text, measured, rawLines).run();
  text[written] = '\0';
  *outLength = written;
  return text;
}
