// SPDX-License-Identifier: MIT
#include "features/management/management_page.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <map>
#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;

// The text of the first label under `widget`, depth first.
std::string firstLabelText(Gtk::Widget& widget) {
  // The widget itself is tested before its children, so a label passed in directly answers with
  // its own text, even when that is empty.
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
  for (Gtk::Widget* child : widgettest::childrenOf(widget)) {
    std::string text = firstLabelText(*child);
    // An empty answer from one child, such as an icon or a blank label, moves the search to the
    // next sibling instead of ending it.
    if (!text.empty()) return text;
  }
  return {};
}

// The page factory passed to the hub records what it is asked for: how often each route is made
// and which widget it gave. The test then clicks through the tabs and compares those records with
// the stack's visible child.
TEST(ManagementPageTest, TheHubShowsItsTwelveTabsUsersFirstAndKeepsVisitedPages) {
  setDefaultLocaleName("es");
  installAppTheme(ThemeBrightness::light);
  ProviderContainer container;
  TestWindow window(1280, 800);
  std::map<std::string, int> made;
  std::map<std::string, Gtk::Widget*> pages;
  ShellHooks hooks;
  hooks.clock = std::make_shared<testing::ManualClock>();
  ManagementPage hub(
      container,
      [&](const std::string& route) -> std::unique_ptr<Gtk::Widget> {
        ++made[route];
        auto label = std::make_unique<Gtk::Label>(route);
        label->set_name("page-" + route);
        // The raw pointer is taken before ownership moves to the hub. It serves only as an
        // identity to compare later.
        pages[route] = label.get();
        return label;
      },
      hooks);
  window.show(hub);
  // A click needs the position of its target, so the window is laid out before the first one.
  widgettest::waitForLayout(window.window());

  const std::vector<std::string> labels{"Usuarios",       "Clientes",  "Proveedores", "Gastos",
                                        "Gastos fijos",   "Nóminas",   "Categorías de gastos",
                                        "Categorías de productos", "Métodos de pagos", "Monedas",
                                        "Áreas",          "Impuestos"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* destination = findByName(window.window(), "subnav-destination-" + std::to_string(i));
    ASSERT_NE(destination, nullptr) << i;
    EXPECT_EQ(firstLabelText(*destination), labels[i]) << i;
  }
  // Indexes run from 0 to 11, so a destination with this name would be a thirteenth tab.
  EXPECT_EQ(findByName(window.window(), "subnav-destination-12"), nullptr);
  EXPECT_EQ(std::string(findAs<Gtk::Label>(window.window(), "subnav-title")->get_text()), "Gestión");

  auto* stack = findAs<Gtk::Stack>(window.window(), "management-pages");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(hub.activeIndex(), 0);
  EXPECT_EQ(std::string(stack->get_visible_child_name()), "UsersRoute");
  widgettest::saveScreenshot(window.window(), "management_hub.png");

  clickCentre(*findByName(window.window(), "subnav-destination-3"));
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(hub.activeIndex(), 3);
  EXPECT_EQ(std::string(stack->get_visible_child_name()), "ExpensesRoute");

  // The users page was made when the hub opened; its pointer is kept to compare after leaving the
  // tab and coming back.
  Gtk::Widget* users = pages["UsersRoute"];
  clickCentre(*findByName(window.window(), "subnav-destination-0"));
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(std::string(stack->get_visible_child_name()), "UsersRoute");
  // A second call for this route would have overwritten the stored pointer and raised the count to
  // 2, so the two checks together show that the first widget is still in use.
  EXPECT_EQ(pages["UsersRoute"], users);
  EXPECT_EQ(made["UsersRoute"], 1);
  EXPECT_EQ(made["ExpensesRoute"], 1);
  // Indexing a std::map adds a missing key, so reading the count of an unvisited route above would
  // change this size. The two counts read belong to routes already made.
  EXPECT_EQ(made.size(), 2u);  // unvisited tabs are not made
  // The default locale outlives the test body, so it is cleared for the tests that follow.
  clearDefaultLocaleName();
}


// Each label of the expanded rail is shown whole, in the language with the
// longest words too: the rail grows past its minimum width rather than cut them.
TEST(ManagementPageTest, TheRailShowsEveryGermanLabelWhole) {
  setDefaultLocaleName("de");
  installAppTheme(ThemeBrightness::light);
  ProviderContainer container;
  TestWindow window(1280, 800);
  ShellHooks hooks;
  hooks.clock = std::make_shared<testing::ManualClock>();
  ManagementPage hub(
      container, [](const std::string& route) -> std::unique_ptr<Gtk::Widget> { return std::make_unique<Gtk::Label>(route); },
      hooks);
  window.show(hub);
  widgettest::waitForLayout(window.window());

  // A selected label is larger and bolder: each is checked selected as well.
  for (int selected = 0; selected < 12; ++selected) {
    // With 12 selections and 12 labels looked at under each, the loops make 144 checks, which
    // cover the labels next to the selected one too.
    clickCentre(*findByName(window.window(), "subnav-destination-" + std::to_string(selected)));
    widgettest::waitForLayout(window.window());
    for (int i = 0; i < 12; ++i) {
      auto* destination = findByName(window.window(), "subnav-destination-" + std::to_string(i));
      ASSERT_NE(destination, nullptr) << i;
      // The label is looked up under its own destination, so a missing one cannot be answered by a
      // widget elsewhere in the window.
      auto* label = dynamic_cast<Gtk::Label*>(findByName(*destination, "subnav-label-" + std::to_string(i)));
      ASSERT_NE(label, nullptr) << i;
      // Pango reports the ellipsis for the width the label was last given, which is why the layout
      // is awaited after every click.
      EXPECT_FALSE(label->get_layout()->is_ellipsized()) << label->get_text() << (i == selected ? " (selected)" : "");
    }
  }
  widgettest::saveScreenshot(window.window(), "management_hub_de.png");
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
