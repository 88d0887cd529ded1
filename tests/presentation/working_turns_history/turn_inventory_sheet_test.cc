// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_inventory_sheet.h"

#include <gtest/gtest.h>

#include "presentation/working_turns_history/turn_details_format.h"

namespace tarvex {
namespace {

// Checks the calculations behind a turn's inventory sheet on values built in memory, with no
// database. Snapshots are decoded from JSON into items, a pair of item lists and the turn's
// figures are combined into rows and badges, and quantities and moments are turned into text. This
// helper makes the items for both the sheets and the expected decoding results, with "piece" and
// "-" as defaults.
TurnSnapshotItem item(std::string id, std::string name, double stock, std::optional<std::string> unit = "piece",
                      std::string code = "-") {
  return {.code = std::move(code), .id = std::move(id), .name = std::move(name), .stock = stock, .unit = std::move(unit)};
}

// Available is initial plus entries, sales are consumption less house account but not below 0, and
// the final stock is available less waste, sales and house account, again not below 0. The first
// case gives 10 + 5 = 15, 6 - 1 = 5 and 15 - 2 - 5 - 1 = 7. In the second, 1 - 3 becomes 0 sales,
// so the final is 4 - 0 - 3 = 1.
TEST(TurnInventorySheetTest, ClosingSheetArithmetic) {
  struct Case {
    const char* what;
    double initial, entries, waste, consumption, houseAccount;
    double available, sales, finalStock;
  };
  const Case cases[] = {
      {"the worked example", 10, 5, 2, 6, 1, 15, 5, 7},
      {"more house account than consumption sells nothing", 4, 0, 0, 1, 3, 4, 0, 1},
      {"a final below 0 shows 0", 2, 0, 3, 4, 0, 2, 4, 0},
      {"nothing moved", 3, 0, 0, 0, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    // The 99 in the closing snapshot is far from each expected final, which shows that the row's
    // final stock is calculated from the figures and not read from there.
    const TurnSheets sheets{{item("a", "A", c.initial)}, {item("a", "A", 99)}};
    const TurnSheetFigures figures{.entries = {{"a", c.entries}},
                                   .waste = {TurnWasteEntry{.entityId = "a", .qty = c.waste, .reasonText = "Vencido"}},
                                   .houseAccount = {{"a", c.houseAccount}},
                                   .consumption = {{"a", c.consumption}}};
    const TurnSheet sheet = buildTurnSheet(sheets, InventorySnapshotType::final_, "", figures);
    ASSERT_EQ(sheet.rows.size(), 1u) << c.what;
    const TurnSheetRow& row = sheet.rows.front();
    EXPECT_DOUBLE_EQ(row.initial, c.initial) << c.what;
    EXPECT_DOUBLE_EQ(row.available, c.available) << c.what;
    EXPECT_DOUBLE_EQ(row.sales, c.sales) << c.what;
    EXPECT_DOUBLE_EQ(row.finalStock, c.finalStock) << c.what;
    EXPECT_DOUBLE_EQ(row.houseAccount, c.houseAccount) << c.what;
  }
}

TEST(TurnInventorySheetTest, TheOpeningSheetShowsOnlyItsStocks) {
  const TurnSheets sheets{{item("a", "A", 10)}, {item("a", "A", 3)}};
  // Entries and consumption are passed although the opening sheet must ignore them: its available
  // stays 10 and not 15, and its total comes from the opening stock.
  const TurnSheet sheet = buildTurnSheet(sheets, InventorySnapshotType::initial, "",
                                         {.entries = {{"a", 5}}, .consumption = {{"a", 6}}});
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(sheet.rows[0].initial, 10);
  EXPECT_EQ(sheet.rows[0].available, 10);
  EXPECT_EQ(sheet.rows[0].entries + sheet.rows[0].sales + sheet.rows[0].finalStock, 0);
  EXPECT_EQ(sheet.totalUnits, 10);
  EXPECT_EQ(sheet.outOfStock, 0);
}

TEST(TurnInventorySheetTest, ClosingSheetListsBothSnapshotsAndCountsOverAllItems) {
  // "Café" only opened, "nuevo" arrived after the opening, "agua" ran out.
  const TurnSheets sheets{{item("cafe", "Café", 4.26, "kg", "CA-01"), item("agua", "agua", 8)},
                          {item("agua", "Agua renamed", 0), item("nuevo", "Nuevo", 12.26, std::nullopt)}};
  const TurnSheetFigures figures{
      .waste = {TurnWasteEntry{.entityId = "cafe", .qty = 1, .reasonText = "Vencido"},
                TurnWasteEntry{.entityId = "cafe", .qty = 0.5, .reasonText = "Vencido"},
                TurnWasteEntry{.entityId = "cafe", .qty = 0.25, .reasonText = "Dañado"}}};
  const TurnSheet all = buildTurnSheet(sheets, InventorySnapshotType::final_, "", figures);
  ASSERT_EQ(all.rows.size(), 3u);
  EXPECT_EQ(all.rows[0].name, "agua") << "the opening item wins; ordered by name regardless of case";
  EXPECT_EQ(all.rows[1].name, "Café");
  EXPECT_EQ(all.rows[2].name, "Nuevo");
  EXPECT_EQ(all.rows[2].initial, 0) << "only in the closing snapshot";
  EXPECT_DOUBLE_EQ(all.rows[1].waste, 1.75);
  // Three entries add up to 1 + 0.5 + 0.25 = 1.75, but a repeated reason is named once, in the
  // order first met.
  EXPECT_EQ(all.rows[1].wasteReasons, "Vencido, Dañado");
  EXPECT_EQ(all.rows[1].unitSymbol, "kg");
  EXPECT_EQ(all.rows[2].unitSymbol, std::nullopt);
  EXPECT_EQ(all.itemCount, 3);
  // 0 + 12.26 shown with one decimal. The agua at 0 is also the one item counted as out of stock.
  EXPECT_EQ(turnTotalUnitsText(all.totalUnits), "12.3") << "the closing snapshot's stocks";
  EXPECT_EQ(all.outOfStock, 1);

  // The search ignores case and outer spaces. The first two are found in the name as well as in
  // the code "CA-01", the last one only in the code.
  for (const char* search : {"ca", " CA ", "ca-0"}) {
    const TurnSheet found = buildTurnSheet(sheets, InventorySnapshotType::final_, search, figures);
    ASSERT_EQ(found.rows.size(), 1u) << search;
    EXPECT_EQ(found.rows[0].id, "cafe") << search;
    EXPECT_EQ(found.itemCount, 3) << "the badges count every item";
  }
  EXPECT_TRUE(buildTurnSheet(sheets, InventorySnapshotType::final_, "zz", figures).rows.empty());
}

// Text that is missing, not JSON or of another shape gives an empty list, while an item with a
// field of the wrong type throws. A missing name or code becomes "-", but a missing unit stays
// nullopt here; the "piece" for products is filled in when the turn's sheets are read.
TEST(TurnInventorySheetTest, DecodesStoredSnapshots) {
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::vector<TurnSnapshotItem> items;
  };
  const Case cases[] = {
      {"no text", std::nullopt, {}},
      {"empty text", "", {}},
      {"not JSON", "{items", {}},
      {"a list", "[1,2]", {}},
      {"items not a list", R"({"items": {"id": "a"}})", {}},
      {"non-objects skipped, defaults, nulls as missing",
       R"({"items": [3, {"id": "a", "stock": 2}, {"id": "b", "name": "B", "code": null, "stock": 1.5, "unit": "ml"}]})",
       {item("a", "-", 2, std::nullopt), item("b", "B", 1.5, "ml")}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeTurnSnapshot(c.text), c.items) << c.what;
  // A number as id, a string as stock and a number as unit: none is converted, not even the "2"
  // that could be read as a number.
  for (const char* spoiled : {R"({"items": [{"id": 7}]})", R"({"items": [{"id": "a", "stock": "2"}]})",
                              R"({"items": [{"id": "a", "unit": 1}]})"})
    EXPECT_THROW(decodeTurnSnapshot(std::string(spoiled)), TurnSnapshotError) << spoiled;
}

// Whole quantities have no decimals, others have two. The symbol can differ from the stored unit,
// as "u" for "piece", and an unknown unit such as "box" leaves the number alone.
TEST(TurnInventorySheetTest, FormatsQuantitiesAndMoments) {
  EXPECT_EQ(formatTurnStock(3), "3");
  EXPECT_EQ(formatTurnStock(2.5), "2.50");
  EXPECT_EQ(turnQuantityText(turnUnitSymbol("kg"), 2.5), "2.50 kg");
  EXPECT_EQ(turnQuantityText(turnUnitSymbol("piece"), 3), "3 u");
  EXPECT_EQ(turnQuantityText(turnUnitSymbol("ml"), 250), "250 mL");
  EXPECT_EQ(turnQuantityText(turnUnitSymbol("box"), 7), "7");
  EXPECT_EQ(turnQuantityText(std::nullopt, 7), "7");
  // Builds the moment from local time, so the expected texts hold in whatever time zone the test
  // runs. A std::tm counts years from 1900 and months from 0, and the -1 lets mktime decide
  // whether daylight saving applies.
  const auto local = [](int year, int month, int day, int hour, int minute) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_isdst = -1;
    return DateTime::fromSeconds(std::mktime(&parts));
  };
  // The short form pads only the minutes; the long one also pads day, month and hour.
  EXPECT_EQ(formatTurnMoment(local(2026, 3, 5, 9, 7)), "5/3 9:07");
  EXPECT_EQ(formatTurnDateTime(local(2026, 3, 5, 9, 7)), "05/03/2026 09:07");
}

}  // namespace
}  // namespace tarvex
