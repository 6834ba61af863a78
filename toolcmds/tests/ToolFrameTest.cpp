// toolcmds/tests/ToolFrameTest.cpp - the shared output of the commands (hex rows, change
// displays, the output file, line rejoining), the codecs, the engine variables and the
// external program runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/EngineGlobals.h"
#include "base/ToolOptions.h"
#include "fileset/SnapProducer.h"
#include "fileset/TreeWalk.h"
#include "fileset/WalkSink.h"
#include "fileset/WalkState.h"
#include "toolcmds/CommandFront.h"
#include "vfs/Coi.h"
#include "toolcmds/Codecs.h"
#include "toolcmds/CommandSettings.h"
#include "toolcmds/ExtProg.h"
#include "toolcmds/ToolCommands.h"
#include "toolcmds/ToolOutput.h"
#include "toolcmds/VariableStore.h"
#include "toolcmds/ToolRun.h"

namespace {

// Checks the command output layer against exact expected text: hex rows and change displays
// through captured stdout, the output file by reading it back from disk. Codecs, option parsing
// and variables are checked by their return codes and buffers, and child processes by what can be
// read from their output. The fixture resets the global options, command state and variables
// around a test, because these functions share them. With attributeLetters on, colour changes show
// up in the output as readable marks such as {a:...}, so a test can compare them as text. The
// ExtProg tests run without the fixture and restore the options they change.
class ToolFrame : public ::testing::Test {
protected:
  void SetUp() override {
    currentToolOptions.reset();
    resetCommandState();
    toolOutput.attributeLetters = true;
  }
  void TearDown() override {
    toolOutput.attributeLetters = false;
    dropOutputFile();
    currentToolOptions.reset();
    resetCommandState();
    freeAllVars();
  }
  // Text still in the stdio buffer would miss the capture, so it is flushed before the capture
  // ends.
  static std::string captured() {
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

std::string readAll(const char* name) {
  std::string data;
  FILE* f = std::fopen(name, "rb");
  if (!f) return "<none>";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  std::fclose(f);
  return data;
}

TEST_F(ToolFrame, SideBySideMarksTheRangeOverTwoRows) {
  unsigned char bytes[12];
  for (int i = 0; i < 12; ++i) bytes[i] = static_cast<unsigned char>('a' + i);
  testing::internal::CaptureStdout();
  // The range starts at byte 2 and is 2 long, so "cd" (63 64) is marked in both the hex and the
  // character columns. A row holds 8 bytes a side: the second one starts at 0x108 and pads its 4
  // missing bytes with blanks.
  showChangesSideBySide(bytes, bytes, 12, 0x100, 2, 2);
  EXPECT_EQ(captured(),
            "{h:>}6162{a:6364} 65666768{h:<} ab{a:cd}efgh ab{a:cd}efgh {h:>}6162{a:6364} "
            "65666768{h:<} {h:00000100}\n"
            "{h:>}696A6B6C         {h:<} ijkl     ijkl     {h:>}696A6B6C         {h:<} "
            "{h:00000108}\n");
}

TEST_F(ToolFrame, SideBySideMarksDifferingBytesAndCompactRows) {
  const unsigned char before[] = "abcd", after[] = "abXd";
  toolRun.settings.compactRows = true;
  testing::internal::CaptureStdout();
  // With -1 and 0 no range is given, so the bytes are compared: only the third differs, 'c'
  // against 'X'. Compact rows show the first buffer alone, which is why no X appears in the
  // output.
  showChangesSideBySide(before, after, 4, 0, -1, 0);
  EXPECT_EQ(captured(),
            "{h:>}6162{a:63}64         {h:<} ab{a:c}d     {h:00000000}\n");
}

TEST_F(ToolFrame, HexDumpOfChangesMarksTheReplacement) {
  const unsigned char window[] = "xxABxx";
  const unsigned char replacement[] = "123";
  testing::internal::CaptureStdout();
  // Two bytes at position 2 give way to three, so the row shows the 7 bytes "xx123xx". The mark is
  // closed after 31 32 and opened again before 33, because the blank between two groups of 4 bytes
  // stays unmarked.
  hexDumpChanges(window, 6, 2, 2, replacement, 3, 0x20);
  EXPECT_EQ(captured(), " {h:>}7878{a:3132} {a:33}7878                    {h:<} xx{a:123}xx"
                        "          {h:00000020}\n");
}

TEST_F(ToolFrame, HexRowLayout) {
  unsigned char bytes[16];
  // Byte 3 becomes a line feed, which prints as 0A in the hex part and as a dot among the
  // characters.
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i == 3 ? '\n' : 'A' + i);
  char text[140], attr[140];
  struct Case {
    const char* name;
    char lineEnd;
    bool wide;
    const char* expected;
  } cases[] = {
      {"plain", 0, false,
       " >4142430A 45464748 494A4B4C 4D4E4F50< ABC.EFGHIJKLMNOP 00000010"},
      {"line end letter", 'e', false,
       " >4142430A 45464748 494A4B4C 4D4E4F50< ABC.EFGHIJKLMNOP 00000010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolRun.settings.lineEndLetter = c.lineEnd;
    int n = formatHexRow(bytes, 16, 0x10, c.wide, nullptr, text, attr);
    EXPECT_EQ(std::string(text, n), c.expected);
    EXPECT_EQ(text[39], 'A');   // the characters begin at column 39
    EXPECT_EQ(text[56], '0');   // the offset at column 56
    // Hex digits begin at column 2, so byte 3 has its two digits at columns 8 and 9. The letter
    // goes into the attribute row only; the text is the same in both cases.
    EXPECT_EQ(attr[8], c.lineEnd ? c.lineEnd : ' ');  // the LF's hex digits
  }
  // The wide row has room for 32 bytes: 64 digits and 7 group blanks fill columns 2 to 72, which
  // puts '<' at 73, the characters at 75 and the offset at 108. Only 4 bytes are given, so the
  // columns hold for a short row too.
  int n = formatHexRow(bytes, 4, 0, true, nullptr, text, attr);
  EXPECT_EQ(text[73], '<');
  EXPECT_EQ(text[75], 'A');
  EXPECT_EQ(std::string(text + 108, n - 108), "00000000");
}

TEST_F(ToolFrame, UnwrapLinesRejoinsBrokenLines) {
  // A line about as long as the longest one counts as broken and is joined to the next, while a
  // clearly shorter one ends its paragraph. With a longest line of 10, the line of 9 is still
  // joined to "abc", but "ab" keeps its line end. At a join both CR and LF are dropped.
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"10, 10, 9 and 3 characters", "0123456789\r\n0123456789\n012345678\nabc\n",
       "0123456789" "0123456789" "012345678" "abc\n"},
      {"10 and 5 characters", "0123456789\n01234\n", "0123456789" "01234\n"},
      {"a short line ends", "0123456789\nab\n0123456789\n", "0123456789" "ab\n0123456789\n"},
  };
  currentToolOptions.quiet = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snapProducer.outputFile = std::fopen("unwrap.txt", "wb");
    ASSERT_NE(snapProducer.outputFile, nullptr);
    EXPECT_EQ(unwrapLines(c.text), 0);
    std::fclose(snapProducer.outputFile);
    snapProducer.outputFile = nullptr;
    EXPECT_EQ(readAll("unwrap.txt"), c.expected);
  }
  // outputFile is null again after the loop, so there is nowhere to write and the result is 9.
  EXPECT_EQ(unwrapLines("x"), 9);
  std::remove("unwrap.txt");
}

