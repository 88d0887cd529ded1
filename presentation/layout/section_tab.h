// SPDX-License-Identifier: MIT
#pragma once
// One tab of a section hub (management, settings): its route and its entry
// in the side navigation.
#include <string>
#include <string_view>

#include "repositories/navigation/sub_navigation.h"

namespace tarvex {

struct SectionTab {
  std::string routeName;
  SubNavigationDestination destination;
  bool operator==(const SectionTab&) const = default;
};

/// A tab whose icon is the same whether it is chosen or not.
inline SectionTab sectionTab(const char* route, std::string_view label, const char* icon) {
  return SectionTab{route, SubNavigationDestination{icon, icon, std::string(label)}};
}

}  // namespace tarvex
