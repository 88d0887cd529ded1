// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/currencies/currency_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Gives callers the currency repository without naming the local or remote class.
extern const RepositoryProvider<CurrencyRepository> currencyRepositoryProvider;

}  // namespace tarvex
