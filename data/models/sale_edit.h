// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/values/column_value.h"
#include "data/enums/discount_type.h"
#include "data/models/sale_edit_calculation.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/types/sale_tax_breakdown.h"

namespace tarvex {

class DatabaseSession;

/// Runs on the database worker once an edit is written, inside the edit's job,
/// with the session and the sale and its lines as they are stored now; what it
/// writes through the session is part of the edit (it notes those tables with
/// `session.noteWrites`), and its failure undoes the whole edit. It must touch
/// nothing of the main thread.
using SaleEditedCallback =
    std::function<void(DatabaseSession& session, const Sale& sale, const std::vector<SaleItem>& items)>;

/// @brief What SalesDao::editSale makes of a completed sale.
///
/// The header amounts are stored as given (the caller computes them with
/// computeSaleEditTotals and saleEditChange); only the line totals are
/// computed from the drafts.
struct SaleEdit {
  std::string saleId{};
  /// Lines to add (no saleItemId) or change (with one); stored lines named
  /// neither here nor in removedItemIds stay as they are.
  std::vector<SaleEditItemDraft> items{};
  std::vector<std::string> removedItemIds{};
  std::string paymentMethod{};  ///< a payment method's id
  double amountPaid = 0.0;
  double change = 0.0;
  double subtotal = 0.0;
  double discount = 0.0;
  double taxAmount = 0.0;
  double total = 0.0;
  std::optional<DiscountType> discountType{};  ///< the sale-wide discount
  double discountValue = 0.0;
  std::optional<SaleTaxBreakdown> taxBreakdown{};
  std::optional<std::string> evidence{};
  /// Absent keeps the stored customer; given replaces it, given none clears it.
  ColumnValue<std::optional<std::string>> customerId{};
  SaleEditedCallback onSaleEdited{};        ///< may be empty
};

}  // namespace tarvex
