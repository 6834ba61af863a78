// vfs/tests/CoiTableTest.cpp - growth, sorted insertion, reset and bad indexes of CoiTable.
#include <gtest/gtest.h>

#include <string>

#include "VfsTestSupport.h"
#include "vfs/Coi.h"
#include "vfs/CoiTable.h"

namespace {
// The tests fill a CoiTable with small Coi objects and check its order, capacity and messages. The
// table stores copies, so the objects passed in can live on the test's stack. Most order checks go
// through namesOf, which flattens the table into one text.
class CoiTableTest : public VfsTest {};

std::string namesOf(const CoiTable& table) {
  std::string all;
  for (int i = 0; i < table.numberOfEntries(); ++i) {
    Coi* entry = table.getEntry(i, 1);
    // The info text is put right behind the name, so two entries named "b" can be told apart as b1
    // and b2.
    all += (i ? "," : "") + std::string(entry->name()) + (entry->infoText()[0] ? entry->infoText() : "");
  }
  return all;
}

TEST_F(CoiTableTest, GrowsToTenThenDoubles) {
  CoiTable table;
  EXPECT_EQ(table.capacity(), 0);
  Coi coi("x");
  ASSERT_EQ(table.addEntry(coi), 0);
  EXPECT_EQ(table.capacity(), 10);
  // The same object may be added repeatedly; the table does not look for duplicates here. The
  // tenth entry still fits, and the eleventh raises the capacity to 20.
  for (int i = 1; i < 10; ++i) table.addEntry(coi);
  EXPECT_EQ(table.capacity(), 10);
  table.addEntry(coi);
  EXPECT_EQ(table.capacity(), 20);
  EXPECT_EQ(table.numberOfEntries(), 11);
  EXPECT_NE(table.getEntry(0, 1), &coi);  // a copy, never the caller's object
}

TEST_F(CoiTableTest, SortedInsertKeepsTheOrderOfEqualKeys) {
  struct Case {
    char order;
    const char* names;
  } cases[] = {
      {'N', "a,b1,b2"},
      {'n', "b1,b2,a"},
  };
  // Descending order is not the ascending one read backwards, which would give b2,b1,a: equal keys
  // stay in the order of insertion both ways.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    CoiTable table;
    Coi b1("b"), a("a"), b2("b");
    b1.setInfoText("1");
    b2.setInfoText("2");
    for (Coi* coi : {&b1, &a, &b2}) ASSERT_EQ(table.addSorted(*coi, c.order, true), 0);
    EXPECT_EQ(namesOf(table), c.names);
  }
  CoiTable table;
  Coi big("big"), none("none"), small("small");
  big.setSize(100);
  small.setSize(1);
  // The size -1 is sorted as a plain number, so -1, 1, 100 puts the unknown size first.
  none.setSize(-1);  // a size that could not be fetched
  for (Coi* coi : {&big, &none, &small}) table.addSorted(*coi, 'S', true);
  EXPECT_EQ(namesOf(table), "none,small,big");
  EXPECT_EQ(table.addSorted(big, 'x', true), 9);
  EXPECT_EQ(takeMessages(), "error: internal #141272256");
}

TEST_F(CoiTableTest, NamesCompareWithCaseOnlyWhenAsked) {
  CoiTable table;
  Coi upper("B"), lower("a");
  // With the last argument false, case is ignored: "a" goes before "B", while by byte values 'B'
  // (0x42) would precede 'a' (0x61).
  table.addSorted(upper, 'N', false);
  table.addSorted(lower, 'N', false);
  EXPECT_EQ(namesOf(table), "a,B");
  // hasName does respect case, whatever way the entries were sorted.
  EXPECT_EQ(table.hasName("B"), 1);
  EXPECT_EQ(table.hasName("b"), 0);
}

TEST_F(CoiTableTest, ResetLeavesReferencedEntriesToTheirHolders) {
  CoiTable table;
  Coi coi("held");
  table.addEntry(coi);
  Coi* stored = table.getEntry(0, 1);
  // This extra reference makes the test a holder, so reset has to spare the object while still
  // emptying the table.
  stored->incRef();
  table.reset();
  EXPECT_EQ(table.numberOfEntries(), 0);
  EXPECT_EQ(takeMessages(), "error: cannot cleanup used file object: 1 held");
  // The reference goes first, because a Coi refuses destruction while it is still referenced.
  stored->decRef();
  delete stored;
}

TEST_F(CoiTableTest, BadIndexesReportAndYieldNone) {
  CoiTable table;
  Coi coi("x");
  table.addEntry(coi);
  // The second argument is only echoed as "tline" in the message, to show which caller passed the
  // bad index. With one entry, 0 is the sole valid index.
  EXPECT_EQ(table.getEntry(-1, 77), nullptr);
  EXPECT_EQ(table.getEntry(1, 78), nullptr);
  EXPECT_EQ(takeMessages(), "error: illegal CoiTable index: -1 tline 77|error: illegal CoiTable index: 1 tline 78");
  EXPECT_EQ(table.setEntry(3, &coi), 9);
  EXPECT_EQ(table.removeEntry(3), 9);
  // Removing entry 0 succeeds, so the refused calls before it left the table as it was.
  EXPECT_EQ(table.removeEntry(0), 0);
  EXPECT_EQ(table.numberOfEntries(), 0);
}
}  // namespace
