// SPDX-License-Identifier: MIT
#include "data/enums/comanda_status.h"

#include "core/l10n/app_localizations.h"
#include "data/enums/enum_label.h"

namespace tarvex {
namespace {

// Maps a kitchen order status to its label, its next-step caption, their message keys and a colour
// role. Both tables are indexed by the member's position, so their rows must keep the enum's
// declaration order: a reordered enum would still compile but show the wrong texts. The tables
// hold accessors rather than texts, and enumLabelText resolves them on each call.
constexpr std::array<EnumLabel, 6> kLabels{{
    {"sBloqueado", &AppLocalizations::sBloqueado},
    {"sPendiente", &AppLocalizations::sPendiente},
    {"sEnPreparacion", &AppLocalizations::sEnPreparacion},
    {"sListo", &AppLocalizations::sListo},
    {"sEntregado", &AppLocalizations::sEntregado},
    {"sCancelado", &AppLocalizations::sCancelado},
}};

}  // namespace

std::string label(ComandaStatus member) { return enumLabelText(kLabels[enumIndex(member)]); }

std::string_view labelKey(ComandaStatus member) { return kLabels[enumIndex(member)].key; }

// The statuses without a next step have no caption.
constexpr std::array<EnumLabel, 6> kActionLabels{{
    {"", nullptr},
    {"sIniciarPreparacion", &AppLocalizations::sIniciarPreparacion},
    {"sMarcarComoListo", &AppLocalizations::sMarcarComoListo},
    {"sMarcarComoEntregado", &AppLocalizations::sMarcarComoEntregado},
    {"", nullptr},
    {"", nullptr},
}};

std::string actionLabel(ComandaStatus member) {
  const EnumLabel& caption = kActionLabels[enumIndex(member)];
  // pendiente (index 1) gives the sIniciarPreparacion text; bloqueado, entregado and cancelado (0,
  // 4 and 5) have no accessor and give an empty string.
  return caption.text == nullptr ? std::string() : enumLabelText(caption);
}

std::string_view actionLabelKey(ComandaStatus member) { return kActionLabels[enumIndex(member)].key; }

ThemeColorRole colorRoleFor(ComandaStatus member) {
  switch (member) {
    case ComandaStatus::pendiente: return ThemeColorRole::tertiary;
    case ComandaStatus::enPreparacion: return ThemeColorRole::primary;
    case ComandaStatus::listo: return ThemeColorRole::secondary;
    case ComandaStatus::cancelado: return ThemeColorRole::error;
    // These two leave the switch and share the role returned after it.
    case ComandaStatus::bloqueado:
    case ComandaStatus::entregado: break;
  }
  return ThemeColorRole::onSurfaceVariant;
}

}  // namespace tarvex
