// SPDX-License-Identifier: MIT
#pragma once
// The inventory hub's tabs in their fixed order: products (the default),
// ingredients, purchases, waste records and returns.
#include <vector>

#include "presentation/layout/section_tab.h"

namespace tarvex {

std::vector<SectionTab> stocksTabs();

inline constexpr const char* stocksSectionIcon = "package-x-generic-symbolic";

}  // namespace tarvex
