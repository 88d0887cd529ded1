// SPDX-License-Identifier: MIT
#include "repositories/suppliers/local_supplier_repository.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/async/cancellation.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

// Every field of the record; an empty id lets the table give a new one.
SuppliersCompanion allFieldsOf(const Supplier& supplier) {
  SuppliersCompanion values{.name = supplier.name,
                            .contact = supplier.contact,
                            .phone = supplier.phone,
                            .email = supplier.email,
                            .address = supplier.address,
                            .notes = supplier.notes,
                            .createdAt = supplier.createdAt,
                            .updatedAt = supplier.updatedAt};
  if (!supplier.id.empty()) values.id = supplier.id;
  return values;
}

}  // namespace

Task<std::vector<Supplier>> LocalSupplierRepository::getAll() { return dao_->getAllSuppliers(); }

Stream<std::vector<Supplier>> LocalSupplierRepository::watchAll() { return dao_->watchAllSuppliers(); }

Task<void> LocalSupplierRepository::handOver(Supplier supplier, bool isUpdate) {
  co_await handOverLogged(interceptor_->syncSupplier(std::move(supplier), isUpdate),
                          std::string("LocalSupplierRepository: ") + (isUpdate ? "supplier update" : "new supplier"));
}

Task<CommandResult> LocalSupplierRepository::create(Supplier supplier) {
  const std::string id = co_await dao_->createSupplier(allFieldsOf(supplier));
  if (std::optional<Supplier> stored = co_await dao_->getSupplierById(id)) {
    co_await handOver(std::move(*stored), /*isUpdate=*/false);
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalSupplierRepository::update(Supplier supplier) {
  const std::string id = supplier.id;
  const bool changed = co_await dao_->updateSupplier(allFieldsOf(supplier));
  if (changed) {
    if (std::optional<Supplier> stored = co_await dao_->getSupplierById(id)) {
      co_await handOver(std::move(*stored), /*isUpdate=*/true);
    }
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalSupplierRepository::deleteById(std::string id) {
  const int deleted = co_await dao_->deleteSupplier(id);
  if (deleted > 0) {
    co_await handOverLogged(interceptor_->syncSupplierDelete(id),
                            std::string("LocalSupplierRepository: ") + "supplier deletion");
  }
  co_return CommandResult::localSuccess();
}

}  // namespace tarvex
