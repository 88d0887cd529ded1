// SPDX-License-Identifier: MIT
#include "data/enums/unit_type.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Gives measuring units their display text and message key from a table indexed by the member's
// position. The rows follow the enum, from g at 0 to piece at 6, and must move together with it.
constexpr std::array<EnumLabel, 7> kLabels{{
    {"sGramoG", &AppLocalizations::sGramoG},
    {"sKilogramoKg", &AppLocalizations::sKilogramoKg},
    {"sLibraLb", &AppLocalizations::sLibraLb},
    {"sMililitroMl", &AppLocalizations::sMililitroMl},
    {"sLitroL", &AppLocalizations::sLitroL},
    {"sGalonGal", &AppLocalizations::sGalonGal},
    {"sUnidad", &AppLocalizations::sUnidad},
}};

}  // namespace

std::string label(UnitType member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(UnitType member) { return kLabels[enumIndex(member)].key; }

}  // namespace tarvex
