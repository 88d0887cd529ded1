// SPDX-License-Identifier: MIT
#include "features/management/management_page.h"

#include "features/common/layout/section_hubs.h"

namespace tarvex {

// Sets up the shared hub page with the management section's options, moving the page factory and
// shell hooks into it.
ManagementPage::ManagementPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container, sectionHubOptions(SectionHub::management), std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
