// SPDX-License-Identifier: MIT
#include "support/temporary_folder.h"

#include <glib.h>

#include <stdexcept>
#include <string>

namespace tarvex::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-db-XXXXXX").string();
  if (g_mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvex::testing
