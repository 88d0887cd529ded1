// SPDX-License-Identifier: MIT
#include "data/database/database_location.h"

#include <glib.h>

#include <filesystem>
#include <stdexcept>

namespace tarvex {

std::optional<std::string> applicationSupportDirectory() {
  const char* dataDir = g_get_user_data_dir();
  if (dataDir == nullptr || *dataDir == '\0') return std::nullopt;
  return (std::filesystem::path(dataDir) / kApplicationId).string();
}

std::string databaseFilePath() {
  const auto folder = applicationSupportDirectory();
  if (!folder) throw std::runtime_error("The application-support folder does not resolve");
  return (std::filesystem::path(*folder) / kDatabaseFileName).string();
}

std::optional<std::string> temporaryDirectory() {
  const char* tmp = g_get_tmp_dir();
  if (tmp == nullptr || *tmp == '\0') return std::nullopt;
  return std::string(tmp);
}

}  // namespace tarvex
