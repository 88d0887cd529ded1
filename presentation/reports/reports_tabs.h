// SPDX-License-Identifier: MIT
#pragma once
// The reports hub's ten tabs in their fixed order: summary (the default),
// sales, finance, inventory, stock movements, recommendations, transactions,
// audit log, shift history and kitchen-order history.
#include <vector>

#include "presentation/layout/section_tab.h"

namespace tarvex {

std::vector<SectionTab> reportsTabs();

inline constexpr const char* reportsSectionIcon = "x-office-spreadsheet-symbolic";

}  // namespace tarvex
