// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace tarvex {

enum class SubNavigationLayout {
  chips,          // narrow: a strip of chips above the page
  railCollapsed,  // a 72-pixel icon rail beside the page
  railExpanded,   // a 256-pixel rail with labels beside the page
};

/// The form of a section's navigation at `width`: chips below 600; from 600
/// a rail, expanded from 1024 on unless the section's stored choice
/// (`collapsedChoice`, none until the user presses the collapse button) says
/// otherwise, at any width from 600.
SubNavigationLayout subNavigationLayout(int width, std::optional<bool> collapsedChoice);

}  // namespace tarvex
