// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "presentation/icons/icon_codes.h"
#include "presentation/icons/payment_brand_icons.h"
#include "presentation/icons/stored_icon.h"

namespace tarvex {
namespace {

// Pins down how a stored icon code becomes something to draw. The first test fixes the brand
// table: its order, its ids with their gaps, and an existing picture file and some keywords for
// each entry. The second sends codes through storedIconFor: a negative code in the table gives its
// brand, a negative code without an entry gives the help glyph, and zero or a positive code is
// used as the code point itself.
TEST(PaymentBrandIcons, TwentyBrandsInTableOrderEachWithItsOwnPicture) {
  const std::vector<int> ids{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -15, -16, -17, -20, -21, -22, -24};
  // Four steps up from this source file, past icons, presentation and tests, is the root that the
  // asset paths are relative to.
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  const auto& all = PaymentBrandIcons::all();
  // Ends the test on a length mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(all.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(all[i].id, ids[i]);
    EXPECT_EQ(all[i].assetPath, "assets/icons/payment_brands/" + std::string(all[i].name) + ".svg");
    EXPECT_TRUE(std::filesystem::is_regular_file(root / all[i].assetPath)) << all[i].assetPath;
    EXPECT_FALSE(all[i].keywords.empty()) << all[i].name;
  }
  EXPECT_EQ(all[2].name, "mastercard");
  EXPECT_EQ(all[16].name, "phonepe");
  EXPECT_EQ(all.back().keywords, (std::vector<std::string_view>{"crypto", "cripto", "exchange", "bnb", "digital"}));
}

TEST(PaymentBrandIcons, StoredCodesDrawAGlyphABrandOrTheHelpIcon) {
  struct Case {
    int code;
    const char* brand;  // nullptr: a glyph
    int glyph;
  };
  for (const Case& c : std::vector<Case>{{-2, "visa", 0},
                                         {-24, "binance", 0},
                                         {-14, nullptr, IconCodes::helpOutline},
                                         {-18, nullptr, IconCodes::helpOutline},
                                         {-25, nullptr, IconCodes::helpOutline},
                                         {0xF316, nullptr, 0xF316},
                                         {0x41, nullptr, 0x41},  // not in the icon table: still a glyph
                                         {0, nullptr, 0}}) {
    const StoredIcon icon = storedIconFor(c.code);
    if (c.brand) {
      ASSERT_NE(icon.brand, nullptr) << c.code;
      EXPECT_EQ(icon.brand->name, c.brand);
      // Both sides are pointers, so this asks for the very same table entry and not for an equal
      // copy.
      EXPECT_EQ(PaymentBrandIcons::byId(c.code), icon.brand);
    } else {
      EXPECT_EQ(icon.brand, nullptr) << c.code;
      EXPECT_EQ(icon.codePoint, c.glyph) << c.code;
    }
  }
  // -19 lies within the table's range but in a gap, as the ids go from -17 straight to -20.
  EXPECT_EQ(PaymentBrandIcons::byId(-19), nullptr);
  EXPECT_EQ(PaymentBrandIcons::byId(1), nullptr);
}

}  // namespace
}  // namespace tarvex
