// config/Config.h - the configuration object: everything of the configuration that is not a
// row of the item table, its two process-wide instances and the special settings 1..13.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/FormatAttr.h"
#include "config/ClipControl.h"

class KeyMap;
class LanguageTable;
class StringArray;
class StringTable;

// Special settings: ids 1..13, held in fields of Config.
constexpr int kSpecialArea = 1;
constexpr int kSpecialSpace = 2;
constexpr int kSpecialFrameMode = 3;
constexpr int kSpecialStartBookmarkSet = 4;
constexpr int kSpecialView1ClipFind = 5;   // 5..10: find and path masks of views 1..3
constexpr int kSpecialView3ClipPath = 10;
constexpr int kSpecialClipAddSeparator = 11;
constexpr int kSpecialSeparatorLine = 12;
constexpr int kSpecialWordShowDelay = 13;
constexpr int kLastSpecialId = 13;

// The key of special id 1..13 ("area" .. "wordshowdelay"); none for other ids.
const char* specialSettingKey(int id);

// A colour key of the syntax colours: name, index 1..10, default as 0xRRGGBB.
struct SyntaxColourKey {
  const char* name;
  int32_t index;
  uint32_t rgb;
};
constexpr int kSyntaxColourKeys = 10;
extern const SyntaxColourKey syntaxColourKeys[kSyntaxColourKeys];
// 0xRRGGBB as a COLORREF (red in the low byte).
uint32_t rgbToColourRef(uint32_t rgb);

class Config {
public:
  static constexpr int kTouchedSlots = 1010; // touched flags for ids 1..999
  static constexpr int kTouchedBit = 1;      // changed since the last clear
  static constexpr int kPendingBit = 2;      // still to be written by the running save
  static constexpr int kFirstVariableId = 1000;
  static constexpr int kVariables = 518;     // ids 1000..1517
  static constexpr int kControls = 50;
  static constexpr int kScripts = 50;
  static constexpr int kFirstScriptVariableId = 1265; // script j: ids 1265 + 3j .. 1267 + 3j
  static constexpr int kStatusSize = 990;
  static constexpr int kControlFieldRows = 14;
  static constexpr int kControlFieldSize = 100;

  Config();
  ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Frees the texts, the "on" statements, the variables, both maps and the languages, then
  // zeroes every field (the object stays usable, as after destruction).
  void destroy();
  // Destroys this object, then copies the working text, the environment text and the
  // background picture of the source (each when the source has one). 0; 9 when memory runs out.
  int copyFrom(const Config& source);
  // Replaces the "on" statements with an empty table and the variables with 518 empty slots.
  // 0; 9 after reporting the failed allocation (the old lists are then kept).
  int replaceLists();

  // Marks id 1..999 changed: 0; another id logs "wrong id=%d for conf.touch" and gives 9.
  int touch(int id);
  // The touched flags of id 1..999; another id logs "wrong id=%d for conf.istouched", 9.
  int isTouched(int id) const;
  void clearTouched();
  // Stores the value; touches the id only when the value differs from the field's.
  void setFlagAndTouch(uint8_t* field, uint8_t value, int id);

  // Copies the text into variable 1000..1517 and sets variablesChanged (and the bit of the
  // section that holds the variable in sectionsChanged): 0. Without a variable
  // array "wrong setvar %d %.20s" and 9; an id outside it "illegal set index: %d\n" and 9.
  int setvar(int id, const char* text);
  // The variable's text; "" when unset, without an array, or outside it (then the array logs
  // "wrong var index %d tline=%d size=%d\n").
  const char* getvar(int id) const;

  // Flags of control or script 0..49; true outside that range.
  bool isDuplicateControl(int index) const;
  bool isScriptTooLarge(int index) const;
  // Marks every control whose type and title equal those of another control with a type.
  void markDuplicateControls();
  // MD5 over title, parms and script of every bookmark-script control (type "4"), in control
  // order; the first four digest bytes read big-endian.
  uint32_t bookScriptDigest() const;
  // Syntax colour 1..10; 0 for another index.
  uint32_t syntaxColour(int index) const;
  // Formats at most 989 characters into statusText, keeps the code and logs the text as an
  // error ("%s (status %d)" when the code is not 0).
  void setStatus(int code, const char* format, ...) KV_PRINTF(3, 4);