TEST_F(ToolFrame, OutputFileOpenTwiceKeepsTheFirst) {
  currentToolOptions.quiet = 2;
  ASSERT_EQ(openOutputFile("out1.txt"), 0);
  // The second open reports success but changes nothing: out2.txt is not created, and the bytes go
  // to out1.txt.
  EXPECT_EQ(openOutputFile("out2.txt"), 0);
  EXPECT_EQ(writeOutputFile("abc", 3), 0);
  EXPECT_EQ(closeOutputFile(), 0);
  EXPECT_EQ(readAll("out1.txt"), "abc");
  EXPECT_EQ(readAll("out2.txt"), "<none>");
  EXPECT_EQ(writeOutputFile("x", 1), 9);  // nothing open
  // Under simulate both open and write report success without touching the disk, so callers need
  // no special path for it.
  currentToolOptions.simulate = 1;
  EXPECT_EQ(openOutputFile("out3.txt"), 0);
  EXPECT_EQ(writeOutputFile("x", 1), 0);
  EXPECT_EQ(readAll("out3.txt"), "<none>");
  std::remove("out1.txt");
}

TEST_F(ToolFrame, FinishingTheOutputFileTellsWhetherItReachedTheDisk) {
  currentToolOptions.quiet = 2;
  ASSERT_EQ(openOutputFile("outfinish.txt"), 0);
  ASSERT_EQ(writeOutputFile("abc", 3), 0);
  EXPECT_EQ(finishOutputFile(), 0);
  EXPECT_EQ(readAll("outfinish.txt"), "abc");
  // A "-tofile" file stays open through the walk; the end of the command closes it.
  currentToolOptions.toFile = 1;
  currentToolOptions.outMask = "outfinish.txt";
  ASSERT_EQ(openOutputFile("outfinish.txt"), 0);
  ASSERT_EQ(writeOutputFile("de", 2), 0);
  // Result 1 means the file was left open. Only finishOutputFile closes it, after which the
  // pointer is null and the content is on disk. The earlier "abc" is gone, since opening starts
  // the file anew.
  EXPECT_EQ(closeOutputFile(), 1);
  EXPECT_EQ(finishOutputFile(), 0);
  EXPECT_EQ(toolOutput.file, nullptr);
  EXPECT_EQ(readAll("outfinish.txt"), "de");
  // A file system with no room: the probe test kvprobe_tool_lists runs md5gento on one.
  std::remove("outfinish.txt");
}

