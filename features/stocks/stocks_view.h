// SPDX-License-Identifier: MIT
#pragma once
// The inventory module: its five tabs (products, ingredients, purchases,
// waste records, returns) under the section's side rail, or a strip of tabs
// above them below 600 pixels. Each tab is its route's page, made on its
// first visit.
#include "features/common/layout/section_hub_page.h"

namespace tarvex {

class StocksView : public SectionHubPage {
 public:
  StocksView(ProviderContainer& container, RoutePageFactory pageFactory, ShellHooks hooks = {});
};

}  // namespace tarvex
