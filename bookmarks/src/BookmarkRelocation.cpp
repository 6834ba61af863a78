// bookmarks/BookmarkRelocation.cpp - finding a bookmark's place again after texts changed.
#include <cstring>

#include "base/EngineGlobals.h"
#include "base/MessageLog.h"
#include "base/Strings.h"
#include "bookmarks/BookmarkTable.h"
#include "bookmarks/ErrorDetails.h"
#include "config/Config.h"
#include "controls/MessageBox.h"
#include "textstore/CodePage.h"
#include "textstore/NetTextReceiver.h"
#include "view/View.h"

namespace {

// Finds the line a bookmark belongs to by comparing texts with all white space removed. For an
// import, relocateBookmark picks the text by name, sets a first guess and then searches. For a
// reload, keepBookmarkSpot must have saved the offset in the text and the line's content, from
// which restoreBookmarkSpot works. Both try readjustBookmark near the old spot first and go on to
// searchBookmarkGlobally only if config.farBookSearchMode permits it.
constexpr int kCompareChars = 4086;

// The text without white space, at most kCompareChars characters.
void squeeze(const char* text, char* out) {
  int n = 0;
  // The limit counts the characters kept, not those read, so out needs kCompareChars + 1 bytes and
  // whatever follows in a longer line is not compared.
  for (const char* p = text; *p && n < kCompareChars; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
    out[n++] = *p;
  }
  out[n] = 0;
}

const char* skipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// What a line is compared with: the squeezed wanted text and its signature.
struct Wanted {
  char text[kCompareChars + 1];
  uint32_t signature;
  // When set, the whole line must be equal; otherwise the wanted text may stand anywhere in the
  // line.
  bool exact;
};

void makeWanted(const char* text, bool exact, Wanted* w) {
  squeeze(skipBlanks(text), w->text);
  // The signature is taken from the squeezed text, so blanks in a title have no influence on the
  // filter in lineMatches.
  w->signature = textSignature(w->text);
  w->exact = exact;
}

bool equalsIgnoringSpace(const char* line, const Wanted& w) {
  // The buffer is shared by all calls, so two comparisons must not run at the same time.
  static char squeezed[kCompareChars + 1];
  squeeze(line, squeezed);
  // An empty wanted text is contained in every line, but in exact mode it equals only blank lines.
  return w.exact ? std::strcmp(squeezed, w.text) == 0 : std::strstr(squeezed, w.text) != nullptr;
}

// The store line (raw) matches.
bool lineMatches(TextStore* s, int32_t line, const Wanted& w) {
  uint32_t attr = 0;
  const char* text = s->lineWithAttr(line, &attr);
  // A cheap filter: a line lacking one of the wanted bits is passed over without being squeezed.
  // Wanted 5 against an attribute of 4 fails, against 7 it goes on to the comparison.
  if ((attr & w.signature) != w.signature) return false;
  return equalsIgnoringSpace(text, w);
}

// Tells whether the tail begins right after a path separator. For "C:\dir\a.txt" (12 characters)
// and a tail of 5, the character at index 6 is a backslash, so it does; in "ba.txt" the character
// before the tail is "b", so it does not.
bool nameEndsAtSeparator(const char* longer, size_t longerLength, size_t tailLength) {
  if (tailLength >= longerLength) return false;
  char before = longer[longerLength - tailLength - 1];
  return before == '\\' || before == ':';
}

size_t trimmedLength(const char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  return n;
}

// Pass 2 of the name search: the names compared by their tails.
bool tailMatches(const char* textName, const char* storedName) {
  size_t a = trimmedLength(textName);
  size_t b = trimmedLength(storedName);
  std::string left(textName, a), right(storedName, b);
  // Only the longer name is shortened, and only at a separator, so "dir\a.txt" matches "a.txt" but
  // "ba.txt" does not. The characters themselves are compared at the end.
  if (a < b && nameEndsAtSeparator(storedName, b, a)) right = right.substr(b - a);
  else if (a > b && nameEndsAtSeparator(textName, a, b)) left = left.substr(a - b);
  return equalsTrimmed(left.c_str(), right.c_str(), false) == 0;
}

}  // namespace

// The number of lines kept visible above a spot, about a quarter of the view: height 800 with
// lines of 16 gives (50 - 2) / 4 = 12. A view without a line height yet gets 10, which also avoids
// dividing by zero.
int neighbourhoodOf(const View* view) {
  if (view->lineHeight == 0) return 10;
  int d = (view->clientHeight / view->lineHeight - 2) / 4;
  return d < 0 ? 0 : d;
}

