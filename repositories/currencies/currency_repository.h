// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/tables/currencies.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The currencies, each with its rate against the base currency.
class CurrencyRepository {
 public:
  virtual ~CurrencyRepository() = default;

  /// Stores the currency under its own id; the answer carries that id.
  virtual Task<CommandResult> create(Currency currency) = 0;
  /// Writes all six fields over the currency with that id.
  virtual Task<CommandResult> update(Currency currency) = 0;
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  /// Makes the currency the one base (rate 1) and every other base a
  /// secondary currency with its rate unchanged, in one transaction: at no
  /// moment are there two bases or none, and a failure changes nothing.
  virtual Task<CommandResult> setBase(std::string id) = 0;
  /// Every currency, in the table's own order.
  virtual Task<std::vector<Currency>> getAll() = 0;
  virtual Stream<std::vector<Currency>> watchAll() = 0;
};

}  // namespace tarvex
