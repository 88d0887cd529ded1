// SPDX-License-Identifier: MIT
#pragma once
// The reports section: its ten tabs under the section's navigation, each the
// page of its own route, made on its first visit.
#include "features/common/layout/section_hub_page.h"

namespace tarvex {

class ReportsView : public SectionHubPage {
 public:
  ReportsView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
};

}  // namespace tarvex
