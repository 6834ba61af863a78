// base/LinkedList.cpp - doubly linked list of caller-owned nodes.
#include "base/LinkedList.h"

#include <climits>

// Links nodes through their own next and previous fields and never allocates or frees them. first_
// and last_ are both null in an empty list, and each change keeps them in step with the outer
// nodes. Adding a node overwrites its links, so it must not be in a list at that time.
void LinkedList::append(ListNode* node) {
  if (!node) return;
  node->next = nullptr;
  node->previous = last_;
  if (last_) {
    last_->next = node;
  } else {
    first_ = node;
  }
  last_ = node;
}

void LinkedList::prepend(ListNode* node) {
  if (!node) return;
  node->previous = nullptr;
  node->next = first_;
  if (first_) {
    first_->previous = node;
  } else {
    last_ = node;
  }
  first_ = node;
}

void LinkedList::insertAfter(ListNode* at, ListNode* node) {
  if (!at || !node) return;
  // The last node has no successor to relink, and last_ must move, so append does the work.
  if (at == last_) {
    append(node);
    return;
  }
  node->previous = at;
  node->next = at->next;
  at->next->previous = node;
  at->next = node;
}

void LinkedList::remove(ListNode* node) {
  if (!node) return;
  bool linkedHere = (node->previous ? node->previous->next == node : first_ == node) &&
                    (node->next ? node->next->previous == node : last_ == node);
  // A node already removed has null links and is neither first_ nor last_, so removing it again
  // changes nothing.
  if (!linkedHere) return;
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    first_ = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    last_ = node->previous;
  }
  node->next = nullptr;
  node->previous = nullptr;
}

int LinkedList::count() const {
  int n = 0;
  for (const ListNode* node = first_; node && n < INT_MAX; node = node->next) ++n;
  return n;
}

int LinkedList::check() const {
  if ((first_ == nullptr) != (last_ == nullptr)) return 1;
  if (!first_) return 0;
  if (first_->previous || last_->next) return 2;
  // With every back link matching and no node before the first, the walk cannot run in a cycle.
  const ListNode* node = first_;
  for (; node->next; node = node->next) {
    if (node->next->previous != node) return 3;
  }
  return node == last_ ? 0 : 4;
}
