// SPDX-License-Identifier: MIT
// The kitchen-order reads: board-order lists, the active orders of areas, the
// orders of one cart line, lines with their products, orders with their lines,
// the turn's unfinished count, the history, and what re-runs each watch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/comandas_dao_fixture.h"
#include "data/enums/enum_support.h"
#include "data/tables/cart_instances.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::ComandasDaoTest;
using testing::settleDatabase;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;
using namespace std::chrono_literals;
using S = ComandaStatus;
using Ids = std::vector<std::string>;

// Fills a database with kitchen orders, then checks which orders each read returns and in what
// sequence. Tests insert rows with place() and addItem(), run a one-shot read to completion or
// take a watch's first emission, and compare ids with a hand-written list. Two orderings matter:
// the board's, by priority and then newest first, and the history's, by creation time alone, with
// the later insert ahead on a tie. The area "kitchen", pre-sale "ps" and turn "turn" are place()
// defaults, so they must exist before it runs. The closing test subscribes to the watches and
// counts their re-runs.
constexpr std::int64_t kT0 = 1'700'000'000;

class ComandaQueriesTest : public ComandasDaoTest {
 protected:
  // The defaults let a test name just the columns it is about. Designated initializers must follow
  // the declaration order, so moving a field here breaks the calls that name it.
  struct Placed {
    std::string id;
    S status = S::pendiente;
    std::int64_t priority = 0;
    // Orders placed without a time share this second, so their place on the board rests on
    // priority unless the test sets createdAt.
    std::int64_t createdAt = kT0;
    std::string area = "kitchen";
    std::string preSale = "ps";
    std::string turn = "turn";
  };
  // Blocks by running the main loop until the insert is done, so the next statement of a test can
  // count on the row being there. A failed insert surfaces here and not in a later read.
  std::string place(const Placed& c) {
    runUntilComplete(db->comandas().insert(ComandasCompanion::insert(
        c.area, c.preSale, c.turn, c.status,
        {.id = c.id, .priority = c.priority, .createdAt = DateTime::fromSeconds(c.createdAt)})));
    return c.id;
  }

  // Opens a second turn for the user "ana", so that orders can be split between it and the default
  // turn. It has to run before a place() that names the new id.
  void addTurn(std::string id) {
    runUntilComplete(db->workingTurns().insert(WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = id})));
  }

  // Removes a product that lines still name, as a replica may leave it.
  void dropProduct(const std::string& id) {
    // With enforcement on, deleting a product that lines still reference would be refused or
    // passed on to those lines, depending on the declared action. Each of the three statements
    // finishes before the next starts, which keeps the delete inside the unenforced stretch.
    runUntilComplete(db->customStatement("PRAGMA foreign_keys = OFF"));
    runUntilComplete(db->customStatement("DELETE FROM products WHERE id = ?", {id}));
    // SQLite does not check existing rows when enforcement returns, so the orphaned lines stay
    // while later inserts are checked again.
    runUntilComplete(db->customStatement("PRAGMA foreign_keys = ON"));
  }

  // A template because both the orders with lines and the history entries carry a comanda member,
  // though their types differ.
  template <class Entry>
  static Ids idsOfEntries(const std::vector<Entry>& entries) {
    Ids ids;
    for (const Entry& e : entries) ids.push_back(e.comanda.id);
    return ids;
  }
  // Takes the pairs of line and product and keeps the line's id; the product half is compared
  // separately where a test needs it.
  template <class Pairs>
  static Ids itemIdsOf(const Pairs& items) {
    Ids ids;
    for (const auto& [item, product] : items) ids.push_back(item.id);
    return ids;
  }
};

