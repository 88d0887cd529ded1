// SPDX-License-Identifier: MIT
#include "repositories/returns/remote_return_repository.h"

#include <stdexcept>
#include <utility>

#include "data/enums/enum_support.h"
#include "network/sync/command_data.h"
#include "network/sync/command_result.h"
#include "repositories/sales/remote_sales_wire.h"

namespace tarvex {
namespace {

using command_data::numberOr;
using command_data::textOr;
using command_data::wholeNumberOr;

// Sends new returns to the server and watches its return queries. createReturn builds the body
// with returnCommandData, sends it, and leaves the pending result to this coroutine, which uses
// nothing of the repository: a failed command throws, and so does a success without an id. The
// watches turn their filters into query parameters; the summary's rows pass through
// returnsSummaryFromRows, which fills gaps with defaults but throws on a wrong shape.
Task<std::string> createdReturnId(Task<CommandResult> pending) {
  const CommandResult result = co_await std::move(pending);
  throwIfFailed(result);
  if (!result.resultEntityId) throw std::runtime_error("createReturn: the server named no return");
  co_return *result.resultEntityId;
}

// Answers the very reference it was given, so the check can sit inside an expression; the caller's
// value must outlive it. `what` opens the error text, as in "a summary row must be an object".
const Json& objectOf(const Json& value, const char* what) {
  if (!value.is_object()) throw std::invalid_argument(std::string(what) + " must be an object");
  return value;
}

}  // namespace

Json returnCommandData(const std::string& saleId, const std::vector<ReturnItemInput>& items, ReturnReason reason,
                       const std::optional<std::string>& notes, const std::string& userId) {
  Json data{{"saleId", saleId}, {"reason", std::string(enumName(reason))}, {"userId", userId}};
  if (notes) data["notes"] = *notes;
  Json lines = Json::array();
  for (const ReturnItemInput& item : items) lines.push_back(Json{{"saleItemId", item.saleItemId}, {"quantity", item.quantity}});
  data["items"] = std::move(lines);
  return data;
}

ReturnsSummary returnsSummaryFromRows(const QueryRows& rows) {
  // A named object, because `row` may refer to it until the function ends. With no rows, the
  // lookups below find nothing and the summary has count 0, total 0 and no reasons.
  const Json empty = Json::object();
  const Json& row = rows.empty() ? empty : objectOf(rows.front(), "a summary row");
  ReturnsSummary summary{.byReason = {}, .count = wholeNumberOr(row, "count", 0),
                         .totalReturns = numberOr(row, "totalReturns", 0)};
  const auto byReason = row.find("byReason");
  // A missing or null list means no breakdown; any other value that is not a list throws.
  if (byReason == row.end() || byReason->is_null()) return summary;
  if (!byReason->is_array()) throw std::invalid_argument("\"byReason\" must be a list");
  for (const Json& entry : *byReason) {
    objectOf(entry, "a \"byReason\" entry");
    // Missing fields take defaults: {"count": 2, "total": 7.5} becomes 2 returns worth 7.5 under
    // the reason "other".
    summary.byReason.push_back({.count = wholeNumberOr(entry, "count", 0),
                                .reason = returnReasonFromDbValue(textOr(entry, "reason", "other")),
                                .total = numberOr(entry, "total", 0)});
  }
  return summary;
}

Task<std::string> RemoteReturnRepository::createReturn(std::string saleId, std::vector<ReturnItemInput> items,
                                                       ReturnReason reason, std::optional<std::string> notes,
                                                       std::string userId, std::optional<std::string> attemptId) {
  Command command =
      Command::custom("createReturn", entityType(), returnCommandData(saleId, items, reason, notes, userId));
  // The caller's attempt id replaces the command's own, so sending the same attempt again carries
  // the same id. Without one the command keeps the id it was built with.
  if (attemptId) command.id = std::move(*attemptId);
  return createdReturnId(send(std::move(command)));
}

Stream<std::vector<SaleReturn>> RemoteReturnRepository::watchAllReturns(ReturnFilter filter) {
  Json params = remote_sales::dateParams(filter.startDate, filter.endDate);
  if (filter.reason) params["reason"] = std::string(enumName(*filter.reason));
  if (filter.userId) params["userId"] = *filter.userId;
  // Sent even when unset, then as empty text, whereas an unset reason or user leaves its key out.
  params["searchQuery"] = filter.searchQuery.value_or("");
  return watchRows("watchAllReturns:return", std::move(params));
}

Stream<ReturnsSummary> RemoteReturnRepository::watchReturnsSummary(std::optional<DateTime> startDate,
                                                                   std::optional<DateTime> endDate) {
  return map(queries()->watchQuery("watchReturnsSummary:return", remote_sales::dateParams(startDate, endDate)),
             &returnsSummaryFromRows);
}

}  // namespace tarvex
