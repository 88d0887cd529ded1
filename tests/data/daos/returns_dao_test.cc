// SPDX-License-Identifier: MIT
// Returns over a real database file: the prorated refund with its cap, the
// restock of products and their recipes, the returned quantities and totals,
// the refusals that leave everything as it was, deleting a return, the
// watched list and summary, and the synced row writes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/utils/uuid.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;
using R = ReturnReason;

// The five cases show that the line sum alone decides the fallback: 0.00 and -10.00 both give 1.0,
// while a total of 0.00 over 100.00 still gives a real ratio of 0.0. The ordinary cases are plain
// divisions, such as 150 / 200 = 0.75.
TEST(ReturnProrationRatio, IsTheTotalOverThePositiveLineSumElseOne) {
  struct Case {
    double lineSum, total, ratio;
  };
  for (const Case c : {Case{0.0, 50.0, 1.0}, Case{200.0, 150.0, 0.75}, Case{-10.0, 50.0, 1.0},
                       Case{100.0, 0.0, 0.0}, Case{100.0, 90.0, 0.9}}) {
    EXPECT_DOUBLE_EQ(returnProrationRatio(c.lineSum, c.total), c.ratio) << c.lineSum << " " << c.total;
  }
}

// A sale of 90.00 over lines of 40.00 (2 lattes, each with 0.25 milk and 2
// beans) and 60.00 (3 teas): a 10 % sale discount.
class ReturnsDaoTest : public ::testing::Test {
 protected:
  // The user goes in before the turn that names it, and the turn, products and recipe before the
  // sale that rests on them. Stocks after this setup are 5 lattes, 10 teas, 100 milk and 50 beans,
  // because createSale moves no stock; the expected numbers in the tests count from there.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::fromSeconds(1'700'000'000), 100.0, {.id = std::string("turn")})));
    product("latte", 5.0);
    product("tea", 10.0);
    ingredient("milk", 100.0);
    ingredient("beans", 50.0);
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "milk", 0.25)));
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("latte", "beans", 2.0)));
    saleId = sell(90.0, {line("latte", 2, 20.0), line("tea", 3, 20.0)});
    latteLine = lineOf(saleId, "latte");
    teaLine = lineOf(saleId, "tea");
  }

  // The id doubles as the product's name, which is enough here because these tests look rows up by
  // id.
  void product(const std::string& id, double stock) {
    runUntilComplete(db->products().insert(ProductsCompanion::insert(id, {.id = id, .stock = stock})));
  }
  void ingredient(const std::string& id, double stock) {
    runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g, {.id = id})));
  }
  // The total is the undiscounted price times quantity, so the sale discount shows up only in the
  // gap between the line sum and the sale's own total: 2 × 20 + 3 × 20 = 100 against 90.
  static SaleLineInput line(std::string productId, std::int64_t quantity, double price) {
    return {.price = price, .productId = std::move(productId), .quantity = quantity,
            .total = price * static_cast<double>(quantity)};
  }
  // The total is passed apart from the lines so that a test can choose the proration ratio. The
  // default "cash" has no payment method row in this fixture, and the sale is stored all the same.
  std::string sell(double total, std::vector<SaleLineInput> lines, std::string paymentMethod = "cash") {
    return runUntilComplete(db->salesDao().createSale(
        {.workingTurnId = "turn", .paymentMethod = std::move(paymentMethod), .total = total, .items = std::move(lines)}));
  }
  // Returns the first line of the product, so a sale with two lines of one product would hide the
  // second. Throwing on a missing line stops a test whose setup is wrong instead of letting it go
  // on with an empty id.
  std::string lineOf(const std::string& sale, const std::string& productId) {
    for (const SaleItem& item : runUntilComplete(db->salesDao().getSaleItems(sale))) {
      if (item.productId == productId) return item.id;
    }
    throw std::runtime_error("no line of " + productId);
  }
  // Reads the stored column by SQL rather than through the returns code under test. An unknown
  // line has no first row, so at(0) throws.
  std::int64_t returnedOf(const std::string& lineId) {
    return std::get<std::int64_t>(
        runUntilComplete(db->customSelect("SELECT returned_quantity FROM sale_items WHERE id = ?", {lineId})).at(0).at(0));
  }
  double returnedTotalOf(const std::string& sale) {
    return runUntilComplete(db->salesDao().getSaleById(sale)).value().returnedTotal;
  }
  // The table name is joined into the text because SQL takes no bound parameter for an identifier;
  // the id is bound as usual. The value is read as a double, so a stock that came back as any
  // other type would throw.
  double stockOf(const std::string& table, const std::string& id) {
    return std::get<double>(
        runUntilComplete(db->customSelect("SELECT stock FROM " + table + " WHERE id = ?", {id})).at(0).at(0));
  }
  // The order is latte, tea, milk, beans, and the expected vectors rely on it. Exact comparison of
  // doubles works since the amounts moved are multiples of 0.25, which binary floating point holds
  // exactly.
  std::vector<double> stocks() {
    return {stockOf("products", "latte"), stockOf("products", "tea"), stockOf("ingredients", "milk"),
            stockOf("ingredients", "beans")};
  }
  // An empty sale id stands for the fixture's sale, since a non-static member cannot be a default
  // argument. The call waits for the job, so a refusal comes out of it as an exception that
  // failureOf can catch.
  std::string giveBack(std::vector<ReturnItemInput> items, const std::string& sale = {}) {
    return runUntilComplete(returns().createReturn(sale.empty() ? saleId : sale, std::move(items), R::damaged,
                                                   std::string("broken"), "ana"));
  }
  SaleReturn stored(const std::string& id) { return runUntilComplete(returns().getReturnWithItems(id)).value().saleReturn; }

  ReturnsDao& returns() { return db->returnsDao(); }

  // Declared before db because members are built in order and destroyed in reverse: open() needs
  // the fixture already there, and the database goes before the fixture it came from.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
  std::string saleId, latteLine, teaLine;
};

