#pragma once
// TwoDee::UI::Event<Args>: a chain of handlers that owners attach to a
// control's or component's event. The newest handler runs first. A handler
// removed while the event is being raised is skipped from then on and freed
// once the raise has returned, so a handler may remove itself or another one.
// Destroying the event frees its handlers. Main thread only.

#include <cstdint>

#include "twodee/ui/deferred_deletion.h"

namespace TwoDee::UI {
namespace Internal {

template <typename Args>
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void Invoke(Args args) = 0;

  EventHandler* next = nullptr;
  bool removed = false;  // unlinked while its event was being raised
};

template <typename Owner, typename Args>
class MemberFunctionEventHandler final : public EventHandler<Args> {
 public:
  using Member = void (Owner::*)(Args);
  MemberFunctionEventHandler(Owner* owner, Member member) : owner_(owner), member_(member) {}
  void Invoke(Args args) override { (owner_->*member_)(args); }

 private:
  Owner* owner_;
  Member member_;
};

}  // namespace Internal

template <typename Args>
class Event {
 public:
  using Handler = Internal::EventHandler<Args>;

  Event() = default;
  ~Event() {
    for (Handler* h = head_; h;) {
      Handler* next = h->next;
      delete h;
      h = next;
    }
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Becomes the head of the chain; the returned handler identifies it for RemoveFromChain.
  template <typename Owner>
  Handler* Subscribe(Owner* owner, void (Owner::*member)(Args)) {
    Handler* h = new Internal::MemberFunctionEventHandler<Owner, Args>(owner, member);
    h->next = head_;
    head_ = h;
    return h;
  }

  // Unlinks and frees one handler of this chain (later, when raised now).
  // False when the handler is not in the chain.
  bool RemoveFromChain(Handler* handler) {
    for (Handler** link = &head_; *link; link = &(*link)->next) {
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

  bool HasHandlers() const {
    for (const Handler* h = head_; h; h = h->next)
      if (!h->removed) return true;
    return false;
  }

  void Raise(Args args) {
    if (!head_) return;
    Internal::DispatchScope scope;  // controls destroyed by a handler stay readable until we return
    ++raising_;
    for (Handler* h = head_; h; h = h->next)
      if (!h->removed) h->Invoke(args);
    if (--raising_ == 0 && purge_) Purge();
  }

 private:
  void Purge() {
    purge_ = false;
    for (Handler** link = &head_; *link;) {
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
