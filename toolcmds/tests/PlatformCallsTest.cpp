// toolcmds/tests/PlatformCallsTest.cpp - the commands' clipboard writer and "run -open" reach the
// clipboard and the shell only through the platform seams, with what they hand over and the
// errors they report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "base/EnginePrint.h"
#include "base/PlatformSeams.h"
#include "base/ToolOptions.h"
#include "toolcmds/CommandFront.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ToolOutput.h"

namespace {

// What the fake clipboard was handed, and the step it fails at (0 none).
struct FakeClipboard {
  // The state is static because put is installed as a plain function without an object; SetUp
  // therefore has to reset it for each test.
  static inline unsigned format = 0;
  static inline std::string bytes;
  static inline int failAt = 0;
  static int put(unsigned f, const void* data, size_t n) {
    format = f;
    // Copying by size keeps zero bytes, so the terminator can be checked too.
    bytes.assign(static_cast<const char*>(data), n);
    // The data is recorded before the failure is returned, so failing rows can check it as well.
    return failAt;
  }
};

struct FakeShell {
  static inline std::vector<std::string> opened;
  static inline bool takes = true;
  static bool open(const char* target) {
    // Building a std::string from a null pointer is undefined, so null is recorded as a visible
    // marker.
    opened.push_back(target ? target : "<null>");
    return takes;
  }
};

class PlatformCalls : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    resetCommandState();
    FakeClipboard::format = 0;
    FakeClipboard::bytes.clear();
    FakeClipboard::failAt = 0;
    FakeShell::opened.clear();
    FakeShell::takes = true;
    platformSeams.putClipboard = FakeClipboard::put;
    platformSeams.shellOpen = FakeShell::open;
  }
  void TearDown() override {
    // Puts the seams back so that later tests do not call these fakes.
    resetPlatformSeams();
    currentToolOptions.reset();
    resetCommandState();
  }
};

TEST_F(PlatformCalls, ClipboardGetsTheTextWithItsTerminatorAndNamesTheFailedStep) {
  struct Case {
    const char* name;
    bool unicode;
    // The step number returns in the error text: the text writer reports it unchanged, 4 as #4,
    // while the Unicode writer adds four, so 2 becomes #6 and 3 becomes #7.
    int failAt;
    int result;
    const char* error;  // the last error reported; nullptr: none expected
  } cases[] = {
      {"text", false, 0, 0, nullptr},
      {"text, open fails", false, 1, 9, "clipboard #1\n"},
      {"text, set fails", false, 4, 9, "clipboard #4\n"},
      {"unicode", true, 0, 0, nullptr},
      {"unicode, empty fails", true, 2, 9, "clipboard #6\n"},
      {"unicode, memory fails", true, 3, 9, "clipboard #7\n"},
  };
  // The Unicode text is taken by its count: the characters after it do not go along.
  const wchar_t wide[] = L"h\u00e9llo, more";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClipboard::failAt = c.failAt;
    // Errors have to be unmuted to be reported. The printed output is captured only to keep it off
    // the console; the check reads lastErrorText.
    currentToolOptions.muteErrors = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = c.unicode ? putClipboardUnicode(wide, 5) : putClipboardText("hello");
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, c.result);
    if (c.unicode) {
      EXPECT_EQ(FakeClipboard::format, static_cast<unsigned>(CF_UNICODETEXT));
      // Five characters plus the terminator make six. In the source a comma follows the fifth
      // character, so the writer must add the zero itself.
      EXPECT_EQ(FakeClipboard::bytes,
                std::string(reinterpret_cast<const char*>(L"h\u00e9llo"), 6 * sizeof(wchar_t)));
    } else {
      EXPECT_EQ(FakeClipboard::format, static_cast<unsigned>(CF_TEXT));
      EXPECT_EQ(FakeClipboard::bytes, std::string("hello", 6));
    }
    // Rows without an error skip this check, as nothing in the loop clears the message of an
    // earlier row.
    if (c.error) {
      EXPECT_STREQ(lastErrorText(), c.error);
    }
  }
}

TEST_F(PlatformCalls, RunOpenHandsTheCommandToTheShellAndReportsARefusal) {
  FILE* f = std::fopen("open-me.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x\n", f);
  std::fclose(f);
  std::string words[] = {"run", "-open", "notepad #file", "open-me.txt"};
  std::vector<char*> args;
  // The pointers refer to the strings in words, which must live through both runs.
  for (std::string& w : words) args.push_back(&w[0]);

  EXPECT_EQ(runToolCommand(static_cast<int>(args.size()), args.data()), 0);
  ASSERT_EQ(FakeShell::opened.size(), 1u);
  // "#file" is replaced by the file's name in quotes.
  EXPECT_EQ(FakeShell::opened[0], "notepad \"open-me.txt\"");

  // Only the command state is reset; FakeShell::opened keeps its first entry, hence the total of
  // two below. The refused call is recorded too.
  resetCommandState();
  FakeShell::takes = false;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int rc = runToolCommand(static_cast<int>(args.size()), args.data());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_NE(rc, 0);
  EXPECT_EQ(FakeShell::opened.size(), 2u);
  // rfind with position 0 tests for a prefix, leaving open what follows the command in the
  // message.
  EXPECT_EQ(std::string(lastErrorText()).rfind("cannot open: notepad \"open-me.txt\"", 0), 0u)
      << lastErrorText();
  DeleteFileA("open-me.txt");
}

}  // namespace
