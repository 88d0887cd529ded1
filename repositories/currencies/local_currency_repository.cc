// SPDX-License-Identifier: MIT
#include "repositories/currencies/local_currency_repository.h"

#include <utility>


namespace tarvex {
namespace {

// Carries out currency writes on the local database and answers with a command result once the
// write is done. Create, update and delete go through the shared writes_ helper, while setBase
// calls the interceptor itself because one call can change several rows. Reads go straight to the
// DAO.
CurrenciesCompanion allFields(const Currency& currency) { return CurrenciesCompanion::of(currency); }

}  // namespace

Task<CommandResult> LocalCurrencyRepository::setBase(std::string id) {
  // The coroutine holds its own reference, so the interceptor lives until the write ends even if
  // the repository goes away first.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::vector<Currency>>(
      dao_->attachedDatabase(), {},
      [id](DatabaseSession& session) { return CurrenciesDao::setBaseOn(session, id); },
      [](const std::vector<Currency>& changed) {
        // Each changed row in the order the write gave them.
        StoredChanges stored;
        // If moving the base from EUR to USD changes both rows, both are handed over.
        for (const Currency& currency : changed) stored.push_back(stored_rows::of(currency, true));
        return stored;
      });
  co_await std::move(writing);
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalCurrencyRepository::create(Currency currency) {
  return localSuccessWithId(writes_.create(allFields(currency)));
}

Task<CommandResult> LocalCurrencyRepository::update(Currency currency) {
  return localSuccessAfter(writes_.update(allFields(currency), "updateCurrency"));
}

Task<CommandResult> LocalCurrencyRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

Task<std::vector<Currency>> LocalCurrencyRepository::getAll() { return dao_->getAllCurrencies(); }

Stream<std::vector<Currency>> LocalCurrencyRepository::watchAll() { return dao_->watchAllCurrencies(); }

}  // namespace tarvex
