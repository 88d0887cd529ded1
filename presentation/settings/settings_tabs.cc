// SPDX-License-Identifier: MIT
#include "presentation/settings/settings_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

std::vector<SettingsTab> settingsTabs() {
  auto l10n = currentL10n();
  auto tab = [](const char* route, std::string_view label, const char* icon) {
    return SettingsTab{route, SubNavigationDestination{icon, icon, std::string(label)}};
  };
  return {
      tab("GeneralSettingsRoute", l10n->sGeneral(), "preferences-system-symbolic"),
      tab("TicketSettingsRoute", l10n->sTicket(), "document-print-symbolic"),
      tab("SyncModeRoute", l10n->sServidor(), "network-server-symbolic"),
      tab("DataManagementRoute", l10n->sDatos(), "drive-harddisk-symbolic"),
      tab("UserManualSettingsRoute", l10n->sManual(), "help-browser-symbolic"),
      tab("ContactRoute", l10n->sSoporte(), "user-available-symbolic"),
      tab("LegalRoute", l10n->sLegal(), "security-high-symbolic"),
  };
}

}  // namespace tarvex
