// SPDX-License-Identifier: MIT
// Working turns over a real database file: one open turn at a time, running
// totals, closing, inventory snapshots, the lists, and the DAO frame itself
// (same object per database, transactions joining an outer one, watches).
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/l10n/app_localizations.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/local_time.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::settleDatabase;
using testing::runUntil;
using testing::failureOf;
using testing::localTime;
using testing::runUntilComplete;

// Takes a getter by member pointer and calls it on the Spanish texts. The view is copied into a
// string before the temporary object ends, so callers can compare it with a caught failure.
std::string message(std::string_view (AppLocalizations::*text)() const) {
  return std::string((AppLocalizationsEs().*text)());
}

// Every test gets its own database with two users, ana and bruno, and no turn. The helpers block
// until the database has answered, so the tests read as plain sequences.
class WorkingTurnsDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->users().insert(UsersCompanion::insert("Bruno", "secret", {.id = std::string("bruno")})));
  }

  // Opens a turn with 100.0 in initial cash. Without a start the DAO picks the time itself, and a
  // refusal leaves here as an exception, which failureOf turns into its text.
  std::string open(std::optional<DateTime> start = std::nullopt, std::string user = "ana") {
    return runUntilComplete(turns().openWorkingTurn(std::move(user), std::nullopt, 100.0, start));
  }

  // An unknown id makes value() throw, so a missing turn fails the test instead of passing as an
  // empty one.
  WorkingTurn turn(const std::string& id) { return runUntilComplete(turns().getWorkingTurnById(id)).value(); }

  // Expects a query whose first column is an integer, such as COUNT(*). No row or another type
  // throws rather than counting as zero.
  std::int64_t count(const std::string& sql, std::vector<sqlite::SqlValue> args = {}) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql, std::move(args))).at(0).at(0));
  }

  // Gives the turn's snapshots in the order they were stored, so index 0 is the one from opening
  // and index 1 the one from closing. Text that is not valid JSON throws while it is parsed.
  std::vector<nlohmann::json> snapshots(const std::string& turnId) {
    std::vector<nlohmann::json> out;
    for (const auto& row : runUntilComplete(db->customSelect(
             "SELECT snapshot_type, snapshot_data FROM working_turn_inventory_snapshots WHERE working_turn_id = ? "
             "ORDER BY rowid",
             {turnId}))) {
      out.push_back({{"type", std::get<std::string>(row.at(0))},
                     {"data", nlohmann::json::parse(std::get<std::string>(row.at(1)))}});
    }
    return out;
  }

  WorkingTurnsDao& turns() { return db->workingTurnsDao(); }

  // The fixture is declared first and so outlives the database it opened.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(WorkingTurnsDaoTest, TheGetterGivesOneObjectAndASecondDaoSeesItsWritesAtOnce) {
  EXPECT_EQ(&db->workingTurnsDao(), &db->workingTurnsDao());
  // This DAO is made directly on the database, not taken from the getter, while open() writes
  // through the getter's object. Finding the turn here shows that neither object keeps state the
  // other would miss.
  WorkingTurnsDao own(*db);
  const std::string id = open();
  ASSERT_TRUE(runUntilComplete(own.getOpenWorkingTurn()).has_value());
  EXPECT_EQ(runUntilComplete(own.getOpenWorkingTurn())->id, id);
}

TEST_F(WorkingTurnsDaoTest, OpeningStampsTheCurrentTimeAndASecondOpenIsRefusedLeavingNothing) {
  // Times are compared in whole seconds and both bounds include equality, since the turn usually
  // opens within the second that was read here.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  const std::string id = open();
  const WorkingTurn opened = turn(id);
  EXPECT_GE(opened.startTime.secondsSinceEpoch(), before);
  EXPECT_LE(opened.startTime.secondsSinceEpoch(), DateTime::now().secondsSinceEpoch());
  EXPECT_EQ(opened.openedByUserId, "ana");
  EXPECT_EQ(opened.initialCash, 100.0);
  EXPECT_EQ(opened.accumulatedSales, 0.0);
  EXPECT_FALSE(opened.endTime.has_value());

  // The second opening is by another user, so the limit of one open turn holds for the whole
  // database and not for each user.
  EXPECT_EQ(failureOf([&] { open(std::nullopt, "bruno"); }), message(&AppLocalizations::sYaHayUnTurnoDeCajaAbierto));
  // One turn and one snapshot are those of the first opening. The refused call added neither.
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turns"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots"), 1);
}

