// SPDX-License-Identifier: MIT
#include "repositories/currencies/local_currency_repository.h"

#include <utility>

#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

CurrenciesCompanion allFields(const Currency& currency) {
  return {.id = currency.id,
          .code = currency.code,
          .name = currency.name,
          .exchangeRate = currency.exchangeRate,
          .symbol = currency.symbol,
          .isBase = currency.isBase};
}

}  // namespace

Task<CommandResult> LocalCurrencyRepository::create(Currency currency) {
  auto write = dao_->createCurrency(allFields(currency));
  std::string id = co_await std::move(write);
  auto read = dao_->getCurrencyById(id);
  if (std::optional<Currency> stored = co_await std::move(read)) {
    auto handOver = handOverLogged(interceptor_->syncCurrency(*stored, false), "Currency create");
    co_await std::move(handOver);
  }
  co_return CommandResult::localSuccess(id);
}

Task<CommandResult> LocalCurrencyRepository::update(Currency currency) {
  auto write = dao_->updateCurrency(allFields(currency));
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncCurrency(std::move(currency), true), "Currency update");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalCurrencyRepository::deleteById(std::string id) {
  auto write = dao_->deleteCurrency(id);
  co_await std::move(write);
  auto handOver = handOverLogged(interceptor_->syncCurrencyDelete(id), "Currency delete");
  co_await std::move(handOver);
  co_return CommandResult::localSuccess();
}

Task<std::vector<Currency>> LocalCurrencyRepository::getAll() { return dao_->getAllCurrencies(); }

Stream<std::vector<Currency>> LocalCurrencyRepository::watchAll() { return dao_->watchAllCurrencies(); }

}  // namespace tarvex
