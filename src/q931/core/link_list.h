// The two doubly linked lists of a data link, whose entries lie in the call blocks.
#pragma once

namespace qvl {

// Links `entry` in after `before`, or at the head if that is null.
template <typename Entry>
void linkAfter(Entry*& head, Entry* before, Entry& entry) {
  Entry*& slot = before != nullptr ? before->next : head;
  entry.prev = before;
  entry.next = slot;
  if (entry.next != nullptr) entry.next->prev = &entry;
  slot = &entry;
}

template <typename Entry>
void unlink(Entry*& head, Entry& entry) {
  (entry.prev != nullptr ? entry.prev->next : head) = entry.next;
  if (entry.next != nullptr) entry.next->prev = entry.prev;
  entry = {};
}

// The entry at `position`, counted from 0, or null beyond the end.
template <typename Entry>
Entry* entryAt(Entry* head, unsigned position) {
  for (; head != nullptr && position > 0; --position) head = head->next;
  return head;
}

}  // namespace qvl
