// SPDX-License-Identifier: MIT
#include "data/daos/turn_details_dao.h"

#include <nlohmann/json.hpp>
#include <set>

#include "data/daos/steps/cell_values.h"
#include "data/database/query_watcher.h"
#include "data/enums/enum_support.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/enums/merma_reason.h"
#include "data/enums/movement_type.h"
#include "data/models/built_in_payment_methods.h"
#include "data/session/database_session.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"

namespace tarvex {
namespace {

// Every statement below is fixed text; the shift id (and the moment or the
// ids of the estimate) reach SQLite only as bound values.

constexpr std::string_view kTurnSnapshotText =
    "SELECT snapshot_data FROM working_turn_inventory_snapshots WHERE working_turn_id = ? AND snapshot_type = ?";
// Needed only when a sheet has to be estimated; with both snapshots stored it is not run.
constexpr std::string_view kTurnEndTime = "SELECT end_time FROM working_turns WHERE id = ?";
// The ids travel as one JSON array that json_each unfolds into rows, so the text and its single
// "?" stay the same for any number of ids. Inactive products match too.
constexpr std::string_view kTurnProductIdsAmong =
    "SELECT id FROM products WHERE id IN (SELECT value FROM json_each(?))";

// The current stock of every active product and every ingredient, less the
// net of the chosen movements (outgoing ones negative).
#define TURN_ESTIMATE_HEAD                                                                                      \
  "SELECT e.id, e.name, e.code, e.stock, e.unit, COALESCE(mv.net, 0) AS net FROM (SELECT id, name, code, "     \
  "stock, 'piece' AS unit FROM products WHERE active = 1 UNION ALL SELECT id, name, code, stock, unit FROM "   \
  "ingredients) e LEFT JOIN (SELECT entity_id, SUM(CASE WHEN movement_type = 'out' THEN -quantity ELSE "      \
  "quantity END) AS net FROM stock_movements WHERE "
// Grouping leaves one net per entity, so the LEFT JOIN yields one row for each; an entity without
// chosen movements keeps its row with a net of 0.
#define TURN_ESTIMATE_TAIL " GROUP BY entity_id) mv ON mv.entity_id = e.id"
// Estimates the opening stock by taking the turn's own movements back out of the current stock.
// With 10 in stock now, 4 in and 1 out during the turn, the net is 3 and the estimate 7.
constexpr std::string_view kTurnEstimateOfOwnMovements = TURN_ESTIMATE_HEAD "working_turn_id = ?" TURN_ESTIMATE_TAIL;
// Estimates the closing stock by taking out what moved after the given moment. With 10 in stock
// now and 2 gone out since, the net is -2 and the estimate 12. A movement in the very second of
// the moment counts as before it.
constexpr std::string_view kTurnEstimateAfter = TURN_ESTIMATE_HEAD "created_at > ?" TURN_ESTIMATE_TAIL;
#undef TURN_ESTIMATE_HEAD
#undef TURN_ESTIMATE_TAIL

// Adds up what the turn's sales used, net of returns: the first branch counts the product sold,
// the second each ingredient of its recipe. With 3 sold, 1 returned and 0.2 of an ingredient per
// piece, the product gets 2 and the ingredient 0.4. UNION ALL matters, since UNION would merge
// equal lines and lose quantity. The filter is pasted into both branches, so its placeholders have
// to be bound twice.
#define TURN_CONSUMPTION(SALES_FILTER)                                                                           \
  "SELECT entity_id, SUM(qty) AS q FROM (SELECT si.product_id AS entity_id, CAST(si.quantity - "               \
  "si.returned_quantity AS REAL) AS qty FROM sale_items si INNER JOIN sales s ON s.id = si.sale_id WHERE "     \
  "s.working_turn_id = ?" SALES_FILTER                                                                         \
  " UNION ALL SELECT pi.ingredient_id AS entity_id, pi.quantity * (si.quantity - si.returned_quantity) AS qty " \
  "FROM sale_items si INNER JOIN sales s ON s.id = si.sale_id INNER JOIN product_ingredients pi ON "           \
  "pi.product_id = si.product_id WHERE s.working_turn_id = ?" SALES_FILTER                                     \
  ") WHERE entity_id IS NOT NULL GROUP BY entity_id"
// Without a filter the text has two "?", both for the turn id.
constexpr std::string_view kTurnSalesConsumption = TURN_CONSUMPTION("");
// A sale stores its payment method's id; the house account is the method
// with its label, bound after each turn id.
constexpr std::string_view kTurnHouseAccountConsumption =
    TURN_CONSUMPTION(" AND s.payment_method IN (SELECT id FROM payment_methods WHERE label = ?)");
#undef TURN_CONSUMPTION

// What came in during the turn: movements of the bound type plus purchased items, summed per
// entity. An entry of 5 and a purchase of 3 give 8. A purchase line names a product or an
// ingredient, and COALESCE takes the product's id first.
constexpr std::string_view kTurnEntries =
    "SELECT entity_id, SUM(qty) AS q FROM (SELECT entity_id, quantity AS qty FROM stock_movements WHERE "
    "working_turn_id = ? AND movement_type = ? UNION ALL SELECT COALESCE(pi.product_id, pi.ingredient_id) AS "
    "entity_id, pi.quantity AS qty FROM purchase_items pi INNER JOIN purchases p ON p.id = pi.purchase_id WHERE "
    "p.working_turn_id = ?) WHERE entity_id IS NOT NULL GROUP BY entity_id";
// The reason comes back as stored; turnWasteReasonText makes it readable afterwards.
constexpr std::string_view kTurnWaste =
    "SELECT entity_id, reason, quantity, description, created_at AS ts FROM mermas WHERE working_turn_id = ? "
    "ORDER BY created_at DESC";
// The two literals are parsed by enumFromName, so they have to stay the stored names of
// StockEntityType.
constexpr std::string_view kTurnEntityTypes =
    "SELECT id, 'product' AS entity_type FROM products UNION ALL SELECT id, 'ingredient' AS entity_type FROM "
    "ingredients";

// The quantity is gross, with the returned part in a column of its own. The LEFT JOIN keeps lines
// whose product is not found; their null id, name and code put them together in one group.
constexpr std::string_view kTurnProductSales =
    "SELECT p.id AS id, p.name AS name, p.code AS code, SUM(si.quantity) AS qty, SUM(si.returned_quantity) AS "
    "returned, SUM(si.total) AS total FROM sale_items si INNER JOIN sales s ON s.id = si.sale_id LEFT JOIN products "
    "p ON p.id = si.product_id WHERE s.working_turn_id = ? GROUP BY p.id, p.name, p.code";

// The join repeats a sale for each of its lines, hence the DISTINCT: two sales with 2 and 1 lines
// make 3 rows but 2 tickets. A sale without lines still counts as a ticket, with 0 items.
constexpr std::string_view kTurnSalesByMethod =
    "SELECT s.payment_method AS method, COUNT(DISTINCT s.id) AS tickets, COALESCE(SUM(si.quantity), 0) AS items "
    "FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id WHERE s.working_turn_id = ? AND s.payment_method IS "
    "NOT NULL GROUP BY s.payment_method";
// Each join also tests the entity type, so an id is looked up only in its own table. A movement
// whose entity is not found stays in the list with a null name. The rowid orders movements that
// share a second.
constexpr std::string_view kTurnStockMovements =
    "SELECT m.created_at AS ts, m.entity_id AS entity_id, m.entity_type AS entity_type, m.movement_type AS "
    "movement_type, m.quantity AS quantity, m.reason AS reason, COALESCE(p.name, i.name) AS entity_name FROM "
    "stock_movements m LEFT JOIN products p ON m.entity_type = 'product' AND p.id = m.entity_id LEFT JOIN "
    "ingredients i ON m.entity_type = 'ingredient' AND i.id = m.entity_id WHERE m.working_turn_id = ? ORDER BY "
    "m.created_at DESC, m.rowid DESC";
// One row per return line (or one for a return without lines), the
// returns newest first and each return's rows together.
constexpr std::string_view kTurnReturns =
    "SELECT r.id AS id, r.created_at AS ts, r.notes AS notes, r.reason AS reason, r.total AS total, ri.id AS "
    "line_id, ri.quantity AS quantity, p.name AS product_name FROM sale_returns r INNER JOIN sales s ON s.id = "
    "r.sale_id LEFT JOIN sale_return_items ri ON ri.return_id = r.id LEFT JOIN sale_items si ON si.id = "
    "ri.sale_item_id LEFT JOIN products p ON p.id = si.product_id WHERE s.working_turn_id = ? ORDER BY "
    "r.created_at DESC, r.rowid DESC, ri.rowid";

// Gives the stored text, or nothing both when there is no row and when its data is null; the
// caller treats the two alike.
std::optional<std::string> turnStoredSnapshot(DatabaseSession& session, const std::string& turnId,
                                          InventorySnapshotType type) {
  const sqlite::SqlValue args[] = {turnId, std::string(enumName(type))};
  const auto rows = session.select(kTurnSnapshotText, args);
  // Two snapshots of one type leave no way to tell which one holds, so the read fails rather than
  // picking one.
  if (rows.size() > 1) throw TurnSnapshotError("More than one " + std::string(enumName(type)) + " snapshot");
  if (rows.empty()) return std::nullopt;
  const sqlite::SqlValue& data = rows.front().at(0);
  return sqlite::isNull(data) ? std::nullopt : std::optional<std::string>(textOrEmpty(data));
}

// Older snapshots carry no unit for products: they count in pieces.
std::vector<TurnSnapshotItem> turnWithProductUnits(DatabaseSession& session, std::vector<TurnSnapshotItem> items) {
  auto ids = nlohmann::json::array();
  // Collects only items that lack a unit and have an id to look up.
  for (const TurnSnapshotItem& item : items)
    if (!item.unit && !item.id.empty()) ids.push_back(item.id);
  // With no unit to fill in, the query is skipped.
  if (ids.empty()) return items;
  const sqlite::SqlValue args[] = {ids.dump()};
  std::set<std::string> products;
  for (const auto& row : session.select(kTurnProductIdsAmong, args)) products.insert(textOrEmpty(row.at(0)));
  // An item that is not found among the products, such as an ingredient, keeps its missing unit.
  for (TurnSnapshotItem& item : items)
    if (!item.unit && products.contains(item.id)) item.unit = "piece";
  return items;
}

// Runs either estimate statement; each has exactly one "?", which takes the turn id for the one
// and the end moment for the other.
std::vector<TurnSnapshotItem> turnEstimatedSheet(DatabaseSession& session, std::string_view sql, sqlite::SqlValue bound) {
  const sqlite::SqlValue args[] = {std::move(bound)};
  std::vector<TurnSnapshotItem> items;
  for (const auto& row : session.select(sql, args)) {
    TurnSnapshotItem item;
    item.id = textOrEmpty(row.at("id"));
    // A cell that holds no text, such as a null code, leaves the field at its default.
    if (const auto* name = std::get_if<std::string>(&row.at("name"))) item.name = *name;
    if (const auto* code = std::get_if<std::string>(&row.at("code"))) item.code = *code;
    if (const auto* unit = std::get_if<std::string>(&row.at("unit"))) item.unit = *unit;
    // The net is signed, so subtracting it undoes the movements: 10 - 3 gives 7, and 10 - (-2)
    // gives 12.
    item.stock = realOrZero(row.at("stock")) - realOrZero(row.at("net"));
    items.push_back(std::move(item));
  }
  return items;
}

// Reads by position: the id has to be the first column and the sum the second, as in the
// consumption and entries statements. Those group by id, so an assignment is enough and no
// quantity is overwritten.
TurnQuantities turnQuantitiesOf(const std::vector<sqlite::QueryRow>& rows) {
  TurnQuantities quantities;
  for (const auto& row : rows) {
    const auto* id = std::get_if<std::string>(&row.at(0));
    if (id == nullptr) continue;
    quantities[*id] = realOrZero(row.at(1));
  }
  return quantities;
}

// Falls back in steps: "-" for an empty reason, the label for a known name, and the stored text
// itself for anything else.
std::string turnWasteReasonText(const std::string& stored) {
  if (stored.empty()) return "-";
  if (const auto reason = enumByName<MermaReason>(stored)) return label(*reason);
  return stored;
}

}  // namespace

// Reads the opening and closing sheets, preferring the stored snapshots. Only a side without one
// is estimated, but the approximate flag then covers the pair, even if the other side is stored.
TurnSheets readTurnSheetsOn(DatabaseSession& session, const std::string& turnId) {
  auto opening = decodeTurnSnapshot(turnStoredSnapshot(session, turnId, InventorySnapshotType::initial));
  auto closing = decodeTurnSnapshot(turnStoredSnapshot(session, turnId, InventorySnapshotType::final_));
  // A snapshot that decodes to no items counts as missing here and is replaced by an estimate.
  if (!opening.empty() && !closing.empty())
    return {turnWithProductUnits(session, std::move(opening)), turnWithProductUnits(session, std::move(closing)), false};

  const sqlite::SqlValue idArg[] = {turnId};
  const auto turn = session.select(kTurnEndTime, idArg);
  // A turn that is unknown or has no end time is taken to end now. Normally no movement is later
  // than that, so its closing estimate is the current stock.
  const sqlite::SqlValue end = turn.empty() || sqlite::isNull(turn.front().at(0))
                                   ? sqlite::SqlValue(DateTime::now().secondsSinceEpoch())
                                   : turn.front().at(0);
  TurnSheets sheets{.isApproximate = true};
  sheets.initial = opening.empty() ? turnEstimatedSheet(session, kTurnEstimateOfOwnMovements, turnId)
                                   : turnWithProductUnits(session, std::move(opening));
  sheets.finalSnapshot = closing.empty() ? turnEstimatedSheet(session, kTurnEstimateAfter, end)
                                         : turnWithProductUnits(session, std::move(closing));
  return sheets;
}

TurnQuantities readTurnSalesConsumptionOn(DatabaseSession& session, const std::string& turnId) {
  // Once for the products' branch and once for the ingredients'.
  const sqlite::SqlValue args[] = {turnId, turnId};
  return turnQuantitiesOf(session.select(kTurnSalesConsumption, args));
}

TurnQuantities readTurnHouseAccountConsumptionOn(DatabaseSession& session, const std::string& turnId) {
  const std::string label(kHouseAccount.label);
  // The filter follows the turn id in each branch, so the values go in pairs: turn, label, turn,
  // label.
  const sqlite::SqlValue args[] = {turnId, label, turnId, label};
  return turnQuantitiesOf(session.select(kTurnHouseAccountConsumption, args));
}

TurnQuantities readTurnEntriesOn(DatabaseSession& session, const std::string& turnId) {
  // The type belongs to the movements' branch, between its turn id and the one of the purchases'
  // branch.
  const sqlite::SqlValue args[] = {turnId, std::string(enumName(MovementType::in_)), turnId};
  return turnQuantitiesOf(session.select(kTurnEntries, args));
}

std::vector<TurnWasteEntry> readTurnWasteOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue args[] = {turnId};
  std::vector<TurnWasteEntry> entries;
  for (const auto& row : session.select(kTurnWaste, args)) {
    TurnWasteEntry entry;
    entry.createdAt = DateTime::fromSeconds(integerOrZero(row.at("ts")));
    if (const auto* desc = std::get_if<std::string>(&row.at("description"))) entry.desc = *desc;
    entry.entityId = textOrEmpty(row.at("entity_id"));
    entry.qty = realOrZero(row.at("quantity"));
    entry.reasonText = turnWasteReasonText(textOrEmpty(row.at("reason")));
    entries.push_back(std::move(entry));
  }
  return entries;
}


