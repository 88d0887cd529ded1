// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/async/clock.h"
#include "repositories/fixed_expenses/fixed_expense_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

/// "Now" of the fixed expenses on this device: the generator's runs and the
/// resume that skips a pause. The system's clock.
extern const Provider<std::shared_ptr<Clock>> fixedExpenseClockProvider;
extern const RepositoryProvider<FixedExpenseRepository> fixedExpenseRepositoryProvider;

}  // namespace tarvex
