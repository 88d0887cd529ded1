// SPDX-License-Identifier: MIT
#pragma once

#include "data/tables/suppliers.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The suppliers the purchases screens choose from. A create stores the
/// supplier with every field of the record (a new id when its id is empty);
/// an update writes every field over the stored supplier with its id; a
/// delete leaves purchases with its id. Lists are newest first.
class SupplierRepository : public CatalogueRepository<Supplier> {};

}  // namespace tarvex
