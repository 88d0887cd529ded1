// SPDX-License-Identifier: MIT
#include "features/common/layout/section_hubs.h"

#include "core/l10n/app_localizations.h"
#include "presentation/management/management_tabs.h"
#include "presentation/reports/reports_tabs.h"
#include "presentation/settings/settings_tabs.h"
#include "presentation/stocks/stocks_tabs.h"

namespace tarvex {
namespace {

// Describes each hub as a row of constants and turns a row into the options of its page. A row
// holds functions for the title and the tabs, not their results, so both are worked out at each
// call and the title follows the current language.
struct HubEntry {
  const char* name;
  std::string_view (AppLocalizations::*title)() const;
  const char* icon;
  std::vector<SectionTab> (*tabs)();
};

// In the order of SectionHub.
constexpr HubEntry kHubs[] = {
    {"management-page", &AppLocalizations::sGestion, managementSectionIcon, managementTabs},
    {"settings-page", &AppLocalizations::sConfiguracion, settingsSectionIcon, settingsTabs},
    {"stocks-page", &AppLocalizations::sInventario, stocksSectionIcon, stocksTabs},
    {"reports-page", &AppLocalizations::sReportes, reportsSectionIcon, reportsTabs},
};

}  // namespace

SectionHubOptions sectionHubOptions(SectionHub hub) {
  // The enum's value is the row number: stocks is 2 and picks the third row. A new hub needs its
  // row at the same position.
  const HubEntry& entry = kHubs[static_cast<std::size_t>(hub)];
  const auto l10n = currentL10n();
  return SectionHubOptions{.name = entry.name,
                           .title = std::string(((*l10n).*entry.title)()),
                           .icon = entry.icon,
                           .tabs = entry.tabs()};
}

}  // namespace tarvex
