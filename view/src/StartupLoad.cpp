// view/StartupLoad.cpp - the initial load.
#include "view/StartupLoad.h"

#include "textstore/TextStore.h"
#include "view/View.h"

// Least forms until the loader exists: the intro text.
int loadStartupText(View* view, Coi* coi, const char* name) {
  (void)view;
  (void)coi;
  (void)name;
  int status = textStore.addSnapText(kIntroSnapText);
  int finished = textStore.finishLoad();
  return status ? status : finished;
}

int loadStartupFolder(View* view, const char* folderText, bool argumentIsFolder) {
  (void)folderText;
  (void)argumentIsFolder;
  return loadStartupText(view, nullptr, nullptr);
}
