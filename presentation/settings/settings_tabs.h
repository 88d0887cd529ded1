// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "presentation/layout/section_tab.h"

namespace tarvex {

using SettingsTab = SectionTab;

/// The settings section's tabs in their fixed order (the tab index is the
/// position): general, ticket, server, data, manual, support, legal.
std::vector<SettingsTab> settingsTabs();

/// The section icon, the same as the shell's settings tab.
inline constexpr const char* settingsSectionIcon = "emblem-system-symbolic";

}  // namespace tarvex
