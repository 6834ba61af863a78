// base/StringPipe.cpp - text lines with parallel attribute lines.
#include "base/StringPipe.h"

int StringPipe::addEntry(const char* text, const char* attributes) {
  attributes_.emplace_back(attributes ? attributes : "");
  texts_.emplace_back(text ? text : "");
  return 0;
}

const char* StringPipe::readEntry(const char** attributes) {
  if (endOfData()) return nullptr;
  int i = readIndex_++;
  if (attributes) *attributes = attributes_[i].c_str();
  return texts_[i].c_str();
}
