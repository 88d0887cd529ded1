// SPDX-License-Identifier: MIT
// Waste records over a real database file: recording, editing and deleting
// them together with their stock effect and their ledger movement (linked by
// the record's id), the sync upsert, the watched list and the two summaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;
using testing::localTime;
using testing::runUntil;
using testing::runUntilComplete;
using E = StockEntityType;
using MR = MermaReason;

// Gives each test its own database with one user and one working turn, and two ways to make a
// record: waste() goes through the full operation with its stock and ledger effects, while
// storedWaste() writes the bare record.
class MermasDaoTest : public ::testing::Test {
 protected:
  // The turn refers to "ana", so the user is inserted first. The ids are fixed because the helpers
  // and the checks name them directly.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  }
  // Returns the id of the new product. The name is the same each time, so tests tell products
  // apart by id alone.
  std::string product(double stock) {
    return runUntilComplete(db->productsDao().createProduct({.name = std::string("Café"), .stock = stock}));
  }
  std::string ingredient(double stock) {
    return runUntilComplete(db->ingredientsDao().createIngredient(
        IngredientsCompanion::insert("Leche", 1.0, stock, 0.0, UnitType::l)));
  }
  // Products and ingredients live behind different DAOs, so the type picks which one is asked. The
  // entity must exist, since the result is dereferenced unchecked.
  double stockOf(E type, const std::string& id) {
    if (type == E::product) return runUntilComplete(db->productsDao().getProductById(id))->stock;
    return runUntilComplete(db->ingredientsDao().getById(id))->stock;
  }
  // Runs the whole operation: it checks and lowers the stock, stores the record and writes the
  // movement. The returned id names both the record and its movement. Refusals come out as
  // exceptions, which the tests read through failureOf.
  std::string waste(E type, const std::string& id, double quantity, MR reason = MR::damaged) {
    return runUntilComplete(mermas().createMerma(type, id, reason, quantity, "ana", std::nullopt, std::string("turn")));
  }
  // A record stored as another terminal wrote it: no stock change, no movement.
  void storedWaste(const std::string& id, const std::string& entityId, MR reason, double quantity,
                   std::int64_t createdAt) {
    // Stored as a product record, with the time given in epoch seconds so that tests control order
    // and date ranges.
    runUntilComplete(mermas().upsertMerma(MermasCompanion::insert(
        E::product, entityId, reason, quantity, "ana", {.id = id, .createdAt = DateTime::fromSeconds(createdAt)})));
  }
  // Writes a movement that no waste record stands behind. With a reason from ledgerReason() it
  // looks just like one that a record wrote, apart from its id.
  void ledgerRow(const std::string& id, const std::string& entityId, const std::string& reason,
                 std::int64_t createdAt) {
    runUntilComplete(db->stockMovementsDao().upsertMovement(StockMovementsCompanion::insert(
        E::product, entityId, MovementType::out, 1.0, "ana",
        {.id = id, .reason = std::optional<std::string>(reason), .createdAt = DateTime::fromSeconds(createdAt)})));
  }
  std::vector<StockMovement> ledger() { return runUntilComplete(db->stockMovementsDao().getAllMovements()); }
  // Since a movement shares the id of its waste record, tests pass a record's id here to find the
  // movement that belongs to it.
  std::optional<StockMovement> movement(const std::string& id) {
    return runUntilComplete(db->stockMovementsDao().getMovementById(id));
  }
  // Rebuilds the text that the ledger is expected to hold for a waste reason, from the same
  // label() function, so the tests do not repeat the labels.
  static std::string ledgerReason(MR reason) { return "Merma: " + label(reason); }
  MermasDao& mermas() { return db->mermasDao(); }

  // Has to stay above db, which is opened from it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(MermasDaoTest, RecordingLowersTheStockAndWritesItsOwnMovementOrNothing) {
  // The whole stock is wasted, 2.0 - 2.0 = 0.0, so this also shows that reaching exactly zero is
  // allowed.
  const std::string id = product(2.0);
  const std::string merma = waste(E::product, id, 2.0);
  EXPECT_EQ(stockOf(E::product, id), 0.0);
  const Merma stored = runUntilComplete(mermas().getMermaById(merma)).value();
  EXPECT_EQ(stored.reason, MR::damaged);
  EXPECT_EQ(stored.workingTurnId, "turn");
  EXPECT_EQ(stored.description, std::nullopt);
  const StockMovement out = movement(merma).value();
  EXPECT_EQ(out.movementType, MovementType::out);
  EXPECT_EQ(out.entityId, id);
  EXPECT_EQ(out.quantity, 2.0);
  EXPECT_EQ(out.reason, ledgerReason(MR::damaged));
  EXPECT_EQ(out.userId, "ana");
  EXPECT_EQ(out.workingTurnId, "turn");

