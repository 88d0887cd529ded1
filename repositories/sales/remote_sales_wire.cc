// SPDX-License-Identifier: MIT
#include "repositories/sales/remote_sales_wire.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "data/enums/enum_support.h"
#include "network/sync/command_data.h"
#include "network/sync/command.h"
#include "network/sync/command_result.h"
#include "repositories/frame/remote_query_rows.h"
#include "repositories/users/user_sync_json.h"

namespace tarvex::remote_sales {
namespace {

using command_data::numberOr;
using command_data::optionalText;
using command_data::requiredText;
using command_data::textOr;
using command_data::wholeNumberOr;

// Turns sales commands and query filters into JSON for the server, and its command results and
// query rows back into typed records. Outgoing builders usually leave an unset optional out,
// though a few keys are sent with null or a default instead. Incoming reports pass through a
// first-row or a per-row reader, which checks that a row is an object before its fields are looked
// up by key. The decoders then pick a reader per field, either one with a fallback or one that
// insists on a value. Nothing is kept between calls except one constant empty object.
void putWhenGiven(Json& data, const char* key, const std::optional<std::string>& value) {
  if (value) data[key] = *value;
}

// Hands back the same reference, so the result is valid only as long as the caller's row. The
// check keeps arrays and plain texts away from the keyed lookups, and a failure reads like "a row
// must be an object, not array".
const Json& objectRow(const Json& row) {
  if (!row.is_object()) throw std::invalid_argument(std::string("a row must be an object, not ") + row.type_name());
  return row;
}

// The first row, or an empty object when the server sent none.
const Json& firstRow(const QueryRows& rows) {
  // Static because a reference to it is returned and must outlive the call.
  static const Json kEmpty = Json::object();
  // Both branches are const lvalues, so this yields a reference and copies no row. Only the first
  // row is checked; later ones are ignored.
  return rows.empty() ? kEmpty : objectRow(rows.front());
}

double real(const Json& row, const char* key) { return numberOr(row, key, 0); }
std::int64_t whole(const Json& row, const char* key) { return wholeNumberOr(row, key, 0); }
std::string text(const Json& row, const char* key) { return textOr(row, key, ""); }
// Has no fallback, unlike the three readers above: one row without its date fails the whole
// decode.
DateTime requiredDate(const Json& row, const char* key) { return DateTime::parse(requiredText(row, key)); }

// An object entry of a row; none when absent or null.
const Json* optionalObject(const Json& row, const char* key) {
  const auto found = row.find(key);
  // The end check must come first, because the null test dereferences the iterator.
  if (found == row.end() || found->is_null()) return nullptr;
  if (!found->is_object()) throw std::invalid_argument("\"" + std::string(key) + "\" must be an object");
  // Points into the row itself, so it may be used only while the row lives unchanged.
  return &*found;
}

std::map<std::string, double> byMethodOf(const Json& row) {
  std::map<std::string, double> byMethod;
  const Json* methods = optionalObject(row, "byMethod");
  if (methods == nullptr) return byMethod;
  for (const auto& [method, total] : methods->items()) {
    // Checked before the conversion so that a text or null total fails with std::invalid_argument
    // like the other readers, not with the JSON library's own type error. Whole and fractional
    // numbers both pass: {"a": 120, "b": 30.5} gives two entries.
    if (!total.is_number()) throw std::invalid_argument("\"byMethod\" must map methods to numbers");
    byMethod[method] = total.get<double>();
  }
  return byMethod;
}

// Callers name Entry themselves, since it cannot be deduced from the arguments; Read is deduced.
// Entries keep the order of the rows, and one bad row throws away the whole list rather than being
// skipped.
template <class Entry, class Read>
std::vector<Entry> eachRow(const QueryRows& rows, Read read) {
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (const Json& row : rows) entries.push_back(read(objectRow(row)));
  return entries;
}

Json lineData(const CheckoutLine& line) {
  Json data{{"productId", line.productId}, {"quantity", line.quantity}, {"price", line.price}, {"total", line.total}};
  putWhenGiven(data, "discountType", line.discountType);
  // Value and amount are written even for a line without a discount type.
  data["discountValue"] = line.discountValue;
  data["discountAmount"] = line.discountAmount;
  return data;
}

// Either id may be missing, and then its key is left out; quantity, price and discount value are
// written for each draft.
Json draftData(const SaleEditItemDraft& draft) {
  Json data = Json::object();
  putWhenGiven(data, "saleItemId", draft.saleItemId);
  putWhenGiven(data, "productId", draft.productId);
  data["quantity"] = draft.quantity;
  data["price"] = draft.price;
  // The enum travels as its name, not its number, so renaming an enumerator's text changes what is
  // sent.
  if (draft.discountType) data["discountType"] = std::string(enumName(*draft.discountType));
  data["discountValue"] = draft.discountValue;
  return data;
}

}  // namespace

// ---- Commands -----------------------------------------------------------------

Json checkoutData(const Checkout& checkout) {
  const NewSale& sale = checkout.sale;
  Json data{{"total", sale.total},
            {"paymentMethod", sale.paymentMethod},
            {"amountPaid", sale.amountPaid},
            {"change", sale.change}};
  putWhenGiven(data, "evidence", sale.evidence);
  data["workingTurnId"] = sale.workingTurnId;
  // Unlike the optional texts around it, this key is present even without a value, as an explicit
  // null.
  data["servedByUserId"] = sale.servedByUserId ? Json(*sale.servedByUserId) : Json(nullptr);
  data["preSaleId"] = checkout.preSaleId;
  data["cartInstanceId"] = checkout.cartInstanceId;
  putWhenGiven(data, "currencyId", sale.currencyId);
  // Written whether or not a currency id was given above.
  data["exchangeRate"] = sale.exchangeRate;
  putWhenGiven(data, "customerId", sale.customerId);
  data["subtotal"] = sale.subtotal;
  data["discount"] = sale.discount;
  putWhenGiven(data, "discountType", sale.discountType);
  data["discountValue"] = sale.discountValue;
  data["taxRate"] = sale.taxRate;
  data["taxAmount"] = sale.taxAmount;
  // A sale without a breakdown sends the JSON of a default one, so the key is there either way.
  data["taxBreakdown"] = sale.taxBreakdown.value_or(SaleTaxBreakdown{}).toJson();
  // Made an array explicitly: a default Json is null, and a sale without lines would then send
  // null instead of [].
  Json items = Json::array();
  for (const CheckoutLine& line : sale.items) items.push_back(lineData(line));
  data["items"] = std::move(items);
  return data;
}

CheckoutResult checkoutAnswer(const CommandResult& result) {
  // Comes first so that a failed command reports its own error; the checks below then concern
  // successful answers only.
  throwIfFailed(result);
  if (!result.resultEntityId) throw std::runtime_error("checkout failed");
  // Stays null when there is no data or the data is not an object; otherwise it points into the
  // result, which outlives this function's use of it.
  const Json* answer = result.resultData && result.resultData->is_object() ? &*result.resultData : nullptr;
  const auto next = answer ? answer->find("newPreSaleId") : Json::const_iterator{};
  // The order matters: without an answer, next is an empty iterator that must not be compared or
  // dereferenced, and the null test stops the evaluation before that.
  if (answer == nullptr || next == answer->end() || !next->is_string()) {
    throw std::invalid_argument("The checkout's answer names no \"newPreSaleId\"");
  }
  // With entity id "s1" and data {"newPreSaleId": "p2"}, the result holds saleId "s1" and
  // preSaleId "p2".
  return CheckoutResult{.preSaleId = next->get<std::string>(), .saleId = *result.resultEntityId};
}

Json saleEditData(const SaleEditRequest& edit) {
  Json data{{"saleId", edit.saleId}, {"discount", edit.discount}};
  if (edit.discountType) data["discountType"] = std::string(enumName(*edit.discountType));
  data["discountValue"] = edit.discountValue;
  data["amountPaid"] = edit.amountPaid;
  data["paymentMethod"] = edit.paymentMethod;
  putWhenGiven(data, "evidence", edit.evidence);
  data[std::string(kAuditReasonKey)] = edit.reason;
  // The list becomes a JSON array, and stays an empty array when no item was removed.
  data["removedItemIds"] = edit.removedItemIds;
  Json items = Json::array();
  for (const SaleEditItemDraft& draft : edit.items) items.push_back(draftData(draft));
  data["items"] = std::move(items);
  // The three user keys are sent together or not at all.
  if (edit.editor) {
    data["userId"] = edit.editor->id;
    data["userName"] = edit.editor->name;
    data["userRole"] = std::string(enumName(edit.editor->role));
  }
  return data;
}

// ---- Query parameters -----------------------------------------------------------

Json dateParams(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate) {
  // Starts as an explicit object, so with neither date given the parameters are {} and not null.
  Json params = Json::object();
  putDateParam(params, "startDate", startDate);
  putDateParam(params, "endDate", endDate);
  return params;
}

Json growthParams(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate,
                  const std::optional<SalesGrowthWindow>& previous) {
  Json params = dateParams(startDate, endDate);
  // Without a comparison window both "previous" keys are left out, which leaves the same
  // parameters as for the dates alone.
  if (previous) {
    putDateParam(params, "previousStartDate", previous->start);
    putDateParam(params, "previousEndDate", previous->end);
  }
  return params;
}

Json transactionParams(const TransactionFilter& filter) {
  Json params = dateParams(filter.startDate, filter.endDate);
  putWhenGiven(params, "currencyId", filter.currencyId);
  putWhenGiven(params, "userId", filter.userId);
  putWhenGiven(params, "paymentMethod", filter.paymentMethod);
  params["searchQuery"] = filter.searchQuery.value_or("");
  // Tests whether a limit is present, not its size, so a limit of 0 is still sent.
  if (filter.limit) params["limit"] = *filter.limit;
  return params;
}

// ---- Rows -----------------------------------------------------------------------

TransactionItem transactionFromRow(const Json& row) {
  // The row is checked here too, because this function can also be called on a single row without
  // the list reader.
  const Json* sale = optionalObject(objectRow(row), "sale");
  if (sale == nullptr) throw std::invalid_argument("A transaction entry needs its \"sale\"");
  // User and currency start as none and are filled in below only when the row carries them.
  TransactionItem item{Sale::fromJson(*sale), std::nullopt, std::nullopt, whole(row, "itemCount")};
  if (const Json* user = optionalObject(row, "user")) item.user = userFromSyncJson(*user);
  if (const Json* currency = optionalObject(row, "currency")) item.currency = Currency::fromJson(*currency);
  return item;
}

std::vector<TransactionItem> transactionsFromRows(const QueryRows& rows) {
  return eachRow<TransactionItem>(rows, transactionFromRow);
}

SalesSummary salesSummaryFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  return {.byMethod = byMethodOf(row), .count = whole(row, "count"), .totalSales = real(row, "totalSales")};
}

