// SPDX-License-Identifier: MIT
// The transactions list read a page at a time: the pages join into exactly
// the whole list under every filter, sales of the same second included, and
// a sale written between two reads neither repeats nor hides a row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sales_reports_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::localTime;
using testing::runUntilComplete;
using testing::waitForEmission;
using Ids = std::vector<std::string>;

Ids idsOf(const std::vector<TransactionItem>& items) {
  Ids ids;
  for (const auto& item : items) ids.push_back(item.sale.id);
  return ids;
}

class TransactionsPagesTest : public testing::SalesReportsTest {
 protected:
  DateTime at(int hour, int minute = 0) { return localTime(2024, 5, 6, hour, minute, 0); }

  // Every page from the first, as the screen reads them; the keys must keep the list's order.
  Ids pagedIds(const TransactionFilter& filter, std::int64_t size) {
    Ids ids;
    TransactionsListPage page = waitForEmission(sales().watchTransactionsFirstPage(filter, size));
    for (int guard = 0; guard < 100; ++guard) {
      EXPECT_LE(page.items.size(), static_cast<std::size_t>(size));
      EXPECT_EQ(page.keys.size(), page.items.size());
      for (std::size_t i = 1; i < page.keys.size(); ++i) EXPECT_TRUE(page.keys[i - 1].listsBefore(page.keys[i]));
      const Ids some = idsOf(page.items);
      ids.insert(ids.end(), some.begin(), some.end());
      if (!page.next) return ids;
      EXPECT_EQ(*page.next, page.keys.back());
      page = runUntilComplete(sales().getTransactionsPage(filter, *page.next, size));
    }
    ADD_FAILURE() << "the pages do not end";
    return ids;
  }
};

TEST_F(TransactionsPagesTest, PagesJoinIntoTheWholeListUnderEachFilterWithTiesInTheSortKey) {
  // Five sales in one second at 10:00, written in turns by two users and two methods.
  for (int i = 0; i < 5; ++i) {
    sale({.id = "tie-" + std::to_string(i), .total = 1.0, .createdAt = at(10),
          .paymentMethod = i % 2 == 0 ? "cash" : "card", .userId = i % 2 == 0 ? "ana" : "bruno",
          .evidence = i == 3 ? std::optional<std::string>("VISA 3") : std::nullopt});
  }
  sale({.id = "early", .total = 2.0, .createdAt = at(9), .paymentMethod = "card", .evidence = "visa 9"});
  sale({.id = "late", .total = 3.0, .createdAt = at(11), .userId = "ana"});
  sale({.id = "later", .total = 4.0, .createdAt = at(12), .paymentMethod = "card", .userId = "bruno"});

  const std::vector<TransactionFilter> filters{
      {},
      {.paymentMethod = std::string("card")},
      {.userId = std::string("ana")},
      {.searchQuery = std::string("visa")},
      {.searchQuery = std::string("Bruno")},  // the serving user's name
      {.startDate = at(10), .endDate = at(11)},
      {.currencyId = std::string("none")}};
  for (std::size_t f = 0; f < filters.size(); ++f) {
    const Ids whole = idsOf(runUntilComplete(sales().getTransactions(filters[f])));
    for (std::int64_t size : {1, 2, 3, 50}) {
      EXPECT_EQ(pagedIds(filters[f], size), whole) << "filter " << f << ", pages of " << size;
    }
  }
  EXPECT_EQ(idsOf(runUntilComplete(sales().getTransactions({.searchQuery = std::string("visa")}))),
            (Ids{"tie-3", "early"}));
}

TEST_F(TransactionsPagesTest, ASaleWrittenBetweenPagesNeitherRepeatsNorHidesARow) {
  for (int i = 0; i < 6; ++i) sale({.id = "s" + std::to_string(i), .total = 1.0, .createdAt = at(9 + i / 2)});
  const Ids before = idsOf(runUntilComplete(sales().getTransactions()));

  const TransactionsListPage first = waitForEmission(sales().watchTransactionsFirstPage({}, 2));
  ASSERT_TRUE(first.next.has_value());
  // A newer sale and one of the same second as the page's last row, written after it.
  sale({.id = "new", .total = 1.0, .createdAt = at(15)});
  sale({.id = "same-second", .total = 1.0, .createdAt = first.items.back().sale.createdAt});

  Ids read = idsOf(first.items);
  std::optional<TransactionsPageKey> next = first.next;
  while (next) {
    const TransactionsListPage page = runUntilComplete(sales().getTransactionsPage({}, *next, 2));
    for (const auto& item : page.items) read.push_back(item.sale.id);
    next = page.next;
  }
  // Written last, the same-second sale lists before the page's last row: a new first page shows it.
  EXPECT_EQ(read, before);
  const Ids fresh = idsOf(waitForEmission(sales().watchTransactionsFirstPage({}, 3)).items);
  EXPECT_EQ(fresh, (Ids{"new", "same-second", before[0]}));
}

}  // namespace
}  // namespace tarvex
