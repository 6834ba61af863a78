// view/View.h - one tiled view window over the global text store: its window and geometry,
// screen rows, search and position state, filter, editors, history and overlay controls.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "base/FormatAttr.h"
#include "search/FilterView.h"
#include "textstore/FoldTable.h"
#include "search/ViewState.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "bookmarks/BookmarkSession.h"
#include "controls/ViewChrome.h"
#include "editor/EditorSession.h"
#include "scripts/ScriptSession.h"
#include "view/ButtonRect.h"
#include "view/MouseSurf.h"

// Records of the other user-interface folders, held by pointer and created by their owners.
class TextEditor;   // the editor of a view
class HistoryRing;  // back and forward steps of a view
// Records held by pointer from this library and below.
class DrawCache;    // cached row bitmaps while the display cache is on
class StringTable;  // growable table of owned texts (base)

// A view has no virtual functions and no base class. Views are created by the frame's view
// insertion and destroyed by closing or by the shutdown; all of them live on the user-interface
// thread. Nothing is zero-filled: every field has its default at its declaration.
class View {
public:
  static constexpr int kScreenRows = 600;   // rows of the screen buffer
  static constexpr int kRowChars = 800;     // characters of a screen row
  static constexpr int kRowBytes = 802;     // a leading byte, the characters and a NUL
  static constexpr int kTitleChars = 200;
  static constexpr int kMessageSize = 4096; // message line and format buffer
  static constexpr int kFileNameSize = EditorSession::kFileNameSize; // the file monitor's name

  // Font metrics of one bookmark font.
  struct RowMetric {
    int32_t width = 0;
    int32_t height = 0;
  };
  // Top position kept across a relayout.
  struct SavedTop {
    int64_t line = 0;        // remembered line
    int32_t filterOffset = 0; // filter lead rows when it was kept
  };
  // The mouse selection: "none" has every field 0 and the four line and column fields -1.
  struct Selection {
    int32_t editor = 0;       // 1: a stream selection in editor coordinates
    int64_t startLine = -1;   // global line
    int64_t endLine = -1;     // -1 for a selection within one line
    int32_t startColumn = -1; // display columns
    int32_t endColumn = -1;
    int32_t mode = 0;         // how it was started
    int32_t nonBlanks = 0;    // characters covered (single-line selections)
    int32_t blanks = 0;
    int32_t endExclusive = 0; // editor selections
    int32_t direction = 0;    // -1 backwards, 0 undecided, 1 forwards
    int32_t modifier = 0;     // started with Ctrl, Shift or Alt and the modifier request
  };
  // Text picked under the mouse, highlighted until its timer clears it.
  struct Reselection {
    int64_t line = -1;        // -1 none
    int32_t startColumn = -1;
    int32_t endColumn = -1;
    char text[501] = {};
  };
  // Mouse presses of the view.
  struct PressRecord {
    POINT left = {-1, -1};        // last left press
    int64_t leftTime = 0;
    int64_t leftTimeBefore = 0;   // the press before it
    int64_t leftTopLine = 0;      // top line at the press
    uint8_t repeatedPress = 0;    // within the click tolerance of the press before, in 500 ms
    int64_t surfPressTime = 0;    // copies for the mouse surf
    int32_t surfPressY = -1;
    int64_t surfPressTopLine = 0;
    int32_t surfPressCount = 0;
    POINT right = {-1, -1};       // last right press
    POINT middle = {-1, -1};      // last middle press
    int64_t leftUpTime = -1;      // all ones when cleared
    int64_t rightUpTime = -1;
    uint8_t leftDownHere = 0;     // the left button went down in this view
    uint8_t editorMove = 0;       // the editor took this move, or it is over a bar button
    int64_t ctrlDownTime = 0;     // double-Ctrl record: last Ctrl press (0 when Alt was held)
    POINT ctrlTapPoint = {-1, -1}; // position and time of a completed Ctrl tap
    int64_t ctrlTapTime = 0;
    uint8_t scrollbarDrag = 0;
    uint8_t maskInsertMode = 0;   // insert from the clipboard into the mask, or replace it
    int64_t contextLine = -1;     // enclosing block shown in the block-context row
    int32_t contextRows = 0;      // block-context rows shown
  };
  // Where a picture of a marked-up line is drawn, relative to the text area.
  struct PicturePlacement {
    int32_t picture = 0;
    RECT rect = {};
  };
  // The fly-over scrolling plan.
  struct FlyOver {
    double speed = 0;               // lines per step; its sign is the direction
    int32_t pixelOffset = 0;        // pixels of the top line already scrolled out
    int32_t stepsLeft = 0;
    uint8_t towardsEnd = 0;
    int32_t planMode = 0;
    int16_t stepPixels[1100] = {};
    int16_t stepSpeeds[1100] = {};  // speed of each step x 100
    int64_t timerStamp = 0;         // last start of the fly timer
  };
  // The file monitor of the view.
  struct FileMonitor {
    char name[kFileNameSize] = {}; // not empty: monitoring
    int32_t interval = 0;          // at least 300 ms
    int64_t startTick = 0;
    uint8_t pollState[20] = {};
  };

  View();
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Window.
  HWND windowHandle() const { return hwnd; }
  // Clears the window's user data, destroys the window and forgets it.
  void destroyWindow();

  // Neighbours (see also lview and rview).
  View* lviewOrLast();   // the left neighbour, else the last view; none with one view
  View* rviewOrFirst();  // the right neighbour, else the first view; none with one view
  // The view that scrolls together with this one: with the unique line match on, the other view
  // of its pair (none for the rest); else the right neighbour, else the first view of several.
  View* partnerView();

  // Message line. The message line expires 500 ms after a message unless said otherwise.
  // Drops one leading "#" (one more for the logged copy), logs unless noLog, drops a leading
  // "!" and a leading "[blue] ", "[info] " or "[note] ", keeps the rest (4,095 characters);
  // with repaint composes the status lines and repaints.
  void msg(const char* text, bool repaint, bool noLog);
  void msgf(const char* format, ...) KV_PRINTF(2, 3);       // logged and repainted
  void msgfNoLog(const char* format, ...) KV_PRINTF(2, 3);  // repainted, not logged
  void msgfQuiet(const char* format, ...) KV_PRINTF(2, 3);  // logged, not repainted
  // "[blue] " and the text through msg with both switches; stays 1.5 s.
  void blueMsg(const char* text, bool repaint, bool noLog);
  // Logs "[blue] " and the text, shows it repainted; stays 1.5 s.
  void blueMsgf(const char* format, ...) KV_PRINTF(2, 3);
  // At most 190 characters as "#" and the text, logged as an error, 5 s, refreshed. Returns 0.
  int errorf(const char* format, ...) KV_PRINTF(2, 3);
  void setMessageExpiry(int64_t milliseconds);
  void setMessageText(const char* text, int64_t lifeMs);

  // Title. Without a format the title stays; without update or window nothing more happens.
  void setTitle(bool update);
  void setTitle(bool update, const char* format, ...) KV_PRINTF(3, 4);
  // Where the view sits among its neighbours: "< ", "| ", "> " side by side, "/\ ", "= ",
  // "\/ " stacked, empty for a lone first view.
  const char* titlePrefix() const;

  // Screen rows. Rows outside 0..599 are ignored.
  void setScreenLine(int row, const char* text, bool trim, int unused, int padColumn);
  void setScreenColors(int row, const char* colors, int rowKind);
  // Composes the path line (row rows - 1) and the find line (row rows - 2) with their colour
  // rows; clears a message shown at or after its expiry.
  void composeStatusLines();
  // Fills every screen row and colour row from the text, its hits, highlights and marks, then
  // the status lines; never paints. The number only names the caller in traces.
  void recompose(int traceNumber);
  // Nothing for a hidden view; else stamps the repaint, invalidates and updates the window.
  void repaint(int traceNumber);
  void refresh(int traceNumber);  // recompose, then repaint
  // Keeps both mask cursors visible and stores the free widths right of the masks: 1 without
  // a character width, 9 when fewer than 9 columns fit, else 0.
  int scrollMasks();
  // The view's resting pointer: the program's lock cursor while barCursor is set (the mouse
  // wheel steps through results), else the arrow; nothing before the cursors are loaded.
  void setBarCursor(int traceNumber);

  // Store flags copied from the text store; a multi-text store is remembered as seen. Unless a
  // fixed tab size is set, the tab guesser's result becomes the view's tab size.
  void setStoreInfo(bool moreThanOneText, bool namesOnPrefixLine);

  // Line access: the store's lines, or the filtered rows while a filter is open (flag 1 and
  // raw ask for the store; flag 4 while editing asks for the editor's lines, headers included,
  // and counts the lines it added or removed). Without a store no lines. A bad line gives
  // "[null3]" (lineText) and "[null4]" with length 0 (rawLineText), a bad row "[null5]" and
  // "[null6]".
  int64_t lineCount(int flags);
  const char* lineText(int64_t line, int flags);
  const char* rawLineText(int64_t line, int* length, bool raw);
  int textIndexOfLine(int64_t line, bool* missing);  // -1 and missing set when no text holds it
  // The text holding the global line, the hint block first; the store's empty block with
  // *index 255 when no text holds it, none without a store. While editing, the edited text
  // holds its editor's lines and the lines behind it are shifted by the editor's line delta.
  TextBlock* textOfLine(int64_t line, TextBlock* hint, uint8_t* index, int traceNumber);
  int64_t clampLine(int64_t line);  // into 0 .. count - 1; 0 for a negative line or no lines
  // Rows kept above the current line: the state's focus rows side by side or before the rows
  // are known; stacked by the result focus: 6, rows / 2, rows - 8 or none.
  int focusOffset() const;
  // (client width - 50 when wide, else - 30) / character width; 80 without a font.
  int textColumns() const;
  // Stacked layout, solo, or at least three quarters of the frame width.
  bool isWide() const;
  // Moves a top line that lies beyond the end back so that the last line is on the bottom row.
  void clampTopToEnd();
  void makeButtonRect(ButtonRect* rect, int32_t x, int32_t y, int32_t width, int32_t height);