TEST_F(ToolFrame, OptionValues) {
  // The cases cover a value after '=', the same with a leading '+', and a value in the next
  // argument, where the index moves from 2 to 3 to pass over it. "-tabs" must not match as a
  // longer name, and the last "-tab" has no argument left to take, so the index stays.
  const char* args[] = {"-tab=4", "+-tab=8", "-tab", "3", "-tabs", "-tab"};
  char** argv = const_cast<char**>(args);
  struct Case {
    int index;
    bool found;
    const char* value;
    int indexAfter;
  } cases[] = {{0, true, "4", 0}, {1, true, "8", 1}, {2, true, "3", 3}, {4, false, "", 4},
               {5, false, "", 5}};
  currentToolOptions.muteErrors = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int index = c.index;
    const char* value = "";
    EXPECT_EQ(toolcmd::getOptionValue(argv, 6, &index, "-tab", &value), c.found);
    EXPECT_STREQ(value, c.value);
    EXPECT_EQ(index, c.indexAfter);
  }
  EXPECT_TRUE(toolcmd::isHelpSwitch("/?"));
  EXPECT_FALSE(toolcmd::isHelpSwitch("/h"));
}

TEST_F(ToolFrame, HexAndBase64Codecs) {
  unsigned char out[64];
  // The last argument chooses the form. With 0 the whole text is hex digits and the blank between
  // pairs is skipped; with '%' only the digits after that character are decoded, other characters
  // are copied, and the line end is dropped. The string comparisons rely on a terminating zero
  // after the decoded bytes.
  EXPECT_EQ(hexDecode("41 42", 5, out, sizeof out, 0), 2);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "AB");
  EXPECT_EQ(hexDecode("a%41b\r\n", 7, out, sizeof out, '%'), 3);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "aAb");
  currentToolOptions.quiet = 1;
  // A character that is no hex digit and an odd number of digits both give -1. Too small a buffer
  // gives -2, and the check is strict: 8 digits make 4 bytes, yet a capacity of 12 is refused.
  EXPECT_EQ(hexDecode("4G", 2, out, sizeof out, 0), -1);
  EXPECT_EQ(hexDecode("414", 3, out, sizeof out, 0), -1);
  EXPECT_EQ(hexDecode("41414141", 8, out, 12, 0), -2);
  char text[64];
  EXPECT_EQ(hexEncode(reinterpret_cast<const unsigned char*>(" "), 1, text, sizeof text, '%', nullptr), 3);
  EXPECT_STREQ(text, "%20");
  EXPECT_EQ(hexEncode(reinterpret_cast<const unsigned char*>(" "), 1, text, sizeof text, 0, nullptr), 2);
  EXPECT_STREQ(text, "20");
  // The last argument lists the characters to encode, so only the blank becomes %20 and the
  // letters pass through: 5 characters in all.
  EXPECT_EQ(hexEncode(reinterpret_cast<const unsigned char*>("a b"), 3, text, sizeof text, '%', " "), 5);
  EXPECT_STREQ(text, "a%20b");
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {{"QUJD", "ABC"}, {"QU\r\nJD", "ABC"}, {"QUI=", "AB"}, {"QQ==", "A"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Line breaks inside the text are skipped, and '=' shortens the result: "QUI=" gives 2 bytes,
    // "QQ==" gives 1.
    int n = base64Decode(c.text, static_cast<int>(std::strlen(c.text)), out, sizeof out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.decoded);
  }
  EXPECT_EQ(base64Decode("QUJDQUJD", 8, out, 4), -1);
  // Values are one higher than the usual base64 index: 'A' is 1 instead of 0 and '/' is 64 instead
  // of 63. That leaves 0 free for characters such as '=' that carry no bits.
  EXPECT_EQ(base64CharValue('A'), 1);
  EXPECT_EQ(base64CharValue('/'), 64);
  EXPECT_EQ(base64CharValue('='), 0);
  // True means that an encoded copy now stands in encodedUrlBuffer. A URL without blanks and a
  // text that is no URL both give false, so the caller goes on with its own string.
  EXPECT_TRUE(encodeUrlBlanks("http://host/a b/c d.txt"));
  EXPECT_STREQ(encodedUrlBuffer, "http://host/a%20b/c%20d.txt");
  EXPECT_FALSE(encodeUrlBlanks("http://host/ab"));
  EXPECT_FALSE(encodeUrlBlanks("no url here"));
}