SalesGrowth salesGrowthFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  // The percentage is taken as sent, not worked out again from current and previous.
  return {.current = real(row, "current"), .growthPct = real(row, "growthPct"), .previous = real(row, "previous")};
}

CustomerStats customerStatsFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  // Here "totalSales" is read as a whole number, while the sales summary reads the same key as a
  // real one.
  return {.assignmentRate = real(row, "assignmentRate"),
          .salesWithCustomer = whole(row, "salesWithCustomer"),
          .salesWithoutCustomer = whole(row, "salesWithoutCustomer"),
          .totalSales = whole(row, "totalSales"),
          .uniqueCustomers = whole(row, "uniqueCustomers")};
}

ProfitReport profitReportFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  // Profit has its own key and is not computed as revenue less cost.
  return {.cost = real(row, "cost"),
          .count = whole(row, "count"),
          .profit = real(row, "profit"),
          .revenue = real(row, "revenue")};
}

InventoryValuation inventoryValuationFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  // The total is likewise read as sent, not summed from the two parts.
  return {.ingredientsValue = real(row, "ingredientsValue"),
          .productsValue = real(row, "productsValue"),
          .totalValue = real(row, "totalValue")};
}

ZReport zReportFromRows(const QueryRows& rows) {
  const Json& row = firstRow(rows);
  // Expected cash and difference are also copied from the row, so this side does no cash
  // arithmetic.
  return {.byMethod = byMethodOf(row),
          .cashSales = real(row, "cashSales"),
          .count = whole(row, "count"),
          .declaredCash = real(row, "declaredCash"),
          .difference = real(row, "difference"),
          .expectedCash = real(row, "expectedCash"),
          .initialCash = real(row, "initialCash"),
          .initialTax = real(row, "initialTax"),
          .itemsQuantity = whole(row, "itemsQuantity"),
          .returnsQuantity = whole(row, "returnsQuantity"),
          .returnsTotal = real(row, "returnsTotal"),
          .taxAmount = real(row, "taxAmount"),
          .total = real(row, "totalSales")};
}

