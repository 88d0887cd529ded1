// SPDX-License-Identifier: MIT
// The custom actions of "sale": a sale written from a terminal's figures, the
// checkout of a cart, the edit of a completed sale with its audit entry, the
// edit of a return and the net sales of a date range.
//
// The figures of a new sale are the server's: line totals, the lines'
// subtotal and the sale's total are computed again from the lines (in cents,
// halves away from zero) and a sale whose sent figures disagree beyond a cent
// is refused. What the sale stores for the house account, the stock check and
// every write of the checkout are the data layer's (SalesDao::sellOn).
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/unsupported_operation.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/enums/enum_support.h"
#include "data/models/sale_edit_calculation.h"
#include "data/session/database_session.h"
#include "network/sync/command_data.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/mutation_policy.h"
#include "network/sync/audit_diff.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// Sent and computed money may differ by rounding on the terminal, never by more.
constexpr double kCent = 0.01;

bool differBeyondACent(double sent, double computed) { return std::abs(sent - computed) > kCent + 1e-9; }

SaleLineInput readLine(const Json& line) {
  if (!line.is_object()) throw std::invalid_argument("\"items\" must hold objects");
  return {.discountAmount = numberOr(line, "discountAmount", 0),
          .discountType = optionalText(line, "discountType"),
          .discountValue = numberOr(line, "discountValue", 0),
          .price = requiredNumber(line, "price"),
          .productId = requiredText(line, "productId"),
          .quantity = requiredWholeNumber(line, "quantity"),
          .total = requiredNumber(line, "total")};
}

std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The sale as sent, its figures computed again from the lines.
// @throw Refusal of the sale's number rules for a sent figure out of its
// range (SalesDao::requireSoundAmounts); invalidTotals when a sent line total,
// subtotal or total is more than a cent away from the computed one.
NewSale readSale(const Json& data) {
  NewSale sale;
  for (const Json& line : requiredList(data, "items")) sale.items.push_back(readLine(line));
  if (const Json* breakdown = optionalObject(data, "taxBreakdown")) {
    sale.taxBreakdown = SaleTaxBreakdown::fromJson(Json(*breakdown));
  } else {
    sale.taxBreakdown = SaleTaxBreakdown{};
  }
  const std::optional<double> sentSubtotal = numberWhenPresent(data, "subtotal");
  const double sentDiscount = numberOr(data, "discount", 0);
  sale.taxAmount = numberOr(data, "taxAmount", 0);
  const double sentTotal = requiredNumber(data, "total");
  sale.paymentMethod = requiredText(data, "paymentMethod");
  sale.amountPaid = requiredNumber(data, "amountPaid");
  sale.change = requiredNumber(data, "change");
  sale.evidence = optionalText(data, "evidence");
  sale.workingTurnId = requiredText(data, "workingTurnId");
  sale.servedByUserId = requiredText(data, "servedByUserId");
  sale.currencyId = optionalText(data, "currencyId");
  sale.exchangeRate = numberOr(data, "exchangeRate", 1);
  sale.createdAt = optionalStrictDate(data, "createdAt");
  sale.customerId = optionalText(data, "customerId");
  sale.discountType = optionalText(data, "discountType");
  sale.discountValue = numberOr(data, "discountValue", 0);
  sale.taxRate = numberOr(data, "taxRate", 0);
  {
    // The figures as sent pass the sale's number rules before any sum is made of them.
    NewSale sent = sale;
    sent.subtotal = sentSubtotal.value_or(0);
    sent.discount = sentDiscount;
    sent.total = sentTotal;
    SalesDao::requireSoundAmounts(sent);
  }

  bool adjusted = !sentSubtotal.has_value();
  double linesSubtotal = 0;
  for (SaleLineInput& line : sale.items) {
    const double gross = saleEditRoundCents(line.price * static_cast<double>(line.quantity));
    const double lineTotal = saleEditRoundCents(gross - line.discountAmount);
    if (differBeyondACent(line.total, lineTotal)) throw Refusal(RefusalKind::invalidTotals);
    adjusted = adjusted || line.total != lineTotal;
    line.total = lineTotal;
    linesSubtotal += gross;
  }
  linesSubtotal = saleEditRoundCents(linesSubtotal);
  if (sentSubtotal && differBeyondACent(*sentSubtotal, linesSubtotal)) throw Refusal(RefusalKind::invalidTotals);
  sale.subtotal = linesSubtotal;
  sale.discount = std::min(std::max(sentDiscount, 0.0), std::max(sale.subtotal, 0.0));
  sale.total = saleEditRoundCents(sale.subtotal - sale.discount + sale.taxAmount);
  if (differBeyondACent(sentTotal, sale.total)) throw Refusal(RefusalKind::invalidTotals);

  adjusted = adjusted || *sentSubtotal != sale.subtotal || sentDiscount != sale.discount || sentTotal != sale.total;
  if (adjusted) {
    AppLogger::error("Venta saneada en el servidor: el cliente envió subtotal=" +
                         (sentSubtotal ? number(*sentSubtotal) : std::string("-")) + " discount=" +
                         number(sentDiscount) + " tax=" + number(sale.taxAmount) + " total=" + number(sentTotal) +
                         " (subtotal según las líneas=" + number(linesSubtotal) + "); se persiste subtotal=" +
                         number(sale.subtotal) + " discount=" + number(sale.discount) + " total=" + number(sale.total),
                     "sale");
  }
  return sale;
}

