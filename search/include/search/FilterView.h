// search/FilterView.h - the filtered result view and list of files of one view: row pointers
// into the text blocks, the line marks and row colour classes, and the file selection map.
#pragma once

#include <cstdint>

class TextStore;
struct FoldTable;
struct MatchContext;
struct SearchQuery;

// Counts of one marking pass or one tally of the marks.
struct FilterTally {
  int32_t rows = 0;          // rows that are neither title nor header rows
  int32_t headers = 0;       // file header groups
  uint32_t hits = 0;         // lines that matched
  int32_t firstHitLine = -1; // first line marked, -1 none
};

// What a marking pass asks of its caller. The lines are matched against query with fold (the
// pass scans them in parallel); match, when given, carries the sequence switch and receives a
// broken term kind. hit hears of every matched line in line order once its marks are set;
// pollAbort is asked after every 1,024th line examined and ends the pass when it answers true.
// Both are called on the calling thread. Without a query or fold table no line matches.
struct FilterMarkSink {
  const SearchQuery* query = nullptr;
  const FoldTable* fold = nullptr;
  MatchContext* match = nullptr;
  void (*hit)(void* context, int32_t line) = nullptr;
  bool (*pollAbort)(void* context) = nullptr;
  void* context = nullptr;
};

// How the rows are laid out (the record's mode chooses between the two kinds).
struct FilterLayout {
  bool fileNames = true;       // hits grouped under their file header
  bool assist = false;         // one more empty row under the title
  bool namesOnPrefix = false;  // names stand behind the prefix on the prefix line
  int32_t prefixLength = 0;    // of the record prefix; 0 without file records
  int32_t centringRows = 0;    // empty rows in front of the first result row
};

// What a build of the rows asks of its caller: the marking sink, and select, called with the
// marking sink's context once the rows may be built and (without reuse) the marks are cleared,
// to parse the masks and make the selection map valid for them; false refuses the build.
struct FilterBuildSink {
  FilterMarkSink mark;
  bool (*select)(void* context) = nullptr;
};

// One build of the rows.
struct FilterBuildRequest {
  bool reuse = false;       // keep the marks of the last build and only compose again
  bool fileNames = true;    // hits grouped under their file header
  bool assist = false;      // one more empty row under the title
  int32_t viewHeight = 0;   // with rowHeight, for the empty rows that centre the result
  int32_t rowHeight = 0;    // 0: no centring rows
};

// What one build did.
struct FilterBuildResult {
  FilterTally counts;
  int64_t examined = 0;      // lines marking looked at; 0 with reuse
  int32_t centringRows = 0;  // empty rows composed in front of the first result row
};

// Texts a selection map was built over, and what it selected.
struct FileSelectionStats {
  int32_t count = 0;       // selected texts
  int32_t firstLine = -1;  // first global line of the first selected text, -1 none
  int64_t lineTotal = 0;   // text lines of the selected texts
};

// One per view. flags is used two ways at once: indexed by global line its high byte holds the
// marks kShown, kHeader and kHit; indexed by row its low byte holds the row's colour class.
// Marking writes only high bytes and composing only low bytes. Rows point into the blocks or
// at the fixed texts below and own nothing.
struct FilterView {
  static constexpr int32_t kMinCapacity = 1000;
  static constexpr int32_t kExtraRows = 100;    // capacity beyond the store's lines
  static constexpr int32_t kSlack = 16;         // entries allocated beyond the capacity
  static constexpr int32_t kMaskChars = 300;
  static constexpr int32_t kMaxCentringRows = 600;
  static constexpr int32_t kPollLines = 1024;   // lines between two abort polls
  static constexpr uint16_t kShown = 0x100;
  static constexpr uint16_t kHeader = 0x200;
  static constexpr uint16_t kHit = 0x400;
  static constexpr const char* kFilteredTitle =
      "Filtered Result View. Click Any Line To Enter Text.";
  static constexpr const char* kFileListTitle = "List Of Files. Click Any Line To Enter Text.";
  static constexpr const char* kEmptyRow = "";
  static constexpr const char* kSeparatorRow = " ";

  FilterView() = default;
  ~FilterView();
  FilterView(const FilterView&) = delete;
  FilterView& operator=(const FilterView&) = delete;

  // The store's total line count plus 100, at least 1,000.
  static int32_t capacityFor(int32_t totalLines);
  // Empty rows in front of the first result row: ((height / rowHeight) - 4 - (rows + 3 x
  // headers)) / 2 - 1, one less with assist, within 0..600; 0 without a row height.
  static int32_t centringRowsFor(int32_t height, int32_t rowHeight, int32_t rows,
                                 int32_t headers, bool assist);

