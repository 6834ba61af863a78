// view/tests/ViewMessageTest.cpp - the message line of a view: prefixes, logging, expiry and
// refresh requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Clock.h"
#include "base/MessageLog.h"
#include "view/View.h"

namespace {

// Each test starts with a new View and an empty log. Message line, expiry and counters belong to
// the view and start afresh with it, but the log is reached through free functions and would carry
// lines from one test to the next. The tests call a message method, then compare what the view
// shows, what the log keeps and how long the message stays.
class ViewMessage : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessageLog();
    view = std::make_unique<View>();
  }
  static std::string logLine(int slot) { return messageLogLine(slot); }
  // Milliseconds from now to the message expiry, rounded to 100 ms.
  int64_t expiresIn() const {
    int64_t d = view->messageExpiry - getTickMs();
    // Adding 50 before the division rounds to the nearest hundred: 484 left gives 534 / 100 * 100
    // = 500, but 449 gives 400. A check for 500 therefore allows about 50 ms between message and
    // check.
    return (d + 50) / 100 * 100;
  }

  std::unique_ptr<View> view;
};

TEST_F(ViewMessage, MsgPrefixesAndLog) {
  // Display and log strip different marks. "##x" shows "#x" but logs "x"; the note, blue and info
  // tags vanish from the display and stay in the log; the error tag stays in both.
  struct Case {
    const char* name;
    const char* text;
    bool noLog;
    const char* shown;
    const char* logged;  // none: nothing logged
  } cases[] = {
      {"plain", "hello", false, "hello", "hello"},
      {"hash, bang and a word", "#!word", false, "word", "!word"},
      {"double hash keeps one for the display", "##x", false, "#x", "x"},
      {"note tag logged whole, shown without it", "[note] careful", false, "careful",
       "[note] careful"},
      {"blue tag", "[blue] info", false, "info", "[blue] info"},
      {"info tag", "[info] grey", false, "grey", "[info] grey"},
      {"error tag is shown", "[error] bad", false, "[error] bad", "[error] bad"},
      {"bang before tag", "![blue] x", false, "x", "![blue] x"},
      {"no log", "quiet", true, "quiet", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    view->msg(c.text, false, c.noLog);
    EXPECT_STREQ(view->messageLine, c.shown);
    // Null in the table means that the log must stay empty. Otherwise a leading "!" is cut before
    // comparing, so "![blue] x" is expected as "[blue] x".
    if (c.logged) {
      // The log drops the "!" mark itself; compare what it keeps of the text.
      std::string kept = c.logged[0] == '!' ? c.logged + 1 : c.logged;
      EXPECT_EQ(logLine(0), kept);
    } else {
      EXPECT_EQ(logLine(0), "");
    }
    // The stay is 500 for every case: a blue tag in the text does not lengthen it as blueMsg does.
    EXPECT_EQ(expiresIn(), 500);
  }
}

// Text that is too long is cut, not refused: of 5000 characters the first 4095 remain, which with
// the closing zero take 4096 bytes.
TEST_F(ViewMessage, MsgKeepsAtMost4095Characters) {
  std::string longText(5000, 'a');
  view->msg(longText.c_str(), false, true);
  EXPECT_EQ(std::string(view->messageLine), std::string(4095, 'a'));
}

// The second argument asks for the refresh. The first call adds nothing to either counter, so both
// stand at 1 after the second.
TEST_F(ViewMessage, RepaintSwitchComposesAndRepaints) {
  view->msg("a", false, true);
  EXPECT_EQ(view->statusComposeCount, 0);
  EXPECT_EQ(view->repaintCount, 0);
  view->msg("b", true, true);
  EXPECT_EQ(view->statusComposeCount, 1);
  EXPECT_EQ(view->repaintCount, 1);
}

TEST_F(ViewMessage, FormattingVariants) {
  struct Case {
    const char* name;
    void (*show)(View&);
    bool logged;
    bool repainted;
    // Expected stay in milliseconds; only the blue variant stays three times as long as the
    // others.
    int64_t stays;
  } cases[] = {
      {"msgf", [](View& v) { v.msgf("n=%d", 5); }, true, true, 500},
      {"msgfNoLog", [](View& v) { v.msgfNoLog("n=%d", 5); }, false, true, 500},
      {"msgfQuiet", [](View& v) { v.msgfQuiet("n=%d", 5); }, true, false, 500},
      {"blueMsgf", [](View& v) { v.blueMsgf("n=%d", 5); }, true, true, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessageLog();
    // A new view per variant sets repaintCount back to 0; otherwise the repaints of earlier
    // variants would add up.
    view = std::make_unique<View>();
    c.show(*view);
    EXPECT_STREQ(view->messageLine, "n=5");
    EXPECT_EQ(view->repaintCount, c.repainted ? 1 : 0);
    EXPECT_EQ(expiresIn(), c.stays);
    if (c.logged)
      EXPECT_NE(logLine(0).find("n=5"), std::string::npos);
    else
      EXPECT_EQ(logLine(0), "");
    EXPECT_EQ(logLine(1), "");  // one log line at most
  }
}

TEST_F(ViewMessage, BlueMsgLogsTaggedAndStaysLonger) {
  view->blueMsg("workdir changed: c:\\x", true, false);
  EXPECT_STREQ(view->messageLine, "workdir changed: c:\\x");
  EXPECT_EQ(logLine(0), "[blue] workdir changed: c:\\x");
  EXPECT_EQ(expiresIn(), 1500);
  EXPECT_EQ(view->repaintCount, 1);
}

// The text passed in is the view's own format buffer, so blueMsg must not overwrite it before it
// has been read.
TEST_F(ViewMessage, BlueMsgOfItsOwnFormatBuffer) {
  view->msgfQuiet("from %s", "buffer");
  view->blueMsg(view->formatBuffer, false, true);
  EXPECT_STREQ(view->messageLine, "from buffer");
}

// The display marks an error with "#", the log with "[error] error: ". The message stays 5000 ms,
// and the view is recomposed and repainted without a switch for it. The result is 0.
TEST_F(ViewMessage, ErrorfMarksLogsAndRefreshes) {
  EXPECT_EQ(view->errorf("cannot open %s", "x.txt"), 0);
  EXPECT_STREQ(view->messageLine, "#cannot open x.txt");
  EXPECT_EQ(logLine(0), "[error] error: cannot open x.txt");
  EXPECT_EQ(expiresIn(), 5000);
  EXPECT_EQ(view->recomposeCount, 1);
  EXPECT_EQ(view->repaintCount, 1);
}

TEST_F(ViewMessage, ErrorfCutsAt190Characters) {
  std::string longText(300, 'e');
  view->errorf("%s", longText.c_str());
  EXPECT_EQ(std::string(view->messageLine), "#" + std::string(190, 'e'));
}

// A request to a hidden view is dropped, not kept for later: after showing the view again, one
// more call brings the count to 1, not 2.
TEST_F(ViewMessage, RepaintOfAHiddenViewDoesNothing) {
  view->hidden = 1;
  view->repaint(1);
  EXPECT_EQ(view->repaintCount, 0);
  EXPECT_EQ(view->repaintedAt, 0);
  view->hidden = 0;
  view->repaint(1);
  EXPECT_EQ(view->repaintCount, 1);
  EXPECT_GT(view->repaintedAt, 0);
}

}  // namespace