TEST_F(WorkingTurnsDaoTest, TheInitialSnapshotHoldsActiveProductsThenIngredients) {
  runUntilComplete(db->products().insert(
      ProductsCompanion::insert("Café", {.code = std::optional<std::string>("C1"), .stock = 12.0})));
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Té", {.stock = 2.5})));
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Retirado", {.active = false})));
  runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert("Leche", 1.0, 3.0, 1.0, UnitType::l)));
  runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert("Azúcar", 1.0, 0.0, 1.0, UnitType::g)));
  runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert("Vaso", 1.0, 50.0, 1.0, UnitType::piece)));

  const std::string id = open();
  const auto stored = snapshots(id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["type"], "initial");
  const auto& items = stored[0]["data"]["items"];
  // Two active products and three ingredients make five. The inactive Retirado is left out.
  ASSERT_EQ(items.size(), 5u);
  // Vaso is also counted by piece, so the unit alone does not prove that products come first. The
  // names compared below do.
  EXPECT_EQ(items[0]["unit"], "piece");
  EXPECT_EQ(items[1]["unit"], "piece");
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item["name"]);
  // Only the products' order is fixed by name. Of the ingredients, the unit check after this pins
  // just the first one, Leche, in litres.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), (std::vector<std::string>{"Café", "Té"}));
  EXPECT_EQ(items[2]["unit"], "l");

  // The stored text itself: compact, keys in order, whole stock with one decimal, a missing code as null.
  const std::string text = std::get<std::string>(
      runUntilComplete(db->customSelect("SELECT snapshot_data FROM working_turn_inventory_snapshots")).at(0).at(0));
  // The match runs up to the closing brace, so it also fixes unit as the last key. Parsed JSON
  // would hide key order and the difference between 12 and 12.0, hence the search in the raw text.
  EXPECT_NE(text.find(R"("name":"Café","code":"C1","stock":12.0,"unit":"piece"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("name":"Té","code":null,"stock":2.5,"unit":"piece"})"), std::string::npos) << text;
  // This works as a check for compact output only while no stored name contains a space. A product
  // called "Café solo" would fail it.
  EXPECT_EQ(text.find(' '), std::string::npos) << text;
}

TEST_F(WorkingTurnsDaoTest, ASnapshotThatCannotBeStoredLeavesTheTurnOpened) {
  // RAISE(ABORT) undoes the insert that fired the trigger but leaves the surrounding transaction
  // open, so the turn written in it can still be committed. The trigger stays in place and refuses
  // the closing snapshot as well.
  runUntilComplete(db->customStatement(
      "CREATE TRIGGER refuse_snapshots BEFORE INSERT ON working_turn_inventory_snapshots "
      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
  const std::string id = open();
  EXPECT_EQ(turn(id).openedByUserId, "ana");
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots"), 0);
  // The transaction stayed usable: closing works too, still without a snapshot.
  EXPECT_EQ(runUntilComplete(turns().closeWorkingTurn(id, DateTime::now(), "ana", std::nullopt, 90.0)), 1);
}

TEST_F(WorkingTurnsDaoTest, RunningTotalsMoveBothWaysAndIgnoreUnknownTurns) {
  const std::string id = open();
  EXPECT_EQ(runUntilComplete(turns().updateWorkingTurnSales(id, 20.0, 2.0)), 1);
  // Negative amounts subtract: 20.0 - 5.0 gives 15.0 and 2.0 - 0.5 gives 1.5. These values are
  // exact in binary, so plain equality holds below.
  EXPECT_EQ(runUntilComplete(turns().updateWorkingTurnSales(id, -5.0, -0.5)), 1);
  EXPECT_EQ(turn(id).accumulatedSales, 15.0);
  EXPECT_EQ(turn(id).taxAmount, 1.5);
  // The result is the number of rows changed. An unknown turn gives 0 and no exception.
  EXPECT_EQ(runUntilComplete(turns().updateWorkingTurnSales("nobody", 5.0)), 0);
}

TEST_F(WorkingTurnsDaoTest, ClosingKeepsTheShiftsTaxUnlessOneIsPassed) {
  // An hour ahead of now, so the end lies after the start of both turns and is stored as passed.
  const DateTime end = DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() + 3600);
  const std::string kept = open();
  runUntilComplete(turns().updateWorkingTurnSales(kept, 40.0, 6.4));
  // No tax is passed here, so the 6.4 gathered by the running total has to survive the closing.
  EXPECT_EQ(runUntilComplete(turns().closeWorkingTurn(kept, end, "bruno", "cuadra", 140.0)), 1);
  const WorkingTurn closed = turn(kept);
  EXPECT_EQ(closed.taxAmount, 6.4);
  EXPECT_EQ(closed.accumulatedSales, 40.0);
  EXPECT_EQ(closed.endTime->secondsSinceEpoch(), end.secondsSinceEpoch());
  EXPECT_EQ(closed.closedByUserId, "bruno");
  EXPECT_EQ(closed.declaredCash, 140.0);
  EXPECT_EQ(closed.notes, "cuadra");
  // The closer is bruno, and the opener has to remain ana: the two are stored apart.
  EXPECT_EQ(closed.openedByUserId, "ana");
  const auto stored = snapshots(kept);
  ASSERT_EQ(stored.size(), 2u);
  // The stored text carries the trailing underscore. Anything that reads snapshots by type has to
  // match it exactly.
  EXPECT_EQ(stored[1]["type"], "final_");

  // A second turn can be opened here only because the first one is closed.
  const std::string replaced = open();
  runUntilComplete(turns().updateWorkingTurnSales(replaced, 40.0, 6.4));
  // The last argument replaces the accumulated tax, so 6.4 becomes 5.0 rather than 11.4.
  runUntilComplete(turns().closeWorkingTurn(replaced, end, "ana", std::nullopt, 140.0, 5.0));
  EXPECT_EQ(turn(replaced).taxAmount, 5.0);
}

TEST_F(WorkingTurnsDaoTest, ClosingAClosedOrUnknownTurnIsRefused) {
  const std::string id = open();
  runUntilComplete(turns().closeWorkingTurn(id, DateTime::now(), "ana", std::nullopt, 100.0));
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(turns().closeWorkingTurn(id, DateTime::now(), "ana", std::nullopt, 100.0));
            }),
            message(&AppLocalizations::sElTurnoYaEstaCerrado));
  // An id with no turn gets its own message, which ends with the id, so it can be told from a turn
  // already closed.
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(turns().closeWorkingTurn("t-9", DateTime::now(), "ana", std::nullopt, 100.0));
            }),
            "Turno no encontrado: t-9");
  // One snapshot from opening and one from the closing that succeeded. The refused closing stored
  // no third.
  EXPECT_EQ(snapshots(id).size(), 2u);
}

