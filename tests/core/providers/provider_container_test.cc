// SPDX-License-Identifier: MIT
#include "core/providers/provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/timer.h"
#include "core/streams/stream.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

// Counts builds and disposals of the objects a provider hands out.
struct Counts {
  int built = 0;
  int disposed = 0;
};

struct Database {
  explicit Database(int n) : generation(n) {}
  int generation;
};

struct Repository {
  std::shared_ptr<Database> database;
  std::string mode;
};

enum class Mode { local, client };

class ModeNotifier : public Notifier<Mode> {
 public:
  ModeNotifier() : Notifier(Mode::local) {}
  void set(Mode mode) { setState(mode); }
};

// The fixture holds the providers so that each test gets fresh identities.
struct Wiring {
  // The build lambdas below capture this, so a Wiring has to stay where it was created. The tests
  // declare it before the container, which makes it outlive the container and the disposal
  // callbacks registered there.
  Counts database;
  Counts repositoryA;
  Counts repositoryB;

  NotifierProvider<ModeNotifier> modeProvider{[](Ref&) { return std::make_shared<ModeNotifier>(); }};

  Provider<std::shared_ptr<Database>> databaseProvider{[this](Ref& ref) {
    // Counted before the Database is made, so the number doubles as its generation: 1 for the
    // first build, 2 for the one after an invalidation.
    ++database.built;
    ref.onDispose([this] { ++database.disposed; });
    return std::make_shared<Database>(database.built);
  }};

  Provider<std::shared_ptr<Repository>> makeRepository(Counts& counts) {
    // counts refers to a member of Wiring, not to a local, so the lambdas may keep the reference
    // after makeRepository returns.
    return Provider<std::shared_ptr<Repository>>([this, &counts](Ref& ref) {
      ++counts.built;
      ref.onDispose([&counts] { ++counts.disposed; });
      // The two watches make the repository depend on the mode and on the database, so a change of
      // either one discards it.
      Mode mode = ref.watch(modeProvider);
      return std::make_shared<Repository>(
          Repository{ref.watch(databaseProvider), mode == Mode::client ? "remote" : "local"});
    });
  }
  Provider<std::shared_ptr<Repository>> repositoryAProvider = makeRepository(repositoryA);
  Provider<std::shared_ptr<Repository>> repositoryBProvider = makeRepository(repositoryB);
};

TEST(ProviderContainer, ProviderWatchedByTwoDependantsIsBuiltOnce) {
  Wiring w;
  ProviderContainer container;
  auto a = container.read(w.repositoryAProvider);
  auto b = container.read(w.repositoryBProvider);
  EXPECT_EQ(w.database.built, 1);
  EXPECT_EQ(a->database, b->database);
  EXPECT_EQ(container.read(w.repositoryAProvider), a);  // cached
}

TEST(ProviderContainer, InvalidatingRecreatesBothDependantsAndDisposesTheOldValue) {
  Wiring w;
  ProviderContainer container;
  std::vector<int> seenByA;
  Subscription listenA = container.listen(w.repositoryAProvider, [&](const std::shared_ptr<Repository>& r) {
    seenByA.push_back(r->database->generation);
  });
  // Holding the old repository keeps its address taken, so the inequality below cannot fail
  // through a new object landing in the same place.
  auto oldB = container.read(w.repositoryBProvider);

  // Disposal reaches the dependants within this call: all three counters are checked before a read
  // or a pump could cause a rebuild.
  container.invalidate(w.databaseProvider);
  EXPECT_EQ(w.database.disposed, 1);
  EXPECT_EQ(w.repositoryA.disposed, 1);
  EXPECT_EQ(w.repositoryB.disposed, 1);

  auto newB = container.read(w.repositoryBProvider);  // rebuilt at its next read
  EXPECT_NE(newB, oldB);
  // The read of B has already rebuilt the database as generation 2. The pump then rebuilds A on
  // that same object, which is why the database count ends at 2 and not 3.
  EXPECT_EQ(newB->database->generation, 2);
  container.pump();  // the listened one is rebuilt on idle; pump does it now
  EXPECT_EQ(seenByA, std::vector<int>{2});
  EXPECT_EQ(w.database.built, 2);
  EXPECT_EQ(w.repositoryA.built, 2);
  EXPECT_EQ(w.repositoryB.built, 2);
}

