// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/currencies/currency_repository.h"

namespace tarvex {

extern const RepositoryProvider<CurrencyRepository> currencyRepositoryProvider;

}  // namespace tarvex
