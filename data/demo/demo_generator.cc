// SPDX-License-Identifier: MIT
#include "data/demo/demo_generator.h"

#include <algorithm>

#include "core/settings/setting_keys.h"
#include "data/daos/steps/settings.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/database/maintenance/data_wipe.h"
#include "data/demo/demo_seed.h"
#include "data/session/database_session.h"

namespace tarvex {

// Replaces the shop's data with a generated demo café. generateDemoShop runs generateDemoShopOn
// inside one transaction. The settings to keep are read before the wipe and written back after it;
// then master data, business days and returns are seeded in that order, all sharing one DemoSeed,
// whose totals fill the summary.
DemoRunSummary generateDemoShopOn(DatabaseSession& session, const DemoRunOptions& options) {
  // The demo café brings its own business, not its own look: the window keeps
  // the language and the theme this device's user chose.
  std::vector<std::pair<std::string_view, std::string>> kept;
  for (const std::string_view key : {SettingKeys::locale, SettingKeys::themeMode})
    if (auto value = readSetting(session, key)) kept.emplace_back(key, std::move(*value));
  deleteAllRowsOn(session, /*preserveUsers=*/true);
  for (const auto& [key, value] : kept) writeSetting(session, key, value);
  // A trade scale of zero or less is raised to 1.
  demo::DemoSeed seed(options.seed, options.now, std::max(options.tradeScale, 1));
  demo::seedDemoMasterData(session, seed, options);
  demo::simulateDemoBusinessDays(session, seed);
  demo::seedDemoReturns(session, seed);
  return DemoRunSummary{.demoUsersCreated = seed.demoUsersCreated,
                        .sales = static_cast<int>(seed.sales.size()),
                        .turnsClosed = seed.turnsClosed,
                        .returns = seed.returns};
}

Task<DemoRunSummary> generateDemoShop(AppDatabase& database, DemoRunOptions options, bool restartChangeLog) {
  TableSet writes{"users", "permissions", "working_turn_inventory_snapshots", "sync_logs"};
  // The argument matches preserveUsers in generateDemoShopOn, so the declared tables follow the
  // actual wipe; change both together.
  for (const std::string_view table : wipedTables(true)) writes.emplace(table);
  auto running = database.runInTransaction(std::move(writes), [options = std::move(options),
                                                               restartChangeLog](DatabaseSession& session) {
    DemoRunSummary summary = generateDemoShopOn(session, options);
    // Runs after all seeding and in the same transaction, so a rollback undoes the restart along
    // with the data.
    if (restartChangeLog) SyncLogsDao::restartOn(session);
    return summary;
  });
  co_return co_await std::move(running);
}

}  // namespace tarvex
