// SPDX-License-Identifier: MIT
#pragma once
// A shop with stock for the routines of sales, returns, purchases, movements
// and waste: the user "ana", the open turn "turn", the product "coffee"
// (stock 10, each unit takes 2 of the ingredient "milk", stock 100) and the
// product "tea" (stock 5, no recipe). Plain operations run as the mutation
// service runs them: the routine and its canonical operations, on the worker.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "data/tables/ingredients.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "network/server/commands/command_error.h"
#include "network/server/commands/database_operations.h"
#include "server_database_fixture.h"

namespace tarvex::testing {

class StockDocumentsTest : public ServerDatabaseTest {
 protected:
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "pbkdf2$secret", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Café", {.id = std::string("coffee"), .stock = 10.0})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Té", {.id = std::string("tea"), .stock = 5.0})));
    runUntilComplete(
        db->ingredients().insert(IngredientsCompanion::insert("Leche", 1, 100, 0, UnitType::ml, {.id = std::string("milk")})));
    runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert("coffee", "milk", 2)));
  }

  /// The canonical operations of one plain write; its error passes through.
  std::vector<Operation> apply(OperationType type, const std::string& entityType, const std::string& entityId,
                               std::optional<Json> data = std::nullopt) {
    return onWorker([op = Operation::make(type, entityType, entityId, std::move(data)),
                     now = serverNow](DatabaseSession& session) {
      return database_operations::executeAndCollect(session, op, nullptr, now);
    });
  }
  std::vector<Operation> create(const std::string& entityType, Json data) {
    return apply(OperationType::create, entityType, "", std::move(data));
  }
  std::vector<Operation> update(const std::string& entityType, Json data) {
    return apply(OperationType::update, entityType, "", std::move(data));
  }
  std::vector<Operation> remove(const std::string& entityType, const std::string& id) {
    return apply(OperationType::delete_, entityType, id);
  }

  /// The text a client receives for the failed write, run inside a
  /// transaction that the failure rolls back as the command's would; empty
  /// when it succeeds.
  std::string failure(OperationType type, const std::string& entityType, const std::string& entityId,
                      std::optional<Json> data = std::nullopt) {
    auto job = db->runInTransaction({}, [op = Operation::make(type, entityType, entityId, std::move(data)),
                                         now = serverNow](DatabaseSession& session) {
      database_operations::executeAndCollect(session, op, nullptr, now);
    });
    try {
      runUntilComplete(std::move(job));
    } catch (...) {
      return commandErrorText(std::current_exception());
    }
    return {};
  }

  double stock(const std::string& table, const std::string& id) {
    return onWorker([sql = "SELECT stock FROM " + table + " WHERE id = ?", id](DatabaseSession& session) {
      const sqlite::SqlValue key[] = {id};
      return std::get<double>(session.select(sql, key).at(0).at(0));
    });
  }
  double productStock(const std::string& id) { return stock("products", id); }
  double milk() { return stock("ingredients", "milk"); }

  std::size_t count(std::string sql) {
    return onWorker([sql = std::move(sql)](DatabaseSession& session) { return session.select(sql).size(); });
  }
};

/// "update product coffee", "delete saleItem i1": what a list of operations says.
inline std::vector<std::string> summary(const std::vector<Operation>& list) {
  std::vector<std::string> lines;
  for (const Operation& op : list) {
    lines.push_back(std::string(nameOf(op.type)) + " " + op.entityType + " " + op.entityId);
  }
  return lines;
}

}  // namespace tarvex::testing
