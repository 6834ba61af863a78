// base/StringCountTree.cpp - the red-black tree of string counts.
#include "base/StringCountTree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CaseMap.h"

namespace {

void treeAssert(bool holds, const char* text) {
  if (holds) return;
  std::fprintf(stderr, "Assertion Failed: %s\n", text);
  std::exit(-1);
}

}  // namespace

// Does not return null: a failed allocation ends the process. A size of 0 is raised to 1 because
// malloc(0) may return null, which would look like a failure here.
void* SafeMalloc(size_t size) {
  void* memory = std::malloc(size ? size : 1);
  if (!memory) {
    std::printf("memory overflow: malloc failed in SafeMalloc.\n");
    std::printf("  Exiting Program.\n");
    std::fflush(stdout);
    std::exit(-1);
  }
  return memory;
}

StringCountTree::StringCountTree() { createTree(true); }

StringCountTree::~StringCountTree() {
  freeTree();
  dropIndex();
}

// Links the two sentinels. nil_ stands for a missing child and must stay black; the real root
// hangs at root_.left, so it has a parent like other nodes and rotations need no special case at
// the top. Existing nodes are not freed, so call freeTree first.
void StringCountTree::createTree(bool caseSensitive) {
  caseSensitive_ = caseSensitive;
  nil_ = StringCountNode();
  nil_.left = nil_.right = nil_.parent = &nil_;
  nil_.red = false;
  root_ = StringCountNode();
  root_.left = root_.right = root_.parent = &nil_;
  root_.red = false;
}

void StringCountTree::freeNodes(StringCountNode* node) {
  if (node == &nil_) return;
  freeNodes(node->left);
  freeNodes(node->right);
  // A short key lives in the node itself and goes with it; a longer one has its own memory.
  if (node->key != node->inlineKey) std::free(node->key);
  delete node;
}

void StringCountTree::freeTree() {
  freeNodes(root_.left);
  root_.left = &nil_;
}

// -1 entries means that no index is built, as distinct from the 0 entries of an index over an
// empty tree.
void StringCountTree::dropIndex() {
  std::free(index_);
  index_ = nullptr;
  indexEntries_ = -1;
  indexFill_ = 0;
}

// The index points at nodes, so it goes together with them. Afterwards the tree is case sensitive,
// whatever it was before.
void StringCountTree::reset() {
  freeTree();
  dropIndex();
  createTree(true);
}