TEST_F(ReturnsDaoTest, ARefundIsTheProratedShareAndTheUnitsGoBackWithTheirRecipe) {
  const std::string id = giveBack({{latteLine, 1}});
  const SaleReturnWithItems read = runUntilComplete(returns().getReturnWithItems(id)).value();
  EXPECT_EQ(read.saleReturn.id, id);
  EXPECT_EQ(read.saleReturn.saleId, saleId);
  EXPECT_EQ(read.saleReturn.reason, R::damaged);
  EXPECT_EQ(read.saleReturn.notes, "broken");
  EXPECT_EQ(read.saleReturn.userId, "ana");
  EXPECT_EQ(read.saleReturn.total, 18.0);  // 40 / 2 x 0.9 x 1
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].returnId, id);
  EXPECT_EQ(read.items[0].saleItemId, latteLine);
  EXPECT_EQ(read.items[0].quantity, 1);
  // The count is kept on the sale's line as well as in the return, and the tea line of the same
  // sale must not move with it.
  EXPECT_EQ(returnedOf(latteLine), 1);
  EXPECT_EQ(returnedOf(teaLine), 0);
  EXPECT_EQ(returnedTotalOf(saleId), 18.0);
  // One latte goes back, 5 to 6, and its recipe with it: milk 100 + 0.25 and beans 50 + 2. Tea
  // stays at 10.
  EXPECT_EQ(stocks(), (std::vector<double>{6.0, 10.0, 100.25, 52.0}));
}

