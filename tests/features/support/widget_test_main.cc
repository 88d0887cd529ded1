// SPDX-License-Identifier: MIT
// The widget tests' main: GTK on the test display, gtkmm's wrappers, the
// bundle's fonts and pictures (as the application has them), then the tests,
// all on the main thread.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include "features/common/theme/bundled_assets.h"
#include "features/common/theme/bundled_fonts.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  tarvex::setBundledDataDir(TARVEX_BUNDLE_DATA_DIR);
  tarvex::registerBundledFonts(TARVEX_BUNDLE_DATA_DIR);
  return RUN_ALL_TESTS();
}
