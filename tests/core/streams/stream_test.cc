// SPDX-License-Identifier: MIT
#include "core/streams/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/streams/latest_value.h"
#include "core/streams/stream_task.h"
#include "support/main_loop_runner.h"
#include "support/uncaught_errors.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Records every event of one listener.
template <class T>
struct Probe {
  std::vector<T> values;
  std::vector<std::string> errors;
  // A count, not a flag, so that a done event delivered twice would show.
  int done = 0;
  // The callbacks capture this, so the probe must not move and must outlive the subscription; the
  // tests therefore declare the probe first. Errors are kept as their text, which works for
  // exceptions derived from std::exception.
  Subscription listenTo(const Stream<T>& stream) {
    return stream.listen([this](const T& v) { values.push_back(v); },
                         [this](std::exception_ptr e) {
                           try {
                             std::rethrow_exception(e);
                           } catch (const std::exception& ex) {
                             errors.push_back(ex.what());
                           }
                         },
                         [this] { ++done; });
  }
};

// One subscription is ended three ways: by two cancel calls and by destroying the handle it was
// moved into. Only the first may run the clean-up, so the count stays at 1.
TEST(StreamController, CancellingStopsDeliveryAndRunsTheCleanUpOnce) {
  StreamController<int> controller;
  int listened = 0;
  int cancelled = 0;
  controller.setOnListen([&] { ++listened; });
  controller.setOnCancel([&] { ++cancelled; });
  Probe<int> probe;
  Subscription subscription = probe.listenTo(controller.stream());
  controller.add(1);
  subscription.cancel();
  subscription.cancel();
  // After a cancel the value is neither delivered nor refused, unlike an add after close, which
  // throws.
  controller.add(2);
  { Subscription moved = std::move(subscription); }  // destroying an ended one does nothing
  EXPECT_EQ(probe.values, std::vector<int>{1});
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(controller.hasListener());
}

