// controls/DroppedFiles.cpp - loading the names dropped on a view window (timer 13).
#include "controls/DropTarget.h"

#include "base/StringTable.h"
#include "config/KNConfig.h"
#include "view/LoadCommands.h"
#include "view/View.h"

namespace {
constexpr UINT_PTR kDroppedFilesTimer = 13;
constexpr int32_t kDropDelayMs = 200;
}  // namespace

void View::armDropTimer() { armTimer(kDroppedFilesTimer, kDropDelayMs); }

void View::loadDroppedFiles() {
  if (dropState.droppedFiles.numberOfEntries() == 0) return;
  // Append applies if either the setting or the key held during the drop asks for it.
  bool append = KNConfig::getBool(ConfId::kAppendDragDrop) || dropState.append;
  (void)loadPath(nullptr, append ? loadflag::kAppend : 0, &dropState.droppedFiles);
  // Emptied after loading, so another timer call finds no entries and returns at once.
  dropState.droppedFiles.resetEntries();
}
