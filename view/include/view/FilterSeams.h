// view/FilterSeams.h - what the filtered result view and the word highlights need of the
// libraries above the view library (the clock, input and history step are in ViewSeams).
#pragma once

#include <cstdint>

class View;

// Every pointer starts at a least-behaviour function, so the view library works (and is
// tested) alone; start-up replaces them with the real services.
struct FilterSeams {
  // Commits a running edit of the view into the store (editor). Default: nothing to commit.
  void (*commitEdit)(View* view);
  // Opens the view's hover bar at a point in its location-actions mode (controls). Default:
  // nothing.
  void (*openLocationBar)(View* view, int32_t x, int32_t y);
  // The hover bar's mode x 100 plus its sub-mode, 0 when closed (controls). Default: 0.
  int32_t (*hoverBarCode)(View* view);
  // Network-text following: 0 off, 1 following, 2 paused (scripts). Default: 0.
  int (*netTextFollowing)();
  // The network text is among the view's visible lines (scripts). Default: false.
  bool (*isNetlogVisible)(View* view);
  // Scrolls the view to its end (scripts). Default: nothing.
  void (*scrollToEnd)(View* view);
};

extern FilterSeams filterSeams;

// Puts every pointer back to its default.
void resetFilterSeams();