  // Allocates rows and flags for capacity entries, both cleared; the mode is left to the
  // caller. 0; 5 out of memory (nothing is kept). The selection map is not touched.
  [[nodiscard]] int openRows(int32_t newCapacity);
  // Opens rows for a store of totalLines lines and keeps the store's lines and the view's
  // file-prefix and names-on-prefix-line flags with them; the mode is left to the caller. 0; 5
  // out of memory ("out of memory. cannot create filtered view (%d)" logged with the megabytes).
  [[nodiscard]] int openFor(int32_t totalLines, bool hasPrefix, bool namesOnPrefix);
  // Frees rows and flags; capacity, row count and mode become 0.
  void closeRows();
  void clearFlags();

  // Answers of markLines, composeRows and build.
  static constexpr int kPastEnd = 1;   // a line at or beyond the end (logged)
  static constexpr int kGaveWay = 2;   // marking was ended by the sink's pollAbort

  // Marks the lines of the selected texts up to end (exclusive): the title lines in a list of
  // files, else the hits and, with fileNames, their file headers. 0 done; kPastEnd ("ufview:
  // wrong glnum" logged); kGaveWay. examined counts the lines looked at.
  int markLines(TextStore& store, int32_t end, bool fileNames, const FilterMarkSink& sink,
                FilterTally* tally, int64_t* examined);
  // Counts the marks below end as marking would have counted them.
  FilterTally tally(int32_t end, bool fileNames) const;
  // Composes the rows from the marks: title, empty rows, centring rows, then the shown lines
  // of the selected texts; rowCount becomes the rows composed and the entries up to end are
  // set to the empty text. 0; kPastEnd.
  int composeRows(TextStore& store, int32_t end, const FilterLayout& layout);

  // Builds the rows of the open record over the store: clears the marks (unless reuse keeps
  // them), asks the sink to select, marks the lines of the selected texts (or tallies the kept
  // marks) and composes the rows, with centring rows for the view's height. 0 built; kPastEnd;
  // kGaveWay, nothing composed; 9 refused: more lines than rows ("fvupdate.1 %lu %lu") or
  // select refused ("fvupdate.2").
  [[nodiscard]] int build(TextStore& store, const FilterBuildRequest& request,
                          const FilterBuildSink& sink, FilterBuildResult* result);

  // Rebuilds the map over the store's texts for the path mask; selects (given a name) decides
  // for named texts. 0; 9 out of memory (reported). The map is then valid for the mask.
  [[nodiscard]] int buildSelectionMap(TextStore& store, const char* pathMask,
                                      bool (*selects)(void* context, const char* name),
                                      void* context, FileSelectionStats* stats);
  // The global line whose text a row shows: the first text in store order in which the row
  // starts a line; with namesOnPrefix a name shown from behind the prefix of its prefix line
  // gives that prefix line. -1 when no text holds it.
  static int32_t globalLineOfRow(TextStore& store, const char* row, bool namesOnPrefix);

  // The map was built for this mask and is still valid (the text count is not compared).
  bool selectionMapMatches(const char* pathMask) const;
  // The map must be rebuilt before its next use.
  void markSelectionMapDirty();
  // The map's flag of a text; false outside the map.
  bool isSelected(int textIndex) const {
    return selectionMap && textIndex >= 0 && textIndex < selectionMapTexts &&
           selectionMap[textIndex] != 0;
  }

  // 0 when rows, flags, capacity and row count agree, else the number of the broken rule.
  int check() const;

  // Fields, in their documented order.
  const char** rows = nullptr;       // owned array of capacity row pointers (texts not owned)
  uint16_t* flags = nullptr;         // owned array of capacity marks and colour classes
  int32_t rowCount = 0;              // rows composed; the view's line count while open
  int32_t capacity = 0;              // entries of rows and flags
  uint8_t* selectionMap = nullptr;   // owned: one flag per loaded text
  int32_t selectionMapTexts = 0;     // texts the map was built for
  uint8_t selectionMapValid = 0;     // the map matches the store and the path mask
  char selectionMapMask[kMaskChars + 1] = {}; // the path mask the map was built for
  int32_t savedLineCount = 0;        // the store's lines when the filter was opened
  uint8_t savedHasPrefix = 0;        // the view's file-prefix flag then
  uint8_t savedNamesOnPrefix = 0;    // the view's names-on-prefix-line flag then
  int32_t mode = 0;                  // 0 normal view, 1 filtered result view, 2 list of files
  int32_t selectionMapCapacity = 0;  // bytes allocated for selectionMap

private:
  // Rows emptyFrom .. emptyTo - 1 hold the empty text since the last composition, so that the
  // next one sets only the others (the rows array is written here alone).
  int32_t emptyFrom = 0;
  int32_t emptyTo = 0;
  // Appends a row and its colour class while the row index stays below capacity.
  bool pushRow(int32_t* row, const char* text, uint8_t colourClass);
};
