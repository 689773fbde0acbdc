/*
 * Checks order, removal and re-entrancy of the handler chain. Handlers append their tag to a
 * shared string, so the log shows who ran and in which order. They keep raw owner pointers, so
 * each listener must outlive the last raise that reaches it.
 */
#include "runtime/event_chain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Args {
  int value;
};

struct Listener {
  std::string* log;
  char tag;
  void OnArgs(const Args& args) { *log += std::string(1, tag) + std::to_string(args.value); }
  void OnPlain() { *log += tag; }
};

TEST(EventChain, NewestHandlerRunsFirstAndRemovingTheHeadLeavesTheOlder) {
  std::string log;
  Listener first{&log, 'a'};
  Listener second{&log, 'b'};
  TwoDee::UI::Event<const Args&> event;
  event.Subscribe(&first, &Listener::OnArgs);
  auto* newest = event.Subscribe(&second, &Listener::OnArgs);
  event.Raise(Args{7});
  EXPECT_EQ(log, "b7a7");

  event.RemoveFromChain(newest);
  log.clear();
  event.Raise(Args{3});
  EXPECT_EQ(log, "a3");
}

TEST(EventChain, RemovingAHandlerInTheMiddleKeepsBothEnds) {
  std::string log;
  Listener a{&log, 'a'}, b{&log, 'b'}, c{&log, 'c'};
  TwoDee::UI::Event<void> event;
  event.Subscribe(&a, &Listener::OnPlain);
  auto* middle = event.Subscribe(&b, &Listener::OnPlain);
  event.Subscribe(&c, &Listener::OnPlain);
  // The chain reads c, b, a, so this links c straight to a.
  event.RemoveFromChain(middle);
  event.Raise();
  EXPECT_EQ(log, "ca");
  event.RemoveFromChain(nullptr);  // not in the chain: nothing changes
  log.clear();
  event.Raise();
  EXPECT_EQ(log, "ca");
}

// The Game's display event is left by handlers while it is being raised.
struct SelfRemover {
  TwoDee::UI::Event<void>* event = nullptr;
  TwoDee::UI::Event<void>::Handler* mine = nullptr;
  std::string* log = nullptr;
  void Leave() {
    *log += 'x';
    // The raise is still on this handler, so the first call only marks it and returns true; the
    // second passes over the marked handler and returns false.
    EXPECT_TRUE(event->RemoveFromChain(mine));
    EXPECT_FALSE(event->RemoveFromChain(mine)) << "removed twice";
  }
};

TEST(EventChain, AHandlerMayLeaveTheChainWhileItIsRaised) {
  std::string log;
  Listener older{&log, 'a'};
  TwoDee::UI::Event<void> event;
  event.Subscribe(&older, &Listener::OnPlain);
  SelfRemover remover{&event, nullptr, &log};
  // mine must be filled in before the raise, since Leave hands it to RemoveFromChain.
  remover.mine = event.Subscribe(&remover, &SelfRemover::Leave);
  event.Raise();
  EXPECT_EQ(log, "xa") << "the older handler still runs";
  log.clear();
  // The marked handler was freed when the first raise ended, so only the older one is left.
  event.Raise();
  EXPECT_EQ(log, "a");
}

TEST(EventChain, EmptyEventRaisesNothing) {
  TwoDee::UI::Event<const Args&> event;
  EXPECT_FALSE(event.HasHandlers());
  event.Raise(Args{1});
}

}  // namespace
