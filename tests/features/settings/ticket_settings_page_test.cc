// SPDX-License-Identifier: MIT
// The ticket settings in a real window over a real database file: the
// layout is changed as a user would and each change is found stored at once;
// the preview follows the roll width.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>
#include <gdk/gdkkeysyms.h>

#include "core/l10n/app_localizations.h"
#include "core/printing/ticket_config.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/settings/ticket_preview.h"
#include "features/settings/ticket_settings_page.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_drag.h"
#include "features/support/widget_harness.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Tests change the page by its widgets and read the layout back from the settings table, so a
// check passes only once the change has been stored. Unlike the container, the page is not made in
// SetUp: each test calls open() with the width it needs.
class TicketSettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    // One active and one inactive tax, both there before the page is built, so that the page can
    // be seen to list the inactive one as well.
    testing::runUntilComplete(database->taxes().insert(
        TaxesCompanion::insert("VAT", {.id = std::string("vat"), .rate = 16.0, .isActive = true})));
    testing::runUntilComplete(database->taxes().insert(
        TaxesCompanion::insert("Old levy", {.id = std::string("old"), .rate = 5.0, .isActive = false})));
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
    // Signed in before open() builds the page, so the page finds an administrator from the start.
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u1", .name = "Ana", .role = UserRole::admin});
  }
  void TearDown() override {
    // The page was built with the container and has to go before it; the container in turn goes
    // before the database is closed.
    page.reset();
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  void open(int width = 1100, int height = 900) {
    window = std::make_unique<TestWindow>(width, height);
    page = std::make_unique<TicketSettingsPage>(*container);
    window->show(*page);
    // The preview may not exist yet, or exist unshown, while the page is loading, so both are
    // checked. Once it is shown the tests can use the other widgets.
    ASSERT_TRUE(runUntil([&] {
      auto* preview = findByName(*page, "ticket_preview");
      return preview && isShown(*preview);
    }));
  }
  /// The layout as the settings table holds it.
  TicketConfig stored() {
    // Parsed again on each call, so tests ask about the layout and do not depend on how its JSON
    // is written.
    const auto json = testing::runUntilComplete(container->read(appSettingRepositoryProvider)->get("ticketConfig"));
    return TicketConfig::fromJson(json);
  }
  // Reads the stored layout afresh on every try, since a change reaches the table some time after
  // the click.
  bool storedSoon(const std::function<bool(const TicketConfig&)>& holds) {
    return runUntil([&] { return holds(stored()); });
  }
  /// The element names of the tiles, top to bottom.
  std::vector<std::string> tiles() {
    std::vector<std::string> names;
    // Only direct children are looked at. The buttons within a tile, such as
    // "ticket_element_down_logo", begin with the same prefix and would otherwise be counted as
    // tiles.
    for (Gtk::Widget* child : findAs<Gtk::Box>(*page, "ticket_elements")->get_children()) {
      const std::string name = child->get_name();
      // The prefix is 15 characters long, so "ticket_element_logo" gives "logo".
      if (name.starts_with("ticket_element_")) names.push_back(name.substr(15));
    }
    return names;
  }
  TicketPreview& preview() { return *findAs<TicketPreview>(*page, "ticket_preview"); }
  void click(const std::string& name) {
    // A tile that just moved is clicked where it is drawn now, not where it was.
    widgettest::waitForLayout(window->window());
    auto* widget = findByName(*page, name);
    ASSERT_NE(widget, nullptr) << name;
    clickCentre(*widget);
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  // Declared after the window so that it is destroyed before it.
  std::unique_ptr<TicketSettingsPage> page;
};

TEST_F(TicketSettingsPageTest, EveryChangeIsStoredAtOnceAndThePreviewFollowsTheRoll) {
  open();
  EXPECT_EQ(tiles().front(), "logo");
  EXPECT_EQ(preview().cardWidth(), 280);
  widgettest::saveScreenshot(window->window(), "ticket_settings.png");
  // Kept from the wide roll to compare with the narrow one further down.
  const int tallOn80 = preview().cardHeight();

  click("ticket_element_down_logo");
  // Position 0 becomes position 1. The table and the tiles are waited for separately, as one may
  // change before the other.
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.order()[1] == TicketElement::logo; }));
  ASSERT_TRUE(runUntil([&] { return tiles()[1] == "logo"; }));
  click("ticket_element_up_logo");
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.order()[0] == TicketElement::logo; }));

  // Dragged by its handle onto the date's tile: it lands just before it.
  widgettest::waitForLayout(window->window());
  {
    widgettest::PointerDrag drag(*findByName(*page, "ticket_element_handle_logo"));
    drag.moveTo(*findByName(*page, "ticket_element_date"));
    drag.release();
  }
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.order()[0] != TicketElement::logo; }));
  ASSERT_TRUE(runUntil([&] { return tiles()[0] == "businessName"; }));
  const std::vector<std::string> dropped = tiles();
  // The drop is checked by the distance between the two tiles and not by fixed positions: with the
  // logo at 3 and the date at 4 the difference is 1, while a logo dropped behind the date would
  // give a negative one.
  const auto logoAt = std::find(dropped.begin(), dropped.end(), "logo") - dropped.begin();
  const auto dateAt = std::find(dropped.begin(), dropped.end(), "date") - dropped.begin();
  EXPECT_EQ(dateAt - logoAt, 1) << ::testing::PrintToString(dropped);
  click("ticket_reset");
  // Reset asks first. The button of that question is searched from the window, as it is not part
  // of the page.
  clickCentre(widgettest::waitUntilShown(window->window(), "binary-positive"));
  ASSERT_TRUE(runUntil([&] { return tiles().front() == "logo"; }));

  click("ticket_tax_switch_old");  // listed though inactive, and can be shown
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.isTaxVisible("old"); }));
  // Only the inactive tax was switched on after the reset, so a count of one also shows that the
  // active VAT is not selected by itself.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*page, "ticket_taxes_selected") == "1 selected"; }));
  EXPECT_EQ(widgettest::labelTextOf(*page, "ticket_tax_status_old"), "Inactive");

  findAs<Gtk::ComboBoxText>(*page, "ticket_paper_width")->set_active_id("w58");
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.paperWidth() == TicketPaperWidth::w58; }));
  // The card keeps the proportion of the rolls: 280 * 58 / 80 = 203.
  ASSERT_TRUE(runUntil([&] { return preview().cardWidth() == 203; }));
  EXPECT_NE(preview().cardHeight(), tallOn80) << "the narrow roll wraps and shrinks its text";
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "ticket_preview_57.png");
  findAs<Gtk::ComboBoxText>(*page, "ticket_paper_width")->set_active_id("w80");
  ASSERT_TRUE(runUntil([&] { return preview().cardWidth() == 280; }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "ticket_preview_80.png");
}

