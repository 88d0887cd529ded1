// SPDX-License-Identifier: MIT
// The payment-methods screen over a real database: the seeded methods
// without the house account, a new method, a reorder by its handle.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/payment_methods/payment_methods_view.h"
#include "features/support/frame_wait.h"
#include "presentation/dashboard/onboarding_progress.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/pointer_drag.h"
#include "features/support/widget_harness.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

// Whether a snackbar with that message is on the process's stack.
bool paymentSnackbarShows(const std::string& message) {
  // The stack is shared by the whole process, not owned by a window, and the message must match in
  // full, in the language set by the fixture.
  for (const auto& item : SnackbarStack::shared().items())
    if (item->snackbar.message == message) return true;
  return false;
}

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// Gives the screen a database file of its own in a temporary folder and a container that reads it.
// The tests drive the widgets and then compare them with what SQL finds in the same database.
class PaymentMethodsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    // The override puts the fixture's database behind the provider, so the view and the SQL
    // helpers below work on the same data.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  void TearDown() override {
    // The container goes before the database is closed, so what it holds is released while the
    // database is still open.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  // Names are unique in the window; the snackbar host may be the top layer.
  Gtk::Widget* top(TestWindow& window) { return &window.window(); }
  // Tells only whether a widget of that name is in the window's tree, not whether it is visible.
  bool open(TestWindow& window, const std::string& name) { return findByName(window.window(), name) != nullptr; }
  // Runs the query as a scalar subquery cast to text, so numbers come back as strings: an active
  // flag of 0 reads "0". A query without rows gives NULL and therefore an empty string, the same
  // as a stored NULL.
  std::string text(const std::string& sql) {
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // Lists the methods as label:position pairs parted by blanks, beginning for example with
  // "Zelle:0". The inner query sorts before the rows are joined, and rowid settles equal
  // positions.
  std::string order() {
    return text("SELECT group_concat(label || ':' || sort_order, ' ') FROM "
                "(SELECT * FROM payment_methods WHERE label <> 'Cuenta casa' ORDER BY sort_order, rowid)");
  }

  // Declared first and so destroyed last: the database file lies in this folder.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  // Made in SetUp and dropped in TearDown, so that its life ends before the database is closed.
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(PaymentMethodsScreenTest, AnOwnerAddsAMethodAndDragsItToTheTop) {
  widgettest::SnackbarTestClock snackbars;
  TestWindow window(1280, 900);
  PaymentMethodsView view(*container);
  // Read before the window shows the view: constructing it is already enough to record the visit.
  EXPECT_EQ(container->read(onboardingProgressProvider), std::set<OnboardingPage>{OnboardingPage::paymentMethods})
      << "the welcome card counts the screen as visited";
  window.show(view);
  // The count arrives from the database after the view is shown, so it is polled. Once it is
  // there, the other two figures are read directly.
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Label>(view, "payment-methods-count")->get_text() == "3 methods"; }));
  EXPECT_EQ(findAs<Gtk::Label>(view, "payment-methods-active-count")->get_text(), "3 active");
  EXPECT_EQ(findAs<Gtk::Label>(view, "payment-methods-summary-paused")->get_text(), "0");

  clickCentre(*findByName(view, "payment_methods_create"));
  ASSERT_TRUE(runUntil([&] { return open(window, "payment-method-form"); }));
  widgettest::waitForLayout(window.window());
  // Saved with the name still empty: the message appears and the form stays open for the typing
  // below.
  clickCentre(*findByName(*top(window), "payment-method-form-save"));
  ASSERT_TRUE(runUntil([&] { return paymentSnackbarShows("The name is required"); }))
      << SnackbarStack::shared().items().size() << " " << open(window, "payment-method-form");
  auto* name = findAs<Gtk::Entry>(*top(window), "payment-method-form-name");
  name->grab_focus();
  // Typed with a blank on both sides. The query for exactly 'Zelle' below finds the row only if
  // the name was stored trimmed.
  widgettest::typeText(window.window(), " Zelle ");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "payment_methods_dialog.png");
  clickCentre(*findByName(*top(window), "payment-method-form-save"));
  ASSERT_TRUE(runUntil([&] { return !open(window, "payment-method-form"); }));
  const std::string zelle = text("SELECT id FROM payment_methods WHERE label = 'Zelle'");
  ASSERT_FALSE(zelle.empty());
  // The row can be in the database before the list shows it, and the drag needs the handle on
  // screen.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payment-method-handle-" + zelle) != nullptr; }));
  widgettest::waitForLayout(window.window());

  const std::string before = order();
  // Uses the same filter and sorting as order(), so this is the id of the card at the top, the one
  // to drop on.
  const std::string first = text("SELECT id FROM payment_methods WHERE label <> 'Cuenta casa' ORDER BY sort_order, rowid LIMIT 1");
  widgettest::PointerDrag drag(*findByName(view, "payment-method-handle-" + zelle));
  drag.moveTo(*findByName(view, "payment-method-" + first));
  drag.release();
  // A search from the end limited to position 0 is a test for a prefix: the list has to start with
  // Zelle at position 0, whatever follows. On failure both orders are printed.
  ASSERT_TRUE(runUntil([&] { return order().rfind("Zelle:0", 0) == 0; })) << before << " -> " << order();
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "payment_methods.png");

  // Paused from its menu, it stays listed; its details say so.
  auto* menu = findAs<Gtk::MenuButton>(view, "payment-method-menu-" + zelle);
  ASSERT_NE(menu, nullptr);
  // The button is looked up in the menu's popover and its signal is sent directly, so the popover
  // need not be opened on screen first.
  findAs<Gtk::Button>(*menu->get_popover(), "payment-method-toggle-" + zelle)->clicked();
  ASSERT_TRUE(runUntil([&] { return text("SELECT active FROM payment_methods WHERE id = '" + zelle + "'") == "0"; }));
  // The stored flag and the summary are awaited one after the other, because the view may follow
  // the database a little later.
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Label>(view, "payment-methods-summary-paused")->get_text() == "1"; }));
  EXPECT_EQ(text("SELECT sort_order FROM payment_methods WHERE id = '" + zelle + "'"), "0") << "the toggle keeps its place";
  // The list is drawn again with the paused card: clicked once it is laid out.
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(view, "payment-method-" + zelle));
  ASSERT_TRUE(runUntil([&] { return open(window, "payment-method-details"); }));
  EXPECT_TRUE(open(window, "payment-method-details-edit")) << "a method of the business's own can be edited";
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "payment_method_details.png");
}

}  // namespace
}  // namespace tarvex
