// SPDX-License-Identifier: MIT
#include "presentation/layout/sub_navigation_layout.h"

#include "presentation/layout/breakpoints.h"

namespace tarvex {

// Picks chips for a narrow width before it looks at the stored choice, so a collapsed or expanded
// preference counts only where a rail is used.
SubNavigationLayout subNavigationLayout(int width, std::optional<bool> collapsedChoice) {
  if (Breakpoints::isNarrow(width)) return SubNavigationLayout::chips;
  const bool expanded = collapsedChoice ? !*collapsedChoice : Breakpoints::isWide(width);
  return expanded ? SubNavigationLayout::railExpanded : SubNavigationLayout::railCollapsed;
}

}  // namespace tarvex