// Priority sorts ascending and equal priorities put the newest first: "late" and "early" both have
// priority 1, and "late", created 60 seconds after, comes ahead.
TEST_F(ComandaQueriesTest, ListsComeInBoardOrderNarrowedToTheirAreaOrPreSale) {
  addArea("bar");
  addPreSale("other");
  place({.id = "late", .priority = 1, .createdAt = kT0 + 60});
  place({.id = "early", .priority = 1});
  // A delivered order with the oldest time. Its presence in the lists below shows that they do not
  // filter by status, and its place after "bar" shows the time rule within priority 0.
  place({.id = "first", .status = S::entregado, .priority = 0, .createdAt = kT0 - 60});
  place({.id = "bar", .priority = 0, .area = "bar"});
  place({.id = "other", .priority = 2, .preSale = "other"});

  EXPECT_EQ(idsOf(runUntilComplete(comandas().getAllComandas())), (Ids{"bar", "first", "late", "early", "other"}));
  // The order of pre-sale "other" is included, since the area alone decides here. The pre-sale
  // list below is the mirror case: it takes in "bar" from another area and leaves "other" out.
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByArea("kitchen"))), (Ids{"first", "late", "early", "other"}));
  EXPECT_EQ(idsOf(waitForEmission(comandas().watchComandasByArea("bar"))), (Ids{"bar"}));
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByPreSaleId("ps"))), (Ids{"bar", "first", "late", "early"}));
  EXPECT_TRUE(runUntilComplete(comandas().getComandasByArea("nowhere")).empty());
}

// One order per status, with two flags saying where it must show up. The blocked one tells the two
// reads apart: absent from the active list, present in the turn's count.
TEST_F(ComandaQueriesTest, ActiveOrdersLeaveOutBlockedOnesThatTheTurnCountStillCounts) {
  struct Case {
    S status;
    bool active;
    bool unfinished;
  };
  const std::vector<Case> cases{{S::bloqueado, false, true},    {S::pendiente, true, true},
                                {S::enPreparacion, true, true}, {S::listo, true, true},
                                {S::entregado, false, false},   {S::cancelado, false, false}};
  addArea("bar");
  addArea("terrace");
  addTurn("next");
  Ids active;
  int unfinished = 0;
  std::int64_t priority = 0;
  // Each order gets the next priority, 0 to 5, so the ids pushed to the expected list are already
  // in board order and need no sorting.
  for (const Case& c : cases) {
    const std::string id = std::string(enumName(c.status));
    place({.id = id, .status = c.status, .priority = priority++});
    if (c.active) active.push_back(id);
    if (c.unfinished) ++unfinished;
  }
  // Priority 10 places it behind the orders of the loop, which is why its id can be appended last.
  // It belongs to the default turn and so adds one to that count.
  place({.id = "bar-ready", .status = S::listo, .priority = 10, .area = "bar"});
  // Ready, but in an area that is not asked for and in another turn, so it must be missing from
  // the active list and from the count of "turn".
  place({.id = "terrace-ready", .status = S::listo, .area = "terrace", .turn = "next"});

  active.push_back("bar-ready");
  EXPECT_EQ(idsOf(waitForEmission(comandas().watchActiveComandasByAreas({"kitchen", "bar"}))), active);
  // Four of the six statuses are unfinished (blocked, pending, in preparation, ready), and
  // "bar-ready" makes five. Areas play no part in this count.
  EXPECT_EQ(runUntilComplete(comandas().getPendingComandasCountByWorkingTurn("turn")), unfinished + 1);
  EXPECT_EQ(runUntilComplete(comandas().getPendingComandasCountByWorkingTurn("next")), 1);
  EXPECT_EQ(runUntilComplete(comandas().getPendingComandasCountByWorkingTurn("none")), 0);
}

// An empty list means no area at all, not a filter left out. The stored order is there so that a
// read treating it as "all areas" would return something.
TEST_F(ComandaQueriesTest, AnEmptyListOfAreasMatchesNoOrder) {
  place({.id = "a"});
  EXPECT_TRUE(waitForEmission(comandas().watchActiveComandasByAreas({})).empty());
  EXPECT_TRUE(runUntilComplete(comandas().getComandasWithItemsByAreas({})).empty());
  EXPECT_TRUE(waitForEmission(comandas().watchComandasWithItemsByAreas({}, S::pendiente, std::string("turn"))).empty());
}

