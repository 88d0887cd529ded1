// SPDX-License-Identifier: MIT
#include "network/sync/sale_wire.h"

#include <utility>

namespace tarvex::sale_wire {

// Builds the row of a sale and of its lines by copying the input field by field, and turns a
// line's row into JSON. No amount is recomputed here, so totals, tax and change are exactly what
// the caller passed; only returnedTotal starts at a fixed 0.0. The ids come from outside as well:
// the saleId given to newLineRow has to equal the id given to newSaleRow, or the lines will not
// point at their sale.
Sale newSaleRow(const NewSale& sale, std::string id, DateTime createdAt) {
  return Sale{.id = std::move(id),
              .subtotal = sale.subtotal,
              .discount = sale.discount,
              .discountType = sale.discountType,
              .discountValue = sale.discountValue,
              .taxRate = sale.taxRate,
              .taxAmount = sale.taxAmount,
              .total = sale.total,
              .paymentMethod = sale.paymentMethod,
              .amountPaid = sale.amountPaid,
              .change = sale.change,
              .evidence = sale.evidence,
              .createdAt = createdAt,
              .workingTurnId = sale.workingTurnId,
              .currencyId = sale.currencyId,
              .exchangeRate = sale.exchangeRate,
              .customerId = sale.customerId,
              .servedByUserId = sale.servedByUserId,
              .returnedTotal = 0.0,
              .taxBreakdown = sale.taxBreakdown};
}

SaleItem newLineRow(const SaleLineInput& line, std::string id, std::string saleId) {
  return SaleItem{.id = std::move(id),
                  .saleId = std::move(saleId),
                  .productId = line.productId,
                  .quantity = line.quantity,
                  .price = line.price,
                  .total = line.total,
                  .discountType = line.discountType,
                  .discountValue = line.discountValue,
                  .discountAmount = line.discountAmount};
}

Json newLineWire(const SaleItem& line) {
  Json data = line.toWire();
  // Only the JSON just built loses the key; the row passed in keeps its value.
  data.erase("returnedQuantity");
  return data;
}

}  // namespace tarvex::sale_wire
