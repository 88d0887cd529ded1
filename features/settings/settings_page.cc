// SPDX-License-Identifier: MIT
#include "features/settings/settings_page.h"

#include "features/common/layout/section_hubs.h"

namespace tarvex {

// Hands the settings section's options to the shared hub page, whose base class does the rest of
// the work.
SettingsPage::SettingsPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container, sectionHubOptions(SectionHub::settings), std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