TEST_F(ToolFrame, VariablesAppendReuseAndExpressions) {
  currentToolOptions.muteErrors = 1;
  currentToolOptions.muteNotes = 1;
  ASSERT_EQ(setVar("v", "a", 1, 0), 0);
  // "a" was stored without a line end; appending supplies one between the values and another after
  // the new one. With kNoLineEnds the values simply meet, as in "ab" below.
  ASSERT_EQ(setVar("v", "b", 1, varflag::kAppend), 0);
  int length = 0;
  EXPECT_EQ(std::string(getVar("v", &length)), "a\nb\n");
  ASSERT_EQ(setVar("w", "a", 1, 0), 0);
  ASSERT_EQ(setVar("w", "b", 1, varflag::kAppend | varflag::kNoLineEnds), 0);
  EXPECT_STREQ(getVar("w", nullptr), "ab");
  const char* before = getVar("w", nullptr);
  ASSERT_EQ(setVar("w", "xy", 2, 0), 0);
  EXPECT_EQ(getVar("w", nullptr), before);  // same length: the block is reused
  ASSERT_EQ(setVar("w", "longer", 6, 0), 0);
  EXPECT_STREQ(getVar("w", &length), "longer");
  EXPECT_EQ(length, 6);
  ASSERT_EQ(setVar("n", "7", 1, 0), 0);
  // Arithmetic is not limited to integers: with n as 7, n/2 gives 3.5, while n*2 prints as 14
  // without decimals. An unknown name or a division by zero gives null, not an empty text.
  EXPECT_STREQ(evalVarExpression("n*2", nullptr), "14");
  EXPECT_STREQ(evalVarExpression("n/2", nullptr), "3.5");
  EXPECT_STREQ(evalVarExpression("n", nullptr), "7");
  EXPECT_EQ(evalVarExpression("m*2", nullptr), nullptr);
  EXPECT_EQ(evalVarExpression("n/0", nullptr), nullptr);
  // A name may not start with a digit or an underscore, contain a hyphen or be empty.
  for (const char* bad : {"1abc", "_x", "a-b", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(setVar(bad, "x", 1, 0), 9);
  }
  EXPECT_EQ(setVar("ok", nullptr, 0, 0), 9);
  EXPECT_EQ(setVar("ok", "x", -1, 0), 9);
  // Names with the prefixes sys. and opt. are answered without a setVar before them; opt.verbose
  // follows the option set in the next line.
  EXPECT_STREQ(getVar("sys.slash", nullptr), "\\");
  currentToolOptions.verbose = 3;
  EXPECT_STREQ(getVar("opt.verbose", nullptr), "3");
  const char* name = nullptr;
  // Index 0 is n although v and w were set before it, so the index does not follow the order of
  // setting.
  EXPECT_STREQ(varByIndex(0, &name, &length), "7");
  EXPECT_STREQ(name, "n");
  freeAllVars();
  EXPECT_EQ(variableStore.values.size(), 0);
  freeAllVars();  // twice does no harm
}

TEST(ExtProgTest, LinesOfOutputAndErrorInOneStream) {
  ExtProg child;
  ASSERT_EQ(child.run(3000, "cmd /c echo a&& echo b 1>&2"), 0);
  std::string lines;
  while (const char* line = child.readLine()) lines += std::string(line) + "|";
  // The blank after b belongs to the output: cmd echoes the text up to the redirection. Once
  // readLine has returned null at the end, the process handle is gone as well, and stop() has
  // nothing left to do.
  EXPECT_EQ(lines, "a|b |");
  EXPECT_EQ(child.process(), nullptr);
  EXPECT_EQ(child.stop(), 0);
}

TEST(ExtProgTest, ChildWithoutOutputEndsAtOnce) {
  ExtProg child;
  ASSERT_EQ(child.run(3000, "%s", "cmd /c exit 3"), 0);
  EXPECT_EQ(child.readLine(), nullptr);
  char buffer[8];
  // At the end of the output readAvailable gives -1, so it cannot be taken for a read of 0 bytes.
  // The child's exit code 3 shows up in none of these results.
  EXPECT_EQ(child.readAvailable(buffer, sizeof buffer), -1);
  EXPECT_EQ(child.stop(), 0);
}

// Started by the test below as its child: closes its output and runs on for a while.
TEST(ExtProgChild, ClosesOutputAndRunsOn) {
  if (!std::getenv("KV_EXTPROG_CHILD")) GTEST_SKIP() << "only as the child of ExtProgTest";
  std::fflush(stdout);
  std::fflush(stderr);
  // Closing both handles ends the output the parent reads, while the process itself lives on for
  // another 8 seconds.
  CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
  Sleep(8000);
}

TEST(ExtProgTest, ChildThatClosesItsOutputIsNotWaitedFor) {
  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  ASSERT_TRUE(SetEnvironmentVariableA("KV_EXTPROG_CHILD", "1"));
  ExtProg child;
  int rc = child.run(3000, "\"%s\" --gtest_filter=ExtProgChild.ClosesOutputAndRunsOn", self);
  // The child inherited the variable when it started. It is cleared before the result is tested,
  // so that a failed start does not leave it set and make the child test sleep in this process
  // too.
  SetEnvironmentVariableA("KV_EXTPROG_CHILD", nullptr);
  ASSERT_EQ(rc, 0);
  DWORD start = GetTickCount();
  while (child.readLine()) {
  }
  DWORD took = GetTickCount() - start;
  // The child sleeps for 8000 ms, so a reader that waited for its exit would go well past the
  // limit of 4000.
  EXPECT_LT(took, 4000u) << "the reader waited for the running child";
  ASSERT_NE(child.process(), nullptr);  // still running: stop() ends it
  HANDLE process = nullptr;
  // A handle of the test's own, good only for waiting, lets it watch the process after stop() has
  // let go of the child's.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), child.process(), GetCurrentProcess(), &process,
                              SYNCHRONIZE, FALSE, 0));
  EXPECT_EQ(child.stop(), 0);
  // Ending within 2 seconds shows that stop() ended the process, as its sleep would last longer.
  EXPECT_EQ(WaitForSingleObject(process, 2000), WAIT_OBJECT_0);
  CloseHandle(process);
}