// A line matches by cart line id and product together; a line stored without a cart line id is a
// legacy one and can match by product alone. Each order below misses or meets one of these
// conditions.
TEST_F(ComandaQueriesTest, OrdersOfACartLineTakeLegacyLinesOnlyWhenAskedAndStayInThePreSale) {
  addPreSale("other");
  place({.id = "line", .priority = 1});
  addItem("line", "coffee", std::string("cl1"));
  place({.id = "legacy", .priority = 0});
  addItem("legacy", "coffee");
  // Same product but a different cart line id. It must stay out even when legacy lines are
  // allowed, because it does name a cart line.
  place({.id = "other-line"});
  addItem("other-line", "coffee", std::string("cl2"));
  // Shares the cart line id but holds another product, so an id match alone is not enough.
  place({.id = "same-line-other-product"});
  addItem("same-line-other-product", "milk", std::string("cl1"));
  place({.id = "other-pre-sale", .preSale = "other"});
  addItem("other-pre-sale", "coffee", std::string("cl1"));
  // With both a "cl1" line and a legacy line, this order would match either way. The pre-sale is
  // what keeps it out of the answers for "ps".
  addItem("other-pre-sale", "coffee");

  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByPreSaleAndCartItem("ps", "cl1", "coffee", false))),
            (Ids{"line"}));
  // "legacy" has priority 0 and "line" priority 1, so allowing legacy lines adds an order ahead of
  // the first answer and keeps the board order.
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByPreSaleAndCartItem("ps", "cl1", "coffee", true))),
            (Ids{"legacy", "line"}));
  // An unknown cart line does not fall back to the legacy coffee line while the flag is false.
  EXPECT_TRUE(runUntilComplete(comandas().getComandasByPreSaleAndCartItem("ps", "cl9", "coffee", false)).empty());
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByPreSaleAndCartItem("other", "cl1", "coffee", false))),
            (Ids{"other-pre-sale"}));
}

// Three lines go in as milk, tea, coffee, and tea then loses its product. The plain read still
// returns three, while the read with products returns milk and coffee.
TEST_F(ComandaQueriesTest, TheLinesOfAnOrderComeAsAddedAndWithoutTheOnesWhoseProductIsGone) {
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Té", {.id = std::string("tea")})));
  place({.id = "a"});
  place({.id = "b"});
  const std::string milk = addItem("a", "milk", std::nullopt, std::string("sin azúcar"));
  const std::string tea = addItem("a", "tea");
  const std::string coffee = addItem("a", "coffee");
  addItem("b", "coffee");
  // Comes after the lines are added, since a line can be attached to the product only while that
  // row exists.
  dropProduct("tea");

  const auto items = runUntilComplete(comandas().getComandaItems("a"));
  // Asserted, not just expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, milk);
  EXPECT_EQ(items[0].notes, std::optional<std::string>("sin azúcar"));
  EXPECT_EQ(items[1].id, tea);
  EXPECT_EQ(items[2].id, coffee);

  const auto withProducts = runUntilComplete(comandas().getComandaItemsWithProduct("a"));
  EXPECT_EQ(itemIdsOf(withProducts), (Ids{milk, coffee}));
  EXPECT_EQ(withProducts.at(0).second.name, "Leche");
  EXPECT_EQ(withProducts.at(1).second.name, "Café");
  EXPECT_TRUE(runUntilComplete(comandas().getComandaItems("nope")).empty());
}

