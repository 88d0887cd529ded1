// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/comandas/comandas_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

/// The kitchen-order repository of the operation mode: local in local and server mode.
extern const RepositoryProvider<ComandasRepository> comandasRepositoryProvider;

}  // namespace tarvex