TEST(ProviderContainer, ListenedDependantsAreRebuiltOnIdleWhenAWatchedStateChanges) {
  Wiring w;
  ProviderContainer container;
  std::vector<std::string> modes;
  Subscription s = container.listen(w.repositoryAProvider,
                                    [&](const std::shared_ptr<Repository>& r) { modes.push_back(r->mode); });
  auto before = container.read(w.repositoryAProvider);
  container.read(w.modeProvider.notifier())->set(Mode::client);
  // The old build is disposed inside set(); its replacement comes later, from the main loop that
  // runUntil turns for up to one second.
  EXPECT_EQ(w.repositoryA.disposed, 1);
  runUntil([&] { return !modes.empty(); }, 1s, "dependant was not rebuilt");
  EXPECT_EQ(modes, std::vector<std::string>{"remote"});
  EXPECT_EQ(w.database.built, 1);  // the database did not depend on the mode

  container.read(w.modeProvider.notifier())->set(Mode::client);  // equal state: nothing happens
  container.pump();
  EXPECT_EQ(w.repositoryA.built, 2);
}

TEST(ProviderContainer, AutoDisposeGoesWithItsLastListenerAndKeptAliveStays) {
  Counts kept;
  Counts transient;
  Provider<int> keptProvider([&](Ref& ref) {
    ++kept.built;
    ref.onDispose([&] { ++kept.disposed; });
    return 1;
  });
  Provider<int> transientProvider(
      [&](Ref& ref) {
        ++transient.built;
        ref.onDispose([&] { ++transient.disposed; });
        return 2;
      },
      {.autoDispose = true, .name = "transient"});
  ProviderContainer container;
  {
    // The inner scope ends a and c through their destructors, while b is cancelled by hand, so
    // both ways of ending a subscription are covered.
    Subscription a = container.listen(keptProvider, [](const int&) {});
    Subscription b = container.listen(transientProvider, [](const int&) {});
    Subscription c = container.listen(transientProvider, [](const int&) {});
    b.cancel();
    testing::drainPending();  // the idle flush a disposal would run in
    EXPECT_EQ(transient.disposed, 0);  // one listener is left
  }
  testing::drainPending();
  EXPECT_EQ(transient.disposed, 1);
  // isBuilt looks without building. A read here would create the very value whose absence is being
  // checked.
  EXPECT_FALSE(container.isBuilt(transientProvider));
  EXPECT_EQ(kept.disposed, 0);
  EXPECT_TRUE(container.isBuilt(keptProvider));

  // A plain read keeps an auto-dispose provider only until idle.
  EXPECT_EQ(container.read(transientProvider), 2);
  testing::drainPending();
  EXPECT_EQ(transient.built, 2);
  EXPECT_EQ(transient.disposed, 2);
}

TEST(ProviderContainer, AKeepAliveHoldDefersAutoDisposeUntilReleased) {
  Counts counts;
  // Shared between the build, which fills it, and the test, which releases it later. Until then
  // the provider outlives its single read although nothing listens to it.
  auto hold = std::make_shared<Subscription>();
  Provider<int> held(
      [&](Ref& ref) {
        ++counts.built;
        ref.onDispose([&] { ++counts.disposed; });
        *hold = ref.keepAlive();
        return 1;
      },
      {.autoDispose = true});
  ProviderContainer container;
  EXPECT_EQ(container.read(held), 1);
  testing::drainPending();
  EXPECT_TRUE(container.isBuilt(held));
  hold->cancel();
  hold->cancel();  // released once
  testing::drainPending();
  EXPECT_EQ(counts.disposed, 1);
  EXPECT_FALSE(container.isBuilt(held));
}

TEST(ProviderContainer, AutoDisposeDependencyLivesAsLongAsItsWatcher) {
  Counts dao;
  Provider<int> daoProvider(
      [&](Ref& ref) {
        ++dao.built;
        ref.onDispose([&] { ++dao.disposed; });
        return 7;
      },
      {.autoDispose = true});
  // userProvider is the sole watcher of daoProvider, so this watch is what keeps the dao alive;
  // the value read below is 7 + 1 = 8.
  Provider<int> userProvider([&](Ref& ref) { return ref.watch(daoProvider) + 1; }, {.autoDispose = true});
  ProviderContainer container;
  Subscription s = container.listen(userProvider, [](const int&) {});
  EXPECT_EQ(container.read(userProvider), 8);
  container.pump();
  EXPECT_EQ(dao.disposed, 0);
  s.cancel();
  container.pump();
  // One pump takes both down: once the user provider goes, its dependency has no watcher left and
  // goes in the same pump.
  EXPECT_EQ(dao.disposed, 1);
  EXPECT_FALSE(container.isBuilt(userProvider));
}

