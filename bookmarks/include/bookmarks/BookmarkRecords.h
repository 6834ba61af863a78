// bookmarks/BookmarkRecords.h - the tagged records of bookmark set files: writers into a byte
// string and a bounds-checked reader of one section at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A record is a 4-character tag whose fourth character gives what follows: '0' nothing, '1' a
// 32-bit integer, '2' 8 bytes, '*' a 32-bit length n and n bytes. All integers big-endian.
void writeTag(std::string& out, const char* tag);
void writeTagInt(std::string& out, const char* tag, int32_t value);
void writeTagUint(std::string& out, const char* tag, uint32_t value);
void writeTagByte(std::string& out, const char* tag, uint8_t value);   // widened to 32 bits
void writeTagInt64(std::string& out, const char* tag, int64_t value);  // its low 32 bits
void writeTagString(std::string& out, const char* tag, const char* text);
void writeTagBlob(std::string& out, const char* tag, const uint8_t* data, uint32_t length);

// The records of one section, pointing into the file bytes.
struct TaggedSection {
  static constexpr size_t kBufferBytes = 100000;   // a section must fit this
  static constexpr size_t kLongestData = 99900;    // a '*' record may not pass this offset
  struct Record {
    char tag[5];            // the tag as read, terminated
    uint32_t value;         // the integer after the tag ('*': the length); 0 for a marker
    const uint8_t* data;    // '*': its bytes; else none
    uint32_t length;        // '*': n; else 0
  };
  std::vector<Record> records;
};

// Reads the file bytes from *position up to and including the marker endTag. 0 found, with the
// position behind it; 9 when the data ends first, a record passes the end of the data, a '*'
// record passes kLongestData from the section's start, the section passes kBufferBytes, or a
// tag's kind character is unknown. Other markers on the way are kept.
int readTaggedRecords(const uint8_t* data, size_t size, size_t* position, const char* endTag,
                      TaggedSection* section);

// Lookups by the first three characters of the tag (the kind is not compared); the first
// match wins. False when there is none (outputs untouched).
bool findTagInt(const TaggedSection& s, const char* tag, int32_t* value);
bool findTagInt32(const TaggedSection& s, const char* tag, uint32_t* value);
bool findTagByte(const TaggedSection& s, const char* tag, uint8_t* value);     // lowest byte
bool findTagInt64(const TaggedSection& s, const char* tag, int64_t* value);    // sign-extended
bool findTagChar(const TaggedSection& s, const char* tag, char* value);        // lowest byte
// At most size - 1 characters and a terminator; only '*' records give text.
bool findTagString(const TaggedSection& s, const char* tag, char* text, int size);
// The n-th record (0 first) of the tag as text, for repeated records.
bool findTagStringAt(const TaggedSection& s, const char* tag, int n, char* text, int size);
// At most size bytes into data, their count in *length; false for a length of 100,001 or more.
bool findTagBlob(const TaggedSection& s, const char* tag, uint8_t* data, int size, int* length);
// The tag is present.
bool hasTag(const TaggedSection& s, const char* tag);