  // File selection map. Rebuilds it when the store's text count or the path mask changed
  // (reparse first re-parses the masks): 0; 9 out of memory. fsmSelected answers true for an
  // invalid map or an index outside it.
  int fsmBuild(bool reparse, int unused);
  bool fsmSelected(int textIndex);

  // Masks. While only the intro text is loaded nothing changes and the result is true.
  bool setFindMask(const char* text, bool noSearch, int unused = 0);
  bool setPathMask(const char* text, bool noSearch);
  void setPendingFindMask(const char* text, int value);
  void setCurrentFileName(const char* name);

  // Selection (view/src/ViewSelection.cpp).
  // Answers of pickWordAt and pickMouseText besides 0 picked.
  static constexpr int kNoTextThere = 1;  // no text there (also beyond the lines)
  static constexpr int kBlankThere = 2;   // only blanks there
  // The word at a screen row and column (or with wholeLine the line's non-blank part) into the
  // selection record and mouseText: 0 picked; kNoTextThere; kBlankThere.
  int pickWordAt(int row, int column, int wholeLine);
  // The same from the last mouse position into the reselection record.
  int pickMouseText(bool wholeLine, bool raw);
  // Answers of wordBounds besides 0, a word with non-blanks at the screen row and column.
  static constexpr int kBoundsBlank = 1;       // a blank
  static constexpr int kBoundsBeyondText = 2;  // beyond the line's text
  static constexpr int kBoundsNoLine = 3;
  int wordBounds(int row, int column);
  // The last mouse position lies on text: level 0 within the lines; 1 within a line's text; 2
  // on a non-blank or between non-blanks; 3 on a non-blank.
  bool isMouseOnText(int level);
  // The selection becomes "none" (line and column fields -1); the Alt-over word is emptied.
  void resetSelection(int traceNumber);
  void saveSelection();
  void restoreSelection();
  void clearReselection();
  // The reselection becomes the current selection: 0; 9 when there is none.
  int reselectSaved();
  // Screen row and column of a point relative to the text origin, the fly's pixel offset
  // included; each 0 without its font metric.
  void pixelToTextPos(int32_t textX, int32_t textY, int* row, int* column) const;
  // Starts or extends the selection at a line and screen column (flags 1 end-exclusive start in
  // the editor, 2 no redraw, 4 modifier request); nothing for a line beyond the lines.
  void trackSelection(int64_t line, int column, int mode, int flags);
  // Performs the selection's action ('c' copy, 'y' copy and send to the nearby editor, 'w'
  // highlight, 'x' extract only, 'l' 'r' 'm' 's' 'a' 'b' search or bookmark letters; flags 4
  // keep the record, 0x20 reflow): 0 done; 1 no selection; 2 its line is gone; kExtracted; 9
  // out of memory (reported). Reads never go past a line's end or the last line.
  static constexpr int kExtracted = 3;  // 'x': the text was extracted, no action taken
  int applySelection(bool search, bool bookmark, char letter, int flags);
  // Sends the phrase (empty: the position) to another view by its letter: 'm' left, 'y' the
  // nearby editor ("no nearby editor found."), else the right one. The target, or none.
  View* sendToView(const char* phrase, char letter, int flags);
  // The first view after this one (wrapping) that edits, or none.
  View* nearbyEditor();
  // Phrase or position into a view: the target, else the right neighbour or the first view;
  // the right view is created when flags hold 8 or there is none. The target, or none.
  View* selectInView(const char* phrase, int64_t topLine, int column, int64_t line, int column2,
                     char letter, int flags, int traceNumber, View* target);
  View* selectInRightView(const char* phrase, int64_t topLine, int column, int64_t line,
                          int column2, char letter, int flags, int traceNumber);
  // The word highlight list of the view: its own with "localhighlight", else the global one;
  // each created on first use (none when memory runs out).
  StringTable* highlightList();
  // "localhighlight" is on.
  bool usesLocalHighlights() const;

  // File monitor (timer 16). The interval is at least 300 ms.
  void startFileMonitor(const char* path, int interval);
  void stopFileMonitor();
  bool isMonitoring() const { return fileMonitor.name[0] != 0; }

  // Timers (view/src/ViewTimers.cpp). Every timer but 1 is killed first and armed again by
  // whoever needs it; timer 1 runs the delayed search.
  void onTimer(UINT_PTR id);
  // Arms timer 2 (100 ms while editing or with a hover bar, else 500 ms) while a log line is
  // still fading, painting watches the mouse, the view edits or a hover bar is open; not again
  // within 200 ms, not while busy, not without a window.
  void armFadeTimer();

  // Closes the hover bar (onlyMode3: only a location bar) and repaints.
  void closeHoverBar(int traceNumber, bool onlyMode3);

  // Search masks and the line matcher (view/src/ViewQueries.cpp over the search engine).
  // Rebuilds both fold tables and both queries from the masks; trace logs the parsed terms.
  void prepareQueries(bool trace);
  // Parses one mask into the query; a syntax error is reported and ends the parse early.
  void parseQuery(const char* mask, bool pathMask, SearchQuery* query, const FoldTable* fold);
  void reportSearchError(const char* message, const char* rest);
  // True when the line satisfies the query; the hit span where asked (see matchQuery).
  bool matchLine(const char* line, uint32_t attr, const SearchQuery* query, const FoldTable* fold,
                 int32_t* hitStart, int32_t* hitLength, int32_t startOffset);
  // True when the name passes the path mask (always without path selection or path terms).
  bool pathSelects(const char* name);
  // After the path mask changed: a mask over several texts turns path selection on.
  void notePathMaskChanged();

  // Search pass and hit navigation.
  // Edits the mask that has the focus with a key code (8 Backspace, 13 Enter, 27 Escape, 1046
  // Delete, 1..255 a character; Shift+Backspace clears the mask) and starts the typed search.
  // Keys that cannot be applied and other codes change nothing; nothing happens while only the
  // intro text is loaded. Returns 0.
  int editMask(int key);
  // Records a keystroke and its code (45: a mask cleared by command) for the adaptive delay.
  void noteKeystroke(int code);
  // The adaptive search delay in ms, at least 10.
  int32_t searchDelay();
  // Tells the Find dialog of this view that its masks or its filter state changed.
  void refreshFindDialog();
  // Searches every selected text: counts the hits, marks the hit density bar and goes to the
  // first hit. Unless noAbort, input waiting after 50 ms ends the pass and re-arms the search.
  void searchPass(bool noAbort);
  // Makes the line the result line (and the marked line with highResultLine); lines outside
  // the view's lines are ignored.
  void setCursorLine(int64_t line);
  // With path selection and a known first matching line, scrolls there (file-jump margin kept).
  void jumpToSingleFile(bool redraw);
  // Timer 1 fired: the filter is built or the search pass runs.
  void onSearchTimer();
  // Arms or kills a timer of the view; the delay of an armed id below 22 stays in armedTimers.
  void armTimer(UINT_PTR id, int32_t milliseconds);
  void stopTimer(UINT_PTR id);
  // Steps to the next or previous hit (the editor's find hits while editing); a filtered view
  // is left first.
  void nextResult();
  void previousResult();
  // Scans forward from start (-1: behind the result line) through the selected texts: 0 found;
  // 1 no further hit (also past the last line); 5 refused in a filtered view; 9 internal error.
  int nextHit(int64_t start, bool skipHeaders);
  // Scans backward from the line before the result line through the selected texts.
  void previousHit();
  // Scroll to the start of the next selected text, to the start of the current or previous
  // one, and to the end of the current or next one. Only the top line changes.
  void toNextFile();
  void toPreviousFile();
  void toFileEnd();
  // First = top line; last = top line + rows, at most the last line (0 without lines).
  void visibleLineRange(int64_t* first, int64_t* last);
  // Filtered result view and word highlights.
  // The filter record with the file selection map, created on first use; none when memory
  // runs out (reported).
  FilterView* filterRecord();
  bool isFileList();                 // the list of files is shown
  bool hasFilePrefix() const;        // the text consists of file records: files can be selected
  // Opens mode 1 (filtered result view) or 2 (list of files) with no rows yet; remembers the
  // normal view's state for closeFilter. 0; 5 out of memory (logged); 9 a filter is open
  // ("wrong filter mode (2)").
  int openFilter(int mode, bool quiet);
  // Frees the rows and returns to the position of the normal view, keeping the masks typed
  // meanwhile. Nothing when no filter is open.
  void closeFilter(bool quiet);
  // Closes an open filter, else opens type 1 or 2 and composes it.
  void setFilter(int type, bool quiet, int tag);
  void toggleFilterView();           // the filter key
  void toggleFileList();
  void fileListToFiltered();         // a list of files becomes the filtered result view
  // Makes the current file the path mask (setOnly: without starting a search), or clears the
  // path mask when it is that file already.
  void selectCurrentFile(bool setOnly);
  void selectFileAt(int32_t mouseX, int32_t mouseY);  // the file under the mouse
  // Leaves the filter and shows the line of a screen row: 0; 1 row 600 or beyond; 2 column
  // beyond the row's text; 3 blank or TAB there; 4 no such row; kNoLineForRow; 9 no filter.
  static constexpr int kNoLineForRow = 5;  // the row shows no line of a text
  int openFilteredRow(int row, int column, bool anyPosition);
  // Shows the line of a screen row in another view ('m' the left one), staying filtered.
  void openFilteredRowIn(int row, int column, char target, bool anyPosition);
  // Adds the entry "kind word" (20 and 200 characters at most), or removes an entry with the
  // same word when toggling; the kind is not compared. report shows what happened.
  void addHighlight(const char* word, const char* kind, bool toggle, bool report);
  // Appends the entry as it is; redraw refreshes this view (own list) or all views.
  void appendHighlight(const char* entry, bool redraw);
  // The double-Ctrl gesture: the word there is toggled, no word resets the highlights.
  void toggleWordHighlight(int row, int column, bool allViews);
  int countAnyHighlights();          // entries of kind "any"

