// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/platform/user_folders.h"

namespace tarvex {

inline constexpr const char* kDatabaseFileName = "my_database.sqlite";

/// The per-user application-support folder: the user data folder joined with
/// the application id ("~/.local/share/com.tarvexpos.app"); nullopt when the
/// user data folder does not resolve.
std::optional<std::string> applicationSupportDirectory();

/// The database file in the application-support folder.
/// @throw std::runtime_error when the folder does not resolve.
std::string databaseFilePath();

/// The per-user temporary folder, when it resolves.
std::optional<std::string> temporaryDirectory();

}  // namespace tarvex
