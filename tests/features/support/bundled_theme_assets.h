// SPDX-License-Identifier: MIT
#pragma once
// The bundle's data folder of the build (fonts, icons, the logo); the tests'
// main registers its fonts and gives it to the widgets before any test.

#include <filesystem>

namespace tarvex::widgettest {

const std::filesystem::path& bundleDataDir();

}  // namespace tarvex::widgettest
