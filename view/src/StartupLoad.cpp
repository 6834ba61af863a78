// view/StartupLoad.cpp - the initial load into the first view: the busy scope, the view's
// progress rows and the store information the view takes afterwards.
#include "view/StartupLoad.h"

#include <cstdio>

#include "fileset/FileSet.h"
#include "textstore/TextStore.h"
#include "vfs/Coi.h"
#include "view/BusyScope.h"
#include "view/LoadCommands.h"
#include "view/LoadProgress.h"
#include "view/View.h"

namespace {

// The view takes the store's text count and prefix flags.
void takeStoreInfo(View* view) {
  bool prefixOn = false, namesOnPrefix = false;
  textStore.linePrefix(&prefixOn, &namesOnPrefix);
  view->setStoreInfo(textStore.blockCount() > 2, namesOnPrefix);
}

}  // namespace

int loadStartupText(View* view, Coi* coi, const char* name) {
  BusyScope busy(1, view, 0);
  if (coi && view) {
    char row[View::kRowChars + 1];
    std::snprintf(row, sizeof row, "   loading %s", coi->name());
    view->setScreenLine(5, row, false, 0, 0);
  }
  LoadViewSink sink = viewLoadSink(view);
  if (!view) sink.showFigures = nullptr;
  bool autoReload = false;
  int rc = readStartupText(sink, coi, name, &autoReload);
  if (rc == kStartupExit + 0) {
    if (view) view->destroyWindow();
    return rc;
  }
  if (startupLoadEnds(rc)) return rc;
  reportStoreFull(view, textStore);
  if (view) takeStoreInfo(view);
  // "snapautoreload": the texts of the snapfile that changed on disk since it was written are
  // read again, as the automatic reload reads them.
  if (autoReload) {
    busyKind = 0;
    if (view) (void)view->reloadTexts(2, nullptr, nullptr, 0, false);
  }
  return 0;
}

int loadStartupFolder(View* view, const char* folderText, bool argumentIsFolder) {
  BusyScope busy(1, view, 0);
  char root[FileSet::kNameMax + 1];
  int rc = loadStartupFolderText(viewLoadSink(view), folderText, argumentIsFolder, root, sizeof root);
  if (startupLoadEnds(rc)) return rc;
  // An empty folder (or one of binary files only) leaves the intro text: say why nothing shows.
  if (loadBroughtNoText(textStore, 0, true)) reportNoTextLoaded(view, root[0] ? root : folderText);
  reportStoreFull(view, textStore);
  if (view) {
    takeStoreInfo(view);
    view->recompose(7101);
    view->repaint(7101);
  }
  applyStartupFolderRoot(root);
  return 0;
}
