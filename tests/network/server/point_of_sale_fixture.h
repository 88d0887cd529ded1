// SPDX-License-Identifier: MIT
#pragma once
// A small shop for the custom actions of the point of sale: an administrator
// and a cashier, an open and a closed working turn, a product sold as it is
// and one made from an ingredient, cash and the house account, a cart with
// its active pre-sale, and a kitchen area. Each command runs as the mutation
// service runs it: one transaction job, rolled back when the action throws.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/server/commands/command_error.h"
#include "network/server/commands/database_operations.h"
#include "server_database_fixture.h"
#include "network/server/support/point_of_sale_shop.h"

namespace tarvex::testing {

class PointOfSaleTest : public ServerDatabaseTest {
 protected:
  void SetUp() override {
    exec("INSERT INTO users (id, name, password, role) VALUES ('ana', 'Ana', 'x', 'admin'), "
         "('luis', 'Luis', 'x', 'cashier'), ('mara', 'Mara', 'x', 'manager')");
    for (const std::string& sql : pointOfSaleShopSql("ana")) exec(sql);
  }

  static ActorPrincipal principal(std::string userId, UserRole role) {
    return ActorPrincipal{.userId = userId, .userName = userId, .role = role};
  }

  /// One custom command in its own transaction: its result and canonical operations.
  std::pair<CustomCommandResult, std::vector<Operation>> custom(std::string entityType, std::string action, Json data,
                                                               std::optional<std::string> entityId = std::nullopt,
                                                               std::optional<ActorPrincipal> actor = std::nullopt) {
    auto job = db->runInTransaction({}, [=, now = serverNow](DatabaseSession& session) {
      return database_operations::executeCustomAndCollect(session, action, data, entityId, entityType,
                                                          actor ? &*actor : nullptr, now);
    });
    return runUntilComplete(std::move(job));
  }

  /// The text of the error the command fails with; empty when it succeeds.
  std::string failure(std::string entityType, std::string action, Json data,
                      std::optional<std::string> entityId = std::nullopt,
                      std::optional<ActorPrincipal> actor = std::nullopt) {
    try {
      custom(std::move(entityType), std::move(action), std::move(data), std::move(entityId), std::move(actor));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  /// The text the failed command answers with ("Bad state: …", "Exception: …").
  std::string answeredFailure(std::string entityType, std::string action, Json data,
                              std::optional<std::string> entityId = std::nullopt,
                              std::optional<ActorPrincipal> actor = std::nullopt) {
    try {
      custom(std::move(entityType), std::move(action), std::move(data), std::move(entityId), std::move(actor));
    } catch (...) {
      return commandErrorText(std::current_exception());
    }
    return {};
  }

  /// The first column of the first row, as text ("" for none or NULL).
  std::string text(std::string sql) {
    return onWorker([sql = std::move(sql)](DatabaseSession& s) -> std::string {
      const std::vector<sqlite::QueryRow> rows = s.select(sql);
      if (rows.empty() || sqlite::isNull(rows[0].at(0))) return {};
      if (const auto* value = std::get_if<std::string>(&rows[0].at(0))) return *value;
      if (const auto* value = std::get_if<std::int64_t>(&rows[0].at(0))) return std::to_string(*value);
      return std::to_string(std::get<double>(rows[0].at(0)));
    });
  }
  double number(std::string sql) {
    return onWorker([sql = std::move(sql)](DatabaseSession& s) {
      const sqlite::SqlValue value = s.select(sql).at(0).at(0);
      if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
      return std::get<double>(value);
    });
  }
};

}  // namespace tarvex::testing
