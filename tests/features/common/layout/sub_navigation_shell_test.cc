// SPDX-License-Identifier: MIT
#include "features/common/layout/sub_navigation_shell.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/layout/chips.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"
#include "presentation/layout/tabs_router.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

// Opens a sub-navigation section in a real window and checks which layout each width gives, how
// the collapse choice overrides the width, and how selection and labels show. The fixture builds
// container, router, page and shell, shows them, and settles, so a test can read sizes as soon as
// it has one. Clicks go in through the window, the results are read back from the shell, the
// router, the container or the widgets found by name, and animation time moves only when a test
// advances the manual clock. After a resize or a collapse press the fixture settles again before
// anything is measured.
std::vector<SubNavigationDestination> sectionPages() {
  return {{"view-list-symbolic", "view-list-symbolic", "Ventas"},
          {"document-open-recent-symbolic", "document-open-recent-symbolic", "Inventario"},
          {"x-office-spreadsheet-symbolic", "x-office-spreadsheet-symbolic", "Compras y proveedores"},
          {"user-info-symbolic", "user-info-symbolic", "Empleados y nómina"},
          {"preferences-system-symbolic", "preferences-system-symbolic", "Configuración del negocio"}};
}

// A section in a window of its own: the container, the router and the page.
struct ShellFixture {
  // The title does more than label the rail: the collapse choice is stored under it, so a test
  // that reads the provider must use the same string it passed here.
  explicit ShellFixture(int width, std::string title = "Reportes") : window(width, 640) {
    installAppTheme(ThemeBrightness::light);
    page.set_name("section-page");
    page.pack_start(pageText, Gtk::PACK_EXPAND_WIDGET);
    // Built in the body and not in the initialiser list, so that the theme is installed and the
    // page is filled before the shell takes it.
    shell = std::make_unique<SubNavigationShell>(
        container, router, page,
        SubNavigationShell::Options{.destinations = sectionPages(),
                                    .sectionTitle = std::move(title),
                                    .sectionIcon = "x-office-document-symbolic",
                                    .clock = clock});
    window.show(*shell);
    settle();
  }

  // Waits until the parts of the layout picked at the last allocation have
  // their sizes (a switch asks for a new layout pass).
  void settle() {
    // The layout is read again on each try, so if it changes while waiting, the target size
    // changes with it: 48 high for the chips, the collapsed constant or 256 wide for the rail.
    widgettest::runUntil([this] {
      switch (shell->layout()) {
        case SubNavigationLayout::chips:
          return isShown(named("subnav-chips")) && named("subnav-chips").get_allocated_height() == 48;
        case SubNavigationLayout::railCollapsed:
          return isShown(named("subnav-rail")) && named("subnav-rail").get_allocated_width() == SubNavigationShell::kCollapsedRailWidth;
        case SubNavigationLayout::railExpanded:
          return isShown(named("subnav-rail")) && named("subnav-rail").get_allocated_width() == 256;
      }
      // Reached only if the layout holds none of the three values; the wait then does not count as
      // done.
      return false;
    });
    widgettest::pump();
    window.window().check_resize();  // nothing left to lay out before a look or a screenshot
  }
  void resize(int width) {
    window.resize(width, 640);
    settle();
  }