  // Services of the loader and the search on the view. stopNetTextFollow ends the following of
  // the network text (first view only; scripts/src/NetlogFollow.cpp).
  // Only the intro text is loaded (false while busy or without a store); with exactly one
  // loaded text other than the intro, that text is handed out in *text.
  bool introOnly(TextBlock** text = nullptr);
  void startSearch(int flag);       // (re)arms the delayed search; flag: started by typing
  void markFilterDirty();           // the file selection map is rebuilt on its next use
  int filterMode(bool listAsNormal); // 0 normal, 1 filtered, 2 list of files (0 with the flag)
  int stopNetTextFollow(const char* reason); // 0, nothing followed

  // Menu command dispatcher (controls library).
  void onCommand(int commandId, int detail, int value);
  // Hover help and dropped files (controls library). The hover help of what lies under the
  // mouse at x, y (timer 3 and the hover bar): true when it showed something.
  bool pickHoverHelp(int32_t x, int32_t y);
  // The point lies on the placed button (left <= x < right, top <= y < bottom). Unless probing,
  // a hit makes the button's hover help count as expired and clears the held mouse buttons.
  bool buttonHit(ButtonRect& button, int32_t x, int32_t y, bool probe);
  // The hover step of one button: true while the point is on it. The text goes to the balloon
  // once the mouse stayed 600 ms, logged up to its first line feed or "@(" unless notLogged.
  // The message icon shows the event log at once and hides it again when the mouse leaves,
  // unless a click opened it.
  bool hoverHelpFor(ButtonRect& button, int32_t x, int32_t y, const char* text, bool notLogged);
  // A mouse button went down on a button: 0 when none was hit, else kButtonHandled (the press
  // is then forgotten, so no drag or selection follows).
  static constexpr int kButtonHandled = 1;
  int onButtonMouse(int32_t x, int32_t y, bool right);

  // -- View chrome: buttons, info box, popup menus, switch panel, hover bar, balloon.
  // A mouse button came up: the popup menus, the switch panel, then the buttons; 0 when
  // nothing took the click.
  int onButtonClick(int32_t x, int32_t y, bool right);
  // The point lies on a placed button of the bar group (kept from the editor and selection).
  bool isOnBarButton(int32_t x, int32_t y);
  // The same for the panel group beside the status lines.
  bool isOnPanelButton(int32_t x, int32_t y);
  // The text (a leading '!' dropped) in the balloon at the last mouse position; none clears it.
  void setAssistText(const char* text);
  // The info box: the text (at most 789 characters); a "\n@(topic)" line becomes its help topic
  // with "[more]" appended; none clears the box. Repaints.
  void setHoverInfo(const char* text, int kind);
  // The statistics of the store, the last search and the last copy: as hover text (hover) or
  // the clipboard summary of the info box. Written into the view's format buffer.
  const char* statisticsText(bool hover, int32_t x, int32_t y);
  void clipboardSummary();
  // A scope button with exactly this path exists; then "button %.20s already has this path".
  bool scopeButtonExists(const char* path);
  // Performs a hover bar button (click code) of the bar with the bar code.
  void onHoverBarClick(int clickCode, int barCode);
  // Loads every non-empty line of the clipboard text as a path (loadPath with the append flag):
  // its result; 1 busy; 2 the edits could not be committed; 0 the clipboard cannot be read.
  int loadClipboardFileList(bool append);
  // Loads the names dropped on the window (timer 13).
  void loadDroppedFiles();

  // Reloading (view/src/ViewReload.cpp). The reload scan (flags: textstore/Reload.h) or, with
  // a wrap column above 0, the wrap toggle of the texts: the number of texts reloaded or
  // wrapped; 0 when refused (busy, edits not committed) or when nothing changed.
  int reloadTexts(int flags, const char* name, TextBlock* block, int wrapColumn, bool stream);
  // Reloads one file text without the change test: 1 reloaded; 0 refused (busy, edits not
  // committed, no file text, unsaved edits: "file in edit, no reload.") or failed (old text kept).
  int reloadText(TextBlock* block);
  // Reads one text again from its source (its editors dropped): 0; 9 failed, old text kept.
  int reloadThroughCoi(TextBlock* block);
  // The wrap command: wraps the current text at the view's width, or unwraps it: 0; 1 refused.
  int reloadCurrentFile(bool stream);
  // The top line kept across a reload as (block index, offset in it); a line outside every
  // block keeps nothing. Restoring turns it back into the global line and clears it.
  void rememberTopLine();
  void restoreTopLine(bool recomposeNow);
  static void rememberAllTopLines();
  static void restoreAllTopLines(bool recomposeNow);
  // One poll of the view's file monitor (timer 16).
  void fileMonitorTick();
  // Reads the configuration file again when it changed: kConfigReloaded; 0 nothing to do; 9 the
  // reload was refused. fileExists, when given, tells whether the file is there.
  static constexpr int kConfigReloaded = 1;
  int reloadConfigIfChanged(bool* fileExists, bool force);
  // The clipboard automation's handling of one clipboard change (view/src/ClipWatcher.cpp).
  void onClipboardChange();

  // Editing (editor library, editor/src/ViewEditing.cpp and editor/src/FindDialog.cpp).
  // A click with Ctrl, Shift or Alt held went to the view while editing; Ctrl's release clears it.
  uint8_t modifierClick = 0;
  bool isEditing() const;                   // the view has an active editor
  // Begins editing the given text (or the text under the mouse), or ends the active edit,
  // saving it. Flags: bit 1 restores the text's saved cursor, bit 2 refuses silently. 0 done;
  // 1 refused; 2 no line under the mouse; 3 no text there.
  int toggleEdit(int flags, TextBlock* text, int callerNumber);
  // Writes the edit buffers back into the store and parks this view's active editor: 0; 1 when
  // no view edits; 9 after "commit failed" (the active editor stays).
  int commitEdit(int traceNumber);
  // Writes every edit buffer back and parks all active editors: 0; 9 after "commit failed".
  int commitAllEdits(int traceNumber);
  // The active editor becomes the paused one: 0; 9 when they are the same.
  int pauseEditor();
  // Rebuilds every edited text in the store from its buffer: 0; 9 busy or failed; 10 time-out.
  int writeBackEdits();
  // Asks to save or discard unsaved edits before a load: 1 stop (cancelled, or edits that were
  // not saved are kept in their editors); 0 done (or nothing to ask).
  int confirmUnsavedEdits();
  // Answers of dropPausedEditor besides 0 dropped.
  static constexpr int kNoPausedEditor = 5;
  static constexpr int kPausedEditorModified = 9;  // it holds unsaved changes
  static constexpr int kPausedBufferMissing = 11;  // its edit buffer is gone
  static constexpr int kPausedTextMissing = 12;    // its text is gone
  int dropPausedEditor();
  // Destroys every editor of the block in all views and detaches its edit buffer: 0.
  int dropTextEditors(TextBlock* block);
  // Mode 0 saves, 1 reverts after asking, 2 reverts without asking, every edited text or only
  // the given one, closing the editors or keeping them: 0 done; status::kNothing cancelled; 9
  // or 10 failed.
  int saveOrRevertEdits(int mode, bool closeEditors, TextBlock* only);
  // Saves the edited text under a chosen name: 0; 1 cancelled or not editing; 2 write failed; 9.
  int saveTextAs();
  // The modeless Find dialog of the view: opens (or raises) it; closes it, true when one was
  // open.
  void openFindDialog(int flags);
  bool closeFindDialog();
  // Makes the paused editor active again: 0; 9 no paused editor; 10 already editing; 11 lost.
  int continueEdit();
  // Before the program ends, asks about texts with unsaved changes: status::kNothing stay
  // (cancelled, or a save failed and the edits stay in their editors); 0 go on.
  int askSaveOnExit();
  // A new empty text "// untitled" (or "// untitled.N") edited at once: 0; 1 busy; 9 failed.
  int newUntitledText();
  int editFirstChangedText();               // 0 editing it; 1 none or already editing
  int editNextChangedText();                // 0 editing it; 1 none
  int endEdit();                            // ends the active edit, saving: 0; 1 none
  int revertEdit();                         // reverts and ends the active edit: 0; 1 none
  // Chooses the next text of the path selection after currentIndex (its find mask becomes
  // findText when given): true when there is one; else "no further hits.".
  bool nextHitText(const char* findText, int32_t currentIndex);
  // Commits the edit and goes to the next search hit of the next-hit text (jump only: without
  // opening an editor there).
  void editNextHit(bool jumpOnly);
  // Reports when the lock counts of the edit buffers differ from their holders: 0.
  int checkEditLocks(int callerNumber);
  // Appends a time entry to the loaded "tasklog.txt" (not with Shift), fills the durations of
  // today's entries and, with Ctrl, copies the sums per task: 0; 5 no such text; 9 commit
  // failed; 10 cannot edit it; 12 no usable time.
  int taskLogSums();

