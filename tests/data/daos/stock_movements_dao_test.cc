// SPDX-License-Identifier: MIT
// The stock ledger over a real database file: registering and deleting
// movements together with their stock effect, the sync upsert that leaves the
// stock alone, and the watched history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;
using testing::runUntil;
using testing::runUntilComplete;

// Checks that a movement row and the stock of its product or ingredient change together or not at
// all. Helpers create an entity with a starting stock, register movements on it and read the stock
// back, each driving the DAO's work to its end with runUntilComplete before the next step. The
// tests then compare the stock, the number of stored rows and the text of the failure. Upserts
// write rows without that stock effect, which also lets the history test choose its own ids and
// times.
class StockMovementsDaoTest : public ::testing::Test {
 protected:
  // Movements refer to a user through a foreign key, so the user "ana" has to exist before a test
  // registers anything under that id.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
  }
  std::string product(double stock) {
    return runUntilComplete(db->productsDao().createProduct({.name = std::string("Café"), .stock = stock}));
  }
  std::string ingredient(double stock) {
    return runUntilComplete(db->ingredientsDao().createIngredient(
        IngredientsCompanion::insert("Leche", 1.0, stock, 0.0, UnitType::l)));
  }
  // The result is dereferenced without a check, so the id must belong to an existing row of the
  // given type. A test that deletes the entity can't ask for its stock afterwards.
  double stockOf(StockEntityType type, const std::string& id) {
    if (type == StockEntityType::product) return runUntilComplete(db->productsDao().getProductById(id))->stock;
    return runUntilComplete(db->ingredientsDao().getById(id))->stock;
  }
  std::size_t movementCount() { return runUntilComplete(movements().getAllMovements()).size(); }
  std::string registerOn(StockEntityType type, const std::string& id, MovementType movement, double quantity) {
    return runUntilComplete(movements().registerMovement(id, type, movement, quantity, "ana"));
  }
  StockMovementsDao& movements() { return db->stockMovementsDao(); }

  // The fixture is declared before db because members are initialised in that order and db is
  // opened through it. Destruction runs the other way, so the database goes before the fixture.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

// One registration: the stock before it, the movement, and what must remain. When registered is
// false, after equals the starting stock, since a refusal changes nothing.
struct RegisterCase {
  const char* label;
  StockEntityType entity;
  MovementType movement;
  double stock;
  double quantity;
  bool registered;
  double after;
};

class RegisterMovement : public StockMovementsDaoTest, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterMovement, AppliesTheSignedDeltaOrKeepsNothing) {
  const RegisterCase& c = GetParam();
  const std::string id = c.entity == StockEntityType::product ? product(c.stock) : ingredient(c.stock);
  // The refusal names the kind of entity and ends with its id, so the expected text can only be
  // built once the row has been created.
  const std::string expected =
      c.registered ? "no failure"
                   : std::string(c.entity == StockEntityType::product ? "Stock insuficiente para el producto "
                                                                      : "Stock insuficiente para el ingrediente ") +
                         id;
  EXPECT_EQ(failureOf([&] { registerOn(c.entity, id, c.movement, c.quantity); }), expected);
  EXPECT_EQ(stockOf(c.entity, id), c.after);
  // A refused movement must leave no row behind either; the unchanged stock alone would not show
  // that.
  EXPECT_EQ(movementCount(), c.registered ? 1u : 0u);
}