  // Tests also look up parts that are hidden, such as the divider in the chips layout, so the
  // shell has to keep those parts in the tree under their names and hide them, not take them out.
  Gtk::Widget& named(const std::string& name) {
    auto* widget = findByName(window.window(), name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  int railWidth() { return allocationInWindow(named("subnav-rail")).get_width(); }
  bool chipsShown() { return isShown(named("subnav-chips")); }
  bool railShown() { return isShown(named("subnav-rail")); }
  // Flips the choice, whichever way it stands. The click comes first, then 300 ms on the clock for
  // whatever it started, and only then the wait for the new rail width.
  void pressCollapse() {
    clickCentre(named("subnav-collapse"));
    clock->advance(std::chrono::milliseconds(300));
    settle();
  }

  // Members are built from the top down, before the constructor's body runs, so the clock,
  // container and router are ready when the shell's options are put together.
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  ProviderContainer container;
  std::shared_ptr<SimpleTabsRouter> router = std::make_shared<SimpleTabsRouter>();
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Label pageText{"Contenido de la página"};
  TestWindow window;
  // Declared last so that it is destroyed first, while the window, page, router and container it
  // was built with still exist.
  std::unique_ptr<SubNavigationShell> shell;
};

// 599 and 600 are the two sides of the first limit: the last width with chips and the first with a
// rail. Each fixture lives in its own block, so its window is gone before the next one opens.
TEST(SubNavigationShell, WidthPicksChipsACollapsedRailOrAnExpandedOne) {
  {
    ShellFixture narrow(599);
    EXPECT_EQ(narrow.shell->layout(), SubNavigationLayout::chips);
    EXPECT_TRUE(narrow.chipsShown());
    EXPECT_FALSE(narrow.railShown());
    EXPECT_FALSE(isShown(narrow.named("subnav-divider")));
    EXPECT_EQ(allocationInWindow(narrow.named("subnav-chips")).get_height(), 48);
    EXPECT_TRUE(isShown(narrow.named("section-page")));
  }
  {
    ShellFixture collapsed(600);
    EXPECT_EQ(collapsed.shell->layout(), SubNavigationLayout::railCollapsed);
    EXPECT_FALSE(collapsed.chipsShown());
    EXPECT_EQ(collapsed.railWidth(), SubNavigationShell::kCollapsedRailWidth);
    EXPECT_EQ(allocationInWindow(collapsed.named("subnav-divider")).get_width(), 1);
    EXPECT_FALSE(isShown(collapsed.named("subnav-title")));
    // The tooltip names what a press would do, not the present state: a collapsed rail offers to
    // expand, and the expanded one below offers to collapse.
    EXPECT_EQ(collapsed.named("subnav-collapse").get_tooltip_text(), std::string(currentL10n()->sExpandirMenu()));
    EXPECT_EQ(allocationInWindow(collapsed.named("subnav-band")).get_height(), 76);
  }
  {
    ShellFixture expanded(1024);
    EXPECT_EQ(expanded.shell->layout(), SubNavigationLayout::railExpanded);
    EXPECT_EQ(expanded.railWidth(), 256);
    EXPECT_TRUE(isShown(expanded.named("subnav-title")));
    EXPECT_EQ(expanded.named("subnav-collapse").get_tooltip_text(), std::string(currentL10n()->sContraerMenu()));
    // The page takes the rest of the width, after the rail and the divider.
    EXPECT_EQ(allocationInWindow(expanded.named("section-page")).get_x(), 257);
    // The rail's 256 and the divider's 1 make 257, which leaves 767 of the 1024 pixels for the
    // page.
    EXPECT_EQ(allocationInWindow(expanded.named("section-page")).get_width(), 1024 - 257);
  }
}

// A choice, once made, outranks the width from 600 up. The steps are chosen so that choice and
// width disagree at least once in each direction: collapsed at 1200, then expanded at 800 and 900.
TEST(SubNavigationShell, TheCollapseChoiceHoldsAcrossWidthsAndShellsOfTheSection) {
  ShellFixture section(1200, "Gestión");
  // Stops here if the rail is not expanded, since each later press is a toggle and would go the
  // wrong way.
  ASSERT_EQ(section.shell->layout(), SubNavigationLayout::railExpanded);
  section.pressCollapse();
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railCollapsed);
  EXPECT_EQ(section.railWidth(), SubNavigationShell::kCollapsedRailWidth);
  EXPECT_EQ(section.container.read(subNavigationCollapsedProvider("Gestión")), true);

  section.resize(800);
  // The rail would be collapsed at 800 without any choice, so this shows only that the resize did
  // not undo it; the next press tests the choice against the width.
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railCollapsed);
  section.pressCollapse();  // expanded again, at a width that would collapse it
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railExpanded);
  EXPECT_EQ(section.railWidth(), 256);
  section.resize(1200);
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railExpanded);

  // Below 600 the choice gives way to the chips, and comes back above it.
  section.resize(560);
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::chips);
  section.resize(900);
  // With no choice made, 900 gives a collapsed rail, so an expanded one here means the choice
  // outlived the chips layout.
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railExpanded);

  // The choice is the section's: set from elsewhere, the shell follows it.
  section.container.read(subNavigationCollapsedProvider("Gestión").notifier())->set(true);
  section.settle();
  EXPECT_EQ(section.shell->layout(), SubNavigationLayout::railCollapsed);
}

