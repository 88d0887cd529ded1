// SPDX-License-Identifier: MIT
// A till of 1024 x 768: once signed in, the whole application, on every tab
// of the administrator's rail, asks for no more than that.
#include <gtest/gtest.h>
#include <gtkmm/container.h>

#include <string>

#include "data/providers/auth_provider.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findByName;

void collectRailButtons(Gtk::Widget& widget, std::vector<std::string>& names) {
  if (widget.get_name().find("root-rail-") == 0 && widget.get_visible()) names.push_back(widget.get_name());
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) collectRailButtons(*child, names);
}

/// The widgets down from `widget` that ask for the widest minimum, with
/// their minimum widths: what holds the window wider than it may be.
std::string widestChain(Gtk::Widget& widget) {
  std::string chain;
  for (Gtk::Widget* at = &widget; at != nullptr;) {
    int minimum = 0, natural = 0;
    at->get_preferred_width(minimum, natural);
    chain += " > " + std::string(at->get_name()) + " " + std::to_string(minimum);
    Gtk::Widget* widest = nullptr;
    int widestMinimum = -1;
    if (auto* container = dynamic_cast<Gtk::Container*>(at))
      for (Gtk::Widget* child : container->get_children()) {
        if (!child->get_visible()) continue;
        child->get_preferred_width(minimum, natural);
        if (minimum > widestMinimum) widest = child, widestMinimum = minimum;
      }
    at = widest;
  }
  return chain;
}

TEST(TillWindowSizeTest, TheSignedInWindowOnEveryTabFits1024By768) {
  installAppTheme(ThemeBrightness::light);
  widgettest::ServerDevice device({}, 1024, 768);
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  // With a turn open, so that the till shows its products and cart.
  auto opening = device.container().read(workingTurnRepositoryProvider)
                     ->create(WorkingTurn{.id = "", .openedByUserId = device.container().read(authProvider)->id, .startTime = DateTime::now(), .initialCash = 0});
  ASSERT_TRUE(testing::runUntilComplete(std::move(opening)).success);
  std::vector<std::string> tabs;
  collectRailButtons(device.shown("root-rail"), tabs);
  ASSERT_GT(tabs.size(), 3u);
  for (const std::string& tab : tabs) {
    SCOPED_TRACE(tab);
    clickCentre(*findByName(device.win(), tab));
    widgettest::waitForLayout(device.win());
    int minimum = 0, natural = 0;
    device.app().widget().get_preferred_width(minimum, natural);
    EXPECT_LE(minimum, 1024) << widestChain(device.app().widget());
    device.app().widget().get_preferred_height_for_width(1024, minimum, natural);
    EXPECT_LE(minimum, 768);
    EXPECT_EQ(device.win().get_allocated_width(), 1024);
  }
  widgettest::saveScreenshot(device.win(), "till_window_1024x768.png");
}

}  // namespace
}  // namespace tarvex
