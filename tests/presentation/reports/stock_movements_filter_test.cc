// SPDX-License-Identifier: MIT
#include "presentation/reports/stock_movements_filter.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "data/tables/ingredients.h"
#include "data/tables/stock_movements.h"
#include "presentation/reports/reports_fixture.h"

namespace tarvex {
namespace {

// The quantity keeps the sign it is given. Date and user stay at their defaults, as the functions
// tested here take their results from the other fields.
StockMovement movement(std::string id, StockEntityType type, std::string entityId, MovementType kind, double quantity,
                       std::optional<std::string> reason = std::nullopt) {
  return StockMovement{.id = std::move(id), .entityType = type, .entityId = std::move(entityId), .movementType = kind,
                       .quantity = quantity, .reason = std::move(reason)};
}

Ingredient ingredient(std::string id, std::string name, UnitType unit) {
  return Ingredient{.id = std::move(id), .name = std::move(name), .unit = unit};
}

Product product(std::string id, std::string name) { return Product{.id = std::move(id), .name = std::move(name)}; }

// Each movement looks for its article among those of its own type. One that isn't found still gets
// a row, named by the type's word and the id, and the order of the movements is kept.
TEST(StockMovementsReport, AGoneArticleKeepsItsMovementsUnderItsIdWithoutAUnit) {
  const auto rows = enrichMovements(
      {movement("m1", StockEntityType::ingredient, "milk", MovementType::out, 250),
       movement("m2", StockEntityType::ingredient, "gone", MovementType::in_, 1),
       movement("m3", StockEntityType::product, "p1", MovementType::adjustment, -2),
       movement("m4", StockEntityType::product, "p9", MovementType::out, 3)},
      {ingredient("milk", "Leche", UnitType::ml)}, {product("p1", "Café")});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].itemName, "Leche");
  EXPECT_EQ(rows[0].unit, UnitType::ml);
  EXPECT_EQ(rows[1].itemName, "Ingrediente #gone");
  // The unit comes from the ingredient, so it goes when the ingredient does.
  EXPECT_EQ(rows[1].unit, std::nullopt);
  EXPECT_EQ(rows[2].itemName, "Café");
  EXPECT_EQ(rows[3].itemName, "Producto #p9");
}

TEST(StockMovementsReport, TheQuantityTextTakesItsSignFromTheTypeAndItsUnitFromTheIngredient) {
  struct Case {
    MovementType type;
    double quantity;
    std::optional<UnitType> unit;
    const char* text;
  };
  // In and out fix the sign by themselves, and their quantities are stored positive. An adjustment
  // shows the sign of its quantity just once, and since only a quantity above zero takes the plus,
  // 0 reads "-0.00". The unit is written as its label, "mL" or "u", and left off with its blank
  // when there is none.
  for (const Case& c : {Case{MovementType::adjustment, 2, std::nullopt, "+2.00"},
                        Case{MovementType::adjustment, -2, std::nullopt, "-2.00"},
                        Case{MovementType::adjustment, 0, std::nullopt, "-0.00"},
                        Case{MovementType::in_, 5, UnitType::kg, "+5.00 kg"},
                        Case{MovementType::out, 3, std::nullopt, "-3.00"},
                        Case{MovementType::out, 250, UnitType::ml, "-250.00 mL"},
                        Case{MovementType::in_, 2.5, UnitType::piece, "+2.50 u"}}) {
    const EnrichedMovement row{.itemName = "x",
                               .movement = movement("m", StockEntityType::ingredient, "i", c.type, c.quantity),
                               .unit = c.unit};
    EXPECT_EQ(movementQuantityText(row), c.text) << c.quantity;
  }
}

// The search looks for the query as a part of the movement's id, the article's name or the reason.
// Lower-casing has to reach beyond ASCII, or "AZÚCAR" would not find "Azúcar".
TEST(StockMovementsReport, TheSearchLowerCasesBothSidesKeepsAccentsAndCountsABlank) {
  const auto rows = enrichMovements(
      {movement("mov-ABC", StockEntityType::ingredient, "gone-7", MovementType::in_, 1, "Recuento SEMANAL"),
       movement("mov-2", StockEntityType::product, "p1", MovementType::out, 1),
       movement("mov-3", StockEntityType::product, "p2", MovementType::out, 1)},
      {}, {product("p1", "Azúcar"), product("p2", "Te")});
  // Returns the ids found in the order of the rows, so each check covers the order as well as the
  // choice.
  auto ids = [&](const std::string& query) {
    std::vector<std::string> found;
    for (const EnrichedMovement& row : searchEnrichedMovements(rows, query)) found.push_back(row.movement.id);
    return found;
  };
  using Ids = std::vector<std::string>;
  // An empty query filters nothing, unlike the single blank further down, which is searched for as
  // it stands.
  EXPECT_EQ(ids(""), (Ids{"mov-ABC", "mov-2", "mov-3"}));
  EXPECT_EQ(ids("SEMANAL"), Ids{"mov-ABC"});
  EXPECT_EQ(ids("semanal"), Ids{"mov-ABC"});
  EXPECT_EQ(ids("AZÚCAR"), Ids{"mov-2"});
  EXPECT_EQ(ids("azucar"), Ids{});  // accents are kept
  EXPECT_EQ(ids("abc"), Ids{"mov-ABC"});
  EXPECT_EQ(ids("ne-7"), Ids{"mov-ABC"});  // the article id of a gone ingredient
  EXPECT_EQ(ids(" "), Ids{"mov-ABC"});     // "Ingrediente #gone-7" and the reason hold a blank
  // The blank isn't trimmed here either, so the count agrees with the search, which does narrow
  // the list.
  EXPECT_EQ(activeExtraStockMovementFilters({.searchQuery = " "}), 1);
  // Two filters are set but only the type counts as extra; the start date does not.
  EXPECT_EQ(activeExtraStockMovementFilters({.startDate = DateTime::fromMilliseconds(0),
                                             .movementType = MovementType::adjustment}),
            1);
  EXPECT_EQ(activeExtraStockMovementFilters({}), 0);
}

