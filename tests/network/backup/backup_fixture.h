// SPDX-License-Identifier: MIT
#pragma once
// A shop on a database file of its own, filled through the data-access
// objects where they exist (users with hashed passwords, two working turns
// with their stock snapshots, audit entries) and straight into the tables
// for the rest, and the table-by-table text the backup tests compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/steps/settings.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "network/backup/backup_service.h"
#include "network/server/support/point_of_sale_shop.h"
#include "support/database_rows.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

inline std::shared_ptr<AppDatabase> openBackupDatabase(const std::filesystem::path& file) {
  return std::make_shared<AppDatabase>(AppDatabase::Options{file.string(), nullptr, false});
}

/// Every table a backup restores, with the columns compared (all but the
/// apply time and the permission ids, which are made anew).
inline const std::vector<std::pair<std::string, std::string>>& backupComparedTables() {
  static const std::vector<std::pair<std::string, std::string>> tables = {
      {"users", "id, name, password, role, avatar_path, created_at"},
      {"permissions", "user_id, module"},
      {"areas", "*"}, {"working_turns", "*"}, {"working_turn_inventory_snapshots", "*"}, {"taxes", "*"},
      {"product_categories", "*"}, {"products", "*"}, {"currencies", "*"}, {"ingredients", "*"},
      {"customers", "*"}, {"suppliers", "*"}, {"sales", "*"}, {"sale_items", "*"}, {"purchases", "*"},
      {"purchase_items", "*"}, {"sale_returns", "*"}, {"sale_return_items", "*"}, {"expenses", "*"},
      {"stock_movements", "*"}, {"mermas", "*"}, {"app_settings", "key, value"}, {"product_ingredients", "*"},
      {"user_areas", "*"}, {"exchange_rates", "*"}, {"expense_categories", "*"}, {"fixed_expenses", "*"},
      {"payment_methods", "*"}, {"cart_instances", "*"}, {"cart_items", "*"}, {"pre_sales", "*"},
      {"comandas", "*"}, {"comanda_items", "*"}, {"audit_logs", "*"},
  };
  return tables;
}

inline std::map<std::string, std::vector<std::string>> everyBackupTable(AppDatabase& db) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [table, columns] : backupComparedTables()) out[table] = tableRowsText(db, table, columns);
  return out;
}

