// view/tests/EditButtonsTest.cpp - the edit buttons below the side bar: save and revert only
// while the view edits a text with unsaved changes; the save-all pair in the active view while
// other texts are changed; the network-text gauge below the buttons drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

#include "SearchTestSupport.h"
#include "config/KNConfig.h"
#include "controls/MessageBox.h"
#include "editor/TextEditor.h"
#include "view/MasterFrame.h"
#include "../src/ViewPaintChrome.h"

namespace {

class EditButtons : public SearchViewFixture {
protected:
  void SetUp() override {
    SearchViewFixture::SetUp();
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    std::string stream = std::string(kDefaultSnapHeader) + "\n";
    for (int i = 0; i < 2; ++i) {
      paths[i] = std::string(folder) + "kv-edit-buttons-" + std::to_string(i) + ".txt";
      FILE* f = std::fopen(paths[i].c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs("one\ntwo\n", f);
      std::fclose(f);
      stream += ":file:\n" + paths[i] + "\none\ntwo\n\n";
    }
    store.clear();
    ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    View& v = freshView();
    sizeLikeAWindow(v);
    v.active = 1;
  }
  void TearDown() override {
    messageBoxSettings.answer = 0;
    (void)KNConfig::setInt(ConfId::kNetTextReceive, 0);  // network text off again
    for (int i = 1; i <= 2; ++i) (void)view(0).dropTextEditors(store.blockAt(i));
    for (const std::string& p : paths) DeleteFileA(p.c_str());
    SearchViewFixture::TearDown();
  }
  void edit(int text, bool type) {
    View& v = view(0);
    if (!v.editSession.active()) { ASSERT_EQ(v.toggleEdit(4, store.blockAt(text), 0), 0); }
    ASSERT_NE(v.editSession.active(), nullptr);
    if (type) {
      v.editSession.active()->placeCursor(2, 0, false, false);
      v.editSession.active()->typeChar('Z');
    }
  }
  // The edit buttons drawn and the caption under them.
  std::string drawn() {
    View& v = view(0);
    v.resetButtonRects();
    HDC dc = CreateCompatibleDC(nullptr);
    v.chrome.paintSideBar(v, dc, 1000);
    DeleteDC(dc);
    std::string out;
    struct Named {
      const ButtonRect& rect;
      const char* name;
    } buttons[] = {
        {v.chrome.saveButton, "save"},          {v.chrome.revertButton, "revert"},
        {v.chrome.saveAllButton, "saveall"},    {v.chrome.dropAllButton, "dropall"},
        {v.chrome.reeditFirstButton, "reedit"}, {v.chrome.reeditNextButton, "reeditnext"},
        {v.chrome.stopEditButton, "stop"}};
    for (const Named& b : buttons)
      if (b.rect.left >= 0) out += std::string(b.name) + " ";
    char caption[64];
    editButtonsCaption(&v, caption, sizeof caption);
    return out + "/" + caption;
  }
  std::string paths[2];
};

TEST_F(EditButtons, SaveAndRevertOnlyForTheViewsOwnModifiedText) {
  EXPECT_EQ(drawn(), "/");
  edit(1, false);
  EXPECT_EQ(drawn(), "stop /") << "editing a text without changes";
  edit(1, true);
  EXPECT_EQ(drawn(), "save revert stop /1 file");
  // The change goes into the store; the second text opens unchanged while the first is changed.
  ASSERT_EQ(view(0).commitEdit(1), 0);
  EXPECT_EQ(drawn(), "saveall dropall reedit /1 file");
  edit(2, false);
  EXPECT_EQ(drawn(), "saveall dropall stop /1 file") << "the view's own text has no changes";
  // An inactive view shows only what belongs to its own edit.
  view(0).active = 0;
  EXPECT_EQ(drawn(), "stop /");
  view(0).active = 1;
  edit(2, true);
  EXPECT_EQ(drawn(), "save revert reeditnext stop /1 file");
}

TEST_F(EditButtons, NetTextGaugeStandsBelowTheEditButtons) {
  ASSERT_EQ(KNConfig::setInt(ConfId::kNetTextReceive, 1), 0);  // network text on
  const ButtonRect& gauge = view(0).chrome.netTextButton;
  edit(1, true);
  (void)drawn();
  ASSERT_GE(gauge.left, 0);
  EXPECT_EQ(gauge.top, view(0).chrome.stopEditButton.bottom + 6) << "editing";
  ASSERT_EQ(view(0).commitEdit(1), 0);
  (void)drawn();
  EXPECT_EQ(gauge.top, view(0).chrome.reeditFirstButton.bottom + 6)
      << "a changed text, not editing";
}

}  // namespace
