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
  return localSuccessAfter(writes_.create(allFieldsOf(supplier)));
}

Task<CommandResult> LocalSupplierRepository::update(Supplier supplier) {
  return localSuccessAfter(writes_.update(allFieldsOf(supplier), "updateSupplier"));
}

Task<CommandResult> LocalSupplierRepository::deleteById(std::string id) {
  return localSuccessAfter(writes_.remove(std::move(id)));
}

}  // namespace tarvex
