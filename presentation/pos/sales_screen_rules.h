// SPDX-License-Identifier: MIT
#pragma once

// The sales screen's decisions that need no display: its width classes and
// the medium panel's width, the new cart name's check, who may print a
// pre-sale, and the texts of the cart tabs.

#include <optional>
#include <string>
#include <string_view>

#include "data/enums/user_role.h"

namespace tarvex {

struct CartInstanceViewModel;
struct UserViewModel;

/// narrow: the cart sheet from a bottom bar; medium: the panel laid over the
/// products on demand; wide: the panel always beside the products.
enum class SalesWidthClass { narrow, medium, wide };

/// Below 600 narrow, from 1024 wide, medium between.
SalesWidthClass salesWidthClass(int bodyWidth);

/// The cart panel is never wider than this.
inline constexpr int kSalesPanelMaxWidth = 400;

/// The panel laid over the products at medium width: min(0.68 × body, 400).
int salesOverlayPanelWidth(int bodyWidth);

/// The blanks-trimmed name of a new cart.
std::string trimmedCartName(std::string_view typed);

enum class CartNameProblem { tooShort, tooLong };

/// After trimming, 2 to 30 characters are accepted.
std::optional<CartNameProblem> checkCartName(std::string_view typed);

/// Administrators, managers and cashiers print pre-sales; nobody else, and
/// nobody while signed out.
bool maySalesPrintPreSale(const std::optional<UserViewModel>& user);
bool maySalesPrintPreSale(std::optional<UserRole> role);

/// The tab's tooltip: the main cart (no id, cannot be deleted) or "Instance <name>".
std::string cartTabTooltip(const CartInstanceViewModel& instance);

}  // namespace tarvex
