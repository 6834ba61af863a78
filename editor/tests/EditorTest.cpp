// editor/tests/EditorTest.cpp - the edit buffer, the editing primitives and undo, and saving,
// on a window-less view over a text loaded from a real file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/MessageLog.h"
#include "base/PlatformSeams.h"
#include "config/Config.h"
#include "config/KNConfig.h"
#include "editor/EditBuffer.h"
#include "editor/FindReplaceState.h"
#include "editor/TextEditor.h"
#include "resources/CommandIds.h"
#include "textstore/CodePage.h"
#include "textstore/TextBlock.h"
#include "textstore/TextStore.h"
#include "view/BusyScope.h"
#include "view/InputState.h"
#include "view/View.h"
#include "view/ViewList.h"
#include "HeldKeys.h"
#include "SystemClipboard.h"

namespace {


std::string tempFolder() {
  char path[MAX_PATH] = {};
  GetTempPathA(sizeof path, path);
  return path;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The buffer text as the test model sees it: lines joined by LF.
std::string bufferText(const TextEditor& e) { return std::string(e.buffer()->text, e.buffer()->length); }

class Editor : public ::testing::Test {
protected:
  void SetUp() override {
    codePage.select(1252);
    ASSERT_EQ(KNConfig::init(), 0);
    ASSERT_EQ(KNConfig::resetToDefaults(), 0);
    KNConfig::setInt(ConfId::kAutoIndent, 0);
    KNConfig::setInt(ConfId::kBlankTabs, 0);
    clearMessageLog();
    findReplace.reset();
    view = std::make_unique<View>();
    viewList[0] = view.get();
    viewCount = 1;
    view->store = &store;
    view->state.tabSize = 4;
    path = tempFolder() + "kv-editor-test.txt";
  }
  void TearDown() override {
    for (int i = 0; i < store.blockCount(); ++i)
      if (store.blockAt(i)->editBuffer) view->dropTextEditors(store.blockAt(i));
    delete view->editSession.active();
    view->editSession.setActive(nullptr);
    delete view->editSession.paused();
    view->editSession.setPaused(nullptr);
    viewList[0] = nullptr;
    viewCount = 0;
    view.reset();
    store.clear();
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
  // The file with the bytes, loaded into the store as one text and edited.
  TextEditor& edit(const std::string& bytes) {
    writeBytes(path, bytes);
    return editWritten();
  }
  // The file at path as it is, loaded and edited.
  TextEditor& editWritten() {
    store.clear();
    std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path + "\nstale\n\n";
    EXPECT_EQ(store.addSnapText(stream.c_str()), 0);
    EXPECT_EQ(store.finishLoad(), 0);
    block = store.blockAt(1);
    EXPECT_EQ(view->toggleEdit(4, block, 0), 0);
    return *view->editSession.active();
  }

  // The text at path and a second one (more snap records may follow), edited in this view and
  // in a second view: "A" typed into the first, "B" into the second. The second view is given.
  std::unique_ptr<View> editTwoTexts(const std::string& second, const std::string& moreRecords = "") {
    writeBytes(path, "first\n");
    writeBytes(second, "second\n");
    store.clear();
    std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path + "\nfirst\n\n:file:\n" +
                         second + "\nsecond\n\n" + moreRecords;
    EXPECT_EQ(store.addSnapText(stream.c_str()), 0);
    EXPECT_EQ(store.finishLoad(), 0);
    auto other = std::make_unique<View>();
    other->store = &store;
    other->index = 1;
    viewList[1] = other.get();
    viewCount = 2;
    EXPECT_EQ(view->toggleEdit(4, store.blockAt(1), 0), 0);
    EXPECT_EQ(other->toggleEdit(4, store.blockAt(2), 0), 0);
    if (view->editSession.active()) view->editSession.active()->typeChar('A');
    if (other->editSession.active()) other->editSession.active()->typeChar('B');
    return other;
  }

  TextStore store;
  std::unique_ptr<View> view;
  TextBlock* block = nullptr;
  std::string path;
};

TEST_F(Editor, LoadCountsLinesAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // the buffer text
    int32_t lines;     // line count with the frame lines
    int32_t mode;
    int32_t crs;
  } cases[] = {
      {"LF lines", "a\nb\n", "a\nb\n", 6, 2, 0},
      {"CR LF lines", "a\r\nb\r\n", "a\nb\n", 6, 3, 2},
      {"no final line end", "a\nb", "a\nb", 5, 2, 0},
      {"no line break at all", "single", "single", 4, 0, 0},
      {"empty file", "", "", 4, 0, 0},
      {"CR lines", "a\rb\rc", "a\nb\nc", 6, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit(c.bytes);
    EXPECT_EQ(bufferText(e), c.text);
    EXPECT_EQ(e.buffer()->lineCount, c.lines);
    EXPECT_EQ(e.buffer()->lineEndMode, c.mode);
    EXPECT_EQ(e.buffer()->crCount, c.crs);
    EXPECT_FALSE(e.isModified());
    EXPECT_EQ(e.checkIntegrity("test", 2), 0);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);  // nothing changed: nothing written
    EXPECT_EQ(readBytes(path), c.bytes);
    EXPECT_EQ(editBufferCount(), 0);
  }
}

TEST_F(Editor, BinaryTextIsRefused) {
  writeBytes(path, std::string("a\0b\n", 4));
  store.clear();
  std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path + "\nx\n\n";
  ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  EXPECT_EQ(view->toggleEdit(4, store.blockAt(1), 0), 1);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_EQ(store.blockAt(1)->editBuffer, nullptr);
  EXPECT_EQ(editBufferCount(), 0);
}

TEST_F(Editor, SavedBytesKeepTheLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    int row, column;     // where the text is typed (editor row, column)
    std::string typed;
    std::string saved;
  } cases[] = {
      {"LF stays LF", "one\ntwo\n", 2, 3, "!", "one!\ntwo\n"},
      {"CR LF stays CR LF", "one\r\ntwo\r\n", 3, 0, "x", "one\r\nxtwo\r\n"},
      {"no final line end stays so", "one\ntwo", 3, 3, "s", "one\ntwos"},
      {"a first line break in a single line is CR LF", "ab", 2, 1, "\n", "a\r\nb"},
      {"CR lines stay CR lines", "a\rb\rc", 3, 1, "x\n", "a\rbx\r\rc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit(c.bytes);
    ASSERT_EQ(e.placeCursor(c.row, c.column, false, false), 0);
    for (char ch : c.typed) ASSERT_EQ(e.typeChar(ch), 0);
    EXPECT_TRUE(e.isModified());
    EXPECT_EQ(e.save(), 0);
    EXPECT_FALSE(e.isModified());
    EXPECT_TRUE(e.wasEverModified());
    EXPECT_EQ(readBytes(path), c.saved);
    EXPECT_EQ(GetFileAttributesA((path + ".kvnew0~").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}

TEST_F(Editor, FailedSaveLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    bool readOnly;       // the file itself is write-protected
    bool longName;       // the file's name leaves no room for the new file's name beside it
  } cases[] = {
      {"write-protected file", true, false},
      {"no room beside the file", false, true},
  };
  const std::string shortPath = path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A name of 250 characters: the file system takes at most 255, so the new file beside it
    // (the name and ".kvnew0~") cannot be created. Such a path needs the "\\?\" form.
    path = c.longName ? tempFolder() + std::string(246, 'n') + ".txt" : shortPath;
    const std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    if (c.longName) {
      FILE* f = _wfopen(wide.c_str(), L"wb");
      ASSERT_NE(f, nullptr);
      std::fputs("keep\nthis\n", f);
      std::fclose(f);
    }
    TextEditor& e = c.longName ? editWritten() : edit("keep\nthis\n");
    if (c.readOnly) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    e.placeCursor(2, 0, false, false);
    e.typeChar('X');
    clearMessageLog();
    EXPECT_EQ(e.save(), 9);
    EXPECT_TRUE(e.isModified());
    // The log keeps the tail of a long line.
    const std::string message = "cannot write: " + path, logged = messageLogLine(0);
    const bool named = logged.find(message) != std::string::npos ||
                       (message.size() > logged.size() &&
                        message.compare(message.size() - logged.size(), logged.size(), logged) == 0);
    EXPECT_TRUE(named) << logged;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::string held;
    if (FILE* f = _wfopen(wide.c_str(), L"rb")) {
      char bytes[64];
      held.assign(bytes, std::fread(bytes, 1, sizeof bytes, f));
      std::fclose(f);
    }
    EXPECT_EQ(held, "keep\nthis\n");
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
    if (c.longName) DeleteFileW(wide.c_str());
  }
  path = shortPath;
}

// Random inserts, deletes, overwrites, block deletes and undos against a plain string: the
// integrity check and the model agree after every step.
TEST_F(Editor, RandomEditsKeepTheBufferConsistent) {
  TextEditor& e = edit("alpha beta\n\tgamma\n\ndelta\n");
  std::string model = "alpha beta\n\tgamma\n\ndelta\n";
  std::vector<std::string> history;
  std::mt19937 random(12345);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char alphabet[] = "xy \n\t";
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    int rows = e.buffer()->lineCount - 3;
    int r = 2 + pick(rows);
    e.placeCursor(r, pick(e.rowLength(r) + 1), false, false);
    int32_t offset = e.rowOffset(e.cursorRow()) + e.cursorColumn();
    int action = pick(6);
    std::string before = model;
    int rc = 0;
    if (action == 0 || action == 1) {
      char c = alphabet[pick(5)];
      if (c == '\t') c = 'z';  // a TAB may become blanks; the model keeps to plain bytes
      rc = e.ichar(c, 2);
      if (rc == 0) model.insert(static_cast<size_t>(offset), 1, c);
    } else if (action == 2) {
      rc = e.dchar('d');
      if (rc == 0) model.erase(static_cast<size_t>(offset), 1);
    } else if (action == 3) {
      bool atStart = e.cursorRow() == 2 && e.cursorColumn() == 0;
      rc = e.dchar('b');
      if (rc == 0 && !atStart) model.erase(static_cast<size_t>(offset - 1), 1);
    } else if (action == 4 && offset < static_cast<int32_t>(model.size())) {
      int r2 = r + pick(3);
      if (r2 > e.buffer()->lineCount - 2) r2 = e.buffer()->lineCount - 2;
      View::Selection& s = view->selection;
      s = View::Selection{};
      s.editor = 1;
      s.startLine = e.firstLine() + r;
      s.endLine = r2 == r ? -1 : e.firstLine() + r2;
      s.startColumn = e.cursorColumn();
      s.endColumn = r2 == r ? e.cursorColumn() + pick(e.rowLength(r) - e.cursorColumn() + 1)
                            : pick(e.rowLength(r2) + 1);
      s.endExclusive = 1;
      int32_t end = e.rowOffset(r2) + s.endColumn;
      rc = e.dblock(1);
      if (rc == 0) model.erase(static_cast<size_t>(offset), static_cast<size_t>(end - offset));
    } else if (!history.empty()) {
      rc = e.undo();
      if (rc == 0) {
        model = history.back();
        history.pop_back();
      }
      ASSERT_EQ(e.checkIntegrity("test", 2), 0);
      ASSERT_EQ(bufferText(e), model);
      continue;
    } else {
      continue;
    }
    ASSERT_TRUE(rc == 0 || rc == 1) << "action " << action;
    if (rc == 0) {  // every done primitive is one undo step, also an empty block delete
      history.push_back(before);
      if (history.size() > 50) history.erase(history.begin());
    }
    ASSERT_EQ(e.checkIntegrity("test", 2), 0);
    ASSERT_EQ(bufferText(e), model);
    int lfs = 0;
    for (char c : model) lfs += c == '\n';
    ASSERT_EQ(e.buffer()->lineCount, lfs + 4);
    ASSERT_LE(e.buffer()->length, e.buffer()->capacity);
  }
}

// Undo back to the text as it was loaded or saved clears the unsaved-changes mark, and only
// then: a step out of the ring's reach, or an edit after undoing past that text, keeps it.
TEST_F(Editor, UndoBackToTheSavedTextClearsTheChangedMark) {
  struct Case {
    const char* name;
    int typed, undone, typedAfter, undoneAfter;
    bool saveAfterTyped;
    bool modified;
  } cases[] = {
      {"all typing undone", 3, 3, 0, 0, false, false},
      {"part undone", 3, 2, 0, 0, false, true},
      {"back to the saved text", 5, 0, 2, 2, true, false},
      {"undone past the saved text", 2, 0, 0, 1, true, true},
      {"typed after undoing past it", 2, 1, 1, 0, true, true},
      {"more steps than the ring keeps", 55, 50, 0, 0, false, true},
  };
  TextEditor& e = edit("x\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty ring and the text as saved.
    while (e.undo() == 0) {
    }
    ASSERT_EQ(e.buffer()->save(), 0);
    e.placeCursor(2, 0, false, false);
    for (int i = 0; i < c.typed; ++i) ASSERT_EQ(e.ichar('a', 2), 0);
    if (c.saveAfterTyped) { ASSERT_EQ(e.buffer()->save(), 0); }
    for (int i = 0; i < c.undone; ++i) ASSERT_EQ(e.undo(), 0);
    for (int i = 0; i < c.typedAfter; ++i) ASSERT_EQ(e.ichar('b', 2), 0);
    for (int i = 0; i < c.undoneAfter; ++i) ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(e.buffer()->modified != 0, c.modified);
  }
}

TEST_F(Editor, UndoAfterTheRingWrappedStopsAtTheLastFiftySteps) {
  TextEditor& e = edit("x\n");
  std::vector<std::string> states{bufferText(e)};
  e.placeCursor(2, 0, false, false);
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(e.ichar(static_cast<char>('a' + i % 26), 2), 0);
    states.push_back(bufferText(e));
  }
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(bufferText(e), states[states.size() - 2 - i]);
  }
  EXPECT_EQ(e.undo(), 1);
  EXPECT_EQ(bufferText(e), states[10]);
  EXPECT_EQ(e.checkIntegrity("test", 2), 0);
}

