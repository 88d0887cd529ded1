// SPDX-License-Identifier: MIT
#include "features/support/bundled_theme_assets.h"

namespace tarvex::widgettest {

// The path is fixed at build time and made once, on first call.
const std::filesystem::path& bundleDataDir() {
  static const std::filesystem::path folder = TARVEX_BUNDLE_DATA_DIR;
  return folder;
}

}  // namespace tarvex::widgettest