TEST_F(ReturnsDaoTest, ReturningEverythingRefundsTheTotalAndLeavesNothingToReturn) {
  giveBack({{latteLine, 1}});
  giveBack({{latteLine, 1}, {teaLine, 3}});
  // The shares add up to the discounted total: 18 and 18 for the lattes, and 3 × 20 × 0.9 = 54 for
  // the teas.
  EXPECT_EQ(returnedTotalOf(saleId), 90.0);
  EXPECT_EQ(returnedOf(latteLine), 2);
  EXPECT_EQ(returnedOf(teaLine), 3);
  // Three teas sold less three returned leaves 0, which the message reports.
  EXPECT_EQ(failureOf([&] { giveBack({{teaLine, 1}}); }), "No se puede devolver más de lo vendido. Disponible: 0");
  // Two, not three: the refused return left no row behind.
  EXPECT_EQ(runUntilComplete(returns().getAllReturns()).size(), 2u);
}

TEST_F(ReturnsDaoTest, TheRefundIsRoundedOnceAndCutToWhatTheSaleHasNotRefunded) {
  // 10.00 over 3 units: each unit 3.333...; two of them round to 6.67 once.
  const std::string thirds = sell(10.0, {line("tea", 3, 5.0)});
  const std::string teas = lineOf(thirds, "tea");
  // The ratio is 10 / 15, so two units are worth 6.666... and round to 6.67. Rounding each unit
  // first would give 3.33 + 3.33 = 6.66.
  EXPECT_EQ(stored(giveBack({{teas, 2}}, thirds)).total, 6.67);
  // Another terminal refunded more meanwhile: only the remaining 1.00 is given.
  runUntilComplete(db->salesDao().updateSale({.id = thirds, .returnedTotal = 9.0}));
  // The unit's own share would be 3.33, but 10.00 less the 9.00 already refunded leaves 1.00.
  EXPECT_EQ(stored(giveBack({{teas, 1}}, thirds)).total, 1.0);
  EXPECT_EQ(returnedTotalOf(thirds), 10.0);
  // Nothing left to refund still restocks, and never refunds below zero.
  runUntilComplete(db->salesDao().updateSale({.id = saleId, .returnedTotal = 95.0}));
  // 95.00 is already above the sale's 90.00, so the remainder is -5.00 and the refund stops at
  // zero instead of turning negative.
  EXPECT_EQ(stored(giveBack({{latteLine, 1}})).total, 0.0);
  EXPECT_EQ(returnedTotalOf(saleId), 95.0);
  EXPECT_EQ(stockOf("products", "latte"), 6.0);
}

TEST_F(ReturnsDaoTest, AHouseAccountReturnRefundsNothingAndItsDeleteMayLeaveStockNegative) {
  // The sale below is paid with this row's id, which is what sets it apart from the other sales in
  // these tests.
  runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert("Cuenta casa", {.id = std::string("house")})));
  const std::string house = sell(40.0, {line("latte", 2, 20.0)}, "house");
  const std::string lattes = lineOf(house, "latte");
  const std::string id = giveBack({{lattes, 2}}, house);
  // No money goes back, yet the units do: latte 5 + 2 = 7 and milk 100 + 2 × 0.25 = 100.5.
  EXPECT_EQ(stored(id).total, 0.0);
  EXPECT_EQ(stockOf("products", "latte"), 7.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 100.5);

  // The units were sold on meanwhile; deleting the return takes them anyway.
  runUntilComplete(db->customStatement("UPDATE products SET stock = 1.0 WHERE id = 'latte'"));
  runUntilComplete(db->customStatement("UPDATE ingredients SET stock = 3.0 WHERE id = 'beans'"));
  // Taking the units back has no lower bound: latte 1 - 2 = -1 and beans 3 - 2 × 2 = -1. Milk was
  // not touched in between and lands on its starting 100.
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn(id)), 1);
  EXPECT_EQ(stockOf("products", "latte"), -1.0);
  EXPECT_EQ(stockOf("ingredients", "beans"), -1.0);
  EXPECT_EQ(stockOf("ingredients", "milk"), 100.0);
  EXPECT_EQ(returnedOf(lattes), 0);
  EXPECT_EQ(returnedTotalOf(house), 0.0);
}

