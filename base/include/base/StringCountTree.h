// base/StringCountTree.h - a counter of distinct strings in a red-black tree, with an optional
// index of its entries in key order.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry of the tree.
struct StringCountNode {
  static constexpr int kInlineKey = 17;  // keys up to this length live in the node
  char* key = nullptr;                   // the key: inlineKey or a heap copy
  char inlineKey[kInlineKey + 1] = {};   // short keys
  uint32_t prefix = 0;                   // first four characters, the first in the top byte
  int32_t count = 0;                     // times the key was added
  bool red = false;                      // colour
  StringCountNode* left = nullptr;       // children; missing ones are the nil sentinel
  StringCountNode* right = nullptr;
  StringCountNode* parent = nullptr;
};

// Called by StringCountTree::walk for every entry in key order.
using StringCountVisitor = void (*)(const char* key, int32_t count, void* context,
                                    StringCountNode* node);

// Ends the process with "memory overflow: malloc failed in SafeMalloc." and "  Exiting Program."
// on standard output (exit code -1) when no memory is left.
void* SafeMalloc(size_t size);

class StringCountTree {
public:
  StringCountTree();
  ~StringCountTree();
  StringCountTree(const StringCountTree&) = delete;
  StringCountTree& operator=(const StringCountTree&) = delete;

  // 1: keys compare byte by byte as unsigned characters; 0: ASCII letters without case. Set it
  // while the tree is empty.
  void setCaseSensitive(bool flag) { caseSensitive_ = flag; }
  // An empty case-sensitive tree again, no index.
  void reset();
  // 0 when the key was new (it starts with count); 1 when present (its count goes up by one).
  // Changing the tree drops a built index.
  int add(const char* key, int32_t count);
  int32_t countOf(const char* key) const;  // 0 when absent
  bool contains(const char* key) const;
  int remove(const char* key);             // 0; 1 when absent
  void walk(StringCountVisitor visitor, void* context) const;
  // Counts the entries and indexes them in key order: 0.
  int buildIndex();
  // The count of entry index (key through key when given). Without an index "ERROR: internal
  // #77290735", outside 0..entries-1 "ERROR: internal #77290736" on standard error, and 0.
  int32_t entryAt(int32_t index, const char** key) const;
  int32_t indexedEntries() const { return indexEntries_; }  // -1 without an index
  // 0 when the red-black rules hold (root and nil black, no red node with a red child, the same
  // black height on every path, keys in order); else the number of the broken rule.
  int check() const;

private:
  void createTree(bool caseSensitive);
  void freeTree();
  void freeNodes(StringCountNode* node);
  int compareKeys(const char* a, const char* b) const;
  uint32_t prefixOf(const char* key) const;
  StringCountNode* findNode(const char* key) const;
  void leftRotate(StringCountNode* x);
  void rightRotate(StringCountNode* x);
  StringCountNode* successor(StringCountNode* x) const;
  void transplant(StringCountNode* u, StringCountNode* v);
  void deleteFixUp(StringCountNode* x);
  void dropIndex();
  int checkBelow(const StringCountNode* node, int* blackHeight) const;

  bool caseSensitive_ = true;          // the tree's case flag
  StringCountNode nil_;                // the shared leaf; always black
  StringCountNode root_;               // sentinel: its left link is the real root
  int32_t indexEntries_ = -1;          // indexed entries; -1 while no index is built
  int32_t indexFill_ = 0;              // fill position while building the index
  StringCountNode** index_ = nullptr;  // entries in key order
};