TEST_F(Editor, TypingRulesForTabsIndentAndDeletes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool autoIndent;
    int row, column;
    std::string keys;  // typed characters; '<' is a backspace, '>' a delete
    std::string text;
  } cases[] = {
      {"TAB without TABs in the text becomes blanks", "ab\n", false, 2, 1, "\t", "a   b\n"},
      {"TAB in a text with TABs stays a TAB", "\tab\n", false, 2, 3, "\t", "\tab\t\n"},
      {"auto indent copies the leading blanks", "   abc\n", true, 2, 6, "\nx", "   abc\n   x\n"},
      {"a row of blanks keeps no indent", "   \n", true, 2, 3, "\nx", "   \nx\n"},
      {"auto indent keeps at most 500 blanks", std::string(600, ' ') + "a\n", true, 2, 601, "\nx",
       std::string(600, ' ') + "a\n" + std::string(500, ' ') + "x\n"},
      {"backspace at column 0 joins the rows", "ab\ncd\n", false, 3, 0, "<", "abcd\n"},
      {"backspace at the very start does nothing", "ab\n", false, 2, 0, "<", "ab\n"},
      {"delete at the end of a row joins it", "ab\ncd", false, 2, 2, ">", "abcd"},
      {"delete at the very end does nothing", "ab", false, 2, 2, ">", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kAutoIndent, c.autoIndent ? 1 : 0);
    TextEditor& e = edit(c.bytes);
    e.placeCursor(c.row, c.column, false, false);
    for (char k : c.keys) {
      if (k == '<') e.dchar('b');
      else if (k == '>') e.dchar('d');
      else e.typeChar(k);
    }
    EXPECT_EQ(bufferText(e), c.text);
    EXPECT_EQ(e.checkIntegrity("test", 2), 0);
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}

