// SPDX-License-Identifier: MIT
#include "core/theme/theme_color_role.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace tarvex {
namespace {

using R = ThemeColorRole;

TEST(ThemeColorRole, OnlyTertiaryAndOnSurfaceVariantHaveStandIns) {
  EXPECT_EQ(fallbackColorRole(R::tertiary), R::secondary);
  EXPECT_EQ(fallbackColorRole(R::onSurfaceVariant), R::onSurface);
  for (R role : {R::primary, R::secondary, R::error, R::onSurface}) {
    EXPECT_EQ(fallbackColorRole(role), std::nullopt) << static_cast<int>(role);
  }
}

TEST(ThemeColorRole, AResolvedRoleIsOneTheSchemeHas) {
  struct Case {
    std::set<R> scheme;
    R wanted;
    R shown;
  };
  const std::set<R> full{R::primary, R::secondary, R::tertiary, R::error, R::onSurface, R::onSurfaceVariant};
  const std::set<R> basic{R::primary, R::secondary, R::error, R::onSurface};
  const Case cases[] = {
      {full, R::tertiary, R::tertiary},
      {full, R::onSurfaceVariant, R::onSurfaceVariant},
      {basic, R::tertiary, R::secondary},
      {basic, R::onSurfaceVariant, R::onSurface},
      {basic, R::primary, R::primary},
      // A role without a stand-in is shown as asked, even by a scheme without it.
      {{}, R::error, R::error},
      {{}, R::tertiary, R::secondary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveColorRole(c.wanted, [&](R role) { return c.scheme.count(role) > 0; }), c.shown)
        << static_cast<int>(c.wanted);
  }
  // Runs the lookup at compile time, so the build breaks if resolveColorRole can no longer be used
  // in a constant expression.
  static_assert(resolveColorRole(R::tertiary, [](R role) { return role != R::tertiary; }) == R::secondary);
}

}  // namespace
}  // namespace tarvex
