// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>

namespace tarvex {

/// @brief A colour of the theme's colour scheme, named by its role.
///
/// Data and state holders name a colour by its role only (a kitchen order's
/// status, a fixed expense's frequency); the shell's theme maps each role to a
/// colour of the scheme in force.
enum class ThemeColorRole {
  primary,
  secondary,
  tertiary,
  error,
  onSurface,
  onSurfaceVariant,
};

/// The theme's token of a role ("primary", "on_surface_variant").
constexpr const char* themeRoleToken(ThemeColorRole role) {
  switch (role) {
    case ThemeColorRole::primary: return "primary";
    case ThemeColorRole::secondary: return "secondary";
    case ThemeColorRole::tertiary: return "tertiary";
    case ThemeColorRole::error: return "error";
    case ThemeColorRole::onSurface: return "on_surface";
    case ThemeColorRole::onSurfaceVariant: return "on_surface_variant";
  }
  return "on_surface_variant";
}

/// A role that a colour scheme may lack, and the role whose colour stands in.
struct ThemeColorFallback {
  ThemeColorRole role;
  ThemeColorRole standIn;
};

/// The stand-ins: a scheme without a tertiary colour shows its secondary one,
/// a scheme without an on-surface-variant colour its on-surface one. The roles
/// not listed are in every scheme.
inline constexpr std::array<ThemeColorFallback, 2> kThemeColorFallbacks{{
    {ThemeColorRole::tertiary, ThemeColorRole::secondary},
    {ThemeColorRole::onSurfaceVariant, ThemeColorRole::onSurface},
}};

/// The role that stands in for `role` in a scheme without it; nullopt for the
/// roles every scheme has.
constexpr std::optional<ThemeColorRole> fallbackColorRole(ThemeColorRole role) {
  for (const ThemeColorFallback& fallback : kThemeColorFallbacks) {
    if (fallback.role == role) return fallback.standIn;
  }
  return std::nullopt;
}

/// The role whose colour a scheme shows for `role`: the role itself when
/// `schemeHas(role)`, else its stand-in, followed on while the scheme lacks
/// that one too. A role without a stand-in is returned as it is.
template <class SchemeHas>
constexpr ThemeColorRole resolveColorRole(ThemeColorRole role, SchemeHas schemeHas) {
  while (!schemeHas(role)) {
    const std::optional<ThemeColorRole> standIn = fallbackColorRole(role);
    if (!standIn) break;
    role = *standIn;
  }
  return role;
}

}  // namespace tarvex
