// SPDX-License-Identifier: MIT
// A till of 1024 x 768: once signed in, the whole application, on every tab
// of the administrator's rail, asks for no more than that, with the day's
// first sale on its figures and with the turn open or closed.
#include <gtest/gtest.h>
#include <gtkmm/container.h>

#include <string>

#include "data/providers/auth_provider.h"
#include "data/tables/products.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "support/database_rows.h"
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

/// Every visible tab of the rail, one after the other: the whole window asks
/// for no more than 1024 x 768 on each.
void expectEveryTabFits(widgettest::ServerDevice& device) {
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
    EXPECT_EQ(device.win().get_allocated_width(), 1024) << widestChain(device.win());
  }
}

TEST(TillWindowSizeTest, TheSignedInWindowOnEveryTabFits1024By768) {
  installAppTheme(ThemeBrightness::light);
  // The sale is made at the width of the till's side-by-side cart; then the
  // window is made 1024 x 768.
  widgettest::ServerDevice device({}, 1280, 768);
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  testing::runUntilComplete(device.database().products().insert(ProductsCompanion::insert(
      "Café", {.id = std::string("cafe"), .code = std::optional<std::string>("7501031311309"), .unitaryPriceSell = 2.5,
               .stock = 20})));
  // With a turn open, so that the till shows its products and cart.
  auto opening = device.container().read(workingTurnRepositoryProvider)
                     ->create(WorkingTurn{.id = "", .openedByUserId = device.container().read(authProvider)->id, .startTime = DateTime::now(), .initialCash = 0});
  ASSERT_TRUE(testing::runUntilComplete(std::move(opening)).success);
  // The day's first sale: the panel shows its figures, payment shares and
  // best sellers.
  ASSERT_TRUE(widgettest::runUntil(
      [&] { return widgettest::labelTextOf(device.win(), "shift-pill-text") == "Turno Activo"; }));
  clickCentre(device.shown("root-rail-pos"));
  clickCentre(device.shown("product-tile-cafe"));
  // Pay once the cart shows its line (until then the button is disabled).
  widgettest::clickWhenUsable(device.win(), "cart-footer-pay");
  device.typeInto("payment-amount", "10");
  widgettest::pressKey(device.win(), GDK_KEY_Return);
  ASSERT_TRUE(widgettest::runUntil([&] {
    return testing::selectOn(device.database(), "SELECT id FROM sales").size() == 1;
  }));
  ASSERT_TRUE(widgettest::runUntil([&] { return findByName(device.win(), "payment-dialog") == nullptr; }));
  device.testWindow().resize(1024, 768);
  expectEveryTabFits(device);
  // The payment's notice has left, however long the tabs took.
  EXPECT_TRUE(widgettest::runUntil([&] { return widgettest::countVisibleByName(device.win(), "snackbar-card") == 0; }));
  widgettest::saveScreenshot(device.win(), "till_window_1024x768.png");
  {
    SCOPED_TRACE("the turn closed");
    auto& turns = *device.container().read(workingTurnRepositoryProvider);
    const std::optional<WorkingTurn> open = testing::runUntilComplete(turns.getOpenTurn());
    ASSERT_TRUE(open.has_value());
    testing::runUntilComplete(turns.closeTurn(open->id, open->openedByUserId, std::nullopt, 10));
    device.signOut("¿Estás seguro de cerrar sesión?");
    device.signIn("Jefe", "clave-1");
    expectEveryTabFits(device);
  }
}

}  // namespace
}  // namespace tarvex
