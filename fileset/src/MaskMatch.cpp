// fileset/MaskMatch.cpp - the mask matcher of the walk's folder and file selection.
#include "fileset/MaskMatch.h"

#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"
#include "base/EnginePrint.h"
#include "base/SpecialChars.h"
#include "fileset/FileSet.h"
#include "fileset/FolderParams.h"
#include "base/ToolOptions.h"
#include "fileset/WalkRun.h"
#include "fileset/WalkState.h"

namespace {
// In matchMask, '*' and the configured wildcard character are what split a mask into segments.
bool isMaskWildcard(char c) { return c == '*' || c == specialChars.wildcard; }

// A name wrapped in backslashes; short names stay on the stack.
class WrappedName {
public:
  explicit WrappedName(const char* name) : WrappedName(name, std::strlen(name)) {}
  // The first length characters of the name.
  WrappedName(const char* name, size_t length) {
    // The ten spare characters cover two backslashes and the terminator, so names of up to 590
    // characters stay in local_.
    size_t size = length + 10;
    text_ = size <= sizeof local_ ? local_ : static_cast<char*>(std::malloc(size));
    if (!text_) {
      // Without memory the text is empty, so text() still gives a string and the destructor has
      // nothing to free.
      text_ = local_;
      local_[0] = '\0';
      return;
    }
    char* p = text_;
    // A backslash is added only where one is missing: "main.c" becomes "\main.c\", "\a\" stays as
    // it is, and an empty name gives two backslashes. A mask can then tie a segment to the
    // beginning or end of a name.
    if (length == 0 || name[0] != '\\') *p++ = '\\';
    std::memcpy(p, name, length);
    p += length;
    if (length == 0 || name[length - 1] != '\\') *p++ = '\\';
    *p = '\0';
  }
  ~WrappedName() {
    if (text_ != local_) std::free(text_);
  }
  // text_ points either into this object's own local_ or to a heap block it owns, so a plain copy
  // would keep a foreign pointer or free the block twice.
  WrappedName(const WrappedName&) = delete;
  WrappedName& operator=(const WrappedName&) = delete;
  const char* text() const { return text_; }

private:
  char local_[600];
  char* text_;
};
}  // namespace

// Splits the mask at its wildcards and searches each segment behind the previous hit, so the
// segments must occur in order and without overlap. Text around them is ignored, except under the
// extension rule below. An empty mask, or one of wildcards alone, matches; a leading not-character
// inverts the answer.
int matchMask(const char* text, const char* mask) {
  const int verbose = currentToolOptions.verbose;
  if (verbose > 3) printMessage("\nmname %s %s flags=%u\n", text, mask, 3u);
  size_t textLength = std::strlen(text);
  size_t pos = 0;
  bool negated = false;
  int result = 1;
  bool extensionRule = true;
  const char* m = mask;
  char segment[kMaskSegmentMax + 2];  // the segment being matched
  if (isNotChar(static_cast<unsigned char>(*m))) {
    negated = true;
    ++m;
  }
  while (*m) {
    const char* start = m;
    while (*m && !isMaskWildcard(*m)) ++m;
    size_t length = static_cast<size_t>(m - start);
    bool endsMask = *m == '\0';
    if (!endsMask) ++m;  // over the wildcard
    // A leading or doubled wildcard gives an empty segment and switches the extension rule off for
    // the rest of the mask: "*.cpp" hits "\main.cpp.bak\", while ".cpp" does not.
    if (length == 0) {
      extensionRule = false;
      continue;
    }
    // The copy below needs the segment to fit the buffer; a longer one ends the match with 0.
    if (length > static_cast<size_t>(kMaskSegmentMax)) {
      if (verbose > 2) printMessage("0 = MATCH1 (msk %.100s, str %s) r2\n", mask, text);
      return 0;
    }
    std::memcpy(segment, start, length);
    segment[length] = '\0';
    if (verbose > 3) printMessage("PART %s neg %d\n", segment, negated ? 1 : 0);
    // A last segment beginning with '.' must stand at the end of the text, just before the closing
    // backslash. For "\main.cpp\" (10 characters) and ".cpp" the candidate begins at 10 - 1 - 4 =
    // 5. A segment that itself ends in a separator is compared with the very end. The check of
    // remaining keeps the candidate clear of text already used by earlier segments.
    if (endsMask && extensionRule && segment[0] == '.') {
      size_t remaining = textLength - pos;
      const char* candidate = nullptr;
      if (isPathSep(static_cast<unsigned char>(segment[length - 1]))) {
        if (remaining >= length) candidate = text + textLength - length;
      } else if (remaining >= length + 1) {
        candidate = text + textLength - 1 - length;
      }
      bool match = candidate && candidate[0] == '.' &&
                   compareNocaseN(candidate, segment, static_cast<int>(length)) == 0;
      if (verbose > 2) {
        printMessage("%d = MATCH2 (msk %s, str %s) %d^%d r3 pcmp=%p\n", negated != match, mask, text,
                     negated ? 1 : 0, match ? 1 : 0, static_cast<const void*>(candidate));
      }
      return negated != match ? 1 : 0;
    }
    int offset = -1;
    if (findWildNocase(text + pos, segment, &offset)) {
      if (verbose > 3) printMessage("CHK0 bneg %d (msk %s,str %s)\n", negated ? 1 : 0, mask, text);
      pos += static_cast<size_t>(offset) + length;
      continue;
    }
    result = 0;
    if (!negated) {
      if (verbose > 2) printMessage("0 = MATCH3 (msk %s, str %s) r4\n", mask, text);
      return 0;
    }
    if (verbose > 3) {
      printMessage("CHK2 bneg %d (msk %s,str %s)\n", 1, mask, text);
      printMessage("CNT2 bneg %d\n", 1);
    }
  }
  int answer = result ^ (negated ? 1 : 0);
  if (verbose > 2) {
    printMessage("%d = MATCH4 (msk \"%s\", str \"%s\") %d^%d\n", answer, mask, text, result,
                 negated ? 1 : 0);
  }
  return answer;
}