bool askFarBookSearch(View* view, const char* title) {
  char text[600];
  std::snprintf(text, sizeof text,
                "The following bookmark was not found\nwithin its original file:\n\n\"%.100s\"\n\n"
                "Search it accross all loaded files?",
                title);
  bool yes = messageBox(view->windowHandle(), text, "Kavrin: Allow global bookmark search?", MB_YESNO | MB_TOPMOST) == IDYES;
  // The answer replaces mode 1, the only mode in which the callers ask, so the remaining bookmarks
  // are handled without another question.
  config.farBookSearchMode = yes ? 2 : 0;
  logMessage(yes ? "farbooksearch allowed" : "farbooksearch off");
  return yes;
}

// With several texts loaded and a name given, r counts from the header line of the named text;
// otherwise it is a line of the whole store. Returns 0 when placed, 64 when no text has that name,
// and mostly 128 when the line cannot be found.
int View::relocateBookmark(ViewState* entry, int32_t r, const char* textName) {
  TextStore* s = store ? store : &textStore;
  entry->spottext = nullptr;
  int d = neighbourhoodOf(this);
  TextBlock* found = nullptr;
  int32_t spot = r;
  if (multiText && textName && textName[0]) {
    // All texts are tried by full name before any is tried by its tail, so a full match wins over
    // a tail match that stands earlier.
    for (int pass = 1; pass <= 2 && !found; ++pass) {
      for (int i = 1; i < s->blockCount() && !found; ++i) {
        TextBlock* b = s->blockAt(i);
        if (!b->name) continue;
        bool match = pass == 1 ? equalsTrimmed(b->name, textName, false) == 0 : tailMatches(b->name, textName);
        if (match) {
          found = b;
          if (pass == 2 && engine.traceMode) {
            size_t n = std::strlen(b->name);
            if (n > 40) logMessage("found \"...%s\"", b->name + n - 40);
            else logMessage("found \"%s\"", b->name);
          }
        }
      }
    }
    if (!found) {
      TextBlock* first = s->blockAt(0);  // the stream header's block: line 0
      entry->spotline = entry->topline = first ? first->firstLine : 0;
      logMessage("[note] bookmark lost, file not present:");
      logMessage("[error] %s", entry->clipText);
      logMessage("[note] %s", textName);
      (void)addErrorDetailQuiet("bookmark adjustment failed: subfile not found:\n%s", textName);
      return 64;
    }
    int32_t count = static_cast<int32_t>(found->lineCount);
    if (r >= count) {
      // A line past the end moves to the last but one: with 100 lines, 150 becomes 98. Texts of
      // fewer than two lines use 0.
      r = count < 2 ? 0 : count - 2;
      if (engine.traceMode) logMessage("bookmark outside text, readjusting");
    }
    spot = found->headerLine() + r;
  }
  if (spot < 0 || spot >= s->lineCount()) {
    logMessage("[note] bookmark lost, no such line:");
    logMessage("[note] %s", entry->clipText);
    logMessage("[note] %s", textName ? textName : "");
    (void)addErrorDetail("bookmark adjustment failed: text not found");
    return 128;
  }
  // The guess has to be in the entry before the searches below, which start from its spotline and
  // take their range from its spottext.
  entry->topline = spot - d < 0 ? 0 : spot - d;
  entry->spotline = spot;
  if (found) entry->spottext = found;
  // The saved line text is the stricter key and goes first, without a report because the title is
  // still to be tried. Entries from parseBookmarkLine have no line text and skip this step.
  if (found && entry->lineText[0] && readjustBookmark("import", entry, true, true, false) == 0) return 0;
  int mode = config.farBookSearchMode;
  if (mode != 0) {
    if (found && readjustBookmark("import", entry, false, true, false) == 0) return 0;
    if (mode == 1 && s->lineCount() > config.farBookSearchThreshold && !askFarBookSearch(this, entry->clipText)) {
      // After a refusal the local search runs once more with reporting on, so that the failure is
      // logged and the spot moves to the start of the text.
      return readjustBookmark("import", entry, false, true, true);
    }
    return searchBookmarkGlobally("import", entry, false, true);
  }
  if (found) return readjustBookmark("import", entry, false, true, true);
  logMessage("[error] bookmark lost, local search failed");
  return 128;
}

