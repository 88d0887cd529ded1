// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_panel_rules.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <regex>

#include "core/l10n/app_localizations.h"
#include "core/utils/text_normalizer.h"
#include "presentation/formatting/currency_formatter.h"

namespace tarvex {

// Works out what the cart panel shows and accepts: titles, unit counts, discount labels and input
// checks, the customer list and who may print. The functions keep no cart state and compute from
// their arguments, with label texts taken from the current language. For a typed discount, the
// text check, the conversion to a number and the limit check are separate steps that the caller
// combines.
std::string cartHeaderTitle(const CartInstanceViewModel& instance) {
  if (cartHasCustomer(instance) && instance.selectedCustomerName) return *instance.selectedCustomerName;
  return instance.displayName();
}

bool cartHasCustomer(const CartInstanceViewModel& instance) { return instance.selectedCustomerId.has_value(); }

bool cartDiscountActive(const CartInstanceViewModel& instance) {
  // A type with a value of 0 counts as no discount, the same test by which the button falls back
  // to its plain label.
  return instance.discountType.has_value() && instance.discountValue > 0;
}

std::int64_t cartUnits(const CartInstanceViewModel& instance) {
  std::int64_t units = 0;
  for (const CartItemViewModel& item : instance.items) units += item.quantity;
  return units;
}

namespace {

std::string cartPanelDiscountLabel(const std::optional<DiscountType>& type, double value) {
  const auto l10n = currentL10n();
  if (!type || value <= 0) return std::string(l10n->sDescuento());
  const std::string shown = *type == DiscountType::percentage ? CurrencyFormatter::formatPercent(value) + "%"
                                                              : CurrencyFormatter::formatPrice(value);
  return std::string(l10n->sDescuentoValorArg0(shown));
}

}  // namespace

std::string cartDiscountButtonLabel(const CartInstanceViewModel& instance) {
  return cartPanelDiscountLabel(instance.discountType, instance.discountValue);
}

bool cartLineDiscountActive(const CartItemViewModel& line) {
  return line.discountType.has_value() && line.discountValue > 0;
}

std::string cartLineDiscountButtonLabel(const CartItemViewModel& line) {
  return cartPanelDiscountLabel(line.discountType, line.discountValue);
}

std::string discountEditorStartText(double value) {
  return value > 0 ? CurrencyFormatter::formatPercent(value) : std::string();
}

bool discountTextAccepted(DiscountType type, const std::string& text) {
  // Accepts "5", "5." and "99.5", and 100 only with zeros after the point, so "100.5" and "101"
  // are refused. Empty text fails here but passes the amount pattern, which also takes a lone
  // point.
  static const std::regex percentage(R"(^(\d{1,2}(\.\d*)?|100(\.0*)?)$)");
  static const std::regex amount(R"(^\d*\.?\d*$)");
  return std::regex_match(text, type == DiscountType::percentage ? percentage : amount);
}

double discountValueOfText(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "1,5" stops at the comma and gives 0, as do empty text and a
  // lone point.
  if (error != std::errc() || stop != end) return 0;
  return value;
}

// Only percentages have a limit here; an amount is not compared with the cart's total.
bool discountExceedsLimit(DiscountType type, double value) { return type == DiscountType::percentage && value > 100; }

std::vector<Customer> filterCustomersByName(const std::vector<Customer>& customers, const std::string& search) {
  if (search.empty()) return customers;
  // Both sides are lower-cased, and the search text may stand anywhere in the name.
  const std::string needle = TextNormalizer::lowerCase(search);
  std::vector<Customer> kept;
  for (const Customer& customer : customers)
    if (TextNormalizer::lowerCase(customer.name).find(needle) != std::string::npos) kept.push_back(customer);
  return kept;
}

// Grows by 56 per customer up to 300: five give 280, while six would give 336 and are held at 300.
int customerListHeight(std::size_t count) { return static_cast<int>(std::min<std::size_t>(count * 56, 300)); }

std::string customerInitial(const std::string& name) {
  if (name.empty()) return "?";
  // g_utf8_get_char needs valid UTF-8, so other text takes the byte-wise path.
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return std::string(1, static_cast<char>(g_ascii_toupper(name[0])));
  }
  const gunichar first = g_unichar_toupper(g_utf8_get_char(name.c_str()));
  char buffer[8] = {};
  // GLib adds no terminating zero, so the string is built from the returned length, which can be
  // more than one byte, as for "É".
  const int length = g_unichar_to_utf8(first, buffer);
  return std::string(buffer, static_cast<std::size_t>(length));
}

// With no role the answer is no, and a role added later is refused until it is listed here.
bool cartPrintAllowed(std::optional<UserRole> role) {
  return role && (*role == UserRole::admin || *role == UserRole::manager || *role == UserRole::cashier);
}

std::string cartTaxLineLabel(const std::string& name, double rate) {
  return name + " (" + CurrencyFormatter::formatPercent(rate) + ")%";
}

std::string cartFooterDiscountLabel(const CartInstanceViewModel& instance) {
  const auto l10n = currentL10n();
  const double discount = instance.totalDiscount();
  const double subtotal = instance.cartSubtotal();
  // The subtotal check also guards the division. A discount of 5 on a subtotal of 50 gives 10
  // percent.
  if (discount > 0 && subtotal > 0) {
    return std::string(l10n->sDescuentoValorArg0("(" + CurrencyFormatter::formatPercent(discount / subtotal * 100) + ")%"));
  }
  return std::string(l10n->sDescuento());
}

}  // namespace tarvex
