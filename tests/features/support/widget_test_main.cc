// SPDX-License-Identifier: MIT
// The widget tests' main: GTK on the display the test runner gave this process
// (tests/ui/own_display.sh), gtkmm's wrappers, the
// bundle's fonts and pictures (as the application has them), then the tests,
// all on the main thread.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include "features/common/theme/bundled_assets.h"
#include "features/common/theme/bundled_fonts.h"
#include "features/support/widget_harness.h"
#include "presentation/help/help_documents.h"
#include "presentation/snackbar/snackbar_stack.h"

namespace {

// The snackbar stack is one per process: what a test left on it goes before
// the next test starts, as when each test runs in a process of its own.
class ClearSharedSnackbars : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    tarvex::SnackbarStack& stack = tarvex::SnackbarStack::shared();
    std::vector<std::string> ids;
    for (const auto& item : stack.items()) ids.push_back(item->id);
    for (const std::string& id : ids) stack.removeById(id);
    tarvex::widgettest::pump();
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (testing::GTEST_FLAG(list_tests))
    return RUN_ALL_TESTS();
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  // The theme's CSS transitions run on the frame clock's real time: off, so a
  // screenshot shows a changed state at once, not the start of its fade.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  // A focused field's caret blinks on a real-time timer: steady, so a
  // screenshot shows it on every run, wherever the blink stood.
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  tarvex::setBundledDataDir(TARVEX_BUNDLE_DATA_DIR);
  tarvex::registerBundledFonts(TARVEX_BUNDLE_DATA_DIR);
  tarvex::HelpDocuments::setDataFolder(TARVEX_BUNDLE_DATA_DIR);
  testing::UnitTest::GetInstance()->listeners().Append(new ClearSharedSnackbars);
  return RUN_ALL_TESTS();
}
