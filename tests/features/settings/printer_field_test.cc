// SPDX-License-Identifier: MIT
// The printer field over a print service whose printer list the test hands
// out when it chooses, and a real settings table.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>

#include "core/async/completion.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/settings/printer_field.h"
#include "features/support/frame_wait.h"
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

// Each listing waits for the test to answer it.
class ListingByHand : public PrintService {
 public:
  // One entry for each listing asked for, in order: back() is the latest, and the size tells
  // whether a retry has asked again.
  std::vector<Completer<std::vector<Printer>>> listings;
  Task<PrintCapabilities> capabilities() override { return readyTask(PrintCapabilities{true, true}); }
  // The returned task stays open until the test completes or fails its entry, which makes the time
  // of listing long enough to look at.
  Task<std::vector<Printer>> listPrinters() override {
    listings.emplace_back();
    return listings.back().task();
  }
  // Both ways of printing answer at once with a default outcome; the tests here do not print.
  Task<PrintJobOutcome> printPdf(std::string, std::string, std::vector<std::uint8_t>, PageFormat) override {
    return readyTask(PrintJobOutcome{});
  }
  Task<PrintJobOutcome> printWithDialog(std::string, std::vector<std::uint8_t>, PageFormat) override {
    return readyTask(PrintJobOutcome{});
  }
};

// A test stores its settings first, then calls open, then answers the listing, so each state of
// the field can be checked on its own.
class PrinterFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // English, because the expected entries below are written out as English text.
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(service))});
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u1", .name = "Ana", .role = UserRole::admin});
  }
  void TearDown() override {
    // The field is owned here and not by the window, so it is taken down first, followed by the
    // window, the container it was built on and the database.
    field.reset();
    window.reset();
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  // Returns when the field has asked for its printers but has no answer yet. From then on
  // listings.back() is valid; before that the vector is empty.
  void open(PrinterRole role) {
    window = std::make_unique<widgettest::TestWindow>(600, 400);
    field = std::make_unique<PrinterField>(*container, role);
    window->show(*field);
    ASSERT_TRUE(runUntil([&] { return !service->listings.empty(); }));
  }
  // Reads the texts of the drop-down's rows from column 0 of its model, in the order shown. The
  // combo must exist, as the pointer is not checked.
  std::vector<std::string> entries(const std::string& role) {
    auto* combo = findAs<Gtk::ComboBoxText>(*field, "printer_combo_" + role);
    std::vector<std::string> texts;
    auto model = combo->get_model();
    for (const auto& row : model->children()) {
      Glib::ustring text;
      row.get_value(0, text);
      texts.push_back(text);
    }
    return texts;
  }
  std::string selected(const std::string& role) {
    return findAs<Gtk::ComboBoxText>(*field, "printer_combo_" + role)->get_active_text();
  }
  // False both when the widget is missing and when it is there but hidden.
  bool shown(const std::string& name) {
    auto* widget = findByName(*field, name);
    return widget && isShown(*widget);
  }
  // Asks the settings repository and not the field, so it sees what was really stored.
  std::optional<std::string> stored(const std::string& key) {
    return testing::runUntilComplete(container->read(appSettingRepositoryProvider)->get(key));
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string()));
  std::shared_ptr<ListingByHand> service = std::make_shared<ListingByHand>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<widgettest::TestWindow> window;
  std::unique_ptr<PrinterField> field;
};

TEST_F(PrinterFieldTest, AStoredPrinterThatHasGoneStaysChoosableAndFlaggedUntilTheDefaultIsChosen) {
  // Stored before the field opens, with an address that the listing below does not contain.
  testing::runUntilComplete(container->read(appSettingRepositoryProvider)->set("printerUrl", "ipp://gone"));
  open(PrinterRole::ticket);
  // While listing: only the default, fixed, no refresh.
  ASSERT_TRUE(runUntil([&] { return entries("ticket") == std::vector<std::string>{"System default"}; }));
  EXPECT_FALSE(findByName(*field, "printer_combo_ticket")->get_sensitive());
  EXPECT_FALSE(shown("printer_refresh_ticket"));

  service->listings.back().complete(std::vector<Printer>{
      Printer{"ipp://front", "Front", std::nullopt, std::nullopt, std::nullopt, true, true},
      Printer{"ipp://back", "Back", std::nullopt, std::nullopt, std::nullopt, false, false}});
  ASSERT_TRUE(runUntil([&] { return entries("ticket").size() == 4; }));
  EXPECT_EQ(entries("ticket"),
            (std::vector<std::string>{"System default", "Front · System default", "Back", "ipp://gone"}));
  EXPECT_EQ(selected("ticket"), "ipp://gone");
  EXPECT_TRUE(shown("printer_unavailable_ticket"));

  // Position 0 is the system default, stored as an empty text in place of an address.
  findAs<Gtk::ComboBoxText>(*field, "printer_combo_ticket")->set_active(0);
  ASSERT_TRUE(runUntil([&] { return stored("printerUrl") == ""; }));
  // The missing printer was kept only while it was the stored choice, so the four entries become
  // three.
  ASSERT_TRUE(runUntil([&] { return entries("ticket").size() == 3; }));
  EXPECT_FALSE(shown("printer_unavailable_ticket"));

  // A listed printer that is off can be chosen, and is flagged.
  findAs<Gtk::ComboBoxText>(*field, "printer_combo_ticket")->set_active(2);
  // With the missing printer gone the positions are 0 default, 1 Front and 2 Back, so choosing 2
  // stores Back's address. The flag now appears for a printer that is in the list.
  ASSERT_TRUE(runUntil([&] { return stored("printerUrl") == "ipp://back" && shown("printer_unavailable_ticket"); }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "printer_field.png");
}

TEST_F(PrinterFieldTest, AFailedListingOffersARetryAndAnEmptyListSaysThereIsNoPrinter) {
  open(PrinterRole::document);
  // A failed task, not an empty list: the field must tell the two apart, with an error and a retry
  // here and the "none" text further down.
  service->listings.back().fail(std::make_exception_ptr(std::runtime_error("no scheduler")));
  ASSERT_TRUE(runUntil([&] { return shown("printer_error_document"); }));
  EXPECT_FALSE(shown("printer_combo_document"));
  clickCentre(*findByName(*field, "printer_retry_document"));
  // The retry has to ask the service again. Waiting for the second listing also makes back() point
  // at the new one, as the first is already answered.
  ASSERT_TRUE(runUntil([&] { return service->listings.size() == 2; }));
  service->listings.back().complete(std::vector<Printer>{});
  ASSERT_TRUE(runUntil([&] { return shown("printer_none_document"); }));
  // Unlike during the listing, the drop-down can be used again although the default is its single
  // entry.
  EXPECT_TRUE(findByName(*field, "printer_combo_document")->get_sensitive());
  EXPECT_EQ(entries("document"), std::vector<std::string>{"System default"});
  EXPECT_TRUE(shown("printer_refresh_document"));
}

}  // namespace
}  // namespace tarvex
