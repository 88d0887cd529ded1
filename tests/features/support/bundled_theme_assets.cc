// SPDX-License-Identifier: MIT
#include "features/support/bundled_theme_assets.h"

#include <gtest/gtest.h>

#include "features/common/theme/bundled_assets.h"
#include "features/common/theme/bundled_fonts.h"

namespace tarvex::widgettest {

const std::filesystem::path& bundleDataDir() {
  static const std::filesystem::path folder = TARVEX_BUNDLE_DATA_DIR;
  return folder;
}

void useBundledAssets() {
  static const bool registered = registerBundledFonts(bundleDataDir());
  ASSERT_TRUE(registered) << "no fonts in " << bundleDataDir();
  setBundledDataDir(bundleDataDir());
}

}  // namespace tarvex::widgettest
