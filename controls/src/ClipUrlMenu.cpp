// controls/ClipUrlMenu.cpp - the clipboard URL popup of a view.
#include "controls/ClipUrlMenu.h"

#include "base/Strings.h"

const char* const clipUrlMenuHelp[ClipUrlMenu::kEntries] = {
    "Open the file(s) or URL(s) listed in the clipboard.",
    "Append the file(s) or URL(s) listed in the clipboard.",
    "Load nothing and close this menu.",
    "Load nothing and ask no more.",
};

ClipUrlMenu::ClipUrlMenu() {
  static const char* const initial[kEntries] = {"open from clip URLs", "append from clip URLs",
                                                "close menu", "stop asking"};
  for (int i = 0; i < kEntries; ++i) {
    copyString(texts[i], initial[i], kTextChars + 1);
    entries[i].text = texts[i];
  }
}
