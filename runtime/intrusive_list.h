#pragma once
// qon::IntrusiveList: a doubly linked list whose links live inside the elements,
// so linking and unlinking never allocate. Each element embeds a
// qon::IntrusiveLink at the same offset; the list is told that offset once.
// An element whose links are null is in no list.
// Trap: the list holds a sentinel whose address its elements point to, so a list
// cannot be copied or moved while it has elements.

#include <cstdint>

namespace qon {

struct IntrusiveLink {
  IntrusiveLink* next = nullptr;
  IntrusiveLink* previous = nullptr;
};

class IntrusiveList {
 public:
  explicit IntrusiveList(uint32_t linkOffset = 0);
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;

  uint32_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t GetLinkOffset() const { return linkOffset_; }

  void Append(void* element);  // the element must be in no list
  void Unlink(void* element);  // sets the element's links to null; an element in no list is left alone
  void Clear();                // unlinks every element (links set to null), count 0

  template <typename T = void>
  T* First() const { return static_cast<T*>(ElementOf(sentinel_.next)); }  // null when empty
  template <typename T = void>
  T* Last() const { return static_cast<T*>(ElementOf(sentinel_.previous)); }
  template <typename T = void>
  T* Next(const void* element) const { return static_cast<T*>(ElementOf(LinkOf(element)->next)); }  // null at the end
  template <typename T = void>
  T* Previous(const void* element) const { return static_cast<T*>(ElementOf(LinkOf(element)->previous)); }

 private:
  IntrusiveLink* LinkOf(const void* element) const;
  void* ElementOf(const IntrusiveLink* link) const;  // null for the sentinel

  uint32_t linkOffset_;
  uint32_t count_ = 0;
  IntrusiveLink sentinel_;
};

}  // namespace qon
