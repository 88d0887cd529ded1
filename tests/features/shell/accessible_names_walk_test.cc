// SPDX-License-Identifier: MIT
// Every screen reachable from the rail, for every role, and every dialog its
// create buttons open: each control Tab reaches has a name a screen reader
// can say (not empty, not an icon font's glyph). A shop with one row of each
// kind, so that lists show their rows and their row buttons.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/container.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/providers/auth_provider.h"
#include "data/tables/currencies.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/shell/navigation/stack_navigator.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/unnamed_controls.h"
#include "features/support/widget_harness.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;

/// The shown widgets under `widget` whose names start with `prefix` (or end
/// with it, for `suffix`), in the order Tab meets them.
void namedShown(Gtk::Widget& widget, const std::string& part, bool suffix, std::vector<std::string>& names) {
  if (!widget.get_visible() || !widget.get_child_visible()) return;
  const std::string name(widget.get_name());
  if (suffix ? name.ends_with(part) : name.starts_with(part)) names.push_back(name);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) namedShown(*child, part, suffix, names);
}
std::vector<std::string> namedShown(Gtk::Widget& root, const std::string& part, bool suffix = false) {
  std::vector<std::string> names;
  namedShown(root, part, suffix, names);
  return names;
}

/// The shown widget named `name` under `root`; nullptr when none is.
Gtk::Widget* shownNamed(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name && isShown(root)) return &root;
  for (Gtk::Widget* child : widgettest::childrenOf(root))
    if (Gtk::Widget* found = shownNamed(*child, name)) return found;
  return nullptr;
}

class AccessibleNamesWalkTest : public ::testing::Test {
 protected:
  AccessibleNamesWalkTest() { installAppTheme(ThemeBrightness::light); }

  void SetUp() override {
    AppDatabase& db = device.database();
    testing::runUntilComplete(db.currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"), .isBase = true})));
    testing::runUntilComplete(db.productCategories().insert(
        ProductCategoriesCompanion::insert("Bebidas", {.id = std::string("bebidas")})));
    testing::runUntilComplete(db.products().insert(ProductsCompanion::insert(
        "Café", {.id = std::string("cafe"), .unitaryPriceSell = 2.5, .stock = 20,
                 .categoryId = std::optional<std::string>("bebidas")})));
    device.startAsServerWithAdministrator("Jefe", "clave-1");
    ASSERT_NO_FATAL_FAILURE(device.openTurnForSignedInUser());
    Area kitchen;
    kitchen.id = "cocina";
    kitchen.name = "Cocina";
    kitchen.active = true;
    auto area = device.container().read(areasRepositoryProvider)->create(kitchen);
    testing::runUntilComplete(std::move(area));
  }

  Gtk::Window& win() { return device.win(); }
  RootOverlay& overlay() { return device.app().overlay(); }

  /// What is unnamed on the window now, under `where`.
  void look(const std::string& where) {
    widgettest::waitForLayout(win());
    for (const std::string& control : widgettest::unnamedControls(win())) unnamed[control].push_back(where);
  }
  /// Each create button of the page opens its dialog (or page): looked at,
  /// then left by Escape (discarding what it asks to keep).
  void lookAtCreateDialogs(const std::string& where) {
    for (const std::string& create : namedShown(win(), "_create", true)) {
      Gtk::Widget* button = findByName(win(), create);
      if (button == nullptr || !button->is_sensitive() || !isShown(*button)) continue;
      const std::size_t layers = overlay().layers().size();
      const std::size_t pages = device.app().navigator().stackNames().size();
      clickCentre(*button);
      if (!runUntil([&] {
            return overlay().layers().size() > layers || device.app().navigator().stackNames().size() > pages;
          }))
        continue;  // a create button that opens nothing here (a refusal's message)
      look(where + " > " + create);
      for (int tries = 0; tries < 3; ++tries) {
        if (overlay().layers().size() <= layers && device.app().navigator().stackNames().size() <= pages) break;
        widgettest::pressKey(win(), GDK_KEY_Escape);
        widgettest::waitForLayout(win());
        if (Gtk::Widget* discard = findByName(win(), "binary-positive"); discard != nullptr && isShown(*discard))
          clickCentre(*discard);
        runUntil([&] { return overlay().layers().size() <= layers; });
        if (device.app().navigator().stackNames().size() > pages) device.app().navigator().pop();
      }
    }
  }
  /// Every tab of the rail and every destination of a hub's own rail.
  void walk(const std::string& role) {
    // A user of one module has no rail: that module's page is the whole window.
    Gtk::Widget* rail = findByName(win(), "root-rail");
    const std::vector<std::string> tabs =
        rail != nullptr && isShown(*rail) ? namedShown(*rail, "root-rail-") : std::vector<std::string>{""};
    for (const std::string& tab : tabs) {
      if (!tab.empty()) clickCentre(*findByName(win(), tab));
      widgettest::waitForLayout(win());
      const std::string where = role + " " + tab;
      // Every hub names its rail's buttons alike, and a hub left before stays
      // in the window unmapped: the walk goes through the shown hub's own.
      std::vector<std::string> destinations;
      for (const std::string& name : namedShown(win(), "subnav-destination-"))
        if (shownNamed(win(), name) != nullptr && std::find(destinations.begin(), destinations.end(), name) == destinations.end())
          destinations.push_back(name);
      if (destinations.empty()) {
        look(where);
        lookAtCreateDialogs(where);
        continue;
      }
      for (const std::string& destination : destinations) {
        Gtk::Widget* button = shownNamed(win(), destination);
        if (button == nullptr) continue;
        clickCentre(*button);
        widgettest::waitForLayout(win());
        look(where + " " + destination);
        lookAtCreateDialogs(where + " " + destination);
      }
    }
  }

  widgettest::ServerDevice device;
  /// Each unnamed control with where it showed.
  std::map<std::string, std::vector<std::string>> unnamed;
};

TEST_F(AccessibleNamesWalkTest, EveryControlOfEveryScreenAndDialogOfEveryRoleHasAName) {
  ASSERT_NO_FATAL_FAILURE(walk("admin"));
  auto users = device.container().read(usersRepositoryProvider);
  for (const UserRole role : {UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker}) {
    const std::string name(enumName(role));
    User user{.id = "u-" + name, .name = name, .password = "clave-" + name, .role = role};
    const std::span<const TarvexModules> modules = defaultModules(role);
    auto hiring = users->createWithAccess(user, std::vector<TarvexModules>(modules.begin(), modules.end()),
                                          {"cocina"}, UserCreation::any);
    ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success) << name;
  }
  for (const UserRole role : {UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker}) {
    const std::string name(enumName(role));
    device.signOut("¿Estás seguro de cerrar sesión? El turno seguirá abierto.");
    device.signIn(name, "clave-" + name);
    ASSERT_NO_FATAL_FAILURE(walk(name));
  }
  std::string report;
  for (const auto& [control, places] : unnamed) report += "\n  " + control + " on " + places.front();
  EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " controls without a name:" << report;
}

}  // namespace
}  // namespace tarvex
