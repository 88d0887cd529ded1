// SPDX-License-Identifier: MIT
#pragma once
// What the catalogue's edits tell the open carts and the notifications.
#include <string>

#include "core/providers/provider.h"

namespace tarvex {

class ProviderContainer;

/// The inventory mutations' hooks of the application: a refusal or a caught
/// error goes to the notifications, an edited product to the lines that show
/// it. The root app installs it over the repositories' empty default.
Override applicationInventoryHooks();

/// For the area screens' deletion: the lines of open carts forget the area.
/// Nothing happens while no cart is open.
void clearAreaFromOpenCarts(ProviderContainer& container, const std::string& areaId);

}  // namespace tarvex