std::vector<SalesDayTotal> salesByDayFromRows(const QueryRows& rows) {
  // A day without a row gets no entry; gaps are not filled with zeros here.
  return eachRow<SalesDayTotal>(rows, [](const Json& row) {
    return SalesDayTotal{.count = whole(row, "count"), .date = requiredDate(row, "date"), .total = real(row, "total")};
  });
}

std::vector<SalesUserTotal> salesByTurnFromRows(const QueryRows& rows) {
  return eachRow<SalesUserTotal>(rows, [](const Json& row) {
    return SalesUserTotal{.count = whole(row, "count"), .total = real(row, "total"), .userName = text(row, "userName")};
  });
}

std::vector<SalesWeekdayTotal> salesByWeekdayFromRows(const QueryRows& rows) {
  return eachRow<SalesWeekdayTotal>(rows, [](const Json& row) {
    // The weekday keeps the server's numbering; the cast only fits the 64-bit value to the field's
    // int.
    return SalesWeekdayTotal{.count = whole(row, "count"),
                             .total = real(row, "total"),
                             .weekday = static_cast<int>(whole(row, "weekday"))};
  });
}

std::vector<TopCustomer> topCustomersFromRows(const QueryRows& rows) {
  return eachRow<TopCustomer>(rows, [](const Json& row) {
    return TopCustomer{.customerId = text(row, "customerId"),
                       .name = text(row, "name"),
                       .phone = optionalText(row, "phone"),
                       .purchaseCount = whole(row, "purchaseCount"),
                       .totalSpent = real(row, "totalSpent")};
  });
}

