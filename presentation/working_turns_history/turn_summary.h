// SPDX-License-Identifier: MIT
#pragma once
// The figures of a shift's summary tab and the texts of its movements tab,
// from the shift's Z report and the rows the details queries read.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/models/payment_method_model.h"
#include "data/models/z_report.h"
#include "presentation/working_turns_history/turn_details_providers.h"

namespace tarvex {

class AppLocalizations;

/// The cash method among the active ones: the first built-in method that
/// needs no evidence by sort order, else the first labelled "Efectivo".
std::optional<std::string> turnCashMethodId(const std::vector<PaymentMethodModel>& activeMethods);

/// The report's methods other than cash, in the report's order, with their sum.
struct TurnOtherMethods {
  std::vector<std::pair<std::string, double>> entries{};
  double total = 0;
  bool operator==(const TurnOtherMethods&) const = default;
};
TurnOtherMethods turnOtherMethods(const ZReport& report, const std::optional<std::string>& cashMethodId);

/// The total over the sales, 0 without sales.
double turnAverageTicket(const ZReport& report);

/// The difference row's colour: balanced below a cent either way.
enum class TurnDifferenceTone { balanced, surplus, shortage };
TurnDifferenceTone turnDifferenceTone(double difference);

/// Opener · start → end (or "…") · duration · "Closed" or "In progress".
std::string turnDetailsSubtitle(const WorkingTurnWithUser& turn, const AppLocalizations& l10n);

/// Item id → name and unit from the opening sheet, then the closing one
/// (which wins for an id in both).
struct TurnItemLookup {
  std::map<std::string, std::string> names{};
  std::map<std::string, std::optional<std::string>> units{};
};
TurnItemLookup turnItemLookup(const TurnSheets& sheets);

/// "Qty: " and the quantity in the item's unit when the lookup knows it.
std::string turnMovementQuantity(const TurnItemLookup& lookup, const std::string& entityId, double qty,
                                 const AppLocalizations& l10n);

struct TurnRowTexts {
  std::string title{};
  std::string subtitle{};
  std::string trailing{};
  bool operator==(const TurnRowTexts&) const = default;
};
TurnRowTexts turnMovementRowTexts(const TurnStockMovementEntry& movement, const TurnItemLookup& lookup,
                                  const AppLocalizations& l10n);
TurnRowTexts turnWasteRowTexts(const TurnWasteEntry& waste, const TurnItemLookup& lookup, const AppLocalizations& l10n);
/// `symbol` is the base currency's ("$" when there is none).
TurnRowTexts turnReturnRowTexts(const TurnReturnEntry& entry, const std::string& symbol);

}  // namespace tarvex
