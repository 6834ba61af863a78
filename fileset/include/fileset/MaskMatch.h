// fileset/MaskMatch.h - folder and file masks of the current layer of a walk's file set matched
// against names wrapped in backslashes.
#pragma once

struct WalkRun;

// Grades of matchFileMasks.
namespace maskgrade {
constexpr int kExcluded = 0;   // a negative mask matched, or no positive one did
constexpr int kIncluded = 1;   // included through a mask with a wildcard
constexpr int kNamed = 2;      // a plain mask named the file
constexpr int kExtension = 3;  // a '.' mask (an extension) named the file
}  // namespace maskgrade

constexpr int kMaskSegmentMax = 498;  // a longer segment of a mask never matches

// The text (already wrapped in backslashes) against one mask: '*' and the wildcard character cut
// the mask into segments found in order anywhere (ignoring case, '?' any one character); a leading
// negation character inverts the answer; a '.' segment that ends the mask and follows no leading
// wildcard is an extension test at the name's end. 1 match, 0 no match.
int matchMask(const char* text, const char* mask);
// The file name against the current layer's file masks of the run's file set: a matching
// negative mask excludes; one matching positive mask (all of them with the run's allFileMasks)
// includes. maskgrade values; fullName and origin only show in traces (the run state's
// seltrace::kMasks).
int matchFileMasks(const WalkRun& run, const char* fileName, const char* fullName, int origin);
// The folder part of the path (the whole path when isFolder) against the current layer's folder
// masks of the run's file set: a matching negative mask excludes; with positiveNeeded one
// positive mask must match (all with the run's allDirMasks) when there are any. 1 keep, 0
// exclude.
int matchDirMasks(const WalkRun& run, const char* path, bool isFolder, bool positiveNeeded, int origin);
// Pads the text with the character up to the column, when it is shorter and the column lies
// below the buffer size, and terminates it.
void padWithChar(char* text, int size, char c, int column);
