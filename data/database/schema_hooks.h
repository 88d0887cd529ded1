// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex {

/// @brief What beforeOpen is told about the opening in progress.
struct OpeningDetails {
  /// The user version found in the file; nullopt for a new file (user version 0).
  std::optional<int> versionBefore;
  /// The schema version being opened: always AppDatabase::schemaVersion.
  int versionNow = 0;

  bool wasCreated() const noexcept { return !versionBefore.has_value(); }
  bool hadUpgrade() const noexcept { return versionBefore.has_value() && *versionBefore != versionNow; }
};

/// @brief The three schema callbacks of the opening sequence.
///
/// The database calls them on its worker thread, once, at the first statement,
/// with the only connection, without an enclosing transaction (each step
/// manages its own), in this order: onCreate (new file) or onUpgrade (file at
/// another version, lower or higher), then beforeOpen. The user version is
/// written only after all of them returned; an exception from any of them ends
/// the opening, fails the statement that triggered it and leaves the recorded
/// version as it was.
class SchemaHooks {
 public:
  virtual ~SchemaHooks() = default;

  /// A new file: create every table, in create order.
  virtual void onCreate(sqlite::Connection& connection) = 0;
  /// A file recorded at `from` (not 0, not `to`); `to` is the schema version.
  virtual void onUpgrade(sqlite::Connection& connection, int from, int to) = 0;
  /// Every opening, after the above.
  virtual void beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) = 0;
};

/// The application's schema callbacks: creation, the upgrades and the open-time maintenance.
std::unique_ptr<SchemaHooks> makeAppSchemaHooks();

/// Creates every declared table in create order, then the sale lines' time
/// column of our own (maintenance/sale_line_times.h); what onCreate does.
void createAllTables(sqlite::Connection& connection);

}  // namespace tarvex
