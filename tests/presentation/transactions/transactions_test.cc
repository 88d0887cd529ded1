// SPDX-License-Identifier: MIT
#include "presentation/transactions/transactions.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks the plain values behind the transactions screen: the KPI tiles computed from a sales
// summary, the line that names the active filters in an export, the filter's state changes, and
// the table's columns with the short sale id. Each test builds its input by hand and reads the
// result straight back, so no database or main loop is involved. The localizations are looked up
// for English, and texts that come from them are compared through the same object.
TEST(TransactionsTest, KpiTilesSumTheSummaryAndNameEachMethod) {
  const auto en = lookupAppLocalizations(Locale("en"));
  const SalesSummary summary{.byMethod = {{"cash", 1500.5}, {"gone", 20}}, .count = 3, .totalSales = 1520.5};
  const std::vector<PaymentMethodModel> methods{{.id = "cash", .label = "Mi caja", .iconCode = 7, .colorValue = 0xFF00FF00}};
  const std::vector<TransactionKpiTile> tiles = transactionsKpiTiles(*en, summary, methods);
  ASSERT_EQ(tiles.size(), 5u);
  EXPECT_EQ(tiles[0].value, "$1,520.50");
  EXPECT_EQ(tiles[1].value, "3");
  // The third tile is the average sale: 1520.5 / 3 = 506.833, shown with two decimals.
  EXPECT_EQ(tiles[2].value, "$506.83");
  EXPECT_EQ(tiles[3].title, "Mi caja");
  EXPECT_EQ(tiles[3].colorValue, 0xFF00FF00);
  EXPECT_EQ(tiles[4].title, "gone") << "a deleted method shows its stored id";
  EXPECT_TRUE(tiles[4].unknownMethod);
  EXPECT_EQ(transactionsKpiTiles(*en, SalesSummary{}, {})[2].value, "$0.00") << "no sales: no division";
}

TEST(TransactionsTest, ExportSubtitleNamesTheActiveFilters) {
  const auto en = lookupAppLocalizations(Locale("en"));
  CurrencyViewModel usd;
  usd.id = "usd";
  usd.code = "USD";
  const AsyncValue<std::vector<CurrencyViewModel>> currencies = AsyncValue<std::vector<CurrencyViewModel>>::data({usd});
  const AsyncValue<std::vector<User>> users = AsyncValue<std::vector<User>>::data({User{.id = "u1", .name = "Ana"}});
  const auto loading = AsyncValue<std::vector<User>>::loading();
  struct Case {
    const char* name;
    TransactionsFilterState filter;
    bool usersLoaded;
    std::string expected;
  };
  // The parts keep a fixed order and are joined by " | ". A search of one blank still counts as a
  // filter, so the second text ends in the colon, its separating blank and the blank that was
  // typed.
  const Case cases[] = {
      {"nothing", {}, true, std::string(en->noFiltersApplied())},
      {"method, currency, user and search",
       {.currencyId = "usd", .paymentMethod = "cash", .searchQuery = " ", .userId = "u1"},
       true,
       "Pago: cash | Moneda: USD | Usuario: Ana | " + std::string(en->sBusqueda()) + ":  "},
      {"users still loading", {.userId = "u1"}, false, "Usuario: #u1"},
      {"a user no longer listed", {.userId = "u9"}, true, std::string(en->noFiltersApplied())},
  };
  for (const Case& c : cases) {
    // While the users load, the id stands in for the name. Once they are loaded, an id missing
    // from the list drops its part, which here leaves no filter to name.
    EXPECT_EQ(transactionsExportSubtitle(*en, c.filter, currencies, c.usersLoaded ? users : loading), c.expected)
        << c.name;
  }
}

TEST(TransactionsTest, TheFilterCountsItsExtrasAndClearsToAllSales) {
  TransactionsFilter filter;
  filter.setDateRange(DateTime::fromSeconds(10), DateTime::fromSeconds(20));
  filter.setPaymentMethod("cash");
  filter.setSearchQuery("  ");
  // The payment method and the search of two blanks make 2.
  EXPECT_EQ(activeTransactionsFilterCount(filter.state()), 2) << "the date range does not count";
  EXPECT_EQ(filter.state().query().searchQuery, "  ") << "the search goes as typed";
  filter.setSearchQuery("");
  EXPECT_FALSE(filter.state().query().searchQuery) << "an empty search filters nothing";
  filter.clearAll();
  // Comparing with a fresh state also proves that the date range is gone, which the count above
  // would not show.
  EXPECT_EQ(filter.state(), TransactionsFilterState{});
}

TEST(TransactionsTest, ColumnsExportStoredValuesAndShortIdsCut) {
  const auto en = lookupAppLocalizations(Locale("en"));
  const auto columns = transactionsColumns(*en);
  ASSERT_EQ(columns.size(), 10u);
  TransactionItem item;
  item.sale = Sale{.id = "0123456789abcdef", .paymentMethod = "pm-1"};
  item.itemCount = 1;
  // std::get throws when the value holds another type, so this also pins the column to text.
  EXPECT_EQ(std::get<std::string>(columns[3].sortValue(item)), "CUP") << "no currency row";
  EXPECT_EQ(std::get<std::string>(columns[4].sortValue(item)), "pm-1") << "payment sorts by the stored id";
  EXPECT_FALSE(columns[9].sortable);
  EXPECT_EQ(columns[1].shownText(item), "#01234567") << "the sale column is as wide as what tells sales apart";
  EXPECT_EQ(std::get<std::string>(columns[1].sortValue(item)), "0123456789abcdef") << "and sorts by the whole id";
  EXPECT_EQ(shortSaleId("0123456789abcdef"), "#01234567");
  EXPECT_EQ(shortSaleId("abc"), "#abc");
  // The leading digits of such an id come from the time, so sales made close together would share
  // them.
  EXPECT_EQ(shortSaleId("019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8b"), "#5e6f7a8b") << "a stored time-ordered id by its random end";
}

}  // namespace
}  // namespace tarvex
