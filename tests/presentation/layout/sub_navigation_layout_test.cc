// SPDX-License-Identifier: MIT
#include "presentation/layout/sub_navigation_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarvex {
namespace {

// Checks which form the sub-navigation takes: below 600 it is chips whatever was chosen, and from
// 600 up the user's choice wins over the width, which otherwise expands the rail at 1024.
TEST(SubNavigationLayout, WidthPicksTheFormUntilTheSectionHasAChoice) {
  using enum SubNavigationLayout;
  struct Case {
    int width;
    std::optional<bool> collapsed;
    SubNavigationLayout layout;
  };
  // The choice works against the width both ways: 1200 can be collapsed and 800 expanded, while
  // 599 stays chips even with a choice made.
  const std::vector<Case> cases{
      {599, std::nullopt, chips},       {600, std::nullopt, railCollapsed}, {1023, std::nullopt, railCollapsed},
      {1024, std::nullopt, railExpanded}, {1200, true, railCollapsed},     {800, false, railExpanded},
      {800, true, railCollapsed},       {1024, false, railExpanded},        {599, false, chips},
      {0, true, chips}};
  for (const auto& c : cases)
    EXPECT_EQ(subNavigationLayout(c.width, c.collapsed), c.layout)
        << c.width << " " << (c.collapsed ? (*c.collapsed ? "collapsed" : "expanded") : "none");
}

}  // namespace
}  // namespace tarvex
