// bookmarks/BookmarkRecords.cpp - tagged record writers and the section reader.
#include "bookmarks/BookmarkRecords.h"

#include <cstring>

namespace {

// Writes values as a run of tagged records and reads a section of them back for lookup by tag. The
// fourth character of a tag sets the layout: '0' has no value, '1' four bytes, '2' eight bytes,
// and '*' a length followed by that many bytes. Numbers are stored with the high byte first, so
// 0x01020304 becomes 01 02 03 04. readTaggedRecords fills a TaggedSection whose records point into
// the caller's data, which must therefore outlive the section; the find functions then search it.
void putBig32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

uint32_t getBig32(const uint8_t* p) {
  // The bytes are widened before the shift, so a first byte of 0x80 or more does not run into the
  // sign bit of an int.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

const TaggedSection::Record* findRecord(const TaggedSection& s, const char* tag, int n = 0) {
  for (const TaggedSection::Record& r : s.records) {
    // Only three characters are compared, so the layout character plays no part in the lookup. n
    // drops only on a match, so n = 1 yields the second record with that tag.
    if (std::memcmp(r.tag, tag, 3) == 0 && n-- == 0) return &r;
  }
  return nullptr;
}

bool copyText(const TaggedSection::Record* r, char* text, int size) {
  if (!r || r->tag[3] != '*' || size <= 0) return false;
  // One byte is reserved for the terminator: 20 stored bytes read into a buffer of 8 give 7
  // characters and a zero.
  size_t n = r->length < static_cast<uint32_t>(size - 1) ? r->length : static_cast<size_t>(size - 1);
  std::memcpy(text, r->data, n);
  text[n] = 0;
  return true;
}

}  // namespace

// Exactly four characters are read, so a shorter tag must not be passed.
void writeTag(std::string& out, const char* tag) { out.append(tag, 4); }

void writeTagInt(std::string& out, const char* tag, int32_t value) {
  writeTag(out, tag);
  putBig32(out, static_cast<uint32_t>(value));
}

void writeTagUint(std::string& out, const char* tag, uint32_t value) {
  writeTag(out, tag);
  putBig32(out, value);
}

void writeTagByte(std::string& out, const char* tag, uint8_t value) { writeTagUint(out, tag, value); }

void writeTagInt64(std::string& out, const char* tag, int64_t value) {
  // Just the low 32 bits are stored. findTagInt64 extends the sign again, so -1 is written as
  // FFFFFFFF and comes back as -1.
  writeTagUint(out, tag, static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}

void writeTagString(std::string& out, const char* tag, const char* text) {
  size_t n = std::strlen(text);
  writeTagUint(out, tag, static_cast<uint32_t>(n));
  out.append(text, n);
}

void writeTagBlob(std::string& out, const char* tag, const uint8_t* data, uint32_t length) {
  writeTagUint(out, tag, length);
  out.append(reinterpret_cast<const char*>(data), length);
}

// Reads records up to and including endTag. The position advances only on success; after a 9 it is
// unchanged, and the section holds the records read so far.
int readTaggedRecords(const uint8_t* data, size_t size, size_t* position, const char* endTag,
                      TaggedSection* section) {
  section->records.clear();
  size_t start = *position;
  size_t pos = start;
  for (;;) {
    if (pos > size || size - pos < 4) return 9;
    TaggedSection::Record r{};
    std::memcpy(r.tag, data + pos, 4);
    r.tag[4] = 0;
    pos += 4;
    char kind = r.tag[3];
    if (kind == '1' || kind == '2' || kind == '*') {
      // Of the eight bytes of a '2' record only the first four reach the value; the others are
      // skipped.
      size_t need = kind == '2' ? 8 : 4;
      if (size - pos < need) return 9;
      r.value = getBig32(data + pos);
      pos += need;
      if (kind == '*') {
        r.length = r.value;
        if (pos - start + r.length > TaggedSection::kLongestData) return 9;
        if (size - pos < r.length) return 9;
        r.data = data + pos;
        pos += r.length;
      }
    } else if (kind != '0') {
      return 9;
    }
    if (pos - start > TaggedSection::kBufferBytes) return 9;
    section->records.push_back(r);
    // Other '0' records are plain marks that hasTag can find. The end record has been stored too
    // by this point.
    if (kind == '0' && std::memcmp(r.tag, endTag, 4) == 0) {
      *position = pos;
      return 0;
    }
  }
}

bool findTagInt(const TaggedSection& s, const char* tag, int32_t* value) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r) return false;
  *value = static_cast<int32_t>(r->value);
  return true;
}

bool findTagInt32(const TaggedSection& s, const char* tag, uint32_t* value) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r) return false;
  *value = r->value;
  return true;
}

bool findTagByte(const TaggedSection& s, const char* tag, uint8_t* value) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r) return false;
  *value = static_cast<uint8_t>(r->value & 0xFF);
  return true;
}

bool findTagInt64(const TaggedSection& s, const char* tag, int64_t* value) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r) return false;
  *value = static_cast<int64_t>(static_cast<int32_t>(r->value));
  return true;
}

bool findTagChar(const TaggedSection& s, const char* tag, char* value) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r) return false;
  *value = static_cast<char>(r->value & 0xFF);
  return true;
}

bool findTagString(const TaggedSection& s, const char* tag, char* text, int size) {
  return copyText(findRecord(s, tag), text, size);
}

bool findTagStringAt(const TaggedSection& s, const char* tag, int n, char* text, int size) {
  return copyText(findRecord(s, tag, n), text, size);
}

bool findTagBlob(const TaggedSection& s, const char* tag, uint8_t* data, int size, int* length) {
  const TaggedSection::Record* r = findRecord(s, tag);
  if (!r || r->tag[3] != '*' || r->length >= 100001 || size < 0) return false;
  // A longer blob is cut to the buffer, and the length handed back is the number of bytes copied,
  // not the stored one.
  size_t n = r->length < static_cast<uint32_t>(size) ? r->length : static_cast<size_t>(size);
  std::memcpy(data, r->data, n);
  *length = static_cast<int>(n);
  return true;
}

bool hasTag(const TaggedSection& s, const char* tag) { return findRecord(s, tag) != nullptr; }