  // Bookmarks and history (bookmarks library).
  // Sets and set files. Results: 0 done; status::kNothing nothing done or declined;
  // status::kSoft no file; 9 failure.
  // Saves the open set when it changed, then reads set n and makes it the open set.
  int openBookmarkSet(int32_t setNumber);
  // Opens a set without writing the one open before (start-up, "load from").
  int openStartBookmarkSet(int32_t setNumber);
  // Writes the listed bookmarks into the set's file (flag: confirmed, no path question); the
  // old file is replaced only when the whole new one was written. 0; 1 declined; 9 failure.
  int saveBookmarkSet(int32_t setNumber, int traceNumber, int flag);
  // The save command: writes the open set when it changed (or with SHIFT held).
  int saveBookmarksNow();
  // Replaces the table with the set file's bookmarks, relocated against the loaded texts. 0
  // read; 5 no file; 9 failure; 1 when the last bookmark could not be relocated.
  int loadBookmarkSet(int32_t setNumber, const ViewState* defaults, int* lostCount,
                      const char* prefixText);
  // One bookmark section without its "bme0": the entry's records, with the name of its text
  // (nameSkip characters left out) and its line in that text. An empty line text of a place
  // is filled from its spot line first, in the table too.
  void writeBookmark(std::string& out, ViewState* entry, int nameSkip);
  // One bookmark section, read from *pos up to its "bme0", into the entry, which is relocated
  // against the loaded texts: 0; kBookmarkLost; 9 format error (the entry is left empty).
  static constexpr int kBookmarkLost = 1;  // kept, but its place is not among the loaded texts
  int readBookmark(const uint8_t* data, size_t size, size_t* pos, ViewState* entry,
                   const ViewState& defaults);
  int loadBookmarksFrom();
  int copyBookmarkSets();
  // Relocation around text changes and after reading.
  void keepBookmarkSpot(ViewState* bookmark, int index);
  void restoreBookmarkSpot(ViewState* bookmark, int index, int flag);
  // 0 found; 64 text not present; 128 line or content not found.
  int relocateBookmark(ViewState* entry, int32_t lineInText, const char* textName);
  // 0 found; 128 not found; 2048 the entry has no text.
  int readjustBookmark(const char* occasion, ViewState* entry, bool byLineText, bool withinText,
                       bool report);
  int searchBookmarkGlobally(const char* occasion, ViewState* entry, bool byLineText, bool report);
  // History.
  void rememberSpot(ViewState* target);
  void restoreSpot(ViewState* target);
  int historySlot(int i) const;
  int historyPrev(int i) const;
  int historyNext(int i) const;
  // One history step forward: 1 taken; 0 none. With probe only whether a later step exists.
  int stepForward(bool probe);
  bool canStepBack();
  bool canStepForward();
  // Applies history step (index -1) or bookmark 0..99: 0 applied; 1 refused.
  int applyState(int index, bool restrictPath, bool storeStep);
  void setMaskOrigin(int32_t origin);  // 1 by a search, 2 by a bookmark or history step
  int32_t maskOrigin() const;
  // The table.
  void storeBookmark(int index, int32_t spotLine, bool asRemark);
  bool hasFreeBookmark();
  // Mode 0 a place, 1 a remark from the find mask, 2 the edited remark: 0; 1 nothing stored.
  int addBookmark(int32_t spotLine, int mode);
  void deleteBookmark(int index, bool quiet);
  // Moves the selected bookmark ('u' up, 'd' down, 'l' outdent, 'r' indent); with selectOnly
  // only the selection moves.
  void moveBookmark(char direction, bool selectOnly);
  void moveControlGroup(char direction);
  void swapBookmarks(int a, int b);
  int selectBookmark(int index);
  bool bookmarkControl(int index, int* slot);
  // Asks, then empties the open set's list: 0 emptied; 1 the user said no.
  int removeAllBookmarks();
  // The one-line title of an entry in the shared title buffer.
  const char* bookmarkTitle(const ViewState* entry, int skip);
  int bookmarkNameSkip();
  // The list as text: export to the clipboard, import from a text.
  int exportBookmarks();
  int importBookmarks(const char* text);
  int parseBookmarkLine(const char* line, ViewState* entry);
  // A debugging dump of the table as a new text "knbm.N.txt" (no command calls it): 0; 9 when
  // the text could not be added.
  int dumpBookmarks();
  // Takes bookmarks from the clipboard text; other text goes into a mask, or with ask the user
  // is told that no bookmarks were found: 0 bookmarks were imported; 1 none.
  int pasteOrImportBookmarks(int ask);
  // The bookmark bar.
  bool bookmarkBarHit(int32_t x, int32_t y, bool deleteClick, int dragMode, int* rowOut);
  bool clickSetTab(int32_t x, int32_t y, int* setOut);
  void startBarDrag(int32_t x, int32_t y);
  void dragOverBar(int32_t x, int32_t y);
  void cancelBarDrag();
  bool dragTargetView(int32_t startX, int32_t x);

  // Scripts and automation (scripts library).
  int execUserCommand(const char* text, int kind, int selector, int* delayed, int flags,
                      const char* options);
  bool runCommandLine(const char* commandLine, int* exitCode, bool wait, bool quiet);
  bool isNetlogVisible(TextBlock* ring);
  int jumpToNetlog(TextBlock* ring, bool force);
  bool pollNetlogFollow();
  void importOnKeyStatements();
  // Offers a key to the user hotkeys (the event name is "key " and the modifiers and the key):
  // true when one ran.
  bool runHotkey(const char* keyName, const char* eventName);
  // Destroys the view's script dialog: true when one was open.
  bool closeScriptDialog();
  // The timed statements whose time has come run (timer 7).
  void applyOnTimeStatements();
  void scrollToEnd(bool redraw);
  // Script runner, hotkeys, dialogs and following (scripts library).
  // Runs the code as a script; without codeGiven the text names an "on" event of the
  // configuration. 0 after the last statement (or nothing to run); 9 stopped on an error or
  // refused (reported).
  int runScript(const char* code, bool codeGiven);
  // Logs the text as an error and keeps it as the status text for 1 s.
  void showCommandNote(const char* text);
  // The network text is among the filtered rows (filtered views only).
  bool isNetlogVisibleFiltered(TextBlock* ring);
  // Arms the network-log timer of a view that follows the network text.
  void armNetlogTimer();
  // The script dialog on a control slot (modeless): 0 opened or focused; 9 refused.
  int openScriptDialog(int controlSlot, bool bookmarkMode, bool scopeMode, bool hotkeyMode);
  void toggleScriptDialog();
  // Adds a control (a scope button at once, else through the script dialog): 0; 1 no free
  // slot; 9 no free bookmark entry.
  int addControl(bool asBookmarkScript, bool asScopeButton);
  int addEmptyControl();
  // The modal clipboard control dialog: kClipDialogApplied; 0 closed; 9 open elsewhere.
  static constexpr int kClipDialogApplied = 1;
  int openClipDialog();
  // The clipboard text as the text "// clip" (view/src/ViewClipLoad.cpp): mode 0 load, 1
  // append, 2 clear; flag 1 an automatic load (the minimum line count applies, no repaint).
  // 0 done; status::kNothing busy or nothing to clear; kClipLoadRefused; 9 failed.
  static constexpr int kClipLoadRefused = 2;  // clipboard held or too short, or edits stayed
  int loadClipboard(int mode, int flag);
  // Fills the block from the clipboard (textstore/ClipText.h flags; clipboard mode as
  // Clipboard::takeText; name none: "// clip"). Inside a busy scope only ("internal #2812281").
  // A clipboard that cannot be read (an empty one reads as an empty text) leaves the block as
  // it was: 9.
  int fillClipText(TextBlock* block, int flags, int64_t* lines, int64_t* chars, int mode,
                   const char* name);
  // Positions the view on the first clipboard text (offset -1: its top, or with bottom its end;
  // else that line of it at the focus row): 0; 5 without a clipboard text.
  int jumpToClipText(bool bottom, int64_t offset);
  char commandOutput[4196] = {};   // the expanded text of the last user command
  char onTimeValue[191] = {};      // value picked by the last timed-statement scan
  uint8_t scriptDialogFlag = 0;    // the view's script dialog switch

  // Window messages (view/src/ViewMessages.cpp): every message of the view's window, handed
  // over by the view window procedure. While a text operation runs, another view passes
  // everything to the default window procedure and the busy view takes only Escape, painting,
  // its stop button and activation; while the view edits the editor sees most keys and the
  // mouse first; the private messages 1280..1294 are accepted from any program.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Painting (view/src/ViewPaint.cpp): one full paint of the window through the shared back
  // buffer, the paint cycle always ended; 0 after a complete pass (also for a view hidden
  // behind a solo view, which draws nothing), -1 when nothing could be drawn (no skin sheet
  // context, no back buffer).
  int paint(HWND window, int originX, int originY);

  // -- Creation, windows, frame and line access.

