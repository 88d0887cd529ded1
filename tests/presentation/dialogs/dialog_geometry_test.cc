// SPDX-License-Identifier: MIT
#include "presentation/dialogs/dialog_geometry.h"

#include <gtest/gtest.h>

#include "presentation/dialogs/footer_layout.h"

namespace tarvex {
namespace {

// The inset is 2.5% of the window on each side, so 500 gives 12.5 and leaves 500 - 25 = 475. The
// content's own width has no say here: 0 and 2000 both come out as 475.
TEST(DialogFrame, NarrowWindowsTakeTheWidthLessTwoAndAHalfPercentEachSide) {
  const DialogFrame frame = dialogFrame(500, 800, DialogSize::large);
  EXPECT_TRUE(frame.narrow);
  EXPECT_DOUBLE_EQ(frame.sideInset, 12.5);
  EXPECT_EQ(frame.widthFor(0), 475);
  EXPECT_EQ(frame.widthFor(2000), 475);
  EXPECT_EQ(frame.maxHeight, 800 - 48);
  // Every size is the same on a narrow window.
  EXPECT_EQ(dialogFrame(500, 800, DialogSize::small).widthFor(100), 475);
}

// Each size holds the content's width within a range. For large that is 500 to 700: 100 is raised
// to 500, 620 stays as it is and 3000 is cut to 700.
TEST(DialogFrame, WideWindowsKeepTheSizesRange) {
  struct Case {
    int windowWidth;
    DialogSize size;
    int natural;
    int expected;
  };
  // The rows at 600 and 599 sit on either side of the narrow limit. At 600 the insets leave 600 -
  // 2 * 40 = 520, and that cap beats even the size's minimum. At 599 the percentage rule applies:
  // 95% is 569.05, returned as 569.
  const Case cases[] = {
      {1200, DialogSize::large, 100, 500},   {1200, DialogSize::large, 620, 620},
      {1200, DialogSize::large, 3000, 700},  {1200, DialogSize::small, 3000, 400},
      {1200, DialogSize::medium, 10, 350},   {1200, DialogSize::extraLarge, 3000, 900},
      {600, DialogSize::large, 3000, 520},   {600, DialogSize::extraLarge, 0, 520},  // never past the 40 insets
      {599, DialogSize::extraLarge, 0, 569},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogFrame(c.windowWidth, 900, c.size).widthFor(c.natural), c.expected)
        << "window " << c.windowWidth << ", natural " << c.natural;
  }
  EXPECT_FALSE(dialogFrame(600, 900, DialogSize::small).narrow);
  EXPECT_EQ(dialogFrame(600, 900, DialogSize::small).sideInset, 40);
}

std::vector<std::string> labels(const std::vector<TarvexDialogAction>& actions) {
  std::vector<std::string> out;
  for (const auto& action : actions)
    out.push_back(action.label);
  return out;
}

TEST(DialogFooterLayout, OrdersByKindOrPutsTheDestructiveLast) {
  using Kind = TarvexDialogActionKind;
  // Kinds are mixed and two of them appear twice, so the expected lists also show that actions of
  // equal kind keep their given order.
  const std::vector<TarvexDialogAction> given = {
      {.label = "primary", .kind = Kind::primary},
      {.label = "secondary", .kind = Kind::secondary},
      {.label = "destructive", .kind = Kind::destructive},
      {.label = "second primary", .kind = Kind::primary},
      {.label = "second secondary", .kind = Kind::secondary},
  };
  EXPECT_EQ(labels(orderFooterActions(given, false)),
            (std::vector<std::string>{"destructive", "secondary", "second secondary", "primary", "second primary"}));
  // With the flag set, kinds no longer group the actions; only the destructive one moves, to the
  // end.
  EXPECT_EQ(labels(orderFooterActions(given, true)),
            (std::vector<std::string>{"primary", "secondary", "second primary", "second secondary", "destructive"}));
}

// Three conditions must hold together: an icon, more than one action and a width under 600. Each
// false case changes just one of them from the true case.
TEST(DialogFooterLayout, OnlyNarrowFootersOfSeveralActionsCollapseTheirIcons) {
  const TarvexDialogAction withIcon{.label = "a", .icon = 1};
  const TarvexDialogAction withoutIcon{.label = "b"};
  EXPECT_TRUE(footerActionIconOnly(withIcon, 2, 599));
  EXPECT_FALSE(footerActionIconOnly(withoutIcon, 2, 599));
  EXPECT_FALSE(footerActionIconOnly(withIcon, 1, 599));
  EXPECT_FALSE(footerActionIconOnly(withIcon, 2, 600));
}

}  // namespace
}  // namespace tarvex
