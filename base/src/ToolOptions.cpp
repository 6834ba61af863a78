// base/ToolOptions.cpp - option record defaults, the stop decision and the viewer's setters.
#include "base/ToolOptions.h"

#include <algorithm>
#include <cstring>

// Keeps option records that start from one set of defaults, together with the worst result seen so
// far. checkStop() folds results into worstResult and tells whether work must end. The viewer's
// setters write the global and the current record together, except for archivesGiven,
// includeBinary and snapHeaderFlags, which go to the current record alone; the getters read the
// current record.
ToolOptions globalToolOptions;
ToolOptions currentToolOptions;
ToolOptions localToolOptions;
ToolOptions spareToolOptions;
int32_t worstResult = 0;

ToolOptions::ToolOptions() {
  applyDefaults();
  // Only this record's own fields are set here: another record may not be constructed yet.
  if (this == &currentToolOptions) chainWeb = 1;
}

// Clears lastTarget and sets chainWeb in the current record whichever record is being reset.
void ToolOptions::reset() {
  applyDefaults();
  currentToolOptions.lastTarget[0] = '\0';
  currentToolOptions.chainWeb = 1;
}

void ToolOptions::applyDefaults() {
  // Must come first: fields not named below start at 0 through it. It also means the record may
  // hold plain data only, since a member with its own constructor would be overwritten.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  wildcards = 1;
  stopLevel = 19;
  recursive = 1;
  wrapLimit = 80;
  lineEnd = "\n";
  dirItemsAfterFiles = 1;
  outLineEnd = "\r\n";
  replaceChar = '.';
  webLimit = 30000000;
  httpCapable = 1;
  webTimeout = 500;
  quoteMode = 'f';
  colors = 1;
  colorsAuto = 1;
  consoleConvert = 1;
}

bool ToolOptions::checkStop(int result, int* userStop) {
  // This path alone writes *userStop, so the caller must preset it; stopReached and worstResult
  // stay as they were.
  if (fileLimitReached) {
    if (userStop) *userStop = 1;
    return true;
  }
  int candidate;
  bool stop = false;
  if (result >= stopLevel) {
    stopReached = 1;
    stop = true;
    candidate = std::min(result, 9);
  } else {
    // With stopLevel 19 and resultFromErrors set, a result of 8 counts as 7 and work goes on,
    // while 20 counts as 9 and stops it.
    candidate = resultFromErrors ? std::min(result, 7) : 0;
  }
  worstResult = std::max(worstResult, static_cast<int32_t>(candidate));
  return stop;
}

void setArchiveOptions(bool archives, bool given, int probe) {
  for (ToolOptions* o : {&globalToolOptions, &currentToolOptions}) {
    o->archives = archives;
    // A probe of 2 leaves probeArchives as it is.
    if (probe != 2) o->probeArchives = probe != 0;
  }
  currentToolOptions.archivesGiven = given;
}

bool isArchiveOptionSet() { return currentToolOptions.archives != 0; }

void setArchiveLevel(int level) {
  for (ToolOptions* o : {&globalToolOptions, &currentToolOptions}) {
    o->archiveLevel = level;
    if (level == 0) o->officeOnly = 0;
  }
}

namespace {
// The viewer's setters write the global and the current record alike.
template <typename Field, typename Value>
void setInBoth(Field ToolOptions::*field, Value value) {
  globalToolOptions.*field = static_cast<Field>(value);
  currentToolOptions.*field = static_cast<Field>(value);
}
}  // namespace

void setOfficeOnly(int value) { setInBoth(&ToolOptions::officeOnly, value); }
void setRecursion(bool recursive) { setInBoth(&ToolOptions::recursive, recursive); }
void setIncludeHidden(bool include) { setInBoth(&ToolOptions::includeHidden, include); }
void setIncludeAllBinaries(bool include) { setInBoth(&ToolOptions::includeAllBinaries, include); }
void setUtf16Detection(bool detect) { setInBoth(&ToolOptions::utf16Detect, detect); }

int getWrapSettings(bool* rewrap) {
  if (rewrap) *rewrap = currentToolOptions.rewrap != 0;
  return currentToolOptions.wrapWidth;
}

void setWrapSettings(int width, bool rewrap) {
  for (ToolOptions* o : {&globalToolOptions, &currentToolOptions}) {
    o->wrapWidth = width;
    // Widths below 80 get a fixed limit of 80; a width of 120 gives 108 - 10 = 98.
    o->wrapLimit = width < 80 ? 80 : width * 90 / 100 - 10;
    o->rewrap = rewrap;
  }
}

void setIncludeBinary(bool include) { currentToolOptions.includeBinary = include; }

void setSnapHeaderFlags(int bits) { currentToolOptions.snapHeaderFlags = bits; }
