// bookmarks/BookmarkSession.h - what a view keeps of its bookmarks and history: the bookmark bar
// and the side list, which the session lays out, paints, hit-tests and drags itself, the hover
// and display state of the list, and the history ring.
#pragma once

#include <cstdint>

#include <windows.h>

class HistoryRing;  // back and forward steps of a view
class View;

class BookmarkSession {
public:
  // Geometry of the bookmark bar as the painter last placed it.
  struct BarGeometry {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;          // where the row text ends
    int32_t rowHeight = 0;
    int32_t lowerLimit = 0;     // 0: no limit
    int32_t firstShown = 0;     // entry shown in the top row
    int32_t tabsLeft = 0;       // set tabs; 0 when none are drawn
    int32_t tabsTop = 0;
    uint32_t shownSets = 0;     // bit k - 1 for set k
  };

  struct Panel;  // the panel while it is painted (BookmarkBarPaint.cpp)

  // Painting (bookmarks/src/BookmarkBarPaint.cpp). A paint starts with clearBarGeometry; the
  // panel then places the set selector, the rows and the adders, and records where.
  void clearBarGeometry();
  // The side bookmark list: set selector, rows, adders and list toggle, for a view of the given
  // client size. A toggle that stands neither in the selector row nor above the rows waits for
  // paintDeferredToggle.
  void paintPanel(View& view, HDC dc, int width, int height);
  // The list toggle the panel of this paint left for after the text rows.
  void paintDeferredToggle(View& view, HDC dc);
  // Where the side bar stands beside the list: a short list moves its top below the rows, a
  // long one keeps its right edge (*right) left of the rows. Notes whether it stands beside it.
  void placeSideBar(const View& view, int* top, int* right);
  // What a paint records, also for tests that stand in for one.
  void placeBar(const BarGeometry& geometry) { bar_ = geometry; }
  void placeList(const RECT& rect) { listRect_ = rect; }

  // Hit tests, clicks and drags (bookmarks/src/BookmarkBar.cpp); View::bookmarkBarHit and its
  // neighbours forward here.
  bool hitBar(View& view, int32_t x, int32_t y, bool deleteClick, int dragMode, int* rowOut);
  bool hitSetTab(View& view, int32_t x, int32_t y, int* setOut) const;
  void startDrag(int32_t x, int32_t y);
  void dragOver(View& view, int32_t x, int32_t y);
  void cancelDrag(View& view);
  // Picks the view a bookmark dragged from startX to x goes to; true when the target changed.
  static bool pickDragTarget(View& view, int32_t startX, int32_t x);
  // Timer 6: the drag of the pressed row starts when the left button still holds it.
  void onPressTimer(View& view);
  // A move during a drag to another view follows the target (true: the move is taken).
  bool followDragToView(View& view, int32_t x);
  // The right release of that drag: the chosen view shows the bookmark.
  void dropOnView(View& view, int32_t x);
  // Follows the bookmark under the pointer: redraw::kRecompose when the view needs
  // recomposing, else redraw::kRepaint.
  int hover(View& view, int32_t x, int32_t y);
  bool dragging() const { return drag_.dragging != 0; }
  bool draggingToView() const { return drag_.toView != 0; }
  // The list hides: no row is hovered and no bookmark is being dragged to a view.
  void forgetPointer() {
    hoveredItem_ = -1;
    drag_.draggedEntry = -1;
  }

  // Placement of the side list (bookmarks/src/BookmarkGeometry.cpp).
  void hideWhileMoving(View& view, bool force);
  void reshowAtMouse(View& view, POINT point);
  // The border of the side column: a press on it starts a resize (true), moves track it, the
  // release ends it.
  bool startColumnResize(View& view, POINT point);
  void trackColumnResize(View& view, POINT point);
  void endColumnResize(View& view);
  bool resizingColumn() const { return columnDrag_ != 0; }
  // The list is shown in the view and drew rows.
  bool listPlaced(const View& view) const;
  // x lies over the columns of the list's rows (from its left edge, before its right one).
  bool overListColumns(int32_t x) const { return x >= listRect_.left && x < listRect_.right; }

  const BarGeometry& bar() const { return bar_; }
  // The side bookmark list as painting placed it.
  const RECT& listRect() const { return listRect_; }
  bool sidebarBesideList() const { return sidebarBeside_ != 0; }
  bool spotMarked() const { return spotMarked_ != 0; }

  // The side bookmarks under the text: 0 text may overlap them (they hide under it), 1 shown
  // while the pointer is over them, 2 kept shown (text may not overlap).
  uint8_t textMode() const { return textMode_; }
  void setTextMode(uint8_t mode) { textMode_ = mode; }
  // The bookmark row under the pointer; -1 none.
  int32_t hoveredItem() const { return hoveredItem_; }
  void setHoveredItem(int32_t entry) { hoveredItem_ = entry; }
  // How the masks were last set: 1 search, 2 bookmark or step.
  int32_t maskOriginKind() const { return maskOriginKind_; }
  void setMaskOriginKind(int32_t kind) { maskOriginKind_ = kind; }
  // A bookmark or history step was applied since the last status composition.
  bool stateRestored() const { return stateRestored_ != 0; }
  void setStateRestored(bool restored) { stateRestored_ = restored ? 1 : 0; }

  // The view's history ring (bookmarks/src/HistoryRing.cpp): history() none before its first
  // use; historyRing() creates it then, none when memory runs out (reported); freeHistory
  // when the view dies.
  HistoryRing* history() const { return history_; }
  HistoryRing* historyRing();
  void freeHistory();

private:
  // What the panel of the paint left for later: the list toggle when it stood neither in the
  // set selector row nor above the rows (drawn after the text rows), and whether the list drew
  // rows (the side bar keeps left of a long list only then).
  struct PanelPass {
    bool togglePending = false;
    int toggleX = 0;
    int toggleY = 0;
    int rowsDrawn = 0;
  };
  // The drag of a row within the list, and of a bookmark onto another view.
  struct BarDrag {
    uint8_t dragging = 0;
    int32_t x = 0;              // last mouse position of the drag
    int32_t y = 0;
    int32_t steps = 0;          // horizontal step counter
    uint8_t toView = 0;         // a bookmark is dragged to another view
    int32_t draggedEntry = -1;
    int32_t startX = 0;
    int32_t pressedEntry = -1;  // row pressed last; timer 6 starts its drag
  };

  void paintSetSelector(Panel& p);
  void paintList(Panel& p, HFONT font, int rowH);
  void paintAdders(const Panel& p, int firstTop, int drawn, int bottom);
  void deferToggle(const Panel& p);

  HistoryRing* history_ = nullptr;
  BarGeometry bar_;
  BarDrag drag_;
  PanelPass pass_;
  int32_t scroll_ = 0;               // entry the list starts at
  int32_t hoveredItem_ = -1;
  uint8_t textMode_ = 2;
  uint8_t sidebarBeside_ = 0;        // the side bar stands beside the list (below its rows)
  RECT listRect_ = {-1, -1, -1, -1}; // the side bookmark list as painting placed it
  uint8_t listAtBottom_ = 0;         // the list is anchored at the bottom edge
  uint8_t columnDrag_ = 0;           // the side bookmark column is being resized
  uint8_t spotMarked_ = 0;           // the bookmark spot line is marked
  int32_t maskOriginKind_ = 0;
  uint8_t stateRestored_ = 0;
};