  // Records that the key of id stands at position (a pointer into the working text) on the
  // first line whose end lies at or after it: 0. 1 without maps; 0 and nothing recorded for a
  // position outside the working text; "conf: cannot map pkey to line" and 9 when no line end
  // follows; 9 when memory runs out.
  int mapKeyLine(int id, const char* position);
  // The number (from 1) of the working-text line that holds the position; 0 when the maps are
  // missing or the position lies outside the working text or behind its last line end.
  int64_t lineNumberAt(const char* position) const;

  // Writes item id as a configuration line (the conf.save step of a save): inPlaceLine is the
  // line being replaced, none when the item is appended. Table rows go through cstore; a row
  // that cstore handled (written, left to a section writer, or without key) gives 0. Special
  // ids are written as "key value\r\n": 0; area and space without ':' are refused with
  // "conf.save: wrong area content" / "conf.save: wrong space content" (9), except that area is
  // written as a remark "// area ..." while space is touched. Other ids: "conf.save: cannot use
  // id=%d", 9; ids outside 1..999: "int. #21112301", 9.
  int saveItem(const char* inPlaceLine, FILE* file, int id);
  // The value of special id 1..13 as conf.save writes it (area text, "master", "on", ...);
  // false for another id.
  bool specialValueText(int id, char* target, int size) const;
  // A digest of the value conf.save would write for id 1..999 (0 when it writes none): a
  // touched item whose digest is the one it had when the load had read the file holds the
  // value its line gives, and a save copies that line as the user wrote it.
  uint64_t valueDigest(int id) const;

  // The configuration file. Its path: unless forced, a stored path is returned unchanged;
  // else the search for "kavrin-config.txt" (portable "Data" folder; outside linux mode the
  // current folder, the PATH folders and the executable's folder, never under Program Files;
  // the user's documents) stores and returns the first hit, or a suggested path with exists 0.
  const char* locateFile(bool force, int* exists);
  // Stores the path (at most 551 characters) as the configuration file path.
  void setConfigPath(const char* path);
  // Reads the file at locateFile (the built-in default text when none exists and useDefaults
  // is set) and applies it: 0 read (also when a line beginning with a blank stopped the
  // reader); 1 refused at a line (what came before stays applied), or no file without
  // useDefaults (nothing changed); 9 out of memory.
  int load(bool useDefaults);
  // Writes the file back: the lines as loaded, touched items replaced in place, touched items
  // without a line appended, the sections regenerated (a section the last load did not read is
  // copied as it stood). When the last load stopped early, at a line beginning with a blank or
  // at a line it refused, the appended items and the regenerated sections go before that line,
  // so that the next load reads them. The new file is written beside the old one and then
  // replaces it, so a failure keeps the old file: 0; 9 nothing loaded; 10 no path; 11 cannot
  // create or replace; 12 a write failed; 13 written, but the changes of a section that stands
  // in the file unread (behind the line the load stopped at) are not, as writing them would
  // drop the section as it stands. The status text tells what failed.
  int save();
  // save when an item 1..999 is touched or the variables changed: its result; 1 nothing to save.
  int saveIfTouched();
  // save; a failure shows the "Cannot write configuration file" box. Always 0.
  int saveOrReport();
  // In linux mode overwrites the word "default" of the first "\nlinux default" line of the
  // text with "on     ": 0; without that line "missing field in default config\n", 9.
  int applyLinuxDefault(char* text);
  // Splits the text after "control " at ';' into at most 10 fields of at most 89 characters in
  // controlFields; returns the field count.
  int splitControlFields(const char* text);
  // Always 0, whatever the configuration holds.
  int fixedZero() const { return 0; }

  // Option keywords: applies a key with its value text, from a file line (both pointing into
  // the working text, so the key's line is recorded) or from the environment override. 0
  // handled; 9 no row and no keyword has the key ("unknown config keyword: \"%s\"").
  int applyOption(const char* key, const char* value);
  // Colour name of the colour key table (exact) and 0xRRGGBB: 0 stored; 1 an unknown name.
  int setSyntaxColour(const char* name, uint32_t rgb);
  // The central bookmark folder from the text, "$kavrinhome" standing for the executable's
  // folder: 0; 9 (folder empty) when the executable's path is unknown.
  int setCentralBookDir(const char* text);

