// SPDX-License-Identifier: MIT
// ComandasDao: the reads of the order board, the sales screen, the working
// turn and the history.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"
#include "data/daos/steps/sql_conditions.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/tables/areas.h"
#include "data/tables/cart_instances.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"

namespace tarvex {
namespace {

using comanda_statements::boardOrder;
using comanda_statements::toComandas;

// An SQL text with its values, built once and run again by a watch.
struct ListQuery {
  // The text holds one "?" for each value in `args`, paired by position, so a condition and its
  // values have to be added together and in the same order.
  std::string sql{};
  std::vector<sqlite::SqlValue> args{};
  // Set in place of `sql`, which then stays empty, so a reader has to test this flag before it
  // runs the statement.
  bool matchesNothing = false;  ///< an empty list of areas: no statement at all
};

// Statuses are compared by their enum name as text, so the name bound here has to be spelled as
// the status column stores it.
sqlite::SqlValue statusValue(ComandaStatus status) { return std::string(enumName(status)); }

// "<column> IN (?, ?, ...)" over the ids; the caller handles an empty list.
void addInList(SqlConditions& conditions, const std::string& column, const std::vector<std::string>& ids) {
  std::string list;
  std::vector<sqlite::SqlValue> values;
  values.reserve(ids.size());
  for (const std::string& id : ids) {
    // The list is empty only for the first id, so no comma leads: two ids build "?" and then "?,
    // ?".
    list += list.empty() ? "?" : ", ?";
    // Values go in alongside the placeholders, which keeps their counts equal. A repeated id is
    // bound twice, but IN still returns a matching row once.
    values.emplace_back(id);
  }
  conditions.add(column + " IN (" + list + ")", std::move(values));
}

// Runs a query that reads only the comandas table. The flag is tested first because such a query
// has no SQL text to run; the result is then an empty list and the database is not touched.
std::vector<Comanda> selectComandas(DatabaseSession& session, const ListQuery& query) {
  if (query.matchesNothing) return {};
  return toComandas(session.select(query.sql, query.args));
}

// Shared by the plain order lists, so they all come in board order. getAllComandas hands it an
// empty set of conditions to list the whole table.
ListQuery comandasWhere(const SqlConditions& conditions) {
  return {conditions.statement("SELECT * FROM comandas", " ORDER BY " + boardOrder()), conditions.args};
}

// Filters by area alone, so finished and blocked orders are listed too; activeComandasOfAreas is
// the narrower list.
ListQuery comandasOfArea(std::string areaId) {
  SqlConditions conditions;
  conditions.add("area_id = ?", {std::move(areaId)});
  return comandasWhere(conditions);
}

ListQuery activeComandasOfAreas(const std::vector<std::string>& areaIds) {
  // Without areas addInList would build "area_id IN ()" with nothing to bind. The flag makes the
  // answer an empty list, not the orders of every area.
  if (areaIds.empty()) return {.matchesNothing = true};
  SqlConditions conditions;
  addInList(conditions, "area_id", areaIds);
  // These three statuses are what counts as active here. Orders that are "bloqueado", "entregado"
  // or "cancelado" stay off the list.
  conditions.add("status IN (?, ?, ?)", {statusValue(ComandaStatus::pendiente),
                                         statusValue(ComandaStatus::enPreparacion), statusValue(ComandaStatus::listo)});
  return comandasWhere(conditions);
}

// A left join that finds no partner fills that table's columns with NULL, so a NULL id means the
// joined row does not exist. The column is named with its alias, as in "ci.id".
bool isPresent(const sqlite::QueryRow& row, std::string_view idColumn) { return !sqlite::isNull(row.at(idColumn)); }

// Walks joined rows of orders and their lines in result order: the first row
// of an order makes its entry, and every row with both a line and its product
// adds the pair to that entry. Entries come in first-seen order.
template <class Entry>
std::vector<Entry> groupByComanda(const std::vector<sqlite::QueryRow>& rows,
                                  const std::function<Entry(const sqlite::QueryRow&)>& makeEntry) {
  std::vector<Entry> entries;
  // Keeps positions, not pointers, because `entries` may move its elements when it grows.
  std::map<std::string, std::size_t, std::less<>> indexById;
  for (const auto& row : rows) {
    // The current size is the position a new entry will take, so the push_back must follow
    // directly. For rows of orders A, A, B the map gives A position 0, finds 0 again for the
    // second row, and gives B position 1.
    auto [at, added] = indexById.try_emplace(std::get<std::string>(row.at("c.id")), entries.size());
    if (added) entries.push_back(makeEntry(row));
    // An order without lines arrives as one row with NULL line columns and keeps its entry with
    // empty items. A line whose product is not found is left out, but its order stays.
    if (isPresent(row, "ci.id") && isPresent(row, "p.id")) {
      entries[at->second].items.emplace_back(ComandaItem::fromRow(row, "ci"), Product::fromRow(row, "p"));
    }
  }
  return entries;
}

// Orders left-joined to their lines and the lines' products.
const std::string& comandasWithItemsSelect() {
  // The tables share column names such as id, so each column carries its alias. groupByComanda and
  // the fromRow calls look columns up by those prefixed names, so the aliases here and there must
  // agree. The text is built on first use and kept.
  static const std::string sql = "SELECT " + prefixedColumns(comandasTableInfo(), "c") + ", " +
                                 prefixedColumns(comandaItemsTableInfo(), "ci") + ", " +
                                 prefixedColumns(productsTableInfo(), "p") +
                                 " FROM comandas c"
                                 " LEFT OUTER JOIN comanda_items ci ON ci.comanda_id = c.id"
                                 " LEFT OUTER JOIN products p ON p.id = ci.product_id";
  return sql;
}

ListQuery withItemsWhere(const SqlConditions& conditions) {
  // The board order comes first and the line's rowid last, so the rows of one order list its lines
  // in a steady order. The "c" alias is needed because the joined tables share column names.
  return {conditions.statement(comandasWithItemsSelect(), " ORDER BY " + boardOrder("c") + ", ci.rowid"),
          conditions.args};
}

// There is no status condition, so cancelled and delivered orders of the pre-sale are included.
ListQuery comandasWithItemsByPreSaleQuery(std::string preSaleId) {
  SqlConditions conditions;
  conditions.add("c.pre_sale_id = ?", {std::move(preSaleId)});
  return withItemsWhere(conditions);
}

ListQuery comandasWithItemsQuery(const std::vector<std::string>& areaIds, std::optional<ComandaStatus> status,
                                 std::optional<std::string> workingTurnId) {
  // An empty list of areas means no orders, whatever the other filters say; it does not mean all
  // areas.
  if (areaIds.empty()) return {.matchesNothing = true};
  SqlConditions conditions;
  addInList(conditions, "c.area_id", areaIds);
  // The turn and the status narrow the list only when given. With two areas, a turn and a status
  // the values are bound as area, area, turn, status. The conditions test only columns of the
  // order itself, so orders without lines survive the left joins.
  if (workingTurnId) conditions.add("c.working_turn_id = ?", {std::move(*workingTurnId)});
  if (status) conditions.add("c.status = ?", {statusValue(*status)});
  return withItemsWhere(conditions);
}

// Each entry starts with the order and no items; groupByComanda then adds the lines, beginning
// with the one on that same first row.
std::vector<ComandaWithItems> readComandasWithItems(DatabaseSession& session, const ListQuery& query) {
  if (query.matchesNothing) return {};
  return groupByComanda<ComandaWithItems>(session.select(query.sql, query.args), [](const sqlite::QueryRow& row) {
    return ComandaWithItems{Comanda::fromRow(row, "c"), {}};
  });
}

// Every order with the rows around it: its area, its pre-sale's cart and that
// cart's owner, its working turn, its lines and their products.
const std::string& historySelect() {
  // The pre_sales table is joined only as the step from the order to its cart, so none of its
  // columns are selected. Left joins throughout keep an order in the history when its area, cart,
  // user or turn is not found.
  static const std::string sql =
      "SELECT " + prefixedColumns(comandasTableInfo(), "c") + ", " + prefixedColumns(areasTableInfo(), "a") + ", " +
      prefixedColumns(cartInstancesTableInfo(), "inst") + ", " + prefixedColumns(usersTableInfo(), "u") + ", " +
      prefixedColumns(workingTurnsTableInfo(), "wt") + ", " + prefixedColumns(comandaItemsTableInfo(), "ci") + ", " +
      prefixedColumns(productsTableInfo(), "p") +
      " FROM comandas c"
      " LEFT OUTER JOIN areas a ON a.id = c.area_id"
      " LEFT OUTER JOIN pre_sales ps ON ps.id = c.pre_sale_id"
      " LEFT OUTER JOIN cart_instances inst ON inst.id = ps.cart_instance_id"
      " LEFT OUTER JOIN users u ON u.id = inst.user_id"
      " LEFT OUTER JOIN working_turns wt ON wt.id = c.working_turn_id"
      " LEFT OUTER JOIN comanda_items ci ON ci.comanda_id = c.id"
      " LEFT OUTER JOIN products p ON p.id = ci.product_id";
  return sql;
}

ListQuery comandasHistoryQuery(const ComandaHistoryFilter& filter) {
  // The "c." prefix ties the date range to the order's own created_at in a statement that joins
  // several tables. Area and status are added after it and only when set, so an empty filter value
  // widens the history.
  SqlConditions conditions = createdAtRange(filter.startDate, filter.endDate, "c.");
  if (filter.areaId) conditions.add("c.area_id = ?", {*filter.areaId});
  if (filter.status) conditions.add("c.status = ?", {statusValue(*filter.status)});
  // History runs by creation time and ignores priority, unlike the board lists. The order's rowid
  // settles equal times, later inserted first, and keeps the lines of two such orders from mixing.
  return {conditions.statement(historySelect(), " ORDER BY c.created_at DESC, c.rowid DESC, ci.rowid"),
          conditions.args};
}

template <class Row>
std::optional<Row> joinedRow(const sqlite::QueryRow& row, std::string_view alias) {
  // For alias "wt" this tests "wt.id". The check comes before fromRow so that a row of NULLs
  // becomes an empty optional and is never read as a record.
  if (!isPresent(row, std::string(alias) + ".id")) return std::nullopt;
  return Row::fromRow(row, alias);
}

// Area, cart, user and turn are taken from an order's first row, since its further rows differ
// only in line and product. There is no matchesNothing test because comandasHistoryQuery never
// sets the flag.
std::vector<ComandaHistoryEntry> readHistory(DatabaseSession& session, const ListQuery& query) {
  return groupByComanda<ComandaHistoryEntry>(session.select(query.sql, query.args), [](const sqlite::QueryRow& row) {
    return ComandaHistoryEntry{.comanda = Comanda::fromRow(row, "c"),
                               .area = joinedRow<Area>(row, "a"),
                               .items = {},
                               .cartInstance = joinedRow<CartInstance>(row, "inst"),
                               .user = joinedRow<User>(row, "u"),
                               .workingTurn = joinedRow<WorkingTurn>(row, "wt")};
  });
}

// The tables a watch of orders with lines depends on. The set must name every table joined in
// comandasWithItemsSelect; a product left out, for example, would let a renamed product go
// unnoticed on screen.
const TableSet& withItemsTables() {
  static const TableSet tables{"comandas", "comanda_items", "products"};
  return tables;
}

// Must follow the joins of historySelect. It names pre_sales although no column of it is read,
// because a change there can link an order to another cart and user.
const TableSet& historyTables() {
  static const TableSet tables{"comandas", "areas",         "pre_sales",     "cart_instances",
                               "users",    "working_turns", "comanda_items", "products"};
  return tables;
}

}  // namespace

// ---- Lists in board order -------------------------------------------------

Task<std::vector<Comanda>> ComandasDao::getAllComandas() {
  // The query is built before the job starts and captured by value, so the job owns the text and
  // values it uses on the database worker.
  auto read =
      db().run({}, [query = comandasWhere({})](DatabaseSession& session) { return selectComandas(session, query); });
  co_return co_await std::move(read);
}

std::vector<Comanda> ComandasDao::getComandasByAreaOn(DatabaseSession& session, const std::string& areaId) {
  return selectComandas(session, comandasOfArea(areaId));
}

Task<std::vector<Comanda>> ComandasDao::getComandasByArea(std::string areaId) {
  return runForKey(std::move(areaId), getComandasByAreaOn);
}

// The area id moves into the lambda because the read is repeated after this call has returned.
// Only "comandas" is named, as the read touches no other table.
Stream<std::vector<Comanda>> ComandasDao::watchComandasByArea(std::string areaId) {
  return watchQuery<std::vector<Comanda>>(db(), {"comandas"}, [areaId = std::move(areaId)](DatabaseSession& session) {
    return getComandasByAreaOn(session, areaId);
  });
}

std::vector<Comanda> ComandasDao::getActiveComandasByAreasOn(DatabaseSession& session,
                                                             const std::vector<std::string>& areaIds) {
  return selectComandas(session, activeComandasOfAreas(areaIds));
}

// With no areas each run gives an empty list without a statement, as activeComandasOfAreas sets
// the flag.
Stream<std::vector<Comanda>> ComandasDao::watchActiveComandasByAreas(std::vector<std::string> areaIds) {
  return watchQuery<std::vector<Comanda>>(db(), {"comandas"}, [areaIds = std::move(areaIds)](DatabaseSession& session) {
    return getActiveComandasByAreasOn(session, areaIds);
  });
}

std::vector<Comanda> ComandasDao::getComandasByPreSaleIdOn(DatabaseSession& session, const std::string& preSaleId) {
  SqlConditions conditions;
  conditions.add("pre_sale_id = ?", {preSaleId});
  return selectComandas(session, comandasWhere(conditions));
}

Task<std::vector<Comanda>> ComandasDao::getComandasByPreSaleId(std::string preSaleId) {
  return runForKey(std::move(preSaleId), getComandasByPreSaleIdOn);
}

std::vector<Comanda> ComandasDao::getComandasByPreSaleAndCartItemOn(DatabaseSession& session,
                                                                    const std::string& preSaleId,
                                                                    const std::string& cartItemId,
                                                                    const std::string& productId, bool includeLegacy) {
  SqlConditions conditions;
  conditions.add("pre_sale_id = ?", {preSaleId});
  // The subquery keeps an order single even when several of its items match, which a plain join
  // would repeat. Both texts take the product first and the cart line second, so one value list
  // serves them. With includeLegacy, an item of the product whose cart_item_id is NULL matches as
  // well.
  conditions.add(includeLegacy
                     ? "id IN (SELECT comanda_id FROM comanda_items WHERE product_id = ? "
                       "AND (cart_item_id = ? OR cart_item_id IS NULL))"
                     : "id IN (SELECT comanda_id FROM comanda_items WHERE product_id = ? AND cart_item_id = ?)",
                 {productId, cartItemId});
  return selectComandas(session, comandasWhere(conditions));
}

Task<std::vector<Comanda>> ComandasDao::getComandasByPreSaleAndCartItem(std::string preSaleId, std::string cartItemId,
                                                                        std::string productId, bool includeLegacy) {
  auto read = db().run({}, [preSaleId = std::move(preSaleId), cartItemId = std::move(cartItemId),
                            productId = std::move(productId), includeLegacy](DatabaseSession& session) {
    return getComandasByPreSaleAndCartItemOn(session, preSaleId, cartItemId, productId, includeLegacy);
  });
  co_return co_await std::move(read);
}

// ---- Lines of one order ---------------------------------------------------

Task<std::vector<ComandaItem>> ComandasDao::getComandaItems(std::string comandaId) {
  return runForKey(std::move(comandaId), getComandaItemsOn);
}

// Reads the lines without their products, so a line is returned even if its product cannot be
// found.
std::vector<ComandaItem> ComandasDao::getComandaItemsOn(DatabaseSession& session, const std::string& comandaId) {
  const sqlite::SqlValue args[] = {comandaId};
  std::vector<ComandaItem> items;
  for (const auto& row : session.select("SELECT * FROM comanda_items WHERE comanda_id = ? ORDER BY rowid", args)) {
    items.push_back(ComandaItem::fromRow(row));
  }
  return items;
}

std::vector<ComandaItemWithProduct> ComandasDao::getComandaItemsWithProductOn(DatabaseSession& session,
                                                                              const std::string& comandaId) {
  // The inner join drops a line whose product is missing, so this list can be shorter than the one
  // from getComandaItemsOn.
  static const std::string sql = "SELECT " + prefixedColumns(comandaItemsTableInfo(), "ci") + ", " +
                                 prefixedColumns(productsTableInfo(), "p") +
                                 " FROM comanda_items ci INNER JOIN products p ON p.id = ci.product_id"
                                 " WHERE ci.comanda_id = ? ORDER BY ci.rowid";
  const sqlite::SqlValue args[] = {comandaId};
  std::vector<ComandaItemWithProduct> items;
  for (const auto& row : session.select(sql, args)) {
    items.emplace_back(ComandaItem::fromRow(row, "ci"), Product::fromRow(row, "p"));
  }
  return items;
}

Task<std::vector<ComandaItemWithProduct>> ComandasDao::getComandaItemsWithProduct(std::string comandaId) {
  return runForKey(std::move(comandaId), getComandaItemsWithProductOn);
}

// ---- Orders with their lines ----------------------------------------------

std::vector<ComandaWithItems> ComandasDao::getComandasWithItemsByPreSaleOn(DatabaseSession& session,
                                                                           const std::string& preSaleId) {
  return readComandasWithItems(session, comandasWithItemsByPreSaleQuery(preSaleId));
}

Task<std::vector<ComandaWithItems>> ComandasDao::getComandasWithItemsByPreSale(std::string preSaleId) {
  return runForKey(std::move(preSaleId), getComandasWithItemsByPreSaleOn);
}

Stream<std::vector<ComandaWithItems>> ComandasDao::watchComandasWithItemsByPreSale(std::string preSaleId) {
  return watchQuery<std::vector<ComandaWithItems>>(
      db(), withItemsTables(),
      [preSaleId = std::move(preSaleId)](DatabaseSession& session) {
        return getComandasWithItemsByPreSaleOn(session, preSaleId);
      });
}

// An empty status or turn means no filter on it. The one-off read and the watch both go through
// here, so they agree on filters and order.
std::vector<ComandaWithItems> ComandasDao::getComandasWithItemsByAreasOn(
    DatabaseSession& session, const std::vector<std::string>& areaIds, std::optional<ComandaStatus> status,
    const std::optional<std::string>& workingTurnId) {
  return readComandasWithItems(session, comandasWithItemsQuery(areaIds, status, workingTurnId));
}

Task<std::vector<ComandaWithItems>> ComandasDao::getComandasWithItemsByAreas(std::vector<std::string> areaIds,
                                                                             std::optional<ComandaStatus> status,
                                                                             std::optional<std::string> workingTurnId) {
  auto read = db().run({}, [areaIds = std::move(areaIds), status, workingTurnId = std::move(workingTurnId)](
                               DatabaseSession& session) {
    return getComandasWithItemsByAreasOn(session, areaIds, status, workingTurnId);
  });
  co_return co_await std::move(read);
}

Stream<std::vector<ComandaWithItems>> ComandasDao::watchComandasWithItemsByAreas(
    std::vector<std::string> areaIds, std::optional<ComandaStatus> status, std::optional<std::string> workingTurnId) {
  return watchQuery<std::vector<ComandaWithItems>>(
      db(), withItemsTables(),
      [areaIds = std::move(areaIds), status, workingTurnId = std::move(workingTurnId)](DatabaseSession& session) {
        return getComandasWithItemsByAreasOn(session, areaIds, status, workingTurnId);
      });
}

// ---- Working turn ---------------------------------------------------------

int ComandasDao::getPendingComandasCountByWorkingTurnOn(DatabaseSession& session, const std::string& workingTurnId) {
  // Pending here means not yet delivered or cancelled, so "bloqueado" orders count as well,
  // although the active lists leave them out.
  const sqlite::SqlValue args[] = {workingTurnId, statusValue(ComandaStatus::entregado),
                                   statusValue(ComandaStatus::cancelado)};
  const auto rows =
      session.select("SELECT COUNT(id) FROM comandas WHERE working_turn_id = ? AND status NOT IN (?, ?)", args);
  // COUNT without GROUP BY returns exactly one row, so the first cell exists even for a turn with
  // no orders, and the result is then 0.
  return static_cast<int>(std::get<std::int64_t>(rows.at(0).at(0)));
}

Task<int> ComandasDao::getPendingComandasCountByWorkingTurn(std::string workingTurnId) {
  return runForKey(std::move(workingTurnId), getPendingComandasCountByWorkingTurnOn);
}

// ---- History --------------------------------------------------------------

std::vector<ComandaHistoryEntry> ComandasDao::getComandasHistoryOn(DatabaseSession& session,
                                                                   const ComandaHistoryFilter& filter) {
  return readHistory(session, comandasHistoryQuery(filter));
}

Task<std::vector<ComandaHistoryEntry>> ComandasDao::getComandasHistory(ComandaHistoryFilter filter) {
  auto read = db().run({}, [filter = std::move(filter)](DatabaseSession& session) {
    return getComandasHistoryOn(session, filter);
  });
  co_return co_await std::move(read);
}

// The filter is fixed when the watch starts: its dates do not move with the clock, and another
// range needs a new watch.
Stream<std::vector<ComandaHistoryEntry>> ComandasDao::watchComandasHistory(ComandaHistoryFilter filter) {
  return watchQuery<std::vector<ComandaHistoryEntry>>(
      db(), historyTables(),
      [filter = std::move(filter)](DatabaseSession& session) { return getComandasHistoryOn(session, filter); });
}

}  // namespace tarvex
