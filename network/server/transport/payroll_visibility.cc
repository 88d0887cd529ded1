// SPDX-License-Identifier: MIT
#include "network/server/transport/payroll_visibility.h"

#include <algorithm>

#include "data/enums/entity_type.h"
#include "network/server/queries/query_catalogue.h"

namespace tarvex {
namespace {

bool isPayrollType(EntityType type) {
  return type == EntityType::payrollConfig || type == EntityType::payrollRun || type == EntityType::payrollItem;
}

}  // namespace

bool isPayrollEntity(std::string_view entityType) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(entityType);
  return type && isPayrollType(*type);
}

bool maySeePayroll(const std::optional<ActorPrincipal>& principal) {
  return principal && principal->role == UserRole::admin;
}

bool maySeeEntity(std::string_view entityType, const std::optional<ActorPrincipal>& principal) {
  return !isPayrollEntity(entityType) || maySeePayroll(principal);
}

bool queryReadsPayroll(std::string_view queryType) {
  const std::vector<EntityType>& dependencies = queryDependencies(queryType);
  return std::any_of(dependencies.begin(), dependencies.end(), isPayrollType);
}

}  // namespace tarvex
