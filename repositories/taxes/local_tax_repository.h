// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/taxes_dao.h"
#include "network/sync/sync_interceptor.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/taxes/tax_repository.h"
#include "repositories/taxes/validity_clock.h"

namespace tarvex {

/// The taxes of this device's database. watchActiveTaxes follows the table and
/// the clock: it re-evaluates at the next start or end of any tax's period,
/// so a tax that has expired stops being listed while the stream lives.
class LocalTaxRepository final : public TaxRepository {
 public:
  LocalTaxRepository(std::shared_ptr<TaxesDao> dao, std::shared_ptr<SyncInterceptor> interceptor,
                     ValidityClock clock = ValidityClock::system())
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)), clock_(std::move(clock)) {}

  Task<CommandResult> create(Tax tax) override;
  Task<CommandResult> update(Tax tax) override;
  Task<CommandResult> deleteById(std::string id) override;
  Task<std::optional<Tax>> getById(std::string id) override { return dao_->getTaxById(std::move(id)); }
  Stream<std::vector<Tax>> watchAll() override { return dao_->watchAllTaxes(); }
  Stream<std::vector<Tax>> watchActiveTaxes() override;

 private:
  std::shared_ptr<TaxesDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  SyncedTableWrites<TaxesTable> writes_{dao_->attachedDatabase(), interceptor_, "Tax",
                                        {&stored_rows::of, "tax"}};
  ValidityClock clock_;
};

}  // namespace tarvex