TEST_F(Editor, PasteLargerThanTheMemoryLimitIsRefused) {
  TextEditor& e = edit("keep\n");
  int32_t limit = config.safeLoadLimitMb;
  config.safeLoadLimitMb = 0;  // no limit: a paste goes in
  e.placeCursor(2, 0, false, false);
  EXPECT_EQ(e.pasteText("ab", false), 0);
  config.safeLoadLimitMb = 1;
  std::string huge(1000001, 'q');
  EXPECT_EQ(e.pasteText(huge.c_str(), false), 9);
  EXPECT_EQ(bufferText(e), "abkeep\n");
  config.safeLoadLimitMb = limit;
}

// Ctrl+V over a selection: the selection goes first, then the clipboard's text comes in; with
// nothing on the clipboard the selection is gone all the same and the log says why nothing came.
TEST_F(Editor, PasteReplacesTheSelectionBeforeReadingTheClipboard) {
  struct Case {
    const char* name;
    const char* offered;  // none: an empty clipboard
    const char* text;
    bool noteLogged;
  } cases[] = {
      {"text on the clipboard", "XY", "XYpha\n", false},
      {"empty clipboard", nullptr, "pha\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit("alpha\n");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (c.offered) {
      size_t length = std::strlen(c.offered);
      HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, length + 1);
      std::memcpy(GlobalLock(data), c.offered, length + 1);
      GlobalUnlock(data);
      SetClipboardData(CF_TEXT, data);
    }
    CloseClipboard();
    e.placeCursor(2, 0, false, false);
    int flags = 0;
    inputState.shiftHeld = true;  // Shift+Right twice selects "al"
    e.onMessage(nullptr, WM_KEYDOWN, VK_RIGHT, 0, &flags);
    e.onMessage(nullptr, WM_KEYDOWN, VK_RIGHT, 0, &flags);
    inputState.shiftHeld = false;
    ASSERT_TRUE(e.hasSelection());
    clearMessageLog();
    inputState.ctrlHeld = true;
    e.onMessage(nullptr, WM_CHAR, 22, 0, &flags);  // Ctrl+V
    inputState.ctrlHeld = false;
    EXPECT_EQ(bufferText(e), c.text);
    EXPECT_FALSE(e.hasSelection());
    bool noted = false;
    for (int slot = 0; slot < 10; ++slot)
      if (std::strstr(messageLogLine(slot), "[note] no clip text available.")) noted = true;
    EXPECT_EQ(noted, c.noteLogged);
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}

TEST_F(Editor, WrapTextBreaksAtWordStarts) {
  struct Case {
    const char* name;
    const char* text;
    int columns;
    const char* wrapped;
  } cases[] = {
      {"too few columns", "abc", 9, ""},
      {"a hard line end stays", "ab\ncd\n", 10, "ab\ncd\n"},
      {"long line at the last word start", "aaaa bbbb cccc dddd\n", 10, "aaaa bbbb \ncccc dddd\n"},
      {"a word longer than the width is cut", "abcdefghijklmn\n", 10, "abcdefghij\nklmn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[200] = {};
    int n = wrapText(c.text, c.columns, out, sizeof out);
    EXPECT_EQ(std::string(out), c.wrapped);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.wrapped)));
  }
}

TEST_F(Editor, HeaderLineShowsModeTabsAndChanges) {
  TextEditor& e = edit("a\tb\n");
  EXPECT_STREQ(e.displayLine(e.firstLine()), ":file: [unix] [tabs]");
  e.placeCursor(2, 0, false, false);
  e.typeChar('x');
  EXPECT_STREQ(e.displayLine(e.firstLine()), ":file: [unix] [tabs] [*]");
  EXPECT_STREQ(e.displayLine(e.firstLine() + 2), "xa\tb ");
  EXPECT_EQ(e.columnOfIndexRel(2, 2), 2);
  EXPECT_EQ(e.columnOfIndexRel(2, 3), 4);  // x, a, then the TAB to column 4
  EXPECT_EQ(e.columnOfIndexRel(2, 4), 5);
  e.setModified(false);
}

TEST_F(Editor, CommitWritesTheBufferBackAndContinueResumes) {
  const int32_t buffersBefore = editBufferCount();
  TextEditor& e = edit("one\ntwo\n");
  const int64_t shown = view->lineCount(4);
  e.placeCursor(3, 3, false, false);
  e.typeChar('\n');
  e.typeChar('3');
  EXPECT_EQ(view->lineCount(4), shown + 1);
  const std::string storedRow = store.lineText(block->firstLine + 4);
  {
    // While another text operation runs the store is not rewritten: the commit fails with
    // "commit failed" and the editor goes on.
    BusyScope load(1, nullptr, 0);
    clearMessageLog();
    EXPECT_EQ(view->commitEdit(1), 9);
    EXPECT_EQ(view->editSession.active(), &e);
    EXPECT_EQ(store.lineText(block->firstLine + 4), storedRow);
    bool reported = false;
    for (int i = 0; i < 10; ++i) reported = reported || std::strstr(messageLogLine(i), "commit failed");
    EXPECT_TRUE(reported);
  }
  EXPECT_EQ(view->commitEdit(1), 0);
  EXPECT_EQ(view->editSession.active(), nullptr);
  ASSERT_NE(view->editSession.paused(), nullptr);
  EXPECT_STREQ(store.lineText(block->firstLine + 4), "3");
  EXPECT_EQ(view->continueEdit(), 0);
  ASSERT_NE(view->editSession.active(), nullptr);
  EXPECT_EQ(view->editSession.active()->cursorRow(), 4);
  // Ctrl+E: saved, the editors gone, and the store and the view show what the file holds.
  EXPECT_EQ(view->saveOrRevertEdits(0, true, nullptr), 0);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_EQ(view->editSession.paused(), nullptr);
  EXPECT_EQ(readBytes(path), "one\ntwo\n3\n");
  EXPECT_EQ(editBufferCount(), buffersBefore);
  EXPECT_NE(std::strstr(view->messageLine, "1 file saved."), nullptr) << view->messageLine;
  EXPECT_EQ(view->commitEdit(1), 1) << "nothing is edited";
  // A text read from its file keeps a blank at each line's end.
  EXPECT_STREQ(store.lineText(block->firstLine + 2), "one ");
  EXPECT_STREQ(view->lineText(block->firstLine + 4, 0), "3 ");

  // Discard All Changes, End Edit after a commit put the edit into the store: the file stays,
  // and the store and the view drop the discarded text.
  TextEditor& again = edit("one\ntwo\n");
  again.placeCursor(2, 0, false, false);
  again.typeChar('Z');
  view->commitEdit(1);
  EXPECT_STREQ(view->lineText(block->firstLine + 2, 0), "Zone");
  ASSERT_EQ(view->continueEdit(), 0);
  EXPECT_EQ(view->saveOrRevertEdits(1, true, nullptr), 0);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_EQ(readBytes(path), "one\ntwo\n");
  EXPECT_STREQ(view->lineText(block->firstLine + 2, 0), "one ");
  EXPECT_EQ(editBufferCount(), buffersBefore);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(std::strstr(messageLogLine(i), "int. #"), nullptr) << messageLogLine(i);
}