// Family argument with two parts. The defaulted comparison, the field list and the hash declared
// after the namespace let separately made queries with equal table and page lead to one built
// value.
struct Query {
  std::string table;
  int page = 0;
  bool operator==(const Query&) const = default;
  static constexpr std::string_view typeName = "Query";
  static constexpr auto fields = std::tuple{field("table", &Query::table), field("page", &Query::page)};
};

}  // namespace
}  // namespace tarvex
// Placed at global scope, which is why both namespaces are closed above and reopened below. The
// unnamed namespace does not get in the way, since its members are reachable through tarvex.
TARVEX_VALUE_HASH(tarvex::Query)

namespace tarvex {
namespace {

TEST(ProviderContainer, FamilyGivesEqualObjectsForEqualArguments) {
  int built = 0;
  Family<Provider<std::shared_ptr<std::string>>, Query> byQuery([&](Ref&, const Query& q) {
    ++built;
    return std::make_shared<std::string>(q.table + "#" + std::to_string(q.page));
  });
  ProviderContainer container;
  auto first = container.read(byQuery(Query{"sales", 1}));
  auto again = container.read(byQuery(Query{"sales", 1}));
  auto other = container.read(byQuery(Query{"sales", 2}));
  // These compare shared_ptr addresses, so equality means one cached string and not merely equal
  // text.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(*other, "sales#2");
  EXPECT_EQ(built, 2);
  container.invalidate(byQuery);  // the whole family
  EXPECT_FALSE(container.isBuilt(byQuery(Query{"sales", 1})));
  EXPECT_FALSE(container.isBuilt(byQuery(Query{"sales", 2})));
}

TEST(ProviderContainer, OverridesReplaceABuildInOneContainerOnly) {
  Provider<std::string> name([](Ref&) { return std::string("real"); });
  // Not overridden in either container, but its watch is resolved in the container that reads it.
  // The same provider therefore greets with the real name in one and with the fake name in the
  // other.
  Provider<std::string> greeting([&](Ref& ref) { return "hello " + ref.watch(name); });
  Family<Provider<int>, int> doubled([](Ref&, const int& n) { return n * 2; });
  ProviderContainer real;
  // Three kinds of override: a fixed value, a new build for a whole family, and a new build for a
  // single member. Without the last, doubled(5) would give -5 here.
  ProviderContainer fake({name.overrideWithValue("fake"), doubled.overrideWith([](Ref&, const int& n) { return -n; }),
                          doubled(5).overrideWith([](Ref&) { return 500; })});
  EXPECT_EQ(real.read(greeting), "hello real");
  EXPECT_EQ(fake.read(greeting), "hello fake");
  EXPECT_EQ(real.read(doubled(3)), 6);
  EXPECT_EQ(fake.read(doubled(3)), -3);
  EXPECT_EQ(fake.read(doubled(5)), 500);  // an override of one member wins over the family's
}

TEST(ProviderContainer, BuildErrorsAndCyclesSurfaceAtTheRead) {
  Provider<int> failing([](Ref&) -> int { throw std::runtime_error("RemoteQueryManager not available"); });
  // The + 1 is not reached: the watch rethrows the failure, so the dependant fails with the same
  // type and message.
  Provider<int> dependant([&](Ref& ref) { return ref.watch(failing) + 1; });
  ProviderContainer container;
  EXPECT_THROW(container.read(dependant), std::runtime_error);
  std::vector<std::string> errors;
  // The last argument asks for the current state at once. That is why the error is already in the
  // list with no pump in between.
  Subscription s = container.listen(
      dependant, [](const int&) {},
      [&](std::exception_ptr e) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& ex) {
          errors.push_back(ex.what());
        }
      },
      true);
  EXPECT_EQ(errors, std::vector<std::string>{"RemoteQueryManager not available"});

