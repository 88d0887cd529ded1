// SPDX-License-Identifier: MIT
// The till stays drawn behind its dialogs: with the payment dialog open, in
// the whole application's window at 1024 x 768, the product grid still holds
// and draws the tiles it showed, under the dialog's barrier. (A café's first
// and only product sits where the dialog's card lies, which is why the grid
// can look empty behind it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/tables/products.h"
#include "data/tables/working_turns.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/usable_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;

/// How many colours the picture has within `box`: a drawn tile (its picture
/// disc, name and price) has many, an empty stretch of grid one or two.
std::size_t coloursWithin(const widgettest::WindowPicture& picture, const Gdk::Rectangle& box) {
  std::set<Argb> colours;
  for (int y = box.get_y(); y < box.get_y() + box.get_height(); ++y)
    for (int x = box.get_x(); x < box.get_x() + box.get_width(); ++x) colours.insert(picture.at(x, y));
  return colours.size();
}

TEST(TillBehindItsDialogs, ThePaymentDialogLeavesTheGridsTilesDrawnUnderItsBarrier) {
  installAppTheme(ThemeBrightness::light);
  widgettest::ServerDevice device({}, 1024, 768);
  AppDatabase& db = device.database();
  std::vector<std::string> ids{"cafe"};
  testing::runUntilComplete(db.products().insert(
      ProductsCompanion::insert("Café con leche", {.id = std::string("cafe"), .unitaryPriceSell = 3.5, .stock = 40.0})));
  for (int i = 0; i < 19; ++i) {
    ids.push_back("m" + std::to_string(i));
    testing::runUntilComplete(db.products().insert(ProductsCompanion::insert(
        "Medialuna " + std::to_string(i), {.id = ids.back(), .unitaryPriceSell = 1.2, .stock = 40.0})));
  }
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  const std::string admin = testing::valueText(db, "SELECT id FROM users LIMIT 1");
  testing::runUntilComplete(
      db.workingTurns().insert(WorkingTurnsCompanion::insert(admin, DateTime::now(), 0.0, {.id = std::string("turn")})));
  // The bar learns of the turn once the signed-in session has read it.
  ASSERT_TRUE(widgettest::runUntil([&] {
    return widgettest::countVisibleLabels(device.shown("app-bar-desktop"), std::string(currentL10n()->sTurnoActivo())) == 1;
  }));
  clickCentre(device.shown("root-rail-pos"));
  clickCentre(device.shown("product-tile-cafe"));
  // At 1024 the cart lies behind its button, over the products.
  clickCentre(device.shown("sales-cart-fab"));
  widgettest::waitForLayout(device.win(), 4);
  std::vector<std::string> shownBefore;
  for (const std::string& id : ids)
    if (Gtk::Widget* tile = findByName(device.win(), "product-tile-" + id); tile != nullptr && isShown(*tile))
      shownBefore.push_back(id);
  ASSERT_GT(shownBefore.size(), 8u);

  // Pay once the cart shows its line (until then the button is disabled).
  widgettest::clickWhenUsable(device.win(), "cart-footer-pay");
  Gtk::Widget& dialog = device.shown("payment-dialog");
  widgettest::waitForLayout(device.win(), 4);
  const widgettest::WindowPicture picture = widgettest::saveScreenshot(device.win(), "payment_dialog_over_till_1024.png");
  const Gdk::Rectangle card = allocationInWindow(dialog);
  const Gdk::Rectangle panel = allocationInWindow(device.shown("cart-panel"));
  EXPECT_EQ(findByName(device.win(), "product-search-loading") != nullptr &&
                isShown(*findByName(device.win(), "product-search-loading")),
            false)
      << "the grid went back to loading";
  int drawnOutsideTheCard = 0;
  for (const std::string& id : shownBefore) {
    SCOPED_TRACE(id);
    Gtk::Widget* tile = findByName(device.win(), "product-tile-" + id);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(isShown(*tile)) << "a tile of the grid left it";
    // The part of the tile below the card, left of the cart and in the window.
    const Gdk::Rectangle box = allocationInWindow(*tile);
    const int top = std::max(box.get_y(), card.get_y() + card.get_height());
    const int bottom = std::min(box.get_y() + box.get_height(), picture.height());
    const int right = std::min(box.get_x() + box.get_width(), panel.get_x());
    if (bottom - top < 24 || right - box.get_x() < 48) continue;
    ++drawnOutsideTheCard;
    EXPECT_GT(coloursWithin(picture, Gdk::Rectangle(box.get_x(), top, right - box.get_x(), bottom - top)), 8u)
        << "a tile clear of the card is drawn empty";
  }
  EXPECT_GT(drawnOutsideTheCard, 0) << "no tile lies clear of the card and the cart";
}

}  // namespace
}  // namespace tarvex
