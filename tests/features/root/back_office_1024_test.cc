// SPDX-License-Identifier: MIT
// The back office as a new café meets it at 1024 x 768, in Spanish, German
// and Chinese, in the whole application's window: the management, inventory
// and reports hubs, the transactions list and the diagnostics page, each
// with a screenshot.
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale.h"
#include "data/daos/sales_dao.h"
#include "data/tables/payment_methods.h"
#include "data/tables/products.h"
#include "data/tables/sales.h"
#include "data/tables/working_turns.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "repositories/language/language_providers.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::isShown;
using widgettest::runUntil;

/// The first widget named `name` that is on screen, looking only inside
/// what is on screen (a hub keeps the pages it showed, hidden).
Gtk::Widget* onScreenNamed(Gtk::Widget& root, const std::string& name) {
  if (!isShown(root)) return nullptr;
  if (root.get_name() == name) return &root;
  for (Gtk::Widget* child : widgettest::childrenOf(root))
    if (Gtk::Widget* found = onScreenNamed(*child, name)) return found;
  return nullptr;
}

/// The labels on screen under `root` whose text is cut short ("…").
void collectCutLabels(Gtk::Widget& root, std::vector<std::string>& cut) {
  if (!isShown(root)) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->get_layout()->is_ellipsized())
    cut.push_back(label->get_text());
  for (Gtk::Widget* child : widgettest::childrenOf(root)) collectCutLabels(*child, cut);
}

void collectLabelTexts(Gtk::Widget& root, std::vector<std::string>& texts) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && !label->get_text().empty())
    texts.push_back(label->get_text());
  for (Gtk::Widget* child : widgettest::childrenOf(root)) collectLabelTexts(*child, texts);
}

/// Whether a wrapped label starts a line inside a word ("Lohnabrechnu-ngen").
bool breaksInsideAWord(Gtk::Label& label) {
  const std::string text = label.get_text();
  for (const Glib::RefPtr<Pango::LayoutLine>& line : label.get_layout()->get_lines()) {
    const int start = line->get_start_index();
    if (start > 0 && start < static_cast<int>(text.size()) && text[start - 1] != ' ') {
      // Between two ideographs a line may break anywhere.
      if (static_cast<unsigned char>(text[start]) < 0xE0) return true;
    }
  }
  return false;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += "\"" + text + "\" ";
  return out;
}

class BackOffice1024 : public ::testing::TestWithParam<const char*> {
 protected:
  BackOffice1024() { installAppTheme(ThemeBrightness::light); }

  Gtk::Window& win() { return device.win(); }
  Gtk::Widget& onScreen(const std::string& name) {
    Gtk::Widget* widget = nullptr;
    runUntil([&] {
      widget = onScreenNamed(win(), name);
      return widget != nullptr && widget->get_allocated_width() > 1;
    });
    if (widget == nullptr) throw std::runtime_error(name + " never showed");
    return *widget;
  }
  void press(const std::string& name) { clickCentre(onScreen(name)); }
  void screenshot(const std::string& page) {
    widgettest::waitForLayout(win(), 4);
    widgettest::saveScreenshot(win(), page + "_1024_" + GetParam() + ".png");
  }