// Close ends the subscription by itself, so the clean-up runs then and the later cancel adds
// nothing to the count. Closing twice is accepted, but adding a value to a closed controller is a
// logic_error.
TEST(StreamController, DoneEndsTheSubscriptionAndRunsTheCleanUpOnce) {
  StreamController<int> controller;
  int cancelled = 0;
  controller.setOnCancel([&] { ++cancelled; });
  Probe<int> probe;
  Subscription subscription = probe.listenTo(controller.stream());
  controller.addError(std::make_exception_ptr(std::runtime_error("bad row")));
  controller.add(1);  // an error does not end the stream
  controller.close();
  controller.close();
  EXPECT_FALSE(subscription.isActive());
  subscription.cancel();
  EXPECT_EQ(probe.values, std::vector<int>{1});
  EXPECT_EQ(probe.errors, std::vector<std::string>{"bad row"});
  EXPECT_EQ(probe.done, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_THROW(controller.add(2), std::logic_error);
}

// The two values and the close are held back until somebody listens, and all three are delivered
// before listen returns. The one permitted listen stays used up even though the stream has ended.
TEST(StreamController, SingleSubscriptionBuffersUntilItsListenerAndRefusesASecond) {
  StreamController<std::string> controller;
  controller.add("a");
  controller.add("b");
  controller.close();
  Probe<std::string> probe;
  Subscription subscription = probe.listenTo(controller.stream());
  EXPECT_EQ(probe.values, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(probe.done, 1);
  EXPECT_THROW((void)controller.stream().listen([](const std::string&) {}), std::logic_error);
}

// A broadcast controller does not buffer, so 0 is lost. The callback cancels subSecond during the
// delivery of 1 and again during that of 2, where the cancel has nothing left to end.
TEST(StreamController, BroadcastDeliversToEveryListenerAndToleratesCancelDuringDelivery) {
  auto controller = StreamController<int>::broadcast();
  controller.add(0);  // nobody listens: dropped
  Probe<int> first;
  Probe<int> second;
  Subscription subFirst;
  Subscription subSecond = second.listenTo(controller.stream());
  // The first listener cancels the second from inside its callback.
  subFirst = controller.stream().listen([&](const int& v) {
    first.values.push_back(v);
    subSecond.cancel();
  });
  controller.add(1);
  controller.add(2);
  EXPECT_EQ(first.values, (std::vector<int>{1, 2}));
  EXPECT_EQ(second.values, std::vector<int>{1});  // listened first, so it got 1 before being cancelled
}

// The faulty listener sits between two others, so the values on both sides show that its exception
// does not cut the round short. It also stays subscribed, as it gets 2 after failing on 1. The
// exception goes to the uncaught error log and not to the caller of add.
TEST(StreamController, AThrowingBroadcastListenerIsReportedAndTheOthersStillGetTheEvent) {
  testing::UncaughtErrorLog uncaught;
  auto controller = StreamController<int>::broadcast();
  int cancelled = 0;
  controller.setOnCancel([&] { ++cancelled; });
  Probe<int> first;
  Probe<int> last;
  std::vector<int> thrower;
  int throwerErrors = 0;
  Subscription subFirst = first.listenTo(controller.stream());
  Subscription subThrower = controller.stream().listen(
      [&](const int& v) {
        thrower.push_back(v);
        throw std::runtime_error("listener fault " + std::to_string(v));
      },
      [&](std::exception_ptr) { ++throwerErrors; });
  Subscription subLast = last.listenTo(controller.stream());

  EXPECT_NO_THROW(controller.add(1));
  EXPECT_NO_THROW(controller.add(2));
  EXPECT_EQ(first.values, (std::vector<int>{1, 2}));
  EXPECT_EQ(thrower, (std::vector<int>{1, 2}));
  EXPECT_EQ(last.values, (std::vector<int>{1, 2}));
  // The listener's own fault is not an error event of the stream.
  EXPECT_EQ(throwerErrors, 0);
  EXPECT_EQ(uncaught.messages, (std::vector<std::string>{"listener fault 1", "listener fault 2"}));

  // After a delivery that threw, the next one still releases the listeners
  // cancelled during it, and the last one leaving still stops the producer.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> released = token;
  // Once token is reset, the copy in this callback is the only strong reference left, so released
  // expires when the controller destroys the callback and not merely when it stops calling it.
  Subscription subHolder = controller.stream().listen([token](const int&) {});
  token.reset();
  Subscription subCanceller = controller.stream().listen([&](const int&) { subHolder.cancel(); });
  // The middle listener throws in this round too, so the cancelled callback has to be released in
  // spite of a fault during the same delivery.
  controller.add(3);
  EXPECT_TRUE(released.expired());
  EXPECT_EQ(last.values, (std::vector<int>{1, 2, 3}));
  // The clean-up belongs to the controller and not to each listener: it runs when the last of
  // these four leaves.
  subFirst.cancel();
  subThrower.cancel();
  subLast.cancel();
  subCanceller.cancel();
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(controller.hasListener());
}

// The listener throws for the replayed 1 and 2 and for the live 3. None of these faults may lose
// the next event, end the subscription or leave listen or add as an exception.
TEST(StreamController, AThrowingSingleListenerIsReportedAndKeepsItsEvents) {
  testing::UncaughtErrorLog uncaught;
  StreamController<int> controller;
  controller.setOnCancel([] { throw std::runtime_error("clean-up fault"); });
  controller.add(1);
  controller.add(2);  // buffered: replayed to the listener when it comes
  std::vector<int> seen;
  int done = 0;
  // Held by pointer so that the test can destroy the subscription at a chosen point. An exception
  // leaving a destructor would normally terminate the program, so the clean-up's fault has to be
  // caught and reported inside.
  auto subscription = std::make_unique<Subscription>(controller.stream().listen(
      [&](const int& v) {
        seen.push_back(v);
        throw std::runtime_error("listener fault " + std::to_string(v));
      },
      {}, [&] { ++done; }));
  EXPECT_NO_THROW(controller.add(3));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(subscription->isActive());
  // A clean-up that throws while the subscription is destroyed is reported too.
  EXPECT_NO_THROW(subscription.reset());
  EXPECT_EQ(uncaught.messages, (std::vector<std::string>{"listener fault 1", "listener fault 2", "listener fault 3",
                                                          "clean-up fault"}));
  // Destroying the subscription is a cancel, not the end of the stream, so no done event is sent.
  EXPECT_EQ(done, 0);
}

// This listener has no error callback, so the error event has nowhere to go but the handler
// installed here.
TEST(StreamController, UnhandledErrorGoesToTheUncaughtHandler) {
  std::vector<std::string> reported;
  auto previous = setUncaughtErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      reported.push_back(ex.what());
    }
  });
  StreamController<int> controller;
  Subscription s = controller.stream().listen([](const int&) {});
  controller.addError(std::make_exception_ptr(std::runtime_error("unheard")));
  // The handler writes to the local list by reference, so the earlier one must be back before this
  // test returns.
  setUncaughtErrorHandler(previous);
  EXPECT_EQ(reported, std::vector<std::string>{"unheard"});
}

