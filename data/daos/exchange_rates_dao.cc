// SPDX-License-Identifier: MIT
#include "data/daos/exchange_rates_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {
namespace {

// The row id breaks ties between rates of the same second: the later insert is newer.
constexpr const char* kNewestFirst = "created_at DESC, rowid DESC";

}  // namespace

Task<std::vector<ExchangeRate>> ExchangeRatesDao::getAllExchangeRates() {
  auto read = db().exchangeRates().selectWhere({}, {}, kNewestFirst);
  co_return rowsAs<ExchangeRate>(co_await std::move(read));
}

Task<std::optional<ExchangeRate>> ExchangeRatesDao::getExchangeRateById(std::string id) {
  auto read = selectById(db().exchangeRates(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::optional<ExchangeRate>> ExchangeRatesDao::getLatestRateForCurrency(std::string currencyId) {
  auto read = db().exchangeRates().selectWhere("currency_id = ?", {std::move(currencyId)}, kNewestFirst, 1);
  co_return singleRowAs<ExchangeRate>(co_await std::move(read));
}

Stream<std::vector<ExchangeRate>> ExchangeRatesDao::watchByCurrency(std::string currencyId) {
  return watchQuery<std::vector<ExchangeRate>>(
      db(), {"exchange_rates"}, [currencyId = std::move(currencyId)](DatabaseSession& session) {
        const sqlite::SqlValue args[] = {currencyId};
        return rowsAs<ExchangeRate>(session.select(
            "SELECT * FROM exchange_rates WHERE currency_id = ? ORDER BY created_at DESC, rowid DESC", args));
      });
}

Task<std::string> ExchangeRatesDao::createExchangeRate(ExchangeRatesCompanion values) {
  auto insert = insertWithId(db().exchangeRates(), std::move(values));
  co_return co_await std::move(insert);
}

Task<int> ExchangeRatesDao::deleteExchangeRate(std::string id) {
  auto remove = db().exchangeRates().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
