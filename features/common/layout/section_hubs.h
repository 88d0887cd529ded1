// SPDX-License-Identifier: MIT
#pragma once
// The shell's sections made of tabs: what tells one hub from another.
#include "features/common/layout/section_hub_page.h"

namespace tarvex {

enum class SectionHub { management, settings, stocks, reports };

/// The hub's widget name, title, icon and tabs.
SectionHubOptions sectionHubOptions(SectionHub hub);

}  // namespace tarvex
