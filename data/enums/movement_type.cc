// SPDX-License-Identifier: MIT
#include "data/enums/movement_type.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Labels stock movement kinds by position in a table and parses their stored names, throwing on
// unknown text rather than choosing a default.
constexpr std::array<EnumLabel, 3> kLabels{{
    {"sEntrada", &AppLocalizations::sEntrada},
    {"sSalida", &AppLocalizations::sSalida},
    {"sAjuste", &AppLocalizations::sAjuste},
}};

}  // namespace

std::string label(MovementType member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(MovementType member) { return kLabels[enumIndex(member)].key; }

MovementType movementTypeFromDbValue(std::string_view text) {
  // The declared name is "in_", which the lookup below would not match with "in"; both spellings
  // therefore give in_.
  if (text == "in") return MovementType::in_;
  if (auto member = enumByName<MovementType>(text)) return *member;
  throw UnsupportedOperation("Unknown movement type: " + std::string(text));
}

}  // namespace tarvex
