// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_details_providers.h"

#include <algorithm>

#include "data/providers/database_providers.h"

namespace tarvex {
namespace {

// Connects the figures of a shift's details to their database queries, keyed by shift id. The
// stream entries reach the DAO through a watch on the database provider, so they are built again
// when the database is replaced. The two sheets come from a single read instead. Ranking the sold
// products is a separate pure step, applied to the rows after they arrive.
TurnDetailsDao& turnDetailsOf(Ref& ref) { return ref.watch(databaseProvider)->turnDetailsDao(); }

// A function, not a lambda: the coroutine frame keeps its own copies.
Task<TurnSheets> readTurnSheets(Ref ref, std::string turnId) {
  // The shared pointer sits in the coroutine frame and keeps the database alive until the read
  // below has finished. It is read, not watched, so a replaced database does not start this again
  // by itself.
  std::shared_ptr<AppDatabase> database = ref.read(databaseProvider);
  auto reading = database->turnDetailsDao().getSheets(std::move(turnId));
  co_return co_await std::move(reading);
}

}  // namespace

std::vector<TurnProductSales> rankTurnProductSales(std::vector<TurnProductSales> rows) {
  // Stable, so products with equal totals keep the order they came in: totals 5, 9, 5 become 9 and
  // then the two fives as they stood.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TurnProductSales& a, const TurnProductSales& b) { return a.total > b.total; });
  return rows;
}

const Family<StreamProvider<std::vector<TurnProductSales>>, std::string> turnProductSalesProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchProductSales(turnId); },
    {.name = "turnProductSalesProvider"});

const Family<StreamProvider<std::optional<WorkingTurnWithUser>>, std::string> turnInfoProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchInfo(turnId); },
    {.name = "turnInfoProvider"});

const Family<StreamProvider<TurnCountsByMethod>, std::string> turnSalesByMethodProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchSalesByMethod(turnId); },
    {.name = "turnSalesByMethodProvider"});

const Family<StreamProvider<std::vector<TurnStockMovementEntry>>, std::string> turnStockMovementsWithEntityProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchStockMovements(turnId); },
    {.name = "turnStockMovementsWithEntityProvider"});

const Family<StreamProvider<std::vector<TurnReturnEntry>>, std::string> turnReturnsProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchReturns(turnId); },
    {.name = "turnReturnsProvider"});

// Read once, not followed: later table changes do not reach an entry already made, unlike the
// stream figures around it.
const Family<FutureProvider<TurnSheets>, std::string> turnInventorySnapshotProvider(
    readTurnSheets, {.name = "turnInventorySnapshotProvider"});

const Family<StreamProvider<TurnQuantities>, std::string> turnSalesConsumptionByEntityProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchSalesConsumption(turnId); },
    {.name = "turnSalesConsumptionByEntityProvider"});

// buildTurnSheet subtracts these from the consumption figures, so both must use the same item ids
// and units.
const Family<StreamProvider<TurnQuantities>, std::string> turnCuentaCasaByProductProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchHouseAccountConsumption(turnId); },
    {.name = "turnCuentaCasaByProductProvider"});

const Family<StreamProvider<TurnQuantities>, std::string> turnEntriesByEntityProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchEntries(turnId); },
    {.name = "turnEntriesByEntityProvider"});

// The order matters to the sheet: turnWasteById keeps reasons in order of first appearance, so the
// newest reason leads the cell.
const Family<StreamProvider<std::vector<TurnWasteEntry>>, std::string> turnMermaProvider(
    [](Ref& ref, const std::string& turnId) { return turnDetailsOf(ref).watchWaste(turnId); },
    {.name = "turnMermaProvider"});

// The shift id is ignored: entries for different shifts run the same query, and the id only picks
// the family entry.
const Family<StreamProvider<std::map<std::string, StockEntityType>>, std::string> turnInventoryEntityTypesProvider(
    [](Ref& ref, const std::string&) { return turnDetailsOf(ref).watchEntityTypes(); },
    {.name = "turnInventoryEntityTypesProvider"});

}  // namespace tarvex
