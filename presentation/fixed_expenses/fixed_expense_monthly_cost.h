// SPDX-License-Identifier: MIT
#pragma once
// What the fixed expenses cost in an average month: the one figure the
// fixed-expenses screen totals and the product editor spreads over the
// sales when it suggests a selling price.
#include <vector>

#include "data/tables/fixed_expenses.h"

namespace tarvex {

/// The fixed expense's amount times the bookings its schedule makes in a
/// year (each hour of a daily one over 365 days, each day of a weekly one
/// over 52 weeks, each day of a monthly one over 12 months, each day of each
/// month of an annual one), every `frequencyInterval`-th period (1 or less:
/// every one), over 12. The schedule's case decides, as it does what is
/// booked; a schedule that does not read counts one booking per period of
/// the frequency.
double monthlyEquivalent(const FixedExpense& fixedExpense);

/// The monthly equivalents of the active ones, summed; paused ones add nothing.
double monthlyFixedCost(const std::vector<FixedExpense>& fixedExpenses);

}  // namespace tarvex
