// SPDX-License-Identifier: MIT
#include "data/models/payment_method_model.h"

#include "core/l10n/app_localizations.h"
#include "data/models/built_in_payment_methods.h"

namespace tarvex {

// Carries a stored payment method to the screens and the sync payload. Edits go through copyWith,
// which returns a changed copy, and the stored label stays as it is because displayLabel
// translates only on the way out.
PaymentMethodModel PaymentMethodModel::fromRow(const PaymentMethod& row) {
  // Matched to the fields by position; swapping two of the same type would still compile.
  return {row.id,        row.label,    row.iconCode, row.colorValue, row.requiresEvidence,
          row.isBuiltIn, row.active,   row.sortOrder};
}

nlohmann::ordered_json PaymentMethodModel::toMap() const {
  nlohmann::ordered_json map;
  map["id"] = id;
  map["label"] = label;
  map["iconCode"] = iconCode;
  map["colorValue"] = colorValue;
  map["requiresEvidence"] = requiresEvidence;
  map["isBuiltIn"] = isBuiltIn;
  map["active"] = active;
  map["sortOrder"] = sortOrder;
  return map;
}

PaymentMethodModel PaymentMethodModel::copyWith(const Changes& changes) const {
  PaymentMethodModel copy = *this;
  // Tests whether a value was given, not what it is, so false, 0 and an empty text do replace the
  // old one.
  if (changes.label) copy.label = *changes.label;
  if (changes.iconCode) copy.iconCode = *changes.iconCode;
  if (changes.colorValue) copy.colorValue = *changes.colorValue;
  if (changes.requiresEvidence) copy.requiresEvidence = *changes.requiresEvidence;
  if (changes.active) copy.active = *changes.active;
  if (changes.sortOrder) copy.sortOrder = *changes.sortOrder;
  return copy;
}

std::string PaymentMethodModel::displayLabel() const {
  if (!isBuiltIn) {
    return label;
  }
  const auto l10n = currentL10n();
  if (label == "Efectivo" || label == "Cash") return std::string(l10n->sEfectivo());
  if (label == "Tarjeta" || label == "Card") return std::string(l10n->sTarjeta());
  if (label == "Transferencia" || label == "Bank Transfer") return std::string(l10n->sTransferencia());
  // The house account has one name in every language.
  if (isHouseAccountLabel(label) || label == "House account") return std::string(kHouseAccount.label);
  // A built-in method with an unrecognised label shows it as stored.
  return label;
}

}  // namespace tarvex
