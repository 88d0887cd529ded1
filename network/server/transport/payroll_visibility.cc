// SPDX-License-Identifier: MIT
#include "network/server/transport/payroll_visibility.h"

#include <algorithm>

#include "core/values/json_parse.h"
#include "data/enums/entity_type.h"
#include "network/server/queries/query_catalogue.h"

namespace tarvex {
namespace {

// Decides which rows and live queries concern pay and whether a session's role admits them. Names
// are resolved to an EntityType and tested here, while queries are judged by the types they depend
// on. Audit entries need a look inside, at the kind of row they describe. The checks keep no
// state, so they can be called in any order.
bool isPayrollType(EntityType type) {
  return type == EntityType::payrollConfig || type == EntityType::payrollRun || type == EntityType::payrollItem;
}

bool isAuditLog(std::string_view entityType) { return entityTypeFromNameOrNull(entityType) == EntityType::auditLog; }

// An audit entry's JSON names the kind of row it is about under "entityType".
bool isPayrollAuditEntry(const Json& entry) {
  // An object without "action" is not taken for an audit entry, so withoutPayrollAuditEntries
  // keeps it even if it has an "entityType".
  if (!entry.is_object() || !entry.contains("action")) return false;
  const auto about = entry.find("entityType");
  return about != entry.end() && about->is_string() && isPayrollEntity(about->get_ref<const std::string&>());
}

bool queryDependsOn(std::string_view queryType, bool (*matches)(EntityType)) {
  const std::vector<EntityType>& dependencies = queryDependencies(queryType);
  return std::any_of(dependencies.begin(), dependencies.end(), matches);
}

}  // namespace

bool isPayrollEntity(std::string_view entityType) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(entityType);
  // A name that resolves to no type is not payroll, so maySeeEntity lets it through.
  return type && isPayrollType(*type);
}

bool maySeePayroll(const std::optional<ActorPrincipal>& principal) {
  // A session without a principal is refused like one with another role.
  return principal && principal->role == UserRole::admin;
}

bool maySeeEntity(std::string_view entityType, const std::optional<ActorPrincipal>& principal) {
  return !isPayrollEntity(entityType) || maySeePayroll(principal);
}

bool isAboutPayroll(std::string_view entityType, const Json& row) {
  return isPayrollEntity(entityType) || (isAuditLog(entityType) && isPayrollAuditEntry(row));
}

bool isAboutPayroll(std::string_view entityType, std::string_view rowText) {
  if (isPayrollEntity(entityType)) return true;
  // Empty text is answered before parsing, which would throw on it and turn the answer into true.
  if (!isAuditLog(entityType) || rowText.empty()) return false;
  try {
    return isPayrollAuditEntry(parseJson(rowText));
  } catch (const Json::exception&) {
    return true;  // unreadable: whatever it is about stays with administrators
  }
}

bool queryReadsPayroll(std::string_view queryType) { return queryDependsOn(queryType, isPayrollType); }

bool queryReadsAuditLog(std::string_view queryType) {
  return queryDependsOn(queryType, [](EntityType type) { return type == EntityType::auditLog; });
}

Json withoutPayrollAuditEntries(Json rows) {
  if (rows.is_array()) {
    // The reference lets the entries be erased in place in the by-value parameter; anything but an
    // array is returned unchanged.
    Json::array_t& list = rows.get_ref<Json::array_t&>();
    std::erase_if(list, isPayrollAuditEntry);
  }
  return rows;
}

}  // namespace tarvex
