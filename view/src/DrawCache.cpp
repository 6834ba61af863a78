// view/DrawCache.cpp - the cache of drawn line bitmaps of a view.
#include "view/DrawCache.h"

void DrawCache::clear() {}