TEST_F(TicketSettingsPageTest, TheThankYouTextIsSavedOnEnterOrWhenTheFieldLosesFocusOnlyWhileItsElementIsOnAndResetRestoresTheDefaults) {
  open();
  auto* entry = findAs<Gtk::Entry>(*page, "ticket_thank_you");
  // Read before anything is changed; this is the text the page offers when no layout has been
  // stored.
  const std::string defaultText = entry->get_text();
  EXPECT_FALSE(defaultText.empty());

  // set_text does not move the focus, and Enter goes to the focused widget, so the entry must have
  // it first.
  entry->grab_focus();
  entry->set_text("   ");
  widgettest::pressKey(window->window(), GDK_KEY_Return);
  entry->set_text("See you soon!");
  widgettest::pressKey(window->window(), GDK_KEY_Return);
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.thankYouMessage() == "See you soon!"; }));
  // Leaving the field saves what it holds, without Enter.
  entry->set_text("Come back soon!");
  // Focusing the switch takes the focus from the entry without flipping the switch, so the element
  // stays on while the text is saved.
  findAs<Gtk::Switch>(*page, "ticket_element_switch_thankYouMessage")->grab_focus();
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.thankYouMessage() == "Come back soon!"; }));

  click("ticket_element_switch_thankYouMessage");
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return !c.isEnabled(TicketElement::thankYouMessage); }));
  // With its element off, the text can no longer be edited and a note is shown.
  ASSERT_TRUE(runUntil([&] { return !entry->get_sensitive(); }));
  EXPECT_TRUE(isShown(*findByName(*page, "ticket_thank_you_note")));
  // The items element cannot be switched off, so its switch does not react.
  EXPECT_FALSE(findAs<Gtk::Switch>(*page, "ticket_element_switch_items")->get_sensitive());

  // Moves the logo too, so that the reset has an order to restore besides the switch and the text.
  click("ticket_element_down_logo");
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c.order()[0] != TicketElement::logo; }));
  click("ticket_reset");
  auto* confirm = &widgettest::waitUntilShown(window->window(), "binary-positive");
  clickCentre(*confirm);
  // Compares the whole layout, so the order, the switch and the message must all be back at their
  // defaults.
  ASSERT_TRUE(storedSoon([](const TicketConfig& c) { return c == TicketConfig(); }));
  ASSERT_TRUE(runUntil([&] { return entry->get_sensitive() && tiles().front() == "logo"; }));
  EXPECT_EQ(entry->get_text(), "Come back soon!") << "the open field keeps its last text";
}

TEST_F(TicketSettingsPageTest, BelowEightHundredPixelsOneColumnWithTheElementsHeading) {
  // 799 is the last width below the limit and must give one column; 1100 lies well above it and
  // must give the wide layout.
  for (const auto& [width, wide] : {std::pair{799, false}, std::pair{1100, true}}) {
    open(width);
    ASSERT_TRUE(runUntil([&, wide = wide] { return page->isWide() == wide; })) << width;
    widgettest::pump();
    // The heading is there for the single column only, so it must be shown exactly when the page
    // is not wide.
    EXPECT_EQ(isShown(*findByName(*page, "ticket_elements_heading")), !wide) << width;
    // open() replaces the window before the page, so without these resets the old window would be
    // destroyed with the old page still in it.
    page.reset();
    window.reset();
  }
}

}  // namespace
}  // namespace tarvex
