// view/ViewMarkup.cpp - the TAB expansion that every column count shares, and the picture tags
// and links of marked-up lines.
#include <cstring>

#include "base/MessageLog.h"
#include "view/MasterFrame.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "view/ViewCompose.h"
#include "view/Pictures.h"
#include "view/TextJumps.h"

namespace {

constexpr int kMaxPictureName = 90;
// With its terminator, a target of this length exactly fills the 90-byte pattern buffer in
// matchStarPattern.
constexpr int kMaxLinkTarget = 89;
constexpr int kMaxPlacements = 10;
constexpr int kMinPictureLeft = 100;
constexpr int kPictureRightGap = 50;

// Appends length characters at *used when they fit into room; false otherwise.
bool appendPart(char* output, int* used, int room, const char* part, int length) {
  // The room does not count the terminator, so output needs at least room + 1 bytes.
  if (length < 0 || *used + length > room) return false;
  std::memcpy(output + *used, part, static_cast<size_t>(length));
  *used += length;
  output[*used] = 0;
  return true;
}

}  // namespace

bool isWebLinkContent(const char* content) {
  return std::strncmp(content, "http://", 7) == 0 || std::strncmp(content, "https://", 8) == 0;
}

// Only the first "<<" is examined, and a closing ">>" must follow it. Null text gives false.
bool isWebLinkLine(const char* text) {
  const char* open = text ? std::strstr(text, "<<") : nullptr;
  return open && std::strstr(open + 2, ">>") && isWebLinkContent(open + 2);
}

// Returns the number of columns written. The counter k is both output position and column, so tab
// stops are counted from the start of the source, while attrs is indexed by visible cell after
// horizontal scrolling.
int View::expandTabs(const char* source, char* destination, int size, int flags, char* attrs,
                     int attrLength) const {
  if (!destination || size <= 0) return 0;
  int tab = state.tabSize > 0 ? state.tabSize : 1;
  int offset = state.horizontalOffset;
  int limit = size - 1;
  bool mark = (flags & 1) != 0 && attrs;
  bool keepTab = (flags & 2) != 0;
  auto setAttr = [&](int column, char code) {
    // With an offset of 10, column 12 lands in cell 2; columns left of the offset are dropped.
    int cell = column - offset;
    if (attrs && cell >= 0 && cell < attrLength) attrs[cell] = code;
  };
  int k = 0;
  for (const char* p = source ? source : ""; *p && k < limit; ++p) {
    if (*p == '\t') {
      // With a tab size of 8, a tab at column 3 is 5 wide and fills columns 3 to 7; at column 8 it
      // takes the full 8.
      int width = tab - k % tab;
      for (int j = 0; j < width && k < limit; ++j, ++k) {
        bool last = j == width - 1;
        // A kept tab character sits in the last cell of its run, with blanks before it, so the
        // column count is the same in both modes.
        destination[k] = keepTab && last ? '\t' : ' ';
        if (mark) setAttr(k, j == 0 ? ColorCode::kTabFirst : ColorCode::kTabMore);
        // Set after the marking codes, so it replaces them in this cell, and it applies even when
        // marking is off.
        if (keepTab && last) setAttr(k, ColorCode::kTabKept);
      }
      continue;
    }
    if (*p == ' ' && mark) setAttr(k, ColorCode::kBlank);
    destination[k++] = *p;
  }
  destination[k] = 0;
  return k;
}

// Tries the lines of the block from its start and takes the first match. The goal is converted to
// a view-wide number: block start 200 and match 5 give 205. On failure goalLine is left untouched.
bool View::findLinkTarget(int64_t line, const char* pattern, int patternLength,
                          int64_t* goalLine) {
  // The target is looked for in the text that holds the line after the link's own line.
  if (line < 0 || line + 1 >= lineCount(1)) return false;
  uint8_t index = TextStore::kNoBlock;
  TextBlock* text = textOfLine(line + 1, nullptr, &index, 2194);
  if (!text || index == TextStore::kNoBlock) return false;
  char wanted[kMaxLinkTarget + 1];
  int length = patternLength < kMaxLinkTarget ? patternLength : kMaxLinkTarget;
  // The pattern points into the link's line and is not terminated where the target ends, so it is
  // copied and cut to the maximum length.
  std::memcpy(wanted, pattern, static_cast<size_t>(length));
  wanted[length] = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(text->lineCount); ++i) {
    if (matchStarPattern(text->line(i), wanted)) {
      *goalLine = text->firstLine + i;
      return true;
    }
  }
  return false;
}

