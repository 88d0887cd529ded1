// SPDX-License-Identifier: MIT
#include "data/daos/currencies_dao.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "data/database/query_watcher.h"

namespace tarvex {

Stream<std::vector<Currency>> CurrenciesDao::watchAllCurrencies() {
  return watchQuery<std::vector<Currency>>(db(), {"currencies"}, [](DatabaseSession& session) {
    return rowsAs<Currency>(session.select("SELECT * FROM currencies"));
  });
}

Task<std::vector<Currency>> CurrenciesDao::getAllCurrencies() {
  auto read = db().currencies().selectWhere();
  co_return rowsAs<Currency>(co_await std::move(read));
}

Task<std::optional<Currency>> CurrenciesDao::getCurrencyById(std::string id) {
  auto read = selectById(db().currencies(), std::move(id));
  co_return co_await std::move(read);
}

Task<std::optional<Currency>> CurrenciesDao::getCurrencyByCode(std::string code) {
  auto read = db().currencies().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Currency>(co_await std::move(read));
}

Task<std::string> CurrenciesDao::createCurrency(CurrenciesCompanion values) {
  auto insert = insertWithId(db().currencies(), std::move(values));
  co_return co_await std::move(insert);
}

Task<std::string> CurrenciesDao::createCurrencyIfNotExists(CurrenciesCompanion values) {
  if (!values.id.present()) values.id = generateUuid();
  std::string id = values.id.value();
  auto insert = db().currencies().insert(values, InsertMode::ignoreConflict);
  const std::int64_t rowId = co_await std::move(insert);
  co_return rowId != 0 ? id : std::string();
}

Task<bool> CurrenciesDao::updateCurrency(CurrenciesCompanion values) {
  auto update = updateById(db().currencies(), std::move(values), "updateCurrency");
  co_return co_await std::move(update);
}

Task<int> CurrenciesDao::deleteCurrency(std::string id) {
  auto remove = db().currencies().deleteWhere("id = ?", {std::move(id)});
  co_return co_await std::move(remove);
}

}  // namespace tarvex
