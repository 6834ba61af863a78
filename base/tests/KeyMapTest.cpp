// base/tests/KeyMapTest.cpp - KeyMap, StringMap, LinkedList and version records: order,
// comparison, numeric keys, growth and allocation failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EngineMessageTest.h"
#include "base/KeyMap.h"
#include "base/LinkedList.h"
#include "base/StringMap.h"
#include "base/VersionRecord.h"

namespace {

// The keys in iteration order joined by ",", numeric keys shown as "#" and their hex digits.
std::string keysOf(const KeyMap& map) {
  // Builds one text that a single EXPECT_EQ can compare with the expected order. iget returns the
  // value, which is dropped here, and hands the key out through its second argument.
  std::string text;
  for (int i = 0; i < map.size(); ++i) {
    const char* key = nullptr;
    map.iget(i, &key);
    if (i) text += ",";
    // A numeric key begins with the byte 1, so that byte is swapped for "#" and the digits from
    // key + 1 are kept: the key for 255 reads "#00000000000000FF". A text key is added unchanged.
    text += key[0] == 1 ? "#" + std::string(key + 1) : key;
  }
  return text;
}

// "key=text" pairs in iteration order joined by ",", "<null>" for a none text.
std::string pairsOf(const StringMap& map) {
  std::string text;
  for (int i = 0; i < map.size(); ++i) {
    const char* key = nullptr;
    const char* value = map.igetStr(i, &key);
    if (i) text += ",";
    // A null pointer must not be added to a std::string, so it gets a text of its own. This also
    // keeps a none text apart from an empty one, which shows as "a=".
    text += std::string(key) + "=" + (value ? value : "<null>");
  }
  return text;
}

// The map hands back the pointer it was given, so three different addresses are enough to tell
// which put a result came from. The numbers themselves are not read.
int a = 1, b = 2, c = 3;  // values whose addresses are stored

using KeyMapTest = EngineMessageTest;

// A miss still writes the index, so it starts at 99 to make the write visible. Removing an absent
// key answers 1, which is not the 9 of a failure, and check() answers 0 for a map in order.
TEST_F(KeyMapTest, FreshMapMissesAtIndexZero) {
  KeyMap map;
  int index = 99;
  EXPECT_EQ(map.get("any", &index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(map.isset("any"));
  EXPECT_EQ(map.remove("any"), 1);
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.check(), 0);
}

// Every case fills a fresh map, because the comparison has to be chosen while the map is still
// empty; ComparisonStaysWhileFilled shows the refusal otherwise.
TEST_F(KeyMapTest, OrderAndComparison) {
  struct Case {
    const char* name;
    bool caseSensitive;
    bool reversed;
    std::vector<const char*> keys;
    const char* order;
  };
  // Bytes compare as unsigned: "z" is 0x7A, "~" is 0x7E and 0xE4 comes last, while a signed
  // comparison would put 0xE4 first. In the case without case, "a" meets the stored "A" and
  // replaces its value, so four puts leave three entries.
  const Case cases[] = {
      {"ascending", true, false, {"b", "a", "c"}, "a,b,c"},
      {"reversed", true, true, {"b", "a", "c"}, "c,b,a"},
      {"bytes: upper case first", true, false, {"a", "B", "b", "A"}, "A,B,a,b"},
      {"bytes: above 127 after ASCII", true, false, {"\xE4x", "zz", "~"}, "zz,~,\xE4x"},
      {"without case", false, false, {"b", "A", "a", "C"}, "A,b,C"},
      {"without case, reversed", false, true, {"b", "A", "c"}, "c,b,A"},
      {"prefix before longer key", true, false, {"ab", "a", "abc"}, "a,ab,abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyMap map;
    map.setCaseSensitive(c.caseSensitive);
    map.setReversed(c.reversed);
    for (const char* key : c.keys) {
      ASSERT_EQ(map.put(key, &a), 0);
      // Checked after every put, so a broken order is reported at the key that caused it and not
      // at the end.
      EXPECT_EQ(map.check(), 0);
    }
    EXPECT_EQ(keysOf(map), c.order);
    // Lookup must follow the same comparison as insertion. Without case, both "A" and "a" have to
    // be found through the one entry.
    for (const char* key : c.keys) EXPECT_TRUE(map.isset(key)) << key;
  }
  EXPECT_EQ(takeMessages(), "");
}

// The second put finds the entry under another spelling, so it changes the value from &a to &b and
// leaves the stored key text as it was.
TEST_F(KeyMapTest, KeyWithoutCaseKeepsFirstSpelling) {
  KeyMap map;
  map.setCaseSensitive(false);
  ASSERT_EQ(map.put("Key", &a), 0);
  ASSERT_EQ(map.put("KEY", &b), 0);
  EXPECT_EQ(map.size(), 1);
  EXPECT_EQ(keysOf(map), "Key");
  EXPECT_EQ(map.get("kEy"), &b);
}

TEST_F(KeyMapTest, KeysAreCopies) {
  KeyMap map;
  char key[] = "alpha";
  ASSERT_EQ(map.put(key, &a), 0);
  // Had the map kept the caller's pointer, its key would now read "Xlpha": the first lookup below
  // would miss and the second would hit.
  key[0] = 'X';
  EXPECT_EQ(map.get("alpha"), &a);
  EXPECT_EQ(map.get(key), nullptr);
}

TEST_F(KeyMapTest, GrowsToTwentyThenKeepsTenSlotsFree) {
  // A put that grows allocates both arrays first; failing the second allocation shows it.
  KeyMap map;
  // Collects the entry counts at which a put had to grow. Each key is new and ends up stored, so i
  // is also the number of entries before the put.
  std::vector<int> growing;
  // 72 keys are just enough to pass the last expected growth, at 70 entries.
  for (int i = 0; i < 72; ++i) {
    char key[8];
    // Three padded digits keep the text order equal to the number order, and "k071" with its
    // terminator fits into the 8 bytes.
    std::snprintf(key, sizeof key, "k%03d", i);
    // A put with room to spare allocates once, for the key copy, and so gets through with the
    // second allocation set to fail. This is why a non-zero result means growth.
    tableAllocFailCountdown = 2;
    if (map.put(key, &a) != 0) {
      growing.push_back(i);
      // The failed growth must leave the earlier entries in place and in order.
      EXPECT_EQ(map.size(), i);
      EXPECT_EQ(map.check(), 0);
      tableAllocFailCountdown = 0;
      // The same key goes in again with allocation working, so the map really grows and the next
      // growth is met at the right count.
      ASSERT_EQ(map.put(key, &a), 0);
    }
    // A put that did not grow has used up one of the two counts; the rest must not fail an
    // allocation in a later step.
    tableAllocFailCountdown = 0;
    EXPECT_EQ(map.check(), 0);
  }
  // Capacities 20, 40, 80, 160: grown at 0, 10, 30 and 70 entries present.
  EXPECT_EQ(growing, (std::vector<int>{0, 10, 30, 70}));
}

TEST_F(KeyMapTest, FailedKeyCopyLeavesTheMapAlone) {
  KeyMap map;
  ASSERT_EQ(map.put("a", &a), 0);
  // The map already has room after the first put, so the first allocation of the next put is the
  // copy of its key.
  tableAllocFailCountdown = 1;
  EXPECT_EQ(map.put("b", &b), 9);
  EXPECT_EQ(takeMessages(), "error: out of memory: keymap");
  EXPECT_EQ(keysOf(map), "a");
  EXPECT_EQ(map.check(), 0);
  // Replacing needs no copy.
  tableAllocFailCountdown = 1;
  // The armed countdown would turn an allocation here into a 9, so the 0 proves that the value is
  // swapped in place.
  EXPECT_EQ(map.put("a", &b), 0);
  EXPECT_EQ(map.get("a"), &b);
}

// Runs the same puts and removals on a std::map, which also sorts strings by their bytes, so "10"
// comes before "9" in both. The fixed seed makes a failure repeatable.
TEST_F(KeyMapTest, MatchesASortedReference) {
  KeyMap map;
  std::map<std::string, int*> reference;
  uint32_t seed = 12345;
  int values[300];
  for (int i = 0; i < 300; ++i) {
    // The multiplication is meant to wrap; for an unsigned 32-bit number that is well defined.
    // Taking the result modulo 1000 gives keys from "0" to "999", so keys can repeat and replace.
    seed = seed * 1103515245u + 12345u;
    std::string key = std::to_string(seed % 1000);
    // Each round stores its own address, so a replaced value that stayed behind would differ from
    // the reference.
    ASSERT_EQ(map.put(key.c_str(), &values[i]), 0);
    reference[key] = &values[i];
    if (i % 3 == 0) {
      std::string gone = std::to_string((seed >> 8) % 1000);
      // The two report removal in opposite ways: erase returns 1 for a key that was there, where
      // remove returns 0, and 0 for an absent one, where remove returns 1.
      EXPECT_EQ(map.remove(gone.c_str()), reference.erase(gone) ? 0 : 1);
    }
    ASSERT_EQ(map.check(), 0);
  }
  ASSERT_EQ(map.size(), static_cast<int>(reference.size()));
  int i = 0;
  for (const auto& entry : reference) {
    const char* key = nullptr;
    EXPECT_EQ(map.iget(i, &key), entry.second);
    EXPECT_EQ(key, entry.first);
    int index = -1;
    EXPECT_EQ(map.get(entry.first.c_str(), &index), entry.second);
    // The index that get reports for a hit must be the position that iget uses for the same entry.
    EXPECT_EQ(index, i);
    ++i;
  }
}

// With "a", "c", "e" in slots 0 to 2, a halving search for "d" looks at slot 1, then at slot 2,
// and ends there. The search for "0" looks at slot 1, then at slot 0.
TEST_F(KeyMapTest, MissGivesTheLastProbe) {
  KeyMap map;
  for (const char* key : {"a", "c", "e"}) ASSERT_EQ(map.put(key, &a), 0);
  int index = -1;
  EXPECT_EQ(map.get("d", &index), nullptr);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(map.get("0", &index), nullptr);
  EXPECT_EQ(index, 0);
}

TEST_F(KeyMapTest, NullValuesAndRemoval) {
  KeyMap map;
  ASSERT_EQ(map.put("none", nullptr), 0);
  ASSERT_EQ(map.put("some", &a), 0);
  // A stored null and an absent key look the same through get; isset tells them apart. getOr gives
  // the fallback for both.
  EXPECT_EQ(map.get("none"), nullptr);
  EXPECT_TRUE(map.isset("none"));
  EXPECT_EQ(map.getOr("none", &c), &c);
  EXPECT_EQ(map.getOr("absent", &c), &c);
  EXPECT_EQ(map.getOr("some", &c), &a);
  EXPECT_EQ(map.remove("absent"), 1);
  EXPECT_EQ(keysOf(map), "none,some");
  EXPECT_EQ(map.remove("none"), 0);
  EXPECT_EQ(keysOf(map), "some");
  // One entry is left, so index 1 is just past the end. A bad index is a failure, 9, unlike the 1
  // for an absent key.
  EXPECT_EQ(map.removeAt(1), 9);
  EXPECT_EQ(map.removeAt(0), 0);
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.check(), 0);
  // An index out of range must also overwrite the caller's key pointer with null, so it starts out
  // as something else.
  const char* key = "stale";
  EXPECT_EQ(map.iget(0, &key), nullptr);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(map.iget(-1), nullptr);
}

// A numeric key is the byte 1 and 16 upper case hex digits, sorted as text like the others. The
// leading zeros make that the number order, -1 comes after the positive numbers as sixteen F, and
// the byte 1 puts them all before "A".
TEST_F(KeyMapTest, NumericKeys) {
  KeyMap map;
  ASSERT_EQ(map.put("A", &c), 0);
  for (int64_t number : {INT64_C(256), INT64_C(1), INT64_C(255), INT64_C(-1), INT64_C(0)}) {
    ASSERT_EQ(map.putNum(number, &a), 0);
  }
  EXPECT_EQ(keysOf(map),
            "#0000000000000000,#0000000000000001,#00000000000000FF,#0000000000000100,"
            "#FFFFFFFFFFFFFFFF,A");
  // A text key with the same bytes reaches the numeric entry. The literal is in two pieces because
  // a hex escape takes in every hex digit that follows it.
  EXPECT_TRUE(
      map.isset("\x01"
                "00000000000000FF"));
  const int64_t expected[] = {0, 1, 255, 256, -1};
  for (int i = 0; i < 5; ++i) {
    // 7 is none of the expected numbers, so a call that left it alone would be noticed.
    int64_t number = 7;
    EXPECT_EQ(map.igetNum(i, &number), &a);
    EXPECT_EQ(number, expected[i]);
  }
  ASSERT_EQ(map.putNum(255, &b), 0);
  int index = -1;
  EXPECT_EQ(map.getNum(255, &index), &b);
  // The put for 255 replaced the value in place: the entry is still third, behind 0 and 1.
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(map.issetNum(-1));
  EXPECT_EQ(map.removeNum(256), 0);
  EXPECT_EQ(map.removeNum(256), 1);
  EXPECT_FALSE(map.issetNum(256));
  EXPECT_EQ(takeMessages(), "");

  int64_t number = 7;
  // With 256 gone the entries are 0, 1, 255, -1 and "A", so index 4 is the text key. Its value
  // still comes back, but the number is set to 0 and an error is logged.
  EXPECT_EQ(map.igetNum(4, &number), &c);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(takeMessages(), "error: wrong keymap key for index 4");
  number = 7;
  // Past the end there is no key that could be wrong: the result is null and the number 0, without
  // a message.
  EXPECT_EQ(map.igetNum(5, &number), nullptr);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(KeyMapTest, ResetGivesACaseSensitiveEmptyMap) {
  KeyMap map;
  map.setCaseSensitive(false);
  map.setReversed(true);
  ASSERT_EQ(map.put("x", &a), 0);
  // reset must drop the entries and both settings. If the old ones survived, "A" would replace
  // "a", or the order would come out reversed.
  map.reset();
  EXPECT_EQ(map.size(), 0);
  ASSERT_EQ(map.put("a", &a), 0);
  ASSERT_EQ(map.put("A", &b), 0);
  ASSERT_EQ(map.put("b", &c), 0);
  EXPECT_EQ(keysOf(map), "A,a,b");
  map.init();
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.check(), 0);
}

// The entries are sorted by the comparison in force when they went in, so a search by another one
// could miss keys that are there. Both setters therefore refuse a change on a filled map and log
// an error.
TEST_F(KeyMapTest, ComparisonStaysWhileFilled) {
  KeyMap map;
  ASSERT_EQ(map.put("b", &a), 0);
  ASSERT_EQ(map.put("a", &a), 0);
  map.setReversed(true);
  map.setCaseSensitive(false);
  EXPECT_EQ(takeMessages(), "error: int. 187281702|error: int. 187281701");
  EXPECT_EQ(map.check(), 0);
  EXPECT_EQ(map.get("a"), &a);
  // Had the change to ignoring case been taken, "B" would now find "b".
  EXPECT_EQ(map.get("B"), nullptr);
  // Setting the same comparison again is fine.
  map.setReversed(false);
  map.setCaseSensitive(true);
  EXPECT_EQ(takeMessages(), "");
}

using StringMapTest = EngineMessageTest;

TEST_F(StringMapTest, OwnsCopiesOfTexts) {
  StringMap map;
  char text[] = "one";
  ASSERT_EQ(map.putStr("k1", text), 0);
  // Changes the caller's buffer after the put; the map must still show "one".
  text[0] = 'X';
  // A null text is accepted and makes an entry: isset finds it, while getOr goes to the fallback.
  ASSERT_EQ(map.putStr("k2", nullptr), 0);
  ASSERT_EQ(map.putStr("k0", "zero"), 0);
  EXPECT_EQ(pairsOf(map), "k0=zero,k1=one,k2=<null>");
  EXPECT_TRUE(map.isset("k2"));
  EXPECT_EQ(map.getOr("k2", "fallback"), std::string("fallback"));
  ASSERT_EQ(map.putStr("k1", "uno"), 0);
  EXPECT_STREQ(map.get("k1"), "uno");
  EXPECT_EQ(map.removeStr("k1"), 0);
  EXPECT_EQ(map.removeStr("k1"), 1);
  EXPECT_EQ(map.removeStr("k2"), 0);
  EXPECT_EQ(pairsOf(map), "k0=zero");
  EXPECT_EQ(map.check(), 0);
  map.reset();
  EXPECT_EQ(map.size(), 0);
}

// Unlike KeyMap, the number becomes 16 hex digits without a leading byte 1, so a plain text lookup
// finds the same entry. 16 is 0x10 and therefore sorts before 255, which is 0xFF.
TEST_F(StringMapTest, NumericKeysAreHexDigitsAlone) {
  StringMap map;
  ASSERT_EQ(map.putStrNum(255, "ff"), 0);
  ASSERT_EQ(map.putStrNum(16, "ten"), 0);
  EXPECT_EQ(pairsOf(map), "0000000000000010=ten,00000000000000FF=ff");
  EXPECT_STREQ(map.getStrNum(255), "ff");
  EXPECT_STREQ(map.get("00000000000000FF"), "ff");
  EXPECT_EQ(map.getStrNum(17), nullptr);
  int64_t number = 0;
  EXPECT_STREQ(map.igetStrNum(1, &number), "ff");
  EXPECT_EQ(number, 255);
  number = 7;
  EXPECT_EQ(map.igetStrNum(2, &number), nullptr);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(map.removeStrNum(16), 0);
  EXPECT_EQ(map.removeStrNum(16), 1);
  EXPECT_EQ(pairsOf(map), "00000000000000FF=ff");
}

TEST_F(StringMapTest, FailedCopyKeepsTheOldText) {
  StringMap map;
  ASSERT_EQ(map.putStr("k", "old"), 0);
  // putStr copies the text first, so the first allocation to fail is that copy. The old text must
  // still be there afterwards, so it cannot be released before the new copy exists.
  tableAllocFailCountdown = 1;
  EXPECT_EQ(map.putStr("k", "new"), 9);
  // Now the text copy succeeds and the copy of the new key "other" fails inside the key map. The
  // two messages at the end show which step failed in each put.
  tableAllocFailCountdown = 2;
  EXPECT_EQ(map.putStr("other", "new"), 9);
  tableAllocFailCountdown = 0;
  EXPECT_EQ(pairsOf(map), "k=old");
  EXPECT_EQ(map.check(), 0);
  EXPECT_EQ(takeMessages(), "error: out of memory: stringmap|error: out of memory: keymap");
}

TEST_F(StringMapTest, CaseInsensitiveReplaceKeepsSpelling) {
  StringMap map;
  map.setCaseSensitive(false);
  ASSERT_EQ(map.putStr("Name", "1"), 0);
  ASSERT_EQ(map.putStr("NAME", "2"), 0);
  EXPECT_EQ(pairsOf(map), "Name=2");
}

// Items of the nodes from first to last, and from last to first behind a "/".
std::string itemsOf(const LinkedList& list) {
  std::string text;
  // Walks forwards here and backwards below, so a link that is right in one direction only still
  // shows up, as in "abd/da".
  for (const ListNode* node = list.first(); node; node = node->next)
    text += *static_cast<const char*>(node->item);
  text += "/";
  for (const ListNode* node = list.last(); node; node = node->previous)
    text += *static_cast<const char*>(node->item);
  return text;
}

TEST(LinkedList, LinksNodes) {
  const char letters[] = "abcde";
  ListNode nodes[5];
  // item is a pointer to changeable data, hence the cast; the letters are only read through it.
  for (int i = 0; i < 5; ++i) nodes[i].item = const_cast<char*>(&letters[i]);
  ListNode& na = nodes[0];
  ListNode& nb = nodes[1];
  ListNode& nc = nodes[2];
  ListNode& nd = nodes[3];
  ListNode& ne = nodes[4];

  LinkedList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.check(), 0);
  struct Step {
    const char* name;
    void (*apply)(LinkedList&, ListNode*);
    ListNode* node;
    const char* items;
  };
  // The steps share one list and run in this order, each starting from what the step before it
  // left. Removing the first node a second time, when it is in no list, must change nothing.
  const Step steps[] = {
      {"append to empty", [](LinkedList& l, ListNode* n) { l.append(n); }, &nb, "b/b"},
      {"append", [](LinkedList& l, ListNode* n) { l.append(n); }, &nd, "bd/db"},
      {"prepend", [](LinkedList& l, ListNode* n) { l.prepend(n); }, &na, "abd/dba"},
      {"remove middle", [](LinkedList& l, ListNode* n) { l.remove(n); }, &nb, "ad/da"},
      {"remove first", [](LinkedList& l, ListNode* n) { l.remove(n); }, &na, "d/d"},
      {"remove a node of no list", [](LinkedList& l, ListNode* n) { l.remove(n); }, &na, "d/d"},
      {"remove last", [](LinkedList& l, ListNode* n) { l.remove(n); }, &nd, "/"},
      {"prepend to empty", [](LinkedList& l, ListNode* n) { l.prepend(n); }, &nc, "c/c"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.apply(list, s.node);
    EXPECT_EQ(itemsOf(list), s.items);
    EXPECT_EQ(list.check(), 0);
  }
  // This node was taken out of the middle. Its links must be null again, or it would still point
  // at its old neighbours.
  EXPECT_EQ(nb.next, nullptr);
  EXPECT_EQ(nb.previous, nullptr);

  // The node stands behind the last one here, so last() has to move to it. The next insertion
  // falls between two nodes and leaves last() alone.
  list.insertAfter(&nc, &ne);
  EXPECT_EQ(itemsOf(list), "ce/ec");
  EXPECT_EQ(list.last(), &ne);
  list.insertAfter(&nc, &nd);
  EXPECT_EQ(itemsOf(list), "cde/edc");
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.check(), 0);

  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(nc.next, &nd);  // clearing leaves the nodes alone
}

TEST(LinkedList, CheckFindsBrokenLinks) {
  // The nodes are declared before the list and so outlive it.
  ListNode x, y;
  LinkedList list;
  list.append(&x);
  list.append(&y);
  ASSERT_EQ(list.check(), 0);
  // The walk forwards is still complete; only the link back from y is broken, and check() has to
  // notice that too.
  y.previous = nullptr;
  EXPECT_NE(list.check(), 0);
  y.previous = &x;
  list.clear();
}

TEST(ListNode, StartsUnlinked) {
  ListNode node;
  EXPECT_EQ(node.next, nullptr);
  EXPECT_EQ(node.previous, nullptr);
  EXPECT_EQ(node.item, nullptr);
}

using VersionRecordTest = EngineMessageTest;

TEST_F(VersionRecordTest, ReadsPairs) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    const char* pairs;
  };
  // Ahead of this value stand 15 characters, so the comma that closes it comes at position 315,
  // behind the 290 that are read.
  const std::string longValue(300, 'x');
  // A pair is stored once its value is closed by "," or "$"; an open value or a key without "=" is
  // dropped and the status stays 0. Only "=" ends a key, so "b,c=3" gives the key "b,c".
  const Case cases[] = {
      {"pairs closed by $", "$version:a=1,b=2$", 0, "a=1,b=2"},
      {"without the prefix", "version:a=1,b=2$", 9, ""},
      {"prefix in another case", "$Version:a=1,", 9, ""},
      {"last value runs to the end", "$version:a=1,b=2", 0, "a=1"},
      {"a comma does not end a key", "$version:a=1,b,c=3,", 0, "a=1,b,c=3"},
      {"key without =", "$version:a=1,b$", 0, "a=1"},
      {"empty value", "$version:a=,b=2,", 0, "a=,b=2"},
      {"pairs after $", "$version:a=1$c=3,", 0, "a=1,c=3"},
      {"only the first 290 characters", "$version:a=1,b=" + longValue + ",", 0, "a=1"},
      {"same key twice", "$version:a=1,a=2,", 0, "a=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringMap map;
    EXPECT_EQ(parseVersionRecord(c.text.c_str(), static_cast<int>(c.text.size()), map), c.status);
    EXPECT_EQ(pairsOf(map), c.pairs);
  }
  StringMap map;
  // "$version:" has 9 characters and "a=1," has 4, so a length of 13 stops right behind the first
  // pair, though the text goes on.
  EXPECT_EQ(parseVersionRecord("$version:a=1,b=2,", 13, map), 0);
  EXPECT_EQ(pairsOf(map), "a=1");
  EXPECT_EQ(parseVersionRecord(nullptr, 5, map), 9);
  // A record that does not parse is answered by the status alone, without a log line.
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(VersionRecordTest, FailedStoreIsAFailure) {
  StringMap map;
  // The first allocation for the pair is the copy of its value, which is why the message names
  // stringmap. The parser has to pass the failed put on as 9.
  tableAllocFailCountdown = 1;
  EXPECT_EQ(parseVersionRecord("$version:a=1,", 13, map), 9);
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(takeMessages(), "error: out of memory: stringmap");
}

}  // namespace