// Returns one row per product, in no fixed order since the statement has no ORDER BY. The row of
// the lines without a product keeps the default id, name and code.
std::vector<TurnProductSales> readTurnProductSalesOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue args[] = {turnId};
  std::vector<TurnProductSales> rows;
  for (const auto& row : session.select(kTurnProductSales, args)) {
    TurnProductSales sold;
    if (const auto* id = std::get_if<std::string>(&row.at("id"))) sold.id = *id;
    if (const auto* name = std::get_if<std::string>(&row.at("name"))) sold.name = *name;
    if (const auto* code = std::get_if<std::string>(&row.at("code"))) sold.code = *code;
    sold.qty = integerOrZero(row.at("qty"));
    sold.returned = integerOrZero(row.at("returned"));
    sold.total = realOrZero(row.at("total"));
    rows.push_back(std::move(sold));
  }
  return rows;
}

std::optional<WorkingTurnWithUser> readTurnInfoOn(DatabaseSession& session, const std::string& turnId) {
  // Built on the first call and reused. Both tables have an id column, so the prefixes keep their
  // columns apart; "wt" and "u" must be the same here, in the FROM clause and in the fromRow calls
  // below.
  static const std::string query = "SELECT " + prefixedColumns(workingTurnsTableInfo(), "wt") + ", " +
                                   prefixedColumns(usersTableInfo(), "u") +
                                   " FROM working_turns wt INNER JOIN users u ON u.id = wt.opened_by_user_id "
                                   "WHERE wt.id = ?";
  const sqlite::SqlValue args[] = {turnId};
  const auto rows = session.select(query, args);
  // Empty for an unknown turn, and also when the user who opened it is not found, because the join
  // is an INNER JOIN.
  if (rows.empty()) return std::nullopt;
  return WorkingTurnWithUser{WorkingTurn::fromRow(rows.front(), "wt"), User::fromRow(rows.front(), "u")};
}