// Moves the entry to the nearest matching line, using its full line text or else its title as part
// of a line. Remarks and lost bookmarks return 0 untouched. With report off a failure leaves the
// entry unchanged, so the caller can try another key from the same spot; with report on, a failed
// search sends it to the start of its text.
int View::readjustBookmark(const char* occasion, ViewState* entry, bool byLineText, bool withinText,
                           bool report) {
  (void)occasion;
  if (entry->rem || entry->lost) return 0;
  // The search reads lines of the network-text ring too, whose slots the receiver rewrites.
  RingReadScope ringRead(netTextReceiver.block());
  TextStore* s = store ? store : &textStore;
  int d = neighbourhoodOf(this);
  // Each call overwrites this shared value, so the function must not be entered again while a
  // search is running.
  static Wanted wanted;
  const char* wantedText = skipBlanks(byLineText ? entry->lineText : entry->clipText);
  makeWanted(wantedText, byLineText, &wanted);
  int32_t spot = entry->spotline;
  // The usual case: the line has not moved, and only the top line is worked out again.
  if (spot >= 0 && spot < s->lineCount() && equalsIgnoringSpace(skipBlanks(s->lineText(spot)), wanted)) {
    entry->topline = spot - d < 0 ? 0 : spot - d;
    return 0;
  }
  int32_t low = 0, high = s->lineCount() - 1;
  TextBlock* own = entry->spottext;
  if (withinText) {
    if (!own) {
      logMessage("missing spot text");
      return 2048;
    }
    low = own->firstLine;
    high = own->endLine - 1;
    if (spot < low || spot > high) {
      logMessage("spotline beyond file, readjusting:");
      logMessage("\"%.50s\"", wantedText);
      spot = low;
    }
  }
  int32_t up = -1, down = -1;
  // After a move to the text's first line both searches start at that line itself.
  int32_t upStart = spot == low && withinText ? spot : spot - 1;
  int32_t downStart = spot == low && withinText ? spot : spot + 1;
  // Each loop ends at its first hit, so up and down are the closest matches on either side of the
  // spot.
  for (int32_t line = upStart; line >= low && up < 0; --line) {
    if (lineMatches(s, line, wanted)) up = line;
  }
  for (int32_t line = downStart; line <= high && down < 0; ++line) {
    if (lineMatches(s, line, wanted)) down = line;
  }
  if (withinText && up < 0 && down < 0) {
    if (!report) return 128;
    logMessage("[note] bookmark text not found:");
    logMessage("[error] %s", wantedText);
    entry->spotline = entry->topline = low;
    return 128;
  }
  auto textOf = [&](int32_t line) {
    uint8_t index = 0;
    TextBlock* b = s->blockForLine(line, nullptr, &index, 2141);
    return index == TextStore::kNoBlock ? static_cast<TextBlock*>(nullptr) : b;
  };
  // A tie goes down: from spot 100, matches at 97 and 110 give 97, but 97 and 103 give 103.
  bool upNearer = up >= 0 && down >= 0 && spot - up < down - spot;
  bool preferDown = false, preferUp = false;
  // With a match on both sides, one inside the bookmark's own text beats a nearer one elsewhere:
  // from 100, a hit at 99 in another text loses to one at 140 in its own.
  if (up >= 0 && down >= 0 && own) {
    bool upInOwn = textOf(up) == own, downInOwn = textOf(down) == own;
    preferDown = downInOwn && !upInOwn;
    preferUp = upInOwn && !downInOwn;
  } else {
    preferDown = up < 0 && down >= 0;
    preferUp = down < 0 && up >= 0;
  }
  int32_t taken = -1;
  bool goingUp = false;
  if (up >= 0 && !preferDown && (upNearer || preferUp)) {
    taken = up;
    goingUp = true;
  } else if (down >= 0 && (!upNearer || preferDown)) {
    taken = down;
  }
  if (taken < 0) {
    if (!report) return 128;
    logMessage("[note] bookmark text not found:");
    logMessage("[error] %s", wantedText);
    if (own) {
      entry->spotline = entry->topline = own->firstLine;
    } else {
      logError(0, "unexpected: missing ptext (1)");
      entry->spotline = entry->topline = 0;
    }
    return 128;
  }
  TextBlock* newText = textOf(taken);
  entry->spotline = taken;
  entry->topline = taken - d < 0 ? 0 : taken - d;
  if (newText != own) {
    logMessage(goingUp ? "[note] bookmark moved across files:" : "[note] :bookmark moved across files:");
    logMessage("[note] %s", wantedText);
  } else if (engine.traceMode) {
    logMessage(goingUp ? "[blue] :bookmark readjusted (up,%s):" : "[blue] :bookmark readjusted (down,%s):",
               byLineText ? "by line" : "by title");
    logMessage("[blue] %s", wantedText);
  }
  // The entry must follow the line into its new text, since later searches within the text take
  // their range from spottext.
  entry->spottext = newText;
  return 0;
}

