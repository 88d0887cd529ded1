// SPDX-License-Identifier: MIT
#include "repositories/taxes/local_tax_repository.h"

#include <gtest/gtest.h>

#include "repositories/support/repository_fixture.h"
#include "repositories/taxes/tax_providers.h"
#include "repositories/taxes/tax_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

using std::chrono::milliseconds;

// Checks creating, updating, deleting and listing taxes against a fixture database, together with
// the calls recorded by the interceptor. Most tests take the repository from its provider. The two
// about time build one by hand around a clock they move themselves, so validity boundaries are
// crossed without waiting. In those, the active list asks the clock for a wake-up, the test
// advances the clock, and the woken callback emits the next list and asks for the next wake-up.
constexpr std::int64_t kStart = 1'700'000'000;

// A clock the test moves by hand; wake-ups run when the time they wait for is reached.
class HandClock {
 public:
  // dueMicros is the absolute moment, while after keeps the wait as it was requested, so tests can
  // compare it directly. The active flag is shared with the Subscription handed out, and entries
  // stay in the list once they are spent or cancelled.
  struct Wake {
    std::int64_t dueMicros;
    milliseconds after;
    std::function<void()> wake;
    std::shared_ptr<bool> active;
  };

  // Both callbacks capture this, so the HandClock must outlive the repository using it. The tests
  // declare it first for that reason.
  ValidityClock clock() {
    return {.now = [this] { return now; },
            .wakeAfter = [this](milliseconds after, std::function<void()> wake) {
              auto active = std::make_shared<bool>(true);
              // The wait counts from the hand-set time: 61'000 ms requested at kStart falls due at
              // kStart + 61 s.
              wakes.push_back({now.microsecondsSinceEpoch() + after.count() * 1000, after, std::move(wake), active});
              return Subscription([active] { *active = false; });
            }};
  }
  /// The waits still pending.
  std::vector<milliseconds> pending() const {
    std::vector<milliseconds> waits;
    for (const Wake& w : wakes)
      if (*w.active) waits.push_back(w.after);
    return waits;
  }
  // The time is set before anything runs, so a woken callback that reads the clock sees the new
  // moment. Each due wake is marked inactive first, which leaves only newly requested waits in
  // pending().
  void advanceTo(DateTime moment) {
    now = moment;
    std::vector<Wake> due;
    for (Wake& w : wakes)
      if (*w.active && w.dueMicros <= now.microsecondsSinceEpoch()) {
        *w.active = false;
        due.push_back(w);
      }
    // Callbacks run after the scan because they may request another wake. That appends to wakes
    // and would invalidate the loop above.
    for (Wake& w : due) w.wake();
  }

  DateTime now = DateTime::fromSeconds(kStart);
  std::vector<Wake> wakes;
};

// Bounds are in seconds since the epoch; one left out stays unset, meaning no limit on that side.
Tax tax(std::string id, std::string name, bool active = true, std::optional<std::int64_t> start = std::nullopt,
        std::optional<std::int64_t> end = std::nullopt) {
  Tax t{.id = std::move(id), .name = std::move(name), .rate = 16.0, .isActive = active};
  if (start) t.startDate = DateTime::fromSeconds(*start);
  if (end) t.endDate = DateTime::fromSeconds(*end);
  return t;
}

std::vector<std::string> names(const std::vector<Tax>& taxes) {
  std::vector<std::string> out;
  for (const Tax& t : taxes) out.push_back(t.name);
  return out;
}

class TaxRepositoryTest : public ::testing::Test {
 protected:
  // Must stay above repository, whose initializer reads from it.
  RepositoryFixture fixture;
  std::shared_ptr<TaxRepository> repository = fixture.read(taxRepositoryProvider);
};

TEST_F(TaxRepositoryTest, CreateAnswersTheIdAndHandsOverTheStoredRow) {
  const CommandResult created = runUntilComplete(repository->create(tax("t1", "IVA")));
  EXPECT_TRUE(created.success);
  EXPECT_EQ(created.resultEntityId, "t1");
  const Tax stored = *runUntilComplete(repository->getById("t1"));
  // The helper sets no creation time, so a value here was filled in on the way to the database.
  EXPECT_NE(stored.createdAt, DateTime());
  EXPECT_TRUE(stored.updatedAt.has_value());
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create tax"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["id"], stored.id);
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"]["name"], stored.name);
  EXPECT_EQ(runUntilComplete(repository->getById("nobody")), std::nullopt);
}

TEST_F(TaxRepositoryTest, SwitchingATaxOffKeepsEverythingElseAndStampsTheUpdate) {
  Tax original = tax("t1", "IVA", true, kStart - 10, kStart + 10);
  original.note = "nota";
  original.iconCode = 7;
  original.colorValue = 0xFF00FF;
  runUntilComplete(repository->create(original));
  const Tax before = *runUntilComplete(repository->getById("t1"));
  // Drops the recorded create, so the later checks see the update alone.
  fixture.interceptor->clear();

  Tax off = before;
  off.isActive = false;
  // Taken before the write as a lower bound for updatedAt, and compared in whole seconds so a lost
  // fraction cannot fail the test.
  const DateTime writeTime = DateTime::now();
  const CommandResult updated = runUntilComplete(repository->update(off));
  EXPECT_EQ(updated.resultEntityId, std::nullopt);

  const Tax after = *runUntilComplete(repository->getById("t1"));
  EXPECT_FALSE(after.isActive);
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.rate, before.rate);
  EXPECT_EQ(after.startDate, before.startDate);
  EXPECT_EQ(after.endDate, before.endDate);
  EXPECT_EQ(after.note, "nota");
  EXPECT_EQ(after.iconCode, 7);
  EXPECT_EQ(after.colorValue, 0xFF00FF);
  EXPECT_EQ(after.createdAt, before.createdAt);
  EXPECT_GE(after.updatedAt->secondsSinceEpoch(), writeTime.secondsSinceEpoch());
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"update tax"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"]["isActive"], false);
}

