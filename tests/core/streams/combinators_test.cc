// SPDX-License-Identifier: MIT
#include "core/streams/combinators.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/streams/latest_value.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Stores the handle in keep, because a destroyed Subscription stops delivery. The returned vector
// is a copy taken right after listening; later events appear only in into, which must outlive the
// subscription.
template <class T>
std::vector<T> collect(const Stream<T>& stream, std::vector<T>& into, Subscription& keep) {
  keep = stream.listen([&into](const T& v) { into.push_back(v); });
  return into;
}

// Values pass through where, then distinct, then map. Of 1, 1, -5, 2, 2, 1 the filter drops -5 and
// distinct drops the neighbouring repeats; the last 1 stays because distinct compares only with
// the value just before it. The cancel has to travel back through the three stages to run the
// source's own clean-up.
TEST(Combinators, MapWhereDistinctAndCancellingReachesTheSource) {
  auto source = StreamController<int>::broadcast();
  int cancelled = 0;
  source.setOnCancel([&] { ++cancelled; });
  auto pipeline = map(distinct(where(source.stream(), [](int v) { return v >= 0; })),
                      [](int v) { return std::to_string(v); });
  EXPECT_TRUE(pipeline.isBroadcast());
  std::vector<std::string> seen;
  Subscription subscription;
  collect(pipeline, seen, subscription);
  for (int v : {1, 1, -5, 2, 2, 1}) source.add(v);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "1"}));
  subscription.cancel();
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(source.hasListener());
}

// The mapper throws for 0, which arrives as an error event and does not end the pipeline: 5 still
// gives 10 / 5 = 2.
TEST(Combinators, ThrowingMapperBecomesAnErrorEvent) {
  auto source = StreamController<int>::broadcast();
  std::vector<int> values;
  std::vector<std::string> errors;
  Subscription s = map(source.stream(), [](int v) {
                     if (v == 0) throw std::domain_error("zero");
                     return 10 / v;
                   }).listen([&](const int& v) { values.push_back(v); },
                             [&](std::exception_ptr e) {
                               try {
                                 std::rethrow_exception(e);
                               } catch (const std::exception& ex) {
                                 errors.push_back(ex.what());
                               }
                             });
  source.add(0);
  source.add(5);
  EXPECT_EQ(values, std::vector<int>{2});
  EXPECT_EQ(errors, std::vector<std::string>{"zero"});
}

// Two pipelines listen to one source, and each faults while source.add is running. The fault must
// end up in the error callback of its own pipeline, since an exception leaving add would hit the
// producer and could keep the other pipeline from its event.
TEST(Combinators, FaultsInsideAPipelineBecomeErrorEventsAndNeverReachTheSource) {
  // Builds an error callback that appends the exception's text to the given list. The list is held
  // by reference, so it must outlive the subscription.
  auto errorText = [](std::vector<std::string>& into) {
    return [&into](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        into.push_back(ex.what());
      }
    };
  };
  auto source = StreamController<int>::broadcast();
  std::vector<std::string> distinctErrors;
  Subscription d = distinct(source.stream(), [](int a, int b) -> bool {
                     if (a < 0 || b < 0) throw std::domain_error("no order for negatives");
                     return a == b;
                   }).listen([](const int&) {}, errorText(distinctErrors));
  // An inner single-subscription stream chosen twice refuses its second listen.
  StreamController<int> inner;
  std::vector<std::string> switchErrors;
  std::vector<int> switched;
  Subscription w = switchMap(source.stream(), [&](int) { return inner.stream(); })
                       .listen([&](const int& v) { switched.push_back(v); }, errorText(switchErrors));
  // The first value has no earlier one to be compared with, and switchMap uses up the one listen
  // that inner permits.
  EXPECT_NO_THROW(source.add(1));
  inner.add(7);
  // Now the comparer gets 1 and -1 and throws, while switchMap chooses inner again and its second
  // listen is refused.
  EXPECT_NO_THROW(source.add(-1));
  EXPECT_EQ(distinctErrors, std::vector<std::string>{"no order for negatives"});
  EXPECT_EQ(switched, std::vector<int>{7});
  ASSERT_EQ(switchErrors.size(), 1u);
  EXPECT_NE(switchErrors[0].find("already been listened to"), std::string::npos) << switchErrors[0];
}

