// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/suppliers/supplier_repository.h"

namespace tarvex {

/// The server's suppliers: plain commands and "watchAll:supplier".
class RemoteSupplierRepository final : public SupplierRepository, private BaseRemoteRepository<Supplier> {
 public:
  explicit RemoteSupplierRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "supplier") {}

  Task<std::vector<Supplier>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Supplier>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Task<CommandResult> create(Supplier supplier) override { return BaseRemoteRepository::create(std::move(supplier)); }
  Task<CommandResult> update(Supplier supplier) override { return BaseRemoteRepository::update(std::move(supplier)); }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
};

}  // namespace tarvex
