// SPDX-License-Identifier: MIT
#pragma once
// The management section: twelve administration lists under one side
// navigation, users first. Each list is the page of its own route.
#include "features/common/layout/section_hub_page.h"

namespace tarvex {

/// Widget names: the SubNavigationShell's, and each tab's page in a holder
/// "management-page-<RouteName>" inside "management-pages".
class ManagementPage : public SectionHubPage {
 public:
  ManagementPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
};

}  // namespace tarvex
