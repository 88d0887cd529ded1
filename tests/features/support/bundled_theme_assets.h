// SPDX-License-Identifier: MIT
#pragma once
// The bundle's data folder of the build (fonts, icons, the logo), made the
// process's once: the fonts registered, the folder given to the widgets.

#include <filesystem>

namespace tarvex::widgettest {

const std::filesystem::path& bundleDataDir();
/// Idempotent; fails the test when the fonts cannot be registered.
void useBundledAssets();

}  // namespace tarvex::widgettest
