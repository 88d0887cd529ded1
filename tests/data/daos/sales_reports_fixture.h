// SPDX-License-Identifier: MIT
#pragma once
// A database for the sales list and report reads: the users "ana" and
// "bruno", the payment methods "cash" (built in, "Efectivo"), "card" (built
// in, needs evidence) and "house" ("Cuenta casa"), and the turn "t1" opened by
// ana with 100 in cash. Sales, lines and returns are written straight to the
// tables, so every figure is exactly what a test stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/payment_methods.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

/// Every value a stream delivers while the object lives.
template <class T>
struct Listener {
  explicit Listener(const Stream<T>& stream)
      : subscription(stream.listen([this](const T& value) { values.push_back(value); })) {}
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  /// Pumps the main loop until `count` values have arrived.
  void waitFor(std::size_t count) {
    runUntil([&] { return values.size() >= count; }, kDefaultTimeout, "no new emission");
  }

  std::vector<T> values{};
  Subscription subscription{};
};

/// What a stored sale holds; the rest takes the column defaults.
struct StoredSale {
  std::string id{};
  double total = 0.0;
  DateTime createdAt{};
  std::string paymentMethod = "cash";
  std::string turn = "t1";
  std::optional<std::string> userId{};
  std::optional<std::string> customerId{};
  std::optional<std::string> currencyId{};
  std::optional<std::string> evidence{};
  double taxAmount = 0.0;
  double returnedTotal = 0.0;
};

class SalesReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user("ana", "Ana");
    user("bruno", "Bruno");
    paymentMethod("cash", "Efectivo", {.requiresEvidence = false, .isBuiltIn = true, .sortOrder = 0});
    paymentMethod("card", "Tarjeta", {.requiresEvidence = true, .isBuiltIn = true, .sortOrder = 1});
    paymentMethod("house", "Cuenta casa", {.requiresEvidence = false, .isBuiltIn = true, .sortOrder = 2});
    turn("t1", localTime(2024, 5, 6, 8), 100.0);
  }

  void user(const std::string& id, const std::string& name) {
    runUntilComplete(db->users().insert(UsersCompanion::insert(name, "secret", {.id = id})));
  }
  void paymentMethod(const std::string& id, const std::string& label, PaymentMethodsCompanion rest = {}) {
    rest.id = id;
    runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert(label, std::move(rest))));
  }
  void turn(const std::string& id, DateTime start, double initialCash, WorkingTurnsCompanion rest = {}) {
    rest.id = id;
    runUntilComplete(db->workingTurns().insert(WorkingTurnsCompanion::insert("ana", start, initialCash, std::move(rest))));
  }

  std::string sale(StoredSale s) {
    runUntilComplete(db->sales().insert(SalesCompanion::insert(
        s.total, s.total, 0.0, s.turn,
        {.id = s.id, .taxAmount = s.taxAmount, .paymentMethod = s.paymentMethod, .evidence = s.evidence,
         .createdAt = s.createdAt, .currencyId = s.currencyId, .customerId = s.customerId,
         .servedByUserId = s.userId, .returnedTotal = s.returnedTotal})));
    return s.id;
  }
  /// A line of the sale (none for the product: the line of a deleted one); its id.
  std::string line(const std::string& saleId, std::optional<std::string> productId, std::int64_t quantity,
                   double total) {
    const std::string id = saleId + "-line-" + std::to_string(++lines_);
    runUntilComplete(db->saleItems().insert(SaleItemsCompanion::insert(
        saleId, quantity, quantity == 0 ? 0.0 : total / static_cast<double>(quantity), total,
        {.id = id, .productId = std::move(productId)})));
    return id;
  }
  /// A return of the sale refunding `total`, with one return line per
  /// (sale line id, quantity); the return's id.
  std::string saleReturn(const std::string& saleId, double total, DateTime createdAt,
                         const std::vector<std::pair<std::string, std::int64_t>>& returnedLines = {}) {
    const std::string id = saleId + "-return-" + std::to_string(++returns_);
    runUntilComplete(db->saleReturns().insert(
        SaleReturnsCompanion::insert(saleId, ReturnReason::damaged, "ana", total, {.id = id, .createdAt = createdAt})));
    for (const auto& [lineId, quantity] : returnedLines) {
      runUntilComplete(db->saleReturnItems().insert(SaleReturnItemsCompanion::insert(id, lineId, quantity)));
    }
    return id;
  }

  SalesDao& sales() { return db->salesDao(); }

  DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();

 private:
  int lines_ = 0;
  int returns_ = 0;
};

}  // namespace tarvex::testing
