// SPDX-License-Identifier: MIT
#include "network/server/commands/snapshot_pages.h"

#include <string_view>
#include <utility>

#include "core/settings/setting_keys.h"
#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
#include "data/tables/permissions.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/transport/payroll_visibility.h"

namespace tarvex {
namespace {

using Options = SnapshotPageReader::Options;
using Modules = std::map<std::string, std::vector<TarvexModules>>;

struct Table {
  std::string_view key;
  std::string_view sql;
  /// The row's entity JSON; null leaves the row out.
  Json (*toJson)(const sqlite::QueryRow& row, const Options& options, const Modules& modules);
};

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

Json user(const sqlite::QueryRow& row, const Options& options, const Modules& modules) {
  const User read = User::fromRow(row);
  const auto found = modules.find(read.id);
  const std::vector<TarvexModules> none;
  const std::vector<TarvexModules>& own = found == modules.end() ? none : found->second;
  return options.includeUserCredentials ? backupUserToJson(read, own) : userToJson(read, own);
}

Json setting(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  const std::string& key = std::get<std::string>(row.at("key"));
  // The network form never carries one device's own set-up; the backup keeps it.
  if (!options.includeUserCredentials && isDeviceLocalSettingKey(key)) return nullptr;
  return appSettingToJson(key, std::get<std::string>(row.at("value")));
}

Json auditEntry(const sqlite::QueryRow& row, const Options& options, const Modules&) {
  const AuditLog entry = AuditLog::fromRow(row);
  if (!options.payrollAuditEntries && isPayrollEntity(entry.entityType)) return nullptr;
  return entry.toWire();
}

Json expenseCategory(const sqlite::QueryRow& row, const Options&, const Modules&) {
  return ExpenseCategory::fromRow(row).toWire();
}

Json productCategory(const sqlite::QueryRow& row, const Options&, const Modules&) {
  return ProductCategory::fromRow(row).toWire();
}

constexpr std::string_view kUsers = "users";
constexpr std::string_view kAuditLogs = "auditLogs";

// Working turns are all there, also those whose opening user is gone.
const Table kTables[] = {
    {"areas", "SELECT * FROM areas ORDER BY created_at DESC", plain<Area>},
    {"products", "SELECT * FROM products ORDER BY created_at DESC", product},
    {"currencies", "SELECT * FROM currencies", plain<Currency>},
    {"ingredients", "SELECT * FROM ingredients ORDER BY created_at DESC", ingredient},
    {kUsers, "SELECT * FROM users ORDER BY created_at DESC", user},
    {"sales", "SELECT * FROM sales ORDER BY created_at DESC", plain<Sale>},
    {"saleItems", "SELECT * FROM sale_items", plain<SaleItem>},
    {"workingTurns", "SELECT * FROM working_turns ORDER BY start_time DESC", plain<WorkingTurn>},
    {"customers", "SELECT * FROM customers ORDER BY created_at DESC", plain<Customer>},
    {"suppliers", "SELECT * FROM suppliers ORDER BY created_at DESC", plain<Supplier>},
    {"expenses", "SELECT * FROM expenses ORDER BY created_at DESC", plain<Expense>},
    {"purchases", "SELECT * FROM purchases ORDER BY created_at DESC", plain<Purchase>},
    {"purchaseItems", "SELECT * FROM purchase_items", plain<PurchaseItem>},
    {"saleReturns", "SELECT * FROM sale_returns ORDER BY created_at DESC", plain<SaleReturn>},
    {"saleReturnItems", "SELECT * FROM sale_return_items", plain<SaleReturnItem>},
    {"stockMovements", "SELECT * FROM stock_movements", plain<StockMovement>},
    {"mermas", "SELECT * FROM mermas ORDER BY created_at DESC, id DESC", plain<Merma>},
    {"appSettings", "SELECT key, value FROM app_settings ORDER BY key", setting},
    {"preSales", "SELECT * FROM pre_sales", plain<PreSale>},
    {"cartInstances", "SELECT * FROM cart_instances", plain<CartInstance>},
    {"comandas", "SELECT * FROM comandas", plain<Comanda>},
    {"comandaItems", "SELECT * FROM comanda_items", plain<ComandaItem>},
    {"cartItems", "SELECT * FROM cart_items", plain<CartItem>},
    {"productIngredients", "SELECT * FROM product_ingredients", plain<ProductIngredient>},
    {"userAreas", "SELECT * FROM user_areas", plain<UserArea>},
    // The newest first; the limit is bound (-1: none).
    {kAuditLogs, "SELECT * FROM audit_logs ORDER BY created_at DESC, id DESC LIMIT ?", auditEntry},
    {"exchangeRates", "SELECT * FROM exchange_rates ORDER BY created_at DESC, rowid DESC",
     plain<ExchangeRate>},
    {"expenseCategories", "SELECT * FROM expense_categories ORDER BY name ASC", expenseCategory},
    {"productCategories", "SELECT * FROM product_categories ORDER BY name ASC", productCategory},
    {"fixedExpenses", "SELECT * FROM fixed_expenses ORDER BY created_at DESC", plain<FixedExpense>},
    {"taxes", "SELECT * FROM taxes ORDER BY name ASC", plain<Tax>},
    {"paymentMethods", "SELECT * FROM payment_methods ORDER BY sort_order", plain<PaymentMethod>},
};
constexpr std::size_t kTableCount = std::size(kTables);

sqlite::QueryRow currentRow(const sqlite::Statement& statement, const std::shared_ptr<const sqlite::ResultColumns>& columns) {
  std::vector<sqlite::SqlValue> values;
  values.reserve(columns->names.size());
  for (std::size_t i = 0; i < columns->names.size(); ++i) values.push_back(statement.columnValue(static_cast<int>(i)));
  return sqlite::QueryRow(columns, std::move(values));
}

}  // namespace

const std::vector<std::string>& SnapshotPageReader::keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const Table& table : kTables) out.emplace_back(table.key);
    return out;
  }();
  return keys;
}

SnapshotPageReader::SnapshotPageReader(Options options) : options_(options) {}
SnapshotPageReader::~SnapshotPageReader() = default;

// The next row of table_ as JSON (null: left out); none at the table's end.
Json SnapshotPageReader::rowJson(DatabaseSession& session) {
  const Table& table = kTables[table_];
  if (!statement_) {
    if (table.key == kUsers) {
      // Each user's modules in the order of its permission rows.
      for (const Permission& permission : rowsAs<Permission>(session.select("SELECT * FROM permissions"))) {
        modules_[permission.userId].push_back(permission.module);
      }
    }
    statement_ = std::make_unique<sqlite::Statement>(session.connection(), table.sql);
    if (table.key == kAuditLogs) statement_->bind(1, std::int64_t{options_.auditLogLimit.value_or(-1)});
  }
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
  if (ahead_) page.rows.push_back(*std::exchange(ahead_, std::nullopt));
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
