// view/tests/HighlightTest.cpp - the word highlight lists of the views: adding, toggling,
// cutting, resetting and counting entries, global and per view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewTestViews.h"
#include "base/StringTable.h"
#include "config/KNConfig.h"

namespace {

// Drives the word highlight list of a view through addHighlight, appendHighlight and
// toggleWordHighlight, then compares the entries, the message line, the log and the repaint
// counts. The setting kLocalHighlight decides which list highlightList() returns: one shared by
// the views, or one for each view. Entries are stored as the kind, a space and the word, such as
// "any foo". Lists can keep their entries from one round to the next, so the tests and TearDown
// empty them.
class Highlights : public ViewListFixture {
protected:
  void SetUp() override {
    ViewListFixture::SetUp();
    savedLocal = KNConfig::getInt(ConfId::kLocalHighlight);
  }
  void TearDown() override {
    for (int i = 0; i < viewCount; ++i) {
      if (StringTable* list = view(i).highlightList()) list->resetEntries();
    }
    // The loop above reached only the lists chosen by the current setting. Switching to 0 brings
    // up the global list, so that it is emptied as well, and only then does the saved setting
    // return.
    KNConfig::setInt(ConfId::kLocalHighlight, 0);
    if (StringTable* list = view(0).highlightList()) list->resetEntries();
    KNConfig::setInt(ConfId::kLocalHighlight, savedLocal);
    ViewListFixture::TearDown();
  }
  // The entries of a view's list joined with '|'.
  static std::string entries(View& v) {
    // A view without a list gives an empty string, the same as an empty list.
    std::string out;
    StringTable* list = v.highlightList();
    for (int i = 0; list && i < list->numberOfEntries(); ++i) {
      if (i) out += '|';
      out += list->getEntry(i, 0);
    }
    return out;
  }
  int32_t savedLocal = 0;
};

TEST_F(Highlights, AddingAndToggling) {
  struct Step {
    std::string word;
    std::string kind;
    bool toggle;
    const char* message;
  };
  // The steps of a case share one list, so the second step meets what the first one left. The word
  // is cut to 200 characters and the kind to 20 before the list is searched; without that the 250
  // character word would not be found for removal. When the kinds differ the entry already there
  // stays, so "red foo" is not replaced by "any foo".
  struct Case {
    const char* name;
    bool markCase;
    std::vector<Step> steps;
    std::string list;  // afterwards
  } cases[] = {
      {"foo twice with toggle is removed",
       false,
       {{"foo", "any", true, "word added to highlights."},
        {"foo", "any", true, "word removed from highlights."}},
       ""},
      {"without toggle it stays",
       false,
       {{"foo", "any", false, "word added to highlights."},
        {"foo", "any", false, "word already highlighted."}},
       "any foo"},
      {"case off: Foo matches foo",
       false,
       {{"foo", "any", false, "word added to highlights."},
        {"Foo", "any", false, "word already highlighted."}},
       "any foo"},
      {"case on: Foo is another word",
       true,
       {{"foo", "any", false, "word added to highlights."},
        {"Foo", "any", false, "word added to highlights."}},
       "any foo|any Foo"},
      {"the kind is not compared",
       false,
       {{"foo", "red", false, "word added to highlights."},
        {"foo", "any", false, "word already highlighted."}},
       "red foo"},
      {"a long word and kind are cut",
       false,
       {{std::string(250, 'w'), std::string(30, 'k'), false, "word added to highlights."}},
       std::string(20, 'k') + " " + std::string(200, 'w')},
      {"a long word can be toggled off again",
       false,
       {{std::string(250, 'w'), "any", true, "word added to highlights."},
        {std::string(250, 'w'), "any", true, "word removed from highlights."}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeViews(1);
    View& v = view(0);
    v.markCase = c.markCase;
    for (const Step& s : c.steps) {
      v.addHighlight(s.word.c_str(), s.kind.c_str(), s.toggle, true);
      EXPECT_STREQ(v.messageLine, s.message);
      // The message goes to the view and also becomes the newest log line.
      EXPECT_EQ(logLine(0), s.message);
    }
    EXPECT_EQ(entries(v), c.list);
    // Without this, a list that outlives makeViews would make the next case find foo already
    // highlighted.
    v.highlightList()->resetEntries();
  }
}

TEST_F(Highlights, WithoutReportNothingIsShown) {
  makeViews(1);
  // The last argument only silences the message; the word is still added.
  view(0).addHighlight("foo", "any", true, false);
  EXPECT_STREQ(view(0).messageLine, "");
  EXPECT_EQ(entries(view(0)), "any foo");
}

TEST_F(Highlights, CountOfAnyEntries) {
  makeViews(1);
  View& v = view(0);
  v.appendHighlight("any foo", false);
  v.appendHighlight("red bar", false);
  v.appendHighlight("any foo", false);  // appending does not look for duplicates
  v.appendHighlight("anyway", false);
  // Both "any foo" entries count. "anyway" does not, because the kind has to be the whole word
  // any, and "red bar" has another kind.
  EXPECT_EQ(v.countAnyHighlights(), 2);
  // The second argument of appendHighlight was false each time, so nothing may have been
  // recomposed.
  EXPECT_EQ(v.recomposeCount, 0);
}

TEST_F(Highlights, AppendRedrawsTheViewsOfItsList) {
  struct Case {
    const char* name;
    bool local;
    int repaintsOfTheOther;
  } cases[] = {{"global list: every view", false, 1}, {"own list: this view", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kLocalHighlight, c.local);
    makeViews(2);
    // The argument true asks for the redraw. With a global list view 1 shows the new word too and
    // must be repainted; with own lists it neither has the word nor needs a repaint.
    view(0).appendHighlight("any foo", true);
    EXPECT_EQ(view(0).repaintCount, 1);
    EXPECT_EQ(view(1).repaintCount, c.repaintsOfTheOther);
    EXPECT_EQ(entries(view(1)), c.local ? "" : "any foo");
    view(0).highlightList()->resetEntries();
  }
}

TEST_F(Highlights, GestureOverEmptySpaceResets) {
  struct Case {
    const char* name;
    bool local;
    bool all;
    const char* listsAfter;  // entries left in views 0, 1, 2
  } cases[] = {
      {"global list: emptied once", false, true, "0 0 0"},
      {"own lists: only this view", true, false, "1 0 1"},
      {"own lists and all views: every list", true, true, "0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kLocalHighlight, c.local);
    makeViews(3);
    // With a global list these three calls fill the same list, with own lists each view gets one
    // entry. No redraw is asked for, so the repaint counts below come from the gesture alone.
    for (int i = 0; i < 3; ++i) view(i).appendHighlight("any foo", false);
    clearMessageLog();
    // No word is picked where nothing is composed.
    view(1).toggleWordHighlight(2, 3, c.all);
    std::string left;
    for (int i = 0; i < 3; ++i) {
      if (i) left += ' ';
      left += std::to_string(view(i).highlightList()->numberOfEntries());
    }
    EXPECT_EQ(left, c.listsAfter);
    EXPECT_STREQ(view(1).messageLine, "highlights reset.");
    EXPECT_EQ(logLine(0), "highlights reset.");
    // An empty second log line proves that the message came once, even when three lists were
    // reset.
    EXPECT_EQ(logLine(1), "");
    // Every view is redrawn with a global list; with own lists the views handled. The
    // message repaints this view once more.
    EXPECT_EQ(view(0).repaintCount, !c.local || c.all ? 1 : 0);
    EXPECT_EQ(view(1).repaintCount, 2);
    for (int i = 0; i < 3; ++i) view(i).highlightList()->resetEntries();
  }
}

}  // namespace
