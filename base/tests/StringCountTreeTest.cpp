// base/tests/StringCountTreeTest.cpp - the string count tree against std::map, its cases, keys
// in and out of the node, the key-order index and its errors; the processor record.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/CpuInfo.h"
#include "base/StringCountTree.h"

namespace {

// Words of a made-up text: a skewed mix of short and long words, some with bytes above 127.
std::vector<std::string> makeWords(size_t count, uint32_t seed) {
  // The literal for the word with \xfc is split because b and e are hex digits and would be read
  // into the escape. The mixed-case stem has 18 characters, so with its numeric tail it is too
  // long for the place inside a node, which the shorter stems are not.
  static const char* stems[] = {"the", "Tree", "red", "black", "a", "node", "rotation",
                                "\xe9t\xe9", "\xfc" "ber", "zz", "AbCdEfGhIjKlMnOpQr", "x"};
  std::vector<std::string> words;
  words.reserve(count);
  uint32_t state = seed;
  for (size_t i = 0; i < count; ++i) {
    // The unsigned product wraps at 32 bits, which is well defined, so a seed gives the same words
    // on each run and a failure can be repeated.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the choice is made from
    // higher ones. The 12 must match the number of stems.
    std::string word = stems[(state >> 8) % 12];
    // A numeric tail makes many distinct words, each seen many times.
    word += std::to_string((state >> 12) % ((state >> 28) + 1) * 2500 + (state >> 20) % 7);
    words.push_back(word);
  }
  return words;
}

// Folds only A to Z. Bytes above 127 fail the range test whether char is signed or not, and so
// stay as they are.
std::string foldAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

TEST(StringCountTree, CountsLikeAMapAndIndexesInKeyOrder) {
  for (bool caseSensitive : {true, false}) {
    SCOPED_TRACE(caseSensitive ? "with case" : "without case");
    std::vector<std::string> words = makeWords(1000000, caseSensitive ? 7 : 11);
    std::map<std::string, int32_t> expected;
    StringCountTree tree;
    tree.setCaseSensitive(caseSensitive);
    for (const std::string& word : words) {
      std::string key = caseSensitive ? word : foldAscii(word);
      // A key that is new to the map gets the count 0 here, which is how the next line knows
      // whether add must answer 0 for a new key or 1 for a known one.
      int32_t& count = expected[key];
      ASSERT_EQ(tree.add(word.c_str(), 1), count == 0 ? 0 : 1);
      ++count;
    }
    ASSERT_EQ(tree.check(), 0);
    // The index is built after the last add, since a change to the tree drops it.
    ASSERT_EQ(tree.buildIndex(), 0);
    ASSERT_EQ(tree.indexedEntries(), static_cast<int32_t>(expected.size()));
    int32_t i = 0;
    // std::map orders strings by unsigned bytes, so the tree must put keys that start with a byte
    // above 127 behind the ASCII ones. Without case the order is that of the folded keys.
    for (const auto& [key, count] : expected) {
      const char* indexed = nullptr;
      ASSERT_EQ(tree.entryAt(i, &indexed), count) << key;
      // Without case the tree may return a key in any spelling that was added, so it is folded
      // before the comparison.
      EXPECT_EQ(caseSensitive ? std::string(indexed) : foldAscii(indexed), key);
      EXPECT_EQ(tree.countOf(key.c_str()), count);
      ++i;
    }
    // Removing every other distinct key keeps the rest and the rules.
    bool drop = true;
    for (const auto& entry : expected) {
      if (drop) {
        ASSERT_EQ(tree.remove(entry.first.c_str()), 0);
      }
      drop = !drop;
    }
    ASSERT_EQ(tree.check(), 0);
    // Starting from true again repeats the alternation of the removal loop, so drop is true for
    // exactly the keys that were removed.
    drop = true;
    for (const auto& [key, count] : expected) {
      EXPECT_EQ(tree.contains(key.c_str()), !drop) << key;
      EXPECT_EQ(tree.countOf(key.c_str()), drop ? 0 : count);
      drop = !drop;
    }
  }
}

TEST(StringCountTree, AddFindAndRemove) {
  StringCountTree tree;
  EXPECT_EQ(tree.add("word", 1), 0);
  EXPECT_EQ(tree.add("word", 1), 1);
  // The number passed to add matters only for a new key. A known key goes up by one, so three adds
  // with 1, 1 and 5 give 3.
  EXPECT_EQ(tree.add("word", 5), 1);
  EXPECT_EQ(tree.countOf("word"), 3);
  EXPECT_EQ(tree.add("Word", 4), 0);  // another key with case
  EXPECT_EQ(tree.countOf("Word"), 4);
  EXPECT_EQ(tree.add("", 2), 0);
  EXPECT_EQ(tree.countOf(""), 2);
  EXPECT_EQ(tree.remove("none"), 1);
  EXPECT_EQ(tree.remove("word"), 0);
  EXPECT_FALSE(tree.contains("word"));
  EXPECT_EQ(tree.countOf("word"), 0);
  EXPECT_EQ(tree.check(), 0);
  ASSERT_EQ(tree.buildIndex(), 0);
  // "Word" and the empty key are left after "word" was removed.
  EXPECT_EQ(tree.indexedEntries(), 2);

  tree.reset();
  // -1 means that there is no index, which differs from an index with 0 entries.
  EXPECT_EQ(tree.indexedEntries(), -1);
  EXPECT_FALSE(tree.contains("Word"));
  // reset gives a case-sensitive tree again.
  tree.add("ab", 1);
  EXPECT_FALSE(tree.contains("AB"));

  StringCountTree folded;
  folded.setCaseSensitive(false);
  EXPECT_EQ(folded.add("MiXed", 1), 0);
  EXPECT_EQ(folded.add("mixed", 1), 1);
  EXPECT_EQ(folded.countOf("MIXED"), 2);
}

TEST(StringCountTree, ShortKeysLiveInTheNode) {
  struct Case {
    std::string key;
    bool inNode;
  } cases[] = {{"", true}, {std::string(17, 'k'), true}, {std::string(18, 'k'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.size());
    StringCountTree tree;
    tree.add(c.key.c_str(), 1);
    bool inNode = false;
    // The pointers are compared, not the texts: they are equal only when the key lies in the node
    // itself. The answer leaves the lambda through the context pointer.
    tree.walk([](const char* key, int32_t, void* context, StringCountNode* node) {
                *static_cast<bool*>(context) = key == node->inlineKey;
              },
              &inNode);
    EXPECT_EQ(inNode, c.inNode);
    EXPECT_TRUE(tree.contains(c.key.c_str()));
  }
}

// The first character goes into the highest byte and missing ones count as zero, so "ab" gives
// 0x61620000. Comparing two prefixes as numbers therefore orders them like their bytes. Without
// case the characters are folded before they are packed.
TEST(StringCountTree, PrefixHoldsTheFirstFourCharacters) {
  struct Case {
    const char* key;
    bool caseSensitive;
    uint32_t prefix;
  } cases[] = {{"abcdef", true, 0x61626364u}, {"ab", true, 0x61620000u},
               {"ABCD", false, 0x61626364u}, {"\xe9t", true, 0xe9740000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    StringCountTree tree;
    tree.setCaseSensitive(c.caseSensitive);
    tree.add(c.key, 1);
    uint32_t prefix = 0;
    tree.walk([](const char*, int32_t, void* context, StringCountNode* node) {
                *static_cast<uint32_t*>(context) = node->prefix;
              },
              &prefix);
    EXPECT_EQ(prefix, c.prefix);
  }
}

TEST(StringCountTree, IndexErrors) {
  StringCountTree tree;
  tree.add("one", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tree.entryAt(0, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: internal #77290735\n");
  ASSERT_EQ(tree.buildIndex(), 0);
  const char* key = nullptr;
  EXPECT_EQ(tree.entryAt(0, &key), 1);
  EXPECT_STREQ(key, "one");
  // With one entry only index 0 is valid, so these are the nearest bad values on both sides.
  for (int32_t bad : {-1, 1}) {
    // Fetching the captured text ends the capture, so each round starts its own and sees just its
    // own message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree.entryAt(bad, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: internal #77290736\n");
  }
  // A change drops the index, whose entries could no longer be trusted.
  tree.add("two", 1);
  EXPECT_EQ(tree.indexedEntries(), -1);
}

TEST(CpuInfo, FillsTheRecord) {
  // One byte more than the record, to show a write beyond its end.
  uint8_t record[kCpuInfoSize + 1];
  std::memset(record, 0xAB, sizeof record);
  EXPECT_EQ(getCpuInfo(record, kCpuInfoSize - 1), 9);
  for (uint8_t byte : record) EXPECT_EQ(byte, 0xAB);

  // The refused call left the pattern in place, so the zeros expected below must be written by
  // this call.
  ASSERT_EQ(getCpuInfo(record, kCpuInfoSize), 0);
  for (int i = 0; i < 12; ++i) EXPECT_GE(record[i], 0x20) << i;  // e.g. "GenuineIntel"
  for (int i : {12, 13, 17, 18, 19}) EXPECT_EQ(record[i], 0) << i;
  for (int i = 68; i < kCpuInfoSize; ++i) EXPECT_EQ(record[i], 0) << i;
  EXPECT_EQ(record[kCpuInfoSize], 0xAB);  // nothing beyond the record
  for (int i : {14, 15, 16}) EXPECT_LT(record[i], 16) << i;
  EXPECT_NE(record[16], 0);  // every processor has a family
}

}  // namespace
