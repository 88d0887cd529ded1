// SPDX-License-Identifier: MIT
#include "network/client/replica_engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/errors/unsupported_operation.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/replica_wipe.h"
#include "data/daos/sync_logs_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/enums/inventory_snapshot_type.h"
#include "data/tables/working_turn_inventory_snapshot.h"
#include "network/client/replica_reading.h"
#include "network/client/snapshot_feed.h"
#include "network/sync/app_setting_keys.h"
#include "network/sync/backup_table_keys.h"
#include "network/sync/command_data.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

// Writes server changes, snapshots and backups into the local database. Each task moves its input
// and one apply time into a transaction job, whose work is done by the static steps ending in "On"
// over the job's session. A single change is resolved to an entity type and goes to that type's
// applyChange, while a tables map or a page is matched by key in kApplyOrder and each row goes to
// the type's upsertRow. The replacing forms wipe first, load next and drop orphan payroll last.
// Errors are not caught here, so one bad row fails the whole job.
struct ApplyStep {
  std::string_view key;    // of the tables map
  std::string_view table;  // the SQL table its rows go to
  EntityType type;
};

// Every referenced row before the rows that refer to it.
constexpr ApplyStep kApplyOrder[] = {
    {"users", "users", EntityType::user},
    {"areas", "areas", EntityType::area},
    {"workingTurns", "working_turns", EntityType::workingTurn},
    {"taxes", "taxes", EntityType::tax},
    {"productCategories", "product_categories", EntityType::productCategory},
    {"products", "products", EntityType::product},
    {"currencies", "currencies", EntityType::currency},
    {"ingredients", "ingredients", EntityType::ingredient},
    {"customers", "customers", EntityType::customer},
    {"suppliers", "suppliers", EntityType::supplier},
    {"sales", "sales", EntityType::sale},
    {"saleItems", "sale_items", EntityType::saleItem},
    {"purchases", "purchases", EntityType::purchase},
    {"purchaseItems", "purchase_items", EntityType::purchaseItem},
    {"saleReturns", "sale_returns", EntityType::saleReturn},
    {"saleReturnItems", "sale_return_items", EntityType::saleReturnItem},
    {"expenses", "expenses", EntityType::expense},
    {"stockMovements", "stock_movements", EntityType::stockMovement},
    {"mermas", "mermas", EntityType::merma},
    {"appSettings", "app_settings", EntityType::appSetting},
    {"productIngredients", "product_ingredients", EntityType::productIngredient},
    {"userAreas", "user_areas", EntityType::userArea},
    {"exchangeRates", "exchange_rates", EntityType::exchangeRate},
    {"expenseCategories", "expense_categories", EntityType::expenseCategory},
    {"fixedExpenses", "fixed_expenses", EntityType::fixedExpense},
    {"paymentMethods", "payment_methods", EntityType::paymentMethod},
    {"cartInstances", "cart_instances", EntityType::cartInstance},
    {"cartItems", "cart_items", EntityType::cartItem},
    {"preSales", "pre_sales", EntityType::preSale},
    {"comandas", "comandas", EntityType::comanda},
    {"comandaItems", "comanda_items", EntityType::comandaItem},
    {"auditLogs", "audit_logs", EntityType::auditLog},
};

// Children before the rows they refer to; app_settings keeps the device's own keys.
constexpr std::string_view kWipeOrder[] = {
    "comanda_items", "comandas", "pre_sales", "cart_items", "cart_instances", "product_ingredients",
    "user_areas", "audit_logs", "exchange_rates", "stock_movements", "mermas", "sale_return_items",
    "sale_returns", "purchase_items", "purchases", "sale_items", "sales", "expenses", "suppliers",
    "customers", "ingredients", "currencies", "products", "product_categories", "working_turns", "areas",
    "fixed_expenses", "permissions", "users", "app_settings", "expense_categories", "taxes",
    "payment_methods",
};

// The column text is used twice, as the member read from the backup row and as the SQL column
// searched, so only a column spelled the same in both can be listed. The table is a function
// pointer because the table info is fetched by a call at run time, which a constexpr array cannot
// hold.
struct BusinessKey {
  std::string_view key;
  const TableInfo& (*table)();
  std::string_view column;
};

