// SPDX-License-Identifier: MIT
#include "network/sync/entity_data_reading.h"

#include <utility>

#include "data/enums/audit_action.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/pay_period.h"
#include "data/enums/payroll_concept.h"
#include "data/enums/payroll_status.h"
#include "data/enums/user_role.h"
#include "data/models/fixed_expense_schedule.h"

namespace tarvex::entity_data {
namespace {

using namespace entity_reading;

// The column as `read` gives it from the server's data; absent in a command's.
template <class Read>
auto whenFromServer(DataOrigin origin, Read read) -> ColumnValue<decltype(read())> {
  // For a command the reader is not run at all, so a value of the wrong kind under such a key
  // cannot fail the command. Absent also differs from a present column that holds none, which is
  // what a null gives in the server's data.
  if (origin != DataOrigin::server) return ColumnValue<decltype(read())>::absent();
  return read();
}

}  // namespace

SaleItemsCompanion saleItemValues(const Json& data, std::string id, DataOrigin origin) {
  // The braces are evaluated in order, so the first bad key listed is the one reported. A command
  // must name its product, while the server's row may come without one. Amounts are taken as sent
  // and not derived: quantity 2 and price 5 without a total give a total of 0. For
  // returnedQuantity a missing key is kept apart from a 0, and a null throws.
  return SaleItemsCompanion{
      .id = std::move(id),
      .saleId = requiredText(data, "saleId"),
      .productId = origin == DataOrigin::command ? std::optional<std::string>(requiredText(data, "productId"))
                                                 : optionalText(data, "productId"),
      .quantity = wholeNumberOr(data, "quantity", 0),
      .price = numberOr(data, "price", 0),
      .total = numberOr(data, "total", 0),
      .discountType = whenFromServer(origin, [&] { return optionalText(data, "discountType"); }),
      .discountValue = whenFromServer(origin, [&] { return numberOr(data, "discountValue", 0); }),
      .discountAmount = whenFromServer(origin, [&] { return numberOr(data, "discountAmount", 0); }),
      .returnedQuantity = givenWhen(wholeNumberWhenPresent(data, "returnedQuantity"))};
}

FixedExpensesCompanion fixedExpenseValues(const Json& data, std::string id, const EntityReading& reading) {
  // Read before the rest because the default schedule depends on it; with no "frequency" key both
  // follow "monthly".
  const FixedExpenseFrequency frequency = fixedExpenseFrequencyFromDbValue(textOr(data, "frequency", "monthly"));
  // A schedule text is kept exactly as received; without one the frequency's default.
  const std::optional<std::string> schedule = optionalText(data, "scheduleData");
  // The dates are strict here, unlike in the payroll readings below: an unreadable endDate fails
  // the whole reading instead of being dropped. The schedule test is for presence, so an empty
  // text is stored and not replaced by the default.
  return FixedExpensesCompanion{.id = std::move(id),
                                .category = textOr(data, "category", "Otro"),
                                .description = requiredText(data, "description"),
                                .amount = numberOr(data, "amount", 0),
                                .userId = requiredText(data, "userId"),
                                .frequency = frequency,
                                .frequencyInterval = wholeNumberOr(data, "frequencyInterval", 1),
                                .scheduleData = schedule ? *schedule : defaultScheduleText(frequency),
                                .lastGeneratedDate = optionalStrictDate(data, "lastGeneratedDate"),
                                .endDate = optionalStrictDate(data, "endDate"),
                                .active = flagOr(data, "active", true),
                                .createdAt = statedDateOf(data, "createdAt", reading)};
}

// updated_at is left out: a new run has none, a stored one keeps its own.
PayrollRunsCompanion payrollRunValues(const Json& data, std::string id, DateTime now) {
  // Dates are lenient: one that is missing, null or unreadable becomes now, and without both
  // period dates the run starts and ends at the same instant. An unreadable paidAt turns into none
  // without an error. Only dates are forgiven this way; a missing userId, or notes that are not a
  // text, still throw.
  return PayrollRunsCompanion{.id = std::move(id),
                              .userId = requiredText(data, "userId"),
                              .periodStart = optionalLenientDate(data, "periodStart").value_or(now),
                              .periodEnd = optionalLenientDate(data, "periodEnd").value_or(now),
                              .status = payrollStatusFromDbValue(textOr(data, "status", "draft")),
                              .notes = optionalText(data, "notes"),
                              .generatedExpenseId = optionalText(data, "generatedExpenseId"),
                              .paidAt = optionalLenientDate(data, "paidAt"),
                              .createdAt = optionalLenientDate(data, "createdAt").value_or(now)};
}

PayrollItemsCompanion payrollItemValues(const Json& data, std::string id, DateTime now) {
  // The field is spelled concept_ because concept is a keyword in C++20, while the JSON key stays
  // "concept". An item without an amount is stored with 0, but one without a runId is refused.
  return PayrollItemsCompanion{.id = std::move(id),
                               .runId = requiredText(data, "runId"),
                               .concept_ = payrollConceptFromDbValue(textOr(data, "concept", "manual")),
                               .amount = numberOr(data, "amount", 0),
                               .description = optionalText(data, "description"),
                               .suggested = flagOr(data, "suggested", false),
                               .createdAt = optionalLenientDate(data, "createdAt").value_or(now)};
}

EmployeePayrollConfigCompanion payrollConfigValues(const Json& data, std::string id, DateTime now) {
  // The pay figures stay none when not given, so "not set" remains distinct from a real 0;
  // numberOr would merge the two. customDays is cut to a whole number, 7.9 giving 7, whereas a
  // commissionPercent of 12.5 keeps its fraction. updatedAt has no fallback to now, unlike
  // createdAt.
  return EmployeePayrollConfigCompanion{.id = std::move(id),
                                        .userId = requiredText(data, "userId"),
                                        .payPeriod = payPeriodFromDbValue(textOr(data, "payPeriod", "monthly")),
                                        .customDays = optionalWholeNumber(data, "customDays"),
                                        .fixedAmount = optionalNumber(data, "fixedAmount"),
                                        .commissionPercent = optionalNumber(data, "commissionPercent"),
                                        .hourlyRate = optionalNumber(data, "hourlyRate"),
                                        .active = flagOr(data, "active", true),
                                        .createdAt = optionalLenientDate(data, "createdAt").value_or(now),
                                        .updatedAt = optionalLenientDate(data, "updatedAt")};
}

AuditLogsCompanion auditLogValues(const Json& data, std::string id, const EntityReading& reading) {
  const bool fromServer = reading.fromServer();
  // The server's role is read first, and a text that names no role is a cashier's.
  std::optional<UserRole> serverRole;
  // The holdsValue test keeps a missing or null role as none, so that an entry without a role is
  // not recorded as a cashier's.
  if (fromServer && holdsValue(data, "userRole")) serverRole = enumByNameOr(data, "userRole", UserRole::cashier);
  // The two origins are read with different strictness. A command's action and role must be exact
  // member names, and an unknown one throws; the server's action goes through
  // auditActionFromDbValue and its role was settled above. A missing action means create in either
  // case. A "reason" in a command's data is never read here, and its column stays absent.
  return AuditLogsCompanion{
      .id = std::move(id),
      .action = fromServer ? enumParsedOr(data, "action", AuditAction::create, auditActionFromDbValue)
                           : memberOr(data, "action", AuditAction::create),
      .entityType = textOr(data, "entityType", ""),
      .entityId = optionalText(data, "entityId"),
      .details = optionalText(data, "details"),
      .reason = whenFromServer(reading.origin, [&] { return optionalText(data, "reason"); }),
      .userId = optionalText(data, "userId"),
      .userName = optionalText(data, "userName"),
      .userRole = fromServer ? serverRole : optionalMember<UserRole>(data, "userRole"),
      .createdAt = syncDateOr(data, "createdAt", reading.now)};
}

std::optional<CartLineChange> cartLineChangeOf(const Json& data) {
  std::optional<std::string> cartInstanceId = optionalText(data, "cartInstanceId");
  std::optional<std::string> productId = optionalText(data, "productId");
  // Read before the ids are tested, so a quantity of the wrong kind throws even when the data
  // names no cart line.
  const std::int64_t quantity = wholeNumberOr(data, "quantity", 0);
  // Both ids are needed to identify a line, and with either missing or null there is no change to
  // report. An empty text still counts as an id, and a missing quantity gives a change with
  // quantity 0, not none.
  if (!cartInstanceId || !productId) return std::nullopt;
  return CartLineChange{
      .cartInstanceId = std::move(*cartInstanceId), .productId = std::move(*productId), .quantity = quantity};
}

}  // namespace tarvex::entity_data
