// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/suppliers_dao.h"
#include "network/sync/sync_interceptor.h"
#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/suppliers/supplier_repository.h"

namespace tarvex {

/// The suppliers on this device's database. Each write commits with its
/// hand-over (LocalTableWrites).
class LocalSupplierRepository final : public SupplierRepository {
 public:
  // The data-access object must not be null: writes_ asks it for its database while the repository
  // is still being constructed.
  LocalSupplierRepository(std::shared_ptr<SuppliersDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::vector<Supplier>> getAll() override;
  Stream<std::vector<Supplier>> watchAll() override;
  Task<CommandResult> create(Supplier supplier) override;
  Task<CommandResult> update(Supplier supplier) override;
  Task<CommandResult> deleteById(std::string id) override;

 private:
  std::shared_ptr<SuppliersDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  // Members are initialised in the order they are declared, and this initializer reads dao_ and
  // interceptor_, so it has to stay below both; moved above them, it would use pointers not yet
  // constructed.
  SyncedTableWrites<SuppliersTable> writes_{dao_->attachedDatabase(), interceptor_, "Supplier",
                                            {&stored_rows::of, "supplier"}};
};

}  // namespace tarvex