  /// A few products and sales, so the lists have rows to show; the sales at a
  /// fixed time, so the screenshots show the same dates on every run.
  void stockTheShop() {
    AppDatabase& db = device.database();
    // Made a minute apart, the newest first as the lists show them.
    for (auto [id, name, price, madeAt] : {std::tuple{"cafe", "Café con leche", 3.5, 1767268800},
                                           std::tuple{"media", "Medialuna", 1.2, 1767268740}})
      testing::runUntilComplete(db.products().insert(ProductsCompanion::insert(
          name, {.id = std::string(id), .unitaryPriceSell = price, .stock = 40.0, .stockMin = 5,
                 .createdAt = DateTime::fromSeconds(madeAt)})));
    const std::string admin = testing::valueText(db, "SELECT id FROM users LIMIT 1");
    testing::runUntilComplete(
        db.paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    testing::runUntilComplete(
        db.workingTurns().insert(WorkingTurnsCompanion::insert(admin, DateTime::now(), 0.0, {.id = std::string("turn")})));
    // One sale per hex digit, its id that digit over and over: the widest
    // short id is among them.
    for (const char digit : std::string("0123456789abcdef")) {
      const std::string id = std::string(8, digit) + "-" + std::string(4, digit) + "-4" + std::string(3, digit) + "-8" +
                             std::string(3, digit) + "-" + std::string(12, digit);
      testing::runUntilComplete(db.sales().insert(SalesCompanion::insert(
          4.7, 4.7, 0.0, "turn",
          {.id = id, .paymentMethod = std::string("cash"), .createdAt = DateTime::fromSeconds(1767268800),
           .servedByUserId = admin})));
    }
  }

  /// The hub on screen: every page of its rail is named (label or caption,
  /// tooltip and accessible name alike) and no text of the page is cut.
  void checkHub(const std::string& hub) {
    SCOPED_TRACE(hub);
    Gtk::Widget& rail = onScreen("subnav-rail");
    for (int i = 0;; ++i) {
      auto* destination = dynamic_cast<Gtk::Button*>(onScreenNamed(rail, "subnav-destination-" + std::to_string(i)));
      if (destination == nullptr) {
        EXPECT_GT(i, 3) << "the rail's pages";
        break;
      }
      const std::string tooltip = destination->get_tooltip_text();
      EXPECT_FALSE(tooltip.empty()) << i;
      EXPECT_EQ(destination->get_accessible()->get_name(), tooltip) << i;
      if (auto* caption = dynamic_cast<Gtk::Label*>(onScreenNamed(*destination, "subnav-caption-" + std::to_string(i))))
        EXPECT_FALSE(breaksInsideAWord(*caption)) << "\"" << caption->get_text() << "\" is cut inside a word";
    }
    EXPECT_FALSE(widgettest::labelTextOf(onScreen("sub-navigation-shell"), "subnav-title").empty());
    std::vector<std::string> cut;
    collectCutLabels(onScreen("sub-navigation-shell"), cut);
    EXPECT_TRUE(cut.empty()) << joined(cut);
  }

  widgettest::ServerDevice device{{appLocaleProvider.overrideWithValue(std::optional<Locale>(Locale(GetParam())))},
                                  1024, 768};
};

TEST_P(BackOffice1024, TheHubsTheTransactionsListAndTheDiagnosticsPageReadWhole) {
  device.startAsServerWithAdministrator("Jefe", "clave-1");
  ASSERT_EQ(std::string(currentL10n()->localeName()), GetParam());
  stockTheShop();

  press("root-rail-management");
  onScreen("subnav-destination-0");
  screenshot("management_hub");
  checkHub("management");

  press("root-rail-inventory");
  onScreen("products-view");
  screenshot("inventory_hub");
  checkHub("inventory");

  press("root-rail-reports");
  onScreen("subnav-destination-6");
  screenshot("reports_hub");
  checkHub("reports");

  // The transactions list opens at its start: its first column in view.
  press("subnav-destination-6");
  onScreen("table-row-0");
  screenshot("transactions_list");
  auto* sideways = dynamic_cast<Gtk::ScrolledWindow*>(onScreen("table-row-0").get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  ASSERT_NE(sideways, nullptr);
  EXPECT_EQ(sideways->get_hadjustment()->get_value(), sideways->get_hadjustment()->get_lower());
  // Each sale's short id is shown whole.
  std::vector<std::string> cut;
  collectCutLabels(*sideways, cut);
  EXPECT_TRUE(cut.empty()) << joined(cut);

  press("root-rail-settings");
  press("admin-debug-button");
  onScreen("admin-debug-page");
  screenshot("diagnostics_page");
  cut.clear();
  collectCutLabels(onScreen("admin-debug-page"), cut);
  EXPECT_TRUE(cut.empty()) << joined(cut);
  // Its buttons speak the window's language, not "mock data".
  for (const char* name : {"generate-demo-data", "delete-all-data"}) {
    std::vector<std::string> texts;
    collectLabelTexts(onScreen(name), texts);
    ASSERT_FALSE(texts.empty()) << name;
    for (const std::string& text : texts)
      for (const char* english : {"mock", "data"}) EXPECT_EQ(text.find(english), std::string::npos) << name << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, BackOffice1024, ::testing::Values("es", "de", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarvex
