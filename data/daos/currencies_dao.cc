// SPDX-License-Identifier: MIT
#include "data/daos/currencies_dao.h"

#include <stdexcept>
#include <utility>

#include "data/daos/catalog_dao_steps.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"

namespace tarvex {

// Adds to the shared catalogue operations the currency work that needs its own steps: a lookup by
// code, an insert that tolerates a duplicate, and the change of base. The functions ending in On
// run directly on a database session, and createCurrencyIfNotExists wraps its own in a job. The
// change of base is several statements, so it relies on its caller's transaction to hold them
// together.
template class CatalogDao<CurrenciesTable>;

std::vector<Currency> CurrenciesDao::getAllCurrenciesOn(DatabaseSession& session) {
  return allRowsOn<Currency>(session, currenciesTableInfo(), {});
}

Task<std::optional<Currency>> CurrenciesDao::getCurrencyByCode(std::string code) {
  auto read = db().currencies().selectWhere("code = ?", {std::move(code)});
  co_return singleRowAs<Currency>(co_await std::move(read));
}

Task<std::string> CurrenciesDao::createCurrencyIfNotExists(CurrenciesCompanion values) {
  auto insert = db().run({"currencies"}, [values = std::move(values)](DatabaseSession& session) {
    return createCurrencyIfNotExistsOn(session, values);
  });
  co_return co_await std::move(insert);
}

std::string CurrenciesDao::createCurrencyIfNotExistsOn(DatabaseSession& session, CurrenciesCompanion values) {
  if (!values.id.present()) values.id = session.stamps().newId();
  std::string id = values.id.value();
  // A conflict is ignored, not thrown, and shows as row id 0, which becomes the empty result.
  const std::int64_t rowId = insertCheckedOn(session, currenciesTableInfo(), values, InsertMode::ignoreConflict);
  return rowId != 0 ? id : std::string();
}

std::vector<Currency> CurrenciesDao::setBaseOn(DatabaseSession& session, const std::string& id) {
  const std::vector<sqlite::SqlValue> chosen{id};
  if (session.select("SELECT 1 FROM currencies WHERE id = ?", chosen).empty())
    throw std::invalid_argument("No currency with id " + id);
  // Read before the update, which clears the flag this condition looks for. With A as base and B
  // chosen, the result is A without the flag, then B at rate 1.
  std::vector<Currency> changed =
      rowsAs<Currency>(session.select("SELECT * FROM currencies WHERE is_base = 1 AND id <> ? ORDER BY rowid", chosen));
  session.execute("UPDATE currencies SET is_base = 0 WHERE is_base = 1 AND id <> ?", chosen);
  session.execute("UPDATE currencies SET is_base = 1, exchange_rate = 1.0 WHERE id = ?", chosen);
  session.noteWrites({"currencies"});
  for (Currency& previous : changed) previous.isBase = false;
  changed.push_back(rowsAs<Currency>(session.select("SELECT * FROM currencies WHERE id = ?", chosen)).front());
  return changed;
}

}  // namespace tarvex