TEST_F(WorkingTurnsDaoTest, OpeningInsideTheCallersJobGoesWhenALaterStepFails) {
  // The static openWorkingTurnOn works on the session it is given, so its writes belong to the
  // caller's transaction and share its fate.
  auto job = db->runInTransaction({}, [](DatabaseSession& session) {
    WorkingTurnsDao::openWorkingTurnOn(session, "ana", std::nullopt, 50.0);
    // Reading within the same transaction shows the row before any commit. Without this, the zero
    // counts below could also mean that nothing was ever written.
    EXPECT_EQ(session.select("SELECT id FROM working_turns WHERE end_time IS NULL").size(), 1u);
    throw std::runtime_error("command failed");
  });
  // The exception passes through to the caller after the rollback, which takes the turn and its
  // snapshot together.
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turns"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots"), 0);
}

TEST_F(WorkingTurnsDaoTest, TwoOpenTurnsInTheTableFailTheOpenTurnReads) {
  // upsertWorkingTurn stores rows as given and does not look for another open turn, so it can
  // build the state that openWorkingTurn refuses.
  runUntilComplete(turns().upsertWorkingTurn(
      WorkingTurnsCompanion::insert("ana", DateTime::now(), 1.0, {.id = std::string("a")})));
  runUntilComplete(turns().upsertWorkingTurn(
      WorkingTurnsCompanion::insert("bruno", DateTime::now(), 1.0, {.id = std::string("b")})));
  // With two open turns the read throws instead of picking one of them.
  EXPECT_THROW(runUntilComplete(turns().getOpenWorkingTurn()), std::runtime_error);
}

