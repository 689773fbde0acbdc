#pragma once
// TwoDee::UI::Event: the one event type of the program, shared by the tweak
// variables, the Game's display-changed event and the UI toolkit's controls.
// An event holds a singly linked chain of handlers; subscribing puts a new
// handler at the head, so the newest handler runs first. The event owns its
// handlers: destroying it frees them all.
//
// A handler may remove itself or any other handler while the event is being
// raised: a removed handler is skipped from then on and freed once the
// outermost raise has returned.
//
// Event<T> passes one argument of type T (usually a const reference to an
// argument record); Event<void> passes none. RaiseScope is an object held for
// the length of every raise (the toolkit's keeps controls a handler destroys
// readable until the raise returns); by default nothing. Main thread only,
// unless every subscribe, remove and raise of one event holds one lock.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace TwoDee::UI {

namespace Internal {

struct NoRaiseScope {};

template <typename T>
class EventHandler {
 public:
  using Args = T;

  EventHandler() = default;
  virtual ~EventHandler() = default;
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  virtual void Invoke(T args) = 0;

  EventHandler* GetNext() const { return next; }

  EventHandler* next = nullptr;
  bool removed = false;  // unlinked while its event was being raised
};

template <>
class EventHandler<void> {
 public:
  EventHandler() = default;
  virtual ~EventHandler() = default;
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  virtual void Invoke() = 0;

  EventHandler* GetNext() const { return next; }

  EventHandler* next = nullptr;
  bool removed = false;
};

// Calls owner->member(args).
template <typename Owner, typename T>
class MemberFunctionEventHandler final : public EventHandler<T> {
 public:
  using Member = void (Owner::*)(T);
  MemberFunctionEventHandler(Owner* owner, Member member) : owner_(owner), member_(member) {}
  void Invoke(T args) override { (owner_->*member_)(std::forward<T>(args)); }

 private:
  Owner* owner_;
  Member member_;
};

template <typename Owner>
class MemberFunctionEventHandler<Owner, void> final : public EventHandler<void> {
 public:
  using Member = void (Owner::*)();
  MemberFunctionEventHandler(Owner* owner, Member member) : owner_(owner), member_(member) {}
  void Invoke() override { (owner_->*member_)(); }

 private:
  Owner* owner_;
  Member member_;
};

}  // namespace Internal

template <typename T, typename RaiseScope = Internal::NoRaiseScope>
class Event {
 public:
  using Handler = Internal::EventHandler<T>;

  Event() = default;
  ~Event() { Clear(); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Becomes the head of the chain; the returned handler identifies it for RemoveFromChain.
  template <typename Owner, typename Member>
  Handler* Subscribe(Owner* owner, Member member) {
    Handler* handler = new Internal::MemberFunctionEventHandler<Owner, T>(owner, member);
    handler->next = head_;
    head_ = handler;
    return handler;
  }

  // Unlinks and frees one handler of this chain (after the raise, when one
  // runs). False when the handler is not in the chain (null included).
  bool RemoveFromChain(Handler* handler) {
    if (handler == nullptr) return false;
    for (Handler** link = &head_; *link != nullptr; link = &(*link)->next) {
      if (*link != handler || handler->removed) continue;
      if (raising_ > 0) {
        handler->removed = true;  // the running raise may be standing on it
        purge_ = true;
      } else {
        *link = handler->next;
        delete handler;
      }
      return true;
    }
    return false;
  }

  // Frees every handler; during a raise they are skipped and freed after it.
  void Clear() {
    if (raising_ > 0) {
      for (Handler* h = head_; h != nullptr; h = h->next) h->removed = true;
      purge_ = true;
      return;
    }
    while (head_ != nullptr) {
      Handler* next = head_->next;
      delete head_;
      head_ = next;
    }
  }

  bool HasHandlers() const {
    for (const Handler* h = head_; h != nullptr; h = h->next) {
      if (!h->removed) return true;
    }
    return false;
  }
  Handler* GetHead() const { return head_; }

  // Calls the handlers newest first.
  template <typename U = T>
    requires(!std::is_void_v<U>)
  void Raise(std::type_identity_t<U> args) {
    RaiseAll(args);
  }
  template <typename U = T>
    requires std::is_void_v<U>
  void Raise() {
    RaiseAll();
  }

 private:
  template <typename... A>
  void RaiseAll(A&... args) {
    if (head_ == nullptr) return;
    [[maybe_unused]] RaiseScope scope;
    ++raising_;
    for (Handler* h = head_; h != nullptr; h = h->next) {
      if (!h->removed) h->Invoke(args...);
    }
    if (--raising_ == 0 && purge_) Purge();
  }

  void Purge() {
    purge_ = false;
    for (Handler** link = &head_; *link != nullptr;) {
      Handler* h = *link;
      if (h->removed) {
        *link = h->next;
        delete h;
      } else {
        link = &h->next;
      }
    }
  }

  Handler* head_ = nullptr;
  uint32_t raising_ = 0;
  bool purge_ = false;
};

}  // namespace TwoDee::UI
