// SPDX-License-Identifier: MIT
// The search field's price pop-up over a real database file: hovering a
// price shows what it comes to in the other currencies, leaving closes it.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include "data/daos/currencies_dao.h"
#include "features/common/theme/component_css.h"
#include "features/common/inventory/inventory_item_search_field.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comandas_fixture.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::runUntil;

// Feeds hand-made pointer events to the price in a search field's result list and checks when the
// currency card appears and goes. A scene puts the field in a window, types a query and simulates
// focus so that the list opens, and then keeps the price widget as the target. The test runs it
// once with the base currency alone and once with a second currency stored beforehand.
void crossing(Gtk::Widget& widget, GdkEventType type) {
  GdkEvent* event = gdk_event_new(type);
  // Freeing the event also drops a reference on its window, so the event needs one of its own;
  // without it the widget's window would lose a reference it still needs.
  event->crossing.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  event->crossing.send_event = TRUE;
  event->crossing.mode = GDK_CROSSING_NORMAL;
  event->crossing.detail = GDK_NOTIFY_ANCESTOR;
  gtk_widget_event(widget.gobj(), event);
  gdk_event_free(event);
}

std::vector<InventoryItemViewModel> flourOnly() {
  IngredientViewModel flour;
  flour.id = "flour";
  flour.name = "Harina";
  flour.unitaryPriceBuy = 4;
  flour.stock = 3;
  return {flour};
}

InventoryItemSearchFieldOptions searchOptions(ProviderContainer& container) {
  InventoryItemSearchFieldOptions options;
  options.name = "search";
  options.container = &container;
  return options;
}

// The window is declared before the field, so it exists when the constructor shows the field in it
// and is destroyed after it.
struct PriceScene {
  explicit PriceScene(testing::ComandasFixture& fixture) : field(flourOnly(), searchOptions(*fixture.container)) {
    window.show(field);
    // "har" is the beginning of "Harina", the only item, so the list has one price to wait for.
    widgettest::typeInto(window.window(), "search", "har");
    // The list opens while the field holds the focus (no window manager gives it here).
    GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
    focus->focus_change.window = GDK_WINDOW(g_object_ref(field.entry().get_window()->gobj()));
    focus->focus_change.in = TRUE;
    gtk_widget_send_focus_change(GTK_WIDGET(field.entry().gobj()), focus);
    gdk_event_free(focus);
    price = &widgettest::waitUntilShown(window.window(), "search-price-flour");
    widgettest::waitForLayout(window.window());
  }
  widgettest::TestWindow window{640, 480};
  InventoryItemSearchField field;
  Gtk::Widget* price = nullptr;
};

TEST(InventoryItemSearchPriceTest, HoverOpensTheOtherCurrenciesOnlyWhenThereAreAny) {
  // The inner block ends the first scene and its fixture before the second ones are built.
  installAppTheme(ThemeBrightness::light);
  {
    testing::ComandasFixture fixture;
    PriceScene alone(fixture);
    crossing(*alone.price, GDK_ENTER_NOTIFY);
    widgettest::pump();
    EXPECT_EQ(findByName(alone.window.window(), "currency-card"), nullptr) << "the base currency alone opens nothing";
  }
  testing::ComandasFixture fixture;
  // Stored before the scene is built, so the field starts with two currencies in the database.
  testing::runUntilComplete(fixture.database->currenciesDao().createCurrency(CurrenciesCompanion{
      .id = "ves", .code = "VES", .name = "Bolívar", .exchangeRate = 0.0025, .symbol = "Bs", .isBase = false}));
  PriceScene scene(fixture);
  // The hover is repeated on each try because the currencies load asynchronously, and one that
  // comes too early opens nothing.
  ASSERT_TRUE(runUntil([&] {
    crossing(*scene.price, GDK_ENTER_NOTIFY);
    return findByName(scene.window.window(), "currency-card") != nullptr;
  })) << "the currencies load, then the hover opens the card";
  // Entering again while the card is open must not stack a second one.
  crossing(*scene.price, GDK_ENTER_NOTIFY);
  EXPECT_EQ(widgettest::countVisibleByName(scene.window.window(), "currency-card"), 1) << "one pop-up per price";
  crossing(*scene.price, GDK_LEAVE_NOTIFY);
  EXPECT_TRUE(runUntil([&] { return findByName(scene.window.window(), "currency-card") == nullptr; }));
}

}  // namespace
}  // namespace tarvex
