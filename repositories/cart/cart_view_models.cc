// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_view_models.h"

#include <algorithm>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/values/value_type.h"
#include "data/models/sale_edit_calculation.h"

namespace tarvex {
namespace {

// The one cents rule of the point of sale, the sale edit and the server.
double cents(double x) { return saleEditRoundCents(x); }

// A type with a value of 0 or less counts as no discount. A true result also means the type is
// set, so the callers may dereference it.
bool hasDiscount(const std::optional<DiscountType>& type, double value) { return type.has_value() && value > 0; }

// A percentage of `base`, rounded; a fixed amount limited to 0…base, as given.
double discountOn(double base, DiscountType type, double value) {
  // 15 percent of 19.99 is 2.9985, which rounds to 3.00.
  if (type == DiscountType::percentage) return cents(base * (value / 100));
  // The upper bound is raised to 0 for a negative base because std::clamp is undefined when its
  // upper bound lies below its lower one. A fixed 8 on a base of 5 gives 5.
  return std::clamp(value, 0.0, std::max(base, 0.0));
}

std::string productText(const ProductViewModel& p) {
  return "ProductViewModel(id: " + p.id + ", name: " + p.name + ", unitaryPriceSell: " +
         valueText(p.unitaryPriceSell) + ", areaId: " + valueText(p.areaId) + ")";
}

template <class E>
std::string enumText(const std::optional<E>& value) {
  return value ? std::string(enumName(*value)) : "null";
}

}  // namespace

// ---- Line ------------------------------------------------------------------

double CartItemViewModel::lineSubtotal() const {
  // Rounded per line, so the cart adds up the same cents that each line shows.
  return cents(product.unitaryPriceSell * static_cast<double>(quantity));
}

// The discount is taken on the whole line, not per unit: 3 × 3.33 is 9.99, and 10 percent of it,
// 0.999, becomes 1.00. Rounding per unit would give 3 × 0.33 = 0.99.
double CartItemViewModel::discountAmount() const {
  if (!hasDiscount(discountType, discountValue)) return 0;
  return discountOn(lineSubtotal(), *discountType, discountValue);
}

double CartItemViewModel::lineTotal() const { return cents(lineSubtotal() - discountAmount()); }

// Covers the fields the defaulted operator== compares, so equal lines hash alike. A new field
// joins the equality by itself but has to be added here by hand.
std::size_t CartItemViewModel::hash() const noexcept {
  std::size_t seed = std::hash<std::string_view>{}("CartItemViewModel");
  hashCombine(seed, valueHash(id));
  hashCombine(seed, product.hash());
  hashCombine(seed, valueHash(quantity));
  // The + 1 keeps an enumerator of value 0 apart from none, which adds 0.
  hashCombine(seed, discountType ? static_cast<std::size_t>(*discountType) + 1 : 0);
  hashCombine(seed, valueHash(discountValue));
  hashCombine(seed, sendStrategy ? static_cast<std::size_t>(*sendStrategy) + 1 : 0);
  hashCombine(seed, valueHash(dependsOnProductId));
  hashCombine(seed, valueHash(notes));
  return seed;
}

std::string CartItemViewModel::toString() const {
  return "CartItemViewModel(id: " + id + ", product: " + productText(product) +
         ", quantity: " + valueText(quantity) + ", discountType: " + enumText(discountType) +
         ", discountValue: " + valueText(discountValue) + ", sendStrategy: " + enumText(sendStrategy) +
         ", dependsOnProductId: " + valueText(dependsOnProductId) + ", notes: " + valueText(notes) + ")";
}

// ---- Instance ----------------------------------------------------------------

double CartInstanceViewModel::cartSubtotal() const {
  // The lines are already in cents; the last rounding removes what adding doubles leaves behind,
  // as in 0.1 + 0.2. An empty cart gives 0.
  double sum = 0;
  for (const CartItemViewModel& item : items) sum += item.lineSubtotal();
  return cents(sum);
}

double CartInstanceViewModel::itemsDiscountTotal() const {
  // Fixed line discounts arrive unrounded and are rounded only as a sum: two of 0.125 make 0.25,
  // where rounding each first would make 0.26.
  double sum = 0;
  for (const CartItemViewModel& item : items) sum += item.discountAmount();
  return cents(sum);
}

double CartInstanceViewModel::subtotalAfterItemDiscounts() const {
  return cents(cartSubtotal() - itemsDiscountTotal());
}

// With a subtotal of 100, line discounts of 10 and a cart discount of 10 percent, this is 9.00,
// not 10.00.
double CartInstanceViewModel::globalDiscountAmount() const {
  if (!hasDiscount(discountType, discountValue)) return 0;
  return discountOn(subtotalAfterItemDiscounts(), *discountType, discountValue);
}

double CartInstanceViewModel::totalDiscount() const { return cents(itemsDiscountTotal() + globalDiscountAmount()); }

// Two units at 10.00 with 10 percent off the line, 5 percent off the cart and one tax of 21
// percent: subtotal 20.00, discount 2.00 + 0.90 = 2.90, taxable base 17.10, tax 3.591 rounded to
// 3.59, total 20.69.
CartAmounts CartInstanceViewModel::amounts() const {
  CartAmounts amounts{.subtotal = cartSubtotal(), .discount = totalDiscount()};
  amounts.taxableBase = cents(amounts.subtotal - amounts.discount);
  // Each active tax on the same taxable base: prices are net of tax, taxes are not compounded.
  double taxes = 0;
  for (const Tax& tax : activeTaxes) {
    // Each tax is rounded before it is added, so the tax amount matches the breakdown's items. On
    // a base of 1.10, two taxes of 4 percent give 0.04 each, 0.08 together; the summed rate of 8
    // percent would give 0.09.
    const double amount = cents(amounts.taxableBase * (tax.rate / 100));
    amounts.taxBreakdown.items.push_back(
        SaleTaxBreakdownItem{.taxId = tax.id, .name = tax.name, .rate = tax.rate, .amount = amount});
    amounts.taxRate += tax.rate;
    taxes += amount;
  }
  amounts.taxAmount = cents(taxes);
  amounts.total = cents(amounts.taxableBase + amounts.taxAmount);
  return amounts;
}

// Each of these four getters runs amounts() again, breakdown included; code that needs several
// figures does better to call amounts() once.
double CartInstanceViewModel::taxableBase() const { return amounts().taxableBase; }
SaleTaxBreakdown CartInstanceViewModel::taxBreakdown() const { return amounts().taxBreakdown; }
double CartInstanceViewModel::totalTaxAmount() const { return amounts().taxAmount; }
double CartInstanceViewModel::grandTotal() const { return amounts().total; }

std::string CartInstanceViewModel::displayName() const {
  // Only this exact text is translated, and the stored name stays as it is.
  if (name == "Cliente 1") return currentL10n()->sClienteNumeroArg0(1);
  return name;
}

std::size_t CartInstanceViewModel::hash() const noexcept {
  std::size_t seed = std::hash<std::string_view>{}("CartInstanceViewModel");
  hashCombine(seed, valueHash(id));
  hashCombine(seed, valueHash(name));
  // The list's length goes in before its elements, so the hash also reflects where the items end
  // and the next fields begin.
  hashCombine(seed, items.size());
  for (const CartItemViewModel& item : items) hashCombine(seed, item.hash());
  hashCombine(seed, valueHash(isActive));
  hashCombine(seed, valueHash(preSaleId));
  hashCombine(seed, valueHash(selectedCustomerId));
  hashCombine(seed, valueHash(selectedCustomerName));
  hashCombine(seed, discountType ? static_cast<std::size_t>(*discountType) + 1 : 0);
  hashCombine(seed, valueHash(discountValue));
  hashCombine(seed, activeTaxes.size());
  for (const Tax& tax : activeTaxes) hashCombine(seed, tax.hash());
  return seed;
}

std::string CartInstanceViewModel::toString() const {
  // Both list texts are opened here and closed by the "]" in the return expression.
  std::string itemsText = "[";
  for (std::size_t i = 0; i < items.size(); ++i) itemsText += (i ? ", " : "") + items[i].toString();
  std::string taxesText = "[";
  for (std::size_t i = 0; i < activeTaxes.size(); ++i) taxesText += (i ? ", " : "") + activeTaxes[i].toString();
  return "CartInstanceViewModel(id: " + id + ", name: " + name + ", items: " + itemsText +
         "], isActive: " + valueText(isActive) + ", preSaleId: " + valueText(preSaleId) +
         ", selectedCustomerId: " + valueText(selectedCustomerId) +
         ", selectedCustomerName: " + valueText(selectedCustomerName) + ", discountType: " + enumText(discountType) +
         ", discountValue: " + valueText(discountValue) + ", activeTaxes: " + taxesText + "])";
}

// ---- State -----------------------------------------------------------------------

const CartInstanceViewModel& CartStateViewModel::activeInstance() const {
  // An empty list throws for every index, the default 0 included. The sign is tested before the
  // index is converted to unsigned.
  if (activeInstanceIndex < 0 || static_cast<std::size_t>(activeInstanceIndex) >= instances.size()) {
    throw std::out_of_range("No cart at index " + std::to_string(activeInstanceIndex));
  }
  // The reference points into this state's own list, so it must not outlive the state.
  return instances[static_cast<std::size_t>(activeInstanceIndex)];
}

std::size_t CartStateViewModel::hash() const noexcept {
  std::size_t seed = std::hash<std::string_view>{}("CartStateViewModel");
  hashCombine(seed, instances.size());
  for (const CartInstanceViewModel& instance : instances) hashCombine(seed, instance.hash());
  hashCombine(seed, valueHash(activeInstanceIndex));
  return seed;
}

std::string CartStateViewModel::toString() const {
  std::string text = "CartStateViewModel(instances: [";
  for (std::size_t i = 0; i < instances.size(); ++i) text += (i ? ", " : "") + instances[i].toString();
  return text + "], activeInstanceIndex: " + valueText(activeInstanceIndex) + ")";
}

}  // namespace tarvex