/// SHA-free but exact: the file's bytes after the log was folded into it.
inline std::string databaseFileBytes(AppDatabase& db) {
  selectOn(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  return readFile(db.path());
}

/// A shop with a row in every table a backup carries. "u1" (Ana, admin,
/// password "secreta") and "u2" (Beto, waiter) are made by UsersDao; a turn
/// opened and closed by WorkingTurnsDao leaves both its stock snapshots.
inline void seedBackupShop(AppDatabase& db) {
  auto ana = db.usersDao().createUser(
      UsersCompanion{.id = std::string("u1"), .name = std::string("Ana"), .password = std::string("secreta"),
                     .role = UserRole::admin, .avatarPath = std::optional<std::string>("user_u1.png")},
      {TarvexModules::settings});
  runUntilComplete(std::move(ana));
  auto beto = db.usersDao().createUser(
      UsersCompanion{.id = std::string("u2"), .name = std::string("Beto"), .password = std::string("clave"),
                     .role = UserRole::waiter},
      {TarvexModules::pos, TarvexModules::comandas});
  runUntilComplete(std::move(beto));
  auto opening = db.workingTurnsDao().openWorkingTurn("u2", std::string("tarde"), 50);
  const std::string turn = runUntilComplete(std::move(opening));
  auto closing = db.workingTurnsDao().closeWorkingTurn(turn, DateTime::fromSeconds(1700090000), std::string("u2"),
                                                       std::nullopt, 55);
  runUntilComplete(std::move(closing));
  for (const std::string& sql : pointOfSaleShopSql("u1")) execOn(db, sql);
  for (int i = 0; i < 3; ++i) {
    auto logging = db.auditLogsDao().log(AuditAction::update, "product", std::string("p1"),
                                         "Precio " + std::to_string(i), std::string("u1"), std::string("Ana"),
                                         UserRole::admin);
    runUntilComplete(std::move(logging));
  }
  const char* rows[] = {
      "INSERT INTO user_areas (id, user_id, area_id) VALUES ('ua1', 'u2', 'cocina')",
      "INSERT INTO customers (id, name, phone) VALUES ('cu1', 'Carla', '555')",
      "INSERT INTO suppliers (id, name) VALUES ('sp1', 'Molino')",
      "INSERT INTO taxes (id, name, rate) VALUES ('iva', 'IVA', 16)",
      "INSERT INTO product_categories (id, name) VALUES ('pc1', 'Bebidas')",
      "INSERT INTO currencies (id, code, name, exchange_rate, symbol) VALUES ('usd', 'USD', 'Dólar', 1, '$')",
      "INSERT INTO exchange_rates (id, currency_id, rate) VALUES ('er1', 'usd', 36.5)",
      "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, customer_id, "
      "served_by_user_id, returned_total, created_at) VALUES ('s1', 5, 'cash', 10, 5, 't1', 'cu1', 'u2', 2.5, 1700000100)",
      "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
      "('si1', 's1', 'p1', 2, 2.5, 5, 1)",
      "INSERT INTO sale_returns (id, sale_id, reason, user_id, total, created_at) VALUES "
      "('r1', 's1', 'damaged', 'u1', 2.5, 1700000300)",
      "INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES ('ri1', 'r1', 'si1', 1)",
      "INSERT INTO purchases (id, supplier_id, total, user_id, working_turn_id) VALUES ('pu1', 'sp1', 20, 'u1', 't1')",
      "INSERT INTO purchase_items (id, purchase_id, ingredient_id, quantity, unitary_price_buy, total) VALUES "
      "('pi1', 'pu1', 'i1', 10, 2, 20)",
      "INSERT INTO expenses (id, category, description, amount, user_id) VALUES ('e1', 'Servicios', 'Luz', 30, 'u1')",
      "INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, schedule_data) VALUES "
      "('fe1', 'Local', 'Alquiler', 300, 'u1', 'monthly', '{}')",
      "INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, user_id) VALUES "
      "('sm1', 'product', 'p1', 'out', 2, 'u1')",
      "INSERT INTO mermas (id, entity_type, entity_id, reason, quantity, user_id) VALUES "
      "('m1', 'ingredient', 'i1', 'expired', 1, 'u1')",
      "INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status, turn_number, priority) "
      "VALUES ('k1', 'cocina', 'ps1', 't1', 'enPreparacion', 7, 2)",
      "INSERT INTO comanda_items (id, comanda_id, product_id, quantity, notes, cart_item_id) VALUES "
      "('ki1', 'k1', 'p1', 2, 'sin azúcar', 'ci1')",
  };
  for (const char* sql : rows) execOn(db, sql);
  // Rows stamped "now" by the column default become a day old, so a restore
  // that stamps them again cannot pass for a faithful one.
  const auto dated = selectOn(db,
                              "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
                              "WHERE m.type = 'table' AND c.name = 'created_at'");
  for (const auto& table : dated) {
    const std::string name = std::get<std::string>(table.at(0));
    execOn(db, "UPDATE " + name + " SET created_at = created_at - 86400 WHERE created_at > 1790000000");
  }
  runUntilComplete(db.run({}, [](DatabaseSession& session) {
    writeSetting(session, "businessName", "Café Tarvex");
    writeSetting(session, "themeMode", "dark");
    writeSetting(session, "printerUrl", "ipp://caja/ticket");
    writeSetting(session, "discrepancyTolerance", "2,5");
  }));
}

}  // namespace tarvex::testing
