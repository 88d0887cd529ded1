// SPDX-License-Identifier: MIT
// The inventory stock table without a display: the status rule at its
// edges, the filter's type, status and search, the quantity text, the
// exports' filter line and columns, and the watched rows over a real shop.
#include "presentation/reports/inventory_stock.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/reports/reports_fixture.h"

namespace tarvex {
namespace {

// Pins the process-wide locale to Spanish around each test, because the expected labels, search
// hits and filter lines below are Spanish text. The pure functions are tested on hand-built items
// first. The last test then goes through the providers, where a database write and a filter change
// must both reach the filtered rows.
class InventoryStockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locale must be set before the texts are fetched on the next line, or they could come in
    // another language.
    setDefaultLocaleName("es");
    l10n = currentL10n();
  }
  // Undoes the global setting so that later tests in the same binary don't inherit Spanish.
  void TearDown() override { clearDefaultLocaleName(); }
  std::unique_ptr<AppLocalizations> l10n;
};

// The unit stays unset, which is what gives products the "Unidad" label, and the cost is fixed at
// 2 as these cases don't depend on it.
InventoryStockItem inventoryProduct(std::string id, std::string name, double stock, double minStock,
                                    bool active = true, std::string code = "") {
  return {.id = std::move(id), .entityType = StockEntityType::product, .name = std::move(name),
          .code = std::move(code), .stock = stock, .minStock = minStock, .unitCost = 2, .isActive = active};
}

// Sets neither a code nor the active flag, so both keep the struct's defaults. The status checks
// below rely on that default being active.
InventoryStockItem inventoryIngredient(std::string id, std::string name, double stock, double minStock,
                                       UnitType unit) {
  return {.id = std::move(id), .entityType = StockEntityType::ingredient, .name = std::move(name),
          .stock = stock, .minStock = minStock, .unitCost = 1.5, .unit = unit};
}

TEST_F(InventoryStockTest, StatusAtTheEdgesOfTheRule) {
  struct Case {
    double stock;
    double minStock;
    bool active;
    InventoryStockStatus expected;
  };
  using S = InventoryStockStatus;
  // Inactive wins over any stock figure, even 0. Next, zero or negative stock is out of stock, so
  // 0 against a minimum of 0 isn't low. Stock equal to the minimum is low: 5 of 5 is low, 5.01 is
  // in stock. With a minimum of 0, a stock of 0.5 is already in stock.
  const std::vector<Case> cases{
      {0, 0, true, S::outOfStock},   {-3, 5, true, S::outOfStock}, {5, 5, true, S::lowStock},
      {4.99, 5, true, S::lowStock},  {0.5, 0, true, S::inStock},   {5.01, 5, true, S::inStock},
      {2, 10, false, S::inactive},   {0, 0, false, S::inactive},   {50, 1, false, S::inactive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inventoryProduct("p", "P", c.stock, c.minStock, c.active).status(), c.expected)
        << c.stock << " / " << c.minStock << (c.active ? "" : " inactive");
  }
  EXPECT_EQ(inventoryIngredient("i", "I", 2.5, 2.5, UnitType::kg).status(), S::lowStock) << "a real minimum";
}

TEST_F(InventoryStockTest, RowsFromProductAndIngredientRows) {
  Product product{.id = "p1", .name = "Café", .code = std::nullopt, .unitaryPriceBuy = 2.5, .stock = 4,
                  .stockMin = 5, .active = false};
  const InventoryStockItem fromProduct = InventoryStockItem::fromProduct(product);
  // The missing code becomes an empty string and the unit stays empty. Comparing the whole struct
  // makes a field dropped in the conversion fail here.
  EXPECT_EQ(fromProduct, (InventoryStockItem{.id = "p1", .entityType = StockEntityType::product, .name = "Café",
                                             .code = "", .stock = 4, .minStock = 5, .unitCost = 2.5,
                                             .isActive = false, .unit = std::nullopt}));
  // 4 in stock × 2.5 buying price.
  EXPECT_EQ(fromProduct.stockValue(), 10);
  EXPECT_EQ(fromProduct.unitLabel(*l10n), "Unidad");
  Ingredient ingredient{.id = "i1", .name = "Leche", .code = "LE", .unitaryPriceBuy = 0.3, .stock = 0,
                        .stockMin = 2.5, .unit = UnitType::l};
  const InventoryStockItem fromIngredient = InventoryStockItem::fromIngredient(ingredient);
  EXPECT_TRUE(fromIngredient.isActive) << "ingredients are never inactive";
  EXPECT_EQ(fromIngredient.code, "LE");
  EXPECT_EQ(fromIngredient.minStock, 2.5);
  EXPECT_EQ(fromIngredient.unit, UnitType::l);
  EXPECT_EQ(fromIngredient.unitLabel(*l10n), "litro (L)");
  EXPECT_EQ(fromIngredient.status(), InventoryStockStatus::outOfStock);
  // Unequal items may legally share a hash. This asks just that these two, which differ in nearly
  // each field, don't.
  EXPECT_NE(std::hash<InventoryStockItem>{}(fromIngredient), std::hash<InventoryStockItem>{}(fromProduct));
}

