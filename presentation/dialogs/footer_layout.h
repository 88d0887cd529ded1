// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "presentation/dialogs/dialog_types.h"

namespace tarvex {

/// The order a footer shows its actions in. A destructive footer keeps the
/// other actions in their given order and puts the destructive ones last (at
/// the end of the row); any other footer shows destructive, then secondary,
/// then primary actions, each group in its given order.
std::vector<TarvexDialogAction> orderFooterActions(const std::vector<TarvexDialogAction>& actions,
                                                   bool isDestructive);

/// Whether an action of a footer of `actionCount` actions shows only its icon
/// (its label as tooltip): on a narrow window, when there is more than one
/// action and it has an icon.
bool footerActionIconOnly(const TarvexDialogAction& action, std::size_t actionCount, int windowWidth);

}  // namespace tarvex
