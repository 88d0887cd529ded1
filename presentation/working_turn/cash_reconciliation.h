// SPDX-License-Identifier: MIT
#pragma once
// The close-turn dialog's comparison of the counted cash with the cash
// expected in the drawer. Money is compared in whole cents, so 0.02 - 0.03
// is -0.01 and a difference exactly at the tolerance is within it.

#include <optional>
#include <string>

namespace tarvex {

class AppLocalizations;

enum class CashDifferenceKind { balanced, surplus, shortage };

struct CashReconciliation {
  double difference = 0;  ///< declared - expected, in whole cents
  bool withinTolerance = true;
  /// balanced within tolerance, else surplus above 0 and shortage below.
  CashDifferenceKind kind = CashDifferenceKind::balanced;
  bool operator==(const CashReconciliation&) const = default;
};

/// None while nothing is counted.
std::optional<CashReconciliation> reconcileCash(double expectedCash, double tolerance,
                                                std::optional<double> declaredCash);

/// The difference row's label: "Cash difference", "Surplus" or "Shortage".
std::string cashDifferenceLabel(CashDifferenceKind kind, const AppLocalizations& l10n);
/// The status pill: "Within tolerance", or the row's label, " · " and
/// "Outside tolerance".
std::string cashReconciliationPill(const CashReconciliation& reconciliation, const AppLocalizations& l10n);

/// The metric cards' columns for the width: 4 from 720, 2 from 420, else 1.
int turnMetricColumns(int width);

}  // namespace tarvex
