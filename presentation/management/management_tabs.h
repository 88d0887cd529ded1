// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "presentation/layout/section_tab.h"

namespace tarvex {

using ManagementTab = SectionTab;

/// The hub's tabs in their fixed order (the tab index is the position):
/// users, customers, suppliers, expenses, fixed expenses, payroll, expense
/// categories, product categories, payment methods, currencies, areas,
/// taxes. Every user who can open the section sees all of them.
std::vector<ManagementTab> managementTabs();

/// The section icon, the same as the shell's management tab.
inline constexpr const char* managementSectionIcon = "preferences-other-symbolic";

}  // namespace tarvex