TEST_F(ReturnsDaoTest, DeletingAReturnGivesEverythingBack) {
  // A second return on the same sale and the same tea line, so the deletion below must subtract
  // its own amounts rather than reset the sale's counters.
  const std::string kept = giveBack({{teaLine, 1}});
  const std::string id = giveBack({{latteLine, 2}, {teaLine, 1}});
  // One tea is 20 × 0.9 = 18, and the second return holds two lattes for 36 and a tea for 18.
  EXPECT_EQ(returnedTotalOf(saleId), 18.0 + 36.0 + 18.0);
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn(id)), 1);
  EXPECT_EQ(returnedOf(latteLine), 0);
  EXPECT_EQ(returnedOf(teaLine), 1);
  // 72 less the deleted return's 54 leaves the 18 of the one that was kept.
  EXPECT_EQ(returnedTotalOf(saleId), 18.0);
  // Tea stays at 11 because the kept return still holds one unit; latte, milk and beans are back
  // where they started.
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 11.0, 100.0, 50.0}));
  EXPECT_FALSE(runUntilComplete(returns().getReturnWithItems(id)).has_value());
  // The items go with their return, so the one left in the whole table belongs to the kept return.
  EXPECT_TRUE(runUntilComplete(returns().getReturnItems(id)).empty());
  EXPECT_EQ(runUntilComplete(returns().getAllReturnItems()).size(), 1u);
  EXPECT_EQ(runUntilComplete(returns().getReturnItems(kept)).size(), 1u);

  // Deleting again finds no row and answers 0. The sale's total is checked afterwards, since a
  // second subtraction would take it from 18 to 0.
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn(id)), 0);
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn("no-such-return")), 0);
  EXPECT_EQ(returnedTotalOf(saleId), 18.0);
}

TEST_F(ReturnsDaoTest, RefusalsLeaveStockLinesAndTotalsAsTheyWere) {
  // One latte is returned first, so the refusals are checked against counters that are not zero,
  // and the latte line has just one unit left.
  giveBack({{latteLine, 1}});
  const std::string otherSale = sell(20.0, {line("tea", 1, 20.0)});
  const std::string otherLine = lineOf(otherSale, "tea");
  const std::string positive = std::string(AppLocalizationsEs().sLaCantidadADevolverDebeSerPositiva());
  const std::string notFound = std::string(AppLocalizationsEs().sNoSeEncontroElArticuloDeLaVenta());
  struct Case {
    const char* name;
    std::string sale;
    std::vector<ReturnItemInput> items;
    std::string failure;
  };
  // Several cases put a good item before the bad one, so that a write made before the refusal
  // would show in the stocks or counts. In "more than left" the three teas fit, but two lattes do
  // not fit the single one left.
  const Case cases[] = {
      {"no items", saleId, {}, std::string(AppLocalizationsEs().sNoHayArticulosParaDevolver())},
      {"zero after a good item", saleId, {{teaLine, 1}, {latteLine, 0}}, positive},
      {"negative", saleId, {{teaLine, -1}}, positive},
      {"unknown line", saleId, {{teaLine, 1}, {"no-such-line", 1}}, notFound},
      {"line of another sale", saleId, {{otherLine, 1}}, notFound},
      {"unknown sale", "no-such-sale", {{teaLine, 1}}, notFound},
      {"more than left", saleId, {{teaLine, 3}, {latteLine, 2}}, "No se puede devolver más de lo vendido. Disponible: 1"},
      // Two items of one line count together.
      {"one line twice", saleId, {{teaLine, 2}, {teaLine, 2}}, "No se puede devolver más de lo vendido. Disponible: 1"},
  };
  // Taken after the first return and the other sale, so any later difference comes from a refused
  // call.
  const std::vector<double> before = stocks();
  for (const Case& c : cases) {
    // When nothing is thrown failureOf gives its own text, so a missing refusal also fails this
    // comparison.
    EXPECT_EQ(failureOf([&] { giveBack(c.items, c.sale); }), c.failure) << c.name;
  }
  // A failure of the database itself (an unknown user) rolls back as well.
  EXPECT_ANY_THROW(runUntilComplete(returns().createReturn(saleId, {{teaLine, 1}}, R::error, std::nullopt, "nobody")));
  EXPECT_EQ(stocks(), before);
  EXPECT_EQ(returnedOf(latteLine), 1);
  EXPECT_EQ(returnedOf(teaLine), 0);
  EXPECT_EQ(returnedTotalOf(saleId), 18.0);
  // The single return and the single item are those made at the start of the test.
  EXPECT_EQ(runUntilComplete(returns().getAllReturns()).size(), 1u);
  EXPECT_EQ(runUntilComplete(returns().getAllReturnItems()).size(), 1u);
}

