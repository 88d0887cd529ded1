// SPDX-License-Identifier: MIT
#include "presentation/comandas/comanda_board.h"

#include <gtest/gtest.h>

#include "presentation/comandas/comanda_card_model.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "repositories/areas/area_providers.h"
#include "comandas_fixture.h"

namespace tarvex {
namespace {

using testing::ComandasFixture;

// Covers the order board from the data behind it to what a card shows. The first tests run against
// a fixture: they add orders, sign a user in, change the device's filter, and wait until the
// provider delivers the expected rows. The remaining tests call plain functions that group, size
// and reorder the rows, decide what a role may do, choose a card's buttons and word its age. Ids
// are compared as lists, so the order of the rows counts as much as their presence.
std::vector<std::string> boardIds(const std::vector<ComandaBoardRow>& rows) {
  std::vector<std::string> ids;
  for (const ComandaBoardRow& row : rows) ids.push_back(row.comanda.id);
  return ids;
}

// Waits until the board's rows hold exactly `ids`, in that order.
void expectBoard(ComandasFixture& f, const std::vector<std::string>& ids, const std::string& what) {
  testing::runUntil(
      [&] {
        const AsyncValue<std::vector<ComandaBoardRow>> rows = f.container->read(watchComandasForUserProvider);
        // A provider that is still loading or has failed has no value, so the wait goes on until
        // rows arrive or the timeout reports `what`.
        return rows.hasValue() && boardIds(rows.value()) == ids;
      },
      testing::kDefaultTimeout, what);
}

TEST(ComandaBoardRows, EachRoleSeesItsOwnOrders) {
  ComandasFixture f;
  // Kept in scope for the whole test, so the provider has a listener while expectBoard polls it.
  Subscription held = f.container->listen(watchComandasForUserProvider, [](const auto&) {});
  // The priorities 0, 1 and 2 set the queue order that the administrator's board is compared with.
  const std::string pending = f.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente, {.priority = 0});
  const std::string ready = f.addComanda("kitchen", {"fries"}, ComandaStatus::listo, {.priority = 1});
  const std::string drink = f.addComanda("bar", {"cola"}, ComandaStatus::pendiente, {.priority = 2});

  f.signIn("ana", UserRole::admin);
  expectBoard(f, {pending, ready, drink}, "the administrator sees every order in queue order");

  f.container->read(comandasFilterProvider.notifier())->setStatus(ComandaFilterStatus::pendiente);
  expectBoard(f, {pending, drink}, "the status filter narrows the board");
  f.container->read(comandasFilterProvider.notifier())->setAreaId("bar");
  expectBoard(f, {drink}, "the area filter keeps the status");

  // The waiter sees ready orders only, whatever status the device chose; the
  // area chosen on the device still applies.
  f.signIn("leo", UserRole::waiter);
  // The filter belongs to the device, not to the user, so "bar" outlasts the change of user. The
  // only ready order is in the kitchen, which leaves nothing to show.
  expectBoard(f, {}, "the waiter's board keeps the device's area");
  f.container->read(comandasFilterProvider.notifier())->setAreaId(std::nullopt);
  expectBoard(f, {ready}, "the waiter sees ready orders");

