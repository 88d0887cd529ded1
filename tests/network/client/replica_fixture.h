// SPDX-License-Identifier: MIT
#pragma once
// A client's replica on a database file of its own, the engine that writes it
// (its clock a ManualClock), and a few helpers to write and read rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "network/client/replica_engine.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

inline std::shared_ptr<AppDatabase> openDatabaseIn(const TemporaryFolder& folder, const std::string& name) {
  return std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / name).string(), nullptr, false});
}

class ReplicaTest : public ::testing::Test {
 protected:
  ReplicaTest() : client(openDatabaseIn(folder, "client.sqlite")), replica(client, clock) {
    setDefaultLocaleName("es");
  }
  ~ReplicaTest() override {
    runUntilComplete(client->close());
    clearDefaultLocaleName();
  }

  void exec(std::string sql) { execOn(*client, std::move(sql)); }
  std::vector<sqlite::QueryRow> select(std::string sql) { return selectOn(*client, std::move(sql)); }
  /// The one cell of a one-row, one-column query.
  sqlite::SqlValue cell(std::string sql) {
    const auto rows = select(std::move(sql));
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? sqlite::SqlValue(nullptr) : rows.front().at(0);
  }
  /// The rows of a two-column query as "a:b", joined by ",".
  std::string pairsOf(std::string sql) {
    std::string out;
    for (const auto& row : select(std::move(sql))) {
      const auto part = [](const sqlite::SqlValue& v) {
        if (const auto* t = std::get_if<std::string>(&v)) return *t;
        if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
        return std::string("?");
      };
      out += (out.empty() ? "" : ",") + part(row.at(0)) + ":" + part(row.at(1));
    }
    return out;
  }
  std::int64_t count(const std::string& table, const std::string& where = "1") {
    return std::get<std::int64_t>(cell("SELECT COUNT(*) FROM " + table + " WHERE " + where));
  }

  void apply(OperationType type, std::string entityType, std::string entityId, std::optional<Json> data = {}) {
    runUntilComplete(replica.applyOperation(Operation::make(type, std::move(entityType), std::move(entityId),
                                                            std::move(data))));
  }

  TemporaryFolder folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<AppDatabase> client;
  ClientDatabaseOperations replica;
};

}  // namespace tarvex::testing
