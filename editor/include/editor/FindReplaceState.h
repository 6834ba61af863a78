// editor/FindReplaceState.h - the one record of the editor's search and replace texts, of
// the replacement learned from the user's last typing and of the Find dialog that edits them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "search/ViewState.h"

// The one Find dialog of the process.
struct FindDialogState {
  HWND window = nullptr;       // none while closed
  int viewIndex = -1;          // the view it serves
  bool initialising = false;   // commands are ignored meanwhile
  bool editing = false;        // opened as the Find and replace form
  bool noteSticky = false;     // "no further hits" stays until the next command
  POINT lastPosition = {0, 0}; // where it was when closed last
  char findCopy[ViewState::kPathMaskChars + 8] = {};  // its copies of the view's masks
  char pathCopy[ViewState::kPathMaskChars + 1] = {};
  bool filtered = false;
};

struct FindReplaceState {
  static constexpr int kPhraseChars = 490;   // longest search or replace text
  static constexpr int kRowChars = 4186;     // longest row copy

  char searchText[500] = {};      // the source phrase
  uint8_t searchSet = 0;
  char replaceText[500] = {};     // the replacement
  uint8_t replaceSet = 0;
  uint8_t replaceAtLineEnd = 0;   // the learned replacement ended at its row's end
  uint8_t lineStep = 0;           // repeated insertions step to the next row
  uint8_t fromFindMask = 0;       // the replacement was made on a find-mask hit
  int32_t trackedRow = -1;        // editor row watched for a replacement; -1 none
  int32_t previousTrackedRow = -1;
  int32_t changeStart = 0;        // first column of the changed span
  int32_t changeEnd = 0;          // end column of the changed span
  int32_t furthestColumn = 0;     // largest cursor column seen while typing in the tracked row
  char rowCopy[4196] = {};        // the tracked row before the change
  char spareText[4196] = {};
  uint8_t dialogBackward = 0;     // direction of the Find dialog's last find while editing
  FindDialogState dialog;         // the Find dialog, its window and its copies

  // More than 490 (4,186 for the row copy) characters are refused with 9; else 0. A length
  // below 0 takes the text up to its NUL.
  int setSearch(const char* text, int length);
  int setReplace(const char* text, int length);
  int setRowCopy(const char* text, int length);
  bool hasSearch() const { return searchSet != 0 && searchText[0] != 0; }
  bool hasReplace() const { return replaceSet != 0; }
  void clearSearch() { searchText[0] = 0; searchSet = 0; }
  void clearReplace() { replaceText[0] = 0; replaceSet = 0; }
  void reset();                   // back to the state at start; an open Find dialog stays
};

extern FindReplaceState findReplace;