// Closing a ends only its share of the merge: b still delivers 3, and done follows the last close.
TEST(Combinators, MergeEndsWhenEveryInputIsDone) {
  auto a = StreamController<int>::broadcast();
  auto b = StreamController<int>::broadcast();
  std::vector<int> seen;
  bool done = false;
  Subscription s = merge<int>({a.stream(), b.stream()}).listen([&](const int& v) { seen.push_back(v); }, {},
                                                               [&] { done = true; });
  a.add(1);
  b.add(2);
  a.close();
  EXPECT_FALSE(done);
  b.add(3);
  b.close();
  EXPECT_TRUE(done);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// Nothing comes out while quantity has no value, although price already holds 2.5. Setting 2 gives
// 2 * 2.5 = 5, and the new price gives 2 * 3 = 6, so a change on either side is combined with the
// latest value of the other.
TEST(Combinators, CombineLatestWaitsForEveryInput) {
  LatestValue<int> quantity;
  LatestValue<double> price(2.5);
  std::vector<double> totals;
  Subscription s = combineLatest(quantity.stream(), price.stream(), [](int q, double p) { return q * p; })
                       .listen([&](const double& t) { totals.push_back(t); });
  EXPECT_TRUE(totals.empty());
  quantity.set(2);
  price.set(3.0);
  EXPECT_EQ(totals, (std::vector<double>{5.0, 6.0}));

  LatestValue<int> x(1);
  LatestValue<int> y(2);
  std::vector<std::vector<int>> lists;
  // Both inputs replay a value on listening, yet the first list is the complete {1, 2}; no shorter
  // list comes out after x alone.
  Subscription t = combineLatest<int>({x.stream(), y.stream()}).listen([&](const std::vector<int>& v) {
    lists.push_back(v);
  });
  y.set(3);
  EXPECT_EQ(lists, (std::vector<std::vector<int>>{{1, 2}, {1, 3}}));
}

// Each new mode cancels the inner subscription and follows the stream chosen for it. Any text
// other than local selects remote here, so client does too. Cancelling the outer subscription must
// also let go of the inner one, which the last check on remote shows.
TEST(Combinators, SwitchMapDropsThePreviousInnerStream) {
  LatestValue<std::string> mode("local");
  auto local = StreamController<int>::broadcast();
  auto remote = StreamController<int>::broadcast();
  int localCancelled = 0;
  local.setOnCancel([&] { ++localCancelled; });
  std::vector<int> seen;
  Subscription s = switchMap(mode.stream(), [&](const std::string& m) {
                     return m == "local" ? local.stream() : remote.stream();
                   }).listen([&](const int& v) { seen.push_back(v); });
  local.add(1);
  mode.set("client");
  EXPECT_EQ(localCancelled, 1);
  local.add(2);  // no longer followed
  remote.add(3);
  s.cancel();
  remote.add(4);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_FALSE(remote.hasListener());
}

// Each value restarts the quiet period, so 1 and 2 are replaced and only 3 comes out. The wait
// goes through runUntil, which keeps the main loop turning until the value arrives.
TEST(Combinators, DebounceDeliversTheLastValueAfterAQuietPeriod) {
  auto source = StreamController<int>::broadcast();
  std::vector<int> seen;
  bool done = false;
  Subscription s = debounce(source.stream(), 20ms).listen([&](const int& v) { seen.push_back(v); }, {},
                                                           [&] { done = true; });
  source.add(1);
  source.add(2);
  source.add(3);
  EXPECT_TRUE(seen.empty());
  testing::runUntil([&] { return !seen.empty(); }, 1s, "debounced value did not arrive");
  EXPECT_EQ(seen, std::vector<int>{3});
  source.add(4);
  source.close();  // the pending value goes out before done
  EXPECT_EQ(seen, (std::vector<int>{3, 4}));
  EXPECT_TRUE(done);
}

TEST(Combinators, DebounceWithMaxWaitDeliversDuringASteadyStream) {
  auto source = StreamController<int>::broadcast();
  std::vector<int> seen;
  Subscription s = debounce(source.stream(), 50ms, 20ms).listen([&](const int& v) { seen.push_back(v); });
  // A value every 5 ms never leaves 50 ms of quiet; the 20 ms bound still lets values out.
  Timer feed = Timer::periodic(5ms, [&, n = 0]() mutable { source.add(++n); });
  // Waiting for two deliveries shows that the maximum wait starts afresh after the first one and
  // is not a single release.
  testing::runUntil([&] { return seen.size() >= 2; }, 2s, "max wait did not deliver");
  feed.cancel();
  // Which numbers come out depends on timing, so only their order is compared: the later delivery
  // must carry a newer value.
  EXPECT_LT(seen.front(), seen.back());
}

}  // namespace
}  // namespace tarvex
