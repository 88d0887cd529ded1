// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "data/database/schema_hooks.h"

namespace tarvex {

/// @brief The application's schema callbacks: creation in create order, the
/// upgrades (with the legacy dump and wipe below version 24) and the open-time
/// maintenance. Runs on the database worker like every hook.
class SchemaMigrations final : public SchemaHooks {
 public:
  /// `appSupportFolder` receives the legacy dump; nullopt when it does not
  /// resolve (the dump is then skipped with an error line, the wipe goes on).
  explicit SchemaMigrations(std::optional<std::string> appSupportFolder);

  void onCreate(sqlite::Connection& connection) override;
  void onUpgrade(sqlite::Connection& connection, int from, int to) override;
  void beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) override;

 private:
  std::optional<std::string> appSupportFolder_;
};

}  // namespace tarvex