// Orders by unsigned bytes. The terminator is the smallest value, so "ab" comes before "abc".
int StringCountTree::compareKeys(const char* a, const char* b) const {
  for (;; ++a, ++b) {
    int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (!caseSensitive_) x = asciiLower(x), y = asciiLower(y);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Formed from unsigned characters (folded like compareKeys), so that the prefix order is the
// order of the full comparison and every key stays findable by it, bytes above 127 included.
uint32_t StringCountTree::prefixOf(const char* key) const {
  uint32_t prefix = 0;
  bool ended = false;
  // Packs the first four characters with the first one highest: "Abc" gives 0x41626300, or
  // 0x61626300 when case is ignored. Behind the terminator zeros are filled in and the key is not
  // read further.
  for (int i = 0; i < 4; ++i) {
    int c = ended ? 0 : static_cast<unsigned char>(key[i]);
    if (c == 0) ended = true;
    if (!caseSensitive_) c = asciiLower(c);
    prefix = (prefix << 8) | static_cast<uint32_t>(c);
  }
  return prefix;
}

// Lifts the right child y into the place of x; the left subtree of y, whose keys lie between both,
// becomes the right one of x. The parent of nil_ is left alone, because deleteFixUp may be
// standing on nil_ and still needs it.
void StringCountTree::leftRotate(StringCountNode* x) {
  StringCountNode* y = x->right;
  x->right = y->left;
  if (y->left != &nil_) y->left->parent = x;
  y->parent = x->parent;
  if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
  treeAssert(!nil_.red, "nil not red in LeftRotate");
}

void StringCountTree::rightRotate(StringCountNode* y) {
  StringCountNode* x = y->left;
  y->left = x->right;
  if (x->right != &nil_) x->right->parent = y;
  x->parent = y->parent;
  if (y == y->parent->left)
    y->parent->left = x;
  else
    y->parent->right = x;
  x->right = y;
  y->parent = x;
  treeAssert(!nil_.red, "nil not red in RightRotate");
}

// Returns 1 when the key was there, which raises its count by one, and 0 when a new node was made
// with the given count. The prefix settles most of the way down; the full comparison runs just for
// equal prefixes.
int StringCountTree::add(const char* key, int32_t count) {
  if (!key) key = "";
  const uint32_t prefix = prefixOf(key);
  StringCountNode* y = &root_;
  StringCountNode* x = root_.left;
  while (x != &nil_) {
    y = x;
    if (prefix < x->prefix) {
      x = x->left;
    } else if (prefix > x->prefix) {
      x = x->right;
    } else {
      int order = compareKeys(x->key, key);
      if (order == 0) {
        ++x->count;
        return 1;
      }
      x = order > 0 ? x->left : x->right;
    }
  }
  // Reached for new keys only. A raised count leaves the index valid, since entryAt reads the
  // count from the node.
  dropIndex();
  StringCountNode* z = new StringCountNode();
  size_t length = std::strlen(key);
  if (length <= static_cast<size_t>(StringCountNode::kInlineKey)) {
    std::memcpy(z->inlineKey, key, length + 1);
    z->key = z->inlineKey;
  } else {
    z->key = static_cast<char*>(SafeMalloc(length + 1));
    std::memcpy(z->key, key, length + 1);
  }
  z->prefix = prefix;
  z->count = count;
  z->left = z->right = &nil_;
  z->parent = y;
  // y is the last node passed on the way down, so the new node becomes its child on the side where
  // the search ran out.
  if (y == &root_ || compareKeys(y->key, key) > 0)
    y->left = z;
  else
    y->right = z;
  treeAssert(!nil_.red, "nil not red in TreeInsertHelp");

  // Textbook insertion fix-up.
  z->red = true;
  // A red parent is not the real root, which is black, so the grandparent is a real node. The loop
  // ends at the top at the latest, as root_ is black too.
  while (z->parent->red) {
    StringCountNode* parent = z->parent;
    StringCountNode* grand = parent->parent;
    if (parent == grand->left) {
      StringCountNode* uncle = grand->right;
      // With a red uncle recolouring is enough here, but the grandparent turns red and may clash
      // with its own parent, so the check moves up two levels.
      if (uncle->red) {
        parent->red = uncle->red = false;
        grand->red = true;
        z = grand;
      } else {
        // An inner grandchild is first turned into an outer one. Adding "c", "a", "b": b is the
        // right child of a, so a is rotated left; then b turns black, c red, and rotating c right
        // leaves b on top of a and c.
        if (z == parent->right) {
          z = parent;
          leftRotate(z);
        }
        z->parent->red = false;
        z->parent->parent->red = true;
        rightRotate(z->parent->parent);
      }
    } else {
      StringCountNode* uncle = grand->left;
      if (uncle->red) {
        parent->red = uncle->red = false;
        grand->red = true;
        z = grand;
      } else {
        if (z == parent->left) {
          z = parent;
          rightRotate(z);
        }
        z->parent->red = false;
        z->parent->parent->red = true;
        leftRotate(z->parent->parent);
      }
    }
  }
  // Recolouring may have turned the root red.
  root_.left->red = false;
  return 0;
}

StringCountNode* StringCountTree::findNode(const char* key) const {
  if (!key) key = "";
  StringCountNode* x = root_.left;
  while (x != &nil_) {
    int order = compareKeys(x->key, key);
    if (order == 0) return x;
    x = order > 0 ? x->left : x->right;
  }
  return nullptr;
}

int32_t StringCountTree::countOf(const char* key) const {
  StringCountNode* node = findNode(key);
  return node ? node->count : 0;
}

bool StringCountTree::contains(const char* key) const { return findNode(key) != nullptr; }

// The next node in key order is the leftmost one of the right subtree or, without one, the first
// ancestor reached from its left side. Behind the last node the result is nil_, not null.
StringCountNode* StringCountTree::successor(StringCountNode* x) const {
  if (x->right != &nil_) {
    StringCountNode* y = x->right;
    while (y->left != &nil_) y = y->left;
    return y;
  }
  StringCountNode* y = x->parent;
  while (y != &root_ && x == y->right) {
    x = y;
    y = y->parent;
  }
  return y == &root_ ? const_cast<StringCountNode*>(&nil_) : y;
}

void StringCountTree::transplant(StringCountNode* u, StringCountNode* v) {
  if (u == u->parent->left)
    u->parent->left = v;
  else
    u->parent->right = v;
  // Set even when v is nil_: deleteFixUp climbs from there through this parent.
  v->parent = u->parent;
}

// Paths through x are one black node short. Each round either moves the shortage up to the parent
// or ends it by rotation; a red x makes up for it by turning black at the end.
void StringCountTree::deleteFixUp(StringCountNode* x) {
  while (x != root_.left && !x->red) {
    if (x == x->parent->left) {
      StringCountNode* w = x->parent->right;
      // A red sibling is rotated up, so that the new sibling is black and the cases below apply.
      if (w->red) {
        w->red = false;
        x->parent->red = true;
        leftRotate(x->parent);
        w = x->parent->right;
      }
      if (!w->left->red && !w->right->red) {
        w->red = true;
        x = x->parent;
      } else {
        // The outer child of the sibling must be red for the last rotation; if just the inner one
        // is, rotating w brings it outside.
        if (!w->right->red) {
          w->left->red = false;
          w->red = true;
          rightRotate(w);
          w = x->parent->right;
        }
        w->red = x->parent->red;
        x->parent->red = false;
        w->right->red = false;
        leftRotate(x->parent);
        // The shortage is repaired, so x goes to the root to end the loop.
        x = root_.left;
      }
    } else {
      StringCountNode* w = x->parent->left;
      if (w->red) {
        w->red = false;
        x->parent->red = true;
        rightRotate(x->parent);
        w = x->parent->left;
      }
      if (!w->right->red && !w->left->red) {
        w->red = true;
        x = x->parent;
      } else {
        if (!w->left->red) {
          w->right->red = false;
          w->red = true;
          leftRotate(w);
          w = x->parent->left;
        }
        w->red = x->parent->red;
        x->parent->red = false;
        w->left->red = false;
        rightRotate(x->parent);
        x = root_.left;
      }
    }
  }
  x->red = false;
  treeAssert(!nil_.red, "nil not black in RBDeleteFixUp");
}

int StringCountTree::remove(const char* key) {
  StringCountNode* z = findNode(key);
  if (!z) return 1;
  dropIndex();
  StringCountNode* y = z;
  bool yWasRed = y->red;
  StringCountNode* x;
  if (z->left == &nil_) {
    x = z->right;
    transplant(z, z->right);
  } else if (z->right == &nil_) {
    x = z->left;
    transplant(z, z->left);
  } else {
    // With two children the successor node itself moves into the place and colour of z. Keys are
    // not copied between nodes, as key may point into its own node.
    y = successor(z);
    treeAssert(y != &nil_, "y is nil in RBDelete");
    yWasRed = y->red;
    x = y->right;
    if (y->parent == z) {
      // Looks redundant for a real node, but x may be nil_, whose parent must be right for the
      // fix-up.
      x->parent = y;
    } else {
      transplant(y, y->right);
      y->right = z->right;
      y->right->parent = y;
    }
    transplant(z, y);
    y->left = z->left;
    y->left->parent = y;
    y->red = z->red;
  }
  // Taking out a red node changes no black height, so just a black one needs repair.
  if (!yWasRed) deleteFixUp(x);
  nil_.parent = &nil_;
  treeAssert(!nil_.red, "nil not black in RBDelete");
  if (z->key != z->inlineKey) std::free(z->key);
  delete z;
  return 0;
}

// The visitor must not remove the node it is given, because the walk goes on from that node
// afterwards.
void StringCountTree::walk(StringCountVisitor visitor, void* context) const {
  // In order without recursion: the tree may be deep enough to matter on a small stack.
  StringCountNode* x = root_.left;
  if (x == &nil_) return;
  while (x->left != &nil_) x = x->left;
  while (x != &nil_) {
    visitor(x->key, x->count, context, x);
    x = successor(x);
  }
}

// Walks twice, first to count and then to fill, so the array is allocated once. It holds the nodes
// in key order and is dropped when a key is added or removed.
int StringCountTree::buildIndex() {
  dropIndex();
  int32_t entries = 0;
  walk([](const char*, int32_t, void* context, StringCountNode*) { ++*static_cast<int32_t*>(context); },
       &entries);
  index_ = static_cast<StringCountNode**>(SafeMalloc(sizeof(StringCountNode*) * (entries + 1)));
  indexFill_ = 0;
  walk([](const char*, int32_t, void* context, StringCountNode* node) {
         StringCountTree* tree = static_cast<StringCountTree*>(context);
         tree->index_[tree->indexFill_++] = node;
       },
       this);
  indexEntries_ = entries;
  return 0;
}

// Needs buildIndex after the last new or removed key. On an error the result is 0 and key stays
// unset; a stored count may be 0 as well.
int32_t StringCountTree::entryAt(int32_t index, const char** key) const {
  if (indexEntries_ < 0 || !index_) {
    std::fprintf(stderr, "ERROR: internal #77290735\n");
    return 0;
  }
  if (index < 0 || index >= indexEntries_) {
    std::fprintf(stderr, "ERROR: internal #77290736\n");
    return 0;
  }
  if (key) *key = index_[index]->key;
  return index_[index]->count;
}

// Returns the first broken rule: 3 for a red node with a red child, 5 for wrong order or parent
// link, 6 for a stale prefix, 4 for unequal black heights. nil_ counts as height 1, so a black
// leaf has 2 and a red one 1.
int StringCountTree::checkBelow(const StringCountNode* node, int* blackHeight) const {
  if (node == &nil_) {
    *blackHeight = 1;
    return 0;
  }
  if (node->red && (node->left->red || node->right->red)) return 3;
  if (node->left != &nil_ && (node->left->parent != node || compareKeys(node->left->key, node->key) >= 0))
    return 5;
  if (node->right != &nil_ &&
      (node->right->parent != node || compareKeys(node->right->key, node->key) <= 0))
    return 5;
  if (node->prefix != prefixOf(node->key)) return 6;
  int left = 0, right = 0;
  if (int rc = checkBelow(node->left, &left)) return rc;
  if (int rc = checkBelow(node->right, &right)) return rc;
  if (left != right) return 4;
  *blackHeight = left + (node->red ? 0 : 1);
  return 0;
}

int StringCountTree::check() const {
  if (nil_.red) return 1;
  if (root_.left != &nil_ && (root_.left->red || root_.left->parent != &root_)) return 2;
  int height = 0;
  return checkBelow(root_.left, &height);
}
