// SPDX-License-Identifier: MIT
#include "features/management/management_page.h"

#include "core/l10n/app_localizations.h"
#include "presentation/management/management_tabs.h"

namespace tarvex {

ManagementPage::ManagementPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container,
                     SectionHubOptions{.name = "management-page",
                                       .title = std::string(currentL10n()->sGestion()),
                                       .icon = managementSectionIcon,
                                       .tabs = managementTabs()},
                     std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
