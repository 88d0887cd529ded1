// SPDX-License-Identifier: MIT
#pragma once
// The demo café: the business data replaced by a plausible café and 180 days
// of its trading, written straight through the data layer in one
// transaction (a failure anywhere leaves the database as it was).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "data/demo/demo_pictures.h"
#include "data/types/date_time.h"

namespace tarvex {

class AppDatabase;
class DatabaseSession;

struct DemoRunOptions {
  DateTime now = DateTime::now();  ///< the run's "now"
  std::uint64_t seed = 20260512;
  /// The demo users' one password; stored hashed only.
  std::string password;
  demo::DemoPhotos photos;
  /// Where fetched avatars are written ("avatars" of the support folder); none: no avatar files.
  std::optional<std::filesystem::path> avatarFolder;
  /// How many times the demo café's trade each day sees: 1 is the demo
  /// café; the benchmarks' busy café sells 16 times as much.
  int tradeScale = 1;
};

struct DemoRunSummary {
  int demoUsersCreated = 0;
  int sales = 0;
  int turnsClosed = 0;
  int returns = 0;
};

/// Worker side, inside the caller's transaction: the business tables emptied
/// with the users kept, the master data, the day walk and the returns.
/// @throw std::logic_error "No hay usuarios disponibles para el mock." when no user is left to pick
DemoRunSummary generateDemoShopOn(DatabaseSession& session, const DemoRunOptions& options);

/// generateDemoShopOn in one transaction; with `restartChangeLog` the change
/// log restarts with a gap in the same transaction, so every terminal's next
/// resynchronisation is a full snapshot.
Task<DemoRunSummary> generateDemoShop(AppDatabase& database, DemoRunOptions options, bool restartChangeLog);

}  // namespace tarvex