CustomCommandResult createSale(DatabaseSession& session, const Json& data) {
  std::string saleId = SalesDao::createSaleOn(session, readSale(data));
  session.noteWrites({"sales", "sale_items"});
  return {.resultEntityId = std::move(saleId), .resultData = std::nullopt};
}

// A sale belongs to an open turn: one that is closed or unknown is refused
// before anything is written, so its report never changes after the close.
CustomCommandResult checkout(DatabaseSession& session, const Json& data) {
  Checkout request{.sale = readSale(data),
                   .cartInstanceId = requiredText(data, "cartInstanceId"),
                   .preSaleId = requiredText(data, "preSaleId"),
                   .raisesTurnTax = false};
  WorkingTurnsDao::requireOpenTurnOn(session, request.sale.workingTurnId);
  // The command's transaction is the checkout's all-or-nothing.
  CheckoutResult done = SalesDao::sellOn(session, std::move(request));
  return {.resultEntityId = std::move(done.saleId), .resultData = Json{{"newPreSaleId", done.preSaleId}}};
}

CustomCommandResult editSaleReturn(DatabaseSession& session, const Json& data) {
  std::string returnId = requiredText(data, "returnId");
  const ReturnReason reason = enumFromName<ReturnReason>(requiredText(data, "reason"));
  ReturnsDao::updateReturnOn(session, returnId, optionalText(data, "notes"), reason);
  return {.resultEntityId = std::move(returnId), .resultData = std::nullopt};
}

CustomCommandResult totalSalesByDateRange(DatabaseSession& session, const Json& data) {
  const DateTime start = requiredDate(data, "start");
  const DateTime end = requiredDate(data, "end");
  const SalesSummary summary = SalesDao::getSalesSummaryOn(session, start, end);
  return {.resultEntityId = std::nullopt, .resultData = Json{{"total", summary.totalSales}}};
}

std::optional<DiscountType> discountTypeOf(const Json& data) {
  const std::optional<std::string> name = optionalText(data, "discountType");
  if (!name) return std::nullopt;
  return enumFromName<DiscountType>(*name);
}

// The routine checks the policy itself as well: an in-process caller reaches
// it without the mutation service's check.
CustomCommandResult editSale(DatabaseSession& session, const Json& data, const ActorPrincipal* principal) {
  const std::optional<std::string> reason = optionalText(data, kAuditReasonKey);
  const AuthorizationDecision decision =
      MutationPolicy::authorize(principal, reason, MutationPolicy::requiresReason("sale"));
  if (!decision.granted) throw Refusal(*decision.refusal);

  SaleEdit edit;
  edit.saleId = requiredText(data, "saleId");
  if (const Json* items = optionalList(data, "items")) {
    for (const Json& item : *items) edit.items.push_back(SaleEditItemDraft::fromJson(item));
  }
  edit.discountType = discountTypeOf(data);
  edit.discountValue = numberOr(data, "discountValue", 0);

  const std::optional<Sale> stored = SalesDao::getSaleByIdOn(session, edit.saleId);
  if (!stored) throw Refusal(RefusalKind::saleNotFound);
  const std::string linesBefore = SalesDao::linesSummaryOn(session, SalesDao::getSaleItemsOn(session, edit.saleId));

  const std::vector<SaleTaxBreakdownItem> taxItems =
      stored->taxBreakdown ? stored->taxBreakdown->items : std::vector<SaleTaxBreakdownItem>{};
  const SaleEditTotals totals = computeSaleEditTotals(edit.discountType, edit.items, taxItems, edit.discountValue);
  edit.amountPaid = requiredNumber(data, "amountPaid");
  edit.change = saleEditChange(edit.amountPaid, totals.total);
  edit.discount = totals.discount;
  edit.subtotal = totals.subtotal;
  edit.taxAmount = totals.taxAmount;
  edit.total = totals.total;
  edit.taxBreakdown = totals.taxBreakdown;
  edit.paymentMethod = requiredText(data, "paymentMethod");
  edit.evidence = optionalText(data, "evidence");
  edit.customerId = optionalText(data, "customerId");
  edit.removedItemIds = textListOr(data, "removedItemIds");

  std::optional<std::string> auditLogId;
  edit.onSaleEdited = [&](DatabaseSession& s, const Sale& edited, const std::vector<SaleItem>& lines) {
    const Json before = SalesDao::saleEditAuditValues(*stored, linesBefore);
    const Json after = SalesDao::saleEditAuditValues(edited, SalesDao::linesSummaryOn(s, lines));
    const AuditDifference difference = AuditDiff::compute(before, after);
    if (difference.empty()) return;
    auditLogId = AuditLogsDao::logOn(s, AuditAction::update, "sale", edited.id, AuditDiff::encode(difference),
                                     principal->userId, principal->userName, principal->role, reason);
  };
  SalesDao::editSaleOn(session, edit);
  session.noteWrites({"sales", "sale_items", "products", "ingredients", "working_turns"});

  Json result = Json::object();
  if (auditLogId) result["auditLogId"] = *auditLogId;
  return {.resultEntityId = edit.saleId, .resultData = std::move(result)};
}

}  // namespace

CustomCommandResult saleCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  if (action == "createSale") return createSale(session, input.data);
  if (action == "checkout") return checkout(session, input.data);
  if (action == "editSaleReturn") return editSaleReturn(session, input.data);
  if (action == "getTotalSalesByDateRange") return totalSalesByDateRange(session, input.data);
  if (action == "editSale") return editSale(session, input.data, input.principal);
  throw UnsupportedOperation("Unknown sale custom action: " + action);
}

}  // namespace tarvex::entity_routines
