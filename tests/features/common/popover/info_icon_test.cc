// SPDX-License-Identifier: MIT
#include "features/common/popover/info_icon.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <tuple>

#include "features/common/layout/transform_bin.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/display_pointer.h"
#include "features/support/widget_harness.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::pump;
using widgettest::TestWindow;

// Opens an info icon's card in a window and checks where it lands, how it grows and fades, and how
// it closes. A scene puts the icon at a chosen x; open() clicks it, moves the manual clock 200 ms
// and waits for layout, after which the card can be measured. From then on a barrier covers the
// window, so closing clicks are aimed at the barrier even when they fall on the icon's place. A
// close by click needs the clock moved again, 130 ms in these tests, before the card is gone.
struct InfoIconScene {
  // Must stay above the icon, whose initialiser uses it. The window and page also come before the
  // icon, so the icon is destroyed first.
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  TestWindow window;
  Gtk::Fixed page;
  InfoIcon icon;

  InfoIconScene(int width, int iconLeft)
      : window(width, 300), icon("Precio de costo", "Lo que paga el negocio por cada unidad, sin impuestos.", clock) {
    installAppTheme(ThemeBrightness::light);
    page.put(icon, iconLeft, 120);
    window.show(page);
  }

  // Looked up afresh on each call because the card is in the window only while the popover is up;
  // null once it has closed.
  Gtk::Widget* card() { return findByName(window.window(), "info-card"); }
  void open() {
    clickCentre(icon);
    clock->advance(200ms);
    widgettest::waitForLayout(window.window());
  }
};

TEST(InfoIcon, OpensBesideTheIconOnTheSideWithRoom) {
  {
    InfoIconScene scene(400, 180);
    scene.open();
    ASSERT_NE(scene.card(), nullptr);
    const auto icon = allocationInWindow(scene.icon);
    ASSERT_EQ(icon.get_x(), 180);
    ASSERT_LE(icon.get_x() + icon.get_width(), 220);  // less room on the right than on the left stays right
    EXPECT_EQ(scene.icon.placement(), (InfoPlacement{InfoSide::right, 200}));
    const auto card = allocationInWindow(*scene.card());
    EXPECT_EQ(card.get_width(), 200);
    EXPECT_EQ(card.get_x(), icon.get_x() + icon.get_width() + 2);
    // Compares the vertical centres; the one pixel of slack covers halves lost when the two
    // heights differ by an odd number.
    EXPECT_NEAR(card.get_y() + card.get_height() / 2.0, icon.get_y() + icon.get_height() / 2.0, 1.0);
    EXPECT_DOUBLE_EQ(scene.icon.opacity(), 1.0);
  }
  {
    // At x 1100 in a 1200 window fewer than 100 pixels remain on the right, too few for a 280
    // card, so it opens on the left and ends at 1098, two pixels short of the icon.
    InfoIconScene scene(1200, 1100);
    scene.open();
    const auto icon = allocationInWindow(scene.icon);
    const auto card = allocationInWindow(*scene.card());
    EXPECT_EQ(card.get_width(), 280);
    EXPECT_EQ(card.get_x() + card.get_width(), icon.get_x() - 2);
  }
}

// The first tap starts the close and two more arrive 60 ms into it. If either restarted the
// animation, only 70 ms of it would have run at the final checks and the card would still be up.
TEST(InfoIcon, TheBarrierCoversTheWindowAndClosesOnceWithTheAnimation) {
  InfoIconScene scene(800, 100);
  scene.open();
  auto* barrier = findByName(scene.window.window(), "popover-barrier");
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(allocationInWindow(*barrier), Gdk::Rectangle(0, 0, 800, 300));
  EXPECT_TRUE(scene.window.overlay().isTopLayer(*findByName(scene.window.window(), "info-popover")));

  // The card lies over the barrier's middle: a tap on the dimmed corner.
  widgettest::clickAt(*barrier, 8, 8);
  EXPECT_TRUE(scene.icon.isClosing());
  scene.clock->advance(60ms);
  widgettest::clickAt(*barrier, 8, 8);  // ignored: the closing animation is not restarted
  // A tap on the icon while it closes lands on the barrier over it.
  const Gdk::Rectangle icon = allocationInWindow(scene.icon);
  widgettest::clickAt(*barrier, icon.get_x() + icon.get_width() / 2.0, icon.get_y() + icon.get_height() / 2.0);
  scene.clock->advance(70ms);
  widgettest::waitForLayout(scene.window.window());
  EXPECT_FALSE(scene.icon.isOpen());
  EXPECT_EQ(scene.card(), nullptr);
  // The layer itself must be removed, not just hidden, or it would stay in the overlay's list.
  EXPECT_TRUE(scene.window.overlay().layers().empty());
}

