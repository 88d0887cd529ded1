// SPDX-License-Identifier: MIT
#pragma once
// How long ago a kitchen order was made, as its card's badge says it, and the
// clock and the ticker that keep the badges current.

#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/providers/provider.h"
#include "data/types/date_time.h"

namespace tarvex {

/// From this age on an order's badge is a warning.
inline constexpr int kComandaOverdueMinutes = 15;
/// The badges are rebuilt this often.
inline constexpr Clock::Duration kComandaElapsedTick = std::chrono::seconds(15);

struct ComandaElapsed {
  std::string text;
  bool overdue = false;
  bool operator==(const ComandaElapsed&) const = default;
};

/// "ahora" below a minute (and for a creation time ahead of now), "hace N min"
/// below an hour, "hace N h" below a day, else the creation time "dd/MM HH:mm"
/// (local time). Whole minutes and hours, fractions dropped. The same texts in
/// every language.
ComandaElapsed comandaElapsed(DateTime createdAt, DateTime now);

/// A moment in local time with a strftime pattern ("%d/%m/%Y %H:%M").
std::string formatComandaMoment(DateTime moment, const char* pattern);

/// The clock of the board's badges; tests override it.
extern const Provider<std::shared_ptr<Clock>> comandasClockProvider;

/// A counter that goes up every 15 s of the badge clock, starting at 0 when
/// first listened to. Disposed when nothing watches it.
extern const StreamProvider<int> comandasElapsedTickerProvider;

}  // namespace tarvex
