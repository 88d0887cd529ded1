// SPDX-License-Identifier: MIT
#include "network/server/commands/snapshot_pages.h"

#include <string_view>
#include <utility>

#include "core/settings/setting_keys.h"
#include "data/daos/snapshot_reads.h"
#include "data/daos/whole_table_reads.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
#include "data/tables/app_settings.h"
#include "data/tables/permissions.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/transport/payroll_visibility.h"

namespace tarvex {
namespace {

using Options = SnapshotPageReader::Options;
using Modules = std::map<std::string, std::vector<TarvexModules>>;

// Turns the database into snapshot pages, one table after another in the order of kTables. Each
// entry pairs a snapshot key with the table's declaration and a function that makes a row's JSON,
// or null to leave the row out. SnapshotPageReader::next fills a page through rowJson, which opens
// the table's statement on first use and steps it past left-out rows. The open statement, the row
// read ahead and the users' modules live on between calls, so pages must be asked for in sequence,
// on one session, until next gives none.
struct Table {
  std::string_view key;
  const TableInfo& (*declaration)();
  /// The row's entity JSON; null leaves the row out.
  Json (*toJson)(const sqlite::QueryRow& row, const Options& options, const Modules& modules);
};

// For tables whose JSON depends neither on the options nor on the modules; the unused parameters
// keep the signature that Table::toJson needs.
template <class Row>
Json plain(const sqlite::QueryRow& row, const Options&, const Modules&) {
  return Row::fromRow(row).toWire();
}

Json product(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  return Product::fromRow(row).toWire(options.includeImages);
}

Json ingredient(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  return Ingredient::fromRow(row).toWire(options.includeImages);
}

// A user without permission rows has no entry in the map and gets an empty module list. The map is
// only searched, so rowJson must have filled it before the first user row arrives here.
Json user(const sqlite::QueryRow& row, const Options& options, const Modules& modules) {
  const User read = User::fromRow(row);
  const auto found = modules.find(read.id);
  const std::vector<TarvexModules> none;
  const std::vector<TarvexModules>& own = found == modules.end() ? none : found->second;
  return options.includeUserCredentials ? backupUserToJson(read, own) : userToJson(read, own);
}

// A skipped setting returns null, which rowJson steps over, so it takes no place in a page.
Json setting(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  const std::string& key = std::get<std::string>(row.at("key"));
  // The network form never carries one device's own set-up; the backup keeps it.
  if (!options.includeUserCredentials && isDeviceLocalSettingKey(key)) return nullptr;
  return appSettingToJson(key, std::get<std::string>(row.at("value")));
}

Json auditEntry(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  const AuditLog entry = AuditLog::fromRow(row);
  // The type is tested after the row is read, so an entry left out here has already been stepped
  // over in the log's read: with a limit set, the pages may carry fewer entries than the limit.
  if (!options.payrollAuditEntries && isPayrollEntity(entry.entityType)) return nullptr;
  return entry.toWire();
}

Json expenseCategory(const sqlite::QueryRow& row, const Options&, const Modules&) {
  return ExpenseCategory::fromRow(row).toWire();
}

Json productCategory(const sqlite::QueryRow& row, const Options&, const Modules&) {
  return ProductCategory::fromRow(row).toWire();
}

// Shared by the table list and by rowJson, whose test on it decides when the permissions are read.
constexpr std::string_view kUsers = "users";

// The tables in the snapshot's key order; each is read in its snapshot order (data/daos/snapshot_reads.h).
const Table kTables[] = {
    {"areas", areasTableInfo, plain<Area>},
    {"products", productsTableInfo, product},
    {"currencies", currenciesTableInfo, plain<Currency>},
    {"ingredients", ingredientsTableInfo, ingredient},
    {kUsers, usersTableInfo, user},
    {"sales", salesTableInfo, plain<Sale>},
    {"saleItems", saleItemsTableInfo, plain<SaleItem>},
    {"workingTurns", workingTurnsTableInfo, plain<WorkingTurn>},
    {"customers", customersTableInfo, plain<Customer>},
    {"suppliers", suppliersTableInfo, plain<Supplier>},
    {"expenses", expensesTableInfo, plain<Expense>},
    {"purchases", purchasesTableInfo, plain<Purchase>},
    {"purchaseItems", purchaseItemsTableInfo, plain<PurchaseItem>},
    {"saleReturns", saleReturnsTableInfo, plain<SaleReturn>},
    {"saleReturnItems", saleReturnItemsTableInfo, plain<SaleReturnItem>},
    {"stockMovements", stockMovementsTableInfo, plain<StockMovement>},
    {"mermas", mermasTableInfo, plain<Merma>},
    {"appSettings", appSettingsTableInfo, setting},
    {"preSales", preSalesTableInfo, plain<PreSale>},
    {"cartInstances", cartInstancesTableInfo, plain<CartInstance>},
    {"comandas", comandasTableInfo, plain<Comanda>},
    {"comandaItems", comandaItemsTableInfo, plain<ComandaItem>},
    {"cartItems", cartItemsTableInfo, plain<CartItem>},
    {"productIngredients", productIngredientsTableInfo, plain<ProductIngredient>},
    {"userAreas", userAreasTableInfo, plain<UserArea>},
    {"auditLogs", auditLogsTableInfo, auditEntry},
    {"exchangeRates", exchangeRatesTableInfo, plain<ExchangeRate>},
    {"expenseCategories", expenseCategoriesTableInfo, expenseCategory},
    {"productCategories", productCategoriesTableInfo, productCategory},
    {"fixedExpenses", fixedExpensesTableInfo, plain<FixedExpense>},
    {"taxes", taxesTableInfo, plain<Tax>},
    {"paymentMethods", paymentMethodsTableInfo, plain<PaymentMethod>},
};
constexpr std::size_t kTableCount = std::size(kTables);

// Values are gathered by column position, so they line up with the names in `columns`, by which
// the row's readers look them up.
sqlite::QueryRow currentRow(const sqlite::Statement& statement, const std::shared_ptr<const sqlite::ResultColumns>& columns) {
  std::vector<sqlite::SqlValue> values;
  values.reserve(columns->names.size());
  for (std::size_t i = 0; i < columns->names.size(); ++i) values.push_back(statement.columnValue(static_cast<int>(i)));
  return sqlite::QueryRow(columns, std::move(values));
}

}  // namespace

// Built once, on the first call, from kTables itself, so a key's position here equals the
// tableIndex of its pages.
const std::vector<std::string>& SnapshotPageReader::keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const Table& table : kTables) out.emplace_back(table.key);
    return out;
  }();
  return keys;
}

