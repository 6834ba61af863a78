// view/ViewToggles.h - process-wide switches of the view commands: the unique line match, the
// views minimised together and the hidden bookmark list.
#pragma once

#include <cstdint>

// The line match of the views: on or off, and its columns.
struct LineMatch {
  bool lineMatchOn = false;  // the unique line match compares two views
  int32_t lineMatchLeft = 0;  // the pair of view indexes it compares
  int32_t lineMatchRight = 1;
};
extern LineMatch lineMatch;
extern bool viewsMinimized;       // every view window was minimised by toggleMinimizeAllViews

// Minimises every view window, or restores them all when they were minimised together.
void toggleMinimizeAllViews();

// The text with the active code page: "%s\nusing codepage %d (%s)", or "%s\nnot supported with
// your codepage (%d)" when the page has no name; at most 189 characters into output (size at
// least 190).
void codePageNote(const char* text, char* output, int size);
// The text holds white space only.
bool isBlankString(const char* text);
