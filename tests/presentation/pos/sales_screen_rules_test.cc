// SPDX-License-Identifier: MIT
#include "presentation/pos/sales_screen_rules.h"

#include <gtest/gtest.h>

#include "data/models/user_view_model.h"

namespace tarvex {
namespace {

// Checks the sales screen's layout, cart naming and pre-sale printing rules as plain functions:
// each result depends on the arguments alone, so no screen, database or signed-in user is set up.
// The tables sit on the limits, where a changed comparison would show first: 600 is already medium
// and 1024 already wide.
TEST(SalesScreenRules, WidthClassesAndTheMediumPanel) {
  const std::vector<std::pair<int, SalesWidthClass>> widths{{320, SalesWidthClass::narrow},
                                                            {599, SalesWidthClass::narrow},
                                                            {600, SalesWidthClass::medium},
                                                            {1023, SalesWidthClass::medium},
                                                            {1024, SalesWidthClass::wide}};
  for (const auto& [width, kind] : widths) EXPECT_EQ(salesWidthClass(width), kind) << width;
  // 0.68 × 600 already passes 400: the panel is 400 wide all through the medium range.
  EXPECT_EQ(salesOverlayPanelWidth(600), 400);
  EXPECT_EQ(salesOverlayPanelWidth(1023), 400);
  // Below the cap the share decides: 0.68 × 500 = 340.
  EXPECT_EQ(salesOverlayPanelWidth(500), 340);
}

// The length is taken after trimming and must be 2 to 30 characters: " a " counts as 1 and is too
// short, while thirty "ñ" fill 60 bytes and still pass.
TEST(SalesScreenRules, NewCartNamesAreTrimmedAndMeasuredInCharacters) {
  const std::string thirty(30, 'a');
  const std::vector<std::pair<std::string, std::optional<CartNameProblem>>> cases{
      {" a ", CartNameProblem::tooShort},
      {"", CartNameProblem::tooShort},
      {"ab", std::nullopt},
      {"  Mesa 2  ", std::nullopt},
      {thirty, std::nullopt},
      {thirty + "a", CartNameProblem::tooLong},
      // 30 two-byte letters are 30 characters.
      {[] { std::string s; for (int i = 0; i < 30; ++i) s += "ñ"; return s; }(), std::nullopt},
  };
  for (const auto& [typed, problem] : cases) EXPECT_EQ(checkCartName(typed), problem) << typed;
  EXPECT_EQ(trimmedCartName("  Mesa 2 \t"), "Mesa 2");
}

TEST(SalesScreenRules, OnlyTillRolesPrintPreSales) {
  EXPECT_TRUE(maySalesPrintPreSale(UserRole::admin));
  EXPECT_TRUE(maySalesPrintPreSale(UserRole::manager));
  EXPECT_TRUE(maySalesPrintPreSale(UserRole::cashier));
  EXPECT_FALSE(maySalesPrintPreSale(UserRole::waiter));
  EXPECT_FALSE(maySalesPrintPreSale(UserRole::areaWorker));
  // With nobody signed in there is no role to check, and printing is refused.
  EXPECT_FALSE(maySalesPrintPreSale(std::optional<UserViewModel>()));
}

}  // namespace
}  // namespace tarvex
