// SPDX-License-Identifier: MIT
#include "presentation/pos/sales_screen_rules.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

#include "core/l10n/app_localizations.h"
#include "data/models/user_view_model.h"
#include "presentation/layout/breakpoints.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

// Small decisions for the sales screen, each worked out from its arguments alone, except that the
// tab tooltip also reads the current language. Widths go through Breakpoints to a layout class,
// and the medium panel's width is computed apart from that class. A typed cart name is trimmed
// before it is measured. The pre-sale permission for a user reduces to the one for a role.
SalesWidthClass salesWidthClass(int bodyWidth) {
  if (Breakpoints::isNarrow(bodyWidth)) return SalesWidthClass::narrow;
  if (Breakpoints::isWide(bodyWidth)) return SalesWidthClass::wide;
  return SalesWidthClass::medium;
}

int salesOverlayPanelWidth(int bodyWidth) {
  // The cap takes over from a body of 589: 588 gives 399.84, floored to 399, while 589 gives
  // 400.52 and so 400.
  return std::min(static_cast<int>(std::floor(0.68 * bodyWidth)), kSalesPanelMaxWidth);
}

std::string trimmedCartName(std::string_view typed) {
  // Only the ASCII space and the range from tab to carriage return count as blanks, whatever the
  // locale; a no-break space stays in the name.
  const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!typed.empty() && blank(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && blank(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  return std::string(typed);
}

std::optional<CartNameProblem> checkCartName(std::string_view typed) {
  const std::string name = trimmedCartName(typed);
  // Characters, not bytes: "Mesa ñ" is six.
  const glong length = g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)
                           ? g_utf8_strlen(name.data(), static_cast<gssize>(name.size()))
                           : static_cast<glong>(name.size());
  // A name of blanks only has length 0 here and is too short. Text that is not valid UTF-8 was
  // counted in bytes, since g_utf8_strlen needs valid input.
  if (length < 2) return CartNameProblem::tooShort;
  if (length > 30) return CartNameProblem::tooLong;
  return std::nullopt;
}

bool maySalesPrintPreSale(std::optional<UserRole> role) {
  return role && (*role == UserRole::admin || *role == UserRole::manager || *role == UserRole::cashier);
}

bool maySalesPrintPreSale(const std::optional<UserViewModel>& user) {
  // A signed-out user becomes an empty role, which the other overload refuses.
  return maySalesPrintPreSale(user ? std::optional<UserRole>(user->role) : std::nullopt);
}

std::string cartTabTooltip(const CartInstanceViewModel& instance) {
  const auto l10n = currentL10n();
  if (instance.id.empty()) return std::string(l10n->sInstanciaPrincipalNoSePuedeEliminar());
  return l10n->sInstanciaArg0(instance.displayName());
}

}  // namespace tarvex
