// base/LinkedList.h - doubly linked list of caller-owned nodes.
#pragma once

#include "base/ListNode.h"

// The list links nodes it does not own; forgetting them (clear, the destructor) leaves the
// nodes untouched. A node is in at most one list at a time.
class LinkedList {
public:
  LinkedList() = default;
  ~LinkedList() { clear(); }
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;

  // The node becomes the last (on an empty list also the first).
  void append(ListNode* node);
  // The node becomes the first.
  void prepend(ListNode* node);
  // Links node behind at, a node of this list; behind the last it becomes the last.
  void insertAfter(ListNode* at, ListNode* node);
  // Unlinks a node of this list and clears its links; a node that is not linked here (as far
  // as its links and the list's ends tell) is left alone.
  void remove(ListNode* node);
  // Nodes from first to last.
  int count() const;
  // Forgets all nodes.
  void clear() { first_ = last_ = nullptr; }
  ListNode* first() const { return first_; }
  ListNode* last() const { return last_; }
  // 0 when the links run consistently from first to last, else the number of the broken rule.
  int check() const;

private:
  ListNode* first_ = nullptr;  // none when empty
  ListNode* last_ = nullptr;   // none when empty
};
