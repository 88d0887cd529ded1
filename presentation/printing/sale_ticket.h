// SPDX-License-Identifier: MIT
#pragma once
// A stored sale as its receipt ticket prints it: the payment method by its
// display name, and for a sale that charged nothing (the house account) the
// figures of what was charged.
#include <string>
#include <vector>

#include "core/printing/ticket_generator.h"
#include "data/models/payment_method_model.h"
#include "data/tables/products.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "repositories/settings/app_setting_values.h"

namespace tarvex {

/// The display label of the method whose id the sale stores; the stored
/// text itself when no method has that id (a sale stored with a name).
std::string paymentMethodDisplayName(const std::string& stored, const std::vector<PaymentMethodModel>& methods);

/// The sale's ticket figures. A house-account sale is stored with a total,
/// amount paid and change of 0 but keeps its tax: its ticket shows a tax of
/// 0 too (each tax row at 0), so subtotal, taxes and total agree with the 0
/// charged and the subtotal is never negative. The same holds for any sale
/// whose stored total is below its tax.
TicketSale saleTicketOf(const Sale& sale, const std::vector<PaymentMethodModel>& methods);

std::vector<TicketSaleItem> ticketItemsOf(const std::vector<SaleItem>& items);
std::vector<TicketProduct> ticketProductsOf(const std::vector<Product>& products);
TicketBusiness ticketBusinessOf(const BusinessDetails& details);

}  // namespace tarvex
