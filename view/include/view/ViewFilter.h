// view/ViewFilter.h - building a view's filtered result view or list of files, and marking
// the file selection maps of all views for rebuild.
#pragma once

class View;

// Marks the lines of the view's selected texts (unless reuse keeps the marks of the last
// build) and composes the rows under the title row. 0 done; 1 aborted because input arrived
// (the search is started again and the old rows stay) or a wrong line number ("ufview: wrong
// glnum"); 9 refused: no filter open ("wrong filter mode (1,%d)" with the tag), more lines
// than rows ("fvupdate.1 %lu %lu") or no selection map ("fvupdate.2").
int fvupdate(View* view, bool quiet, bool reuse, int tag);
// View::markFilterDirty for every view in the view list.
void markAllFiltersDirty();
