// base/tests/TablesTest.cpp - StringTable, StringPipe, Array, LongTable and NumTable: growth,
// bad indexes and their messages, typed cells and allocation failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineMessageTest.h"
#include "base/Array.h"
#include "base/LongTable.h"
#include "base/NumTable.h"
#include "base/StringPipe.h"
#include "base/StringTable.h"

namespace {

// The entries joined by ",", "<null>" for a none entry.
std::string entriesOf(const StringTable& table) {
  std::string text;
  for (int i = 0; i < table.numberOfEntries(); ++i) {
    if (i) text += ",";
    // The second argument is only a trace number, shown as "tline" in the message for a bad index.
    const char* entry = table.getEntry(i, 1);
    text += entry ? entry : "<null>";
  }
  return text;
}

// The indexes of the adds that had to grow the array: an add fails when its growth is refused.
// add(i) adds entry i without allocating anything else.
template <class Add>
std::vector<int> growingAdds(int adds, Add add) {
  std::vector<int> growing;
  for (int i = 0; i < adds; ++i) {
    // Refuses the next allocation. An add that fits into the existing room allocates nothing and
    // succeeds, so only a growing add fails.
    tableAllocFailCountdown = 1;
    if (add(i) != 0) {
      growing.push_back(i);
      // The add is repeated with memory available, which both fills the gap and shows that the
      // refused growth left the table usable.
      tableAllocFailCountdown = 0;
      EXPECT_EQ(add(i), 0);
    }
    // An add that did not allocate has not used up the countdown, so it is cleared before it can
    // hit something else.
    tableAllocFailCountdown = 0;
  }
  return growing;
}

using StringTableTest = EngineMessageTest;

TEST_F(StringTableTest, GrowsToTenThenDoublesAndKeepsEntryPointers) {
  StringTable table;
  const char* first = nullptr;
  // The first entry is stored outside the counting, because its address is compared after the
  // growth.
  ASSERT_EQ(table.addEntry("first", -1, &first), 0);
  // A null entry needs no text copy, so the only allocation left to refuse is the growth of the
  // row array.
  const std::vector<int> growing = growingAdds(41, [&](int) { return table.addEntry(nullptr); });
  // Entry 0 is "first": the adds above are entries 1..41, so growth comes at 10, 20 and 40.
  EXPECT_EQ(growing, (std::vector<int>{9, 19, 39}));
  EXPECT_EQ(table.numberOfEntries(), 42);
  // Growth may move the array of pointers but not the texts, so an address handed out earlier
  // stays valid.
  EXPECT_EQ(table.getEntry(0, 1), first);
  EXPECT_STREQ(first, "first");
  EXPECT_EQ(table.check(), 0);
  // One message for each of the three refused growths, and none for the repeated adds.
  EXPECT_EQ(takeMessages(),
            "error: out of memory: stringtable|error: out of memory: stringtable|"
            "error: out of memory: stringtable");
}

TEST_F(StringTableTest, AddAtIndexes) {
  struct Case {
    const char* name;
    int index;
    int status;
    const char* entries;
    const char* messages;
  };
  const Case cases[] = {
      {"append with -1", -1, 0, "a,b,c,x", ""},
      {"index equal to used appends", 3, 0, "a,b,c,x", ""},
      {"index 0 prepends", 0, 0, "x,a,b,c", ""},
      {"middle", 2, 0, "a,b,x,c", ""},
      {"beyond used", 4, 9, "a,b,c", "error: illegal add index: 4"},
      {"below -1", -2, 9, "a,b,c", "error: illegal add index: -2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable table;
    for (const char* text : {"a", "b", "c"}) ASSERT_EQ(table.addEntry(text), 0);
    const char* stored = nullptr;
    // An index equal to the number of entries appends like -1, so with three entries 3 is the last
    // good index and 4 the first bad one.
    EXPECT_EQ(table.addEntry("x", c.index, &stored), c.status);
    // Also checked for refused indexes, where the order and number of entries must not change.
    EXPECT_EQ(entriesOf(table), c.entries);
    if (c.status == 0) {
      EXPECT_STREQ(stored, "x");
    }
    EXPECT_EQ(table.check(), 0);
    // Taking the messages also empties the collection, so each case sees only its own.
    EXPECT_EQ(takeMessages(), c.messages);
  }
}

TEST_F(StringTableTest, StoresCopiesAndNullEntries) {
  StringTable table;
  char source[] = "abc";
  ASSERT_EQ(table.addEntry(source), 0);
  // Changing the source after the add would show in the table if it had kept the pointer instead
  // of a copy.
  source[0] = 'X';
  ASSERT_EQ(table.addEntry(nullptr), 0);
  ASSERT_EQ(table.addEntry("Xbc"), 0);
  EXPECT_EQ(entriesOf(table), "abc,<null>,Xbc");
  EXPECT_EQ(table.findEntry("Xbc"), 2);
  // Entries are compared as a whole, so the beginning of "abc" is not found.
  EXPECT_EQ(table.findEntry("ab"), -1);
  // A null text finds nothing, although entry 1 is a none entry.
  EXPECT_EQ(table.findEntry(nullptr), -1);

  testing::internal::CaptureStdout();
  table.dump(2);
  const std::string out = testing::internal::GetCapturedStdout();
  char head[80];
  // The header shows the address of the table, so the expected text can only be built at run time.
  std::snprintf(head, sizeof head, "]   stringtable %p, 3 entries:\n", static_cast<void*>(&table));
  EXPECT_EQ(out, std::string(head) + "]     abc\n]     <null>\n]     Xbc\n");
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(StringTableTest, BadIndexes) {
  StringTable table;
  EXPECT_EQ(table.getEntry(0, 77), nullptr);
  EXPECT_EQ(takeMessages(), "error: illegal StringTable index: 0 tline=77 used=0");

  ASSERT_EQ(table.addEntry("a"), 0);
  EXPECT_EQ(table.getEntry(-1, 5), nullptr);
  // Unlike an add, a set never appends: with one entry index 1 is an error.
  EXPECT_EQ(table.setEntry(1, "x"), 9);
  EXPECT_EQ(table.setTypedEntry(-1, "x", 's'), 9);
  // An index just past the end is a plain no without a message, while the negative one below gives
  // a warning. This lets callers probe for the end quietly.
  EXPECT_FALSE(table.isValidIndex(1));
  EXPECT_FALSE(table.isValidIndex(-3));
  EXPECT_TRUE(table.isValidIndex(0));
  EXPECT_EQ(takeMessages(),
            "error: illegal StringTable index: -1 tline=5 used=1|"
            "error: illegal set index: 1|error: illegal set index: -1|"
            "warn: illegal index: -3");
  EXPECT_EQ(entriesOf(table), "a");
}

TEST_F(StringTableTest, RemoveEntries) {
  StringTable table;
  for (const char* text : {"a", "b", "c"}) ASSERT_EQ(table.addEntry(text), 0);
  // Removal reports a bad index only by its status, and the message check below expects no text.
  EXPECT_EQ(table.removeEntry(3), 9);
  EXPECT_EQ(table.removeEntry(-1), 9);
  EXPECT_EQ(takeMessages(), "");
  EXPECT_EQ(table.removeEntry(2), 0);
  EXPECT_EQ(entriesOf(table), "a,b");
  EXPECT_EQ(table.removeEntry(0), 0);
  EXPECT_EQ(entriesOf(table), "b");
  EXPECT_EQ(table.check(), 0);
  // The freed slot is reused by the next add.
  ASSERT_EQ(table.addEntry("d"), 0);
  EXPECT_EQ(entriesOf(table), "b,d");
  table.resetEntries();
  EXPECT_EQ(table.numberOfEntries(), 0);
  EXPECT_EQ(table.check(), 0);
}

TEST_F(StringTableTest, TypedEntriesAndTheirTraces) {
  StringTable table;
  currentToolOptions.debug = 1;
  testing::internal::CaptureStdout();
  // The type letter is stored in front of the text, so "abc" with type s becomes "sabc".
  ASSERT_EQ(table.addTypedEntry("abc", 's'), 0);
  ASSERT_EQ(table.addTypedEntry(nullptr, 'i'), 0);
  // The null text added before as type i is replaced, so the number of entries in the trace stays
  // at 2.
  ASSERT_EQ(table.setTypedEntry(1, "ff", 'i'), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  char expected[200];
  const void* self = &table;
  std::snprintf(expected, sizeof expected,
                "]  stringtable %p added sabc, have 1\n]  stringtable %p added i, have 2\n"
                "]  stringtable %p set iff, have 2\n",
                self, self, self);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(entriesOf(table), "sabc,iff");
}

TEST_F(StringTableTest, SetEntryFromItsOwnText) {
  StringTable table;
  ASSERT_EQ(table.addEntry("self"), 0);
  // Source and target are the same memory. The new copy has to be complete before the old text is
  // released, or it would be read after its end.
  ASSERT_EQ(table.setEntry(0, table.getEntry(0, 1)), 0);
  EXPECT_EQ(entriesOf(table), "self");
}

TEST_F(StringTableTest, FailedCopiesLeaveTheTableAlone) {
  StringTable table;
  ASSERT_EQ(table.addEntry("a"), 0);
  // The rows already exist, so the next allocation is the copy of the text. A refusal uses up the
  // countdown, hence it is armed again before each call.
  tableAllocFailCountdown = 1;
  EXPECT_EQ(table.addEntry("b"), 9);
  tableAllocFailCountdown = 1;
  EXPECT_EQ(table.setEntry(0, "c"), 9);
  tableAllocFailCountdown = 1;
  EXPECT_EQ(table.addTypedEntry("d", 's'), 9);
  tableAllocFailCountdown = 1;
  EXPECT_EQ(table.setTypedEntry(0, "e", 's'), 9);
  // After a refused set the old text must still be there, so it may be given up only once its
  // replacement exists.
  EXPECT_EQ(entriesOf(table), "a");
  EXPECT_EQ(table.check(), 0);
  EXPECT_EQ(takeMessages(),
            "error: out of memory: stringtable|error: out of memory: stringtable|"
            "error: out of memory: stringtable|error: out of memory: stringtable");
}

using StringPipeTest = EngineMessageTest;

TEST_F(StringPipeTest, ReadsLinesWithAttributesUntilTheEnd) {
  StringPipe pipe;
  ASSERT_EQ(pipe.addEntry("one", "aaa"), 0);
  // Null attributes are stored as such, so that both tables keep one entry per line.
  ASSERT_EQ(pipe.addEntry("two", nullptr), 0);
  EXPECT_EQ(pipe.lineCount(), 2);
  const char* attributes = nullptr;
  EXPECT_STREQ(pipe.readEntry(&attributes), "one");
  EXPECT_STREQ(attributes, "aaa");
  EXPECT_FALSE(pipe.endOfData());
  EXPECT_STREQ(pipe.readEntry(&attributes), "two");
  EXPECT_EQ(attributes, nullptr);
  EXPECT_TRUE(pipe.endOfData());
  // The old value shows that a read at the end clears the attributes instead of leaving those of
  // an earlier line.
  attributes = "stale";
  EXPECT_EQ(pipe.readEntry(&attributes), nullptr);
  EXPECT_EQ(attributes, nullptr);
  // The read index stayed at the end: a line added now is the next one read.
  ASSERT_EQ(pipe.addEntry("three", "ccccc"), 0);
  EXPECT_STREQ(pipe.readEntry(), "three");
  EXPECT_EQ(pipe.check(), 0);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(StringPipeTest, ResetEntriesKeepsAndResetPipeRestartsTheReadIndex) {
  StringPipe pipe;
  ASSERT_EQ(pipe.addEntry("a", ""), 0);
  ASSERT_EQ(pipe.addEntry("b", ""), 0);
  ASSERT_STREQ(pipe.readEntry(), "a");
  pipe.resetEntries();
  // The read index is still 1 while there are no lines, and that counts as the end too.
  EXPECT_TRUE(pipe.endOfData());
  ASSERT_EQ(pipe.addEntry("c", ""), 0);
  ASSERT_EQ(pipe.addEntry("d", ""), 0);
  // With the index kept at 1, "c" at index 0 is passed over and "d" is the next line read.
  EXPECT_STREQ(pipe.readEntry(), "d");

  // Unlike resetEntries this also sets the read index back to 0, so the first line added
  // afterwards is read.
  pipe.resetPipe();
  ASSERT_EQ(pipe.addEntry("e", ""), 0);
  EXPECT_STREQ(pipe.readEntry(), "e");
  EXPECT_EQ(pipe.check(), 0);
}

TEST_F(StringPipeTest, FailedAddKeepsBothTablesTheSameLength) {
  // Allocations of the first add: attribute copy, attribute rows, text copy, text rows.
  struct Case {
    const char* name;
    int failingAllocation;
  };
  const Case cases[] = {
      {"attribute copy", 1}, {"attribute rows", 2}, {"text copy", 3}, {"text rows", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringPipe pipe;
    tableAllocFailCountdown = c.failingAllocation;
    // The attributes are stored before the text. When the text fails in cases 3 and 4, the
    // attributes already added must be taken back, or later lines would be paired with the wrong
    // ones.
    EXPECT_EQ(pipe.addEntry("text", "attr"), 9);
    tableAllocFailCountdown = 0;
    // A different length of the two tables would show here.
    EXPECT_EQ(pipe.check(), 0);
    EXPECT_EQ(pipe.lineCount(), 0);
    ASSERT_EQ(pipe.addEntry("next", "nnnn"), 0);
    // Reading one more line shows that text and attributes still belong together after the
    // failure.
    const char* attributes = nullptr;
    EXPECT_STREQ(pipe.readEntry(&attributes), "next");
    EXPECT_STREQ(attributes, "nnnn");
    EXPECT_EQ(takeMessages(), "error: out of memory: stringtable");
  }
}

TEST_F(StringPipeTest, SetAndGetEntries) {
  StringPipe pipe;
  ASSERT_EQ(pipe.addEntry("a", "1"), 0);
  ASSERT_EQ(pipe.setEntry(0, "b", "2"), 0);
  const char* attributes = nullptr;
  EXPECT_STREQ(pipe.getEntry(0, 3, &attributes), "b");
  EXPECT_STREQ(attributes, "2");
  // The message list below has a single entry for this call, so the second table is not tried once
  // the first has refused the index.
  EXPECT_EQ(pipe.setEntry(1, "c", "3"), 9);
  // Here both tables are asked, which gives the same message twice, and the attributes come back
  // as null.
  EXPECT_EQ(pipe.getEntry(1, 44, &attributes), nullptr);
  EXPECT_EQ(attributes, nullptr);
  EXPECT_EQ(takeMessages(),
            "error: illegal set index: 1|error: illegal StringTable index: 1 tline=44 used=1|"
            "error: illegal StringTable index: 1 tline=44 used=1");
  // A failed attribute copy leaves the text line alone.
  tableAllocFailCountdown = 1;
  // The attribute copy is made first, so its failure ends the call while the line is still
  // untouched.
  EXPECT_EQ(pipe.setEntry(0, "d", "4"), 9);
  EXPECT_STREQ(pipe.getEntry(0, 3, &attributes), "b");
  EXPECT_STREQ(attributes, "2");
  EXPECT_EQ(pipe.check(), 0);
}

TEST_F(StringPipeTest, Dump) {
  StringPipe pipe;
  ASSERT_EQ(pipe.addEntry("x y", "ab"), 0);
  ASSERT_EQ(pipe.addEntry(nullptr, ""), 0);
  testing::internal::CaptureStdout();
  // The result is the number of lines. Attributes are not printed, and a none entry appears as
  // <null>.
  EXPECT_EQ(pipe.dump("out"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[pipe out contents (2 lines):]\n[   \"x y\"]\n[   \"<null>\"]\n");
}

class ArrayTest : public EngineMessageTest {
protected:
  // Each test gets its own Array, and its name is what the messages and traces below show.
  Array cells{"cells"};
};

TEST_F(ArrayTest, FreshArrayHasRowZero) {
  EXPECT_EQ(cells.numberOfEntries(), 0);
  // Row 0 is made on demand, so it exists even for an Array that has never been used.
  EXPECT_TRUE(cells.hasRow(0));
  EXPECT_FALSE(cells.hasRow(1));
  EXPECT_EQ(cells.check(), 0);

  // The first addRow only makes row 0; the second adds row 1 and makes it current.
  Array other("other");
  ASSERT_EQ(other.addRow(1), 0);
  EXPECT_TRUE(other.hasRow(0));
  EXPECT_FALSE(other.hasRow(1));
  ASSERT_EQ(other.addRow(2), 0);
  EXPECT_TRUE(other.hasRow(1));
  // Calls without a row number work on the current row, which is row 1 since the second addRow.
  ASSERT_EQ(other.addString("in row 1"), 0);
  EXPECT_EQ(other.numberOfEntriesInRow(0), 0);
  EXPECT_EQ(other.numberOfEntriesInRow(1), 1);
  ASSERT_EQ(other.setRow(0, 3), 0);
  // Counts the current row, now row 0, where nothing was stored. The text in row 1 remains.
  EXPECT_EQ(other.numberOfEntries(), 0);
  EXPECT_EQ(other.check(), 0);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(ArrayTest, RowArrayDoubles) {
  // The first call only makes row 0 and the other eight add rows 1 to 8, so the number of rows is
  // 9 and not 10.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(cells.addRow(i), 0);
  // Rows 0..8 now exist; each row holds its own number.
  for (int row = 0; row < 9; ++row) ASSERT_EQ(cells.addLongToRow(row, row * 10, 1), 0);
  // Read back after all growth of the row array, so a row lost or swapped on the way would show a
  // wrong number.
  for (int row = 0; row < 9; ++row) EXPECT_EQ(cells.getLongFromRow(row, 0, 2), row * 10);
  EXPECT_FALSE(cells.hasRow(9));
  EXPECT_EQ(cells.check(), 0);
}

TEST_F(ArrayTest, TypedCells) {
  ASSERT_EQ(cells.addString("text"), 0);
  ASSERT_EQ(cells.addLong(255, 1), 0);
  ASSERT_EQ(cells.addLong(-1, 2), 0);
  // A none cell takes up a column but has no type: below it reads as null or 0 and is no string
  // entry, all without a message.
  ASSERT_EQ(cells.addNullToRow(0), 0);
  EXPECT_EQ(cells.numberOfEntries(), 4);
  EXPECT_STREQ(cells.getString(0), "text");
  EXPECT_EQ(cells.getLong(1), 255);
  EXPECT_EQ(cells.getLongFromRow(0, 2, 9), -1);
  EXPECT_TRUE(cells.isStringEntry(0));
  EXPECT_TRUE(cells.isLongEntryInRow(0, 1));
  EXPECT_FALSE(cells.isLongEntryInRow(0, 0));
  // The form with a row number answers a wrong type silently, while isStringEntry for the current
  // row reports it, as the last of the four messages below shows.
  EXPECT_FALSE(cells.isStringEntryInRow(0, 1));
  EXPECT_TRUE(cells.hasEntry(3));
  EXPECT_FALSE(cells.hasEntry(4));
  EXPECT_EQ(cells.getString(3), nullptr);
  EXPECT_EQ(cells.getLong(3), 0);
  EXPECT_FALSE(cells.isStringEntry(3));
  EXPECT_EQ(takeMessages(), "");

  // Reading a cell as the wrong type gives the neutral value and a message. The text is not
  // converted.
  EXPECT_EQ(cells.getLong(0), 0);
  EXPECT_EQ(cells.getString(1), nullptr);
  EXPECT_EQ(cells.getStringFromRow(0, 2), nullptr);
  EXPECT_FALSE(cells.isStringEntry(1));
  EXPECT_EQ(takeMessages(),
            "error: no long entry type at row 0 col 0|"
            "error: cells: no string entry type at 0 1|"
            "error: cells: no string entry type at 0 2|error: no string type at cells:0:1");

  // A set replaces the type together with the value, so the number cell becomes a string cell and
  // the next line does the reverse.
  ASSERT_EQ(cells.setStringInRow(0, 1, "now text"), 0);
  ASSERT_EQ(cells.setLongInRow(0, 0, 16), 0);
  EXPECT_STREQ(cells.getStringFromRow(0, 1), "now text");
  EXPECT_EQ(cells.getLong(0), 16);

  // The stored forms: "s" and the text, "i" and lower-case hex digits.
  testing::internal::CaptureStdout();
  cells.dump();
  // In the expected dump "snow text" is the letter s and "now text", 16 is "i10", and -1 appears
  // with eight hex digits, that is as a 32-bit value.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("]        i10\n]        snow text\n]        iffffffff\n]        <null>\n"),
            std::string::npos)
      << out;
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // and leaves the rest of the row line open.
  EXPECT_EQ(out.rfind("] array cells dump:\n]   row ", 0), 0u) << out;
  EXPECT_EQ(cells.check(), 0);
}

TEST_F(ArrayTest, BadCellIndexReportsWithTraceNumber) {
  ASSERT_EQ(cells.addString("a"), 0);
  // The trace number given by the caller comes back as "tline" in the message.
  EXPECT_EQ(cells.getLongFromRow(0, 5, 321), 0);
  EXPECT_EQ(takeMessages(), "error: illegal StringTable index: 5 tline=321 used=1");
  EXPECT_EQ(cells.getString(1), nullptr);
  EXPECT_EQ(cells.setStringInRow(0, 1, "x"), 9);
  EXPECT_EQ(cells.setLongInRow(0, -1, 1), 9);
  const std::string messages = takeMessages();
  // getString takes no trace number from the caller, so the message is compared only up to where
  // its number begins.
  EXPECT_EQ(messages.rfind("error: illegal StringTable index: 1 tline=", 0), 0u) << messages;
  EXPECT_NE(messages.find("used=1|error: illegal set index: 1|error: illegal set index: -1"),
            std::string::npos)
      << messages;
}

TEST_F(ArrayTest, BadRows) {
  struct Case {
    const char* name;
    // The lambdas capture nothing and so fit a plain function pointer. Pointers and bools are
    // turned into 0 or 1 to share one result type.
    int (*call)(Array&);  // the neutral result as an int
    int result;
  };
  const Case cases[] = {
      {"numberOfEntriesInRow", [](Array& a) { return a.numberOfEntriesInRow(1); }, 0},
      {"addStringToRow", [](Array& a) { return a.addStringToRow(1, "x"); }, 9},
      {"addNullToRow", [](Array& a) { return a.addNullToRow(1); }, 9},
      {"setStringInRow", [](Array& a) { return a.setStringInRow(1, 0, "x"); }, 9},
      {"getStringFromRow", [](Array& a) { return a.getStringFromRow(1, 0) ? 1 : 0; }, 0},
      {"addLongToRow", [](Array& a) { return a.addLongToRow(1, 5, 8); }, 9},
      {"getLongFromRow", [](Array& a) { return static_cast<int>(a.getLongFromRow(1, 0, 8)); }, 0},
      {"setLongInRow", [](Array& a) { return a.setLongInRow(1, 0, 5); }, 9},
      {"isStringEntryInRow", [](Array& a) { return a.isStringEntryInRow(1, 0) ? 1 : 0; }, 0},
      {"isLongEntryInRow", [](Array& a) { return a.isLongEntryInRow(1, 0) ? 1 : 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Array array("grid");
    ASSERT_EQ(array.addString("s"), 0);
    // Row 1 is just past the only row. Each call must give its neutral result with one message,
    // and must not create the row.
    EXPECT_EQ(c.call(array), c.result);
    EXPECT_EQ(takeMessages(), "error: grid: illegal row 1");
    // The cell in row 0 is still the only one, so nothing was diverted there from the bad row.
    EXPECT_EQ(array.numberOfEntriesInRow(0), 1);
    EXPECT_EQ(array.check(), 0);
  }
  EXPECT_EQ(cells.numberOfEntriesInRow(-1), 0);
  EXPECT_EQ(cells.setRow(1, 12), 9);
  // A negative row is reported, while asking for a row past the end is a quiet no, as the test of
  // the fresh array shows.
  EXPECT_FALSE(cells.hasRow(-2));
  EXPECT_EQ(takeMessages(),
            "error: cells: illegal row -1|error: cells: illegal row index: 1 on setRow, tline 12|"
            "error: cells: illegal row index: -2 on hasRow");
}

TEST_F(ArrayTest, NoMemoryForRowZeroStoresNothingAndSaysSo) {
  struct Case {
    const char* name;
    int (*call)(Array&);  // the result as an int
    int result;
  };
  const Case cases[] = {
      {"addString", [](Array& a) { return a.addString("x"); }, 9},
      {"addStringToRow", [](Array& a) { return a.addStringToRow(0, "x"); }, 9},
      {"addNullToRow", [](Array& a) { return a.addNullToRow(0); }, 9},
      {"setStringInRow", [](Array& a) { return a.setStringInRow(0, 0, "x"); }, 9},
      {"addLong", [](Array& a) { return a.addLong(1, 1); }, 9},
      {"addLongToRow", [](Array& a) { return a.addLongToRow(0, 1, 1); }, 9},
      {"setLongInRow", [](Array& a) { return a.setLongInRow(0, 0, 1); }, 9},
      {"addRow", [](Array& a) { return a.addRow(1); }, 9},
      {"setRow", [](Array& a) { return a.setRow(0, 1); }, 9},
      {"numberOfEntries", [](Array& a) { return a.numberOfEntries(); }, 0},
      {"numberOfEntriesInRow", [](Array& a) { return a.numberOfEntriesInRow(0); }, 0},
      {"getString", [](Array& a) { return a.getString(0) ? 1 : 0; }, 0},
      {"getLong", [](Array& a) { return static_cast<int>(a.getLong(0)); }, 0},
      {"hasRow", [](Array& a) { return a.hasRow(0) ? 1 : 0; }, 0},
      {"hasEntry", [](Array& a) { return a.hasEntry(0) ? 1 : 0; }, 0},
      {"isStringEntry", [](Array& a) { return a.isStringEntry(0) ? 1 : 0; }, 0},
  };
  // Row 0 needs the row array (first allocation) and the row itself (second).
  for (int failing : {1, 2}) {
    // The list includes pure queries, because they also make row 0 when it does not exist and so
    // can run out of memory.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " failing allocation " + std::to_string(failing));
      Array array("lean");
      // With 2 the row array is obtained and the row is refused, so the Array is left half made
      // and must cope with that on the next call.
      tableAllocFailCountdown = failing;
      EXPECT_EQ(c.call(array), c.result);
      // Cleared so that the checks and the later add run with memory available.
      tableAllocFailCountdown = 0;
      EXPECT_EQ(array.check(), 0);
      EXPECT_EQ(takeMessages(), "error: out of memory: array");
      // Once memory is back the Array works.
      EXPECT_EQ(array.addString("y"), 0);
      EXPECT_STREQ(array.getString(0), "y");
    }
  }
}

TEST_F(ArrayTest, FailedCellCopyIsAFailure) {
  ASSERT_EQ(cells.addString("a"), 0);
  // Row 0 exists and has room, so the allocation refused here is the copy of the cell text.
  tableAllocFailCountdown = 1;
  EXPECT_EQ(cells.addString("b"), 9);
  tableAllocFailCountdown = 1;
  EXPECT_EQ(cells.setLongInRow(0, 0, 7), 9);
  EXPECT_EQ(cells.numberOfEntries(), 1);
  // The refused set left both the text and its type in place.
  EXPECT_STREQ(cells.getString(0), "a");
}

TEST_F(ArrayTest, ResetRowsMakesRowZeroCurrent) {
  ASSERT_EQ(cells.addRow(1), 0);
  ASSERT_EQ(cells.addRow(2), 0);
  // Stored in row 1, which the second addRow made current.
  ASSERT_EQ(cells.addString("row 1"), 0);
  cells.resetRows();
  EXPECT_EQ(cells.check(), 0);
  EXPECT_EQ(cells.numberOfEntries(), 0);
  EXPECT_FALSE(cells.hasRow(1));
  // Row 1 is gone, so the current row has to be set back along with the rows, or this add would go
  // to a row that does not exist.
  ASSERT_EQ(cells.addString("row 0"), 0);
  EXPECT_STREQ(cells.getStringFromRow(0, 0), "row 0");
}

TEST_F(ArrayTest, DebugTraces) {
  currentToolOptions.debug = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(cells.addString("a"), 0);
  // The add before has already made row 0, so here the first addRow does extend the Array, to 2
  // rows, unlike on a fresh one.
  ASSERT_EQ(cells.addRow(4), 0);
  ASSERT_EQ(cells.addNullToRow(1), 0);
  ASSERT_EQ(cells.addLongToRow(0, 12, 6), 0);
  ASSERT_EQ(cells.setStringInRow(0, 0, "b"), 0);
  ASSERT_EQ(cells.setRow(0, 5), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const char* expected[] = {
      "] array cells: add to row 0 entry a. [1 rows total]\n",
      "array cells extended to 2 rows [tln 4]\n",
      "] array cells: add NULL to row 1. [2 rows total]\n",
      "] array cells: add to row 0 entry 12 [tline 6]\n",
      "] array cells: set row 0:0 entry b. [2 rows total]\n",
      "array cells setrow 0\n",
  };
  size_t at = 0;
  // Each search starts behind the previous match, so the traces must come in this order while
  // other output may stand between them.
  for (const char* line : expected) {
    SCOPED_TRACE(line);
    size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << out;
    at = found + 1;
  }
  // A none cell met by the string test shows the row.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(cells.isStringEntryInRow(1, 0));
  const std::string noEntry = testing::internal::GetCapturedStdout();
  EXPECT_EQ(noEntry.rfind("error: no entry at index 0, table ", 0), 0u) << noEntry;
  EXPECT_NE(noEntry.find("stringtable"), std::string::npos) << noEntry;
}

// LongTable and NumTable share their rules; only the width and the messages differ.
template <class Table>
struct NumberTableTexts;
// The general template has no body, so a table type without texts of its own fails to compile
// instead of being tested against wrong ones.
template <>
struct NumberTableTexts<LongTable> {
  static constexpr const char* update = "error: wrong index for updateEntry: 3";
  // The numbers are the index, the number of entries and the trace number, so the test has to hold
  // exactly two entries when it provokes this message.
  static constexpr const char* get = "error: illegal LongTable index: -1 2 tline 5";
  static constexpr const char* site = "error: out of memory: longtable";
};
template <>
struct NumberTableTexts<NumTable> {
  static constexpr const char* update = "error: illegal index for updateEntry: 3";
  static constexpr const char* get = "error: illegal NumTable index: -1 2 tline 5";
  static constexpr const char* site = "error: out of memory: numtable";
};

template <class Table>
class NumberTableTest : public EngineMessageTest {};
using NumberTables = ::testing::Types<LongTable, NumTable>;
// Runs each TYPED_TEST below once for LongTable and once for NumTable, with the table as
// TypeParam.
TYPED_TEST_SUITE(NumberTableTest, NumberTables);

template <class Table>
std::string valuesOf(const Table& table) {
  std::string text;
  for (int i = 0; i < table.numberOfEntries(); ++i) {
    if (i) text += ",";
    text += std::to_string(table.getEntry(i, 1));
  }
  return text;
}

TYPED_TEST(NumberTableTest, GrowsToTenThenDoubles) {
  TypeParam table;
  // The table starts without room, so the very first add allocates, and further growth comes when
  // 10, 20 and 40 entries are full. Numbers are stored directly, so no other allocation can be
  // refused.
  EXPECT_EQ(growingAdds(41, [&](int i) { return table.addEntry(i); }),
            (std::vector<int>{0, 10, 20, 40}));
  EXPECT_EQ(table.numberOfEntries(), 41);
  EXPECT_EQ(table.getEntry(40, 1), 40);
  EXPECT_EQ(table.check(), 0);
  const std::string site = NumberTableTexts<TypeParam>::site;
  // The fixture is a template, so its members are found only through this.
  EXPECT_EQ(this->takeMessages(), site + "|" + site + "|" + site + "|" + site);
}

TYPED_TEST(NumberTableTest, InsertUpdateAndBadIndexes) {
  TypeParam table;
  ASSERT_EQ(table.addEntry(1), 0);
  // The value comes first and the index second. The list goes from 1 to 1,3, then 0,1,3 and
  // finally 0,1,2,3, which covers appending, prepending and inserting in the middle.
  ASSERT_EQ(table.addEntry(3, 1), 0);
  ASSERT_EQ(table.addEntry(0, 0), 0);
  ASSERT_EQ(table.addEntry(2, 2), 0);
  EXPECT_EQ(valuesOf(table), "0,1,2,3");
  EXPECT_EQ(table.addEntry(9, 5), 9);
  EXPECT_EQ(this->takeMessages(), "error: illegal add index: 5");
  // Also value before index: entry 3 becomes -1.
  ASSERT_EQ(table.updateEntry(-1, 3), 0);
  EXPECT_EQ(valuesOf(table), "0,1,2,-1");
  table.resetEntries();
  EXPECT_EQ(table.check(), 0);
  ASSERT_EQ(table.addEntry(7), 0);
  ASSERT_EQ(table.addEntry(8), 0);
  // Index 3 held a value before the reset, but only two entries are in use now. The limit is the
  // number of entries and not the room once filled.
  EXPECT_EQ(table.updateEntry(5, 3), 9);
  EXPECT_EQ(this->takeMessages(), NumberTableTexts<TypeParam>::update);
  // A bad index gives -1, which cannot be told from a stored -1.
  EXPECT_EQ(table.getEntry(-1, 5), -1);
  EXPECT_EQ(this->takeMessages(), NumberTableTexts<TypeParam>::get);
  // Neither refused call changed the entries.
  EXPECT_EQ(valuesOf(table), "7,8");
}

TEST(NumTable, HoldsSixtyFourBitValues) {
  NumTable table;
  // This value needs 37 bits, so a cut to 32 would lose its upper digits. INT64_MIN adds the
  // lowest value of the range.
  ASSERT_EQ(table.addEntry(INT64_C(0x123456789A)), 0);
  ASSERT_EQ(table.addEntry(INT64_MIN), 0);
  EXPECT_EQ(table.getEntry(0, 1), INT64_C(0x123456789A));
  EXPECT_EQ(table.getEntry(1, 1), INT64_MIN);
}

}  // namespace
