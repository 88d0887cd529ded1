// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "data/tables/currencies.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The currencies, each with its rate against the base currency. A create
/// stores the currency under its own id and answers that id; an update writes
/// all six fields over the currency with that id. Lists are in the table's
/// own order.
class CurrencyRepository : public CatalogueRepository<Currency> {
 public:
  /// Makes the currency the one base (rate 1) and every other base a
  /// secondary currency with its rate unchanged, in one transaction: at no
  /// moment are there two bases or none, and a failure changes nothing.
  virtual Task<CommandResult> setBase(std::string id) = 0;
};

}  // namespace tarvex