  // The stock is 0.0 now, so even 0.5 is too much. The two messages differ: one for an entity with
  // too little stock, one for an entity that does not exist.
  EXPECT_EQ(failureOf([&] { waste(E::product, id, 0.5); }), "Stock insuficiente para el producto " + id);
  EXPECT_EQ(failureOf([&] { waste(E::ingredient, "nobody", 0.5); }), "El ingrediente nobody no existe");
  // A description over 500 characters is refused before anything is written.
  const std::string milk = ingredient(5.0);
  EXPECT_ANY_THROW(runUntilComplete(
      mermas().createMerma(E::ingredient, milk, MR::other, 1.0, "ana", std::string(501, 'x'))));
  EXPECT_EQ(stockOf(E::ingredient, milk), 5.0);
  // Three attempts failed above, yet there is still one record and one movement, both from the
  // first call. A refusal must leave no half of the operation behind.
  EXPECT_EQ(runUntilComplete(mermas().getAllMermas()).size(), 1u);
  EXPECT_EQ(ledger().size(), 1u);
}

TEST_F(MermasDaoTest, WastingAProductLeavesItsRecipeIngredientsAlone) {
  const std::string latte = product(3.0);
  const std::string milk = ingredient(1.0);
  // One latte uses 0.5 of the milk. Had the waste been carried over to the recipe, the milk would
  // have dropped from 1.0 to 0.5.
  runUntilComplete(db->productsDao().addIngredientToProduct(latte, milk, 0.5));
  waste(E::product, latte, 1.0);
  EXPECT_EQ(stockOf(E::product, latte), 2.0);
  EXPECT_EQ(stockOf(E::ingredient, milk), 1.0);
}

TEST_F(MermasDaoTest, EditingGivesTheOldQuantityBackBeforeTakingTheNewOne) {
  const std::string id = product(5.0);
  const std::string merma = waste(E::product, id, 5.0);
  // The 5.0 already wasted count as available again during the edit, but 6.0 is still more than
  // that. The refusal must also undo the giving back, so stock, record and movement are all
  // checked for their old values.
  EXPECT_EQ(failureOf([&] { runUntilComplete(mermas().updateMerma(merma, E::product, id, MR::damaged, 6.0, {})); }),
            "Stock insuficiente para el producto " + id);
  EXPECT_EQ(stockOf(E::product, id), 0.0);
  EXPECT_EQ(runUntilComplete(mermas().getMermaById(merma))->quantity, 5.0);
  EXPECT_EQ(movement(merma)->quantity, 5.0);

  // 0.0 + 5.0 - 3.0 = 2.0. Taken straight from the current stock of 0.0, the 3.0 would have been
  // refused although the edit lowers the waste.
  runUntilComplete(mermas().updateMerma(merma, E::product, id, MR::damaged, 3.0, {}));
  EXPECT_EQ(stockOf(E::product, id), 2.0);
  EXPECT_EQ(movement(merma)->quantity, 3.0);
  // Editing an unknown record throws, whereas deleting one just returns 0.
  EXPECT_EQ(failureOf([&] { runUntilComplete(mermas().updateMerma("nobody", E::product, id, MR::other, 1.0, {})); }),
            "Merma no encontrada: nobody");
}

