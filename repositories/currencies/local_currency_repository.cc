// SPDX-License-Identifier: MIT
#include "repositories/currencies/local_currency_repository.h"

#include <utility>


namespace tarvex {
namespace {

CurrenciesCompanion allFields(const Currency& currency) { return CurrenciesCompanion::of(currency); }

// Each changed row in the order the write gave them; inside the write's own
// transaction a failure rolls the whole change back.
Task<void> handOverCurrencies(std::shared_ptr<SyncInterceptor> interceptor, std::vector<Currency> changed) {
  for (Currency& currency : changed) {
    auto handOver = handOverLogged(interceptor->syncCurrency(std::move(currency), true), "Currency base change");
    co_await std::move(handOver);
  }
}

}  // namespace

Task<CommandResult> LocalCurrencyRepository::setBase(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::vector<Currency>>(
      dao_->attachedDatabase(), {},
      [id](DatabaseSession& session) { return CurrenciesDao::setBaseOn(session, id); },
      [interceptor](const std::vector<Currency>& changed) { return handOverCurrencies(interceptor, changed); });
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