// Both subscriptions feed the same probe, so 1 is recorded twice. Leaving the block destroys the
// bag, which cancels both before 2 is added; the clean-up runs once, when the second one leaves.
TEST(SubscriptionBag, CancelsEverythingItHoldsWhenItGoes) {
  auto controller = StreamController<int>::broadcast();
  int cancelled = 0;
  controller.setOnCancel([&] { ++cancelled; });
  Probe<int> probe;
  {
    SubscriptionBag bag;
    bag += probe.listenTo(controller.stream());
    bag += probe.listenTo(controller.stream());
    controller.add(1);
  }
  controller.add(2);
  EXPECT_EQ(probe.values, (std::vector<int>{1, 1}));
  EXPECT_EQ(cancelled, 1);
}

// The first listener gets 1 at once and then each change; the second joins when the value is 2 and
// so starts there. Closing keeps the value: a listener that comes afterwards still gets 3,
// followed by done.
TEST(LatestValue, ReplaysTheCurrentValueToEachNewListener) {
  LatestValue<int> state(1);
  Probe<int> early;
  Subscription a = early.listenTo(state.stream());
  state.set(2);
  Probe<int> late;
  Subscription b = late.listenTo(state.stream());
  state.set(3);
  EXPECT_EQ(early.values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(late.values, (std::vector<int>{2, 3}));
  EXPECT_EQ(state.value(), 3);
  state.close();
  Probe<int> afterClose;
  Subscription c = afterClose.listenTo(state.stream());
  EXPECT_EQ(afterClose.values, std::vector<int>{3});
  EXPECT_EQ(afterClose.done, 1);
  EXPECT_EQ(early.done, 1);
}

// Having no value is a state of its own: value() throws and gives no default text, and a listener
// waits for the first set.
TEST(LatestValue, WithoutAValueReplaysNothing) {
  LatestValue<std::string> state;
  EXPECT_THROW(state.value(), std::logic_error);
  Probe<std::string> probe;
  Subscription s = probe.listenTo(state.stream());
  EXPECT_TRUE(probe.values.empty());
  state.set("x");
  EXPECT_EQ(probe.values, std::vector<std::string>{"x"});
}

// firstValue gives 4 and ignores the 5 behind it. A stream that ends without a value leaves it
// nothing to give, which is a logic_error.
TEST(StreamTask, FirstValueAndStreamFromTask) {
  EXPECT_EQ(runUntilComplete(firstValue(Stream<int>::fromValues({4, 5}))), 4);
  EXPECT_THROW(runUntilComplete(firstValue(Stream<int>())), std::logic_error);
  // Both waits below listen to this same stream and both get 9, so one listen does not use it up.
  auto fromTask = streamFromTask<int>([] { return readyTask(9); });
  auto recorded = testing::waitForEmissions(fromTask, 1);
  EXPECT_EQ(recorded.values, std::vector<int>{9});
  EXPECT_EQ(testing::waitForEmission(fromTask), 9);
}

}  // namespace
}  // namespace tarvex