  // Creates the view's window (a child of the parent in master frame mode) at the rectangle,
  // width and height at least 100, shows it, makes it active and repaints: 0; 9 when the
  // window cannot be created. Without the activate switch the window is shown inactive and
  // takes no focus: of several windows made at once only one may be activated (two windows
  // activated in turn before the window system answered keep taking the focus from each other).
  int createWindow(HWND parent, int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight,
                   bool activate = true);
  // Attaches the store: the filter's row count follows its lines, the top line becomes 0.
  void attachStore(TextStore* newStore);
  // Stores the rectangle (at least 100 x 100) and the client size (minus the border
  // allowance, at least 10), recomputes the rows and the mask scrolling.
  void setPixelRect(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight);
  // setPixelRect, then moves the window (nothing without one), recomposes and repaints.
  void moveWindow(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight);
  // Takes the window rectangle after the user moved or sized it (ignored when it lies off the
  // desktop or is below 300 pixels); with takeArea a lone solo view of at least 400 x 300
  // makes it the frame area: 1 then, else 0.
  int storeWindowRect(bool takeArea);
  // F1: solo on or off (off: always off); other views are hidden in master frame mode.
  void toggleSolo(bool off);
  // Enlarges the view to the left (direction below 0) or right: 0 after a change, else 1.
  int adjustWeight(int direction);
  void clearPointerState() { pointerState = 0; }
  // A click near the view's side borders: 9 for a row more than 10 below the text rows or a
  // column beyond the visible ones; kViewEnlarged, else 0.
  static constexpr int kViewEnlarged = 1;
  int onBorderClick(UINT message, int32_t clickX, int32_t clickY, int row, int column,
                    int visibleColumnCount);
  // Double click on blank space: un-solo, raise the views (unless noRaise), then reset the
  // weights or widen this middle view.
  void resetViewLayout(bool noRaise);
  // Activation.
  void setActive(bool on);
  // Every view is active exactly when it is this one; changed views are repainted.
  void activateOnly();
  void activate(bool force);
  // In master frame mode: hidden, or another view is solo (false for the solo view itself).
  bool isHiddenBySolo() const;
  // Position keeping across a relayout.
  void saveTopPosition();
  void restoreTopPosition();
  // 1 save and 2 restore the top position, 3 repaint, 4 status lines, 5 recompose and
  // repaint, 6 recompose only.
  void refreshByType(int type, int traceValue);
  void refreshOtherViews(int type);
  void repaintOtherViews();
  // Contents: the two store flags, with whole also the search state, and marks the filter.
  void copySearchStateFrom(View* source, bool whole);
  // Moves the search state, the filter rows and the saved state from the source (cleared
  // there); activeCarry takes the source's active flag.
  void takeContentsFrom(View* source);
  // Ctrl+Left (below 0) and Ctrl+Right: the contents move one view along, the focus follows.
  void rotateViews(int direction);
  // Moves the contents out into the record (the view keeps a closed filter) and back in.
  struct Contents;
  void moveContentsOut(Contents* out);
  void moveContentsIn(Contents* in);
  void keyHeld(int bit);
  void keyReleased(int bit);
  void releaseMouseButtons();
  // Line access beyond the readers above.
  // The line's 16-bit flags: the store's attribute word, the filter row's flag word, or the
  // spare word for a row that does not exist.
  const uint16_t* lineFlags(int64_t line, int flags);
  // The line as drawn: the plain text unless its markup changed it.
  const char* displayLine(int64_t line, int flags);
  // 0 for a negative value, else at most the line count.
  int64_t clampLineEnd(int64_t line);
  uint8_t lineColourHook(uint8_t colour) const { return colour; }
  // The line's signature word, or the spare word after the spare flags for a filter row.
  uint32_t* lineSignature(int64_t line, bool raw);
  // This view is the one a bookmark is dragged over.
  bool isBookmarkDropTarget() const;


  // -- Loading.
  // The open (flags without 0x01) and append (0x01) command: the path, else dialog 600/601
  // (0x02), else the file picker (0x08), else the folder picker. 1 cancelled or refused, else
  // the result of loadPath.
  int loadDialog(int flags, const char* path);
  // The common load routine (flags: see view/LoadCommands.h): prepares the views, clears or
  // keeps the store, sets the hooks and runs the file loader. 0 loaded; 1 refused, cancelled or
  // stopped; 9 after a reported failure.
  int loadPath(const char* path, int flags, StringTable* list);
  // The step before every fresh load, whatever starts it: unsaved edits are saved or discarded
  // (confirmUnsavedEdits) and the open bookmark set is written. 1 stop; 0 go on.
  int prepareFreshLoad();
  // The drop command: resets histories and the selected bookmark without loading.
  void dropFiles(const char* path, bool flag);
  void loadPathHook(const char* path, bool flag);
  // The pickers: the chosen path (relative when "loadrelnames" is on), or none.
  const char* chooseFiles(const char* title, StringTable* list);
  const char* chooseFolder(const char* title);
  const char* chooseSaveFile(const char* title, const char* initialName);
  // Text-change helpers.
  // Waits up to 3 s while other handlers are nested: 0; 1 refused ("#busy timeout error").
  int waitNotBusy(const char* operation);
  void killViewTimers();
  void clearAllTexts();
  void detachBookmarks();
  void reattachBookmarks(bool restore);
  // Help and fixed texts: a fixed text (lines cut at their first CR) becomes a new text named
  // name, and with jump the view goes to it. Refused silently while a text operation runs;
  // "failed to load fixed text" when other handlers keep running.
  void loadFixedText(const char* name, const char* text, bool jump);
  // 0; kEditsNotCommitted; 9 refused while other handlers run (the operation's name is in the
  // "... %s cancelled." error).
  static constexpr int kEditsNotCommitted = 2;
  int beginTextChange(const char* operation = "loadclip");
  void endTextChange();
  // Reads a snapfile written in raw form (",raw," in its header; every record a ":file:" line
  // with "size=", the name line and that many bytes) record by record into blocks of the store,
  // then finishes the store. 0; 9 after a reported failure.
  int fastLoadRawSnapfile(const char* path, int flag);

  // -- Composition, geometry, message and status lines.
  // Composition. Header rows: 0 without "assist"; else 2 below a line height of 22 pixels,
  // else 1.
  int headerRowCount() const;
  // The row lies below the header, title and (unless ignored) block-context rows and above the
  // two mask rows.
  bool isTextRow(int row, bool ignoreContextRow) const;
  // The first row that shows a text line: below the title row, the button-bar rows over the
  // text and (unless ignored) the context row.
  int firstTextRow(bool ignoreContextRow) const;
  // The row is the title row and the shown title holds more than one character.
  bool isTitleRow(int row) const;
  // Screen row 0 shows the view's title instead of the top line (the last composition set a
  // title row and no header rows stand above it).
  bool showsTitleInFirstRow() const;
  // The visible non-blank part of an expanded line, relative to the horizontal offset: its
  // length, with start and length set; 0 (outputs untouched) when nothing of it is visible.
  int visibleSpan(const char* line, int* start, int* length) const;
  // The block-context search for the line below the title row; its text goes to contextText.
  void blockRadar(int maxIndent);
  // Indentation test of the block-context search: true when the text (with more than four
  // non-blanks unless countShortLines) is less indented than minIndent, which then takes its
  // indentation; a first indented line only sets minIndent. Blank texts give false.
  bool contextIndent(const char* text, int* minIndent, bool countShortLines, bool* stop,
                     int64_t line) const;
  // The single TAB expansion of the program, to the view's tab size from column 0: flag 1 marks
  // TAB cells "T" / "t" and blanks "u" in attrs (columns from the horizontal offset, attrLength
  // cells), flag 2 keeps a TAB in the last cell of each TAB. The destination holds at most
  // size - 1 characters and is terminated. Returns the expanded length.
  int expandTabs(const char* source, char* destination, int size, int flags, char* attrs,
                 int attrLength) const;
  // Picture tags and links of a marked-up line: true with the shown form in output; false when
  // the line has no markup or its shown form does not fit. codes (may be none) receives the
  // link marks "l" / "L"; with target the link under column is looked up (1 for a web link in
  // linkTarget, else the global line of the text link's target).
  bool applyLineMarkup(int64_t line, const char* text, char* output, int size, char* codes,
                       int codesLength, int column, int64_t* target);
  // The text link target of the marked-up line: the first line of the text holding the next
  // line that matches the star pattern (its first patternLength characters, at most 89).
  // false when the next line does not exist or no line matches.
  bool findLinkTarget(int64_t line, const char* pattern, int patternLength, int64_t* goalLine);

  // Geometry (frame width W from the master frame).
  bool isSolo() const;
  bool isFullHeight() const;           // stacked: only when solo; side by side always
  bool isTwoThirdsWide() const;        // width >= 2 x (W / 3)
  bool isHalfWide(bool exact) const;   // exact: width == W / 2; else width >= W / 2 - 10
  // Column of the view in the last, incomplete group of three views; -1 in complete groups.
  int gridColumn() const;
  bool hasScrollbar() const;           // "scrollall" or two thirds wide
  bool inScrollbar(POINT point) const;
  // 5 no scrollbar, 6 no thumb placed, 7 left of it, 8 right of it, 1 above, 2 on, 3 below.
  int scrollbarPart(POINT point) const;
  // 0 no list, 1 narrow list, 2 wide list.
  int bookmarkListMode() const;
  bool showsBookmarkList() const;
  // Hides the bookmark list while the view moves (force: also at rest), unless the mouse is
  // over it; shows it again when the mouse comes back to where it was.
  void hideBookmarksWhileMoving(bool force);
  void reshowBookmarksAtMouse(POINT point);
  // Moves the horizontal offset so that the column (relative to it) stays 3 columns inside
  // the usable width of the line's row.
  void followColumn(int column, int64_t line);
  int countTextsNamed(const char* wordList);
  bool onlyIntroLoaded();
  void rememberEditedFile(const char* name, int64_t value);
  void clearEditedFile();
  // Makes the loaded background picture pale by its paleness (every colour channel c becomes
  // 255 - (255 - c) / paleness) and writes it into the background bitmap; without a device
  // context the background is marked failed.
  void paleBackground();

