// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "data/tables/taxes.h"
#include "data/types/date_time.h"

namespace tarvex {

// A tax is in force at a moment when it is active, its start date is absent or
// not after the moment and its end date absent or not before it, compared in
// whole seconds as the dates are stored.

/// The taxes of `taxes` in force at `moment`, in their order.
std::vector<Tax> taxesInForce(const std::vector<Tax>& taxes, DateTime moment);

/// The first moment after `moment` at which the set of taxes in force changes
/// with time alone (a start date reached, the second after an end date), or
/// none when no active tax has a boundary ahead.
std::optional<DateTime> nextValidityChange(const std::vector<Tax>& taxes, DateTime moment);

}  // namespace tarvex
