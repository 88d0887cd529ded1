// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_summary.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/values/format_real.h"
#include "data/enums/return_reason.h"
#include "presentation/working_turns_history/turn_details_format.h"

namespace tarvex {
namespace {

// Works out the figures of a shift's summary and the texts of its movement, waste and return rows.
// The id from turnCashMethodId goes to turnOtherMethods, which leaves that method out of its sum.
// turnItemLookup is built from the two sheets and then handed to the row functions, which find an
// item's name and unit in it. No state is kept between calls, so the results depend on the
// arguments, the language and the local time zone.
std::string joinTurnTexts(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += " · ";
    joined += part;
  }
  return joined;
}

}  // namespace

std::optional<std::string> turnCashMethodId(const std::vector<PaymentMethodModel>& activeMethods) {
  // Holds pointers into activeMethods, valid here because that vector is not changed; the id is
  // copied out on return.
  std::vector<const PaymentMethodModel*> builtIn;
  for (const PaymentMethodModel& method : activeMethods)
    if (method.isBuiltIn && !method.requiresEvidence) builtIn.push_back(&method);
  // Stable, so a tie goes to the method listed first: with sort orders 2, 1, 1 the first of the
  // two ones is chosen.
  std::stable_sort(builtIn.begin(), builtIn.end(),
                   [](const auto* a, const auto* b) { return a->sortOrder < b->sortOrder; });
  if (!builtIn.empty()) return builtIn.front()->id;
  for (const PaymentMethodModel& method : activeMethods)
    if (method.label == "Efectivo") return method.id;
  return std::nullopt;
}

TurnOtherMethods turnOtherMethods(const ZReport& report, const std::optional<std::string>& cashMethodId) {
  TurnOtherMethods others;
  for (const auto& [method, amount] : report.byMethod) {
    // With cash 60, card 30 and transfer 20 the total is 50. Without a cash id nothing is skipped,
    // so the sum covers the whole report.
    if (cashMethodId && method == *cashMethodId) continue;
    others.entries.emplace_back(method, amount);
    others.total += amount;
  }
  return others;
}

double turnAverageTicket(const ZReport& report) {
  // The guard avoids dividing by zero when the shift has no sales.
  return report.count < 1 ? 0.0 : report.total / static_cast<double>(report.count);
}

TurnDifferenceTone turnDifferenceTone(double difference) {
  // A stored cent may read back a hair under 0.01: it still counts as a cent.
  if (std::abs(difference) < 0.01 - 1e-9) return TurnDifferenceTone::balanced;
  // 0.01 is a surplus and -0.01 a shortage; 0.004 has already returned as balanced.
  return difference > 0 ? TurnDifferenceTone::surplus : TurnDifferenceTone::shortage;
}

std::string turnDetailsSubtitle(const WorkingTurnWithUser& turn, const AppLocalizations& l10n) {
  const WorkingTurn& shift = turn.workingTurn;
  std::string text = turn.user.name + " · " + formatTurnDateTime(shift.startTime) + " → " +
                     (shift.endTime ? formatTurnDateTime(*shift.endTime) : std::string("…"));
  text += " · " + turn.duration() + " · ";
  text += shift.endTime ? std::string(l10n.sCerrado()) : std::string(l10n.sEnCurso());
  return text;
}

TurnItemLookup turnItemLookup(const TurnSheets& sheets) {
  TurnItemLookup lookup;
  for (const auto* sheet : {&sheets.initial, &sheets.finalSnapshot})
    for (const TurnSnapshotItem& item : *sheet) {
      lookup.names[item.id] = item.name;
      lookup.units[item.id] = item.unit;
    }
  return lookup;
}

std::string turnMovementQuantity(const TurnItemLookup& lookup, const std::string& entityId, double qty,
                                 const AppLocalizations& l10n) {
  const auto unit = lookup.units.find(entityId);
  // No symbol results when the id is in neither sheet, the item has no unit, or its unit name is
  // not in the symbol table. The quantity then stands alone.
  const std::optional<std::string> symbol = unit == lookup.units.end() ? std::nullopt : turnUnitSymbol(unit->second);
  return l10n.sCantCantidad(turnQuantityText(symbol, qty));
}

TurnRowTexts turnMovementRowTexts(const TurnStockMovementEntry& movement, const TurnItemLookup& lookup,
                                  const AppLocalizations& l10n) {
  std::string subtitle = turnMovementQuantity(lookup, movement.entityId, movement.qty, l10n);
  if (movement.reason) subtitle += " · " + *movement.reason;
  return {movement.entityName, std::move(subtitle), formatTurnMoment(movement.createdAt)};
}

TurnRowTexts turnWasteRowTexts(const TurnWasteEntry& waste, const TurnItemLookup& lookup, const AppLocalizations& l10n) {
  // Names come from the sheets. An item in neither takes the waste reason as its title, which then
  // also opens the subtitle.
  const auto name = lookup.names.find(waste.entityId);
  std::string subtitle = waste.reasonText + " · " + turnMovementQuantity(lookup, waste.entityId, waste.qty, l10n);
  if (waste.desc) subtitle += " · " + *waste.desc;
  return {name == lookup.names.end() ? waste.reasonText : name->second, std::move(subtitle),
          formatTurnMoment(waste.createdAt)};
}

TurnRowTexts turnReturnRowTexts(const TurnReturnEntry& entry, const std::string& symbol) {
  std::vector<std::string> items;
  for (const auto& [name, qty] : entry.items) items.push_back(name + " ×" + std::to_string(qty));
  std::vector<std::string> details;
  // An empty reason is skipped before the conversion, so only a stored value is looked up.
  if (!entry.reason.empty()) details.push_back(label(returnReasonFromDbValue(entry.reason)));
  if (entry.notes && !entry.notes->empty()) details.push_back(*entry.notes);
  const std::string detail = joinTurnTexts(details);
  // Without items the detail becomes the title and stays the subtitle too. Otherwise the title
  // lists them, as in "Té ×2 · Pan ×1".
  return {items.empty() ? detail : joinTurnTexts(items), detail,
          symbol + formatFixed(entry.total, 2) + " · " + formatTurnMoment(entry.createdAt)};
}

}  // namespace tarvex
