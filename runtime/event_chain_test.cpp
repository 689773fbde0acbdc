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
  event.Add(&first, &Listener::OnArgs);
  auto* newest = event.Add(&second, &Listener::OnArgs);
  event.Raise(Args{7});
  EXPECT_EQ(log, "b7a7");

  event.Remove(newest);
  log.clear();
  event.Raise(Args{3});
  EXPECT_EQ(log, "a3");
}

TEST(EventChain, RemovingAHandlerInTheMiddleKeepsBothEnds) {
  std::string log;
  Listener a{&log, 'a'}, b{&log, 'b'}, c{&log, 'c'};
  TwoDee::UI::Event<void> event;
  event.Add(&a, &Listener::OnPlain);
  auto* middle = event.Add(&b, &Listener::OnPlain);
  event.Add(&c, &Listener::OnPlain);
  event.Remove(middle);
  event.Raise();
  EXPECT_EQ(log, "ca");
  event.Remove(nullptr);  // not in the chain: nothing changes
  log.clear();
  event.Raise();
  EXPECT_EQ(log, "ca");
}

TEST(EventChain, EmptyEventRaisesNothing) {
  TwoDee::UI::Event<const Args&> event;
  EXPECT_FALSE(event.HasHandlers());
  event.Raise(Args{1});
}

}  // namespace
