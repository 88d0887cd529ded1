// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/remote_catalogue_repository.h"
#include "repositories/suppliers/supplier_repository.h"

namespace tarvex {

/// The server's suppliers: plain commands and "watchAll:supplier".
class RemoteSupplierRepository final : public RemoteCatalogueRepository<SupplierRepository> {
 public:
  explicit RemoteSupplierRepository(RemoteRepositoryParts parts)
      : RemoteCatalogueRepository(std::move(parts), "supplier") {}
};

}  // namespace tarvex