  // Copies at most 4,185 characters into the jump format applied to a path under the mouse.
  void setJumpMask(const char* text);

  // Status and mask lines. Colours the search operators of a shown mask text ("1", escapes
  // "g"); nothing while operators are off.
  void colorMaskOperators(const char* text, char* codes, int length) const;

  // -- Fonts, bitmaps and painting.
  // Measures the selected main font and the bookmark fonts in dc (the window's own context
  // without one; "cannot get font size" when it cannot be had) and recomputes columns and rows.
  void measureFont(HDC dc, const char* traceTag);
  // The font dialog for slot 0..4 (main, main 2, book, book 2, menu): 0 chosen; 5 cancelled;
  // 6 no font came back; 7 a main font that is not fixed-pitch.
  int chooseFont(int slot);
  // Measures again and keeps the line at the focus row in place; recomposes and repaints.
  void keepTopOnFontChange();
  // Columns and rows from the client size and the font metrics ("recalc.y failed" without
  // metrics; an impossible row count logs "vertical size overflow" and gives 20 rows).
  void recalcGeometry();
  // The text-area width from the chrome this paint laid out at the right: the text rows end at
  // the scrollbar column (else 8 pixels before the right edge), and on the status rows before
  // the option bar with its icons and before the side bookmark list when it reaches down to
  // them. A changed width composes the status lines again, before the rows are drawn.
  void layoutTextArea(int width);
  // Fills the rectangle with a solid colour (a cached brush of that colour): 0; 9 after
  // "CreateSB failed (4)" when no brush can be had.
  int fillRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
  // Marks every button rectangle of the view hidden.
  void resetButtonRects();
  // Draws one composed row, through the draw cache while the display cache is on and the row
  // is not drawn directly (flag 1): 0; 9 when the cache has no slot for it.
  int drawLine(HDC backDc, HDC cacheDc, HFONT font, int64_t lineNumber, int x, int y,
               int bandOffset, int bandHeight, int maxColumns, int clipX, const char* text,
               const char* attrs, int flags, int kind);
  // The cached drawing of one row: rendered into its band unless the band holds it, then copied
  // at once or deferred for merging. 9 after "int. #21111101" when no slot can be had.
  int drawLineCached(HDC backDc, HDC cacheDc, HFONT font, int64_t lineNumber, int x, int y,
                     int bandOffset, int bandHeight, int maxColumns, int clipX, const char* text,
                     const char* attrs, int flags, int kind);
  // Draws the cells of a row in runs of equal appearance. clip: on entry the right limit in
  // pixels (0 or less: none), on return the width drawn. 0; 9 for more than 800 columns
  // ("int. #2191101").
  int drawLineChars(HDC dc, int x, int y, int columns, int* clip, const char* text,
                    const char* attrs, int kind);
  // 8-bit text through the code-page table into the wide buffer while "utf8decode" is on.
  int drawTextCodepage(HDC dc, const char* text, int length, RECT* rect, UINT format);
  // The scrollbar from the skin sheet at transparency 128, its track and thumb recorded.
  void drawScrollbar(HDC dc, int height);

  // -- Message handling, keys, timers, view commands and the clipboard.
  // Handlers of the message handler (view/src/ViewMessages.cpp, ViewKeys.cpp); each returns the
  // message's result.
  LRESULT onKeyDown(HWND window, WPARAM key, LPARAM lParam);
  LRESULT onKeyUp(HWND window, WPARAM key, LPARAM lParam);
  LRESULT onSysKeyDown(HWND window, WPARAM key, LPARAM lParam);
  LRESULT onSysKeyUp(HWND window, WPARAM key, LPARAM lParam);
  LRESULT onChar(HWND window, WPARAM character, LPARAM lParam);
  LRESULT onMouseWheel(HWND window, WPARAM wParam, LPARAM lParam);
  // The clipboard change notice: a delayed or immediate clipboard change handling in the
  // first view, then the notice goes on along the viewer chain.
  void onDrawClipboard();
  // While editing, the keys that stay with the view instead of going to the editor.
  bool keyStaysWithView(WPARAM key) const;
  // Text rows of one page: (client height - text top) / line height - 1, at least 1; 600
  // without a line height.
  int pageRows() const;
  // Kills timer 14 and clears an expired find mask; unless quiet, the status lines are composed
  // and the view repainted.
  void endTyping(bool quiet);
  // Ctrl+P: cycles the maximum search delay after typing 800, 400, 200, 1200; Ctrl+Shift+P: the
  // power settings.
  void cycleSearchDelay();
  void applyPowerSettings();
  // F5 with its modifiers: commits the edits, then reloads the current text or all texts.
  void reloadByKey();

  // The info box text of a "How to" command: true when the id has one.
  bool showHowTo(int commandId);

  // Closing and exit: stops a running operation (1), closes the view or starts the exit (2),
  // else 0. Force: the close command and Shift+Escape.
  int closeOrExit(bool force);
  // Automatic reset of the find mask: the Pause key and timer 14 (1 when the mask expired).
  void cycleFindMaskAutoReset(bool toggle);
  int expireFindMask();
  // View toggles; each shows its message.
  void toggleAutoFilter();
  void toggleWordSequence();
  void toggleOperators();
  void toggleTabHighlight();
  void switchFilterMode();
  // Switches of the view (view/src/ViewToggles.cpp).
  void togglePositionHighlight();
  void toggleFilenameDisplay();
  void toggleBlockRadar();
  void toggleLineMatch();
  void toggleClipGroupMatch();
  void toggleOneClickSearch();
  void toggleTextOverBookmarks(bool sizeSwitch);
  void cycleResultFocus();
  void toggleMinimizeAll();
  void pathMaskUp();
  int openGotoLine();                 // 1 refused

  // Clipboard copies (controls library). copyLinesToClipboard copies the lines start .. end
  // (exclusive, clamped) as displayed and trimmed, joined by CR LF: 0 done with the counts;
  // 1 empty range; 2 more than 10,485,760 bytes (shown); 9 out of memory or a failed write.
  // With copy given, the joined text also comes back in a new buffer (the caller frees it).
  int copyLinesToClipboard(int64_t start, int64_t end, int64_t* lineTotal, int64_t* byteTotal,
                           int mode, char** copy = nullptr);
  // Ctrl+C: the visible rows, with the copy report in the message line.
  int copyScreen();
  // Ctrl+Shift+C: the whole filtered result, or the current text. 1 no current text; 2 it is
  // not loaded. Optional: the copied start's distance from the top line, the copied text's name
  // ("filter", or the text's name without a leading "// "; nameSize at least 50) and the copied
  // text itself in a new buffer (the caller frees it).
  int copyTextCmd(int mode, int64_t* lineOffset = nullptr, char* name = nullptr, int nameSize = 0,
                  char** text = nullptr);
  void copyToClipboardCmd(bool shift);
  // The last copy note in the message line (logged, not repainted), then a refresh.
  void showClipInfo();
  // Puts a trimmed line on the clipboard and flashes its row for 800 ms.
  void flashCopyLine(const char* text, int64_t line, int flags);

  // Scrolling steps of the keys and the wheel (no repaint; the callers refresh).
  void lineUp();
  void lineDown(int pageRowCount);
  void pageUp(int pageRowCount);
  void pageDown(int pageRowCount);
  // The partner's top line moves by delta (clamped); refresh refreshes it.
  void scrollPartnerView(int64_t delta, bool refreshPartner);
  // Arms timer 21 with scrollfactor x 10 ms (x 3 when fast) and stamps the fly timer.
  void startFlyTimer(bool fast);
  // Replaces the running fly plan with one from the fly speed (mode 0 slows down in the last
  // tenth; a factor of 0.0 means 15) and starts timer 21.
  void planFly(int mode, double factor);
  bool flyPending() const;            // fly steps are left
  // One fly step; true when more follow. code: 0 nothing (not written when no step was left),
  // redraw::kRepaint only the pixel offset changed (repainted), redraw::kRecompose the top line
  // (refreshed). The top line stays within the lines; the text's start and end stop the fly
  // with a whole top row.
  bool flyStep(int* code);
  // View 0 only: its fly and network-log timers stop, the right neighbour takes the latter.
  void handOverTimers();
  // The top line from a point in the scrollbar column: false when the point lies outside it.
  // A column too short for a thumb (15 pixels or less) takes the point without a move.
  bool dragScroll(int32_t pointX, int32_t pointY);

  // The border of the side bookmark column: a press on it starts a resize (true), moves track
  // it, the release ends it.
  bool startColumnResize(POINT point);
  void trackColumnResize(POINT point);
  void endColumnResize();

