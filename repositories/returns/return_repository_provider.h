// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/returns/return_repository.h"

namespace tarvex {

/// LocalReturnRepository in local and server mode; client mode waits for the
/// sync client's remote repository.
extern const RepositoryProvider<ReturnRepository> returnRepositoryProvider;

}  // namespace tarvex