using E = StockEntityType;
using Mv = MovementType;
// The sign comes from the type for entries and exits, and from the quantity itself for
// adjustments: 1.0 with an adjustment of -1.0 gives 0.0. Reaching zero is accepted, going below it
// by a decrease is not. An entry that raises -5.0 by 2.0 is still stored although -3.0 is
// negative, so the rule can't be reduced to a result of at least zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterMovement,
    ::testing::Values(RegisterCase{"out_to_exactly_zero", E::product, Mv::out, 3.0, 3.0, true, 0.0},
                      RegisterCase{"out_below_zero", E::product, Mv::out, 0.0, 0.5, false, 0.0},
                      RegisterCase{"in_raises", E::ingredient, Mv::in_, 1.0, 2.5, true, 3.5},
                      RegisterCase{"in_while_still_negative", E::product, Mv::in_, -5.0, 2.0, true, -3.0},
                      RegisterCase{"negative_adjustment_to_zero", E::ingredient, Mv::adjustment, 1.0, -1.0, true, 0.0},
                      RegisterCase{"negative_adjustment_below_zero", E::ingredient, Mv::adjustment, 1.0, -2.0, false,
                                   1.0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StockMovementsDaoTest, RegisterStoresTheMovementAsGiven) {
  const std::string id = product(0.0);
  const std::string movementId =
      runUntilComplete(movements().registerMovement(id, E::product, Mv::in_, 4.0, "ana", std::string("compra")));
  const StockMovement stored = runUntilComplete(movements().getMovementById(movementId)).value();
  EXPECT_EQ(stored.entityType, E::product);
  EXPECT_EQ(stored.entityId, id);
  EXPECT_EQ(stored.movementType, Mv::in_);
  EXPECT_EQ(stored.quantity, 4.0);
  EXPECT_EQ(stored.reason, "compra");
  EXPECT_EQ(stored.userId, "ana");
  EXPECT_EQ(stored.workingTurnId, std::nullopt);
  EXPECT_TRUE(runUntilComplete(db->productsDao().getProductById(id))->updatedAt.has_value());
  EXPECT_EQ(runUntilComplete(movements().getMovementById("nobody")), std::nullopt);

  // An unknown product fails with the same text as too little stock, even for an entry that could
  // never run short.
  EXPECT_EQ(failureOf([&] { registerOn(E::product, "nobody", Mv::in_, 1.0); }),
            "Stock insuficiente para el producto nobody");
  // A user that does not exist fails on the foreign key, and the stock stays.
  EXPECT_ANY_THROW(runUntilComplete(movements().registerMovement(id, E::product, Mv::in_, 1.0, "ghost")));
  EXPECT_EQ(stockOf(E::product, id), 4.0);
  // Only the first registration counts; neither the unknown product nor the unknown user left a
  // row.
  EXPECT_EQ(movementCount(), 1u);
}

// Deleting an entry subtracts its quantity again, so it is refused if that would push the stock
// below zero. After 5 in and 1 out the stock is 4, and taking back 5 would give -1. One more unit
// in makes it 5, and the same deletion then ends at exactly 0.
TEST_F(StockMovementsDaoTest, DeleteTakesTheEffectBackOutOrRefuses) {
  const std::string refusal = std::string(AppLocalizationsEs().sNoSePuedeRevertirElMovimientoStockResultante());
  const std::string id = product(0.0);
  const std::string in = registerOn(E::product, id, Mv::in_, 5.0);
  registerOn(E::product, id, Mv::out, 1.0);
  EXPECT_EQ(failureOf([&] { runUntilComplete(movements().deleteMovement(in)); }), refusal);
  EXPECT_EQ(stockOf(E::product, id), 4.0);
  EXPECT_TRUE(runUntilComplete(movements().getMovementById(in)).has_value());

  registerOn(E::product, id, Mv::in_, 1.0);
  EXPECT_EQ(runUntilComplete(movements().deleteMovement(in)), 1);
  EXPECT_EQ(stockOf(E::product, id), 0.0);
  EXPECT_EQ(runUntilComplete(movements().getMovementById(in)), std::nullopt);
  // Deleting an id that is already gone reports 0 rows instead of failing, and so differs from a
  // refusal.
  EXPECT_EQ(runUntilComplete(movements().deleteMovement(in)), 0);
}

TEST_F(StockMovementsDaoTest, DeletingAnExitGivesTheStockBackEvenBelowZero) {
  const std::string id = ingredient(2.0);
  const std::string out = registerOn(E::ingredient, id, Mv::out, 2.0);
  // decreaseStock goes below zero without a refusal: the exit left 0, and this makes it -5.
  // Deleting the exit then adds 2 back and gives -3, accepted because it raises the stock.
  runUntilComplete(db->ingredientsDao().decreaseStock(id, 5.0));
  EXPECT_EQ(runUntilComplete(movements().deleteMovement(out)), 1);
  EXPECT_EQ(stockOf(E::ingredient, id), -3.0);

  // Once the ingredient is gone, nothing can take the effect back.
  const std::string orphan = registerOn(E::ingredient, id, Mv::in_, 4.0);
  // The movement's row outlives its ingredient, so the deletion finds the movement but no stock to
  // correct. It is refused and the row stays.
  runUntilComplete(db->ingredientsDao().deleteById(id));
  EXPECT_EQ(failureOf([&] { runUntilComplete(movements().deleteMovement(orphan)); }),
            std::string(AppLocalizationsEs().sNoSePuedeRevertirElMovimientoStockResultante()));
  EXPECT_TRUE(runUntilComplete(movements().getMovementById(orphan)).has_value());
}

TEST_F(StockMovementsDaoTest, AMovementInsideTheCallersJobGoesWhenALaterStepFails) {
  const std::string id = product(5.0);
  // registerMovementOn works on the session it is handed, so the movement belongs to the caller's
  // transaction. The exception after it rolls back the row and the stock change together, leaving
  // 5 and no movements.
  auto job = db->runInTransaction({}, [&id](DatabaseSession& session) {
    StockMovementsDao::registerMovementOn(session, id, E::product, Mv::out, 2.0, "ana");
    throw std::runtime_error("command failed");
  });
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(stockOf(E::product, id), 5.0);
  EXPECT_EQ(movementCount(), 0u);
}

TEST_F(StockMovementsDaoTest, UpsertStoresTheRowAndNeverTouchesTheStock) {
  const std::string id = product(1.0);
  const DateTime then = DateTime::fromSeconds(1'700'000'000);
  // An exit of 3 from a stock of 1 would be refused by a registration. The upsert stores it all
  // the same and the stock stays at 1.
  StockMovementsCompanion row = StockMovementsCompanion::insert(E::product, id, Mv::out, 3.0, "ana",
                                                                {.id = std::string("remote"), .createdAt = then});
  runUntilComplete(movements().upsertMovement(row));
  StockMovementsCompanion edit = row;
  edit.quantity = 7.0;
  // An absent column keeps its stored value on update, so the second upsert changes the quantity
  // to 7 but not the creation time.
  edit.createdAt = ColumnValue<DateTime>::absent();
  runUntilComplete(movements().upsertMovement(edit));
  const StockMovement stored = runUntilComplete(movements().getMovementById("remote")).value();
  EXPECT_EQ(stored.quantity, 7.0);
  EXPECT_EQ(stored.createdAt.secondsSinceEpoch(), then.secondsSinceEpoch());
  EXPECT_EQ(stockOf(E::product, id), 1.0);

  // An upsert needs an id to find its row; without one it throws.
  edit.id = ColumnValue<std::string>::absent();
  EXPECT_THROW(runUntilComplete(movements().upsertMovement(edit)), std::invalid_argument);
}

TEST_F(StockMovementsDaoTest, TheWatchedHistoryFiltersByInclusiveDatesAndType) {
  const std::string id = product(100.0);
  auto at = [&](const char* movementId, MovementType type, std::int64_t seconds) {
    runUntilComplete(movements().upsertMovement(StockMovementsCompanion::insert(
        E::product, id, type, 1.0, "ana", {.id = std::string(movementId), .createdAt = DateTime::fromSeconds(seconds)})));
  };
  at("a", Mv::in_, 1000);
  at("b", Mv::out, 2000);
  at("c", Mv::out, 3000);
  auto ids = [](const std::vector<StockMovement>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.id);
    return out;
  };
  auto firstOf = [&](StockMovementFilter filter) {
    // The listener writes into seen by reference, so seen is declared first and outlives the
    // subscription.
    std::vector<std::vector<StockMovement>> seen;
    auto subscription =
        movements().watchAllMovements(filter).listen([&](const std::vector<StockMovement>& list) { seen.push_back(list); });
    runUntil([&] { return !seen.empty(); }, 5s, "no first history");
    return ids(seen.front());
  };
  // The history comes newest first, the reverse of the order of insertion here.
  EXPECT_EQ(firstOf({}), (std::vector<std::string>{"c", "b", "a"}));
  // With both bounds at 2000 the movement at 2000 is still found, so both ends are inclusive.
  EXPECT_EQ(firstOf({.startDate = DateTime::fromSeconds(2000), .endDate = DateTime::fromSeconds(2000)}),
            (std::vector<std::string>{"b"}));
  // The start date alone would let "a" through, as it lies exactly on 1000; the type filter
  // removes it, so the filters combine.
  EXPECT_EQ(firstOf({.startDate = DateTime::fromSeconds(1000), .movementType = Mv::out}),
            (std::vector<std::string>{"c", "b"}));

  std::vector<std::vector<StockMovement>> seen;
  auto subscription = movements().watchAllMovements().listen([&](const std::vector<StockMovement>& list) {
    seen.push_back(list);
  });
  // Waiting for the first list before registering keeps the initial history apart from the one
  // that the new movement triggers.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first history");
  registerOn(E::product, id, Mv::out, 1.0);
  runUntil([&] { return seen.size() == 2; }, 5s, "no history after the registration");
  // The three seeded movements and the one just registered make four.
  EXPECT_EQ(seen.back().size(), 4u);
}

}  // namespace
}  // namespace tarvex
