// SPDX-License-Identifier: MIT
#pragma once

// What the sub-navigation shell shares with the sections that fill it: the
// destinations of a section, and whether a section's side rail is collapsed.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/values/value_type.h"

namespace tarvex {

/// One page of a section; its position in the section's list is the index of
/// the tab it opens. Icons by theme icon name: outlined normally, filled when
/// selected.
struct SubNavigationDestination {
  std::string icon;
  std::string selectedIcon;
  std::string label;

  bool operator==(const SubNavigationDestination&) const = default;
  static constexpr std::string_view typeName = "SubNavigationDestination";
  static constexpr auto fields = std::tuple{field("icon", &SubNavigationDestination::icon),
                                            field("selectedIcon", &SubNavigationDestination::selectedIcon),
                                            field("label", &SubNavigationDestination::label)};
};

/// Whether a section's rail is collapsed (true), expanded (false), or not yet
/// chosen (none). Kept in memory only: every start begins with no choice.
class SubNavigationCollapsed : public Notifier<std::optional<bool>> {
 public:
  SubNavigationCollapsed() : Notifier(std::nullopt) {}
  void set(std::optional<bool> collapsed) { setState(collapsed); }
};

/// One holder per key (the section's title in the current language), never
/// disposed.
extern const Family<NotifierProvider<SubNavigationCollapsed>, std::string> subNavigationCollapsedProvider;

}  // namespace tarvex

TARVEX_VALUE_HASH(tarvex::SubNavigationDestination)