// Reloading from the block takes the rows the store holds (what the commit wrote back, which
// has no row for the empty line behind the last line break), drops what was typed since and
// the undo steps, and keeps the buffer's rules: both line counts are the block's, so nothing
// is shifted and the check finds nothing to correct.
TEST_F(Editor, ReloadFromBlockTakesTheStoredRows) {
  TextEditor& e = edit("one\ntwo\n");
  e.placeCursor(3, 0, false, false);
  e.typeChar('X');
  ASSERT_EQ(view->commitEdit(1), 0);
  ASSERT_EQ(view->continueEdit(), 0);
  TextEditor& again = *view->editSession.active();
  again.placeCursor(4, 0, false, false);
  again.typeChar('Y');
  again.typeChar('\n');
  ASSERT_NE(again.lineDelta(), 0);

  ASSERT_EQ(again.reloadFromBlock(), 0);
  EXPECT_EQ(bufferText(again), "one\nXtwo");
  EXPECT_EQ(again.buffer()->lineCount, static_cast<int32_t>(block->lineCount));
  EXPECT_EQ(again.lineDelta(), 0);
  EXPECT_EQ(again.checkIntegrity("test", 2), 0);
  EXPECT_EQ(again.buffer()->lineCount, static_cast<int32_t>(block->lineCount)) << "nothing corrected";
  EXPECT_EQ(again.buffer()->capacity, again.buffer()->length + 1000);
  EXPECT_STREQ(again.displayLine(block->firstLine + 3), "Xtwo ");
  EXPECT_EQ(again.cursorRow(), 3) << "the cursor is put back onto the last text row";
  EXPECT_EQ(again.undo(), 1) << "the undo steps belonged to the text that was dropped";
  again.setModified(false);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
}

TEST_F(Editor, RepeatEditReplacesTheNextOccurrence) {
  TextEditor& e = edit("alpha x\nalpha y\n");
  View::Selection& s = view->selection;
  s = View::Selection{};
  s.editor = 1;
  s.startLine = e.firstLine() + 2;
  s.startColumn = 0;
  s.endColumn = 5;
  s.endExclusive = 1;
  for (char c : std::string("beta")) e.typeChar(c);
  EXPECT_STREQ(findReplace.searchText, "alpha");
  EXPECT_STREQ(findReplace.replaceText, "beta");
  e.placeCursor(2, 0, false, false);
  EXPECT_EQ(e.repeatEdit(false, false, false), 0);  // two steps: first the next one is selected
  EXPECT_EQ(bufferText(e), "beta x\nalpha y\n");
  EXPECT_EQ(e.repeatEdit(false, false, false), 0);
  EXPECT_EQ(bufferText(e), "beta x\nbeta y\n");
  e.setModified(false);
}

}  // namespace

namespace {

// The find mask's hit is replaced, and Repeat Edit finds and replaces the next hit.
TEST_F(Editor, ReplacingFindMaskHitsStepsThroughThem) {
  TextEditor& e = edit("alpha\nbeta\nbeta\n");
  view->setFindMask("beta", true);
  findReplace.setSearch("beta", -1);
  findReplace.setReplace("gamma", -1);
  e.placeCursor(2, 0, false, false);
  ASSERT_TRUE(e.nextFindHit(false, 0));
  EXPECT_EQ(e.cursorRow(), 3);
  EXPECT_EQ(e.repeatEdit(false, false, false), 0);
  EXPECT_EQ(bufferText(e), "alpha\ngamma\nbeta\n");
  EXPECT_EQ(e.repeatEdit(false, false, true), 0);  // finds the next hit
  EXPECT_EQ(e.cursorRow(), 4);
  EXPECT_EQ(e.repeatEdit(false, false, true), 0);  // and replaces it
  EXPECT_EQ(bufferText(e), "alpha\ngamma\ngamma\n");
  e.setModified(false);
}

}  // namespace

#include "editor/EditorButtonBar.h"
#include "view/InputState.h"

