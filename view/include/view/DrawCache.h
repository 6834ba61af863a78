// view/DrawCache.h - the cache of drawn line bitmaps of a view.
#pragma once

// Least form until line bitmaps are cached: a view holds none, so nothing is ever cleared.
struct DrawCache {
  // Forgets every cached line.
  void clear();
};