TurnCountsByMethod readTurnSalesByMethodOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue args[] = {turnId};
  TurnCountsByMethod counts;
  // The statement groups by method, so each key is written once. The key is the stored payment
  // method id, not its label.
  for (const auto& row : session.select(kTurnSalesByMethod, args))
    counts[textOrEmpty(row.at("method"))] =
        TurnMethodCounts{.items = integerOrZero(row.at("items")), .tickets = integerOrZero(row.at("tickets"))};
  return counts;
}

std::vector<TurnStockMovementEntry> readTurnStockMovementsOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue args[] = {turnId};
  std::vector<TurnStockMovementEntry> entries;
  for (const auto& row : session.select(kTurnStockMovements, args)) {
    TurnStockMovementEntry entry;
    entry.createdAt = DateTime::fromSeconds(integerOrZero(row.at("ts")));
    entry.entityId = textOrEmpty(row.at("entity_id"));
    // The name stays unset when neither join found the entity; the id still tells which one moved.
    if (const auto* name = std::get_if<std::string>(&row.at("entity_name"))) entry.entityName = *name;
    entry.entityType = enumFromName<StockEntityType>(textOrEmpty(row.at("entity_type")));
    entry.movementType = enumFromName<MovementType>(textOrEmpty(row.at("movement_type")));
    entry.qty = realOrZero(row.at("quantity"));
    if (const auto* reason = std::get_if<std::string>(&row.at("reason"))) entry.reason = *reason;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Folds the joined rows into one entry per return, which works only because the statement keeps
// each return's rows together. Rows r1 with line a, r1 with line b and r2 without a line become
// two entries, the first with two items and the second with none.
std::vector<TurnReturnEntry> readTurnReturnsOn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue args[] = {turnId};
  std::vector<TurnReturnEntry> entries;
  std::string lastId;
  for (const auto& row : session.select(kTurnReturns, args)) {
    const std::string id = textOrEmpty(row.at("id"));
    // A new id starts a new entry. The test for an empty list makes the first row do so too,
    // whatever its id, so back() below has an entry to refer to.
    if (entries.empty() || id != lastId) {
      TurnReturnEntry entry;
      entry.createdAt = DateTime::fromSeconds(integerOrZero(row.at("ts")));
      if (const auto* notes = std::get_if<std::string>(&row.at("notes"))) entry.notes = *notes;
      entry.reason = textOrEmpty(row.at("reason"));
      entry.total = realOrZero(row.at("total"));
      entries.push_back(std::move(entry));
      lastId = id;
    }
    // A null line id is the row the LEFT JOIN makes for a return without lines: the entry stays,
    // with no item added.
    if (sqlite::isNull(row.at("line_id"))) continue;
    entries.back().items.emplace_back(textOrEmpty(row.at("product_name")), integerOrZero(row.at("quantity")));
  }
  return entries;
}

