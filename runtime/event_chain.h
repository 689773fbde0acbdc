#pragma once
// Events with a chain of handlers, shared by the tweak variables and the UI
// toolkit. An event holds the head of a singly linked chain; subscribing puts
// a new handler at the head, so the newest handler runs first. Each handler
// owns the rest of the chain after it: deleting a handler deletes its tail.
//
// Event<T> passes one argument of type T (usually a const reference to an
// argument record); Event<void> passes none.

#include <cstdint>
#include <utility>

namespace TwoDee::UI {

namespace Internal {

template <typename T>
class EventHandler {
 public:
  using Args = T;

  explicit EventHandler(EventHandler* next) : next_(next) {}
  virtual ~EventHandler() { delete next_; }  // deletes the rest of the chain
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  virtual void Invoke(T args) { InvokeNext(std::forward<T>(args)); }

  EventHandler* GetNext() const { return next_; }
  bool IsBusy() const { return busy_ != 0; }  // true while the call runs down the chain after this handler

  // Unlinks and deletes `handler` from the chain starting at `head`; returns the new head.
  // A handler that is not in the chain leaves it unchanged.
  static EventHandler* RemoveFromChain(EventHandler* head, EventHandler* handler) {
    if (head == nullptr) {
      return nullptr;
    }
    if (head == handler) {
      EventHandler* next = head->next_;
      head->next_ = nullptr;
      delete head;
      return next;
    }
    head->next_ = RemoveFromChain(head->next_, handler);
    return head;
  }

 protected:
  void InvokeNext(T args) {
    if (next_ != nullptr) {
      busy_ = 1;
      next_->Invoke(std::forward<T>(args));
      busy_ = 0;
    }
  }

 private:
  EventHandler* next_;
  uint8_t busy_ = 0;
};

template <>
class EventHandler<void> {
 public:
  explicit EventHandler(EventHandler* next) : next_(next) {}
  virtual ~EventHandler() { delete next_; }
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  virtual void Invoke() { InvokeNext(); }

  EventHandler* GetNext() const { return next_; }
  bool IsBusy() const { return busy_ != 0; }

  static EventHandler* RemoveFromChain(EventHandler* head, EventHandler* handler) {
    if (head == nullptr) {
      return nullptr;
    }
    if (head == handler) {
      EventHandler* next = head->next_;
      head->next_ = nullptr;
      delete head;
      return next;
    }
    head->next_ = RemoveFromChain(head->next_, handler);
    return head;
  }

 protected:
  void InvokeNext() {
    if (next_ != nullptr) {
      busy_ = 1;
      next_->Invoke();
      busy_ = 0;
    }
  }

 private:
  EventHandler* next_;
  uint8_t busy_ = 0;
};

// Calls owner->member(args), then passes the call down the chain.
template <typename Owner, typename T>
class MemberFunctionEventHandler : public EventHandler<T> {
 public:
  using Member = void (Owner::*)(T);

  MemberFunctionEventHandler(EventHandler<T>* next, Owner* owner, Member member)
      : EventHandler<T>(next), owner_(owner), member_(member) {}

  void Invoke(T args) override {
    (owner_->*member_)(args);
    this->InvokeNext(std::forward<T>(args));
  }

 private:
  Owner* owner_;
  Member member_;
};

template <typename Owner>
class MemberFunctionEventHandler<Owner, void> : public EventHandler<void> {
 public:
  using Member = void (Owner::*)();

  MemberFunctionEventHandler(EventHandler<void>* next, Owner* owner, Member member)
      : EventHandler<void>(next), owner_(owner), member_(member) {}

  void Invoke() override {
    (owner_->*member_)();
    InvokeNext();
  }

 private:
  Owner* owner_;
  Member member_;
};

}  // namespace Internal

template <typename T>
class Event {
 public:
  using Handler = Internal::EventHandler<T>;

  Event() = default;
  ~Event() { delete head_; }  // the whole chain goes with the event
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Prepends a handler calling owner->member; returns it as the token for Remove.
  template <typename Owner, typename Member>
  Handler* Add(Owner* owner, Member member) {
    head_ = new Internal::MemberFunctionEventHandler<Owner, T>(head_, owner, member);
    return head_;
  }
  void Remove(Handler* handler) { head_ = Handler::RemoveFromChain(head_, handler); }  // deletes it
  void Clear() {
    delete head_;
    head_ = nullptr;
  }

  bool HasHandlers() const { return head_ != nullptr; }
  Handler* GetHead() const { return head_; }

  template <typename... A>
  void Raise(A&&... args) {  // newest handler first
    if (head_ != nullptr) {
      head_->Invoke(std::forward<A>(args)...);
    }
  }

 private:
  Handler* head_ = nullptr;
};

}  // namespace TwoDee::UI