TEST_F(MermasDaoTest, EditingCanMoveTheRecordToAnotherEntity) {
  const std::string a = product(4.0);
  const std::string b = ingredient(10.0);
  const std::string merma = runUntilComplete(
      mermas().createMerma(E::product, a, MR::damaged, 1.0, "ana", std::string("caída"), std::string("turn")));
  const DateTime createdAt = runUntilComplete(mermas().getMermaById(merma))->createdAt;
  // Taken in whole seconds just before the edit, as the lower bound for the movement's time
  // checked at the end.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  // The product gets its 1.0 back, 3.0 + 1.0 = 4.0, and the ingredient gives 10.0 - 2.5 = 7.5. The
  // null description clears "caída" and does not mean that the old text is kept.
  runUntilComplete(mermas().updateMerma(merma, E::ingredient, b, MR::expired, 2.5, std::nullopt));
  EXPECT_EQ(stockOf(E::product, a), 4.0);
  EXPECT_EQ(stockOf(E::ingredient, b), 7.5);

  const Merma stored = runUntilComplete(mermas().getMermaById(merma)).value();
  EXPECT_EQ(stored.entityType, E::ingredient);
  EXPECT_EQ(stored.entityId, b);
  EXPECT_EQ(stored.reason, MR::expired);
  EXPECT_EQ(stored.quantity, 2.5);
  EXPECT_EQ(stored.description, std::nullopt);
  // The edit takes no user, turn or creation time, so these three must survive from the original
  // record.
  EXPECT_EQ(stored.userId, "ana");
  EXPECT_EQ(stored.workingTurnId, "turn");
  EXPECT_EQ(stored.createdAt, createdAt);

  // The movement is rewritten under the same id. A second row would count the waste twice in the
  // ledger.
  ASSERT_EQ(ledger().size(), 1u);
  const StockMovement out = movement(merma).value();
  EXPECT_EQ(out.entityType, E::ingredient);
  EXPECT_EQ(out.entityId, b);
  EXPECT_EQ(out.quantity, 2.5);
  EXPECT_EQ(out.reason, ledgerReason(MR::expired));
  EXPECT_EQ(out.workingTurnId, "turn");
  // The movement carries the time of the edit, while the record keeps its original createdAt.
  EXPECT_GE(out.createdAt.secondsSinceEpoch(), before);
}

TEST_F(MermasDaoTest, DeletingGivesTheQuantityBackEvenBelowZero) {
  const std::string milk = ingredient(3.0);
  const std::string merma = waste(E::ingredient, milk, 2.0);
  // The plain decrease has no floor: 3.0 - 2.0 - 4.0 = -3.0. Giving back 2.0 then leads to -1.0,
  // and the delete must go through although the stock stays negative.
  runUntilComplete(db->ingredientsDao().decreaseStock(milk, 4.0));
  EXPECT_EQ(runUntilComplete(mermas().deleteMerma(merma)), 1);
  EXPECT_EQ(stockOf(E::ingredient, milk), -1.0);
  EXPECT_EQ(runUntilComplete(mermas().getMermaById(merma)), std::nullopt);
  EXPECT_TRUE(ledger().empty());
  // The second delete finds no record, so it returns 0 and must not give the quantity back again.
  EXPECT_EQ(runUntilComplete(mermas().deleteMerma(merma)), 0);
  EXPECT_EQ(stockOf(E::ingredient, milk), -1.0);
}

// Records of the same entity and reason within one second, and a ledger row
// with the same reason text under another id: editing or deleting one record
// rewrites or removes only the movement under its own id.
TEST_F(MermasDaoTest, EditingAndDeletingTouchOnlyTheMovementUnderTheRecordsId) {
  const std::string id = product(10.0);
  // The two records agree in entity, reason and quantity, so nothing but the id can tell their
  // movements apart.
  const std::string first = waste(E::product, id, 1.0, MR::theft);
  const std::string second = waste(E::product, id, 1.0, MR::theft);
  const std::int64_t now = DateTime::now().secondsSinceEpoch();
  ledgerRow("manual", id, ledgerReason(MR::theft), now);
  storedWaste("synced", id, MR::theft, 1.0, now);

  // This record was stored without a movement. Editing it creates one under its own id, and must
  // not take over "manual" or another record's row, which carry the same reason text.
  runUntilComplete(mermas().updateMerma("synced", E::product, id, MR::theft, 2.0, {}));
  EXPECT_EQ(movement("synced")->quantity, 2.0);
  runUntilComplete(mermas().updateMerma(first, E::product, id, MR::theft, 3.0, {}));
  EXPECT_EQ(movement(first)->quantity, 3.0);
  EXPECT_EQ(movement(second)->quantity, 1.0);
  EXPECT_EQ(movement("manual")->quantity, 1.0);

  EXPECT_EQ(runUntilComplete(mermas().deleteMerma("synced")), 1);
  EXPECT_EQ(movement("synced"), std::nullopt);
  EXPECT_EQ(runUntilComplete(mermas().deleteMerma(first)), 1);
  EXPECT_EQ(movement(first), std::nullopt);
  EXPECT_TRUE(movement(second).has_value());
  EXPECT_TRUE(movement("manual").has_value());
  // What remains is the movement of the second record and the manual row.
  EXPECT_EQ(ledger().size(), 2u);
}