// The growth starts from the card's edge nearest the icon: its left edge (0.0) when it opens to
// the right, its right edge (1.0) when it opens to the left.
TEST(InfoIcon, TheCardGrowsFromBesideTheIconAndShrinksBack) {
  for (const auto& [width, left, originX] : {std::tuple{800, 100, 0.0}, std::tuple{1200, 1100, 1.0}}) {
    SCOPED_TRACE(left);
    InfoIconScene scene(width, left);
    clickCentre(scene.icon);
    scene.clock->advance(90ms);
    ASSERT_NE(scene.card(), nullptr);
    // The scaling wrapper has to be the card's direct parent; a box put between them makes this
    // cast null.
    auto* grow = dynamic_cast<TransformBin*>(scene.card()->get_parent());
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->originX(), originX) << "the card's side next to the icon";
    EXPECT_EQ(grow->originY(), 0.5);
    EXPECT_GT(scene.icon.scale(), 0.0);
    EXPECT_LT(scene.icon.scale(), 1.0);
    // 90 + 110 = 200 ms, the same time open() allows, so the card is at full size.
    scene.clock->advance(110ms);
    EXPECT_DOUBLE_EQ(scene.icon.scale(), 1.0);
    // The barrier lies over the icon once the card is up: the click lands on it.
    widgettest::clickOver(*findByName(scene.window.window(), "popover-barrier"), scene.icon);
    scene.clock->advance(60ms);
    EXPECT_LT(scene.icon.scale(), 1.0) << "shrinks as it closes";
    EXPECT_GT(scene.icon.scale(), 0.0);
  }
}

TEST(InfoIcon, ASecondClickOnTheIconClosesIt) {
  InfoIconScene scene(800, 100);
  scene.open();
  // The barrier lies over the icon: the second click at its place closes too.
  widgettest::clickOver(*findByName(scene.window.window(), "popover-barrier"), scene.icon);
  scene.clock->advance(130ms);
  widgettest::waitForLayout(scene.window.window());
  EXPECT_FALSE(scene.icon.isOpen());
}

// The clock is not advanced after the removal, so the card cannot depend on a closing animation to
// go away.
TEST(InfoIcon, LeavingTheScreenRemovesTheCardAtOnce) {
  InfoIconScene scene(800, 100);
  scene.open();
  scene.page.remove(scene.icon);
  pump();
  EXPECT_FALSE(scene.icon.isOpen());
  EXPECT_TRUE(scene.window.overlay().layers().empty());
}

TEST(InfoIcon, Screenshot) {
  TestWindow window(700, 320);
  auto clock = std::make_shared<testing::ManualClock>();
  installAppTheme(ThemeBrightness::light);
  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL, 8);
  row.set_margin_start(24);
  row.set_margin_top(120);
  row.set_valign(Gtk::ALIGN_START);
  Gtk::Entry field;
  field.set_text("12.50");
  InfoIcon icon("Precio de costo", "Lo que paga el negocio por cada unidad, sin impuestos.", clock);
  // The field takes the spare width and pushes the icon to the right end of the row, which puts
  // the check that the card stays within 700 pixels to use.
  row.pack_start(field, Gtk::PACK_EXPAND_WIDGET);
  row.pack_start(icon, Gtk::PACK_SHRINK);
  window.show(row);
  clickCentre(icon);
  clock->advance(200ms);
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "info_popover.png");
  ASSERT_TRUE(icon.isOpen());
  Gtk::Widget* card = findByName(window.window(), "info-card");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(isShown(*card));
  EXPECT_DOUBLE_EQ(icon.opacity(), 1.0) << "faded in by the picture";
  const Gdk::Rectangle box = allocationInWindow(*card);
  EXPECT_GE(box.get_x(), 0);
  EXPECT_LE(box.get_x() + box.get_width(), 700) << "the card stays inside the window";
  // Counts inside the card only, so each text must appear there exactly once.
  EXPECT_EQ(widgettest::countVisibleLabels(*card, "Precio de costo"), 1);
  EXPECT_EQ(widgettest::countVisibleLabels(*card, "Lo que paga el negocio por cada unidad, sin impuestos."), 1);
}

}  // namespace
}  // namespace tarvex
