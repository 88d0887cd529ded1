// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/async/clock.h"
#include "core/providers/provider.h"

namespace tarvex {

/// The two lines of the bars' and the drawer's clock.
struct ClockText {
  std::string time;  // "09:05:07", 24-hour
  std::string date;  // "Mié, 07 Ene": weekday and month abbreviated, each capitalized
  bool operator==(const ClockText&) const = default;
};

/// The clock at `now` in the language `localeName` (a catalogue's locale
/// name), in the given time zone (an ICU zone id) or the system's.
ClockText clockText(Clock::TimePoint now, std::string_view localeName,
                    const std::optional<std::string>& timeZoneId = std::nullopt);

/// The clock the bars and the drawer show: the system's (a test's own).
extern const Provider<std::shared_ptr<Clock>> shellClockProvider;

}  // namespace tarvex
