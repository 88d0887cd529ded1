// SPDX-License-Identifier: MIT
#include "data/enums/tarvex_modules.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Gives permission modules their labels and message keys, both taken from the row at the member's
// position. Rows must keep the enum's order: pos has index 1 and so reads the sPuntoDeVenta row,
// whatever the key says.
constexpr std::array<EnumLabel, 7> kLabels{{
    {"sPanel", &AppLocalizations::sPanel},
    {"sPuntoDeVenta", &AppLocalizations::sPuntoDeVenta},
    {"sInventario", &AppLocalizations::sInventario},
    {"sReportes", &AppLocalizations::sReportes},
    {"sGestion", &AppLocalizations::sGestion},
    {"sConfiguracion", &AppLocalizations::sConfiguracion},
    {"sComandas", &AppLocalizations::sComandas},
}};

}  // namespace

std::string label(TarvexModules member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(TarvexModules member) { return kLabels[enumIndex(member)].key; }

}  // namespace tarvex
