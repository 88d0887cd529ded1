// SPDX-License-Identifier: MIT
// The currencies screen as an owner uses it, over a real database and a
// local HTTPS rate service: a currency taken from the fetched rate table,
// made the base, and one typed in the dialog.
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "features/common/theme/component_css.h"
#include "features/currencies/currencies_view.h"
#include "features/support/frame_wait.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "network/exchange_rates/rate_test_server.h"
#include "network/providers/exchange_rate_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

// Whether a snackbar with that message is on the process's stack.
bool currencySnackbarShows(const std::string& message) {
  // Compares the complete message, and since the stack is shared by the process, a matching
  // message from an earlier step would count as well.
  for (const auto& item : SnackbarStack::shared().items())
    if (item->snackbar.message == message) return true;
  return false;
}

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// Gives the test a container whose database, preferences and HTTP client are real objects pointed
// at temporary files and at a local rate server. SetUp writes the server's address into the
// preferences before the container exists, so rate requests made through it go to that server. The
// helpers drive the window by widget name and read the database directly, which lets a test
// compare what is shown with what is stored.
class CurrenciesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The assertions compare English texts, so the locale is fixed before any view is built.
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    auto store = testing::runUntilComplete(PreferencesStore::open(folder.path() / "prefs"));
    // Every known provider is redirected, so the result does not depend on which one the screen
    // asks.
    for (ExchangeProvider provider : kExchangeProviders)
      testing::runUntilComplete(store->setString(
          ExchangeRatePreferenceKeys::originPrefix + std::string(memberName(provider)), rates.origin()));
    // Captured by value, because the client may be created long after SetUp has returned. The
    // client is given the pin reported by this very server.
    const std::string pin = rates.pin();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([store](Ref) { return readyTask(store); }),
        rateHttpClientProvider.overrideWith([pin](Ref&) -> std::shared_ptr<RateHttpClient> {
          return std::make_shared<SoupRateHttpClient>(systemClock(), std::chrono::seconds(10), pin);
        })});
  }
  void TearDown() override {
    // The container goes first because its providers hold the database, which is closed next.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // Names are unique in the window; the snackbar host may be the top layer.
  Gtk::Widget* top(TestWindow& window) { return &window.window(); }
  // Searches the whole window, not just the view, because dialogs are placed outside the view.
  bool open(TestWindow& window, const std::string& name) { return findByName(window.window(), name) != nullptr; }
  void type(TestWindow& window, const std::string& name, const std::string& text) {
    auto* entry = findAs<Gtk::Entry>(*top(window), name);
    ASSERT_NE(entry, nullptr) << name;
    // The simulated keys are sent to the window and reach the focused widget, so focus comes
    // first. Clearing the entry keeps the new text from being added to the old.
    entry->grab_focus();
    entry->set_text("");
    widgettest::typeText(window.window(), text);
  }
  // A card's menu item, as the popover shows it.
  void choose(CurrenciesView& view, const std::string& menu, const std::string& item) {
    auto* button = findAs<Gtk::MenuButton>(view, menu);
    ASSERT_NE(button, nullptr) << menu;
    Gtk::Popover* popover = button->get_popover();
    ASSERT_NE(popover, nullptr);
    // The search starts at the popover, and clicked() fires the item directly, so the menu need
    // not be opened on screen.
    auto* entry = findAs<Gtk::Button>(*popover, item);
    ASSERT_NE(entry, nullptr) << item;
    entry->clicked();
  }
  std::string text(const std::string& sql) {
    // The query is wrapped as a single value and cast to text, so numbers arrive as strings too: a
    // real 1 reads "1.0". A query that finds no row yields NULL, which becomes an empty string.
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  std::string stored() {
    // Puts the table on one line in order of code, for instance "EUR:1.0:1 USD:0.5:0". The inner
    // query does the sorting before the rows are joined.
    return text("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM "
                "(SELECT * FROM currencies ORDER BY code)");
  }

  // Declared first because the server and the database take their paths from it, and so destroyed
  // last, after both.
  testing::TemporaryFolder folder;
  testing::RateTestServer rates{folder.path()};
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
};

// Runs as one story in which each stage needs the rows of the one before: USD is seeded as base,
// EUR is fetched, the base moves to EUR, then GBP is typed relative to EUR.
TEST_F(CurrenciesScreenTest, AnOwnerAddsAFetchedCurrencyMakesItTheBaseAndTypesAnother) {
  widgettest::SnackbarTestClock snackbars;
  TestWindow window(1280, 900);
  CurrenciesView view(*container);
  // Read before the window shows the view, so constructing the view is enough to record the visit.
  EXPECT_EQ(container->read(onboardingProgressProvider), std::set<OnboardingPage>{OnboardingPage::currencies})
      << "the welcome card counts the screen as visited";
  window.show(view);
  // The base the list seeds when there is none.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "currency-USD") != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "currency-USD-rate"), "Reference base currency");

  // The answer is set before the click that requests it. Rates are units per one USD, so EUR 0.5
  // means that 1 EUR is worth 1 / 0.5 = 2 USD, as the card shows below.
  rates.answer("/api/latest?base=USD", 200, R"({"rates":{"EUR":0.5,"CUP":400,"USD":1,"USDT":1}})");
  clickCentre(*findByName(view, "currencies-refresh"));
  ASSERT_TRUE(runUntil([&] { return open(window, "available-currency-EUR"); }));
  EXPECT_FALSE(open(window, "available-currency-USDT")) << "a code of four letters is never offered";
  findAs<Gtk::CheckButton>(window.window(), "available-currency-EUR")->set_active(true);
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "currencies_available.png");
  clickCentre(*findByName(window.window(), "available-currencies-add"));
  ASSERT_TRUE(runUntil([&] { return findByName(view, "currency-EUR") != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "currency-EUR-rate"), "1 EUR = 2 USD  |  1 USD = 0.5 EUR");

  // Changing the base asks for rates again, now relative to EUR. The table keeps the value of one
  // unit in the base, so 2 USD per EUR is stored for USD as 1 / 2 = 0.5, while the base itself
  // gets 1.0.
  rates.answer("/api/latest?base=EUR", 200, R"({"rates":{"USD":2}})");
  choose(view, "currency-menu-EUR", "currency-set-base-EUR");
  ASSERT_TRUE(runUntil([&] { return open(window, "binary-positive"); }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(window.window(), "binary-positive"));
  // Waits on the table itself. If the change never arrives, the failure text adds the snackbars on
  // display, where the screen reports its errors.
  ASSERT_TRUE(runUntil([&] { return stored() == "EUR:1.0:1 USD:0.5:0"; })) << stored() << " " << [] {
    std::string shown;
    for (const auto& item : SnackbarStack::shared().items()) shown += item->snackbar.message + " / ";
    return shown;
  }();
  // The card is waited for separately, since the view may follow the database a little later.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "currency-USD-rate") == "1 USD = 0.5 EUR  |  1 EUR = 2 USD"; }))
      << widgettest::labelTextOf(view, "currency-USD-rate");

  // The dialog shows the rate as units per one base and refuses a bad code.
  clickCentre(*findByName(view, "currencies_create"));
  ASSERT_TRUE(runUntil([&] { return open(window, "currency-form"); }));
  widgettest::waitForLayout(window.window());
  // Two letters are one too few, while the name and rate are valid, so the code is what gets
  // refused.
  type(window, "currency-form-code", "gb");
  type(window, "currency-form-name", "Pound");
  type(window, "currency-form-rate", "0.8");
  clickCentre(*findByName(*top(window), "currency-form-save"));
  ASSERT_TRUE(runUntil([&] { return currencySnackbarShows("Code must be 3 uppercase letters"); }));
  // The form stays open with its other fields filled, so only the code is typed again below.
  EXPECT_TRUE(open(window, "currency-form"));
  // Lower case is accepted and stored in capitals: the row is looked up as 'GBP' afterwards.
  type(window, "currency-form-code", "gbp");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "currencies_dialog.png");
  clickCentre(*findByName(*top(window), "currency-form-save"));
  ASSERT_TRUE(runUntil([&] { return !open(window, "currency-form"); }));
  ASSERT_TRUE(runUntil([&] { return findByName(view, "currency-GBP") != nullptr; }));
  // The 0.8 typed as GBP per EUR is stored inverted: 1 / 0.8 = 1.25 EUR for one GBP.
  EXPECT_EQ(text("SELECT name || ':' || exchange_rate || ':' || is_base FROM currencies WHERE code = 'GBP'"),
            "Pound:1.25:0");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "currencies.png");
}

}  // namespace
}  // namespace tarvex