  // Activation of the view and the reload it may start (view/src/ViewActivation.cpp).
  void onActivate(bool isActive, bool forced);
  // The Find dialog works on this view from now on.
  void takeFindDialog();
  void autoReloadOnActivate(bool isActive);
  // The button messages and the mouse movement (view/src/ViewMouse.cpp); the message's result.
  LRESULT onMouseClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
  // A left press: the held-button flags and, when timed, the press that the button-up measures
  // its click and double click against. A press the editor consumed is recorded too.
  void recordLeftPress(WPARAM wParam, LPARAM lParam, bool timed);
  // A click on a side panel, the bookmark column or the scrollbar: true when taken.
  bool onPanelClick(UINT message, POINT point, int row, int column, int visibleRows,
                    int columns);
  // Modifier releases and the Ctrl press: the selection's action, the double-Ctrl highlight.
  void onShiftUp();
  void onControlUp();
  // True when the release applied an Alt selection, ended an Alt drag or showed the word under
  // the pointer: the key was used and does not also open the menu bar.
  bool onAltUp();
  void noteControlDown();
  // Jumps to the file named under the mouse (view/src/TextJumps.cpp): kNoFileNameThere when
  // none is there; 5 no loaded text of that name; 9 no text position there.
  static constexpr int kNoFileNameThere = 1;
  int jumpToFileAtMouse(bool otherView);
  int openFileAtMouseInOtherView(bool shift);

  // -- Commands, toggles, jumps, activation, drop target and small dialogs.
  // The five default fonts, new fonts, then 2350, 2352 and 2351 to all views.
  void resetFontsToDefault();
  // Grays out excluded text files or not; no key or menu entry invokes it.
  void toggleMarkExcluded();
  // Start-up calls it with "globaldict" on; there is no global dictionary, it does nothing.
  void buildGlobalDictionary();
  // Inserts the text (at most 499 characters, cut at its first line end, kept as clip phrase)
  // at the cursor of the focused mask; "insert text too long" when the mask would overflow.
  void insertIntoMask(const char* text);
  // Top line = the clamped line; recompose and repaint.
  void gotoLine(int64_t line);
  // Shows line n of the text (its first line + n + 1, the last text line when n is beyond it)
  // at the focus row and marks it: 0; 9 without a text ("int. #2118191").
  int gotoLineInText(TextBlock* text, uint32_t n);
  // The text whose name shares the most trailing path components with the name, the texts
  // the target's path mask selects first (outsideSelection 0), else the others (1); none
  // while busy, without a target or when no text scored.
  TextBlock* findFileInOtherView(TextStore* textStore, View* target, const char* name,
                                 int64_t sourceLine, int* outsideSelection);
  // The dialog 900 for a new remark or (editMode) for changing one: true when cancelled.
  bool editRemarkDialog(bool editMode);
  // The dialog 920 that adds a word highlight: true when cancelled.
  bool addHighlightDialog();
  // The About box; its 2398 result opens the help at chapter "2" (openHelpFromAbout).
  void showAbout();
  void openHelpFromAbout();
  // Timer 13 of the view, 200 ms: the dropped names are loaded then.
  void armDropTimer();
  // The global store line that a line of the view shows (a filtered row's line), or -1.
  int64_t followLinkLine(int64_t line);
  // Follows the link of a marked-up line at the column (relative to the horizontal offset):
  // 0 followed (with probe: a link is there); 1 no store line, or a web link in a filtered view;
  // 2 no markup bit; 3 no markup shown; kNoLinkTarget; 5 the target lies beyond the lines. A
  // web link that is no safe web address is looked up as a loaded text instead.
  static constexpr int kNoLinkTarget = 4;  // no link target at the column
  int followLinkAt(int64_t line, int column, bool otherView, bool* hasMarkup, bool probe);
  // Alt+letter: opens the frame menu's popup with that mnemonic; any other letter is swallowed
  // so that it does not beep. 0.
  LRESULT onSysChar(WPARAM character);
  // Equal after dropping leading and trailing blanks and TABs, compared through the find fold
  // table; two empty texts are not equal.
  bool sameLineLoose(const char* a, const char* b) const;
  // The unique line match: whether this view shows a counterpart of the line near its rows
  // (top - 10 .. top + rows + 10). A blank line counts as matched. The colour code for a line
  // without counterpart goes to *colour; exactly one equal line puts its distance (its index
  // minus the given one) into *distance.
  bool matchNearbyLine(int64_t line, char* colour, int64_t* distance);
  // Marks the words of the text (from the horizontal offset on) found in the clipboard word
  // group 28, the others 29; only while the group is set.
  void markClipWords(const char* text, char* codes, int length);
  // Window title from the last part of the current file name (more than 2 characters), not
  // while filtered.
  void titleFromFileName();
  // Remembers the text and position under the pointer (client pixels): bit 0 the text position
  // changed, bit 1 the current file name changed; 0 while busy or off the text lines. The text
  // goes to *found when asked and its name fits.
  int trackTextUnderMouse(int32_t pointerX, int32_t pointerY, TextBlock** found);
  int64_t pointerLine = -1;         // text position under the pointer: global line,
  int64_t pointerLineInText = -1;   // line within its text
  int32_t pointerColumn = -1;       // and column + 1
  // Setup dialog and configuration file (controls/src/SetupDialog.cpp, ViewConfigFile.cpp).
  // Opens the configuration file in Notepad: 0 started; 1 no file or no location (reported).
  int editConfigFile();
  // Asks, then writes the built-in default configuration to the path and opens it: 0 done
  // (also after a reported write failure); 1 declined; 9 out of memory.
  int writeDefaultConfig(const char* path);
  void openLoadingSetup();                // setup dialog on its "work" page
  void runSetupResult(int action);        // the result action the setup dialog chose
  void reloadNetText();                   // restarts the network text with its new settings
  // Asks, then puts a "Kavrin" shortcut to the executable on the desktop: 1 declined, else 0.
  int createDesktopIcon();
  // Neighbouring subsystems that the commands call.
  void openSetup();                                 // setup dialog on its last page
  void openSetupPage(int page);                     // setup dialog on the page
  void showHelp(const char* chapter);               // help text at the chapter, or its top
  TextBlock* netTextBlock();                        // the network-text ring among the texts (scripts)
  int toggleNetTextFollow(int flag);                // opens or pauses network text: 0 done
  // Network text: adds the receiver's ring to the texts. 0; 1 a text operation runs;
  // kEditsNotCommitted; 5 network text off; 9.
  int openNetText(TextBlock** block);


  // 1. Window.
  HWND hwnd = nullptr;              // none before creation and after destruction

  // 2. Screen buffer: text from the second byte of a row, colour codes parallel to it.
  char screenRows[kScreenRows][kRowBytes] = {};
  char colorRows[kScreenRows][kRowBytes] = {};
  uint8_t rowKinds[kScreenRows] = {};

  // 4. Font metrics.
  int32_t charWidth = 0;            // pixels
  int32_t lineHeight = 0;
  RowMetric bookFontMetrics[2];     // the bookmark font in use and the small one
  int32_t visibleColumns = 790;     // text columns that fit
  int32_t rows = 590;               // text rows that fit

  // 5. Flags returned for rows that do not exist.
  uint32_t spareFlags[2] = {};

  // 6. Text.
  TextStore* store = nullptr;       // the global store
  DrawCache* drawCache = nullptr;   // none unless the display cache is enabled
  FilterView* filter = nullptr;     // filtered result view with the file selection map
  int32_t rememberedFilterMode = 0; // kept by closeAllFilters

  // 7. Marks.
  int64_t selectedLine = -1;        // a line selected from another view
  uint8_t showFileNames = 1;        // file names in the filtered result view
  int64_t markedLine = -1;          // position highlight and "goto line"
  uint8_t highResultLine = 0;       // whole result lines highlighted
  uint8_t hitsInFilter = 1;         // word hits highlighted in the filtered view
  int32_t filterLeadRows = 0;       // blank rows in front of the first filter row
  uint8_t oneClickSearch = 0;
  uint8_t barCursor = 0;            // a special cursor is shown
  int64_t focusMarkLine = -1;       // the line marked for 1 s by the result focus
  int64_t focusMarkUntil = 0;

  // 8. The state that the subsystems of the view keep in it.
  EditorSession editSession;        // the editors and what editing left behind
  BookmarkSession bookmarkSession;  // bookmark bar and list, history
  ScriptSession scriptSession;      // the running control script's parameters
  ViewChrome chrome;                // buttons, info box and overlays

  // 9. Layout.
  int32_t bottomRows = 3;           // rows kept below the last line at the end
  int64_t relPos[4] = {};           // x, y, width, height in 1/100,000 of the frame area
  int64_t weight = 1000;            // tiling weight
  uint8_t solo = 0;                 // fills the frame area
  uint8_t hidden = 0;               // not repainted
  SavedTop savedTop;
  int32_t textLeft = 10;            // text area origin in pixels
  int32_t textTop = 8;
  int32_t x = 0;                    // window rectangle in pixels
  int32_t y = 0;
  int32_t width = 100;              // at least 100
  int32_t height = 100;
  int32_t clientWidth = 100;        // at least 10
  int32_t clientHeight = 100;
  uint8_t selfMoving = 0;           // the program moves the window itself
  uint8_t sizing = 0;               // between the start and the end of a user's move or size

  // 10. The current search and position state.
  ViewState state;

  // 11. Fold switches and tables.
  uint8_t accentSearch = 0;         // accents significant
  uint8_t punctSearch = 0;          // punctuation significant
  FoldTable foldTables[2] = {};     // find mask, path mask
  SearchQuery pathQuery;            // the parsed path mask, rebuilt by every parse
  char preparedQueryKey[SearchQuery::kMaskChars * 2 + 16] = {}; // masks and switches last parsed

  // 12. Search input.
  char pendingFindMask[SearchQuery::kMaskChars] = {}; // applied when the search timer fires
  char parseBuffer[4097] = {};      // the mask cut into terms by the parser

