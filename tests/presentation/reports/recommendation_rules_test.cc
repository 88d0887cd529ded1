// SPDX-License-Identifier: MIT
// Every recommendation rule at its boundaries, and the order of the list.
#include "presentation/reports/recommendation_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/l10n/app_localizations.h"
#include "data/tables/products.h"
#include "repositories/language/language_providers.h"

namespace tarvex {
namespace {

using P = RecommendationPriority;

// Fires nothing: five customers named on most sales, two suppliers, two users
// and no other figures.
RecommendationInputs quietShop() {
  RecommendationInputs in{.customers = 5, .suppliers = 2, .users = 2};
  // Well above the 25 and 50 where the assignment rule changes. The cases that record sales for
  // another rule, such as returns, would otherwise get an assignment tip in their list as well.
  in.customerStats.assignmentRate = 60;
  return in;
}

// What a case compares: the priority and the title, without the long description. Equality is
// needed for comparing whole vectors, which also checks the order.
struct Fired {
  P priority;
  std::string title;
  bool operator==(const Fired&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as the struct.
// Without it, a failure would print raw bytes instead of something like the rank and title.
void PrintTo(const Fired& f, std::ostream* os) { *os << priorityRank(f.priority) << ":" << f.title; }

// Runs the rules directly on a plain struct of figures, with no database or providers. GoogleTest
// builds a new fixture for each test, so the Spanish texts are loaded anew each time.
class RecommendationRulesTest : public ::testing::Test {
 protected:
  std::vector<Recommendation> run(const RecommendationInputs& in) { return recommendationsFor(in, *es); }
  // Keeps the order in which the rules return their entries, so a wrong sort fails the comparison
  // too.
  std::vector<Fired> fired(const RecommendationInputs& in) {
    std::vector<Fired> out;
    for (const Recommendation& r : run(in)) out.push_back({r.priority, r.title});
    return out;
  }
  std::unique_ptr<AppLocalizations> es = l10nForLanguage(AppLanguage::es);
};

// Each case makes one change to the quiet shop and compares the complete list, so an unexpected
// second recommendation fails as well as a missing one. Values sit on a bound and just beside it,
// because the rules differ in whether the bound itself counts.
TEST_F(RecommendationRulesTest, EachRuleFiresOnlyInsideItsBounds) {
  using Change = std::function<void(RecommendationInputs&)>;
  const auto growth = [](double current, double previous, double pct) -> Change {
    // Captured by copy, here and in the builders below: the parameters are gone once the builder
    // returns, and the change is run later, in the loop.
    return [=](RecommendationInputs& in) { in.growth = {.current = current, .growthPct = pct, .previous = previous}; };
  };
  const auto concentration = [](double pct) -> Change {
    return [=](RecommendationInputs& in) { in.concentration = {.pct = pct, .topRevenue = pct, .totalRevenue = 100}; };
  };
  const auto dead = [](int rows) -> Change {
    return [=](RecommendationInputs& in) {
      for (int i = 0; i < rows; ++i) in.deadStock.push_back({.name = "P" + std::to_string(i), .stock = 1});
    };
  };
  const auto returns = [](std::int64_t count, std::int64_t sales) -> Change {
    return [=](RecommendationInputs& in) {
      // A sale is worth 1000 here, which keeps the average ticket far from the rule that fires
      // below 5. With 100 sales, the return count is directly the percentage.
      in.returns = {.byReason = {{.count = count, .reason = ReturnReason::error, .total = 1}}, .count = count};
      in.sales = {.totalSales = 1000.0 * static_cast<double>(sales), .salesCount = sales};
    };
  };
  const auto expenses = [](double total) -> Change {
    return [=](RecommendationInputs& in) {
      // Revenue of 100 lets the expense total read as a percentage, and a profit of 50 keeps the
      // margin rule silent.
      in.profit = {.profit = 50, .revenue = 100};
      in.expenses = {{.category = "Rent", .count = 1, .total = total}};
    };
  };
  const auto margin = [](double profit) -> Change {
    return [=](RecommendationInputs& in) { in.profit = {.profit = profit, .revenue = 100}; };
  };
  const auto sellers = [](double lowest) -> Change {
    return [=](RecommendationInputs& in) {
      // The best seller has 100, so the other's total is directly a percentage of it: 29 fires, 30
      // doesn't.
      in.sellers = {{.count = 1, .total = 100, .userName = "Ana"}, {.count = 1, .total = lowest, .userName = "Leo"}};
    };
  };
  const auto trend = [](double rSquared) -> Change {
    return [=](RecommendationInputs& in) { in.projection = {.slope = -1, .rSquared = rSquared}; };
  };
  const auto customers = [](std::int64_t count) -> Change {
    return [=](RecommendationInputs& in) { in.customers = count; };
  };
  const auto assignment = [](double rate) -> Change {
    return [=](RecommendationInputs& in) {
      // The rate needs recorded sales to mean anything. 100 over 10 sales is an average ticket of
      // 10, above the low ticket limit.
      in.sales = {.totalSales = 100, .salesCount = 10};
      in.customerStats.assignmentRate = rate;
    };
  };
  struct Case {
    const char* name;
    Change change;
    std::vector<Fired> expected;
  };
  // The reassuring entry stands alone. It appears when no other rule has fired, so it's the
  // expected list for each silent case.
  const Fired allGood{P::low, "Todo se ve bien"};
  // Bounds aren't uniform. Concentration includes them, so exactly 70 is high and 50 medium.
  // Returns and expenses exclude them: returns of exactly 10 % drop to medium and of 5 % to
  // nothing. Margin fires below its bounds, so 10 is medium and 20 silent. Growth of -50 with no
  // sales in either window stays silent, as do returns without sales, where there is nothing to
  // divide by.
  const Case cases[] = {
      {"nothing to say", [](RecommendationInputs&) {}, {allGood}},
      {"growth -10 is mild", growth(90, 100, -10), {{P::medium, "Ligera baja en ventas"}}},
      {"growth below -10 is high", growth(89, 100, -11), {{P::high, "Ventas en baja"}}},
      {"growth 0 says nothing", growth(100, 100, 0), {allGood}},
      {"growth 20 says nothing", growth(120, 100, 20), {allGood}},
      {"growth above 20", growth(121, 100, 21), {{P::low, "Crecimiento fuerte"}}},
      {"no sales in either window", growth(0, 0, -50), {allGood}},
      {"concentration 70 is high", concentration(70), {{P::high, "Alta dependencia de pocos productos"}}},
      {"concentration 50 is medium", concentration(50), {{P::medium, "Concentración moderada"}}},
      {"concentration below 50", concentration(49.9), {allGood}},
      {"10 unsold products", dead(10), {{P::high, "Mucho inventario sin vender"}}},
      {"3 unsold products", dead(3), {{P::medium, "Productos sin movimiento"}}},
      {"2 unsold products", dead(2), {{P::low, "Producto sin ventas"}}},
      {"returns 11 %", returns(11, 100), {{P::high, "Tasa de devoluciones alta"}}},
      {"returns exactly 10 %", returns(10, 100), {{P::medium, "Devoluciones a monitorear"}}},
      {"returns exactly 5 %", returns(5, 100), {allGood}},
      {"returns without sales", returns(3, 0), {allGood}},
      {"expenses 31 % of revenue", expenses(31), {{P::high, "Gastos elevados"}}},
      {"expenses exactly 30 %", expenses(30), {{P::medium, "Gastos a revisar"}}},
      {"expenses exactly 15 %", expenses(15), {allGood}},
      {"margin below 10", margin(9.9), {{P::high, "Margen muy bajo"}}},
      {"margin exactly 10", margin(10), {{P::medium, "Margen ajustado"}}},
      {"margin exactly 20", margin(20), {allGood}},
      {"sellers 29 against 100", sellers(29), {{P::medium, "Diferencia entre vendedores"}}},
      {"sellers 30 against 100", sellers(30), {allGood}},
      {"falling trend, good fit", trend(0.31), {{P::high, "Tendencia a la baja"}}},
      {"falling trend, R² exactly 0.3", trend(0.3), {{P::low, "Ventas variables"}}},
      {"no customers", customers(0), {{P::medium, "Sin clientes registrados"}}},
      {"four customers", customers(4), {{P::low, "Pocos clientes registrados"}}},
      {"assignment below 25", assignment(24.9), {{P::medium, "Pocas ventas con cliente asociado"}}},
      {"assignment exactly 25", assignment(25), {{P::low, "Mejora la asignación de clientes"}}},
      {"assignment 50", assignment(50), {allGood}},
      {"no suppliers", [](RecommendationInputs& in) { in.suppliers = 0; }, {{P::high, "Sin proveedores registrados"}}},
      {"one supplier", [](RecommendationInputs& in) { in.suppliers = 1; }, {{P::medium, "Un solo proveedor"}}},
      {"one user", [](RecommendationInputs& in) { in.users = 1; }, {{P::low, "Un solo usuario"}}},
      {"average ticket below 5",
       [](RecommendationInputs& in) { in.sales = {.totalSales = 49.9, .salesCount = 10}; },
       {{P::low, "Ticket promedio bajo"}}},
      {"two best customers: loyalty, never at risk",
       [](RecommendationInputs& in) {
         // Iván bought once, which would mark him as infrequent in a longer list, but with two
         // customers that rule stays quiet.
         in.bestCustomers = {{.name = "Eva", .purchaseCount = 4, .totalSpent = 90}, {.name = "Iván", .purchaseCount = 1}};
       },
       {{P::low, "Oferta de fidelidad para Eva"}}},
      {"three best customers, the last bought once",
       [](RecommendationInputs& in) {
         // With a third customer the last one is judged, and the medium entry comes before the low
         // loyalty offer.
         in.bestCustomers = {{.name = "Eva", .purchaseCount = 4}, {.name = "Iván", .purchaseCount = 2},
                             {.name = "Sol", .purchaseCount = 1}};
       },
       {{P::medium, "Cliente con poca frecuencia"}, {P::low, "Oferta de fidelidad para Eva"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that a change can't leak into the next one.
    RecommendationInputs in = quietShop();
    c.change(in);
    EXPECT_EQ(fired(in), c.expected);
  }
}

// Figures are chosen to be exact in binary, so the rounding is a true tie: 0.125 must give 0.13,
// where rounding half to even would give 0.12. Returns are 3 of 8 sales, 37.5 %, and the reason
// named is the one with 2 of the 3.
TEST_F(RecommendationRulesTest, TextsCarryTheirFiguresRoundedHalfAwayFromZero) {
  RecommendationInputs in = quietShop();
  in.growth = {.current = 87.5, .growthPct = -12.5, .previous = 100};
  in.returns = {.byReason = {{.count = 2, .reason = ReturnReason::customerRequest, .total = 9},
                             {.count = 1, .reason = ReturnReason::damaged, .total = 1}},
                .count = 3};
  in.sales = {.totalSales = 1000, .salesCount = 8};
  in.deadStock = {{.name = "Agua"}, {.name = "Bollo"}};
  in.projection = {.slope = -2, .rSquared = 0.125, .nextMonth = {DateTime{}, 1234.5}};
  const auto texts = run(in);
  // Yields a placeholder for an absent title, so the text search fails in the expectation instead
  // of crashing. It's wrapped in std::string because both returns must deduce the same type.
  const auto find = [&](const std::string& title) {
    for (const auto& r : texts)
      if (r.title == title) return r.description;
    return std::string("(missing)");
  };
  EXPECT_NE(find("Ventas en baja").find("bajaron 12.5% comparado con el período anterior ($100.00 → $87.50)"),
            std::string::npos);
  EXPECT_NE(find("Tasa de devoluciones alta").find("El 37.5% de tus ventas terminaron en devolución (3 devoluciones)."
                                                   " El motivo principal es \"Solicitud del cliente\""),
            std::string::npos);
  EXPECT_NE(find("Producto sin ventas").find("\"Agua\""), std::string::npos) << "the first by name";
  EXPECT_NE(find("Ventas variables").find("R²=0.13"), std::string::npos) << "0.125 rounds up";
}

// Covers the texts that list products or compute an amount. Three low stock names are written out
// and the rest counted, so four items end in "y 1 más".
TEST_F(RecommendationRulesTest, RestockLossAndBuySuggestionNameTheirProducts) {
  RecommendationInputs in = quietShop();
  for (int i = 1; i <= 4; ++i)
    in.lowStock.push_back({.name = "L" + std::to_string(i), .buyPrice = 2, .stock = 1.5, .stockMin = 3});
  in.loss = {{.name = "A"}, {.name = "B"}};
  in.topProducts = {{.name = "Café", .quantity = 11}};
  in.projection.slope = 1;
  for (int d = 1; d <= 9; ++d) in.projection.points.push_back({.actual = 10});
  // These seven days have no sales and a projected value, and must not count as observed. Dividing
  // by 9 days gives 45 units, while dividing by all 16 would give 25.
  for (int j = 1; j <= 7; ++j) in.projection.points.push_back({.actual = 0, .projected = 5});
  const auto list = run(in);
  // Stops the test before the indexing below could run past the end. More entries may follow the
  // three, so the size isn't pinned.
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0].title, "Reabastecer 4 productos");
  EXPECT_NE(list[0].description.find("L1 (1.50/3), L2 (1.50/3), L3 (1.50/3) y 1 más"), std::string::npos);
  EXPECT_NE(list[0].description.find("$12.00"), std::string::npos) << "4 × 1.5 missing × 2";
  // Position 0 means the description has to begin with this sentence, not merely contain it.
  EXPECT_EQ(list[1].description.find("2 productos tienen precio de venta menor o igual al de compra: A, B."), 0u);
  EXPECT_EQ(list[2].title, "Sugerencia de compra: Café");
  // On paper the product is exactly 44. Double arithmetic leaves it a hair higher and rounding up
  // makes it 45, so regrouping the factors in the rule could change this figure.
  EXPECT_NE(list[2].description.find("~45 unidades"), std::string::npos)
      << "11 / 9 × 30 × 1.2 lies just above 44";
}

// Checks the selection of products that feeds the rules, again on and beside each bound, with the
// id and name doubling as the description of the case.
TEST(RecommendationProducts, StockAndPriceFiltersKeepTheirBounds) {
  const auto product = [](const char* name, double buy, double sell, double stock, std::int64_t min) {
    Product p;
    p.id = name;
    p.name = name;
    p.unitaryPriceBuy = buy;
    p.unitaryPriceSell = sell;
    p.stock = stock;
    p.stockMin = min;
    return p;
  };
  const std::vector<Product> products{
      product("at-min", 1, 2, 3, 3),       product("above-min", 1, 2, 3.5, 3), product("min0-stock0", 1, 2, 0, 0),
      product("free", 0, 0, 9, 0),         product("even", 2, 2, 9, 0),        product("min20-60", 1, 2, 60, 20),
      product("min20-61", 1, 2, 61, 20),   product("min10-50", 1, 2, 50, 10),  product("min10-51", 1, 2, 51, 10),
      product("min0-1000", 1, 2, 1000, 0)};
  const auto names = [](const auto& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.name);
    return out;
  };
  // Stock equal to the minimum counts as low, also when both are 0; 3.5 against 3 doesn't.
  EXPECT_EQ(names(lowStockItems(products)), (std::vector<std::string>{"at-min", "min0-stock0"}));
  // The limit itself isn't overstock: a minimum of 20 allows 60 and one of 10 allows 50. A product
  // without a minimum isn't listed even at 1000.
  EXPECT_EQ(names(overstockItems(products)), (std::vector<std::string>{"min20-61", "min10-51"}));
  // Selling at the buying price counts as a loss, but an item with both prices at 0 is left out.
  EXPECT_EQ(names(lossItems(products)), (std::vector<std::string>{"even"}));
}

}  // namespace
}  // namespace tarvex
