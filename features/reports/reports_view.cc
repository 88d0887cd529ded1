// SPDX-License-Identifier: MIT
#include "features/reports/reports_view.h"

#include "features/common/layout/section_hubs.h"

namespace tarvex {

// Hands the reports section's options, page factory and shell hooks to the shared hub page, adding
// no behaviour itself.
ReportsView::ReportsView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container, sectionHubOptions(SectionHub::reports), std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
