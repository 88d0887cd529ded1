// SPDX-License-Identifier: MIT
// The widget tests' main: GTK on the test display, gtkmm's wrappers, then the
// tests, all on the main thread.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  return RUN_ALL_TESTS();
}