int View::searchBookmarkGlobally(const char* occasion, ViewState* entry, bool byLineText, bool report) {
  (void)occasion;
  if (entry->rem || entry->lost) return 0;
  // The search reads lines of the network-text ring too, whose slots the receiver rewrites.
  RingReadScope ringRead(netTextReceiver.block());
  TextStore* s = store ? store : &textStore;
  int d = neighbourhoodOf(this);
  static Wanted wanted;
  const char* wantedText = skipBlanks(byLineText ? entry->lineText : entry->clipText);
  makeWanted(wantedText, byLineText, &wanted);
  int32_t spot = entry->spotline;
  int64_t best = -1;
  int64_t bestDistance = INT64_MAX;
  TextBlock* bestText = nullptr;
  for (int i = 0; i < s->blockCount(); ++i) {
    TextBlock* b = s->blockAt(i);
    int64_t startDistance = b->firstLine > spot ? b->firstLine - spot : 0;
    // A text starting farther away than the best hit cannot improve on it: with spot 100 and a
    // best distance of 50, a text starting at 160 ends the search. This relies on the texts being
    // in line order.
    if (best >= 0 && startDistance > bestDistance) break;
    bool stop = false;
    for (int32_t line = b->firstLine; line < b->endLine; ++line) {
      if (!lineMatches(s, line, wanted)) continue;
      int64_t distance = line > spot ? line - spot : spot - line;
      if (distance < bestDistance) {
        best = line;
        bestDistance = distance;
        bestText = b;
      } else if (distance > bestDistance) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  if (best < 0) {
    if (report) {
      logMessage("[note] bookmark text not found anywhere:");
      logMessage("[error] %s", wantedText);
      entry->spotline = entry->topline = 0;
    }
    return 128;
  }
  logMessage("[note] bookmark relocated by global search:");
  logMessage("[blue] %s", wantedText);
  entry->spottext = bestText;
  entry->spotline = static_cast<int32_t>(best);
  entry->topline = static_cast<int32_t>(best >= d ? best - d : best);
  return 0;
}

// Saves what restoreBookmarkSpot needs once line numbers have shifted: the offset within the text
// and the content of the line.
void View::keepBookmarkSpot(ViewState* entry, int index) {
  TextStore* s = store ? store : &textStore;
  // A spot line that no text holds keeps the text it was last seen in: restoring maps it back
  // into that text by its line text.
  TextBlock* b = entry->textOfSpot(s, false);
  if (!b) return;
  if (entry->spotline < b->firstLine) {
    logError(0, "bookmark %ld spotline %ld below textblock %ld", static_cast<long>(index),
             static_cast<long>(entry->spotline), static_cast<long>(b->firstLine));
    // The offset falls back to the first line, but the line text saved earlier stays and can still
    // lead the search to the right place.
    entry->spotLineInText = 0;
  } else if (entry->spotline >= b->endLine) {
    logError(0, "bookmark %ld spotline %ld over textblock %ld", static_cast<long>(index),
             static_cast<long>(entry->spotline), static_cast<long>(b->endLine));
    entry->spotLineInText = 0;
  } else {
    entry->spotLineInText = entry->spotline - b->firstLine;
    int length = 0;
    const char* text = rawLineText(entry->spotline, &length, true);
    if (length > ViewState::kTextChars) length = ViewState::kTextChars;
    if (length < 0) length = 0;
    std::memcpy(entry->lineText, text, static_cast<size_t>(length));
    entry->lineText[length] = 0;
  }
}

void View::restoreBookmarkSpot(ViewState* entry, int index, int readjust) {
  TextBlock* b = entry->spottext;
  if (!b) {
    logError(0, "missing ptext, index %ld", static_cast<long>(index));
    return;
  }
  int64_t count = lineCount(1);
  // Adds the kept offset to the text's present start: 15 in a text now starting at 300 gives 315.
  // The sum is limited to the existing lines below, so the searches start from a line that exists.
  int64_t spot = static_cast<int64_t>(b->firstLine) + entry->spotLineInText;
  if (count <= 0) spot = 0;
  else if (spot > count - 1) spot = count - 1;
  if (spot < 0) spot = 0;
  entry->spotline = static_cast<int32_t>(spot);
  if (!readjust) return;
  // A lost bookmark is not searched for again; it stands at the start of its text.
  if (entry->lost) {
    entry->spotline = entry->topline = b->firstLine;
    return;
  }
  if (entry->lineText[0] && readjustBookmark("reload", entry, true, true, false) == 0) return;
  TextStore* s = store ? store : &textStore;
  int mode = config.farBookSearchMode;
  if (mode != 0) {
    if (readjustBookmark("reload", entry, false, true, false) == 0) return;
    // A refusal ends the work without marking the bookmark lost, so it stays at the line computed
    // from its offset.
    if (mode == 1 && s->lineCount() > config.farBookSearchThreshold && !askFarBookSearch(this, entry->clipText)) return;
    // The global search uses the line text if one was saved and the title otherwise. Failure marks
    // the entry lost, which makes later searches skip it.
    if (searchBookmarkGlobally("reload", entry, entry->lineText[0] != 0, true) != 0) entry->lost = 1;
    return;
  }
  if (readjustBookmark("reload", entry, false, true, true) != 0) entry->lost = 1;
}