// Tables not listed here, such as taxes or customers, get no id mapping of their own: their rows
// merge by id alone, though their references to mapped rows are still rewritten.
constexpr BusinessKey kBusinessKeys[] = {
    {"users", usersTableInfo, "name"},
    {"currencies", currenciesTableInfo, "code"},
    {"expenseCategories", expenseCategoriesTableInfo, "name"},
    {"productCategories", productCategoriesTableInfo, "name"},
    {"products", productsTableInfo, "code"},
    {"ingredients", ingredientsTableInfo, "code"},
    {"paymentMethods", paymentMethodsTableInfo, "label"},
};

// The set of tables a replacing or merging job may write, used both when the transaction is opened
// and when the wipe notes its writes.
TableSet everyReplicaTable() {
  TableSet tables;
  for (const std::string_view table : kWipeOrder) tables.insert(std::string(table));
  // These five are not in kWipeOrder, yet steps of the same jobs can write them: the backup forms
  // touch the stock snapshots and the change log, and the orphan step the payroll tables.
  tables.insert({"working_turn_inventory_snapshots", "employee_payroll_config", "payroll_runs", "payroll_items",
                 "sync_logs"});
  return tables;
}

// The rule is looked up once, before the loop, so a key without a row rule fails even when its
// list is empty. That is a logic_error, a gap in the program, while a row of the wrong kind is an
// invalid_argument, a fault of the data.
void applyRows(DatabaseSession& session, const ApplyStep& step, const Json& rows, const ReplicaApply& apply) {
  const ReplicaRule* rule = replica_rules::find(step.type);
  if (rule == nullptr || rule->upsertRow == nullptr) {
    throw std::logic_error("No replica row rule for tables-map key: " + std::string(step.key));
  }
  for (const Json& row : rows) {
    if (!row.is_object()) {
      throw std::invalid_argument("\"" + std::string(step.key) + "\" holds a row that is not an object");
    }
    rule->upsertRow(session, row, apply);
  }
}

}  // namespace

ClientDatabaseOperations::ClientDatabaseOperations(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<Clock> clock)
    : database_(std::move(database)), clock_(std::move(clock)) {}

// Called while the job is being built, so the time is read once and every row of the apply shares
// it, even when the pages of a long snapshot arrive much later.
ReplicaApply ClientDatabaseOperations::applyContext(bool storesPasswords) const {
  return ReplicaApply{.now = DateTime::fromMicroseconds(clock_->nowMicroseconds()), .storesPasswords = storesPasswords};
}

// Built once, on first use. The views point at string literals, so they stay valid for the life of
// the program.
const std::vector<std::string_view>& ClientDatabaseOperations::applyOrderKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const ApplyStep& step : kApplyOrder) out.push_back(step.key);
    return out;
  }();
  return keys;
}

std::optional<EntityType> ClientDatabaseOperations::normalizeEntityType(const Operation& op) {
  if (op.entityType == "cart") {
    // A "cart" change without data, as a delete may be, has no product to look at and so resolves
    // to the cart instance.
    const bool hasProduct = op.data && op.data->is_object() && !wire::member(*op.data, "productId").is_null();
    return hasProduct ? EntityType::cartItem : EntityType::cartInstance;
  }
  if (op.entityType == "return") return EntityType::saleReturn;
  return entityTypeFromNameOrNull(op.entityType);
}

void ClientDatabaseOperations::applyOperationOn(DatabaseSession& session, const Operation& op,
                                                const ReplicaApply& apply) {
  // The two misses differ: an unknown name returns normally, so the other changes of the same page
  // still apply, whereas a known type without a rule throws and takes the whole page down with it.
  const std::optional<EntityType> type = normalizeEntityType(op);
  if (!type) {
    AppLogger::warning("Unknown entity type \"" + op.entityType + "\", skipping operation");
    return;
  }
  const ReplicaRule* rule = replica_rules::find(*type);
  if (rule == nullptr) {
    throw UnsupportedOperation("No replica rule for entity type: " + std::string(enumName(*type)));
  }
  rule->applyChange(session, op, apply);
}

void ClientDatabaseOperations::applyEntitiesOn(DatabaseSession& session, const Json& tables,
                                               const ReplicaApply& apply) {
  if (!tables.is_object()) throw std::invalid_argument("The tables map must be an object");
  // The walk follows kApplyOrder, not the map, so the order of the keys in the JSON does not
  // matter: with "saleItems" given before "sales", the sales are still written first. Keys not in
  // the list are ignored.
  for (const ApplyStep& step : kApplyOrder) {
    const auto found = tables.find(std::string(step.key));
    // A missing or null table writes nothing. After a wipe that leaves the table without loaded
    // rows; in a merge the local rows stay as they are.
    if (found == tables.end() || found->is_null()) continue;
    if (!found->is_array()) throw std::invalid_argument("\"" + std::string(step.key) + "\" must be a list");
    applyRows(session, step, *found, apply);
  }
}

