// bookmarks/BookmarkListText.h - the bookmark list as the text its export puts on the clipboard.
#pragma once

#include <string>

class View;

// The list text export puts on the clipboard: a header line, then one title per listed
// bookmark, as long as the text stays within its limit.
void bookmarkListText(View* view, std::string& out);
