// SPDX-License-Identifier: MIT
#include "features/settings/settings_page.h"

#include "core/l10n/app_localizations.h"
#include "presentation/settings/settings_tabs.h"

namespace tarvex {

SettingsPage::SettingsPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container,
                     SectionHubOptions{.name = "settings-page",
                                       .title = std::string(currentL10n()->sConfiguracion()),
                                       .icon = settingsSectionIcon,
                                       .tabs = settingsTabs()},
                     std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