TEST_F(TaxRepositoryTest, ARefusedWriteHandsNothingOver) {
  // An empty name makes the create fail with an exception, not with an unsuccessful result.
  EXPECT_NE(failureOf([&] { runUntilComplete(repository->create(tax("t1", ""))); }), "no failure");
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(TaxRepositoryTest, BothStreamsListByNameAndLoseADeletedTax) {
  // The provider's repository is not driven by a HandClock, so the expired tax is dated from the
  // real time: it ended 86400 seconds, one day, ago.
  const std::int64_t now = DateTime::now().secondsSinceEpoch();
  runUntilComplete(repository->create(tax("a", "B siempre")));
  runUntilComplete(repository->create(tax("b", "A vencido ayer", true, std::nullopt, now - 86400)));
  runUntilComplete(repository->create(tax("c", "C apagado", false)));
  EXPECT_EQ(names(runUntilComplete(firstResult(*fixture.container, taxesStreamProvider))),
            (std::vector<std::string>{"A vencido ayer", "B siempre", "C apagado"}));
  EXPECT_EQ(names(runUntilComplete(firstResult(*fixture.container, activeTaxesProvider))),
            (std::vector<std::string>{"B siempre"}));

  fixture.interceptor->clear();
  runUntilComplete(repository->deleteById("a"));
  EXPECT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"delete tax"});
  // Only "a" was active and in force, so the active list becomes empty while the full list keeps
  // the expired and the switched-off tax.
  EXPECT_TRUE(waitForEmission(repository->watchActiveTaxes()).empty());
  EXPECT_EQ(waitForEmission(repository->watchAll()).size(), 2u);
}

TEST_F(TaxRepositoryTest, TaxesInForceFollowTheClockWithoutAWriteOrARestart) {
  HandClock hand;
  // The aliasing shared_ptr points at the DAO but shares ownership of the database, which keeps
  // the DAO's owner alive.
  LocalTaxRepository timed(std::shared_ptr<TaxesDao>(fixture.database, &fixture.db().taxesDao()), fixture.interceptor,
                           hand.clock());
  runUntilComplete(timed.create(tax("a", "A siempre")));
  runUntilComplete(timed.create(tax("b", "B vence", true, std::nullopt, kStart + 60)));
  runUntilComplete(timed.create(tax("c", "C empieza", true, kStart + 120)));
  runUntilComplete(timed.create(tax("d", "D apagado", false, kStart + 30)));  // no boundary of its own

  auto lists = std::make_shared<std::vector<std::vector<std::string>>>();
  Subscription subscription =
      timed.watchActiveTaxes().listen([lists](const std::vector<Tax>& taxes) { lists->push_back(names(taxes)); });
  // The first list arrives through the main loop; the later ones come within advanceTo, which is
  // why they are checked without waiting.
  runUntil([&] { return lists->size() == 1; }, kDefaultTimeout, "first list");
  EXPECT_EQ(lists->back(), (std::vector<std::string>{"A siempre", "B vence"}));
  // In force through its end second; the wake-up is for the second after.
  EXPECT_EQ(hand.pending(), std::vector<milliseconds>{milliseconds(61'000)});

  // The wake is due at kStart + 61, so nothing runs yet and B stays listed during its end second.
  hand.advanceTo(DateTime::fromSeconds(kStart + 60));
  EXPECT_EQ(lists->size(), 1u);
  hand.advanceTo(DateTime::fromSeconds(kStart + 61));
  ASSERT_EQ(lists->size(), 2u);
  EXPECT_EQ(lists->back(), (std::vector<std::string>{"A siempre"}));
  // The next boundary is C's start at 120; seen from 61, that leaves 59 seconds.
  EXPECT_EQ(hand.pending(), std::vector<milliseconds>{milliseconds(59'000)});

  // A start second already counts as in force, unlike an end, which takes effect one second later.
  // With no boundary left, no further wake is requested.
  hand.advanceTo(DateTime::fromSeconds(kStart + 120));
  ASSERT_EQ(lists->size(), 3u);
  EXPECT_EQ(lists->back(), (std::vector<std::string>{"A siempre", "C empieza"}));
  EXPECT_TRUE(hand.pending().empty());

  subscription.cancel();
  EXPECT_TRUE(hand.pending().empty());
}

TEST_F(TaxRepositoryTest, AFarBoundaryIsLookedAtAgainWithinTenMinutesAndCancellingWithdrawsTheWake) {
  HandClock hand;
  LocalTaxRepository timed(std::shared_ptr<TaxesDao>(fixture.database, &fixture.db().taxesDao()), fixture.interceptor,
                           hand.clock());
  runUntilComplete(timed.create(tax("b", "B vence", true, std::nullopt, kStart + 86400)));
  Subscription subscription = timed.watchActiveTaxes().listen([](const std::vector<Tax>&) {});
  runUntil([&] { return !hand.pending().empty(); }, kDefaultTimeout, "a wake-up");
  // The boundary is about a day away, but the wait is capped at 600 seconds.
  EXPECT_EQ(hand.pending(), std::vector<milliseconds>{milliseconds(600'000)});
  subscription.cancel();
  EXPECT_TRUE(hand.pending().empty());
}

}  // namespace
}  // namespace tarvex::testing
