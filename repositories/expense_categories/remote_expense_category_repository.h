// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/expense_categories/expense_category_repository.h"
#include "repositories/frame/remote_catalogue_repository.h"

namespace tarvex {

/// The server's expense categories.
class RemoteExpenseCategoryRepository final : public RemoteCatalogueRepository<ExpenseCategoryRepository> {
 public:
  // The category interface adds no methods of its own, so the base class carries all the commands
  // and needs just this entity name.
  explicit RemoteExpenseCategoryRepository(RemoteRepositoryParts parts)
      : RemoteCatalogueRepository(std::move(parts), "expenseCategory") {}
};

}  // namespace tarvex
