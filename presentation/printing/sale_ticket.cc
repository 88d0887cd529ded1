// SPDX-License-Identifier: MIT
#include "presentation/printing/sale_ticket.h"

#include <algorithm>
#include <chrono>

#include "data/models/built_in_payment_methods.h"

namespace tarvex {
namespace {

// Turns a stored sale, its items, its products and the business details into the plain structs the
// ticket generator takes. A sale stores its payment method as text, which is looked up as an id in
// the list passed in, both for the printed label and to recognise the house account. The pointer
// returned by the lookup points into that list, so it holds only while the list is alive and
// unchanged.
const PaymentMethodModel* methodWithId(const std::string& id, const std::vector<PaymentMethodModel>& methods) {
  const auto found = std::find_if(methods.begin(), methods.end(), [&](const PaymentMethodModel& m) { return m.id == id; });
  return found == methods.end() ? nullptr : &*found;
}

}  // namespace

std::string paymentMethodDisplayName(const std::string& stored, const std::vector<PaymentMethodModel>& methods) {
  const PaymentMethodModel* method = methodWithId(stored, methods);
  return method != nullptr ? method->displayLabel() : stored;
}

TicketSale saleTicketOf(const Sale& sale, const std::vector<PaymentMethodModel>& methods) {
  TicketSale ticket{.id = sale.id,
                    .paymentMethod = paymentMethodDisplayName(sale.paymentMethod, methods),
                    .createdAt = std::chrono::system_clock::time_point(
                        std::chrono::microseconds(sale.createdAt.microsecondsSinceEpoch())),
                    .total = sale.total,
                    .taxAmount = sale.taxAmount,
                    .taxRate = sale.taxRate,
                    .amountPaid = sale.amountPaid,
                    .change = sale.change,
                    .taxBreakdown = std::nullopt};
  // A sale without a breakdown keeps nullopt on the ticket, which stays distinct from a breakdown
  // with no rows.
  if (sale.taxBreakdown) {
    std::vector<TicketTaxLine> lines;
    for (const SaleTaxBreakdownItem& item : sale.taxBreakdown->items)
      lines.push_back(TicketTaxLine{item.taxId, item.name, item.rate, item.amount});
    ticket.taxBreakdown = std::move(lines);
  }
  const PaymentMethodModel* method = methodWithId(sale.paymentMethod, methods);
  const bool houseAccount = method != nullptr && isHouseAccountLabel(method->label);
  // The second test also covers a sale whose method id is no longer in the list. With a total of 0
  // and a tax of 2.10, the subtotal would be 0 - 2.10 = -2.10; zeroing the figures makes it 0.
  if (houseAccount || sale.total < sale.taxAmount) {
    ticket.total = 0;
    ticket.taxAmount = 0;
    ticket.amountPaid = 0;
    ticket.change = 0;
    // Only the amounts are cleared, so each row keeps its id, name and rate.
    if (ticket.taxBreakdown)
      for (TicketTaxLine& line : *ticket.taxBreakdown) line.amount = 0;
  }
  return ticket;
}

std::vector<TicketSaleItem> ticketItemsOf(const std::vector<SaleItem>& items) {
  std::vector<TicketSaleItem> lines;
  lines.reserve(items.size());
  // An item with no product id gets an empty one, so it still takes its line with quantity and
  // total.
  for (const SaleItem& item : items) lines.push_back({item.productId.value_or(""), item.quantity, item.total});
  return lines;
}

std::vector<TicketProduct> ticketProductsOf(const std::vector<Product>& products) {
  std::vector<TicketProduct> named;
  named.reserve(products.size());
  for (const Product& product : products) named.push_back({product.id, product.name});
  return named;
}

TicketBusiness ticketBusinessOf(const BusinessDetails& details) {
  return {.name = details.name, .address = details.address, .phone = details.phone, .taxId = details.taxId,
          .logo = details.logo};
}

}  // namespace tarvex
