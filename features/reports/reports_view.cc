// SPDX-License-Identifier: MIT
#include "features/reports/reports_view.h"

#include "core/l10n/app_localizations.h"
#include "presentation/reports/reports_tabs.h"

namespace tarvex {

ReportsView::ReportsView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks)
    : SectionHubPage(container,
                     SectionHubOptions{.name = "reports-page",
                                       .title = std::string(currentL10n()->sReportes()),
                                       .icon = reportsSectionIcon,
                                       .tabs = reportsTabs()},
                     std::move(pageFactory), std::move(hooks)) {}

}  // namespace tarvex
