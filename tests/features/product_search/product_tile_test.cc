// SPDX-License-Identifier: MIT
// A product tile with all its buttons, clicked with the display's pointer and
// read through the accessibility tree, as a user and a screen reader meet it.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "features/common/theme/component_css.h"
#include "features/product_search/product_tile.h"
#include "features/support/display_pointer.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

using widgettest::clickWithDisplayPointer;
using widgettest::countVisibleLabels;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

ProductViewModel latte() {
  ProductViewModel product;
  product.id = "latte";
  product.name = "Café con leche";
  product.code = "CAFE-01";
  product.unitaryPriceSell = 2.5;
  product.stock = 12;
  product.stockMin = 5;
  return product;
}

// A label reading `text` in one of the windows shown (a dialog is a window of its own).
bool shownInAnyWindow(const std::string& text) {
  for (Gtk::Window* top : Gtk::Window::list_toplevels())
    if (top->get_visible() && countVisibleLabels(*top, text) > 0) return true;
  return false;
}

// The push buttons under `accessible`, by their names, depth first.
void collectPushButtons(AtkObject* accessible, std::vector<std::string>& names) {
  if (atk_object_get_role(accessible) == ATK_ROLE_PUSH_BUTTON) {
    const char* name = atk_object_get_name(accessible);
    names.emplace_back(name != nullptr ? name : "");
  }
  for (int i = 0; i < atk_object_get_n_accessible_children(accessible); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(accessible, i);
    collectPushButtons(child, names);
    g_object_unref(child);
  }
}

class ProductTileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    tile = Gtk::make_managed<ProductTile>(
        latte(), ProductTileOptions{.onTap = [this](const ProductViewModel&) { pressed.push_back("tap"); },
                                    .onEdit = [this](const ProductViewModel&) { pressed.push_back("edit"); },
                                    .onRecipe = [this](const ProductViewModel&) { pressed.push_back("recipe"); },
                                    .onDelete = [this](const ProductViewModel&) { pressed.push_back("delete"); },
                                    .tooltip = "Toca para ver información del producto"});
    tile->set_halign(Gtk::ALIGN_START);
    tile->set_valign(Gtk::ALIGN_START);
    window.show(*tile);
  }

  TestWindow window{400, 300};
  ProductTile* tile = nullptr;
  std::vector<std::string> pressed;
};

TEST_F(ProductTileTest, ThePointerReachesEachButtonOfTheTileAndTheTapAreaAroundThem) {
  // The recipe, edit and delete icons lie over the tap area: a click on one
  // does what it shows, never the tile's own tap ("Product information").
  const auto l10n = currentL10n();
  struct Case {
    const char* widget;
    std::function<bool()> happened;
  };
  const std::vector<Case> cases{
      {"product-tile-recipe-latte", [&] { return pressed == std::vector<std::string>{"recipe"}; }},
      {"product-tile-edit-latte", [&] { return pressed == std::vector<std::string>{"edit"}; }},
      {"product-tile-latte", [&] { return pressed == std::vector<std::string>{"tap"}; }},
      // Delete asks first: its confirmation shows and nothing is pressed yet
      // (last: the dialog lies over the tile).
      {"product-tile-delete-latte",
       [&] { return pressed.empty() && shownInAnyWindow(std::string(l10n->sEstaSeguroQueDeseaEliminarEsteProducto())); }},
  };
  for (const Case& c : cases) {
    pressed.clear();
    Gtk::Widget* target = findByName(*tile, c.widget);
    ASSERT_NE(target, nullptr) << c.widget;
    clickWithDisplayPointer(*target);
    // Ends at the first press, right or wrong.
    runUntil([&] { return c.happened() || !pressed.empty(); });
    EXPECT_TRUE(c.happened()) << c.widget << " was clicked; pressed: "
                                      << (pressed.empty() ? std::string("nothing") : pressed.front());
  }
}

TEST_F(ProductTileTest, AScreenReaderFindsTheTapAreaAndEachButtonByName) {
  const auto l10n = currentL10n();
  std::vector<std::string> names;
  collectPushButtons(tile->get_accessible()->gobj(), names);
  EXPECT_EQ(names, (std::vector<std::string>{"Café con leche", std::string(l10n->sVerReceta()),
                                             std::string(l10n->commonEdit()), std::string(l10n->commonDelete())}));
}

}  // namespace
}  // namespace tarvex
