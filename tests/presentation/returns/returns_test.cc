// SPDX-License-Identifier: MIT
#include "presentation/returns/returns.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Pins the returns figures and texts to hand-worked values: totals by reason, the refund offered
// for chosen units, and the export subtitle with its filter count. The first two tests pass plain
// lists and maps to free functions, so their rows do not depend on each other. The last one
// changes a single filter step by step, and its expectations depend on the order of those calls.
SaleReturn returnOf(double total, ReturnReason reason) {
  return SaleReturn{.id = "r", .saleId = "s", .reason = reason, .total = total};
}

TEST(ReturnsTest, KpisSumTheFilteredReturnsByReason) {
  struct Case {
    const char* name;
    std::vector<SaleReturn> returns;
    ReturnsKpis expected;
  };
  // No returns must give an average of 0, since 0 / 0 would be NaN and compare equal to nothing.
  // In the second row 60 over 3 returns gives 20, and the 30 returned for another reason counts in
  // the total but not under damaged.
  const Case cases[] = {
      {"none", {}, {}},
      {"damaged twice and other",
       {returnOf(10, ReturnReason::damaged), returnOf(20, ReturnReason::damaged), returnOf(30, ReturnReason::other)},
       {.totalReturned = 60, .count = 3, .average = 20, .damaged = 30}},
      {"customer and error",
       {returnOf(5, ReturnReason::customerRequest), returnOf(7.5, ReturnReason::error)},
       {.totalReturned = 12.5, .count = 2, .average = 6.25, .customerRequest = 5, .error = 7.5}},
  };
  for (const Case& c : cases) EXPECT_EQ(returnsKpis(c.returns), c.expected) << c.name;
}

TEST(ReturnsTest, RefundIsProratedOverTheSaleAndRoundedToCents) {
  const std::vector<SaleItem> lines{{.id = "a", .quantity = 1, .price = 50, .total = 50},
                                    {.id = "b", .quantity = 3, .price = 10, .total = 30}};
  struct Case {
    const char* name;
    double saleTotal;
    std::map<std::string, std::int64_t> chosen;
    double expected;
  };
  // The lines add up to 80, so a sale of 72 scales units by 72 / 80 = 0.9, and two of b refund 2 *
  // 10 * 0.9 = 18. At 79 one b is 10 * 79 / 80 = 9.875, expected as 9.88.
  const Case cases[] = {
      {"nothing chosen", 80, {}, 0},
      {"one of a, sale as its lines", 80, {{"a", 1}}, 50},
      {"one of a, sale 72 of 80 (ratio 0.9)", 72, {{"a", 1}}, 45},
      {"two of b at ratio 0.9", 72, {{"b", 2}}, 18},
      {"a third of a cent rounds", 79, {{"b", 1}}, 9.88},
      {"zero units are no line", 80, {{"a", 0}}, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(returnRefundPreview(lines, c.saleTotal, c.chosen), c.expected) << c.name;
  // The unit comes from the line total, 0 / 2 = 0, and not from the price of 4. The sale total of
  // 0 must not turn into a 0 / 0 ratio either.
  const std::vector<SaleItem> free{{.id = "z", .quantity = 2, .price = 4, .total = 0}};
  EXPECT_DOUBLE_EQ(returnRefundPreview(free, 0, {{"z", 1}}), 0) << "line totals of 0: ratio 1, unit total/quantity";
  EXPECT_EQ(chosenReturnItems(lines, {{"b", 2}, {"a", 0}}), (std::vector<ReturnItemInput>{{"b", 2}}));
}

TEST(ReturnsTest, ExportSubtitleAndFilterCount) {
  const auto en = lookupAppLocalizations(Locale("en"));
  ReturnsFilter filter;
  filter.setReason(ReturnReason::damaged);
  filter.setSearchQuery("abc");
  EXPECT_EQ(activeReturnsFilterCount(filter.state()), 2);
  filter.setUser("u1");
  // The filter holds the id u1, and the subtitle takes the name Ana for it from this list.
  const auto users = AsyncValue<std::vector<User>>::data({User{.id = "u1", .name = "Ana"}});
  EXPECT_EQ(returnsExportSubtitle(*en, filter.state(), users),
            "Motivo: " + label(ReturnReason::damaged) + " | Usuario: Ana | " + std::string(en->sBusqueda()) + ": abc");
  filter.clearAll();
  EXPECT_EQ(activeReturnsFilterCount(filter.state()), 0);
  EXPECT_EQ(returnsExportSubtitle(*en, filter.state(), users), std::string(en->noFiltersApplied()));
}

}  // namespace
}  // namespace tarvex