TEST_F(WorkingTurnsDaoTest, TheOpenTurnWatchFollowsRawUpdatesButNotRawStatements) {
  // The callback writes here by reference, so this vector is declared before the subscription and
  // outlives it.
  std::vector<std::optional<WorkingTurn>> seen;
  auto subscription = turns().watchOpenWorkingTurn().listen([&](const std::optional<WorkingTurn>& t) {
    seen.push_back(t);
  });
  // Results arrive through the main loop. Waiting for the first one before opening makes sure that
  // it shows the empty state.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first result");
  EXPECT_FALSE(seen[0].has_value());

  const std::string id = open();
  // Waits for the content and not for a count, so it does not matter how many results the opening
  // produces. The count is taken afterwards as the base for the next steps.
  runUntil([&] { return !seen.empty() && seen.back().has_value(); }, 5s, "open turn not seen");
  const std::size_t afterOpen = seen.size();

  // The statement does change the open turn's row, yet customStatement does not make the watch run
  // again. Code that needs watchers to notice has to write another way, as updateWorkingTurnSales
  // does.
  runUntilComplete(db->customStatement("UPDATE working_turns SET notes = 'raw'"));
  // There is no event to wait for when nothing should happen, so the database is settled before
  // the count is compared.
  settleDatabase(*db);
  EXPECT_EQ(seen.size(), afterOpen);

  runUntilComplete(turns().updateWorkingTurnSales(id, 3.0));
  // Exactly one more result is expected for one running total.
  runUntil([&] { return seen.size() == afterOpen + 1; }, 5s, "no re-run after the running total");
  EXPECT_EQ(seen.back()->accumulatedSales, 3.0);
}

TEST_F(WorkingTurnsDaoTest, TheTurnListFiltersByLocalDayStateAndOpener) {
  // The turn late starts on 1 May at 22:00 and ends on 2 May at 08:00, the moment next starts.
  // Only next is open, so each filter below can separate the two.
  const DateTime late = localTime(2024, 5, 1, 22, 0);
  const DateTime nextDay = localTime(2024, 5, 2, 8, 0);
  runUntilComplete(turns().upsertWorkingTurn(WorkingTurnsCompanion::insert(
      "ana", late, 1.0, {.id = std::string("late"), .endTime = std::optional<DateTime>(nextDay)})));
  runUntilComplete(turns().upsertWorkingTurn(
      WorkingTurnsCompanion::insert("bruno", nextDay, 1.0, {.id = std::string("next")})));

  // Starts a fresh watch for each filter and reads only its first list, which makes the watch
  // usable like a single query.
  auto ids = [&](WorkingTurnFilter filter) {
    std::vector<std::vector<WorkingTurnWithUser>> seen;
    auto subscription = turns().watchWorkingTurns(filter).listen(
        [&](const std::vector<WorkingTurnWithUser>& list) { seen.push_back(list); });
    runUntil([&] { return !seen.empty(); }, 5s, "no list");
    std::vector<std::string> out;
    for (const auto& t : seen.front()) out.push_back(t.workingTurn.id);
    return out;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids({}), (Ids{"next", "late"}));
  // The end date is given as 10:00, yet the turn of 22:00 is included: the filter takes the whole
  // local day.
  EXPECT_EQ(ids({.endDate = localTime(2024, 5, 1, 10, 0)}), (Ids{"late"}));
  // Although late ends on 2 May it is not listed, so the start time decides the day.
  EXPECT_EQ(ids({.startDate = nextDay}), (Ids{"next"}));
  EXPECT_EQ(ids({.isOpen = false}), (Ids{"late"}));
  EXPECT_EQ(ids({.isOpen = true}), (Ids{"next"}));
  // The text is matched inside the opener, here "run" in Bruno, and not just from its beginning.
  EXPECT_EQ(ids({.searchQuery = "run"}), (Ids{"next"}));

  // Midnight as the end date still covers the turn that began at 22:00 that day, as with the
  // watch.
  const auto listed = runUntilComplete(turns().getWorkingTurns(std::nullopt, localTime(2024, 5, 1, 0, 0)));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].user.name, "Ana");
}

TEST_F(WorkingTurnsDaoTest, EveryListedTurnCarriesItsOwnOpenersWholeRowNewestFirst) {
  // Openers alternate, over two turns of one start time and two later ones.
  const DateTime start = localTime(2024, 5, 1, 9, 0);
  // The openers alternate so that a user paired with the wrong turn shows up in the checks below.
  // Two turns share 9:00 to form a tie.
  const struct {
    const char* id;
    const char* opener;
    int hour;
  } rows[] = {{"a1", "ana", 9}, {"b1", "bruno", 9}, {"a2", "ana", 10}, {"b2", "bruno", 12}};
  for (const auto& row : rows) {
    runUntilComplete(turns().upsertWorkingTurn(WorkingTurnsCompanion::insert(
        row.opener, localTime(2024, 5, 1, row.hour, 0), 1.0,
        {.id = std::string(row.id), .endTime = std::optional<DateTime>(localTime(2024, 5, 1, row.hour, 30))})));
  }
  const auto listed = runUntilComplete(turns().getWorkingTurns(start, std::nullopt));
  std::vector<std::string> order;
  for (const auto& turn : listed) {
    order.push_back(turn.workingTurn.id);
    // The joined user has to match the turn's own opener id. Name and password are checked too,
    // since a shift in the columns read could leave the id right.
    EXPECT_EQ(turn.user.id, turn.workingTurn.openedByUserId) << turn.workingTurn.id;
    EXPECT_EQ(turn.user.name, turn.user.id == "ana" ? "Ana" : "Bruno") << turn.workingTurn.id;
    EXPECT_EQ(turn.user.password, "secret") << turn.workingTurn.id;
  }
  ASSERT_EQ(order.size(), 4u);
  // The turns of 12:00 and 10:00 have a definite order, newest first. The two of 9:00 tie, so they
  // are compared as a set.
  EXPECT_EQ((std::vector<std::string>(order.begin(), order.begin() + 2)), (std::vector<std::string>{"b2", "a2"}));
  EXPECT_EQ((std::set<std::string>(order.begin() + 2, order.end())), (std::set<std::string>{"a1", "b1"}));
}

