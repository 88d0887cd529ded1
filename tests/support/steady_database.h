// SPDX-License-Identifier: MIT
#pragma once
// A database whose new rows are stamped the same on every run: the time of a
// stopped clock and ids counted up from one, so that what a screen shows of
// them (a date, an id's start) is the same in every screenshot.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "data/database/app_database.h"
#include "support/manual_clock.h"

namespace tarvex::testing {

/// Ids in generateUuid()'s form, "00000001-0000-4000-8000-000000000000" and
/// on, counted up in their first group, the part a screen shows of an id;
/// `series` in the last group keeps the ids of several databases of one test
/// apart (safe from any thread).
inline std::function<std::string()> countedIds(std::uint32_t series = 0) {
  auto next = std::make_shared<std::atomic<std::uint64_t>>(0);
  return [next, series] {
    char text[37];
    std::snprintf(text, sizeof text, "%08llx-0000-4000-8000-%012lx", static_cast<unsigned long long>(++*next),
                  static_cast<unsigned long>(series));
    return std::string(text);
  };
}

/// The options of a database at `path` stamped by `clock` (ManualClock's
/// start when none) and countedIds(); no temporary-folder setting.
inline AppDatabase::Options steadyDatabaseOptions(std::string path, std::shared_ptr<Clock> clock = nullptr) {
  AppDatabase::Options options{std::move(path), nullptr, false};
  options.clock = clock ? std::move(clock) : std::make_shared<ManualClock>();
  options.newId = countedIds();
  return options;
}

}  // namespace tarvex::testing
