// SPDX-License-Identifier: MIT
#pragma once
// The one wire form of a sale and its lines, whoever sends them: the rows'
// generated `toWire()`. The server's change log holds it for every sale,
// read from the stored row, whether a terminal's checkout or the server's own
// till made it.
#include <string>

#include "core/values/value_type.h"
#include "data/daos/sales_dao.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/types/date_time.h"

namespace tarvex::sale_wire {

/// The row of a new sale as passed, before the store applies its own rules
/// (a house-account sale charges nothing): for a sale whose stored row cannot be read.
Sale newSaleRow(const NewSale& sale, std::string id, DateTime createdAt);
SaleItem newLineRow(const SaleLineInput& line, std::string id, std::string saleId);

/// A new sale's line as handed over: its wire form without "returnedQuantity",
/// which a new line has none of.
Json newLineWire(const SaleItem& line);

}  // namespace tarvex::sale_wire