void ClientDatabaseOperations::wipeForFullSyncOn(DatabaseSession& session) {
  emptyTablesOn(session, kWipeOrder, kDeviceLocalSettingKeys);
  session.noteWrites(everyReplicaTable());
}

// Must run after the users have been loaded. Between the wipe and the load no user exists, so all
// kept payroll would count as orphaned.
void ClientDatabaseOperations::dropOrphanPayrollOn(DatabaseSession& session) {
  dropPayrollOfMissingUsersOn(session);
}

// For example, a backup product with id "b1" and code "A5" meets a local product "p9" with code
// "A5", which gives the entry "b1" to "p9". Only lookups happen here, so every match is made
// against the data as it was before the merge wrote anything.
MergeIdMap ClientDatabaseOperations::buildMergeIdRemapOn(DatabaseSession& session, const Json& tables) {
  MergeIdMap map;
  if (!tables.is_object()) return map;
  for (const BusinessKey& business : kBusinessKeys) {
    const auto rows = tables.find(std::string(business.key));
    // Malformed tables and rows are passed over rather than refused, because applyEntitiesOn
    // checks the same tables afterwards and throws for them.
    if (rows == tables.end() || !rows->is_array()) continue;
    for (const Json& row : *rows) {
      if (!row.is_object()) continue;
      const Json& id = wire::member(row, "id");
      const Json& value = wire::member(row, business.column);
      // An empty business key identifies nothing: without this test, a row with a blank code would
      // be matched to some unrelated local row with a blank code.
      if (!id.is_string() || !value.is_string() || value.get<std::string>().empty()) continue;
      const std::vector<std::string> found = idsWhereOn(
          session, business.table(), {.where = {{business.column, value.get<std::string>()}}, .limit = 1});
      // A match with the same id needs no entry, so a backup of this same data gives an empty map
      // and remapMergeIds returns the tables as they came.
      if (!found.empty() && found.front() != id.get<std::string>()) map[id.get<std::string>()] = found.front();
    }
  }
  return map;
}

// Cells are matched by value, not by column, so references follow without a list of foreign keys.
// With "b1" mapped to "p9", the product's own "id" and a sale item's "productId" both become "p9",
// and the upsert then lands on the local product. Values nested inside a cell are left alone.
Json ClientDatabaseOperations::remapMergeIds(const Json& tables, const MergeIdMap& map) {
  if (map.empty() || !tables.is_object()) return tables;
  Json out = Json::object();
  for (const auto& [key, value] : tables.items()) {
    if (!value.is_array()) {
      out[key] = value;
      continue;
    }
    Json rows = Json::array();
    for (const Json& row : value) {
      if (!row.is_object()) {
        rows.push_back(row);
        continue;
      }
      Json copy = Json::object();
      for (const auto& [column, cell] : row.items()) {
        const auto mapped = cell.is_string() ? map.find(cell.get<std::string>()) : map.end();
        copy[column] = mapped != map.end() ? Json(mapped->second) : cell;
      }
      const Json& ownId = wire::member(row, "id");
      // The id is taken from the original row, as the copy already holds the local id, which is
      // not the one the map is keyed by.
      if (key == "users" && ownId.is_string() && map.count(ownId.get<std::string>()) > 0) copy.erase("password");
      rows.push_back(std::move(copy));
    }
    out[key] = std::move(rows);
  }
  return out;
}

Task<void> ClientDatabaseOperations::applyOperation(Operation op) {
  // No tables are named up front; the rules note on the session what they write.
  auto job = database_->runInTransaction(
      {}, [op = std::move(op), apply = applyContext(false)](DatabaseSession& session) {
        applyOperationOn(session, op, apply);
      });
  co_await std::move(job);
}

Task<void> ClientDatabaseOperations::applyOperations(std::vector<Operation> ops) {
  auto job = database_->runInTransaction(
      {}, [ops = std::move(ops), apply = applyContext(false)](DatabaseSession& session) {
        // Later changes see the writes of earlier ones, so the order of the list must be kept.
        for (const Operation& op : ops) applyOperationOn(session, op, apply);
      });
  co_await std::move(job);
}

