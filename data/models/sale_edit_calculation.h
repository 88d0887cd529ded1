// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/enums/discount_type.h"
#include "data/types/sale_tax_breakdown.h"

namespace tarvex {

/// @brief Rounds to cents: x × 100 to the nearest whole number, halves away
/// from zero, divided by 100, all in binary floating point.
///
/// No decimal correction on purpose: 1.005 gives 1.0 because 1.005 × 100 is
/// just below 100.5. The local path and the sync server must agree to the cent.
double saleEditRoundCents(double x) noexcept;

/// @brief A fixed discount whose limit would be negative (a negative gross or
/// base): the edit cannot be computed and nothing must be stored from it.
class SaleEditInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// @brief One line of a sale after an edit.
struct SaleEditItemDraft {
  std::optional<std::string> saleItemId{};  ///< null for a line added during the edit
  std::optional<std::string> productId{};
  std::int64_t quantity = 0;
  double price = 0.0;
  std::optional<DiscountType> discountType{};
  double discountValue = 0.0;

  /// R(price × quantity).
  double gross() const noexcept;
  /// The money amount of the line discount.
  /// @throw SaleEditInputError for a fixed discount on a negative gross.
  double discountAmount() const;
  /// R(gross − discountAmount): the stored line total.
  double lineTotal() const;

  /// Reads a draft of the sync server's command data: "quantity" truncated to
  /// an integer, "discountType" by exact name or null, "discountValue" absent
  /// or null as 0.
  /// @throw std::invalid_argument for a missing number or a wrong JSON type,
  ///   "No enum value with that name" for an unknown discount type.
  static SaleEditItemDraft fromJson(const nlohmann::ordered_json& json);

  bool operator==(const SaleEditItemDraft&) const = default;
};

/// @brief The new amounts of an edited sale.
struct SaleEditTotals {
  double subtotal = 0.0;
  double discount = 0.0;  ///< line discounts and the sale-wide discount together
  double taxAmount = 0.0;
  double total = 0.0;
  SaleTaxBreakdown taxBreakdown;

  bool operator==(const SaleEditTotals&) const = default;
};

/// @brief The amounts, taxes and tax breakdown of an edited sale.
///
/// `discountType`/`discountValue` are the sale-wide discount; `drafts` the
/// lines in display order; `previousTaxItems` the items of the sale's stored
/// breakdown (each applied to the whole net). Percentages are not limited: one
/// above 100 gives a negative net, as the edit form is expected to prevent.
/// @throw SaleEditInputError when a fixed discount meets a negative gross or base.
SaleEditTotals computeSaleEditTotals(std::optional<DiscountType> discountType,
                                     const std::vector<SaleEditItemDraft>& drafts,
                                     const std::vector<SaleTaxBreakdownItem>& previousTaxItems,
                                     double discountValue);

/// @brief Change handed back: R(amountPaid − total) when the amount paid
/// exceeds the total, else 0.
double saleEditChange(double amountPaid, double total) noexcept;

}  // namespace tarvex
