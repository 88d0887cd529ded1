// SPDX-License-Identifier: MIT
#pragma once
#include <memory>

#include "core/providers/provider.h"
#include "network/backup/backup_service.h"

namespace tarvex {

/// The one BackupService over the process's database, with the user's
/// application-support folder for the pictures and the image cache. Kept
/// alive; a new database makes a new service.
extern const Provider<std::shared_ptr<BackupService>> backupServiceProvider;

}  // namespace tarvex