  // cyclic and partner need each other, so the first one calls through this function object, which
  // is filled in once both exist. Reading cyclic then runs cyclic, selfish, partner and cyclic
  // again, which must end in a logic_error instead of endless recursion.
  std::function<int(Ref&)> selfish;
  Provider<int> cyclic([&](Ref& ref) { return selfish(ref); }, {.name = "cyclic"});
  Provider<int> partner([&](Ref& ref) { return ref.watch(cyclic); });
  selfish = [&](Ref& ref) { return ref.watch(partner); };
  EXPECT_THROW(container.read(cyclic), std::logic_error);
}

TEST(ProviderContainer, ARefOfADisposedBuildRefusesToWork) {
  // Outlives the build: the copy taken inside is used after the invalidation, when even a read of
  // the untouched source has to be refused.
  std::optional<Ref> kept;
  Provider<int> source([](Ref&) { return 1; });
  Provider<int> holder([&](Ref& ref) {
    kept = ref;
    return ref.watch(source);
  });
  ProviderContainer container;
  container.read(holder);
  EXPECT_TRUE(kept->isAlive());
  container.invalidate(holder);
  EXPECT_FALSE(kept->isAlive());
  EXPECT_THROW(kept->read(source), std::logic_error);
}

TEST(StreamProvider, GivesLoadingThenEachEventAndCancelsOnDispose) {
  auto controller = StreamController<int>::broadcast();
  StreamProvider<int> counter([&](Ref&) { return controller.stream(); });
  ProviderContainer container;
  std::vector<AsyncValue<int>> states;
  Subscription s = container.listen(counter, [&](const AsyncValue<int>& v) { states.push_back(v); });
  EXPECT_TRUE(container.read(counter).isLoading());
  controller.add(1);
  controller.addError(std::make_exception_ptr(std::runtime_error("query failed")));
  // Events arrive during add() itself, without a pump. The loading state is absent because this
  // listener did not ask for the current one.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].value(), 1);
  EXPECT_TRUE(states[1].hasError());
  EXPECT_THROW(states[1].value(), std::runtime_error);
  container.invalidate(counter);
  EXPECT_FALSE(controller.hasListener());
  container.pump();
  EXPECT_TRUE(controller.hasListener());
}

// A builder that throws before it has a stream or a task to give (a live
// query without a connection) leaves the provider in its error state, which
// listeners see as a value, never as an uncaught error; the next build may work.
TEST(StreamAndFutureProvider, ABuilderThatThrowsGivesTheErrorState) {
  // Captured by reference in both builders, so flipping it changes the outcome of the next build
  // without touching the providers.
  bool connected = false;
  auto controller = StreamController<int>::broadcast();
  StreamProvider<int> live([&](Ref&) -> Stream<int> {
    if (!connected) throw std::runtime_error("Not connected to server");
    return controller.stream();
  });
  FutureProvider<int> once([&](Ref) -> Task<int> {
    if (!connected) throw std::runtime_error("Not connected to server");
    return readyTask(7);
  });
  ProviderContainer container;
  std::vector<bool> liveErrors;
  Subscription s = container.listen(live, [&](const AsyncValue<int>& v) { liveErrors.push_back(v.hasError()); },
                                    nullptr, true);
  EXPECT_TRUE(container.read(live).hasError());
  EXPECT_THROW(container.read(live).value(), std::runtime_error);
  EXPECT_TRUE(container.read(once).hasError());
  EXPECT_EQ(liveErrors, std::vector<bool>{true});

  connected = true;
  container.invalidate(live);
  container.invalidate(once);
  // Rebuilds live, which is listened to, and so subscribes it to the stream before 3 is added; an
  // event sent earlier would have had no receiver.
  container.pump();
  controller.add(3);
  EXPECT_EQ(container.read(live).value(), 3);
  runUntil([&] { return container.read(once).hasValue(); }, 1s, "future provider did not complete");
  EXPECT_EQ(container.read(once).value(), 7);
}