// The query is matched against the name, the code and the translated type, unit and status labels,
// ignoring case, accents and outer blanks. A row must pass the query, the type and the status
// together, and the rows that remain keep their input order.
TEST_F(InventoryStockTest, TypeStatusAndSearchTogether) {
  const std::vector<InventoryStockItem> items{
      inventoryProduct("cafe", "Café", 40, 5, true, "CF-1"),
      inventoryProduct("te", "Té", 2, 2),
      inventoryProduct("hielo", "Hielo", 1, 5, false),
      inventoryIngredient("azucar", "Azúcar", 0, 1, UnitType::kg),
      inventoryIngredient("leche", "Leche", 3, 2.5, UnitType::l),
      inventoryIngredient("molido", "cafe molido", 1, 1, UnitType::g),
  };
  using T = InventoryStockTypeFilter;
  using St = InventoryStockStatusFilter;
  using Ids = std::vector<std::string>;
  struct Case {
    std::string query;
    T type;
    St status;
    Ids expected;
  };
  // "cafe" finds both "Café" and "cafe molido", so accents are folded in the row's text, and "
  // CAFÉ " shows the same for the query. "unidad" returns the three products because they have no
  // unit of their own.
  const std::vector<Case> cases{
      {"", T::all, St::all, {"cafe", "te", "hielo", "azucar", "leche", "molido"}},
      {"   ", T::all, St::all, {"cafe", "te", "hielo", "azucar", "leche", "molido"}},
      {"cafe", T::all, St::all, {"cafe", "molido"}},
      {"  CAFÉ ", T::all, St::all, {"cafe", "molido"}},
      {"cf-1", T::all, St::all, {"cafe"}},
      {"ingrediente", T::all, St::all, {"azucar", "leche", "molido"}},
      {"producto", T::all, St::all, {"cafe", "te", "hielo"}},
      {"kg", T::all, St::all, {"azucar"}},
      {"unidad", T::all, St::all, {"cafe", "te", "hielo"}},
      {"stock bajo", T::all, St::all, {"te", "molido"}},
      {"SIN STOCK", T::all, St::all, {"azucar"}},
      {"", T::ingredient, St::all, {"azucar", "leche", "molido"}},
      {"", T::product, St::inactive, {"hielo"}},
      {"", T::all, St::lowStock, {"te", "molido"}},
      {"", T::all, St::inStock, {"cafe", "leche"}},
      {"", T::ingredient, St::inactive, {}},
      {"te", T::all, St::lowStock, {"te", "molido"}},  // "Ingrediente" holds "te"
      {"te", T::product, St::all, {"te"}},
      {"nada", T::all, St::all, {}},
  };
  for (const Case& c : cases) {
    Ids ids;
    for (const InventoryStockItem& item :
         filterInventoryStockItems(*l10n, items, {.searchQuery = c.query, .status = c.status, .type = c.type}))
      ids.push_back(item.id);
    EXPECT_EQ(ids, c.expected) << "'" << c.query << "' " << static_cast<int>(c.type) << "/"
                               << static_cast<int>(c.status);
  }
}