SnapshotPageReader::SnapshotPageReader(Options options) : options_(options) {}
// Defined here because the header only forward-declares sqlite::Statement, and the unique_ptr
// needs the complete type to delete it.
SnapshotPageReader::~SnapshotPageReader() = default;

// The next row of table_ as JSON (null: left out); none at the table's end.
Json SnapshotPageReader::rowJson(DatabaseSession& session) {
  const Table& table = kTables[table_];
  if (!statement_) {
    // Runs only while no statement is open, so the permissions are read once, before the first
    // user row is converted.
    if (table.key == kUsers) {
      // Each user's modules in the order of its permission rows.
      for (const Permission& permission : allRowsOn<Permission>(session, permissionsTableInfo(), "")) {
        modules_[permission.userId].push_back(permission.module);
      }
    }
    statement_ = openSnapshotRead(session, table.declaration(), options_.auditLogLimit);
  }
  // Loops over rows whose JSON is null, so one call may step several times. A null result
  // therefore means just one thing to next: the table has ended.
  while (statement_->step()) {
    Json row = table.toJson(currentRow(*statement_, statement_->columns()), options_, modules_);
    if (!row.is_null()) return row;
  }
  exhausted_ = true;
  return nullptr;
}

std::optional<SnapshotPage> SnapshotPageReader::next(DatabaseSession& session, int maxRows) {
  if (table_ >= kTableCount) return std::nullopt;
  SnapshotPage page;
  page.key = std::string(kTables[table_].key);
  page.tableIndex = static_cast<int>(table_);
  page.pageIndex = page_;
  // The row read ahead opens this page. Emptying ahead_ in the same step matters, because a row
  // left there would be sent again and lastOfTable could not become true.
  if (ahead_) page.rows.push_back(*std::exchange(ahead_, std::nullopt));
  // Counts the rows kept, not the rows stepped. With maxRows 2, five kept rows give pages of 2, 2
  // and 1; four give 2 and 2, the second already marked last, with no empty page after it.
  while (!exhausted_ && static_cast<int>(page.rows.size()) < maxRows) {
    Json row = rowJson(session);
    if (!row.is_null()) page.rows.push_back(std::move(row));
  }
  // One row further tells whether this page is the table's last.
  if (!exhausted_) {
    Json row = rowJson(session);
    if (!row.is_null()) ahead_ = std::move(row);
  }
  page.lastOfTable = exhausted_ && !ahead_;
  if (page.lastOfTable) {
    // All state of the finished table goes before table_ moves on. If exhausted_ stayed true, the
    // next table would come out as a single empty last page without being read.
    statement_.reset();
    modules_.clear();
    exhausted_ = false;
    ++table_;
    page_ = 0;
  } else {
    ++page_;
  }
  return page;
}

}  // namespace tarvex
