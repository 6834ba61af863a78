// view/SyntaxColouring.cpp - syntax colour codes of a composed row.
#include "view/SyntaxColouring.h"

#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/View.h"

void colorSyntax(View* view, int64_t line, const char* text, char* codes, int rowLength,
                 const Language* language) {
  (void)view, (void)line, (void)text, (void)codes, (void)rowLength, (void)language;
}

int64_t syntaxCarryTarget(View* view, int64_t line) {
  TextStore* store = view && view->store ? view->store : &textStore;
  if (line < 0 || line + 1 >= store->lineCount()) return -1;
  uint8_t index = TextStore::kNoBlock;
  TextBlock* block = store->blockForLine(static_cast<int32_t>(line), nullptr, &index, 0);
  if (index == TextStore::kNoBlock || line + 1 >= block->endLine) return -1;
  return line + 1;
}
