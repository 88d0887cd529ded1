// SPDX-License-Identifier: MIT
#pragma once
// One tab of a section hub (management, settings): its route and its entry
// in the side navigation.
#include <string>

#include "repositories/navigation/sub_navigation.h"

namespace tarvex {

struct SectionTab {
  std::string routeName;
  SubNavigationDestination destination;
  bool operator==(const SectionTab&) const = default;
};

}  // namespace tarvex
