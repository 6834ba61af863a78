// controls/tests/dialogs/FindDialogTest.cpp - the Find and replace dialog of an editing view,
// opened from the program's resources and driven by clicks and keys sent to its controls.
// Dialogs need a display: the test runs on a private Xvfb.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <windows.h>

#include "config/KNConfig.h"
#include "editor/FindDialog.h"
#include "editor/TextEditor.h"
#include "resources/ResourceIds.h"
#include "textstore/CodePage.h"
#include "textstore/TextStore.h"
#include "view/View.h"
#include "view/ViewList.h"

namespace {

std::string note(HWND dialog) {
  char text[100] = {};
  GetDlgItemTextA(dialog, FIND_NOTE, text, sizeof text);
  return text;
}

// "no further hits" from Find Next stands through a refresh of the fields and goes with the
// next command, whichever it is.
TEST(FindDialog, NoFurtherHitsStaysUntilTheNextCommand) {
  codePage.select(1252);
  ASSERT_EQ(KNConfig::init(), 0);
  ASSERT_EQ(KNConfig::resetToDefaults(), 0);
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  std::string path = std::string(folder) + "kv-find-dialog-test.txt";
  std::ofstream(path, std::ios::binary) << "alpha\n";
  TextStore store;
  std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path + "\nalpha\n\n";
  ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  View view;
  view.store = &store;
  viewList[0] = &view;
  viewCount = 1;
  ASSERT_EQ(view.toggleEdit(4, store.blockAt(1), 0), 0);
  view.openFindDialog(0);
  HWND dialog = findDialogHandle();
  ASSERT_NE(dialog, nullptr);

  struct Case {
    const char* name;
    void (*act)(HWND dialog);
    const char* note;
  } cases[] = {
      {"the fields refreshed", [](HWND d) { SendMessageA(d, FIND_REFRESH_MESSAGE, 0, 0); }, "no further hits"},
      {"Case clicked", [](HWND d) { SendDlgItemMessageA(d, FIND_CASE, BM_CLICK, 0, 0); }, ""},
      {"> clicked", [](HWND d) { SendDlgItemMessageA(d, FIND_MORE, BM_CLICK, 0, 0); }, ""},
      {"a key in the replace field",
       [](HWND d) { SendDlgItemMessageA(d, FIND_PATH_OR_REPLACE, WM_CHAR, 'q', 0); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDlgItemTextA(dialog, FIND_TEXT, "zzz");
    SendDlgItemMessageA(dialog, FIND_NEXT, BM_CLICK, 0, 0);
    ASSERT_EQ(note(dialog), "no further hits");
    c.act(dialog);
    EXPECT_EQ(note(dialog), c.note);
  }
  view.closeFindDialog();
  view.editSession.active()->setModified(false);
  EXPECT_EQ(view.toggleEdit(0, nullptr, 0), 0);
  view.dropTextEditors(store.blockAt(1));
  delete view.editSession.paused();
  view.editSession.setPaused(nullptr);
  viewList[0] = nullptr;
  viewCount = 0;
  DeleteFileA(path.c_str());
}

}  // namespace
