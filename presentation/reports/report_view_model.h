// SPDX-License-Identifier: MIT
#pragma once
// The values the report figures yield beyond the repository's own rows.
// Nothing is rounded here: the screens format what they show.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/types/date_time.h"

namespace tarvex {

struct SalesSummary;

/// Net sales of the period against the gross takings per payment method.
struct SalesReport {
  double totalSales = 0.0;  ///< sale totals less their returned totals
  std::int64_t salesCount = 0;
  std::map<std::string, double> byMethod{};  ///< payment method id to gross sale totals
  bool operator==(const SalesReport&) const = default;

  static SalesReport fromSummary(const SalesSummary& summary);
};

/// The share of revenue of the three products sold in the largest quantities.
struct SalesConcentration {
  double pct = 0.0;  ///< 0…100
  double topRevenue = 0.0;
  double totalRevenue = 0.0;
  bool operator==(const SalesConcentration&) const = default;
};

/// One point of a projected dated value.
struct ProjectedValue {
  DateTime date{};
  double value = 0.0;
  bool operator==(const ProjectedValue&) const = default;
};

struct ProjectionPoint {
  DateTime date{};
  double actual = 0.0;
  std::optional<double> projected{};
  bool operator==(const ProjectionPoint&) const = default;
};

/// A least-squares line through the daily totals, indexed by days with sales.
struct SalesProjection {
  double slope = 0.0;
  double intercept = 0.0;
  double rSquared = 0.0;  ///< 0 when undefined
  ProjectedValue nextDay{};
  ProjectedValue nextWeek{};
  ProjectedValue nextMonth{};
  std::vector<ProjectionPoint> points{};  ///< the observed days, then seven projected ones
  bool operator==(const SalesProjection&) const = default;
};

/// One day of revenue against its cost of goods and its booked expenses.
struct BreakEvenRow {
  DateTime date{};  ///< local midnight
  double revenue = 0.0;
  double variableCost = 0.0;
  double fixedCost = 0.0;
  double totalCost = 0.0;
  double profit = 0.0;  ///< revenue - variableCost - fixedCost
  bool operator==(const BreakEvenRow&) const = default;
};

}  // namespace tarvex