// An order is listed on its own account, not because of its lines: one with no lines and one whose
// single line lost its product both appear with an empty list.
TEST_F(ComandaQueriesTest, OrdersWithLinesKeepBoardOrderAndListOrdersWithoutLines) {
  runUntilComplete(db->products().insert(ProductsCompanion::insert("Té", {.id = std::string("tea")})));
  addPreSale("other");
  place({.id = "two-lines", .priority = 1});
  const std::string coffee = addItem("two-lines", "coffee", std::string("cl1"));
  const std::string milk = addItem("two-lines", "milk", std::string("cl2"));
  place({.id = "no-lines", .priority = 0});
  place({.id = "tea-only", .priority = 2});
  addItem("tea-only", "tea");
  place({.id = "elsewhere", .preSale = "other"});
  addItem("elsewhere", "coffee");
  dropProduct("tea");

  const auto list = runUntilComplete(comandas().getComandasWithItemsByPreSale("ps"));
  ASSERT_EQ(idsOfEntries(list), (Ids{"no-lines", "two-lines", "tea-only"}));
  EXPECT_TRUE(list[0].items.empty());
  EXPECT_EQ(itemIdsOf(list[1].items), (Ids{coffee, milk}));
  EXPECT_EQ(list[1].items[1].second.name, "Leche");
  // Compares the whole stored order, so a column lost or mixed up while orders are combined with
  // lines and products would show.
  EXPECT_EQ(list[1].comanda, row("two-lines"));
  EXPECT_TRUE(list[2].items.empty());
  // Compares complete entries, lines and products included, which holds the watch to the same
  // result as the one-shot read.
  EXPECT_EQ(waitForEmission(comandas().watchComandasWithItemsByPreSale("ps")), list);
}

// Narrowing by area applies throughout; status and turn each narrow further when given and are
// ignored when null.
TEST_F(ComandaQueriesTest, OrdersWithLinesOfAreasNarrowToTheGivenStatusAndTurn) {
  addArea("bar");
  addArea("terrace");
  addTurn("next");
  place({.id = "k-pending", .priority = 0});
  addItem("k-pending", "coffee");
  place({.id = "k-ready", .status = S::listo, .priority = 1});
  place({.id = "k-next", .priority = 2, .turn = "next"});
  place({.id = "bar-pending", .priority = 3, .area = "bar"});
  // With the default priority 0 it would appear near the front of the unfiltered case if its area
  // were let through.
  place({.id = "terrace", .area = "terrace"});

  struct Case {
    const char* name;
    std::optional<S> status;
    std::optional<std::string> turn;
    Ids expected;
  };
  // Orders carry priorities 0 to 3, so the expected ids read in board order. For pending in any
  // turn, "k-ready" drops out and "k-pending", "k-next", "bar-pending" remain.
  const std::vector<Case> cases{
      {"no filter", std::nullopt, std::nullopt, {"k-pending", "k-ready", "k-next", "bar-pending"}},
      {"status", S::pendiente, std::nullopt, {"k-pending", "k-next", "bar-pending"}},
      {"turn", std::nullopt, std::string("turn"), {"k-pending", "k-ready", "bar-pending"}},
      {"status and turn", S::pendiente, std::string("next"), {"k-next"}},
      {"status nobody has", S::cancelado, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The one-shot read and the watch run with the same arguments against one expected list, so
    // they cannot drift apart unnoticed.
    const auto got = runUntilComplete(comandas().getComandasWithItemsByAreas({"kitchen", "bar"}, c.status, c.turn));
    EXPECT_EQ(idsOfEntries(got), c.expected);
    EXPECT_EQ(
        idsOfEntries(waitForEmission(comandas().watchComandasWithItemsByAreas({"kitchen", "bar"}, c.status, c.turn))),
        c.expected);
  }
  const auto one =
      runUntilComplete(comandas().getComandasWithItemsByAreas({"kitchen"}, S::pendiente, std::string("turn")));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].items.size(), 1u);
}

class ComandaHistoryTest : public ComandaQueriesTest {
 protected:
  // The base set-up goes first because the cart names the user "ana". The cart is then inserted
  // before the pre-sale that points to it.
  void SetUp() override {
    ComandaQueriesTest::SetUp();
    runUntilComplete(
        db->cartInstances().insert(CartInstancesCompanion::insert("ana", "Mesa 1", {.id = std::string("cart")})));
    runUntilComplete(db->preSales().insert(PreSalesCompanion::insert(
        PreSaleStatus::active, {.id = std::string("with-cart"), .cartInstanceId = std::string("cart")})));
  }
};