TEST_F(WorkingTurnsDaoTest, UpsertStoresAnotherTerminalsRowAndDeleteCascadesToSnapshots) {
  WorkingTurnsCompanion remote = WorkingTurnsCompanion::insert("ana", DateTime::now(), 10.0, {.id = std::string("r")});
  runUntilComplete(turns().upsertWorkingTurn(remote));
  // The same id is sent again with a changed total, so the existing row is updated and the count
  // stays at 1.
  remote.accumulatedSales = 99.0;
  runUntilComplete(turns().upsertWorkingTurn(remote));
  EXPECT_EQ(turn("r").accumulatedSales, 99.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turns"), 1);
  // A companion with only the initial cash lacks values that a turn needs, and it is refused with
  // invalid_argument.
  EXPECT_THROW(runUntilComplete(turns().upsertWorkingTurn(WorkingTurnsCompanion{.initialCash = 1.0})),
               std::invalid_argument);

  // The turn r is still open and has to be closed first, or open() would be refused.
  runUntilComplete(turns().closeWorkingTurn("r", DateTime::now(), "ana", std::nullopt, 10.0));
  const std::string id = open();
  EXPECT_EQ(runUntilComplete(turns().deleteWorkingTurn(id)), 1);
  // Opening stored a snapshot for this turn, so zero here means that it went with the turn.
  // Deleting again changes no row and gives 0.
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots WHERE working_turn_id = ?", {id}), 0);
  EXPECT_EQ(runUntilComplete(turns().deleteWorkingTurn(id)), 0);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// The clock moved back an hour during the shift: what was stamped before it
// lies in the clock's future. The shift ends no earlier than it began, and
// a sale made now lists after (above) the one made before.
TEST_F(WorkingTurnsDaoTest, AClockMovedBackNeitherEndsTheShiftBeforeItBeganNorReordersItsSales) {
  // Stands for a stamp made before the clock was set back. If the clock now says 10:00, the turn
  // and the first sale carry 11:00.
  const DateTime anHourAhead = DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() + 3600);
  const std::string id = open(anHourAhead);
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Pan", {.id = std::string("bread")})));
  SalesDao& sales = db->salesDao();
  // No creation time is set in this one, so the sale made from it is stamped when it is created.
  // Only the copy gets the time an hour ahead.
  const NewSale made{.workingTurnId = id, .paymentMethod = "Efectivo", .total = 5.0, .amountPaid = 5.0, .change = 0.0,
                     .items = {SaleLineInput{.price = 5.0, .productId = "bread", .quantity = 1, .total = 5.0}}};
  NewSale first = made;
  first.createdAt = anHourAhead;
  const std::string before = runUntilComplete(sales.createSale(first));
  const std::string after = runUntilComplete(sales.createSale(made));
  const auto listed = runUntilComplete(sales.getTransactions());
  ASSERT_EQ(listed.size(), 2u);
  // The list is newest first. The later sale comes out on top although the clock was behind the
  // earlier one's stamp.
  EXPECT_EQ(listed[0].sale.id, after);
  EXPECT_EQ(listed[1].sale.id, before);
  EXPECT_GE(listed[0].sale.createdAt.secondsSinceEpoch(), anHourAhead.secondsSinceEpoch());

  // The end passed in lies about an hour before the start. The closing still succeeds and stores
  // the start as the end, giving a shift of length zero.
  EXPECT_EQ(runUntilComplete(turns().closeWorkingTurn(id, DateTime::now(), "ana", std::nullopt, 100.0)), 1);
  const WorkingTurn closed = turn(id);
  EXPECT_EQ(closed.endTime->secondsSinceEpoch(), closed.startTime.secondsSinceEpoch());
}

}  // namespace
}  // namespace tarvex