// A true result means output holds the text to show. After false, output may hold only a part, so
// the caller must not use it. Passing target asks for the link under column, and passing codes
// asks for link colouring.
bool View::applyLineMarkup(int64_t line, const char* text, char* output, int size, char* codes,
                           int codesLength, int column, int64_t* target) {
  if (!text || !output || size < 2) return false;

  // A picture tag hides itself and everything after it.
  if (const char* tag = std::strstr(text, "{pic:")) {
    const char* name = tag + 5;
    const char* close = std::strchr(name, '}');
    // An unclosed tag or an overlong name is not treated as a picture, and the line goes on to the
    // link handling.
    if (close && close - name <= kMaxPictureName) {
      int before = static_cast<int>(tag - text);
      if (before > size - 1) before = size - 1;
      std::memcpy(output, text, static_cast<size_t>(before));
      output[before] = 0;
      char picture[kMaxPictureName + 1];
      int nameLength = static_cast<int>(close - name);
      std::memcpy(picture, name, static_cast<size_t>(nameLength));
      picture[nameLength] = 0;
      int32_t index = -1, pictureWidth = 0, pictureHeight = 0;
      bool complete = false;
      // From here on the result is true even if no picture can be placed, because output already
      // holds the text without the tag.
      if (!findPicture(picture, &index, &pictureWidth, &pictureHeight, &complete)) {
        logError(2, "no such pic: %s", picture);
        return true;
      }
      if (!complete || pictureWidth <= 0 || pictureHeight <= 0) {
        logError(2, "incomplete pic: %s", picture);
        return true;
      }
      if (pictureCount >= kMaxPlacements) return true;
      for (int i = 0; i < pictureCount; ++i)
        if (pictures[i].picture == index) return true;
      // Pictures are aligned to the right: a frame width of 1000 and a picture width of 300 give
      // left 650 and right 950.
      int32_t left = masterFrame.width - pictureWidth - kPictureRightGap;
      int64_t top = (line - state.topline) * lineHeight;
      if (left < kMinPictureLeft || top < 0 || top > masterFrame.snappedHeight) return true;
      PicturePlacement& placed = pictures[pictureCount++];
      placed.picture = index;
      placed.rect = RECT{left, static_cast<LONG>(top), left + pictureWidth,
                         static_cast<LONG>(top + pictureHeight)};
      return true;
    }
  }

  // A link shows only its visible part.
  const char* open = std::strstr(text, "<<");
  if (!open) return false;
  linkTarget[0] = 0;
  int room = size - 4;
  int used = 0;
  output[0] = 0;
  if (!appendPart(output, &used, room, text, static_cast<int>(open - text))) return false;
  const char* content = open + 2;
  const char* close = std::strstr(content, ">>");
  if (!close) return false;
  int contentLength = static_cast<int>(close - content);
  bool web = isWebLinkContent(content);
  const char* shown = content;
  int shownLength = contentLength;
  const char* goal = nullptr;  // web link target, or text link pattern
  int goalLength = 0;
  // The separator divides the visible part from the goal, so "<<see/Intro*>>" shows "see" and
  // searches for "Intro*". The search is bounded by the link's content, so a separator after ">>"
  // is ignored.
  const char* split = static_cast<const char*>(
      std::memchr(content, web ? '[' : '/', static_cast<size_t>(contentLength)));
  if (split) {
    int length = static_cast<int>(close - (split + 1));
    // If the goal is empty or too long, the separator stays in the visible text, and a text link
    // then uses its whole content as the pattern.
    if (length >= 1 && length <= kMaxLinkTarget) {
      shownLength = static_cast<int>(split - content);
      goal = split + 1;
      goalLength = length;
    }
  }
  if (!web && !goal) {
    goal = content;
    goalLength = contentLength;
  }
  if (!appendPart(output, &used, room, shown, shownLength)) return false;
  const char* after = close + 2;
  if (!appendPart(output, &used, room, after, static_cast<int>(std::strlen(after)))) return false;

  int linkColumn = static_cast<int>(open - text);
  if (target) {
    if (web) {
      int length = goalLength < static_cast<int>(sizeof linkTarget) - 1
                       ? goalLength
                       : static_cast<int>(sizeof linkTarget) - 1;
      if (goal) std::memcpy(linkTarget, goal, static_cast<size_t>(length));
      linkTarget[goal ? length : 0] = 0;
      size_t end = std::strlen(linkTarget);
      // The goal of a web link runs up to ">>" and so still includes the closing bracket, which is
      // removed here.
      if (end > 0 && linkTarget[end - 1] == ']') linkTarget[end - 1] = 0;
      *target = 1;
    } else {
      int absolute = column + state.horizontalOffset;
      // Only the visible part of a text link reacts: starting at column 10 with 5 characters, it
      // covers columns 10 to 14. Elsewhere target stays unchanged, though the result is still
      // true.
      if (absolute >= linkColumn && absolute < linkColumn + shownLength) {
        int64_t goalLine = -1;
        if (!findLinkTarget(line, goal, goalLength, &goalLine)) return false;
        *target = goalLine;
      }
    }
  }
  if (codes) {
    const char* label = goal ? goal : shown;
    char code = label[0] == '[' ? ColorCode::kLinkBracket : ColorCode::kLinkPlain;
    int from = linkColumn - state.horizontalOffset;
    int length = shownLength;
    // Clips a link that starts left of the visible area: column 10, offset 12 and length 5 leave 3
    // cells from cell 0.
    if (from < 0) {
      length += from;
      from = 0;
    }
    if (length > codesLength - 2) length = codesLength - 2;
    if (length >= 1 && from + length <= codesLength)
      std::memset(codes + from, code, static_cast<size_t>(length));
  }
  return true;
}