TEST(FutureProvider, GivesLoadingThenTheResultAndIgnoresADisposedBuild) {
  int started = 0;
  FutureProvider<std::string> greeting([&](Ref) -> Task<std::string> {
    ++started;
    // The coroutine takes the number as a parameter, which is copied into its frame. A capture
    // would live in the lambda object, a temporary that is gone by the time delay() resumes.
    return [](int n) -> Task<std::string> {
      co_await delay(1ms);
      co_return "build " + std::to_string(n);
    }(started);
  });
  ProviderContainer container;
  EXPECT_TRUE(container.read(greeting).isLoading());
  container.invalidate(greeting);  // the first build's result must never land
  std::optional<std::string> value;
  Subscription s = container.listen(greeting, [&](const AsyncValue<std::string>& v) {
    if (v.hasValue()) value = v.value();
  });
  runUntil([&] { return value.has_value(); }, 1s, "future provider did not complete");
  EXPECT_EQ(*value, "build 2");
  testing::drainPending();  // the first build's delay, started earlier, is due by now
  EXPECT_EQ(container.read(greeting).value(), "build 2");
}

TEST(FutureProvider, FirstResultAwaitsTheDataOrTheError) {
  FutureProvider<int> slow([](Ref) -> Task<int> {
    return []() -> Task<int> {
      co_await delay(1ms);
      co_return 41;
    }();
  });
  FutureProvider<int> broken([](Ref) { return failedTask<int>(std::make_exception_ptr(std::runtime_error("no"))); });
  ProviderContainer container;
  EXPECT_EQ(testing::runUntilComplete(firstResult(container, slow)), 41);
  EXPECT_EQ(testing::runUntilComplete(firstResult(container, slow)), 41);  // already there
  EXPECT_THROW(testing::runUntilComplete(firstResult(container, broken)), std::runtime_error);
}

// A coroutine build holds its own Ref: it reads through it after resuming,
// long after the call that started it has returned.
const Provider<int> basePriceProvider{[](Ref&) { return 40; }};
const FutureProvider<int> pricedLaterProvider{[](Ref ref) -> Task<int> {
  co_await delay(1ms);
  co_return ref.read(basePriceProvider) + 2;
}};
// The argument 5 gives 40 + 5 = 45. Unlike the provider above, this one watches after the
// suspension, so a dependency can also be added late.
const Family<FutureProvider<int>, int> pricedForProvider{[](Ref ref, int extra) -> Task<int> {
  co_await delay(1ms);
  co_return ref.watch(basePriceProvider) + extra;
}};
// A build that takes a Ref& would keep a reference to the caller's frame.
static_assert(!std::is_constructible_v<FutureProvider<int>, Task<int> (*)(Ref&)>);

TEST(FutureProvider, ACoroutineBuildUsesItsRefAfterASuspension) {
  ProviderContainer container;
  EXPECT_EQ(testing::runUntilComplete(firstResult(container, pricedLaterProvider)), 42);
  EXPECT_EQ(testing::runUntilComplete(firstResult(container, pricedForProvider(5))), 45);
  // The replacement is a coroutine too and multiplies instead of adding, so its 40 * 2 = 80 cannot
  // be mistaken for the 42 of the replaced build.
  ProviderContainer overridden({pricedForProvider.overrideWith([](Ref ref, int extra) -> Task<int> {
    co_await delay(1ms);
    co_return ref.read(basePriceProvider) * extra;
  })});
  EXPECT_EQ(testing::runUntilComplete(firstResult(overridden, pricedForProvider(2))), 80);
}

TEST(NotifierProvider, WatchingTheStateRebuildsButWatchingTheNotifierDoesNot) {
  Wiring w;
  int byState = 0;
  int byObject = 0;
  Provider<Mode> stateWatcher([&](Ref& ref) {
    ++byState;
    return ref.watch(w.modeProvider);
  });
  Provider<std::shared_ptr<ModeNotifier>> objectWatcher([&](Ref& ref) {
    ++byObject;
    return ref.watch(w.modeProvider.notifier());
  });
  ProviderContainer container;
  auto notifier = container.read(objectWatcher);
  EXPECT_EQ(container.read(stateWatcher), Mode::local);
  notifier->set(Mode::client);
  EXPECT_EQ(container.read(stateWatcher), Mode::client);
  // The notifier object survives its state change, so a provider that watches just the object
  // keeps its value: two builds by state against one by object.
  EXPECT_EQ(container.read(objectWatcher), notifier);
  EXPECT_EQ(byState, 2);
  EXPECT_EQ(byObject, 1);
}

}  // namespace
}  // namespace tarvex
