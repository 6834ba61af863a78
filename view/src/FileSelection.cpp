// view/FileSelection.cpp - stepping through the selected texts.
#include "view/FileSelection.h"

namespace {
constexpr uint8_t kNoMap = 0xFB;
}  // namespace

uint8_t fsmnext(View* view, uint8_t textIndex) {
  (void)view;
  (void)textIndex;
  return kNoMap;
}

uint8_t fsmprev(View* view, uint8_t textIndex) {
  (void)view;
  (void)textIndex;
  return kNoMap;
}

bool textCanWrap(TextBlock* block) {
  (void)block;
  return false;
}
