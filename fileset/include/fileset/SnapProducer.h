// fileset/SnapProducer.h - the snapshot command: every selected file becomes one snap record
// (header line, name line, content lines, an empty line) passed piece by piece to the sink.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/StringTable.h"

class Coi;
struct WalkRun;

constexpr const char* kRecordPrefix = ":file:";  // the record prefix; nothing changes it
constexpr int kSnapHeaderColumn = 78;            // the header's attributes end at this column
constexpr int kSnapHeaderSize = 250;             // header line buffer
constexpr int kSnapNameMax = 511;                // characters of a record's name line
constexpr int kSnapLineSize = 4096;              // line buffer; a stored line holds 4,086
constexpr int kSnapTargetMax = 990;              // names of the snapfile target list

// What the snapshot commands keep beyond one walk: the engine's own output file and the names
// of the snapfile target list.
struct SnapProducer {
  // The engine's own snap output file, written when the walk's sink has no snap output; none in
  // this program.
  FILE* outputFile = nullptr;
  StringTable targets;  // names of the snapfile target list (command type 6)
};
extern SnapProducer snapProducer;

// The file's snap record: text files line by line (a content line that begins like a stream
// header or with the prefix gets a "'" in front; longer lines come in pieces with a warning;
// "-wrap=" cuts at the last blank, TAB or comma), wanted binary files as extracted text, an
// existing snapfile skipped or copied. 0; the sink's or a hook's non-zero answer; 1 when the
// accept hook refused a text file. A file that cannot be opened is a warning and 0. The pieces
// and progress go to the run's sink.
[[nodiscard]] int execSnapTo(WalkRun& run, Coi* file);
// Copies the records of an existing snapfile into the run's stream (its header dropped). 0 or
// the sink's answer.
[[nodiscard]] int copySnapfile(WalkRun& run, Coi* file);
// One piece to the run sink's snap output hook (its answer), else to the snap output file (0).
// A length of 0 or less means up to the NUL; addLineEnd appends the record line end.
int snapWrite(WalkRun& run, const char* text, int length, bool addLineEnd);
// Command type 6: prints ":# %s" and keeps the name; 9 once kSnapTargetMax names are kept.
[[nodiscard]] int snapTargetLine(const char* name);
// Forgets the kept target names.
void clearSnapTargets();
// The record header line of the file with the attributes the header flags select.
void formatSnapHeader(char* header, int size, const char* prefix, const char* attributes);
// A line the stream marks with a "'" in front: it begins like a snapfile or record header.
bool beginsLikeSnapHeader(const char* line);
// The first n characters (up to the end) are all white space.
bool isBlankText(const char* text, int n);
// The whole text is white space.
bool isBlankLine(const char* text);
// The file's first 20,520 bytes hold a NUL byte; false when it cannot be opened.
bool hasNulByte(const char* name);