TEST(ExtProgTest, ReadAllAndRefusedSizes) {
  ExtProg child;
  ASSERT_EQ(child.run(3000, "cmd /c echo hello"), 0);
  char* data = nullptr;
  // The size is a limit on the way in and the number of bytes read on the way out, here 7. The
  // block then belongs to the caller, who frees it with std::free.
  int size = 1000;
  ASSERT_EQ(child.readAll(&data, &size), 0);
  EXPECT_EQ(std::string(data, size), "hello\r\n");
  std::free(data);
  currentToolOptions.muteErrors = 1;
  size = 50;
  EXPECT_EQ(child.readAll(&data, &size), 9);
  currentToolOptions.muteErrors = 0;
  ExtProg missing;
  currentToolOptions.muteErrors = 1;
  EXPECT_EQ(missing.run(3000, "no-such-program-kv.exe"), 9);
  currentToolOptions.muteErrors = 0;
}

TEST(ToolHelpers, ExpandTabsStaysWithinCapacity) {
  char out[16];
  expandTabs("a\tb", out, sizeof out, 4);
  EXPECT_STREQ(out, "a   b");
  // Five tabs of 4 would need 20 blanks. A capacity of 8 leaves room for 7 and the terminator, so
  // the rest, including the x, is cut off.
  expandTabs("\t\t\t\t\tx", out, 8, 4);
  EXPECT_STREQ(out, "       ");
}

}  // namespace

namespace {
TEST(CommandSwitch, TypesTheTableDoesNotNameDoNothing) {
  Coi file("no-such-file.txt");
  WalkCounters counters;
  const WalkSink& sink = toolCommandSink();
  // These types have no entry in the command table, so both callbacks must return 0 without using
  // the null arguments or the file, which does not exist.
  for (int type : {0, 7, 12, 40, 63}) {
    SCOPED_TRACE(type);
    walkState.commandType = type;
    EXPECT_EQ(sink.fileCommand(sink.context, &file, nullptr, 0, counters), 0);
    EXPECT_EQ(sink.folderCommand(sink.context, &file, 0, counters, nullptr), 0);
  }
  // walkState is global; the last type tried must not stay behind for later tests.
  walkState.commandType = 0;
  EXPECT_EQ(commandTypeOfName("replace"), 26);
  EXPECT_EQ(commandTypeOfName("hexdump"), 22);
  EXPECT_EQ(commandTypeOfName("nosuch"), -1);
}
}  // namespace