// Priorities run against the times on purpose: "old" has 0 and "new" has 5, yet "new" comes first.
// The two orders of the same second come out in reverse insertion order.
TEST_F(ComandaHistoryTest, WithoutFiltersEveryOrderComesNewestFirstWithTheRowsAroundIt) {
  place({.id = "old", .priority = 0, .createdAt = kT0 - 60, .preSale = "with-cart"});
  const std::string coffee = addItem("old", "coffee");
  const std::string milk = addItem("old", "milk");
  place({.id = "new", .priority = 5, .createdAt = kT0 + 60});
  place({.id = "same-second-first", .createdAt = kT0});
  place({.id = "same-second-later", .createdAt = kT0});

  const auto history = runUntilComplete(comandas().getComandasHistory());
  // Stops the test on a mismatch, as the entries are picked by position below: 3 is "old", the one
  // with a cart, and 0 is "new".
  ASSERT_EQ(idsOfEntries(history), (Ids{"new", "same-second-later", "same-second-first", "old"}));

  const ComandaHistoryEntry& withCart = history[3];
  EXPECT_EQ(withCart.comanda, row("old"));
  ASSERT_TRUE(withCart.area.has_value());
  EXPECT_EQ(withCart.area->name, "Área kitchen");
  ASSERT_TRUE(withCart.cartInstance.has_value());
  EXPECT_EQ(withCart.cartInstance->name, "Mesa 1");
  ASSERT_TRUE(withCart.user.has_value());
  EXPECT_EQ(withCart.user->name, "Ana");
  ASSERT_TRUE(withCart.workingTurn.has_value());
  EXPECT_EQ(withCart.workingTurn->id, "turn");
  EXPECT_EQ(itemIdsOf(withCart.items), (Ids{coffee, milk}));
  EXPECT_EQ(withCart.items[0].second.name, "Café");

  // The pre-sale "ps" has no cart: no cart instance and no user, still listed.
  const ComandaHistoryEntry& bare = history[0];
  EXPECT_TRUE(bare.area.has_value());
  EXPECT_FALSE(bare.cartInstance.has_value());
  EXPECT_FALSE(bare.user.has_value());
  EXPECT_TRUE(bare.workingTurn.has_value());
  EXPECT_TRUE(bare.items.empty());

  EXPECT_EQ(idsOfEntries(waitForEmission(comandas().watchComandasHistory())), idsOfEntries(history));
}

// Orders sit one second outside each bound, on each bound and between them, so an exclusive
// comparison or an off-by-one second changes the result.
TEST_F(ComandaHistoryTest, FiltersIncludeBothBoundsAndCombine) {
  addArea("bar");
  place({.id = "before", .createdAt = kT0 - 1});
  place({.id = "at-start", .status = S::listo, .createdAt = kT0});
  place({.id = "inside", .createdAt = kT0 + 30, .area = "bar"});
  place({.id = "at-end", .status = S::cancelado, .createdAt = kT0 + 60});
  place({.id = "after", .createdAt = kT0 + 61});
  const DateTime start = DateTime::fromSeconds(kT0);
  const DateTime end = DateTime::fromSeconds(kT0 + 60);

  struct Case {
    const char* name;
    ComandaHistoryFilter filter;
    Ids expected;
  };
  // Given filters must hold together. Bounds with area "kitchen" leave "at-end" and "at-start",
  // since "inside" is in the bar; bounds with pending leave "inside". A start later than the end
  // gives an empty list, not an error or a swap.
  const std::vector<Case> cases{
      {"start", {.startDate = start}, {"after", "at-end", "inside", "at-start"}},
      {"end", {.endDate = end}, {"at-end", "inside", "at-start", "before"}},
      {"both bounds", {.endDate = end, .startDate = start}, {"at-end", "inside", "at-start"}},
      {"area", {.areaId = std::string("bar")}, {"inside"}},
      {"status", {.status = S::cancelado}, {"at-end"}},
      {"bounds and area",
       {.areaId = std::string("kitchen"), .endDate = end, .startDate = start},
       {"at-end", "at-start"}},
      {"bounds and status", {.endDate = end, .startDate = start, .status = S::pendiente}, {"inside"}},
      {"empty range", {.endDate = start, .startDate = end}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOfEntries(runUntilComplete(comandas().getComandasHistory(c.filter))), c.expected);
  }
}

