// SPDX-License-Identifier: MIT
#include "features/common/overlay/root_overlay.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

using widgettest::TestWindow;

// Checks how layers are ordered over a page, and that the harness's own click really presses a
// button, which tests that click through it depend on. Pushing a layer that is already there moves
// it to the top and leaves the count alone: first, second, first again gives two layers.
TEST(RootOverlay, FindsItselfFromAnyWidgetInsideAndLayersStayInPushOrder) {
  TestWindow window(480, 320);
  Gtk::Button page("page");
  window.show(page);
  EXPECT_EQ(RootOverlay::of(page), &window.overlay());
  Gtk::Label outside("outside");
  EXPECT_EQ(RootOverlay::of(outside), nullptr);

  Gtk::Label first("first");
  Gtk::Label second("second");
  window.overlay().pushLayer(first);
  window.overlay().pushLayer(second);
  EXPECT_TRUE(window.overlay().isTopLayer(second));
  window.overlay().pushLayer(first);  // raised, not added twice
  EXPECT_TRUE(window.overlay().isTopLayer(first));
  EXPECT_EQ(window.overlay().layers().size(), 2u);
  window.overlay().removeLayer(first);
  window.overlay().removeLayer(second);
  EXPECT_TRUE(window.overlay().layers().empty());
}

// The button is looked up by name and clicked through the window, and the count must be exactly
// one, so a doubled click fails too.
TEST(WidgetHarness, AClickAtTheCentreOfAButtonPressesIt) {
  TestWindow window(300, 200);
  Gtk::Button button("press");
  button.set_name("the-button");
  int presses = 0;
  button.signal_clicked().connect([&] { ++presses; });
  window.show(button);
  widgettest::clickCentre(*widgettest::findByName(window.window(), "the-button"));
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace tarvex
