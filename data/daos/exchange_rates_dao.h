// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/dao.h"
#include "data/tables/exchange_rates.h"

namespace tarvex {

class DatabaseSession;

/// @brief The history of exchange rates of each currency. Rates are never
/// edited, only added and deleted. Reached as `AppDatabase::exchangeRatesDao()`.
///
/// A rate naming a currency that does not exist fails with the database's
/// foreign-key error.
class ExchangeRatesDao : public Dao {
 public:
  using Dao::Dao;

  /// All rates, newest first.
  Task<std::vector<ExchangeRate>> getAllExchangeRates();
  Task<std::optional<ExchangeRate>> getExchangeRateById(std::string id);
  /// The currency's newest rate (of several in the same second, the one
  /// stored last), or none.
  Task<std::optional<ExchangeRate>> getLatestRateForCurrency(std::string currencyId);
  /// The currency's rates, newest first, watched.
  Stream<std::vector<ExchangeRate>> watchByCurrency(std::string currencyId);
  /// The reads' worker-side forms (ratesOfCurrencyOn is one evaluation of watchByCurrency).
  static std::vector<ExchangeRate> getAllExchangeRatesOn(DatabaseSession& session);
  static std::optional<ExchangeRate> getLatestRateForCurrencyOn(DatabaseSession& session, const std::string& currencyId);
  static std::vector<ExchangeRate> ratesOfCurrencyOn(DatabaseSession& session, const std::string& currencyId);

  /// Inserts the rate (its given id, else a new one); the id.
  Task<std::string> createExchangeRate(ExchangeRatesCompanion values);
  /// Deletes the rate; the rows deleted.
  Task<int> deleteExchangeRate(std::string id);
};

}  // namespace tarvex
