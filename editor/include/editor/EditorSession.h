// editor/EditorSession.h - what a view keeps of its editing: the active and the paused editor,
// the file last left in the editor and the edited text's header row on screen.
#pragma once

#include <cstdint>

class TextEditor;  // the editor of a view

struct EditorSession {
  static constexpr int kFileNameSize = 552;  // the edited-file record (also the file monitor's)

  // The file last left in the editor.
  struct EditedFile {
    char name[kFileNameSize] = {};
    int64_t value = 0;
  };
  // Header row of the edited text on screen; all zero when none.
  struct EditedHeader {
    int32_t row = 0;
    int32_t nameLength = 0;        // name length plus 1
    int32_t kind = 0;
  };

  TextEditor* editor = nullptr;     // the active editor
  TextEditor* pausedEditor = nullptr;
  EditedFile lastEditedFile;
  EditedHeader editedHeader;
  int32_t nextHitTextIndex = 0;     // text of the path selection to search next
  int64_t lastActivity = 0;
  int64_t repeatEditBlockUntil = 0;
};
