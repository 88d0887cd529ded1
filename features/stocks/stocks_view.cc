// SPDX-License-Identifier: MIT
#include "features/stocks/stocks_view.h"

#include "core/l10n/app_localizations.h"
#include "presentation/stocks/stocks_tabs.h"

namespace tarvex {

StocksView::StocksView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container,
                     SectionHubOptions{.name = "stocks-page",
                                       .title = std::string(currentL10n()->sInventario()),
                                       .icon = stocksSectionIcon,
                                       .tabs = stocksTabs()},
                     std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
