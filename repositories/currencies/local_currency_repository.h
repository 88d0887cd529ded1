// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/currencies_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/currencies/currency_repository.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"

namespace tarvex {

/// The currencies of this device's database. A duplicate code or a delete of
/// a currency still referenced fails with the database's error, and then
/// nothing is handed over. Each write commits with its hand-over (LocalTableWrites).
class LocalCurrencyRepository final : public CurrencyRepository {
 public:
  LocalCurrencyRepository(std::shared_ptr<CurrenciesDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<CommandResult> create(Currency currency) override;
  Task<CommandResult> update(Currency currency) override;
  Task<CommandResult> deleteById(std::string id) override;
  Task<CommandResult> setBase(std::string id) override;
  Task<std::vector<Currency>> getAll() override;
  Stream<std::vector<Currency>> watchAll() override;

 private:
  std::shared_ptr<CurrenciesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  SyncedTableWrites<CurrenciesTable> writes_{dao_->attachedDatabase(), interceptor_, "Currency",
                                             {&stored_rows::of, "currency"}};
};

}  // namespace tarvex
