// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/settings/app_setting_repository.h"

namespace tarvex {

// Declares the one shared provider through which callers obtain the business settings' repository.
extern const RepositoryProvider<AppSettingRepository> appSettingRepositoryProvider;

}  // namespace tarvex
