// SPDX-License-Identifier: MIT
#include "data/database/database_location.h"

#include <filesystem>
#include <stdexcept>

namespace tarvex {

// Derives per-user paths from userFolders(), asked again on each call. An unresolved folder stays
// nullopt in the two folder getters but becomes an exception in databaseFilePath, whose return
// type has no empty case.
std::optional<std::string> applicationSupportDirectory() { return userFolders().applicationSupport; }

std::string databaseFilePath() {
  const auto folder = applicationSupportDirectory();
  if (!folder) throw std::runtime_error("The application-support folder does not resolve");
  return (std::filesystem::path(*folder) / kDatabaseFileName).string();
}

std::optional<std::string> temporaryDirectory() { return userFolders().temporary; }

}  // namespace tarvex