// Each watch, and a raw write announcing each table its query reads: every one
// re-runs it; a write to a table it does not read does not.
TEST_F(ComandaHistoryTest, EachWatchReRunsAfterAWriteToEveryTableItReadsAndNoOther) {
  // An order with a line, in a pre-sale with a cart, links rows across the tables that the history
  // reads.
  place({.id = "a", .preSale = "with-cart"});
  addItem("a", "coffee");
  // Each pair holds the table to announce and the SQL that writes it. None of the writes touches
  // an area, pre-sale or status reference of the order, so the watches keep selecting the same
  // one.
  const std::vector<std::pair<std::string, std::string>> writes{
      {"comandas", "UPDATE comandas SET cancellation_reason = 'x'"},
      {"comanda_items", "UPDATE comanda_items SET notes = 'x'"},
      {"products", "UPDATE products SET name = name || '.'"},
      {"areas", "UPDATE areas SET name = name || '.'"},
      {"pre_sales", "UPDATE pre_sales SET updated_at = 1"},
      {"cart_instances", "UPDATE cart_instances SET name = name || '.'"},
      {"users", "UPDATE users SET avatar_path = 'x'"},
      {"working_turns", "UPDATE working_turns SET initial_cash = initial_cash + 1"},
  };
  using Listen = std::function<Subscription(std::function<void()>)>;
  // The stream is captured by value, which lets the wrapper outlive the expression that made it;
  // nothing is listened to until the returned function is called.
  const auto counting = [](auto stream) {
    return [stream](std::function<void()> onEvent) { return stream.listen([onEvent](const auto&) { onEvent(); }); };
  };
  struct Watch {
    const char* name;
    Listen listen;
    std::vector<std::string> reads;
  };
  const std::vector<Watch> watches{
      {"by area", counting(comandas().watchComandasByArea("kitchen")), {"comandas"}},
      {"active by areas", counting(comandas().watchActiveComandasByAreas({"kitchen"})), {"comandas"}},
      {"with lines by pre-sale",
       counting(comandas().watchComandasWithItemsByPreSale("with-cart")),
       {"comandas", "comanda_items", "products"}},
      {"with lines by areas",
       counting(comandas().watchComandasWithItemsByAreas({"kitchen"}, std::nullopt, std::nullopt)),
       {"comandas", "comanda_items", "products"}},
      {"history",
       counting(comandas().watchComandasHistory()),
       {"comandas", "comanda_items", "products", "areas", "pre_sales", "cart_instances", "users", "working_turns"}},
  };
  for (const Watch& watch : watches) {
    SCOPED_TRACE(watch.name);
    // Shared with the callback, so the counter lives as long as the callback may still be held.
    auto emissions = std::make_shared<std::size_t>(0);
    Subscription subscription = watch.listen([emissions] { ++*emissions; });
    // The initial result must be in before the writes start, or it would be counted as a re-run of
    // the first one.
    runUntil([&] { return *emissions == 1; }, testing::kDefaultTimeout, "no first result");
    for (const auto& [table, sql] : writes) {
      SCOPED_TRACE(table);
      const std::size_t before = *emissions;
      runUntilComplete(db->customUpdate(sql, {}, {table}));
      const bool reads = std::find(watch.reads.begin(), watch.reads.end(), table) != watch.reads.end();
      if (reads) {
        // Several writes store a value that an earlier watch's round already set, such as notes
        // 'x', and one more emission is still required: a re-run follows the write, not a change
        // in the result.
        runUntil([&] { return *emissions == before + 1; }, testing::kDefaultTimeout, "no re-run after " + table);
      } else {
        // Absence can be judged only once pending work has run; checking at once would miss an
        // emission still on its way.
        settleDatabase(*db);
        EXPECT_EQ(*emissions, before) << "re-ran after " << table;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
