// SPDX-License-Identifier: MIT
#include "features/stocks/stocks_view.h"

#include "features/common/layout/section_hubs.h"

namespace tarvex {

// Builds the inventory hub by handing the shared hub page the stocks section's options, the page
// factory and the hooks.
StocksView::StocksView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container, sectionHubOptions(SectionHub::stocks), std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