// Type comes before search whatever is set, with " | " only between parts. The query is shown as
// typed, and with no filter a text of its own stands in for the line.
TEST(StockMovementsReport, TheFilterLineNamesTheSetFiltersInOrder) {
  const auto l10n = currentL10n();
  EXPECT_EQ(stockMovementsFilterDescription(*l10n, {}), std::string(l10n->noFiltersApplied()));
  EXPECT_EQ(stockMovementsFilterDescription(*l10n, {.movementType = MovementType::out, .searchQuery = "leche"}),
            std::string(l10n->sTipo()) + ": " + label(MovementType::out) + " | " + std::string(l10n->sBusqueda()) +
                ": leche");
}

// Runs the filter provider over the real tables, so a change to the filter, the movements or the
// articles has to reach the list through the providers.
class StockMovementsProviderTest : public ::testing::Test {
 protected:
  void add(const std::string& id, StockEntityType type, const std::string& entityId, MovementType kind, double quantity,
           DateTime at) {
    testing::runUntilComplete(shop.database->stockMovements().insert(
        StockMovementsCompanion::insert(type, entityId, kind, quantity, "ana", {.id = id, .createdAt = at})));
  }
  // Waits for a list of exactly `count` rows and returns its ids. When the change under test
  // leaves the length as it was, the wait can end on the old list, so another condition is needed.
  std::vector<std::string> shownIds(std::size_t count) {
    const auto rows = shop.until(filteredStockMovementsProvider, [count](const auto& r) { return r.size() == count; });
    std::vector<std::string> ids;
    for (const EnrichedMovement& row : rows) ids.push_back(row.movement.id);
    return ids;
  }
  StockMovementsFilter& filter() { return *shop.container->read(stockMovementsFilterProvider.notifier()); }

  testing::ReportsShop shop;
};

TEST_F(StockMovementsProviderTest, RangeAndTypeNarrowTheListWhichFollowsNewMovementsAndDeletedArticles) {
  using Ids = std::vector<std::string>;
  testing::runUntilComplete(shop.database->ingredients().insert(
      IngredientsCompanion::insert("Leche", 1, 10, 1, UnitType::l, {.id = std::string("milk")})));
  add("old", StockEntityType::ingredient, "milk", MovementType::in_, 5, testing::localTime(2024, 4, 1, 9));
  add("mid", StockEntityType::ingredient, "milk", MovementType::adjustment, -1, testing::localTime(2024, 5, 2, 9));
  EXPECT_EQ(shownIds(2), (Ids{"mid", "old"}));  // newest first

  // An open end: "old", of 1 April, drops out, and movements stored later can still come in.
  filter().setRange(testing::localTime(2024, 5, 1, 0), std::nullopt);
  EXPECT_EQ(shownIds(1), Ids{"mid"});
  add("new", StockEntityType::ingredient, "milk", MovementType::out, 2, testing::localTime(2024, 5, 3, 9));
  EXPECT_EQ(shownIds(2), (Ids{"new", "mid"}));
  // Range and type apply together: "new" lies in the range but is an out movement, so "mid" alone
  // remains.
  filter().setMovementType(MovementType::adjustment);
  EXPECT_EQ(shownIds(1), Ids{"mid"});

  // Clears the range along with the type, which is why "old" is back too.
  filter().clearAll();
  EXPECT_EQ(shownIds(3), (Ids{"new", "mid", "old"}));
  // The condition holds for each row, so the ingredients table is emptied while the movements
  // stay.
  testing::runUntilComplete(shop.database->ingredients().deleteWhere("1 = 1"));
  // The list still has three rows after the deletion, so the wait is on the name and not on the
  // count. The check for an empty list comes first because front() needs a row.
  const auto rows = shop.until(filteredStockMovementsProvider,
                               [](const auto& r) { return !r.empty() && r.front().itemName != "Leche"; });
  EXPECT_EQ(rows.front().itemName, "Ingrediente #milk");
  EXPECT_EQ(rows.front().unit, std::nullopt);
}

}  // namespace
}  // namespace tarvex