TEST_F(ReturnsDaoTest, ItemsNamingOneLineAddUp) {
  // 1 + 2 = 3 units, exactly what was sold, so the sum is accepted and refunds 3 × 18 = 54.
  const std::string id = giveBack({{teaLine, 1}, {teaLine, 2}});
  EXPECT_EQ(returnedOf(teaLine), 3);
  EXPECT_EQ(stored(id).total, 54.0);
  EXPECT_EQ(stockOf("products", "tea"), 13.0);
  // The deletion has to undo both items on the one line; undoing just one would leave a returned
  // count above zero.
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn(id)), 1);
  EXPECT_EQ(returnedOf(teaLine), 0);
  EXPECT_EQ(stockOf("products", "tea"), 10.0);
}

TEST_F(ReturnsDaoTest, ALineWhoseProductIsGoneMovesNoStock) {
  // The product is deleted after the sale, while the sale's line stays and can still be returned.
  runUntilComplete(db->products().deleteWhere("id = 'tea'"));
  const std::string id = giveBack({{teaLine, 1}});
  // The refund comes from the line and the sale, so it needs no product row: 20 × 0.9 = 18.
  EXPECT_EQ(stored(id).total, 18.0);
  EXPECT_EQ(returnedOf(teaLine), 1);
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturn(id)), 1);
  EXPECT_EQ(returnedOf(teaLine), 0);
}

TEST_F(ReturnsDaoTest, AReturnInsideTheCallersJobGoesWhenALaterStepFails) {
  const NewReturn request{.id = "r1", .saleId = saleId, .items = {{latteLine, 1}}, .reason = R::other, .userId = "ana"};
  // createReturnOn works on the session it is given, so its writes belong to this transaction and
  // fall with the exception thrown after it. The request is captured by reference and must outlive
  // the job, which runUntilComplete finishes below.
  auto job = db->runInTransaction({"sale_returns"}, [&request](DatabaseSession& session) {
    ReturnsDao::createReturnOn(session, request);
    throw std::runtime_error("later step failed");
  });
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }), "later step failed");
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 10.0, 100.0, 50.0}));
  EXPECT_EQ(returnedOf(latteLine), 0);
  EXPECT_EQ(returnedTotalOf(saleId), 0.0);
  EXPECT_TRUE(runUntilComplete(returns().getAllReturns()).empty());
}

// Adds a second user and sale, and writes return rows directly with chosen ids, totals and times,
// which createReturn does not let a test fix through giveBack.
class StoredReturnsTest : public ReturnsDaoTest {
 protected:
  // The base setup runs first because sell needs its turn and products.
  void SetUp() override {
    ReturnsDaoTest::SetUp();
    runUntilComplete(db->users().insert(UsersCompanion::insert("Bea", "secret", {.id = std::string("bea")})));
    otherSale = sell(50.0, {line("tea", 1, 50.0)});
  }
  // The time is in seconds since the epoch. Calling it again with the same id overwrites the row,
  // which the test of synced rows uses.
  void storedReturn(const std::string& id, const std::string& sale, R reason, double total, std::int64_t at,
                    std::optional<std::string> notes = std::nullopt, const std::string& user = "ana") {
    runUntilComplete(returns().upsertSaleReturn(SaleReturnsCompanion::insert(
        sale, reason, user, total, {.id = id, .notes = std::move(notes), .createdAt = DateTime::fromSeconds(at)})));
  }
  // Takes the list from one emission of the watched query and keeps its order, so the comparisons
  // check sorting as well as filtering.
  std::vector<std::string> listed(ReturnFilter filter) {
    std::vector<std::string> ids;
    for (const SaleReturn& r : waitForEmission(returns().watchAllReturns(std::move(filter)))) ids.push_back(r.id);
    return ids;
  }
  std::string otherSale;
};

