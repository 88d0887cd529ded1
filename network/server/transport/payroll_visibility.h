// SPDX-License-Identifier: MIT
#pragma once
// Pay is an administrator's: the payroll settings, runs and lines of every
// employee, and the audit entries about them, reach only sessions signed in
// as one, as live-query rows, change events and change-log rows alike (the
// network snapshot carries none). Everyone else's terminal never receives
// them, whatever it asks.
#include <optional>
#include <string_view>

#include "core/values/value_type.h"
#include "network/sync/actor_principal.h"

namespace tarvex {

/// "payrollConfig", "payrollRun" or "payrollItem" (exact names).
bool isPayrollEntity(std::string_view entityType);

/// Whether the session's user may receive payroll rows: an administrator.
bool maySeePayroll(const std::optional<ActorPrincipal>& principal);

/// Whether a row of `entityType` may reach the session.
bool maySeeEntity(std::string_view entityType, const std::optional<ActorPrincipal>& principal);

/// Whether the row is about pay: a payroll row, or an audit entry (its
/// entity JSON) whose entity type is a payroll kind.
bool isAboutPayroll(std::string_view entityType, const Json& row);
/// As above, from the row's JSON text, which is read only for an audit entry.
bool isAboutPayroll(std::string_view entityType, std::string_view rowText);

/// Whether the live query reads payroll rows: a payroll kind is among the
/// entity types whose changes re-run it.
bool queryReadsPayroll(std::string_view queryType);
/// Whether the live query's rows may be audit entries.
bool queryReadsAuditLog(std::string_view queryType);
/// A live query's rows (a list) without the audit entries about pay.
Json withoutPayrollAuditEntries(Json rows);

}  // namespace tarvex
