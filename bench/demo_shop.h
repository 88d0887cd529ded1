// SPDX-License-Identifier: MIT
#pragma once
// The demo café over a database file of its own: 180 days of trading built
// by the demo generator, for the benchmarks of reports, lists and searches
// (and for tests that want a shop that looks real). The same seed and the
// same `now` give the same rows, ids and password hashes apart.
#include <cstdint>
#include <memory>
#include <string>

#include "bench_support.h"
#include "data/database/app_database.h"
#include "data/demo/demo_generator.h"

namespace tarvex::bench {

inline constexpr const char* kDemoShopPassword = "demo-shop-pass";

/// Opens (creating) the database at `path` and fills it with the demo café.
inline std::shared_ptr<AppDatabase> buildDemoShop(const std::string& path, std::uint64_t seed = 20260512,
                                                  DateTime now = DateTime::now(),
                                                  DemoRunSummary* summary = nullptr, int tradeScale = 1) {
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{path, nullptr, false});
  const DemoRunSummary built = runOnMainLoop(generateDemoShop(
      *database, DemoRunOptions{.now = now, .seed = seed, .password = kDemoShopPassword, .photos = {}, .avatarFolder = {},
                                .tradeScale = tradeScale},
      /*restartChangeLog=*/false));
  if (summary) *summary = built;
  return database;
}

}  // namespace tarvex::bench