// Maps each product's and ingredient's id to its kind, for entities of the whole catalog rather
// than of one turn.
std::map<std::string, StockEntityType> readTurnEntityTypesOn(DatabaseSession& session) {
  std::map<std::string, StockEntityType> kinds;
  for (const auto& row : session.select(kTurnEntityTypes))
    kinds[textOrEmpty(row.at(0))] = enumFromName<StockEntityType>(textOrEmpty(row.at(1)));
  return kinds;
}

Task<TurnSheets> TurnDetailsDao::getSheets(std::string turnId) {
  // One job runs all the reads behind both sheets. Unlike the watched reads below, the result is
  // not renewed when data changes.
  auto reading = db().run({}, [turnId](DatabaseSession& session) { return readTurnSheetsOn(session, turnId); });
  co_return co_await std::move(reading);
}

Stream<TurnQuantities> TurnDetailsDao::watchSalesConsumption(std::string turnId) {
  // The tables listed have to cover those the statement reads, or a write to one left out would
  // not refresh the stream. Recipes count here because they decide the ingredients' share.
  return watchQuery<TurnQuantities>(db(), {"sales", "sale_items", "product_ingredients"},
                                    [turnId](DatabaseSession& s) { return readTurnSalesConsumptionOn(s, turnId); });
}

