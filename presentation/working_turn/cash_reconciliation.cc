// SPDX-License-Identifier: MIT
#include "presentation/working_turn/cash_reconciliation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/l10n/app_localizations.h"

namespace tarvex {

namespace {

// Compares counted cash with expected cash in whole cents and words the outcome for the close-turn
// dialog. Amounts become integers before they are subtracted or compared, which keeps binary
// fractions from tipping a close result. The label and the pill then work from the stored kind and
// tolerance flag without computing again.
std::int64_t cents(double amount) { return std::llround(amount * 100.0); }

}  // namespace

std::optional<CashReconciliation> reconcileCash(double expectedCash, double tolerance,
                                                std::optional<double> declaredCash) {
  if (!declaredCash) return std::nullopt;
  // Counted 100.10 against expected 99.95 gives 10010 - 9995 = 15, stored as 0.15. A tolerance of
  // 0.15 accepts it; 0.10 makes it a surplus.
  const std::int64_t difference = cents(*declaredCash) - cents(expectedCash);
  CashReconciliation result;
  result.difference = static_cast<double>(difference) / 100.0;
  result.withinTolerance = std::llabs(difference) <= cents(tolerance);
  if (!result.withinTolerance)
    result.kind = difference > 0 ? CashDifferenceKind::surplus : CashDifferenceKind::shortage;
  return result;
}

std::string cashDifferenceLabel(CashDifferenceKind kind, const AppLocalizations& l10n) {
  switch (kind) {
    case CashDifferenceKind::surplus:
      return std::string(l10n.sSobrante());
    case CashDifferenceKind::shortage:
      return std::string(l10n.sFaltante());
    case CashDifferenceKind::balanced:
      break;
  }
  return std::string(l10n.sDestarvex());
}

std::string cashReconciliationPill(const CashReconciliation& reconciliation, const AppLocalizations& l10n) {
  // Must come first: within tolerance the kind is balanced even when the difference is not zero.
  if (reconciliation.withinTolerance) return std::string(l10n.sDentroDeLaTolerancia());
  return cashDifferenceLabel(reconciliation.kind, l10n) + " · " + std::string(l10n.sFueraDeLaTolerancia());
}

int turnMetricColumns(int width) {
  if (width >= 720) return 4;
  if (width >= 420) return 2;
  return 1;
}

}  // namespace tarvex