TEST_F(StoredReturnsTest, TheWatchedListFiltersAndSearchesNotesSaleAndReturnIds) {
  storedReturn("ret-a", saleId, R::damaged, 1.0, 1000, "caja ROTA");
  storedReturn("ret-b", otherSale, R::error, 1.0, 2000, std::nullopt, "bea");
  storedReturn("ret-c", saleId, R::damaged, 1.0, 3000, "cliente 100%");
  using Ids = std::vector<std::string>;
  // Newest first, by the creation times 3000, 2000 and 1000.
  EXPECT_EQ(listed({}), (Ids{"ret-c", "ret-b", "ret-a"}));
  // The stored note is "caja ROTA", so the search ignores case.
  EXPECT_EQ(listed({.searchQuery = "rota"}), (Ids{"ret-a"}));
  EXPECT_EQ(listed({.searchQuery = shortIdText(otherSale)}), (Ids{"ret-b"}));  // as the screens show it
  // A piece from the middle of the return's id is enough to match.
  EXPECT_EQ(listed({.searchQuery = "et-c"}), (Ids{"ret-c"}));
  EXPECT_EQ(listed({.searchQuery = ""}).size(), 3u);
  // The conditions are joined with "and".
  EXPECT_EQ(listed({.reason = R::damaged, .userId = "ana"}), (Ids{"ret-c", "ret-a"}));
  EXPECT_EQ(listed({.userId = "bea"}), (Ids{"ret-b"}));
  // Both dates are inclusive: ret-b lies on the start and ret-c on the end. As a wildcard "%"
  // would bring in ret-b too.
  EXPECT_EQ(listed({.startDate = DateTime::fromSeconds(2000), .endDate = DateTime::fromSeconds(3000),
                    .searchQuery = "%"}),
            (Ids{"ret-c"}));  // "%" is only itself: the notes "cliente 100%"
  const auto all = runUntilComplete(returns().getAllReturns());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front().id, "ret-c");

  std::vector<std::vector<SaleReturn>> seen;
  auto subscription = returns().watchAllReturns({.reason = R::other}).listen([&](const auto& list) { seen.push_back(list); });
  // The first list must arrive before the update, or the wait for a second one could not tell
  // which list the update caused.
  runUntil([&] { return !seen.empty(); }, testing::kDefaultTimeout, "no first list");
  EXPECT_TRUE(seen.back().empty());
  // Passing no notes clears "caja ROTA" rather than keeping it, and the new reason moves the row
  // into the watched filter.
  EXPECT_EQ(runUntilComplete(returns().updateReturn("ret-a", std::nullopt, R::other)), 1);
  runUntil([&] { return seen.size() > 1; }, testing::kDefaultTimeout, "no list after the update");
  ASSERT_EQ(seen.back().size(), 1u);
  EXPECT_EQ(seen.back()[0].notes, std::nullopt);
  EXPECT_EQ(runUntilComplete(returns().updateReturn("no-such-return", std::nullopt, R::other)), 0);
}

