// SPDX-License-Identifier: MIT
#include "presentation/comandas/comandas_history.h"

#include <gtest/gtest.h>

#include "comandas_fixture.h"
#include "presentation/filters/filter_description.h"

namespace tarvex {
namespace {

// Checks the order history in layers: the text search, the filter state with its count and
// description, the table columns, and the list provider over a real database. The search and
// column tests need no database and work on entries built by historyEntry, where an empty cart or
// user name leaves that optional unset. The other two use ComandasFixture and drive the notifier
// of comandasHistoryFilterProvider. In the last test a filter change has to travel to
// comandasHistoryProvider, so the list is polled until it matches.
ComandaHistoryEntry historyEntry(const std::string& id, std::optional<std::int64_t> turnNumber,
                                 const std::string& product, const std::string& cart, const std::string& user) {
  ComandaHistoryEntry entry;
  entry.comanda.id = id;
  entry.comanda.turnNumber = turnNumber;
  Product p;
  p.name = product;
  entry.items.push_back({ComandaItem{}, p});
  if (!cart.empty()) {
    CartInstance c;
    c.name = cart;
    entry.cartInstance = c;
  }
  if (!user.empty()) {
    User u;
    u.name = user;
    entry.user = u;
  }
  return entry;
}

// Keeps the order of the entries, so a comparison with the result also checks their order.
std::vector<std::string> historyIds(const std::vector<ComandaHistoryEntry>& entries) {
  std::vector<std::string> ids;
  for (const ComandaHistoryEntry& entry : entries) ids.push_back(entry.comanda.id);
  return ids;
}

TEST(ComandasHistorySearch, ProductsCartsUsersIdsAndTheTurnNumber) {
  // Each of the first five entries carries a 12 in a different place: turn number, product, cart,
  // user and id. The last has turn 120, which holds 12 only as a part.
  const std::vector<ComandaHistoryEntry> entries{
      historyEntry("aaa", 12, "Burger", "Mesa 1", "Ana"),    historyEntry("bbb", 3, "Pizza 12\"", "Mesa 2", "Leo"),
      historyEntry("ccc", 4, "Cola", "Mesa 12", "Leo"),      historyEntry("ddd", 5, "Cola", "", "Usuario12"),
      historyEntry("e12", std::nullopt, "Agua", "Terraza", ""), historyEntry("fff", 120, "Té", "Barra", "Sol")};
  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  // Texts match by part, but the turn number must match whole: "12" finds turn 12 and not turn
  // 120. "012" finds nothing, so the query is not read as a number. Outer spaces and letter case
  // are ignored, and a query of spaces alone keeps all the entries.
  for (const Case& c : {Case{"12", {"aaa", "bbb", "ccc", "ddd", "e12"}}, Case{"012", {}},
                        Case{"   ", {"aaa", "bbb", "ccc", "ddd", "e12", "fff"}}, Case{" MESA ", {"aaa", "bbb", "ccc"}},
                        Case{"leo", {"bbb", "ccc"}}, Case{"E12", {"e12"}}, Case{"té", {"fff"}}, Case{"120", {"fff"}}}) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(historyIds(searchComandaHistory(entries, c.query)), c.expected);
  }
}

TEST(ComandasHistoryFilterState, CountsAndDescribesTheExtraFilters) {
  testing::ComandasFixture f;
  auto filter = f.container->read(comandasHistoryFilterProvider.notifier());
  filter->setSearchQuery("  ");
  EXPECT_EQ(activeComandaHistoryFilters(filter->state()), 1) << "spaces still count as a search";
  filter->setStatus(ComandaStatus::listo);
  filter->setArea("kitchen");
  filter->setDateRange(DateTime::fromSeconds(1767268800), std::nullopt);
  // Status, area and date range raise the count by two, not three: one of them is left out of the
  // count, although the description below names them all.
  EXPECT_EQ(activeComandaHistoryFilters(filter->state()), 3);
  const std::vector<Area> areas{[] {
    Area a;
    a.id = "kitchen";
    a.name = "Cocina";
    return a;
  }()};
  auto l10n = lookupAppLocalizations(Locale("en"));
  // The parts come in a fixed order, not the order in which they were set, and the search text
  // keeps its two spaces. The date part is built with formatDateRange itself, so the test does not
  // depend on the date format.
  EXPECT_EQ(comandaHistoryFilterDescription(*l10n, filter->state(), &areas),
            "Date: " + *formatDateRange(*l10n, DateTime::fromSeconds(1767268800), std::nullopt) +
                " | Area: Cocina | Status: Ready | Search:   ");
  EXPECT_EQ(comandaHistoryFilterDescription(*l10n, filter->state(), nullptr).find("Area"), std::string::npos)
      << "no area name while the areas load";
}

TEST(ComandasHistoryColumns, SortAndExportValues) {
  auto l10n = lookupAppLocalizations(Locale("en"));
  const auto columns = comandaHistoryColumns(*l10n);
  ASSERT_EQ(columns.size(), 8u);
  std::vector<std::string> headers;
  for (const auto& column : columns) headers.push_back(column.label);
  EXPECT_EQ(headers, (std::vector<std::string>{"Order", "Date", "Area", "Origin", "Status", "User", "Shift", "Sale"}));
  // With no turn number the order shows the first six characters of its id in capitals: "abcdef12"
  // becomes "#ABCDEF".
  ComandaHistoryEntry bare = historyEntry("abcdef12", std::nullopt, "Cola", "", "");
  bare.comanda.status = ComandaStatus::enPreparacion;
  EXPECT_EQ(columns[0].sortValue(bare), TableSortValue(std::int64_t{0})) << "no turn number sorts and exports as 0";
  EXPECT_EQ(columns[0].displayValue(bare), "#ABCDEF");
  // The status sorts by the name of the enum value, not by the translated label.
  EXPECT_EQ(columns[4].sortValue(bare), TableSortValue(std::string("enPreparacion")));
  // An entry without a shift sorts as time zero, so the column still gives a date to compare.
  EXPECT_EQ(columns[6].sortValue(bare), TableSortValue(DateTime::fromMicroseconds(0)));
  for (std::size_t c : {2u, 3u, 5u, 6u, 7u}) {
    EXPECT_EQ(columns[c].displayValue(bare), "-") << headers[c] << ": a deleted cart shows no origin nor user";
  }
}

TEST(ComandasHistoryList, FollowsTheFilterOverTheDatabase) {
  testing::ComandasFixture f;
  f.signIn("ana", UserRole::admin);
  const std::string burger = f.addComanda("kitchen", {"burger"}, ComandaStatus::listo);
  const std::string cola = f.addComanda("bar", {"cola"}, ComandaStatus::pendiente);
  // Held until the end of the test, so the provider keeps a listener while the filters and the
  // orders change.
  Subscription held = f.container->listen(comandasHistoryProvider, [](const auto&) {});
  // Waits until the list holds exactly these ids. Both sides are sorted, so the order of the rows
  // is not checked here, and a provider still without a value counts as not there yet.
  auto listed = [&](const std::vector<std::string>& ids, const std::string& what) {
    testing::runUntil(
        [&] {
          const auto value = f.container->read(comandasHistoryProvider);
          if (!value.hasValue()) return false;
          std::vector<std::string> got = historyIds(value.value());
          std::sort(got.begin(), got.end());
          std::vector<std::string> want = ids;
          std::sort(want.begin(), want.end());
          return got == want;
        },
        testing::kDefaultTimeout, what);
  };
  listed({burger, cola}, "every order at first");
  // Both orders belong to the fixture's one cart, so it does not matter which of them comes first.
  const ComandaHistoryEntry entry = f.container->read(comandasHistoryProvider).value().front();
  ASSERT_TRUE(entry.cartInstance.has_value());
  EXPECT_EQ(entry.cartInstance->name, "Mesa 12");
  auto filter = f.container->read(comandasHistoryFilterProvider.notifier());
  filter->setStatus(ComandaStatus::listo);
  listed({burger}, "the status filter");
  // The status filter is cleared first, as the cola order is still pendiente and would stay hidden
  // under listo.
  filter->setStatus(std::nullopt);
  filter->setSearchQuery("COLA");
  listed({cola}, "the search");
  // The search for COLA stays set, so the last check applies search and status together.
  f.setStatus(cola, ComandaStatus::cancelado);
  filter->setStatus(ComandaStatus::cancelado);
  listed({cola}, "a change of the orders shows");
}

}  // namespace
}  // namespace tarvex