  // 13. Texts.
  char title[kTitleChars + 1] = {};
  char windowText[kTitleChars] = {};
  char messageLine[kMessageSize] = {}; // a first "#" changes how the status line shows it
  char formatBuffer[kMessageSize] = {};
  char selectedWord[510] = {};      // phrase of the last selection
  char mouseText[510] = {};         // word picked under the mouse
  char contextText[801] = {};       // block-context header
  char displayLineBuffer[4096] = {}; // a marked-up line as drawn
  char linkTarget[201] = {};        // web link of the last link test
  char tabScratch[4096] = {};       // tab expansion of composition

  // 14. Messages, search pass and identity.
  int64_t messageExpiry = 0;        // tick; 0 none
  bool expiredMessageShown = false; // the status rows still show a message whose time is over
  int64_t messageShownSince = 0;    // tick of the first paint that showed the message; 0 none
  uint8_t searchState = 0;          // 1 requested, 2 running, 0 ended
  int32_t index = 0;                // position in viewList
  char numberText[100] = {};        // index + 1 as text
  int32_t focusRows[3] = {3, 3, 3}; // top, middle and bottom result-focus offsets
  uint8_t multiText = 0;            // the store holds more than one text
  uint8_t commonPrefix = 0;         // names stand on the record prefix line
  char currentFileName[260] = {};
  int64_t contextLine = -1;         // line the block-context header was found on
  uint8_t contextRowShown = 0;
  int64_t contextSearchMs = 0;
  uint8_t titleRowShown = 0;
  int32_t topLineBlock = 0;         // remembered top line across reloads: block index
  int32_t topLineOffset = 0;        // and offset in the block; both 0 = none
  uint8_t pathSelection = 0;        // the path mask selects texts
  uint8_t markCase = 0;             // word highlights compare with case

  // 15. Activation.
  uint8_t active = 0;
  uint8_t activeCarry = 0;          // the active flag travelling with the contents

  // 16. Painting and overlay geometry.
  uint8_t contentsChanged = 0;      // raised by the contents setters, cleared by painting
  int32_t scrollbarLeft = 0;
  int32_t scrollbarTop = 0;
  int32_t scrollbarBottom = 0;
  ButtonRect scrollbarThumb;
  int32_t pendingSearch = 0;        // value given to setPendingFindMask
  Selection selection;
  Selection savedSelection;         // kept by the editor
  HDC backDC = nullptr;
  HDC cacheDC = nullptr;
  HBITMAP backBitmap = nullptr;
  HBITMAP displayCacheBitmap = nullptr;
  HGDIOBJ displayCacheReplaced = nullptr; // the object the cache bitmap replaced
  HDC pictureDC = nullptr;
  int32_t messageTop = 0;
  int32_t messageLeft = 0;
  int32_t sideIconsBottom = 0;
  uint8_t searchHadHits = 0;
  ViewState savedState;             // kept while a filtered view is open

  // Search pass state.
  int64_t keyTimes[10] = {};        // ticks of the last ten mask keystrokes, newest first; 0 never
  int32_t keyCodes[10] = {};        // the code recorded with each
  int64_t lastEditTime = 0;         // tick of the last find mask edit
  uint8_t searchTimerArmed = 0;     // timer 1 is armed
  int64_t searchStartMs = 0;        // stamps of the scheduled or running search; 0 none
  int64_t searchStartCounter = 0;   // the same from the performance counter
  uint8_t resultLineMoved = 0;      // the result line moved since the last composition
  int32_t fileJumpMargin = 3;       // rows kept above a file's first line
  int64_t firstHitLine = -1;        // first hit of the last filter composition; -1 none
  int32_t armedTimers[22] = {};     // delay of each armed timer id; 0 not armed

  // Filter and highlight state.
  // The filter's find mask at its last close with its position, restored when it is opened
  // again with the same mask.
  struct LastFilter {
    char findMask[SearchQuery::kMaskChars + 1] = {}; // the whole find mask
    int32_t topLine = 0;
    uint8_t hasMarkedLine = 0;
    int64_t markedLine = -1;
  };
  LastFilter lastFilter;

  // 17. Search switches and flags.
  uint8_t searchSeq = 0;
  uint8_t allowOps = 0;
  uint8_t showTabs = 0;             // TAB and blank highlighting
  uint8_t autoFilter = 0;
  uint8_t keptAutoFilter = 0;       // values kept by the one-click toggle
  uint8_t keptOneClickSearch = 0;
  uint8_t pasteIntoMask = 0;
  uint8_t escapePressed = 0;        // set on Escape down (2 with Shift), consumed on Escape up
  uint8_t allBlankRows = 0;         // no row with a non-blank character stored since set
  uint8_t allBlankRowsShown = 0;    // the same as composition left it for painting
  uint8_t positionHighlight = 0;
  uint8_t positionHighlightShift = 0; // Shift was held when it was switched on
  int64_t mouseLine = -1;           // text line under the mouse
  Reselection reselection;
  int64_t flashLine = -1;

  // 18. Mouse state.
  PressRecord press;
  int32_t mouseX = -1;
  int32_t mouseY = -1;
  int32_t previousMouseX = -1;
  int32_t previousMouseY = -1;
  char* clipWordGroup = nullptr;    // clipboard word group text, or none
  uint8_t findMaskExpired = 0;
  uint8_t reloadSkipped = 0;
  int32_t skippedReloads = 0;       // reloads skipped by size
  int64_t skippedReloadMb = 0;
  uint8_t buttonsHeld = 0;
  int32_t wheelUnits = 0;           // wheel accumulator
  uint8_t handCursor = 0;
  uint32_t pointerState = 0;        // cleared when the views are placed again
  uint8_t palenessChanged = 0;      // an Alt drag changed the background paleness

  // 20. Overlays, timings and the rest.
  int64_t activatedAt = 0;
  StringTable* localHighlights = nullptr; // word highlights with "localhighlight"
  uint8_t markExcluded = 0;
  MouseSurf mouseSurf;
  FlyOver flyOver;
  FileMonitor fileMonitor;
  int64_t paintStart = 0;           // performance counter at the last paint
  int64_t msBetweenPaints = 0;
  int64_t paintDurationMs = 0;
  int64_t paintStamps[100] = {};    // ticks of the last 100 paints, newest first
  int32_t paintsLastSecond = 0;
  uint8_t multiTextSeen = 1;
  int64_t composeMs = 0;            // duration of the last composition
  int32_t maskFreeWidths[2] = {999, 999}; // pixels free right of the find and path masks
  uint32_t heldKeys = 0;            // bit n: navigation key n held
  int64_t heldKeysChanged = 0;
  int32_t pictureCount = 0;         // pictures placed on the shown rows
  PicturePlacement pictures[10];
  int64_t repaintedAt = 0;
  char jumpFormat[4186] = {};       // format applied to a path under the mouse

  // -- Fields of creation, windows and the frame.

  // The contents that travel with a rotation: moved field by field, never copied whole.
  struct Contents {
    uint8_t multiText = 0;
    uint8_t commonPrefix = 0;
    int32_t focusRows[3] = {3, 3, 3};
    ViewState state;
    ViewState savedState;
    uint8_t showFileNames = 1;
    uint8_t autoFilter = 0;
    const char** rows = nullptr;    // the filter rows and their marks, owned while held here
    uint16_t* flags = nullptr;
    int32_t rowCount = 0;
    int32_t capacity = 0;
    int32_t savedLineCount = 0;
    uint8_t savedHasPrefix = 0;
    uint8_t savedNamesOnPrefix = 0;
    int32_t mode = 0;
    uint8_t active = 0;
  };

  // -- Fields of loading.
  uint8_t textChangeBusy = 0;       // a text change of beginTextChange is in progress

  // -- Fields of composition and geometry.
  char titleText[261] = {};         // name of the text under the mouse or of the current text
  TextBlock* textUnderMouse = nullptr; // as the last composition found it; none
  int32_t titleRowRight = 0;        // right edge of the title row as painting left it; 0 none
  int32_t textAreaWidth = 0;        // pixels of the text rows; 0 before the first layout
  // Find and path mask text: first and end column on its row, as the last status composition
  // that showed the mask recorded them; the drawing of the two status rows keeps the cells
  // outside them transparent. -1: none recorded, the whole row counts as inside.
  int32_t maskColumns[2][2] = {{-1, -1}, {-1, -1}};
  char markerLine[4097] = {};       // hit marks of the unexpanded line
  char codeScratch[4097] = {};      // colour codes of a text before expansion
  char statusBuffer[1024] = {};     // a status line being composed
  char statusInfo[64] = {};         // right-hand info of the path line

  // -- Fields of fonts and painting.
  char runBuffer[kRowChars + 1] = {};   // characters of the run being drawn
  wchar_t wideBuffer[kRowChars + 1] = {}; // the run converted through the code-page table
  int32_t paintFlags = 0;               // flag 4: pictures were drawn in the last pass

  // -- Fields of message handling, keys and timers.
  int64_t fadeStamp = 0;            // tick of the last arming of timer 2; 0 none
  uint8_t mouseCheck = 0;           // the last paint depended on the mouse position


  // Composition and repaint requests counted as they are made; read by tests.
  int32_t recomposeCount = 0;
  int32_t statusComposeCount = 0;
  int32_t repaintCount = 0;
};

// The find mask empties itself after a pause when this is on.
struct FindMaskReset {
  // Automatic reset of the find mask, from "autoresetfind".
  bool findMaskAutoReset = false;
  int32_t findMaskResetInterval = 0;  // milliseconds: 0, 1,000, 2,000, 3,000, 5,000 or 8,000
};
extern FindMaskReset findMaskReset;
// The application is in the foreground: set by WM_ACTIVATEAPP; the automatic reload acts only
// when it turns on.
extern bool applicationActive;