Task<void> ClientDatabaseOperations::replaceAll(Json tables, bool backup) {
  auto job = database_->runInTransaction(
      everyReplicaTable(),
      [tables = std::move(tables), backup, apply = applyContext(backup)](DatabaseSession& session) {
        wipeForFullSyncOn(session);
        // Only a backup replaces the stock snapshots and restarts the change log; a full sync from
        // the server keeps both. The empty condition deletes every row.
        if (backup) {
          deleteRowsWhereOn(session, workingTurnInventorySnapshotsTableInfo(), {});
          SyncLogsDao::restartOn(session);
        }
        applyEntitiesOn(session, tables, apply);
        // Comes after the entities because each snapshot names a working turn.
        if (backup) applyInventorySnapshotsOn(session, tables, apply);
        dropOrphanPayrollOn(session);
      });
  co_await std::move(job);
}

Task<void> ClientDatabaseOperations::applyFullSync(Json tables) {
  auto job = replaceAll(std::move(tables), /*backup=*/false);
  co_await std::move(job);
}

Task<void> ClientDatabaseOperations::applyFullSyncPages(std::shared_ptr<SnapshotFeed> feed,
                                                        std::function<void(int)> applied) {
  auto job = database_->runInTransaction(
      everyReplicaTable(),
      [feed = std::move(feed), applied = std::move(applied), apply = applyContext(false)](DatabaseSession& session) {
        wipeForFullSyncOn(session);
        int count = 0;
        // A table may be split over several pages: the wipe ran once before the loop, so each page
        // adds to the rows already loaded.
        while (std::optional<SnapshotFeed::Page> page = feed->take()) {
          // Tables arrive in the server's order: the foreign keys, deferred
          // by the wipe, are checked at the commit. A key of no table is left out.
          const auto step = std::find_if(std::begin(kApplyOrder), std::end(kApplyOrder),
                                         [&](const ApplyStep& s) { return s.key == page->key; });
          if (step != std::end(kApplyOrder) && !page->rows.is_null()) {
            if (!page->rows.is_array()) throw std::invalid_argument("\"" + page->key + "\" must be a list");
            applyRows(session, *step, page->rows, apply);
          }
          // Pages left out for an unknown key or null rows are counted too, so the number follows
          // the pages received. It is reported before the commit and does not mean the rows are
          // stored for good.
          if (applied) applied(++count);
        }
        dropOrphanPayrollOn(session);
      });
  co_await std::move(job);
}

Task<void> ClientDatabaseOperations::applyBackup(Json tables) {
  auto job = replaceAll(std::move(tables), /*backup=*/true);
  co_await std::move(job);
}

// The business keys are matched inside the writing transaction, so no write
// between the match and the apply can make a mapped id wrong.
Task<void> ClientDatabaseOperations::mergeBackup(Json tables) {
  auto job = database_->runInTransaction(
      everyReplicaTable(), [tables = std::move(tables), apply = applyContext(true)](DatabaseSession& session) {
        // The ids are rewritten before any row is applied; otherwise a master row would come in
        // under its backup id beside the local row with the same business key.
        const Json remapped = remapMergeIds(tables, buildMergeIdRemapOn(session, tables));
        applyEntitiesOn(session, remapped, apply);
        applyInventorySnapshotsOn(session, remapped, apply);
        SyncLogsDao::restartOn(session);
      });
  co_await std::move(job);
}

void ClientDatabaseOperations::applyInventorySnapshotsOn(DatabaseSession& session, const Json& tables,
                                                         const ReplicaApply& apply) {
  const auto found = tables.find(std::string(kInventorySnapshotsTableKey));
  if (found == tables.end() || found->is_null()) return;
  if (!found->is_array()) throw std::invalid_argument("\"" + std::string(kInventorySnapshotsTableKey) + "\" must be a list");
  for (const Json& row : *found) {
    if (!row.is_object()) throw std::invalid_argument("An inventory snapshot is not an object");
    const std::optional<std::string> id = replica_reading::rowId(row);
    // A row without an id is skipped, but one with an id and no "workingTurnId" fails the apply.
    // An unknown snapshot type is read as initial, and a missing date becomes the apply time.
    if (!id) continue;
    const WorkingTurnInventorySnapshotsCompanion values{
        .id = *id,
        .workingTurnId = replica_reading::requiredText(row, "workingTurnId"),
        .snapshotType = replica_reading::enumByNameOr(row, "snapshotType", InventorySnapshotType::initial),
        .snapshotData = replica_reading::optionalText(row, "snapshotData"),
        .createdAt = replica_reading::syncDateOr(row, "createdAt", apply.now)};
    insertCheckedOn(session, workingTurnInventorySnapshotsTableInfo(), values, InsertMode::updateOnConflict);
  }
}

}  // namespace tarvex