// Looks at the turn before, during and after: 0 degrees at the start, strictly between 0 and 180
// at 112 ms, and exactly 180 at 112 + 200 = 312 ms.
TEST(SubNavigationShell, ChevronTurnsOverWithTheClock) {
  ShellFixture section(1200, "Ajustes");
  auto& button = dynamic_cast<Gtk::Button&>(section.named("subnav-collapse"));
  // The angle is a property of a label, so the button's direct child has to stay one; another kind
  // of child gives null and ends the test below.
  auto* glyph = dynamic_cast<Gtk::Label*>(button.get_child());
  ASSERT_NE(glyph, nullptr);
  EXPECT_DOUBLE_EQ(glyph->get_angle(), 0);
  // Clicked directly because pressCollapse() would advance 300 ms at once and skip the middle of
  // the turn.
  clickCentre(button);
  widgettest::pump();
  section.clock->advance(std::chrono::milliseconds(112));
  // Only the bounds are checked, so the easing may change without breaking the test.
  EXPECT_GT(glyph->get_angle(), 0);
  EXPECT_LT(glyph->get_angle(), 180);
  section.clock->advance(std::chrono::milliseconds(200));
  EXPECT_DOUBLE_EQ(glyph->get_angle(), 180);
}

TEST(SubNavigationShell, SelectingADestinationOrAChipOpensItsTab) {
  ShellFixture wide(1024);
  // Names count from zero, so this is the fourth page, and the router's index uses the same
  // numbering.
  clickCentre(wide.named("subnav-destination-3"));
  EXPECT_EQ(wide.router->activeIndex(), 3);
  EXPECT_TRUE(wide.named("subnav-destination-3").get_style_context()->has_class("selected"));
  // The first destination starts out selected, so this checks that the old mark is taken away and
  // not just a new one added.
  EXPECT_FALSE(wide.named("subnav-destination-0").get_style_context()->has_class("selected"));

  ShellFixture narrow(420);
  clickCentre(narrow.named("subnav-chip-1"));
  EXPECT_EQ(narrow.router->activeIndex(), 1);
  EXPECT_TRUE(findAs<TarvexFilterChip>(narrow.window.window(), "subnav-chip-1")->isSelected());
  // The router moved by someone else: the chips follow.
  narrow.router->setActiveIndex(0);
  // There is no settle after the router's change, so the chips have to follow it without waiting
  // for a layout pass.
  EXPECT_TRUE(findAs<TarvexFilterChip>(narrow.window.window(), "subnav-chip-0")->isSelected());
  EXPECT_FALSE(findAs<TarvexFilterChip>(narrow.window.window(), "subnav-chip-1")->isSelected());

  // Five chips do not fit in 420 pixels: the strip scrolls sideways.
  auto* strip = findAs<Gtk::ScrolledWindow>(narrow.window.window(), "subnav-chips");
  auto adjustment = strip->get_hadjustment();
  // The upper bound is the width of the whole strip and the page size is the part in view; a
  // larger upper bound means there is something to scroll to.
  EXPECT_GT(adjustment->get_upper(), adjustment->get_page_size());
  EXPECT_EQ(allocationInWindow(*strip).get_height(), 48);
}

