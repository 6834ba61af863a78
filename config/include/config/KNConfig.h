// config/KNConfig.h - the accessors of the configuration by item id, the readers built on them,
// the applier of one key and the writer of one row.
#pragma once

#include <string>

#include <cstdint>
#include <cstdio>

#include <windows.h>

#include "config/ConfIds.h"
#include "config/ConfItem.h"

// Font groups 0 main, 1 main 2, 2 bookmark, 3 bookmark 2, 4 menu: the name row; the parameter
// array (width, height, weight, line spacing, pitch and family, quality, output precision,
// character set) at name id + 1; the line-spacing int row at name id + 3 (fonts 0..3).
constexpr int kFontGroups = 5;
constexpr int kFontParams = 8;
int fontNameId(int fontNumber); // -1 outside 0..4

// Every method addresses confItems by id; a bad id is reported by indexOf and the accessor
// returns the fallback written beside it. Errors go to the log, never to the caller.
class KNConfig {
public:
  // Row index id - 101 for 101..407; else -1, logging "conf.wrong.id %d" unless quiet.
  static int indexOf(int id, bool quiet = false);
  // The row's kind; Label for a bad id.
  static ConfItemType typeOf(int id);
  // The row of a valid id, else none (reported).
  static ConfItem* item(int id);

  // Strings. getString: the value; "" for a bad id, another kind ("conf.no.string %d") or a
  // row without buffer ("conf.no.strptr %d").
  static const char* getString(int id);
  // The writable buffer and its capacity (the row's size); none and 0 on the same failures.
  static char* stringBuffer(int id, int* capacity);
  // Copies the text: 0 and the item touched. 9 keeping the value for another kind, a row
  // without buffer, or a text longer than the size ("string too long for id=%d").
  static int setString(int id, const char* text);
  // The number as decimal text through setString.
  static int setNumberString(int id, int64_t number);

  // Bools and ints. getInt: the value; 0 for a bad id or another kind ("int. #21120902 %d %d").
  static int32_t getInt(int id);
  static bool getBool(int id);
  // Stores the value and touches: 0; another kind "int. #21120901 %d %d" and 9.
  static int setInt(int id, int32_t value);
  static int setOptionValue(int id, int32_t value);
  // Inverts a bool; returns the new value.
  static int32_t toggle(int id);
  // The leading decimal number of a string row (sign allowed), the int value otherwise; a
  // result of 0 is replaced by a non-zero fallback.
  static int32_t getNumber(int id, int32_t fallback);

  // Int arrays. getArrayItem: the element; 0 outside 0..size-1; another kind logs
  // "int. #2112703 %d %d" and yields 9.
  static int32_t getArrayItem(int id, int index);
  // Sets the element and touches: 0; 1 for an index outside (nothing changes); another kind
  // "int. #2112702" and 9.
  static int setArrayItem(int id, int index, int32_t value);
  // Clears the array and stores the comma-separated decimal values from element 0 (a trailing
  // comma adds nothing): 0. More values than elements log "config overflow %d %d" and stop
  // (9); another kind "int. #2112701" and 9.
  static int setArrayFromList(int id, const char* text);

  // Dialog state of a row.
  static void enableItem(int id);
  static void disableItem(int id);
  static void setDisabled(int id, bool disabled);
  static void setHelpText(int id, const char* text);  // the row keeps the pointer
  static void setLabelText(int id, const char* text); // the row keeps the pointer
  // Rows with kConfItemStored: conf.touch and 0; other rows 1; bad id 9.
  static int touchIfStored(int id);
  // MD5 over the values of rows first..last: string characters, 4 bytes (little-endian) per
  // bool or int, 4 bytes per array element; labels and buttons add nothing. The first 8
  // digest bytes as a little-endian number; a bad id logs "int. #21121101" and yields 0.
  static uint64_t digestRange(int firstId, int lastId);

  // Fonts. A font number outside 0..4 logs "wrong fnum %d" (set: 9; get: "").
  static int setFontName(int fontNumber, const char* name);
  static const char* fontName(int fontNumber);
  // Writes the 8 array elements (height from the negated description height) and, for fonts
  // 0..3, the line-spacing row: 0, or 9 for a bad number.
  static int setFontParams(int fontNumber, const LOGFONTA* font, int32_t lineSpacing);
  // Clears the description and fills width, height (negated), weight, pitch and family,
  // quality, output precision and character set from the array, the spacing from element 3:
  // 0, or 9 for a bad number.
  static int fontParams(int fontNumber, LOGFONTA* font, int32_t* lineSpacing);
  // Sets the five font groups to their defaults (the main font follows linux mode): 0.
  static int defaultFonts();