// Whether a number is whole is decided before rounding: 2.999 isn't, so it gets two decimals and
// reads "3.00", while 3.0 reads "3". Negative zero loses its sign, and large numbers get neither
// grouping nor an exponent.
TEST_F(InventoryStockTest, QuantityTextWholeOrTwoDecimals) {
  const std::vector<std::pair<double, std::string>> cases{
      {12, "12"},     {2.5, "2.50"},    {3.0, "3"},         {0, "0"},         {-0.0, "0"},
      {-1.5, "-1.50"}, {0.126, "0.13"}, {2.999, "3.00"},   {1234567, "1234567"}, {-4, "-4"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(inventoryQuantityText(value), text) << value;
}

TEST_F(InventoryStockTest, ActiveCountAndFilterLine) {
  using T = InventoryStockTypeFilter;
  using St = InventoryStockStatusFilter;
  const InventoryStockFilterState none;
  EXPECT_EQ(activeInventoryStockFilters(none), 0);
  EXPECT_EQ(inventoryStockFilterDescription(*l10n, none), "Sin filtros aplicados");
  const InventoryStockFilterState blanks{.searchQuery = "   "};
  EXPECT_EQ(activeInventoryStockFilters(blanks), 0) << "blanks are no search";
  EXPECT_EQ(inventoryStockFilterDescription(*l10n, blanks), "Sin filtros aplicados");
  // Search, type and status count one each, hence 3. The line gives them in that order, not in the
  // order of the struct's fields, and shows the query trimmed.
  const InventoryStockFilterState all{.searchQuery = "  café ", .status = St::lowStock, .type = T::ingredient};
  EXPECT_EQ(activeInventoryStockFilters(all), 3);
  EXPECT_EQ(inventoryStockFilterDescription(*l10n, all), "Búsqueda: café | Tipo: Ingredientes | Estado: Stock bajo");
  const InventoryStockFilterState statusOnly{.status = St::inactive};
  EXPECT_EQ(activeInventoryStockFilters(statusOnly), 1);
  EXPECT_EQ(inventoryStockFilterDescription(*l10n, statusOnly), "Estado: Inactivo");
}

// Each column has a typed sort value and a display text. Numbers stay doubles, so that 10 sorts
// after 9, and the value column is 3 × 1.5 = 4.5.
TEST_F(InventoryStockTest, ColumnsExportWhatTheySortBy) {
  const auto columns = inventoryStockColumns(*l10n);
  std::vector<std::string> headers;
  for (const auto& column : columns) headers.push_back(column.label);
  EXPECT_EQ(headers, (std::vector<std::string>{"Tipo", "Código", "Artículo", "Stock", "Mínimo", "Unidad",
                                               "Costo unitario", "Valor stock", "Estado"}));
  const InventoryStockItem item = inventoryIngredient("leche", "Leche", 3, 2.5, UnitType::l);
  std::vector<TableSortValue> values;
  for (const auto& column : columns) values.push_back(column.sortValue(item));
  EXPECT_EQ(values, (std::vector<TableSortValue>{std::string("Ingrediente"), std::string(""), std::string("Leche"),
                                                 3.0, 2.5, std::string("litro (L)"), 1.5, 4.5,
                                                 std::string("Disponible")}));
  // An empty code sorts as "" but is shown as a dash. The indexes here and below follow the header
  // order above, so moving a column means changing them too.
  EXPECT_EQ(columns[1].displayValue(item), "-") << "no code";
  EXPECT_EQ(columns[4].displayValue(item), "2.50");
  for (std::size_t numeric : {3u, 4u, 6u, 7u}) EXPECT_TRUE(columns[numeric].numeric) << numeric;
}

// The rows arrive asynchronously from the database, so each read waits for a condition rather than
// checking the first value.
TEST_F(InventoryStockTest, WatchedRowsFollowTheShopAndTheFilter) {
  testing::ReportsShop shop;
  shop.product("cafe", "Café", 2, 5, 40, 5);
  shop.product("hielo", "Hielo", 1, 2, 1, 5, false);
  shop.ingredient("leche", "Leche", 0.5, 3, 2.5, UnitType::l);
  auto ids = [](const std::vector<InventoryStockItem>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
  };
  // Three rows means the inactive product is part of the unfiltered list; hiding it is left to the
  // filter.
  const auto rows = shop.until(inventoryStockItemsProvider, [](const auto& r) { return r.size() == 3; });
  EXPECT_EQ(rows.back().id, "leche") << "products first, then ingredients";
  EXPECT_EQ(rows.back().unitCost, 0.5);

  InventoryStockFilter& filter = *shop.container->read(inventoryStockFilterProvider.notifier());
  filter.setStatus(InventoryStockStatusFilter::inactive);
  filter.setSearchQuery("hie");
  EXPECT_EQ(shop.container->read(inventoryStockFilterProvider),
            (InventoryStockFilterState{.searchQuery = "hie", .status = InventoryStockStatusFilter::inactive}))
      << "a new query keeps the status";
  // Status and query both point to the same row here, so the comparison of the state above is what
  // proves the query was stored.
  EXPECT_EQ(ids(shop.until(filteredInventoryStockItemsProvider, [](const auto& r) { return r.size() == 1; })),
            std::vector<std::string>{"hielo"});
  filter.clearAll();
  EXPECT_EQ(shop.container->read(inventoryStockFilterProvider), InventoryStockFilterState{});

  // A write anywhere reaches the rows: the milk runs out.
  filter.setStatus(InventoryStockStatusFilter::outOfStock);
  // Raw SQL, with the touched table named beside the statement. The test asks for no refresh
  // itself: the new stock has to arrive through the watched rows.
  testing::runUntilComplete(shop.database->customUpdate("UPDATE ingredients SET stock = 0 WHERE id = 'leche'", {},
                                                        {"ingredients"}));
  // Checking the id as well as the size matters, since the previous filter also gave a single row,
  // hielo, which must not satisfy the wait.
  EXPECT_EQ(ids(shop.until(filteredInventoryStockItemsProvider,
                           [](const auto& r) { return r.size() == 1 && r.front().id == "leche"; })),
            std::vector<std::string>{"leche"});
}

}  // namespace
}  // namespace tarvex
