// view/TestScreenHelp.cpp - the help block and the placed pictures in the test screen file.
#include "view/TestScreen.h"

#include <cstdio>

#include "textstore/HelpText.h"
#include "textstore/TextBlock.h"
#include "view/Pictures.h"
#include "view/View.h"

// Writes two tab-separated lines: the help block's first line and line count, or -1 and 0 without
// one, then names for at most ten placed pictures.
void writeHelpScreenLines(FILE* file, View* view) {
  TextBlock* help = findHelpBlock(view->store);
  std::fprintf(file, "help\t%ld\t%ld\n", help ? static_cast<long>(help->firstLine) : -1L,
               help ? static_cast<long>(help->lineCount) : 0L);
  std::fputs("pictures\t", file);
  for (int i = 0; i < view->pictureCount && i < 10; ++i) {
    int index = view->pictures[i].picture;
    // An index outside the table yields "?", which keeps the entries in step.
    const char* name = index >= 0 && index < PictureTable::kRows ? pictureTable.rows[index].name : nullptr;
    std::fprintf(file, "%s%s", i > 0 ? "," : "", name ? name : "?");
  }
  std::fputs("\n", file);
}
