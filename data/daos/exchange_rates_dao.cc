// SPDX-License-Identifier: MIT
#include "data/daos/exchange_rates_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"
#include "data/session/database_session.h"

namespace tarvex {
namespace {

// The row id breaks ties between rates of the same second: the later insert is newer.
constexpr const char* kRatesNewestFirst = " ORDER BY created_at DESC, rowid DESC";

}  // namespace

Task<std::vector<ExchangeRate>> ExchangeRatesDao::getAllExchangeRates() {
  // The empty table set is right for a job that only reads: it has no written table to announce.
  auto read = db().run({}, [](DatabaseSession& session) { return getAllExchangeRatesOn(session); });
  co_return co_await std::move(read);
}

Task<std::optional<ExchangeRate>> ExchangeRatesDao::getExchangeRateById(std::string id) {
  auto read = selectById(db().exchangeRates(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::optional<ExchangeRate>> ExchangeRatesDao::getLatestRateForCurrency(std::string currencyId) {
  // `runForKey` moves the id into the job itself, so the reference the static step receives is
  // still valid when the worker gets to it.
  return runForKey(std::move(currencyId), getLatestRateForCurrencyOn);
}

Stream<std::vector<ExchangeRate>> ExchangeRatesDao::watchByCurrency(std::string currencyId) {
  // The set names the one table the query reads; a join added to `ratesOfCurrencyOn` would need
  // its table listed here too.
  return watchQuery<std::vector<ExchangeRate>>(
      db(), {"exchange_rates"},
      [currencyId = std::move(currencyId)](DatabaseSession& session) { return ratesOfCurrencyOn(session, currencyId); });
}

std::vector<ExchangeRate> ExchangeRatesDao::getAllExchangeRatesOn(DatabaseSession& session) {
  return rowsAs<ExchangeRate>(session.select(std::string("SELECT * FROM exchange_rates") + kRatesNewestFirst));
}

std::optional<ExchangeRate> ExchangeRatesDao::getLatestRateForCurrencyOn(DatabaseSession& session,
                                                                         const std::string& currencyId) {
  const sqlite::SqlValue args[] = {currencyId};
  // LIMIT 1 is required, not just faster: `singleRowAs` throws on a second row. The order picks
  // the survivor: with rates at seconds 100, 200 and 200 under row ids 1, 2 and 3, row 3 is
  // returned.
  return singleRowAs<ExchangeRate>(session.select(
      std::string("SELECT * FROM exchange_rates WHERE currency_id = ?") + kRatesNewestFirst + " LIMIT 1", args));
}

std::vector<ExchangeRate> ExchangeRatesDao::ratesOfCurrencyOn(DatabaseSession& session, const std::string& currencyId) {
  const sqlite::SqlValue args[] = {currencyId};
  return rowsAs<ExchangeRate>(
      session.select(std::string("SELECT * FROM exchange_rates WHERE currency_id = ?") + kRatesNewestFirst, args));
}

Task<std::string> ExchangeRatesDao::createExchangeRate(ExchangeRatesCompanion values) {
  // An absent id or creation time is filled from the database's stamps. A given creation time is
  // kept, so a back-dated rate is stored without becoming the currency's latest.
  auto insert = insertWithId(db().stamps(), db().exchangeRates(), std::move(values));
  co_return co_await std::move(insert);
}

Task<int> ExchangeRatesDao::deleteExchangeRate(std::string id) {
  // Gives 0 when no rate has the id. Deleting a currency's newest rate makes the one before it the
  // latest, since that is worked out at each read.
  auto remove = db().exchangeRates().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
