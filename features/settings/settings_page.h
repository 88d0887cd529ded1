// SPDX-License-Identifier: MIT
#pragma once
// The settings section: seven tabs under one side navigation, the general
// settings first. Each tab is the page of its own route.
#include "features/common/layout/section_hub_page.h"

namespace tarvex {

/// Widget names: the SubNavigationShell's, and each tab's page in a holder
/// "settings-page-<RouteName>" inside "settings-pages".
class SettingsPage : public SectionHubPage {
 public:
  SettingsPage(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
};

}  // namespace tarvex
