// SPDX-License-Identifier: MIT
#include "presentation/settings/settings_tabs.h"

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Builds the list anew at each call, so the titles are in the language current at that moment.
// Each entry joins a route name, a translated title and an icon name; moving an entry changes the
// index of those it passes.
std::vector<SettingsTab> settingsTabs() {
  auto l10n = currentL10n();
  return {
      sectionTab("GeneralSettingsRoute", l10n->sGeneral(), "preferences-system-symbolic"),
      sectionTab("TicketSettingsRoute", l10n->sTicket(), "document-print-symbolic"),
      sectionTab("SyncModeRoute", l10n->sServidor(), "network-server-symbolic"),
      sectionTab("DataManagementRoute", l10n->sDatos(), "drive-harddisk-symbolic"),
      sectionTab("UserManualSettingsRoute", l10n->sManual(), "help-browser-symbolic"),
      sectionTab("ContactRoute", l10n->sSoporte(), "user-available-symbolic"),
      sectionTab("LegalRoute", l10n->sLegal(), "security-high-symbolic"),
  };
}

}  // namespace tarvex
