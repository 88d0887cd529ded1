// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "presentation/icons/icon_picker_cells.h"

namespace tarvex {
namespace {

std::vector<std::string_view> pickerCellNames(const std::vector<IconPickerCell>& cells) {
  std::vector<std::string_view> names;
  for (const IconPickerCell& cell : cells) names.push_back(cell.name);
  return names;
}

TEST(IconPickerCells, AnEmptyQueryGivesEveryBrandThenEveryDistinctGlyph) {
  const auto cells = iconPickerCells("");
  ASSERT_EQ(cells.size(), 20u + 466u);
  EXPECT_EQ(cells.front(), (IconPickerCell{-1, "paypal", "assets/icons/payment_brands/paypal.svg"}));
  EXPECT_TRUE(cells[19].isBrand());
  EXPECT_EQ(cells[20], (IconPickerCell{0xF2AC, "lugar", {}}));
  EXPECT_FALSE(cells[20].isBrand());
  // The glyph that "parrilla" and "cobertizo" share is offered once, as parrilla.
  EXPECT_EQ(std::ranges::count_if(cells, [](const IconPickerCell& c) { return c.code == 0xF248; }), 1);
}

TEST(IconPickerCells, TheLowerCasedQueryIsFoundInNamesAndBrandKeywords) {
  struct Case {
    std::string query;
    std::vector<std::string_view> names;
  };
  for (const Case& c : std::vector<Case>{
           {"VISA", {"visa"}},  // a brand; the icon "visa" shares the glyph of "pasaporte"
           {"tarjeta", {"visa", "mastercard", "amex", "diners_club", "discover", "jcb", "tarjeta_credito"}},
           {"nfc", {"apple_pay", "google_pay", "nfc"}},
           {"rapida", {"comida_rapida"}},
           {"rápida", {}},      // no accent folding
           {" pizza", {}},      // no trimming
           {"zzz", {}},
       })
    EXPECT_EQ(pickerCellNames(iconPickerCells(c.query)), c.names) << c.query;
  const auto pago = iconPickerCells("pago");
  ASSERT_FALSE(pago.empty());
  EXPECT_EQ(pago.back().name, "pago_movil");  // brands by keyword first, then the icon
  EXPECT_TRUE(pago.front().isBrand());
}

}  // namespace
}  // namespace tarvex