Stream<TurnQuantities> TurnDetailsDao::watchHouseAccountConsumption(std::string turnId) {
  // Also watches payment_methods, since a changed label can change which sales the filter takes
  // in.
  return watchQuery<TurnQuantities>(db(), {"sales", "sale_items", "product_ingredients", "payment_methods"},
                                    [turnId](DatabaseSession& s) { return readTurnHouseAccountConsumptionOn(s, turnId); });
}

Stream<TurnQuantities> TurnDetailsDao::watchEntries(std::string turnId) {
  return watchQuery<TurnQuantities>(db(), {"stock_movements", "purchases", "purchase_items"},
                                    [turnId](DatabaseSession& s) { return readTurnEntriesOn(s, turnId); });
}

Stream<std::vector<TurnWasteEntry>> TurnDetailsDao::watchWaste(std::string turnId) {
  // Entries carry only the entity's id, so a renamed product needs no new read.
  return watchQuery<std::vector<TurnWasteEntry>>(db(), {"mermas"},
                                                 [turnId](DatabaseSession& s) { return readTurnWasteOn(s, turnId); });
}

Stream<std::vector<TurnProductSales>> TurnDetailsDao::watchProductSales(std::string turnId) {
  // Includes products because each row shows the product's name and code.
  return watchQuery<std::vector<TurnProductSales>>(
      db(), {"sales", "sale_items", "products"}, [turnId](DatabaseSession& s) { return readTurnProductSalesOn(s, turnId); });
}

