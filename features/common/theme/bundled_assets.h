// SPDX-License-Identifier: MIT
#pragma once
// Where the image's asset files are: the bundle's data/ folder beside the
// program (fonts/, icons/), given once at start-up.

#include <filesystem>
#include <string_view>

namespace tarvex {

void setBundledDataDir(std::filesystem::path dataDir);
/// The folder given to setBundledDataDir; empty before.
const std::filesystem::path& bundledDataDir();
/// A file of the bundle's data folder, e.g. bundledAssetPath("icons/tarvex_logo.png").
std::filesystem::path bundledAssetPath(std::string_view relative);

}  // namespace tarvex
