// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/async/clock.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @brief What a write stamps a new row with: the time it is made and a new
/// id. The database's options give the sources; by default the system clock
/// and random version-4 UUIDs. Called on the worker and on the main thread,
/// so the sources must be safe to call from either.
class RowStamps {
 public:
  /// Null clock: systemClock(); empty source: generateUuid().
  explicit RowStamps(std::shared_ptr<Clock> clock = nullptr, std::function<std::string()> newId = {});

  /// The local time now, to the microsecond.
  DateTime now() const;
  /// A new row id, in the text form of generateUuid().
  std::string newId() const;

 private:
  std::shared_ptr<Clock> clock_;
  std::function<std::string()> newId_;
};

}  // namespace tarvex