Stream<std::optional<WorkingTurnWithUser>> TurnDetailsDao::watchInfo(std::string turnId) {
  return watchQuery<std::optional<WorkingTurnWithUser>>(
      db(), {"working_turns", "users"}, [turnId](DatabaseSession& s) { return readTurnInfoOn(s, turnId); });
}

Stream<TurnCountsByMethod> TurnDetailsDao::watchSalesByMethod(std::string turnId) {
  // Leaves payment_methods out, as the counts are keyed by the id stored in the sale.
  return watchQuery<TurnCountsByMethod>(db(), {"sales", "sale_items"},
                                        [turnId](DatabaseSession& s) { return readTurnSalesByMethodOn(s, turnId); });
}

Stream<std::vector<TurnStockMovementEntry>> TurnDetailsDao::watchStockMovements(std::string turnId) {
  // The two catalog tables are watched for the entity names joined to the movements.
  return watchQuery<std::vector<TurnStockMovementEntry>>(
      db(), {"stock_movements", "products", "ingredients"},
      [turnId](DatabaseSession& s) { return readTurnStockMovementsOn(s, turnId); });
}

Stream<std::vector<TurnReturnEntry>> TurnDetailsDao::watchReturns(std::string turnId) {
  // Covers the whole path from a return through its lines and the sale's lines to the product's
  // name, plus the sale that ties it to the turn.
  return watchQuery<std::vector<TurnReturnEntry>>(
      db(), {"sale_returns", "sale_return_items", "sale_items", "sales", "products"},
      [turnId](DatabaseSession& s) { return readTurnReturnsOn(s, turnId); });
}

Stream<std::map<std::string, StockEntityType>> TurnDetailsDao::watchEntityTypes() {
  // The reader takes no turn id, so it is passed as it is, without a lambda.
  return watchQuery<std::map<std::string, StockEntityType>>(db(), {"products", "ingredients"}, readTurnEntityTypesOn);
}

}  // namespace tarvex