TEST_F(StoredReturnsTest, TheSummaryGroupsByReasonLargestRefundFirst) {
  storedReturn("d1", saleId, R::damaged, 10.0, 1000);
  storedReturn("d2", saleId, R::damaged, 20.0, 2000);
  storedReturn("e1", otherSale, R::error, 50.0, 3000);
  // Each group holds its count, reason and refund. Error comes first with 50 from one return,
  // ahead of damaged with 10 + 20 = 30 from two.
  EXPECT_EQ(waitForEmission(returns().watchReturnsSummary()),
            (ReturnsSummary{.byReason = {{1, R::error, 50.0}, {2, R::damaged, 30.0}}, .count = 3, .totalReturns = 80.0}));
  // Start and end are the same second, and d2 at 2000 still counts, so both bounds are inclusive.
  EXPECT_EQ(waitForEmission(returns().watchReturnsSummary(DateTime::fromSeconds(2000), DateTime::fromSeconds(2000))),
            (ReturnsSummary{.byReason = {{1, R::damaged, 20.0}}, .count = 1, .totalReturns = 20.0}));
  // The range ends before the first return at 1000, which gives an empty summary rather than no
  // emission.
  EXPECT_EQ(waitForEmission(returns().watchReturnsSummary(std::nullopt, DateTime::fromSeconds(999))), ReturnsSummary{});

  // A stored reason that is no member counts as other.
  runUntilComplete(db->customStatement("UPDATE sale_returns SET reason = 'lost' WHERE id = 'e1'"));
  EXPECT_EQ(waitForEmission(returns().watchReturnsSummary(DateTime::fromSeconds(3000))),
            (ReturnsSummary{.byReason = {{1, R::other, 50.0}}, .count = 1, .totalReturns = 50.0}));
}

TEST_F(StoredReturnsTest, SyncedRowsAreStoredAsGivenWithoutEffects) {
  storedReturn("ret", saleId, R::damaged, 18.0, 1000, "first");
  // The item carries its own id, which lets the second upsert below find the same row.
  const SaleReturnItemsCompanion item =
      SaleReturnItemsCompanion::insert("ret", latteLine, 1, {.id = std::string("item")});
  runUntilComplete(returns().upsertSaleReturnItem(item));
  storedReturn("ret", saleId, R::error, 20.0, 1000, "second");
  // The copy keeps the id "item", so this changes the quantity from 1 to 2 instead of adding a
  // second item.
  SaleReturnItemsCompanion changed = item;
  changed.quantity = 2;
  runUntilComplete(returns().upsertSaleReturnItem(changed));

  const SaleReturnWithItems read = runUntilComplete(returns().getReturnWithItems("ret")).value();
  EXPECT_EQ(read.saleReturn.reason, R::error);
  EXPECT_EQ(read.saleReturn.total, 20.0);
  EXPECT_EQ(read.saleReturn.notes, "second");
  EXPECT_EQ(read.saleReturn.createdAt.secondsSinceEpoch(), 1000);
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].quantity, 2);
  // The rows name a refund of 20 and two lattes, yet the stocks, the line's count and the sale's
  // total are as the setup left them. A synced row must not repeat effects.
  EXPECT_EQ(stocks(), (std::vector<double>{5.0, 10.0, 100.0, 50.0}));
  EXPECT_EQ(returnedOf(latteLine), 0);
  EXPECT_EQ(returnedTotalOf(saleId), 0.0);
  // The id is what ties a later write to the same row, so both upserts refuse a companion without
  // one.
  EXPECT_THROW(runUntilComplete(returns().upsertSaleReturn(SaleReturnsCompanion::insert(saleId, R::other, "ana", 1.0))),
               std::invalid_argument);
  EXPECT_THROW(runUntilComplete(returns().upsertSaleReturnItem(SaleReturnItemsCompanion::insert("ret", latteLine, 1))),
               std::invalid_argument);

  // Removing an item answers with the number of rows, 1 and then 0, and the return itself stays
  // with an empty list.
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturnItem("item")), 1);
  EXPECT_EQ(runUntilComplete(returns().deleteSaleReturnItem("item")), 0);
  EXPECT_TRUE(runUntilComplete(returns().getReturnWithItems("ret")).value().items.empty());
  EXPECT_EQ(returnedTotalOf(saleId), 0.0);
}

}  // namespace
}  // namespace tarvex