  // Paths of the setup dialog.
  // Sets the workspace path (143): 0; a path above the capacity clears it and gives 9. With
  // alsoBookmarks the bookmark path too (its failure 9).
  static int setWorkspacePath(const char* path, bool alsoBookmarks, int traceNumber = 0);
  // Sets the bookmark path (119): 0; a path that does not fit stores "zz-bookmarks", 9.
  static int setBookmarkDir(const char* path, int traceNumber = 0);
  static bool hasWorkspacePath();
  static const char* workspacePath();
  static bool hasBookmarkDir();
  static const char* bookmarkDir();
  // Every '/' of the bookmark path becomes '-': 0; 9 when the path is empty.
  static int dashBookmarkDir();

  // Before the setup dialog shows item 112: the configuration file's path (located, not
  // forced) goes into path and into the row's text; the caption of 113 becomes "edit" or
  // "create", label 111 "current path:" or "suggested path:", and the help of 113 follows:
  // 0. 1 for another item or without a path; 9 for a bad id.
  static int prepareDialogItem(int id, char* path, int size);

  // Creates every row's value buffer: 0; 9 when memory runs out.
  static int init();
  // Restores the defaults (patterns, bools and ints, Explorer boxes, fonts, font radios): 0.
  static int resetToDefaults();
  // Applies a configuration key with its value text and number to the row with that key
  // (compared without case): 1 when a row has the key (also when the value was refused by
  // the exclusion of one-click search and edit), 0 when none has it or a font value is wrong.
  static int applyKey(const char* key, const char* valueText, int32_t number);

  // Variables of user controls and scripts (ids 1000..1517), kept in config.
  static int setvar(int id, const char* text);
  static const char* getvar(int id);
  // Bounded copy of the variable into buffer; returns buffer.
  static char* copyVar(int id, char* buffer, int size);

  // Readers.
  static bool autoReload();
  static void setAutoReload(bool on);
  static bool f5ReloadsCurrent();
  // From "historymaxsteps" n: n <= 0 gives 0, 1 gives 3, 2..15 give n + 1, more gives 16.
  static int historyMaxSteps();
  static bool historyEnabled();
  // "reloaddelaysizemb" when "reloaddelayonsize" is on, else 0.
  static int reloadDelaySizeMb();
  // The switch is on and its mask not blank.
  static bool fileMaskActive();
  static bool dirMaskActive();
  static bool reloadLimitActive();
  static const char* fileMask();
  static const char* dirMask();
  static const char* reloadLimitMask();
  static bool blockContextOn();
  // "usectxlines" when 100..10000, else 1000.
  static int blockContextLines();
  // "scrollfactor" (fallback 3) limited to 1..5.
  static int scrollFactor();
  static double softScrollBase();
  static int softScrollSteps();
  static double scrollAcceleration();
  // "dragspeed" (fallback 100) / 100, limited to 0.2..2.0.
  static double dragSpeed();
  static bool normalWheelDirection();
  static bool surfFeedback();
  static bool fixedOptionOff();
};

// Writes one table row as a configuration line, starting with CR LF unless inPlace: 1 handled
// (written, or a "ctx"/"ctlv"/"actv" key left to the section writers), 0 not a table row,
// 9 a row without key ("missing cstore key for %d").
int cstore(bool inPlace, FILE* file, int id);
// The value cstore writes after the row's key and a blank; false for a row it writes no line
// for (no row, no key, a key left to the section writers).
bool storedValueText(int id, std::string* out);

// Passes "loadzips" and "loadxzips" to the engine as archive reading, archive mask and
// content probe: (1, 1, 1) with loadxzips, (1, 1, 0) with loadzips, else (0, 0, 0).
void applyZipLoadOptions();
void setArchiveLoading(bool archives, bool archiveMask, int contentProbe);

// The 60 block-context pattern rows 330..349, 358..377, 386..405.
bool isContextPatternId(int id);
// Zero-based slot 0..37 in use: 330 + 2 * slot is a pattern id.
bool isContextSlot(int slot);
bool isControlId(int id); // 1000..1255
bool isScriptId(int id);  // 1265..1418
