/*
 * Links and unlinks elements in a ring closed by the sentinel, so the first, last and middle
 * positions need no separate cases.
 */
#include "runtime/intrusive_list.h"

#include <cassert>

namespace qon {

IntrusiveList::IntrusiveList(uint32_t linkOffset) : linkOffset_(linkOffset) {
  // An empty list is the sentinel pointing at itself.
  sentinel_.next = &sentinel_;
  sentinel_.previous = &sentinel_;
}

IntrusiveLink* IntrusiveList::LinkOf(const void* element) const {
  return reinterpret_cast<IntrusiveLink*>(const_cast<char*>(static_cast<const char*>(element)) + linkOffset_);
}

void* IntrusiveList::ElementOf(const IntrusiveLink* link) const {
  if (link == &sentinel_) return nullptr;
  return const_cast<char*>(reinterpret_cast<const char*>(link)) - linkOffset_;
}

void IntrusiveList::Append(void* element) {
  IntrusiveLink* link = LinkOf(element);
  assert(link->next == nullptr && link->previous == nullptr);
  link->previous = sentinel_.previous;
  link->next = &sentinel_;
  // Must come before sentinel_.previous changes, as it still names the old tail; in an empty list
  // that is the sentinel, whose next becomes the new element.
  sentinel_.previous->next = link;
  sentinel_.previous = link;
  ++count_;
}

void IntrusiveList::Unlink(void* element) {
  IntrusiveLink* link = LinkOf(element);
  // Returning early also keeps count_ from dropping twice.
  if (link->next == nullptr || link->previous == nullptr) return;
  link->previous->next = link->next;
  link->next->previous = link->previous;
  link->next = nullptr;
  link->previous = nullptr;
  --count_;
}

void IntrusiveList::Clear() {
  IntrusiveLink* link = sentinel_.next;
  while (link != &sentinel_) {
    // Read before the link is nulled, or the walk would be lost.
    IntrusiveLink* next = link->next;
    link->next = nullptr;
    link->previous = nullptr;
    link = next;
  }
  sentinel_.next = &sentinel_;
  sentinel_.previous = &sentinel_;
  count_ = 0;
}

}  // namespace qon
