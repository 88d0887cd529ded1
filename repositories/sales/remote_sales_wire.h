// SPDX-License-Identifier: MIT
#pragma once
// What the sales of a client terminal send to the sync server and how they
// read its answers: the data of the checkout and sale-edit commands, the
// parameters of the sales queries and the decoding of their rows.
//
// Rows are read strictly by kind: a missing or null number reads as 0 and a
// missing or null text as "", but a value of another JSON kind (a text where
// a number belongs, a missing "sale" or "date") fails with
// std::invalid_argument naming the key.
#include <optional>
#include <vector>

#include "core/values/value_type.h"
#include "data/daos/sales_dao.h"
#include "data/tables/users.h"
#include "network/client/remote_query_manager.h"
#include "network/sync/command_result.h"
#include "repositories/sales/sales_repository.h"

namespace tarvex::remote_sales {

// ---- Commands -----------------------------------------------------------------

/// The data of the "checkout" action: the checkout's arguments, each under
/// its own name in a fixed order, optional ones only when given; the lines
/// under "items" with their product, quantity, price, total and discount
/// (its type only when the line has one). Nothing the server makes (an id, a
/// time) travels.
Json checkoutData(const Checkout& checkout);
/// The checkout's answer: the sale is the result's entity id, the cart's next
/// pre-sale its data's "newPreSaleId".
/// @throw std::runtime_error with the result's error text ("checkout failed"
///   without one) when it failed or names no sale; std::invalid_argument when
///   a successful answer has no text "newPreSaleId".
CheckoutResult checkoutAnswer(const CommandResult& result);

/// The data of the "editSale" action. The reason goes as it was typed under
/// "auditReason", where the server takes a protected write's justification.
Json saleEditData(const SaleEditRequest& edit);

// ---- Query parameters -----------------------------------------------------------

/// "startDate" and "endDate" as local ISO-8601 texts, each only when given.
Json dateParams(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate);
/// The dates and, for a given comparison window, "previousStartDate" and
/// "previousEndDate".
Json growthParams(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate,
                  const std::optional<SalesGrowthWindow>& previous);
/// The dates, "currencyId", "userId" and "paymentMethod" when given, and
/// "searchQuery" always ("" when none).
Json transactionParams(const TransactionFilter& filter);

// ---- Rows -----------------------------------------------------------------------

/// "sale" (required), "user" and "currency" (absent or null: none), "itemCount" (0).
TransactionItem transactionFromRow(const Json& row);
std::vector<TransactionItem> transactionsFromRows(const QueryRows& rows);

/// The report records: each read from the result's first row, or from an
/// empty object when there is none (every field 0 or empty).
SalesSummary salesSummaryFromRows(const QueryRows& rows);
SalesGrowth salesGrowthFromRows(const QueryRows& rows);
CustomerStats customerStatsFromRows(const QueryRows& rows);
ProfitReport profitReportFromRows(const QueryRows& rows);
InventoryValuation inventoryValuationFromRows(const QueryRows& rows);
/// The server's "totalSales" fills `total`.
ZReport zReportFromRows(const QueryRows& rows);

/// The report series: one entry per row.
std::vector<SalesDayTotal> salesByDayFromRows(const QueryRows& rows);
std::vector<SalesUserTotal> salesByTurnFromRows(const QueryRows& rows);
std::vector<SalesWeekdayTotal> salesByWeekdayFromRows(const QueryRows& rows);
/// "phone" absent or null stays none.
std::vector<TopCustomer> topCustomersFromRows(const QueryRows& rows);
std::vector<TopProduct> topProductsFromRows(const QueryRows& rows);
std::vector<ProfitDayTotal> profitByDayFromRows(const QueryRows& rows);
std::vector<DeadStockProduct> deadStockFromRows(const QueryRows& rows);

}  // namespace tarvex::remote_sales
