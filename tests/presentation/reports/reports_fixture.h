// SPDX-License-Identifier: MIT
#pragma once
// A small shop in local mode on its own database file, for the report and
// dashboard figures: the user "ana", the payment methods "cash" and "card",
// the turn "t1", and whatever products, sales, returns and expenses a test
// stores straight into the tables (ingredients too), so every figure can be
// worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/customers.h"
#include "data/tables/expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/products.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/suppliers.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

// The fields go into the sale row as given, and nothing checks them against the lines or returns
// stored later. A test can therefore make a sale whose total differs from its lines, as a cart
// discount does.
struct ShopSale {
  std::string id{};
  double total = 0.0;
  DateTime createdAt{};
  std::string paymentMethod = "cash";
  std::optional<std::string> customerId{};
  std::optional<std::string> userId{};
  // Only the amount noted on the sale itself. The matching return row needs a call of
  // saleReturn().
  double returnedTotal = 0.0;
};

// Each helper writes its row and pumps the loop until the insert is done, so rows are in the
// tables when the call returns. Figures are then read through the container with settled() or
// until(). The database and container are public so that a test can store other rows or swap the
// container over the same data.
class ReportsShop {
 public:
  // The database override goes into each container built here, and `extra` adds to it, for
  // instance a clock. The user is stored before the turn opened in her name, and the turn before
  // any sale, since sale() files each one under "t1".
  explicit ReportsShop(std::vector<Override> extra = {}) {
    std::vector<Override> overrides{databaseProvider.overrideWithValue(database)};
    for (Override& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    user("ana", "Ana");
    for (const char* id : {"cash", "card"})
      runUntilComplete(database->paymentMethods().insert(PaymentMethodsCompanion::insert(id, {.id = std::string(id)})));
    runUntilComplete(database->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", localTime(2024, 5, 1, 8), 0.0, {.id = std::string("t1")})));
  }
  // The container goes first, so that no provider is still listening to the database when it
  // closes. The close is pumped to its end while the folder holding the file still exists.
  ~ReportsShop() {
    container.reset();
    runUntilComplete(database->close());
  }

  void user(const std::string& id, const std::string& name) {
    runUntilComplete(database->users().insert(UsersCompanion::insert(name, "secret", {.id = id})));
  }
  /// Coded "<id>-c".
  void product(const std::string& id, const std::string& name, double buy, double sell, double stock,
               std::int64_t stockMin = 0, bool active = true) {
    runUntilComplete(database->products().insert(ProductsCompanion::insert(
        name, {.id = id, .code = std::optional<std::string>(id + "-c"), .unitaryPriceBuy = buy,
               .unitaryPriceSell = sell, .stock = stock, .stockMin = stockMin, .active = active})));
  }
  /// Without a code.
  void ingredient(const std::string& id, const std::string& name, double buy, double stock, double stockMin,
                  UnitType unit) {
    runUntilComplete(
        database->ingredients().insert(IngredientsCompanion::insert(name, buy, stock, stockMin, unit, {.id = id})));
  }
  void customer(const std::string& id, const std::string& name) {
    runUntilComplete(database->customers().insert(CustomersCompanion::insert(name, {.id = id})));
  }
  // All sales belong to turn "t1", whatever their date. Returns the id given.
  std::string sale(ShopSale s) {
    runUntilComplete(database->sales().insert(SalesCompanion::insert(
        s.total, s.total, 0.0, "t1",
        {.id = s.id, .paymentMethod = s.paymentMethod, .createdAt = s.createdAt, .customerId = s.customerId,
         .servedByUserId = s.userId, .returnedTotal = s.returnedTotal})));
    return s.id;
  }
  // The unit price is derived from the total, for example 15 / 3 = 5, so the quantity must not be
  // 0. Without a product id the line belongs to no product.
  void line(const std::string& saleId, std::optional<std::string> productId, std::int64_t quantity, double total) {
    runUntilComplete(database->saleItems().insert(SaleItemsCompanion::insert(
        saleId, quantity, total / static_cast<double>(quantity), total,
        {.id = saleId + "-" + std::to_string(++lines_), .productId = std::move(productId)})));
  }
  // Adds the return row only. A sale whose net total should reflect it needs its returnedTotal set
  // as well.
  void saleReturn(const std::string& saleId, double total, DateTime at, ReturnReason reason = ReturnReason::damaged) {
    runUntilComplete(database->saleReturns().insert(SaleReturnsCompanion::insert(
        saleId, reason, "ana", total, {.id = saleId + "-r" + std::to_string(++lines_), .createdAt = at})));
  }
  void expense(const std::string& category, double amount, DateTime at) {
    runUntilComplete(database->expenses().insert(
        ExpensesCompanion::insert(category, "-", amount, "ana", {.id = "e" + std::to_string(++lines_), .createdAt = at})));
  }

  /// The provider's value once it holds one (not loading), pumping the loop.
  template <class P>
  auto settled(const P& provider) {
    // The subscription keeps the figure observed while the loop runs, and lasts until the value
    // has been read. A figure that already holds a value returns at once, so after a change of
    // period or data use until(). A failed figure counts as settled too, and the caller gets it as
    // it is.
    auto keep = container->listen(provider, [](const auto&) {});
    runUntil([&] { return !container->read(provider).isLoading(); }, kDefaultTimeout, "a figure that settles");
    return container->read(provider);
  }
  /// The value of a figure, pumping until `accept` takes it.
  template <class P, class F>
  auto until(const P& provider, F accept) {
    auto keep = container->listen(provider, [](const auto&) {});
    // The condition is tried again as the loop runs, so `accept` may be called many times, and it
    // sees values only, not loading or failed states. Choose a condition that the value before the
    // change does not meet, or the old figure may be taken.
    runUntil(
        [&] {
          const auto value = container->read(provider);
          return value.hasValue() && accept(value.value());
        },
        kDefaultTimeout, "the awaited figure");
    return container->read(provider).value();
  }

  // Declared before the database, whose path is built from it, and therefore removed after it.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "shop.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;

 private:
  // One counter for lines, returns and expenses, which keeps their ids apart: two lines and a
  // return of "s1" become "s1-1", "s1-2" and "s1-r3".
  int lines_ = 0;
};

}  // namespace tarvex::testing
