// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/providers/provider.h"
#include "data/tables/customers.h"

namespace tarvex {

/// Every customer, in the order of the mode's customer repository, again on
/// each change. Disposed when nothing listens.
extern const StreamProvider<std::vector<Customer>> customersStreamProvider;

}  // namespace tarvex
