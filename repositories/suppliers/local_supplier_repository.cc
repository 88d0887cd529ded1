// SPDX-License-Identifier: MIT
#include "repositories/suppliers/local_supplier_repository.h"

#include <optional>
#include <string>
#include <utility>


namespace tarvex {
namespace {

// Every field of the record; an empty id lets the table give a new one.
SuppliersCompanion allFieldsOf(const Supplier& supplier) {
  SuppliersCompanion values = SuppliersCompanion::of(supplier);
  if (supplier.id.empty()) values.id = {};
  return values;
}

}  // namespace

Task<std::vector<Supplier>> LocalSupplierRepository::getAll() { return dao_->getAllSuppliers(); }

Stream<std::vector<Supplier>> LocalSupplierRepository::watchAll() { return dao_->watchAllSuppliers(); }

Task<CommandResult> LocalSupplierRepository::create(Supplier supplier) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.create(allFieldsOf(supplier),
                                [interceptor](const Supplier& stored) { return interceptor->syncSupplier(stored, false); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalSupplierRepository::update(Supplier supplier) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.update(allFieldsOf(supplier), "updateSupplier",
                                [interceptor](const Supplier& stored) { return interceptor->syncSupplier(stored, true); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalSupplierRepository::deleteById(std::string id) {
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = writes_.remove(id, [interceptor, id] { return interceptor->syncSupplierDelete(id); });
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