namespace {


// Keys on the text "ab  cd" / "x" / a long row, as the cursor ends up (row, column, wanted).
TEST_F(Editor, CursorKeysMoveAsTheyShould) {
  struct Case {
    const char* name;
    bool freeCursor;
    int row, column;
    std::vector<int> keys;  // virtual keys; a negative one is pressed with Ctrl
    int endRow, endColumn, endWanted;
  } cases[] = {
      {"left at the first text row's start stays", false, 2, 0, {VK_LEFT}, 2, 0, 0},
      {"left at a row start goes to the end of the row above", false, 3, 0, {VK_LEFT}, 2, 6, 6},
      {"right at the last row's end stays without free cursor", false, 4, 12, {VK_RIGHT}, 4, 12, 12},
      {"ctrl+right stops on the next word", false, 2, 0, {-VK_RIGHT}, 2, 4, 4},
      {"ctrl+left goes back to the word start", false, 2, 4, {-VK_LEFT}, 2, 0, 0},
      {"up into a short row and on keeps its column", false, 4, 10, {VK_UP, VK_UP}, 2, 1, 1},
      {"free cursor comes back to its column", true, 4, 10, {VK_UP, VK_DOWN}, 4, 10, 10},
      {"free cursor moves beyond the line end", true, 3, 1, {VK_RIGHT}, 3, 1, 2},
      {"ctrl+end goes to the last row's end", false, 2, 0, {-VK_END}, 4, 12, 12},
      {"ctrl+home to the first row", false, 4, 5, {-VK_HOME}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KNConfig::setInt(ConfId::kFreeCursor, c.freeCursor ? 1 : 0);
    TextEditor& e = edit("ab  cd\nx\nlong row 123");
    e.placeCursor(c.row, c.column, false, false);
    for (int key : c.keys) {
      inputState.ctrlHeld = key < 0;
      int flags = 0;
      e.onMessage(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key < 0 ? -key : key), 0, &flags);
      inputState.ctrlHeld = false;
    }
    EXPECT_EQ(e.cursorRow(), c.endRow);
    EXPECT_EQ(e.cursorColumn(), c.endColumn);
    EXPECT_EQ(e.wantedColumn(), c.endWanted);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
  KNConfig::setInt(ConfId::kFreeCursor, 0);
}

TEST_F(Editor, LineCommandsDeleteAndInsertRows) {
  struct Case {
    const char* name;
    int row;
    int command;
    std::string text;
  } cases[] = {
      {"ctrl+d removes the cursor row", 2, 2173, "two\nthree"},
      {"ctrl+d on the last text row removes it", 4, 2173, "one\ntwo"},
      {"insert blank line opens a row below", 2, 2174, "one\n\ntwo\nthree"},
      {"delete to end of line", 3, 2175, "one\nt\nthree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit("one\ntwo\nthree");
    e.placeCursor(c.row, c.command == 2175 ? 1 : 0, false, false);
    e.onCommand(c.command);
    EXPECT_EQ(bufferText(e), c.text);
    EXPECT_EQ(e.checkIntegrity("test", 2), 0);
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}

// Two views edit one text: both see the same buffer, an insert in one keeps the other's cursor
// on its text, and ending one edit keeps the buffer for the other.
TEST_F(Editor, TwoViewsShareTheBuffer) {
  TextEditor& first = edit("one\ntwo\nthree\n");
  auto second = std::make_unique<View>();
  second->store = &store;
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  ASSERT_EQ(second->toggleEdit(4, block, 0), 0);
  TextEditor& other = *second->editSession.active();
  EXPECT_EQ(other.buffer(), first.buffer());
  EXPECT_EQ(first.buffer()->lockCount, 3);
  EXPECT_EQ(first.buffer()->editors(), (std::vector<TextEditor*>{&first, &other}));
  other.placeCursor(4, 2, false, false);  // on "three", behind "th"
  first.placeCursor(2, 0, false, false);
  first.iblock("new\n", true, false);
  EXPECT_TRUE(other.isModified());
  EXPECT_EQ(other.cursorRow(), 5);
  EXPECT_EQ(other.cursorColumn(), 2);
  EXPECT_STREQ(other.displayLine(other.firstLine() + 2), "new ");
  clearMessageLog();
  view->checkEditLocks(1);
  EXPECT_STREQ(messageLogLine(0), "");
  first.setModified(false);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  EXPECT_NE(block->editBuffer, nullptr);  // the other editor still holds it
  EXPECT_EQ(block->editBuffer->lockCount, 2);
  EXPECT_EQ(block->editBuffer->editors(), std::vector<TextEditor*>{&other});
  second->dropTextEditors(block);
  EXPECT_EQ(block->editBuffer, nullptr);
  viewList[1] = nullptr;
  viewCount = 1;
}

// A commit writes the edits back and renumbers the texts: the filtered views of the other views
// close for it and open again afterwards, also when a save run that skipped an untitled text
// commits once more.
TEST_F(Editor, FilteredViewsOpenAgainAfterACommit) {
  TextEditor& first = edit("alpha\nbeta\nalpha two\n");
  auto second = std::make_unique<View>();
  second->store = &store;
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  second->setFindMask("alpha", true);
  second->setFilter(1, true, 0);
  ASSERT_EQ(second->filterMode(false), 1);
  first.placeCursor(2, 0, false, false);
  first.iblock("new\n", true, false);
  ASSERT_EQ(view->commitEdit(0), 0);
  EXPECT_EQ(second->filterMode(false), 1) << "the commit left the other view's filter closed";
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(std::strstr(messageLogLine(i), "cannot filter while loading"), nullptr);
  second->closeFilter(true);
  viewList[1] = nullptr;
  viewCount = 1;
}

TEST_F(Editor, UntitledTextsAreNumbered) {
  edit("x\n");
  view->toggleEdit(0, nullptr, 0);
  ASSERT_EQ(view->newUntitledText(), 0);
  ASSERT_NE(view->editSession.active(), nullptr);
  EXPECT_STREQ(view->editSession.active()->block()->name, "// untitled");
  // Made from the empty internal text, it is no clipboard text.
  EXPECT_FALSE(view->editSession.active()->block()->isClip);
  view->commitEdit(1);
  view->dropPausedEditor();
  ASSERT_EQ(view->newUntitledText(), 0);
  EXPECT_STREQ(view->editSession.active()->block()->name, "// untitled.2");
}

TEST(EditorButtonBar, HitsAndPressedStates) {
  EditorButtonBar bar;
  EXPECT_STREQ(bar.buttons[6].tooltip, "save all changes and exit edit mode");
  EXPECT_EQ(bar.hitTest(5, 5), -1);  // nothing defined yet
  bar.setRect(0, 0, 0, 10, 10);
  bar.setRect(1, 11, 0, 20, 10);
  bar.setRect(9, 0, 0, 100, 100);  // ignored
  EXPECT_EQ(bar.hitTest(10, 10), 0);  // bounds included
  EXPECT_EQ(bar.hitTest(11, 0), 1);
  EXPECT_EQ(bar.hitTest(50, 50), -1);
  EXPECT_EQ(bar.click(15, 5, 0), 1);
  EXPECT_TRUE(bar.isPressed(1));
  EXPECT_EQ(bar.click(5, 5, 0), 0);
  EXPECT_FALSE(bar.isPressed(1));
  EXPECT_TRUE(bar.isPressed(0));
  bar.toggle = true;
  bar.click(5, 5, 0);
  EXPECT_FALSE(bar.isPressed(0));
  EXPECT_FALSE(bar.isPressed(12));
}

TEST(TaskLog, PatternsAndTimes) {
  struct Case {
    const char* text;
    bool entry;
  } cases[] = {
      {" 0930 ----  ", true},
      {" 0930 0045 work", true},
      {" 09a0 ----", false},
      {" 0930", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(matchesPattern(c.text, " hhmm oooo"), c.entry);
  }
  EXPECT_TRUE(matchesPattern("20261215", "YYYYMMDD"));
  EXPECT_EQ(parseHhmm("0930"), 570);
  char out[8];
  EXPECT_STREQ(formatHhmm(570, out), "0930");
}

}  // namespace

namespace {

// A press in the view places the cursor, a drag with the button held selects up to the mouse;
// after the release a move selects nothing.
TEST_F(Editor, ClickAndDragSelect) {
  TextEditor& e = edit("alpha\nbeta\ngamma\n");
  KNConfig::setInt(ConfId::kAssist,
                   0);  // no "assist" header rows: text rows start below the title row
  view->charWidth = 8;
  view->lineHeight = 16;
  view->state.topline = static_cast<int32_t>(e.firstLine());
  auto at = [&](int screenRow, int column) {
    return MAKELPARAM(view->textLeft + column * 8 + 2, view->textTop + screenRow * 16 + 2);
  };
  EXPECT_EQ(view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, at(2, 1)), 1);
  EXPECT_EQ(e.cursorRow(), 2);
  EXPECT_EQ(e.cursorColumn(), 1);
  view->onMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, at(3, 2));
  const View::Selection& s = view->selection;
  EXPECT_EQ(s.startLine, e.firstLine() + 2);
  EXPECT_EQ(s.startColumn, 1);
  EXPECT_EQ(s.endLine, e.firstLine() + 3);
  EXPECT_EQ(s.endColumn, 2);
  EXPECT_EQ(e.cursorRow(), 3);
  view->onMessage(nullptr, WM_LBUTTONUP, 0, at(3, 2));
  EXPECT_FALSE(inputState.leftButtonHeld);
  view->onMessage(nullptr, WM_MOUSEMOVE, 0, at(4, 1));
  EXPECT_EQ(e.cursorRow(), 3);
  EXPECT_EQ(s.endLine, e.firstLine() + 3);
  EXPECT_EQ(e.dblock(1), 0);
  EXPECT_EQ(bufferText(e), "ata\ngamma\n");
  e.setModified(false);
}

// A Ctrl click while editing goes to the view; the first one keeps the selection shown for
// "wordshowtime" and saves it, later ones leave that alone until Ctrl is released.
// A Ctrl click keeps the editor's selection shown for "wordshowtime": the record holds the
// screen columns the selection covers (a TAB before it counts its width), and the click goes on
// to the view's own selection handling; the keys and the clicks go through the view's window
// messages.
TEST_F(Editor, ModifierClickKeepsTheSelectionForAWhile) {
  TextEditor& e = edit("alpha\n\tbeta\ngamma\n");
  KNConfig::setInt(ConfId::kAssist, 0);
  view->charWidth = 8;
  view->lineHeight = 16;
  view->state.topline = static_cast<int32_t>(e.firstLine());
  auto at = [&](int screenRow, int column) {
    return MAKELPARAM(view->textLeft + column * 8 + 2, view->textTop + screenRow * 16 + 2);
  };
  int32_t savedShowTime = config.wordShowTime;
  config.wordShowTime = 700;
  view->resetSelection(0);
  e.placeCursor(3, 1, false, false);  // on the "b" behind the TAB
  {
    HeldKeys shift({VK_SHIFT, VK_LSHIFT});
    for (int i = 0; i < 3; ++i) view->onMessage(nullptr, WM_KEYDOWN, VK_RIGHT, 0);  // "bet"
  }
  const int64_t line = e.firstLine() + 3;
  const int32_t first = e.columnOfIndex(line, 1);
  ASSERT_GT(first, 1) << "the TAB is wider than one column";
  {
    HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
    view->onMessage(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(4, 2));
    EXPECT_EQ(view->reselection.line, line);
    EXPECT_EQ(view->reselection.startColumn, first);
    EXPECT_EQ(view->reselection.endColumn, first + 2);
    EXPECT_EQ(view->armedTimers[9], 700);
    // The editor's selection is gone; the view's own selection handling took the click.
    EXPECT_EQ(view->selection.editor, 0);
    EXPECT_EQ(view->modifierClick, 1);
    view->onMessage(nullptr, WM_LBUTTONUP, MK_CONTROL, at(4, 2));
  }
  // A second Ctrl click before Ctrl is released keeps what the first one kept.
  view->reselection.line = -1;
  {
    HeldKeys both({VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT});
    view->onMessage(nullptr, WM_KEYDOWN, VK_RIGHT, 0);
  }
  ASSERT_NE(view->selection.startLine, -1);
  {
    HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
    view->onMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(3, 2));
    EXPECT_EQ(view->reselection.line, -1);
    view->onMessage(nullptr, WM_LBUTTONUP, MK_CONTROL, at(3, 2));
  }
  view->onMessage(nullptr, WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(view->modifierClick, 0);
  resetInputState();
  config.wordShowTime = savedShowTime;
  view->resetSelection(0);
  e.setModified(false);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
}

// Cursor follow keeps the cursor 4 rows inside the view.
TEST_F(Editor, CursorFollowScrollsNearTheEdges) {
  std::string many;
  for (int i = 0; i < 100; ++i) many += "line\n";
  TextEditor& e = edit(many);
  view->rows = 20;
  view->state.topline = 0;
  e.placeCursor(60, 0, false, false);
  efc(view.get(), false);
  EXPECT_EQ(view->state.topline, e.cursorLine() - 20 + 1 + 4);
  e.placeCursor(30, 0, false, false);
  efc(view.get(), false);
  EXPECT_EQ(view->state.topline, e.cursorLine() - 4);
}

}  // namespace

namespace {

TEST_F(Editor, DuplicateLineAndMoveToTheNearbyEditor) {
  TextEditor& e = edit("one\ntwo\n");
  e.placeCursor(2, 2, false, false);
  e.onCommand(CMD_DUPLICATE_LINE);
  EXPECT_EQ(bufferText(e), "one\none\ntwo\n");
  EXPECT_EQ(e.cursorColumn(), 2);
  e.undo();
  // Ctrl+Del: the selection goes to the editor of the view on the right.
  auto right = std::make_unique<View>();
  right->store = &store;
  right->index = 1;
  viewList[1] = right.get();
  viewCount = 2;
  ASSERT_EQ(right->toggleEdit(4, block, 0), 0);
  right->editSession.active()->placeCursor(3, 3, false, false);
  View::Selection& s = view->selection;
  s = View::Selection{};
  s.editor = 1;
  s.startLine = e.firstLine() + 2;
  s.startColumn = 0;
  s.endColumn = 3;
  s.endExclusive = 1;
  e.onCommand(CMD_MOVE_TO_NEARBY_EDITOR);
  EXPECT_EQ(bufferText(e), "\ntwoone\n");
  e.setModified(false);
  right->dropTextEditors(block);
  viewList[1] = nullptr;
  viewCount = 1;
}

}  // namespace


#include "controls/MessageBox.h"

namespace {

// Reverting two changed texts asks first; saving before a load asks Yes/No/Cancel.
TEST_F(Editor, RevertAndSaveAskAsTheyShould) {
  std::string second = tempFolder() + "kv-editor-second.txt";
  auto other = editTwoTexts(second);
  ASSERT_TRUE(view->editSession.active() && other->editSession.active());
  EXPECT_EQ(store.countEdited(), 2);

  messageBoxSettings.answer = IDNO;
  EXPECT_EQ(view->saveOrRevertEdits(1, true, nullptr), 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Are you sure?");
  EXPECT_NE(view->editSession.active(), nullptr);

  messageBoxSettings.answer = IDCANCEL;
  EXPECT_EQ(view->confirmUnsavedEdits(), 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Save or discard text changes?");
  EXPECT_NE(view->editSession.active(), nullptr);

  messageBoxSettings.answer = IDYES;  // save all, close the editors
  EXPECT_EQ(view->confirmUnsavedEdits(), 0);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_EQ(other->editSession.active(), nullptr);
  EXPECT_EQ(readBytes(path), "Afirst\n");
  EXPECT_EQ(readBytes(second), "Bsecond\n");
  EXPECT_EQ(store.countEdited(), 0);
  messageBoxSettings.answer = 0;
  viewList[1] = nullptr;
  viewCount = 1;
  DeleteFileA(second.c_str());
}

}  // namespace

namespace {

TEST_F(Editor, LineEndToggleColourTextAndLongRows) {
  TextEditor& lf = edit("a\nb\n");
  lf.toggleLineEnds();
  EXPECT_EQ(lf.buffer()->lineEndMode, 3);
  lf.toggleLineEnds();
  EXPECT_EQ(lf.buffer()->lineEndMode, 2);
  EXPECT_TRUE(lf.isModified());
  lf.setModified(false);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);

  TextEditor& single = edit("one line");
  single.toggleLineEnds();
  EXPECT_EQ(single.buffer()->lineEndMode, 2);  // no line break at all: LF first
  single.setModified(false);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);

  clearMessageLog();
  TextEditor& colour = edit(
      "<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nred\nrrr\nblue\nbbbb\n");
  EXPECT_EQ(bufferText(colour), "red\nblue\n");
  bool noted = false;
  for (int i = 0; i < 10; ++i)
    noted = noted || std::string(messageLogLine(i)) == "[blue] color is removed on editing";
  EXPECT_TRUE(noted);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);

  TextEditor& wide = edit(std::string(5000, 'w') + "\n");
  const char* shown = wide.displayLine(wide.firstLine() + 2);
  EXPECT_EQ(std::strlen(shown), 4187u);  // 4,186 bytes of the row and the trailing blank
  EXPECT_EQ(shown[4186], ' ');
}

}  // namespace

namespace {

// F3 past the last hit of the edited text hands over to the next text with out flags 101.
TEST_F(Editor, FindNextHandsOverToTheNextText) {
  std::string second = tempFolder() + "kv-editor-next.txt";
  writeBytes(path, "a zz here\nnothing\n");
  writeBytes(second, "more zz\n");
  store.clear();
  std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + path +
                       "\na zz here\nnothing\n\n:file:\n" + second + "\nmore zz\n\n";
  ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
  ASSERT_EQ(store.finishLoad(), 0);
  ASSERT_EQ(view->toggleEdit(4, store.blockAt(1), 0), 0);
  TextEditor& e = *view->editSession.active();
  view->setFindMask("zz", true);
  e.placeCursor(2, 0, false, false);
  int flags = 0;
  e.onMessage(nullptr, WM_KEYDOWN, VK_F3, 0, &flags);
  EXPECT_EQ(flags, 0);  // the hit in the edited text
  EXPECT_EQ(e.cursorRow(), 2);
  EXPECT_EQ(e.cursorColumn(), 2);
  e.onMessage(nullptr, WM_KEYDOWN, VK_F3, 0, &flags);
  EXPECT_EQ(flags, 101);
  EXPECT_EQ(view->editSession.nextHitText(), 2);
  DeleteFileA(second.c_str());
}

}  // namespace

namespace {

TEST_F(Editor, ExitAsksAboutUnsavedChanges) {
  TextEditor& e = edit("keep\n");
  e.typeChar('x');
  messageBoxSettings.answer = IDCANCEL;
  EXPECT_EQ(view->askSaveOnExit(), 1);
  EXPECT_STREQ(messageBoxSettings.lastCaption, "Save text changes?");
  EXPECT_STREQ(messageBoxSettings.lastText, "1 files have unsaved changes.\nSave these changes now?\n");
  EXPECT_NE(view->editSession.active(), nullptr);
  messageBoxSettings.answer = IDNO;  // discard
  EXPECT_EQ(view->askSaveOnExit(), 0);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_EQ(readBytes(path), "keep\n");
  EXPECT_EQ(store.countEdited(), 0);
  messageBoxSettings.answer = 0;
}

}  // namespace

namespace {

// The task log: durations are filled from the next entry's start, and the sums read the task
// name from column 12 and leave out "break"; on a new day the old day's entries are filled too.
TEST_F(Editor, TaskLogSumsPerTask) {
  std::string logPath = tempFolder() + "tasklog.txt";
  struct Case {
    const char* name;
    bool append;
    std::string log;
    std::string filledRow;  // a row the first pass must have written
    std::string summary;    // the start of the message line
  } cases[] = {
      {"today, no append", false,
       "20000101\n 0000 ----  work:\n 0001 ----  break\n 0002 ----  work,\n 0003 ----  mail\n",
       " 0001 0001  break", "sum=0002, work=0002"},
      {"an older day, appending", true, "20000101\n 0900 ----  work:\n 1000 ----  mail\n",
       " 0900 0100  work:", "sum="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(logPath, c.log);
    store.clear();
    std::string stream = std::string(kDefaultSnapHeader) + "\n:file:\n" + logPath + "\nx\n\n";
    ASSERT_EQ(store.addSnapText(stream.c_str()), 0);
    ASSERT_EQ(store.finishLoad(), 0);
    inputState.ctrlHeld = true;  // Ctrl: the summary; Shift: no new entry
    inputState.shiftHeld = !c.append;
    EXPECT_EQ(view->taskLogSums(), 0);
    inputState.ctrlHeld = inputState.shiftHeld = false;
    ASSERT_NE(view->editSession.active(), nullptr);
    std::string text = bufferText(*view->editSession.active());
    EXPECT_NE(text.find(c.filledRow + "\n"), std::string::npos) << text;
    EXPECT_EQ(std::string(view->messageLine).rfind(c.summary, 0), 0u) << view->messageLine;
    // The cursor ends behind the last entry: the one just appended, or the last one of the log.
    TextEditor& e = *view->editSession.active();
    std::string lastEntry = text.substr(0, text.size() - 1);
    lastEntry = lastEntry.substr(lastEntry.rfind('\n') + 1);
    EXPECT_EQ(std::string(e.buffer()->text + e.rowOffset(e.cursorRow()), e.rowLength(e.cursorRow())),
              lastEntry);
    EXPECT_EQ(e.cursorColumn(), static_cast<int32_t>(lastEntry.size()));
    if (c.append) {
      EXPECT_NE(std::string(view->messageLine).find(", work=0100"), std::string::npos) << view->messageLine;
      EXPECT_EQ(text.find("mail\n\n20"), text.find("mail\n")) << text;  // the new day's date line
    }
    view->editSession.active()->setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
  DeleteFileA(logPath.c_str());
}

// Undo in one view keeps the other editor of the text on its text: after three lines are put in
// and taken out again, its cursor is back on the row it stood on, and typing lands there.
TEST_F(Editor, UndoKeepsOtherEditorsInsideTheText) {
  TextEditor& first = edit("one\ntwo\n");
  auto second = std::make_unique<View>();
  second->store = &store;
  second->index = 1;
  viewList[1] = second.get();
  viewCount = 2;
  ASSERT_EQ(second->toggleEdit(4, block, 0), 0);
  TextEditor& other = *second->editSession.active();
  // Ctrl+Z in view 1, as the window delivers it.
  auto undoInFirstView = [&] {
    auto ctrl = std::make_unique<HeldKeys>(std::initializer_list<int>{VK_CONTROL});
    view->onMessage(nullptr, WM_CHAR, 26, 0);
    ctrl.reset();
    resetInputState();
  };
  first.placeCursor(2, 0, false, false);
  ASSERT_EQ(first.iblock("x\ny\nz\n", true, false), 0);
  other.placeCursor(6, 3, false, false);  // behind "two"
  undoInFirstView();
  EXPECT_EQ(bufferText(first), "one\ntwo\n");
  EXPECT_EQ(other.cursorRow(), 3);
  EXPECT_EQ(other.cursorColumn(), 3);
  // Three lines come back: the other cursor moves down with its text.
  ASSERT_EQ(first.iblock("x\ny\nz\n", true, false), 0);
  first.placeCursor(5, 0, false, false);
  ASSERT_EQ(first.dchar('d'), 0);  // "one" -> "ne"
  undoInFirstView();
  EXPECT_EQ(other.cursorRow(), 6);
  // A parked editor of the text is kept inside it as well.
  other.placeCursor(6, 3, false, false);
  second->commitEdit(1);
  ASSERT_EQ(second->editSession.paused(), &other);
  undoInFirstView();  // the three lines go again
  EXPECT_EQ(bufferText(first), "one\ntwo\n");
  EXPECT_LE(other.cursorRow(), other.lineCount() - 2);
  EXPECT_LE(other.cursorColumn(), other.rowLength(other.cursorRow()));
  ASSERT_EQ(second->continueEdit(), 0);
  other.typeChar('Q');
  EXPECT_EQ(bufferText(first), "one\ntwo\nQ");
  first.setModified(false);
  view->dropTextEditors(block);
  viewList[1] = nullptr;
  viewCount = 1;
}

// A commit writes every buffer back but parks only the committing view's editor; a text the
// store cannot give to an editor is refused with the store's own reason.
TEST_F(Editor, CommitParksOnlyThisViewAndRefusalsGiveTheReason) {
  std::string second = tempFolder() + "kv-editor-commit.txt";
  std::string member = tempFolder() + "report.docx\\\\word\\document.xml";
  auto other = editTwoTexts(second, ":file:\n" + member + "\nbody\n\n");
  ASSERT_TRUE(view->editSession.active() && other->editSession.active());
  view->commitEdit(1);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_NE(view->editSession.paused(), nullptr);
  ASSERT_NE(other->editSession.active(), nullptr);
  EXPECT_EQ(other->editSession.paused(), nullptr);
  EXPECT_STREQ(store.lineText(store.blockAt(1)->firstLine + 2), "Afirst");
  EXPECT_STREQ(store.lineText(store.blockAt(2)->firstLine + 2), "Bsecond");
  // The other view goes on editing on the rewritten store.
  other->editSession.active()->typeChar('C');
  EXPECT_STREQ(other->editSession.active()->displayLine(other->editSession.active()->firstLine() + 2),
               "BCsecond ");

  ASSERT_EQ(other->toggleEdit(0, nullptr, 0), 0);
  EXPECT_EQ(view->continueEdit(), 0);
  ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  EXPECT_EQ(readBytes(path), "Afirst\n");
  EXPECT_EQ(readBytes(second), "BCsecond\n");

  EXPECT_EQ(view->toggleEdit(0, store.blockAt(3), 0), 1);
  EXPECT_EQ(view->editSession.active(), nullptr);
  EXPECT_STREQ(view->messageLine, "office or archive files cannot be edited.");
  viewList[1] = nullptr;
  viewCount = 1;
  DeleteFileA(second.c_str());
}

// Ctrl+R in the editor arms the guard: Ctrl+R that reaches the view itself soon after (the
// editor parked by the search that went on) says there are no more hits instead of repeating.
// Both presses come as the window delivers them, Ctrl read from the key state.
TEST_F(Editor, CtrlRArmsTheRepeatEditGuard) {
  edit("alpha\n");
  auto ctrl = std::make_unique<HeldKeys>(std::initializer_list<int>{VK_CONTROL});
  view->onMessage(nullptr, WM_CHAR, 18, 0);
  ASSERT_NE(view->editSession.active(), nullptr) << "the editor took the press";
  view->commitEdit(1);
  ASSERT_EQ(view->editSession.active(), nullptr);
  view->onMessage(nullptr, WM_CHAR, 18, 0);
  ctrl.reset();
  resetInputState();
  EXPECT_STREQ(view->messageLine, "No more hits on repeat edit.");
}

}  // namespace

// Shift with the cursor keys, as the view window delivers them with Shift down in the thread's
// key state: Shift+Left selects the character it passes (also on its first press), Shift+Right
// the one it passes, and Delete removes what was selected.
TEST_F(Editor, ShiftCursorKeysSelectThePassedCharacters) {
  struct Case {
    const char* name;
    int32_t column;
    std::vector<int> keys;
    const char* after;
  } cases[] = {
      {"one shift+left", 3, {VK_LEFT}, "alha\n"},
      {"two shift+left", 3, {VK_LEFT, VK_LEFT}, "aha\n"},
      {"two shift+right", 1, {VK_RIGHT, VK_RIGHT}, "aha\n"},
      {"shift+left at the end of the row", 5, {VK_LEFT, VK_LEFT, VK_LEFT}, "al\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit("alpha\n");
    e.placeCursor(2, c.column, false, false);
    {
      HeldKeys shift({VK_SHIFT, VK_LSHIFT});
      for (int key : c.keys) view->onMessage(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    }
    view->onMessage(nullptr, WM_KEYDOWN, VK_DELETE, 0);
    resetInputState();
    EXPECT_EQ(bufferText(e), c.after);
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}

// Copies and cuts of the editor's selection as the keys reach the view window: the clipboard
// holds what another program reads (several lines with CR LF, the last one only when the
// selection took its line end; a part of one line as its bytes, TABs kept), a cut pasted back
// gives the text as it was, and Ctrl+W joins the lines into a paragraph and puts it back
// re-wrapped.
TEST_F(Editor, CopiesAndCutsGiveTheClipboardTheSelectedText) {
  struct Case {
    const char* name;
    const char* text;
    int32_t row, column;
    std::vector<int> shiftKeys;  // cursor keys with Shift held: the selection
    int copy;                    // WM_CHAR with Ctrl held (3 Ctrl+C, 23 Ctrl+W), or a key:
                                 // -VK_INSERT Ctrl+Insert, -VK_DELETE Shift+Delete
    const char* clipboard;
    const char* after;           // the text after the copy (after the paste back for a cut)
    const char* cut = nullptr;   // the text after a cut
  } cases[] = {
      {"ctrl+c of a part of one line", "a\tbc\n", 2, 0, {VK_RIGHT, VK_RIGHT}, 3, "a\t", "a\tbc\n"},
      {"ctrl+c of a whole row", "alpha\nbeta\ngamma\n", 2, 0, {VK_DOWN}, 3, "alpha\r\n",
       "alpha\nbeta\ngamma\n"},
      {"ctrl+c ending inside a row", "alpha\nbeta\ngamma\n", 2, 1, {VK_DOWN, VK_RIGHT}, 3,
       "lpha\r\nbe", "alpha\nbeta\ngamma\n"},
      {"ctrl+insert of two rows", "alpha\nbeta\ngamma\n", 2, 0, {VK_DOWN, VK_DOWN}, -VK_INSERT,
       "alpha\r\nbeta\r\n", "alpha\nbeta\ngamma\n"},
      {"shift+delete cuts, ctrl+v puts it back", "alpha\nbeta\ngamma\n", 2, 2, {VK_DOWN, VK_RIGHT},
       -VK_DELETE, "pha\r\nbet", "alpha\nbeta\ngamma\n", "ala\ngamma\n"},
      {"ctrl+w makes one paragraph of the rows", "aaaa bbbb\ncccc dddd\neeee ffff\nend\n", 2, 0,
       {VK_DOWN, VK_DOWN, VK_DOWN}, 23, "aaaa bbbb cccc dddd eeee ffff\r\n",
       "aaaa bbbb cccc dddd eeee ffff\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditor& e = edit(c.text);
    view->resetSelection(0);  // the last case's
    e.placeCursor(c.row, c.column, false, false);
    {
      HeldKeys shift({VK_SHIFT, VK_LSHIFT});
      for (int key : c.shiftKeys) view->onMessage(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    }
    if (c.copy == -VK_DELETE) {
      HeldKeys shift({VK_SHIFT, VK_LSHIFT});
      view->onMessage(nullptr, WM_KEYDOWN, VK_DELETE, 0);
    } else {
      HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
      if (c.copy < 0)
        view->onMessage(nullptr, WM_KEYDOWN, static_cast<WPARAM>(-c.copy), 0);
      else
        view->onMessage(nullptr, WM_CHAR, static_cast<WPARAM>(c.copy), 0);
    }
    EXPECT_EQ(systemClipboardText(), c.clipboard);
    if (c.cut) {
      EXPECT_EQ(bufferText(e), c.cut);
      HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
      view->onMessage(nullptr, WM_CHAR, 22, 0);  // Ctrl+V
    }
    resetInputState();
    EXPECT_EQ(bufferText(e), c.after);
    EXPECT_EQ(e.checkIntegrity("test", 2), 0);
    e.setModified(false);
    ASSERT_EQ(view->toggleEdit(0, nullptr, 0), 0);
  }
}