std::vector<TopProduct> topProductsFromRows(const QueryRows& rows) {
  return eachRow<TopProduct>(rows, [](const Json& row) {
    return TopProduct{.code = text(row, "code"),
                      .name = text(row, "name"),
                      .productId = text(row, "productId"),
                      .quantity = whole(row, "quantity"),
                      .revenue = real(row, "revenue")};
  });
}

std::vector<ProfitDayTotal> profitByDayFromRows(const QueryRows& rows) {
  return eachRow<ProfitDayTotal>(rows, [](const Json& row) {
    // Amounts fall back to 0, but the date must be there.
    return ProfitDayTotal{.cost = real(row, "cost"),
                          .date = requiredDate(row, "date"),
                          .profit = real(row, "profit"),
                          .revenue = real(row, "revenue")};
  });
}

std::vector<DeadStockProduct> deadStockFromRows(const QueryRows& rows) {
  return eachRow<DeadStockProduct>(rows, [](const Json& row) {
    // Stock is read as a real number, so 2.5 stays 2.5, whereas top products read their quantity
    // as whole.
    return DeadStockProduct{.code = text(row, "code"),
                            .name = text(row, "name"),
                            .productId = text(row, "productId"),
                            .stock = real(row, "stock")};
  });
}

}  // namespace tarvex::remote_sales
