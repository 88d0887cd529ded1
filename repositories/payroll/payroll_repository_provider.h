// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/payroll/payroll_repository.h"

namespace tarvex {

/// The local payroll repository in every operation mode: it never looks at
/// the mode. Kept for the life of the process; re-created only when the
/// database or the interceptor changes.
extern const RepositoryProvider<PayrollRepository> payrollRepositoryProvider;

}  // namespace tarvex
