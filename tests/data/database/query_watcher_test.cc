// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>

#include "core/async/spawn.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/database/query_watcher.h"
#include "data/tables/areas.h"
#include "data/tables/payment_methods.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::settleDatabase;
using testing::runUntil;
using testing::runUntilComplete;

// Watches payment_methods in a file database and collects each delivered result in a vector owned
// by the test. Results arrive while the main loop runs, so a test waits for an expected number of
// them, and calls settleDatabase before asserting that nothing more came. The table starts empty
// under the fixture's hooks, so counts begin at 0.
class QueryWatcherTest : public ::testing::Test {
 protected:
  // The callback keeps a reference to seen, so the vector must outlive the watcher; the tests
  // declare it first.
  std::unique_ptr<QueryWatcher<std::int64_t>> watchCount(std::vector<std::int64_t>& seen) {
    return std::make_unique<QueryWatcher<std::int64_t>>(
        *db, TableSet{"payment_methods"},
        [](DatabaseSession& s) {
          return std::get<std::int64_t>(s.select("SELECT COUNT(*) FROM payment_methods")[0].at(0));
        },
        [&seen](const std::int64_t& count) { seen.push_back(count); });
  }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(QueryWatcherTest, ReEmitsAfterAWriteToItsTableOnly) {
  std::vector<std::int64_t> seen;
  auto watcher = watchCount(seen);
  // Waiting here keeps the first read apart from the write; otherwise it could already count the
  // new row and the 0 would never be seen.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first result");
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0}));

  runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo")));
  runUntil([&] { return seen.size() == 2; }, 5s, "no result after the write");
  EXPECT_EQ(seen.back(), 1);

  runUntilComplete(db->areas().insert(AreasCompanion::insert("Cocina")));
  // A raw statement announces nothing either.
  runUntilComplete(db->customStatement("INSERT INTO payment_methods (id, label) VALUES ('x', 'Raw')"));
  settleDatabase(*db);
  EXPECT_EQ(seen.size(), 2u);

  // The third argument names the written table, which is what wakes the watcher. Both the inserted
  // and the raw row go, so the count falls from an unreported 2 to 0.
  runUntilComplete(db->customUpdate("DELETE FROM payment_methods", {}, {"payment_methods"}));
  runUntil([&] { return seen.size() == 3; }, 5s, "no result after the declared update");
  EXPECT_EQ(seen.back(), 0);
}

TEST_F(QueryWatcherTest, ABurstOfWritesIsCoalesced) {
  std::vector<std::int64_t> seen;
  auto watcher = watchCount(seen);
  runUntil([&] { return seen.size() == 1; }, 5s, "no first result");
  // Twenty writes sent at once, as a screen's bulk action would.
  int done = 0;
  for (int i = 0; i < 20; ++i) {
    // Everything is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // while the lambda object is gone once this statement ends.
    spawn([](AppDatabase& database, int i, int& count) -> Task<void> {
      auto insert = database.paymentMethods().insert(PaymentMethodsCompanion::insert("M" + std::to_string(i)));
      co_await std::move(insert);
      ++count;
    }(*db, i, done));
  }
  runUntil([&] { return done == 20 && seen.back() == 20; }, 5s, "the last count never arrived");
  settleDatabase(*db);
  // The limit includes the first result of 0, so twenty writes may add at most three more.
  EXPECT_LE(seen.size(), 4u) << "one run per write instead of coalesced runs";
  EXPECT_EQ(seen.back(), 20);
}

TEST_F(QueryWatcherTest, AStoppedWatcherDeliversNothing) {
  std::vector<std::int64_t> seen;
  auto watcher = watchCount(seen);
  // Stopped before the test runs the main loop, so even the first result must not arrive.
  watcher.reset();
  runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo")));
  settleDatabase(*db);
  EXPECT_TRUE(seen.empty());
}

TEST_F(QueryWatcherTest, AWatchedQueryIsAStream) {
  std::vector<std::size_t> counts;
  Stream<std::vector<sqlite::QueryRow>> stream =
      watchCustomSelect(*db, "SELECT label FROM payment_methods", {}, {"payment_methods"});
  {
    // Leaving the inner block destroys this object and so ends the subscription, while stream
    // itself lives on.
    Subscription subscription = stream.listen([&](const auto& rows) { counts.push_back(rows.size()); });
    runUntil([&] { return counts.size() == 1; }, 5s, "no first result");
    runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo")));
    runUntil([&] { return counts.size() == 2; }, 5s, "no result after the write");
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1}));
  // After the subscription ends nothing more arrives.
  runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Tarjeta")));
  settleDatabase(*db);
  EXPECT_EQ(counts.size(), 2u);
}

}  // namespace
}  // namespace tarvex