  // An area worker sees the areas assigned, whatever the filter's area.
  f.container->read(comandasFilterProvider.notifier())->setAreaId("kitchen");
  // Filter and assignment now disagree on purpose: the filter names the kitchen, yet the worker
  // assigned to the bar gets the bar's drink.
  f.container->read(comandasFilterProvider.notifier())->setStatus(ComandaFilterStatus::all);
  f.signIn("sol", UserRole::areaWorker, {"bar"});
  expectBoard(f, {drink}, "the area worker sees the bar");
  // An empty assignment means no areas, not all of them.
  f.signIn("sol", UserRole::areaWorker, {});
  expectBoard(f, {}, "an area worker without areas sees nothing");
  f.signOut();
  expectBoard(f, {}, "nobody signed in sees nothing");
}

TEST(ComandaBoardRows, TheBoardFillsWhenATurnOpens) {
  ComandasFixture f({}, /*openTurn=*/false);
  Subscription held = f.container->listen(watchComandasForUserProvider, [](const auto&) {});
  f.signIn("ana", UserRole::admin);
  expectBoard(f, {}, "no open turn, no orders");
  f.openTurn();
  const std::string order = f.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  expectBoard(f, {order}, "the board fills once a turn is open");
  // front() is valid here because expectBoard has just seen exactly one row.
  const ComandaBoardRow row = f.container->read(watchComandasForUserProvider).value().front();
  EXPECT_EQ(row.area.name, "Cocina");
  ASSERT_EQ(row.items.size(), 1u);
  EXPECT_EQ(row.items[0].second.name, "burger");
}

TEST(ComandaBoardRows, AnOrderOfAnAreaNoLongerListedShowsUnderADeletedArea) {
  // The areas as a terminal sees them once the kitchen is gone from its list.
  ComandasFixture f({watchAreasProvider.overrideWith([](Ref&) {
    Area bar;
    bar.id = "bar";
    bar.name = "Barra";
    return Stream<std::vector<Area>>::value({bar});
  })});
  Subscription held = f.container->listen(watchComandasForUserProvider, [](const auto&) {});
  const std::string order = f.addComanda("kitchen", {"burger"}, ComandaStatus::pendiente);
  f.signIn("ana", UserRole::admin);
  // The filter compares area ids, so it still finds orders of an area that is missing from the
  // list.
  f.container->read(comandasFilterProvider.notifier())->setAreaId("kitchen");
  expectBoard(f, {order}, "the kitchen's order shows");
  const Area area = f.container->read(watchComandasForUserProvider).value().front().area;
  EXPECT_EQ(area.id, "kitchen");
  EXPECT_EQ(area.name, "Área eliminada");
  EXPECT_FALSE(area.active);
  EXPECT_EQ(area.createdAt.microsecondsSinceEpoch(), 0);
}

TEST(ComandaBoardLayout, AreasSortByCharacterCodeAndDeletedAreasGetAName) {
  auto row = [](const std::string& id, const std::string& areaId, const std::string& areaName) {
    ComandaBoardRow r;
    r.comanda.id = id;
    r.area.id = areaId;
    r.area.name = areaName;
    return r;
  };
  // Rows "1" and "3" share an area but are not adjacent, which shows that grouping gathers them
  // and keeps their order.
  const auto groups = groupComandasByArea(
      {row("1", "b", "bar"), row("2", "z", "Zona"), row("3", "b", "bar"), row("4", "x", kDeletedComandaAreaName)});
  ASSERT_EQ(groups.size(), 3u);
  // "Z" has a lower character code than "b", so "Zona" comes before "bar", unlike in a dictionary.
  // "Á" lies beyond the ASCII letters and sorts last.
  EXPECT_EQ(groups[0].area.name, "Zona");
  EXPECT_EQ(groups[1].area.name, "bar");
  EXPECT_EQ(boardIds(groups[1].rows), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(groups[2].area.name, "Área eliminada");
}

TEST(ComandaBoardLayout, GridColumnsAndCardWidths) {
  struct Case {
    double width;
    ComandaGridGeometry expected;
  };
  // The usable width U is the width less 24, and never negative. Each column takes 380 plus a gap
  // of 12, so the count is (U + 12) ÷ 392 rounded down, from 1 to 8: for 1000 it is 988 ÷ 392 ≈
  // 2.5, hence 2. A single column fills U instead, 676 of 700.
  for (const Case& c : {Case{1000, {2, 380}}, Case{700, {1, 676}}, Case{10, {1, 0}}, Case{3000, {7, 380}},
                        Case{5000, {8, 380}}, Case{1200, {3, 380}}}) {
    SCOPED_TRACE(c.width);
    const ComandaGridGeometry geometry = comandaGridGeometry(c.width);
    EXPECT_EQ(geometry.columns, c.expected.columns);
    EXPECT_DOUBLE_EQ(geometry.cardWidth, c.expected.cardWidth);
  }
  // Two columns need U + 12 >= 784, that is a width of 796.
  EXPECT_EQ(comandaGridGeometry(795).columns, 1);
  EXPECT_EQ(comandaGridGeometry(796), (ComandaGridGeometry{2, 380}));
  // The reorder layout keeps the full 380 at a width of 360; at 300 the card is the width less 24,
  // and it stops at 0.
  EXPECT_DOUBLE_EQ(comandaReorderCardWidth(360), 380);
  EXPECT_DOUBLE_EQ(comandaReorderCardWidth(300), 276);
  EXPECT_DOUBLE_EQ(comandaReorderCardWidth(20), 0);
}

TEST(ComandaBoardLayout, ReorderMovesOneRowAndADropInPlaceSendsNothing) {
  std::vector<ComandaBoardRow> rows(3);
  rows[0].comanda.id = "a";
  rows[1].comanda.id = "b";
  rows[2].comanda.id = "c";
  // nullopt rather than the unchanged list, so a caller can tell that there is nothing to send.
  EXPECT_EQ(reorderedComandaIds(rows, 1, 1), std::nullopt);
  // The target is the index after the row has been taken out: "a" leaves 0 and lands at 2, behind
  // "c". A target past the end, such as 9, means the last place.
  EXPECT_EQ(reorderedComandaIds(rows, 0, 2), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(reorderedComandaIds(rows, 2, 0), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(reorderedComandaIds(rows, 0, 9), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(ComandaBoardRights, RolesAndTheLayoutTheyGet) {
  const ComandasFilter everything{};
  const ComandasFilter readyOnly{std::nullopt, ComandaFilterStatus::listo};
  // The layout depends on role and filter together: a cashier loses the reorderable board as soon
  // as a status is chosen.
  EXPECT_TRUE(useReorderableComandaBoard(comandaBoardRights(UserRole::cashier), everything));
  EXPECT_FALSE(useReorderableComandaBoard(comandaBoardRights(UserRole::cashier), readyOnly));
  EXPECT_FALSE(useReorderableComandaBoard(comandaBoardRights(UserRole::areaWorker), everything));
  // No role gives the default value, so a board without a user has no rights.
  EXPECT_EQ(comandaBoardRights(std::nullopt), ComandaBoardRights{});
  EXPECT_EQ(comandaBoardRights(UserRole::waiter), (ComandaBoardRights{false, false, true}));
  EXPECT_EQ(comandaBoardRights(UserRole::areaWorker), (ComandaBoardRights{false, true, false}));
}

TEST(ComandaCardButtons, ByStatusAndRole) {
  struct Case {
    ComandaStatus status;
    UserRole role;
    ComandaCardButtons expected;
  };
  const std::optional<ComandaStatus> none;
  // Handing over a ready order depends on both rights. The cashier gets a next status; the waiter,
  // who may deliver but not manage, gets the second field instead; the area worker, who may manage
  // but not deliver, gets nothing. Delivered and cancelled orders are final even for an
  // administrator.
  for (const Case& c : {
           Case{ComandaStatus::listo, UserRole::cashier, {ComandaStatus::entregado, false, false}},
           Case{ComandaStatus::listo, UserRole::waiter, {none, true, false}},
           Case{ComandaStatus::listo, UserRole::areaWorker, {none, false, false}},
           Case{ComandaStatus::pendiente, UserRole::areaWorker, {ComandaStatus::enPreparacion, false, true}},
           Case{ComandaStatus::enPreparacion, UserRole::areaWorker, {ComandaStatus::listo, false, false}},
           Case{ComandaStatus::pendiente, UserRole::waiter, {none, false, false}},
           Case{ComandaStatus::bloqueado, UserRole::manager, {none, false, true}},
           Case{ComandaStatus::entregado, UserRole::admin, {none, false, false}},
           Case{ComandaStatus::cancelado, UserRole::admin, {none, false, false}},
       }) {
    SCOPED_TRACE(std::string(enumName(c.status)) + " " + std::string(enumName(c.role)));
    const ComandaBoardRights rights = comandaBoardRights(c.role);
    EXPECT_EQ(comandaCardButtons(c.status, rights.mayManageStatus, rights.mayDeliver), c.expected);
  }
}

TEST(ComandaElapsedBadge, MinutesHoursAndTheDate) {
  const DateTime created = DateTime::fromSeconds(1767268800);  // 2026-01-01 12:00 UTC
  struct Case {
    std::int64_t secondsLater;
    std::string text;
    bool overdue;
  };
  // Minutes and hours are rounded down, so 14:59 still reads 14 and is on time, while 15:00 is
  // overdue. A creation time in the future, as with clocks that differ, reads "ahora". From 24
  // hours on the date replaces the age.
  for (const Case& c : {Case{-30, "ahora", false}, Case{59, "ahora", false}, Case{60, "hace 1 min", false},
                        Case{14 * 60 + 59, "hace 14 min", false}, Case{15 * 60, "hace 15 min", true},
                        Case{59 * 60 + 59, "hace 59 min", true}, Case{3600, "hace 1 h", true},
                        Case{23 * 3600 + 59 * 60, "hace 23 h", true},
                        Case{24 * 3600, formatComandaMoment(created, "%d/%m %H:%M"), true}}) {
    SCOPED_TRACE(c.secondsLater);
    const ComandaElapsed elapsed =
        comandaElapsed(created, DateTime::fromSeconds(created.secondsSinceEpoch() + c.secondsLater));
    EXPECT_EQ(elapsed.text, c.text);
    EXPECT_EQ(elapsed.overdue, c.overdue);
  }
}

}  // namespace
}  // namespace tarvex
