// SPDX-License-Identifier: MIT
#include "repositories/navigation/sub_navigation.h"

#include <memory>

namespace tarvex {

// Gives each section key its own holder, starting with no choice, so one rail's state leaves the
// others alone.
const Family<NotifierProvider<SubNavigationCollapsed>, std::string> subNavigationCollapsedProvider(
    [](Ref&, const std::string&) { return std::make_shared<SubNavigationCollapsed>(); },
    {.name = "subNavigationCollapsedProvider"});

}  // namespace tarvex
