// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "presentation/icons/icon_codes.h"
#include "presentation/icons/product_category_icon.h"

namespace tarvex {
namespace {

// Checks the icon and the colour picked for a product category from nothing but its name. The name
// is lower-cased, accented letters included, and searched for words anywhere inside it, so the
// order of the rules decides when several words match. Icon and colour are looked up by two
// separate calls whose rules need not agree. A name that matches nothing, the empty one included,
// still gets the sell icon and a blue.
TEST(ProductCategoryIcon, TheFirstRuleWithAWordInTheLowerCasedNameGivesIconAndColour) {
  struct Case {
    const char* name;
    int icon;
    Argb colour;
  };
  for (const Case& c : std::vector<Case>{
           {"Empanadas", IconCodes::bakeryDining, 0xFFEF6C00},  // "pan" inside the word
           {"Snack vegano", IconCodes::tapas, 0xFF388E3C},      // the icon's rule comes first, the colour's later
           {"Comida vegana", IconCodes::spa, 0xFF388E3C},
           {"Otros productos", IconCodes::category, 0xFF9E9E9E},
           {"Varios", IconCodes::sell, 0xFF1976D2},
           {"", IconCodes::sell, 0xFF1976D2},
           {"CAFÉ", IconCodes::coffee, 0xFF795548},
           {"cafe", IconCodes::coffee, 0xFF795548},
           {"Bebidas calientes", IconCodes::localDrink, 0xFF0288D1},  // drinks before hot
           {"CÓCTELES", IconCodes::localBar, 0xFFF9A825},
           {"Pizzas", IconCodes::localPizza, 0xFFD32F2F},
           {"Breakfast", IconCodes::fastfood, 0xFFE64A19},  // "fast" is an earlier rule than "breakfast"
           {"Desayunos", IconCodes::freeBreakfast, 0xFFF57F17},
           {"Mariscos", IconCodes::setMeal, 0xFF0097A7},
           {"Parrillada", IconCodes::outdoorGrill, 0xFF6D4C41},
           {"Bebida fría", IconCodes::localDrink, 0xFF0288D1},
           {"Helados", IconCodes::icecream, 0xFF7B1FA2},
           {"Menú NIÑOS", IconCodes::childCare, 0xFF1976D2},
           {"Combos", IconCodes::localOffer, 0xFF455A64},
           {"Platos fuertes", IconCodes::restaurant, 0xFF512DA8},
           {"Ensaladas", IconCodes::eco, 0xFF388E3C},
           {"Postres", IconCodes::cake, 0xFFC2185B},
       }) {
    EXPECT_EQ(ProductCategoryIcon::forName(c.name), c.icon) << c.name;
    // Asked apart from the icon because the two can part ways: "Menú NIÑOS" has an icon of its
    // own, childCare, yet gets the same colour as the empty name.
    EXPECT_EQ(ProductCategoryIcon::colorForName(c.name), c.colour) << c.name;
  }
}

}  // namespace
}  // namespace tarvex
