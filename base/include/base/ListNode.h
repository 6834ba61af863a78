// base/ListNode.h - one node of a LinkedList: its links and the item it stands for.
#pragma once

// Nodes belong to the caller; the list only links them. The item is not owned either.
struct ListNode {
  ListNode() = default;
  ~ListNode() {
    next = previous = nullptr;
    item = nullptr;
  }
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;

  ListNode* next = nullptr;      // following node, none for the last
  ListNode* previous = nullptr;  // preceding node, none for the first
  void* item = nullptr;          // what the node stands for, not owned
};
