// SPDX-License-Identifier: MIT
// The widget tests' main: GTK on a display of the process's own, gtkmm's wrappers, the
// bundle's fonts and pictures (as the application has them), then the tests,
// all on the main thread.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include "features/common/theme/bundled_assets.h"
#include "features/common/theme/bundled_fonts.h"
#include "features/support/private_display.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  const bool listing = testing::GTEST_FLAG(list_tests);
  if (!listing)
    tarvex::widgettest::startPrivateDisplay();
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  tarvex::setBundledDataDir(TARVEX_BUNDLE_DATA_DIR);
  tarvex::registerBundledFonts(TARVEX_BUNDLE_DATA_DIR);
  const int status = RUN_ALL_TESTS();
  tarvex::widgettest::stopPrivateDisplay();
  return status;
}