namespace {
// The trace words of the two kinds of masks.
struct MaskKind {
  bool files;           // file masks, else folder masks
  const char* exclude;  // "file-exclud" / "dir-exclude"
  const char* match;    // "file-wmatch" / "dir-wmatch "
  const char* keep;     // "file-keep  " / "dir-keep   "
};
constexpr MaskKind kFileMasks{true, "file-exclud", "file-wmatch", "file-keep  "};
constexpr MaskKind kDirMasks{false, "dir-exclude", "dir-wmatch ", "dir-keep   "};

// The wrapped name against the current layer's masks of the kind: 0 when a negative mask
// matches or too few positive ones do; otherwise the grade (1 for folder masks).
int matchLayerMasks(const WalkRun& run, const char* name, const MaskKind& kind, bool positiveNeeded,
                    int origin) {
  FileSet& set = *run.fileSet;
  const ToolOptions& o = run.options;
  const int layer = set.layerIndex();
  const int count = kind.files ? set.fileMaskCount(layer) : set.dirMaskCount(layer);
  const bool traced = (run.state.selectionTrace & seltrace::kMasks) != 0;
  const int verbose = o.verbose;
  int grade = maskgrade::kIncluded;
  int positives = 0, hits = 0, negatives = 0;
  // A positive hit does not end the loop, because a negative mask later in the list can still
  // exclude the name.
  for (int i = 0; i < count; ++i) {
    const char* mask = kind.files ? set.fileMask(layer, i) : set.dirMask(layer, i);
    if (!mask) continue;
    if (isNotChar(static_cast<unsigned char>(mask[0]))) {
      ++negatives;
      // The not-character is stripped, so the answer tells whether the bare mask hits. Such a hit
      // overrules positive hits counted before it.
      if (matchMask(name, mask + 1)) {
        if (traced) printMessage("%s: %s due to \"%s\" (from=%d)\n", kind.exclude, name, mask, origin);
        return 0;
      }
      if (verbose > 3) printMessage("1 = msbm (msk %s, str %s) (from=%d)\n", mask, name, origin);
      continue;
    }
    if (!positiveNeeded) continue;
    ++positives;
    if (matchMask(name, mask)) {
      ++hits;
      // A file mask without a wildcard sets the grade: ".cpp" gives kExtension, "main.cpp" gives
      // kNamed. The last such hit decides, and a wildcard hit leaves the grade alone.
      // snapExtracted relies on this grade for binary files.
      if (kind.files && !hasWildcard(mask)) {
        grade = mask[0] == '.' ? maskgrade::kExtension : maskgrade::kNamed;
      }
      if (traced) printMessage("%s: %s to \"%s\" (from=%d)\n", kind.match, name, mask, origin);
    } else if (verbose > 3) {
      printMessage("0 = mswm (msk %s, str %s) (from=%d)\n", mask, name, origin);
    }
  }
  bool all = kind.files ? o.allFileMasks : o.allDirMasks;
  // With no positive mask counted the name passes. Otherwise one hit is enough, unless the "all"
  // option is set: then 2 hits out of 3 masks give kExcluded.
  if (positives > 0 && hits < (all ? positives : 1)) grade = maskgrade::kExcluded;
  if (traced) {
    printMessage("%s: %s (wmask=%d/%d bmask=0/%d) (from=%d)\n", grade ? kind.keep : kind.exclude, name,
                 hits, positives, negatives, origin);
  }
  return grade;
}
}  // namespace

// fullName takes no part in the match, and origin appears only in the trace output.
int matchFileMasks(const WalkRun& run, const char* fileName, const char* fullName, int origin) {
  (void)fullName;
  WrappedName wrapped(fileName);
  return matchLayerMasks(run, wrapped.text(), kFileMasks, true, origin);
}

int matchDirMasks(const WalkRun& run, const char* path, bool isFolder, bool positiveNeeded, int origin) {
  FileSet& set = *run.fileSet;
  if (set.dirMaskCount(set.layerIndex()) == 0) return 1;
  size_t length = std::strlen(path);
  if (!isFolder) {
    const char* cut = nullptr;
    // For a file only the folder part counts: "src\a\x.c" is cut to "src\a" and matched as
    // "\src\a\". A path without a separator leaves length 0 and is matched as two backslashes.
    for (const char* p = path; *p; ++p) {
      if (isPathSep(static_cast<unsigned char>(*p))) cut = p;
    }
    length = cut ? static_cast<size_t>(cut - path) : 0;
  }
  WrappedName wrapped(path, length);
  return matchLayerMasks(run, wrapped.text(), kDirMasks, positiveNeeded, origin) ? 1 : 0;
}

void padWithChar(char* text, int size, char c, int column) {
  int length = static_cast<int>(std::strlen(text));
  // Pads only when the terminator still fits behind the column: "ab" with column 5 and '.' in a
  // buffer of 10 becomes "ab...". Text that already reaches the column stays unchanged.
  if (length < column && column < size) {
    std::memset(text + length, c, static_cast<size_t>(column - length));
    length = column;
  }
  if (length < size) text[length] = '\0';
}