  // "on" statements. parseOnKey: true when the statement (the text after "on ") is a valid
  // key statement or a timed statement (its first word "time"); flags bit 0 is set for a
  // keypad key. Refusals are logged.
  bool parseOnKey(const char* statement, int* flags);
  // A stored statement begins with the text followed by white space.
  bool findOnKey(const char* text) const;
  // Logs every stored statement.
  void listOnKeyCommands() const;
  // Makes the statement a hotkey control with a script: 0 taken over, 1 already a hotkey,
  // 2 no free control, 3 no script slot, 9 not a key statement, 10 key name too long.
  int takeOverOnKey(const char* statement);
  // takeOverOnKey for every stored statement; returns the number of statements.
  int takeOverAllOnKeys();

  // Reads the early options at the cursor, loads the configuration file, applies
  // "KAVRIN_CONFIG" and reads the other options; the cursor is left on the first word that is
  // no option. 0; 9 when "-linux" or "-conf" come after another option (box shown).
  int parseCommandLine(const char** cursor);

  // Fields; texts are fixed arrays unless called owned. Switches are bytes 0/1.
  LanguageTable* languages = nullptr;    // owned; none until languages are defined
  char* untouchedText = nullptr;         // owned; the configuration text as loaded
  int64_t untouchedTextLength = 0;       // bytes of untouchedText
  uint64_t fileStamp = 0;                // modification time of the file at load or save
  int32_t touched[kTouchedSlots] = {};   // kTouchedBit | kPendingBit per id 1..999
  KeyMap* lineToId = nullptr;            // owned; numeric keys: file line number -> id
  KeyMap* lineEnds = nullptr;            // owned; numeric keys: offset of a line end -> line
  int32_t autoSelectFont2Width = 0;      // screen width from which font 2 is chosen; 0 off
  char area[50] = {};                    // special id 1, "x:y:w:h"
  char space[50] = {};                   // special id 2, "v:h" or "t:r:b:l"
  uint8_t showHelp = 0;                  // "-h ", "-help "
  char startFindMask[1024] = {};         // "-find", "-sfind"
  char startPathMask[522] = {};          // "-path", "-spath"
  char* workingText = nullptr;           // owned; the file text, cut into lines while read
  int64_t workingTextLength = 0;         // bytes of workingText as loaded
  char* environmentText = nullptr;       // owned; "KAVRIN_CONFIG" without enclosing quotes
  char configName[100] = "default";      // name of the configuration
  uint8_t optionsActive = 1;             // option keywords are applied only while set
  uint32_t configVersion = 0;            // number of the "config-version" line
  StringTable* onStatements = nullptr;   // owned; text after "on " of each statement
  StringArray* variables = nullptr;      // owned; ids 1000..1517 at index id - 1000
  uint8_t duplicateControl[60] = {};     // control i shares type and title with another
  uint8_t scriptTooLarge[kScripts] = {}; // script i holds more than 30,000 characters
  uint8_t autoReloadConfig = 1;          // active: activation checks the file stamp
  uint8_t autoReloadConfigured = 1;      // the configured value ("autoloadconfig")
  uint32_t startBookmarkSet = 1;         // special id 4
  const char* backgroundPicture = nullptr; // the "-back" argument, not owned
  uint8_t backgroundAtLeft = 0;          // background picture starts at the left edge
  uint8_t backgroundRepeat = 1;
  uint8_t backgroundMirror = 1;
  uint8_t linuxMode = 0;
  uint32_t borderWidth = 0;
  uint32_t borderHeight = 0;
  int32_t safeLoadLimitMb = 500;         // safe load limit in megabytes
  uint8_t loadLimitGiven = 0;            // "maxload" gave 20 or more
  uint8_t noDictionary = 0;              // "-nodict"
  uint8_t fastLoad = 0;                  // "fastload", "-fastload"
  // Text store lookup switches; an internal-error report switches one off for the run.
  uint8_t useAddressIndex = 1;           // build and use the address-sorted block index
  uint8_t useQuickSort = 1;              // sort that index with a general sort, not by insertion
  uint8_t useLineBinarySearch = 1;       // binary search for the block of a line
  int64_t reloadScanLimitMs = 15000;     // reload scan time limit
  uint8_t exitFilterOnSingleHit = 1;
  uint8_t extraHighlightSingleHit = 1;
  int32_t wordShowTime = 1500;           // ms a picked mouse word stays highlighted; 0 off
  int32_t wordShowDelay = 0;             // special id 13, ms
  int32_t farBookSearchThreshold = 100000; // lines above which the ask mode asks
  uint8_t farBookSearchMode = 2;         // 0 off, 1 ask, 2 allowed
  uint8_t checkBookFiles = 1;            // scan the set files at start-up and after loads
  uint8_t showSetsWithoutFile = 1;       // bookmark sets without a file are shown
  uint8_t userKeys = 1;                  // user hotkeys on
  int32_t mouseBookDelay = 5000;         // ms; -1 blocks the search over the bookmarks
  uint8_t filterOnCtrlF = 0;
  uint8_t jumpByCtrlCursor = 1;
  uint8_t jumpByShiftWheel = 0;
  uint8_t jumpByLButtonWheel = 0;
  uint32_t syntaxColours[11] = {};       // COLORREF of index 1..10
  char centralBookDir[552] = {};         // central bookmark folder
  uint8_t centralBookUse = 0;            // 0 "forurls", 1 "always"
  char statusText[kStatusSize] = {};     // text of the last save status
  int32_t statusCode = 0;                // code of the last save status
  char saveErrorText[2048] = {};         // message of the save error box
  ClipControl clip;                      // clipboard automation
  uint32_t autoResetFindMs = 0;          // "autoresetfind", 0 off
  uint32_t fileMonitorMaxWait = 5000;    // ms
  uint32_t oneClickSearchDelay = 300;    // ms
  uint32_t cursorBlinkMs = 1000;         // ms
  uint8_t keypadInUse = 0;               // keypad digits are kept for user functions
  uint8_t bookPathGiven = 0;             // "-book"
  uint8_t frameModeLocked = 0;           // later "framemode" lines are ignored
  uint8_t doubleClickExpand = 1;
  int32_t expandWeight = 200;            // per mille
  int32_t sidebarAlpha = 50;             // sidebar transparency as alpha
  uint32_t vSurfSensitivity = 3;
  uint32_t hSurfSensitivity = 6;
  uint8_t displayCache = 1;              // "-nocache" switches it off
  uint8_t wheelFadeSwitch = 0;           // read by mouse-wheel scrolling and the fade timer
  uint8_t directMappedLineCache = 1;     // direct-mapped slots of the line draw cache
  uint8_t composeSwitch = 1;             // read by the screen-line composition
  int32_t frameMargin = 0;               // from "-space " with a value beginning with m
  uint8_t virtualDesktop = 0;            // "-vdesk"
  uint8_t safeDisplay = 0;               // "-safe"
  char controlFields[kControlFieldRows][kControlFieldSize] = {}; // fields of a "control" line
  int32_t controlFieldCount = 0;
  uint8_t variablesChanged = 0;          // set by setvar, cleared by a save
  uint8_t takeOverNoted = 0;             // cleared by every load
  char configPath[552] = {};             // the configuration file path, empty until known
  char fileMonitorOptions[90] = {};      // "filemonoptions"; the file monitor looks for "bottom"
  uint8_t sectionsRead = 0;              // kSection* bits: sections the last load read whole
  uint8_t sectionsChanged = 0;           // kSection* bits: sections changed since the last load
  int64_t readStopLine = 0;              // line the last load stopped or failed at; 0 none
  struct JoinedTag {
    int64_t offset;                      // start of the tag line in the untouched text
    uint8_t blanks;                      // blanks after the tag that stand for the empty line
  };
  static constexpr int kJoinedTags = 6;
  JoinedTag joinedTags[kJoinedTags] = {}; // section tags the load joined to the line before
  int32_t joinedTagCount = 0;
  uint64_t loadedValues[kTouchedSlots] = {}; // valueDigest of ids 1..999 once the last load read
  int32_t largestScriptCount = 0;        // largest "cnt=" of the scripts read
  // "<KNControls>" as far as the reader did not take it, so that a save writes it back
  std::string controlExtras[kControls];  // unknown fields of control j, each with its ';'
  struct KeptControlLine {
    int32_t before;                      // the number of controls read before the line
    std::string text;                    // the line as it stood, without its line end
  };
  std::vector<KeptControlLine> keptControlLines; // lines of the section the reader refused

  static constexpr uint8_t kSectionContext = 1;  // "<KNContext>"
  static constexpr uint8_t kSectionControls = 2; // "<KNControls>"
  static constexpr uint8_t kSectionScripts = 4;  // "<KNScripts>"

private:
  void setDefaultColours();
};

extern Config config;         // the configuration every subsystem reads
extern Config previousConfig; // text parts of config before a reload, for change reports

// Logs prefix and text as "%s%.40s" with TAB, CR and LF as blanks and runs of blanks folded,
// reading at most 80 characters of the text.
void logCollapsed(const char* text, const char* prefix);