TEST_F(MermasDaoTest, EditingAnswersTheRecordAsItStoodAndReadsBackWithItsMovement) {
  const std::string id = product(10.0);
  const std::string merma = waste(E::product, id, 4.0);
  const Merma before = runUntilComplete(mermas().getMermaById(merma)).value();
  // The edit returns the record as it was before the change, equal in all compared fields to the
  // copy read beforehand, so a caller can see what was replaced.
  EXPECT_EQ(runUntilComplete(mermas().updateMerma(merma, E::product, id, MR::expired, 1.0, {})), before);
  const MermaWithMovement after = runUntilComplete(mermas().getMermaWithMovement(merma)).value();
  EXPECT_EQ(after.record.quantity, 1.0);
  EXPECT_EQ(after.record.reason, MR::expired);
  // The checks after this dereference the movement, so the test stops here if there is none.
  ASSERT_TRUE(after.movement.has_value());
  EXPECT_EQ(after.movement->id, merma);
  EXPECT_EQ(after.movement->reason, ledgerReason(MR::expired));
  storedWaste("synced", id, MR::theft, 1.0, 10'000);
  // A record without a movement still comes back, with the movement part null. An unknown id gives
  // no result at all, so the two cases stay distinct.
  EXPECT_EQ(runUntilComplete(mermas().getMermaWithMovement("synced"))->movement, std::nullopt);
  EXPECT_EQ(runUntilComplete(mermas().getMermaWithMovement("none")), std::nullopt);
}

TEST_F(MermasDaoTest, UpsertStoresTheRecordAndNeverTouchesStockOrLedger) {
  const std::string id = product(1.0);
  // The quantity of 4.0 is above the stock of 1.0. Recording it with createMerma would be refused;
  // the upsert stores it because it does not look at the stock.
  storedWaste("remote", id, MR::spoilage, 4.0, 1'700'000'000);
  // The same id again, this time without createdAt. The given columns replace the stored ones, and
  // the absent time keeps its first value.
  runUntilComplete(mermas().upsertMerma({.id = std::string("remote"),
                                         .entityType = E::product,
                                         .entityId = id,
                                         .reason = MR::transfer,
                                         .quantity = 0.5,
                                         .userId = std::string("ana")}));
  const Merma stored = runUntilComplete(mermas().getMermaById("remote")).value();
  EXPECT_EQ(stored.reason, MR::transfer);
  EXPECT_EQ(stored.quantity, 0.5);
  EXPECT_EQ(stored.createdAt.secondsSinceEpoch(), 1'700'000'000);
  EXPECT_EQ(stockOf(E::product, id), 1.0);
  EXPECT_TRUE(ledger().empty());
  // A value set without an id cannot say which record it means, and is refused with
  // invalid_argument.
  EXPECT_THROW(runUntilComplete(mermas().upsertMerma({.quantity = 1.0})), std::invalid_argument);
}

TEST_F(MermasDaoTest, TheWatchedListFiltersAndSearchesTheStoredReasonName) {
  const std::string id = product(100.0);
  storedWaste("a", id, MR::damaged, 1.0, 1000);
  storedWaste("b", id, MR::expired, 1.0, 2000);
  // Written out in full because storedWaste() makes product records without a description. No
  // ingredient "milk" was created, and the upsert accepts the record all the same.
  runUntilComplete(mermas().upsertMerma(MermasCompanion::insert(
      E::ingredient, "milk", MR::other, 1.0, "ana",
      {.id = std::string("c"), .description = std::optional<std::string>("Se DAÑÓ la caja"),
       .createdAt = DateTime::fromSeconds(3000)})));
  // Subscribes with the filter, waits for the first list and returns its ids in the order
  // delivered, so each check below covers both the selection and the order.
  auto firstOf = [&](MermaFilter filter) {
    std::vector<std::vector<Merma>> seen;
    auto subscription = mermas().watchAllMermas(filter).listen([&](const std::vector<Merma>& list) {
      seen.push_back(list);
    });
    runUntil([&] { return !seen.empty(); }, 5s, "no first list");
    std::vector<std::string> ids;
    for (const Merma& m : seen.front()) ids.push_back(m.id);
    return ids;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(firstOf({}), (Ids{"c", "b", "a"}));
  // "dam" is found in the stored reason name "damaged"; that record has no description. A search
  // for the displayed label would not be the same thing.
  EXPECT_EQ(firstOf({.searchQuery = "dam"}), (Ids{"a"}));
  // Matches the start of "Se DAÑÓ la caja" with different upper and lower case, so the description
  // is searched as well.
  EXPECT_EQ(firstOf({.searchQuery = "SE da"}), (Ids{"c"}));
  EXPECT_EQ(firstOf({.reason = MR::expired}), (Ids{"b"}));
  EXPECT_EQ(firstOf({.entityType = E::ingredient}), (Ids{"c"}));
  // Start and end are the same second and the record of that second is still found, so both bounds
  // are inclusive.
  EXPECT_EQ(firstOf({.startDate = DateTime::fromSeconds(2000), .endDate = DateTime::fromSeconds(2000)}), (Ids{"b"}));
  EXPECT_EQ(runUntilComplete(mermas().getAllMermas()).front().id, "c");
}

TEST_F(MermasDaoTest, TheSummariesGroupByReasonAndByLocalDay) {
  const std::string id = product(100.0);
  const std::int64_t lateEvening = localTime(2024, 5, 10, 23, 30).secondsSinceEpoch();
  // One hour after 23:30 is 00:30 of the next local day. The records lie close together in time
  // but must fall into two days, which grouping by UTC date would get wrong in many time zones.
  const std::int64_t nextMorning = lateEvening + 3600;
  storedWaste("a", id, MR::damaged, 2.0, lateEvening);
  storedWaste("b", id, MR::damaged, 3.0, nextMorning);
  storedWaste("c", id, MR::expired, 4.0, nextMorning);

  std::vector<std::vector<MermaReasonTotal>> byReason;
  auto reasons = mermas().watchMermasByReason().listen([&](const auto& list) { byReason.push_back(list); });
  std::vector<std::vector<MermaDayTotal>> byDay;
  auto days = mermas().watchMermasByDay().listen([&](const auto& list) { byDay.push_back(list); });
  runUntil([&] { return !byReason.empty() && !byDay.empty(); }, 5s, "no first summaries");
  // Each entry holds the number of records, the reason and the summed quantity: two damaged
  // records give 2.0 + 3.0 = 5.0.
  EXPECT_EQ(byReason.back(), (std::vector<MermaReasonTotal>{{2, MR::damaged, 5.0}, {1, MR::expired, 4.0}}));
  // Days come oldest first and add up all reasons: 3.0 damaged and 4.0 expired make 7.0 on the
  // second day.
  EXPECT_EQ(byDay.back(), (std::vector<MermaDayTotal>{{DateTime::parse("2024-05-10"), 2.0},
                                                      {DateTime::parse("2024-05-11"), 7.0}}));

  std::vector<std::vector<MermaReasonTotal>> lateOnly;
  auto late = mermas()
                  .watchMermasByReason(DateTime::fromSeconds(nextMorning), DateTime::fromSeconds(nextMorning))
                  .listen([&](const auto& list) { lateOnly.push_back(list); });
  runUntil([&] { return !lateOnly.empty(); }, 5s, "no dated summary");
  // The range covers a single second and leaves out the 2.0 from the evening before. Both reasons
  // now have one record, and the larger total, 4.0, comes first.
  EXPECT_EQ(lateOnly.back(), (std::vector<MermaReasonTotal>{{1, MR::expired, 4.0}, {1, MR::damaged, 3.0}}));

  // The count is taken before the delete, so the wait ends on a summary that arrived after it and
  // not on an old one.
  const std::size_t before = byReason.size();
  runUntilComplete(mermas().deleteMerma("c"));
  runUntil([&] { return byReason.size() > before; }, 5s, "no summary after the delete");
  // A reason whose last record is gone drops out of the list; it does not stay with a total of
  // zero.
  EXPECT_EQ(byReason.back(), (std::vector<MermaReasonTotal>{{2, MR::damaged, 5.0}}));
}

}  // namespace
}  // namespace tarvex