// Each destination has two texts, a caption for the collapsed rail and a label for the expanded
// one, and only the one that fits the layout is shown.
TEST(SubNavigationShell, EveryDestinationIsNamedAndTheCollapsedRailShowsItsLabels) {
  ShellFixture collapsed(900);
  ASSERT_EQ(collapsed.shell->layout(), SubNavigationLayout::railCollapsed);
  // Selects one in the middle so that the loop meets both selected and unselected destinations.
  collapsed.router->setActiveIndex(2);
  const auto pages = sectionPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    Gtk::Widget& button = collapsed.named("subnav-destination-" + std::to_string(i));
    EXPECT_EQ(button.get_tooltip_text(), pages[i].label) << "the selected one too";
    // Checked apart from the tooltip because assistive tools read this name, and it must be there
    // whichever text is visible.
    EXPECT_EQ(button.get_accessible()->get_name(), pages[i].label);
    Gtk::Widget& caption = collapsed.named("subnav-caption-" + std::to_string(i));
    EXPECT_TRUE(isShown(caption));
    EXPECT_EQ(dynamic_cast<Gtk::Label&>(caption).get_text(), pages[i].label);
    // Under the icon, inside the rail.
    EXPECT_LE(allocationInWindow(caption).get_x() + allocationInWindow(caption).get_width(),
              SubNavigationShell::kCollapsedRailWidth);
    EXPECT_FALSE(isShown(collapsed.named("subnav-label-" + std::to_string(i))));
  }
  // The same shell is widened, not a new one built, so the texts must swap on a live layout
  // change.
  collapsed.resize(1100);
  ASSERT_EQ(collapsed.shell->layout(), SubNavigationLayout::railExpanded);
  EXPECT_FALSE(isShown(collapsed.named("subnav-caption-0")));
  EXPECT_TRUE(isShown(collapsed.named("subnav-label-0")));
}

// Each picture is saved before the checks, so a failed expectation still leaves an image to look
// at.
TEST(SubNavigationShellScreenshots, NarrowCollapsedAndExpanded) {
  {
    ShellFixture narrow(599, "Reportes");
    widgettest::saveScreenshot(narrow.window.window(), "subnavigation_narrow.png");
    EXPECT_EQ(narrow.shell->layout(), SubNavigationLayout::chips);
    EXPECT_TRUE(narrow.chipsShown());
    EXPECT_FALSE(narrow.railShown());
    // Nothing has moved the router here: the first chip is selected from the start.
    EXPECT_TRUE(findAs<TarvexFilterChip>(narrow.window.window(), "subnav-chip-0")->isSelected());
  }
  {
    ShellFixture collapsed(800, "Reportes");
    collapsed.router->setActiveIndex(1);
    // Settles again after the selection so that the picture shows the finished state.
    collapsed.settle();
    widgettest::saveScreenshot(collapsed.window.window(), "subnavigation_collapsed.png");
    EXPECT_EQ(collapsed.shell->layout(), SubNavigationLayout::railCollapsed);
    EXPECT_EQ(collapsed.railWidth(), SubNavigationShell::kCollapsedRailWidth);
    EXPECT_FALSE(isShown(collapsed.named("subnav-title")));
    EXPECT_EQ(collapsed.router->activeIndex(), 1);
  }
  {
    ShellFixture expanded(1200, "Reportes");
    expanded.router->setActiveIndex(2);
    expanded.settle();
    widgettest::saveScreenshot(expanded.window.window(), "subnavigation_expanded.png");
    EXPECT_EQ(expanded.shell->layout(), SubNavigationLayout::railExpanded);
    EXPECT_EQ(expanded.railWidth(), 256);
    EXPECT_TRUE(isShown(expanded.named("subnav-title")));
    EXPECT_EQ(expanded.router->activeIndex(), 2);
  }
}

}  // namespace
}  // namespace tarvex
