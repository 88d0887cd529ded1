// SPDX-License-Identifier: MIT
#include "features/common/theme/bundled_assets.h"

namespace tarvex {
namespace {

// Keeps one process-wide folder path in a function-local static, which the setter replaces and
// each lookup joins with a relative path, without checking that the file exists.
std::filesystem::path& dataDir() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void setBundledDataDir(std::filesystem::path folder) { dataDir() = std::move(folder); }

const std::filesystem::path& bundledDataDir() { return dataDir(); }

std::filesystem::path bundledAssetPath(std::string_view relative) { return dataDir() / relative; }

}  // namespace tarvex
