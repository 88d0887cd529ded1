// SPDX-License-Identifier: MIT
#include "repositories/taxes/taxes_in_force.h"

#include <algorithm>
#include <cstdint>

namespace tarvex {

// Decides which taxes apply at a moment and when that answer next changes with time. Both
// functions skip inactive taxes and compare whole seconds, so they agree at the edges: a tax whose
// end is second 100 is still listed at 100, and nextValidityChange gives 101, the first second
// without it.
std::vector<Tax> taxesInForce(const std::vector<Tax>& taxes, DateTime moment) {
  const std::int64_t now = moment.secondsSinceEpoch();
  std::vector<Tax> inForce;
  for (const Tax& tax : taxes) {
    if (!tax.isActive) continue;
    if (tax.startDate && tax.startDate->secondsSinceEpoch() > now) continue;
    if (tax.endDate && tax.endDate->secondsSinceEpoch() < now) continue;
    inForce.push_back(tax);
  }
  return inForce;
}

std::optional<DateTime> nextValidityChange(const std::vector<Tax>& taxes, DateTime moment) {
  const std::int64_t now = moment.secondsSinceEpoch();
  std::optional<std::int64_t> next;
  auto consider = [&](std::int64_t second) {
    // Only a boundary strictly ahead counts, so a caller that wakes exactly on one is not given
    // the same moment again.
    if (second > now && (!next || second < *next)) next = second;
  };
  for (const Tax& tax : taxes) {
    if (!tax.isActive) continue;
    if (tax.startDate) consider(tax.startDate->secondsSinceEpoch());
    // In force through its end second; out from the next one.
    if (tax.endDate) consider(tax.endDate->secondsSinceEpoch() + 1);
  }
  if (!next) return std::nullopt;
  return DateTime::fromSeconds(*next);
}

}  // namespace tarvex
