// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/async/main_context.h"
#include "core/async/spawn.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/payment_methods.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

class TransactionTest : public ::testing::Test {
 protected:
  Task<void> insertLabel(std::string label) {
    auto insert = db->paymentMethods().insert(PaymentMethodsCompanion::insert(std::move(label)));
    co_await std::move(insert);
  }

  std::vector<std::string> labels() {
    auto rows = runUntilComplete(db->customSelect("SELECT label FROM payment_methods ORDER BY rowid"));
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(std::get<std::string>(row.at(0)));
    return out;
  }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(TransactionTest, CommitsWhenTheBlockCompletesAndRollsBackWhenItThrows) {
  runUntilComplete(db->transaction([&]() -> Task<void> {
    auto a = insertLabel("A");
    co_await std::move(a);
  }));
  EXPECT_THROW(runUntilComplete(db->transaction([&]() -> Task<void> {
                 auto b = insertLabel("B");
                 co_await std::move(b);
                 throw std::runtime_error("checkout failed");
               })),
               std::runtime_error);
  EXPECT_EQ(labels(), (std::vector<std::string>{"A"}));
}

TEST_F(TransactionTest, ANestedTransactionJoinsAsASavepoint) {
  const int result = runUntilComplete(db->transaction([&]() -> Task<int> {
    auto a = insertLabel("A");
    co_await std::move(a);
    try {
      auto inner = db->transaction([&]() -> Task<void> {
        auto b = insertLabel("B");
        co_await std::move(b);
        throw std::runtime_error("inner fails");
      });
      co_await std::move(inner);
    } catch (const std::runtime_error&) {
    }
    auto nested = db->transaction([&]() -> Task<void> {
      auto c = insertLabel("C");
      co_await std::move(c);
    });
    co_await std::move(nested);
    co_return 7;
  }));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(labels(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(TransactionTest, OtherStatementsWaitUntilTheTransactionEnds) {
  std::optional<std::int64_t> seen;
  bool done = false;
  spawn(db->transaction([&]() -> Task<void> {
    auto a = insertLabel("A");
    co_await std::move(a);
    // Meanwhile a reader outside the transaction (started from the main
    // loop, not from the block) asks for the count.
    postToMain([&] {
      spawn([](AppDatabase& database, std::optional<std::int64_t>& out) -> Task<void> {
        auto rows = database.customSelect("SELECT COUNT(*) FROM payment_methods");
        out = std::get<std::int64_t>((co_await std::move(rows))[0].at(0));
      }(*db, seen));
    });
    auto slow = db->run({}, [](DatabaseSession&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    co_await std::move(slow);
    auto b = insertLabel("B");
    co_await std::move(b);
    done = true;
  }));
  runUntil([&] { return seen.has_value(); }, std::chrono::seconds(5), "the outside read never ran");
  EXPECT_TRUE(done);
  EXPECT_EQ(*seen, 2);  // never the half-done transaction
}

TEST_F(TransactionTest, WatchersHearOnlyOfCommittedWrites) {
  std::vector<TableSet> heard;
  auto registration = db->tableUpdates().listen({"payment_methods"}, [&](const TableSet& t) { heard.push_back(t); });
  EXPECT_THROW(runUntilComplete(db->transaction([&]() -> Task<void> {
                 auto a = insertLabel("A");
                 co_await std::move(a);
                 throw std::runtime_error("rolled back");
               })),
               std::runtime_error);
  EXPECT_TRUE(heard.empty());

  runUntilComplete(db->transaction([&]() -> Task<void> {
    auto a = insertLabel("A");
    co_await std::move(a);
    EXPECT_TRUE(heard.empty());  // not before the outermost commit
    auto nested = db->transaction([&]() -> Task<void> {
      auto b = insertLabel("B");
      co_await std::move(b);
    });
    co_await std::move(nested);
    EXPECT_TRUE(heard.empty());
  }));
  EXPECT_EQ(heard, (std::vector<TableSet>{{"payment_methods"}}));
}

TEST_F(TransactionTest, AJobInATransactionIsAllOrNothing) {
  EXPECT_THROW(runUntilComplete(db->runInTransaction({"payment_methods"},
                                                     [](DatabaseSession& s) {
                                                       s.execute("INSERT INTO payment_methods (id, label) VALUES ('1', 'A')");
                                                       s.execute("INSERT INTO payment_methods (id, label) VALUES ('1', 'B')");
                                                     })),
               sqlite::Exception);
  EXPECT_TRUE(labels().empty());
}

}  // namespace
}  // namespace tarvex
