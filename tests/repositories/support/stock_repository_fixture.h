// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

/// The repository fixture with products and ingredients to move stock of,
/// and a look at the file through a connection of its own, which sees only
/// what has been committed.
class StockRepositoryFixture : public RepositoryFixture {
 public:
  std::string product(double stock) {
    return runUntilComplete(db().productsDao().createProduct({.name = std::string("Café"), .stock = stock}));
  }
  std::string ingredient(double stock) {
    return runUntilComplete(
        db().ingredientsDao().createIngredient(IngredientsCompanion::insert("Leche", 1.0, stock, 0.0, UnitType::l)));
  }
  double productStock(const std::string& id) { return runUntilComplete(db().productsDao().getProductById(id))->stock; }
  double ingredientStock(const std::string& id) { return runUntilComplete(db().ingredientsDao().getById(id))->stock; }

  /// The first column of the first row `sql` (with one "?" for `id`) gives,
  /// as text, as another connection sees the file: only what is committed.
  /// None when there is no row.
  std::optional<std::string> committed(const std::string& sql, const std::string& id) const {
    sqlite::Connection reader((folder.path() / "my_database.sqlite").string());
    sqlite::Statement query(reader, sql);
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    return query.columnText(0);
  }
};

/// An interceptor that, for each supplier, purchase or waste record a write stored, notes
/// what the committed file holds for it ("create purchase 3.0"): a hand-over
/// from inside the write's transaction would see the old state.
class CommitProbeInterceptor final : public SyncInterceptor {
 public:
  explicit CommitProbeInterceptor(const StockRepositoryFixture& fixture)
      : SyncInterceptor([] { return std::optional<UserRole>(UserRole::admin); }), fixture_(fixture) {}

  std::vector<std::string> seen;

  // The changes a write stored, each noted once the write has committed, as
  // a client's interceptor sends them.
  Task<void> commitChanges(AppDatabase& database, TableSet writes, std::function<StoredChanges(DatabaseSession&)> job,
                           std::optional<std::string>) override {
    auto changes = std::make_shared<StoredChanges>();
    auto running = database.runInTransaction(
        std::move(writes), [changes, job = std::move(job)](DatabaseSession& session) { *changes = job(session); });
    co_await std::move(running);
    for (const StoredChange& change : *changes) {
      const std::string kind = std::string(nameOf(change.kind)) + " " + change.entityType;
      if (const auto sql = kCommittedOf.find(kind); sql != kCommittedOf.end()) note(kind, sql->second, change.entityId);
    }
  }

 private:
  inline static const std::map<std::string, std::string> kCommittedOf{
      {"create supplier", "SELECT name FROM suppliers WHERE id = ?"},
      {"update supplier", "SELECT name FROM suppliers WHERE id = ?"},
      {"delete supplier", "SELECT COUNT(*) FROM suppliers WHERE id = ?"},
      {"create purchase", "SELECT total FROM purchases WHERE id = ?"},
      {"update purchase", "SELECT total FROM purchases WHERE id = ?"},
      {"delete purchase", "SELECT COUNT(*) FROM purchases WHERE id = ?"},
      {"create merma", "SELECT quantity FROM stock_movements WHERE id = ?"},
      {"update merma", "SELECT quantity FROM stock_movements WHERE id = ?"}};

  void note(const std::string& method, const std::string& sql, const std::string& id) {
    seen.push_back(method + " " + fixture_.committed(sql, id).value_or("none"));
  }

  const StockRepositoryFixture& fixture_;
};

}  // namespace tarvex::testing
